// The banner above and below the map: its texts, fonts and places, the one
// decimal of its numbers on every C runtime, the vertical datum's names;
// and the red frame around the map.
#include <cmath>
#include <string>

#include "display/banner_text.h"
#include "resources/resource.h"
#include "state/text_field.h"
#include "test_support.h"

namespace {

constexpr UINT kTitleAlign = TA_CENTER | TA_BASELINE;

}  // namespace

using Banner = SessionTest;

TEST_F(Banner, BannerTextsAndPositions) {
  fixture::DemFile dem = validDem();
  dem.extent(500000, 4000000, 512000, 4006000);  // width-limited: frame 118 to 578
  ASSERT_EQ(open(dem, "MAP_01.DEM"), "");
  auto texts = headless::texts();
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0].text, "Topo Name: Digital Elevation Model by Qarn");
  EXPECT_EQ(texts[0].x, 480);
  EXPECT_EQ(texts[0].y, 110);
  EXPECT_EQ(texts[0].align, kTitleAlign);
  EXPECT_EQ(texts[0].height, 30);
  EXPECT_EQ(texts[0].weight, 700);
  EXPECT_TRUE(texts[0].italic);
  struct Row {
    const char* text;
    int x, y;
  } rows[] = {
      {"V.Data: NGV29", 760, 6},          {"Zone: 17", 885, 6},
      {"Filename: map_01.dem", 4, 6},     {"Grid Sp: 30 meters", 20, 582},
      {"Min. El: 100.0", 170, 582},       {"Max. El: 1300.0", 310, 582},
      {"Vert Res: 1.0 meters", 455, 582}, {"No. Cols: 1", 635, 582},
      {"Total # Points: 3", 765, 582},
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(rows[i].text);
    EXPECT_EQ(texts[i + 1].text, rows[i].text);
    EXPECT_EQ(texts[i + 1].x, rows[i].x);
    EXPECT_EQ(texts[i + 1].y, rows[i].y);
    EXPECT_EQ(texts[i + 1].align, 0u);
    EXPECT_EQ(texts[i + 1].height, 18);
    EXPECT_EQ(texts[i + 1].weight, 700);
    EXPECT_FALSE(texts[i + 1].italic);
    EXPECT_EQ(texts[i + 1].colour, 0xFFFFFFu);
  }
  // The frame: a 3-pixel red line around a black box.
  HWND w = session->window();
  EXPECT_EQ(headless::pixel(w, app.mapLeft, 300), 0x0000FFu);
  EXPECT_EQ(headless::pixel(w, app.mapLeft - 1, 300), 0x0000FFu);
  EXPECT_EQ(headless::pixel(w, app.mapLeft + 1, 300), 0x0000FFu);
  EXPECT_EQ(headless::pixel(w, app.mapLeft - 2, 300), 0u);
  EXPECT_EQ(headless::pixel(w, 400, app.mapTop), 0x0000FFu);
  EXPECT_EQ(headless::pixel(w, 400, app.mapBottom - 1), 0x0000FFu);
  // The wide pen's joins are round: each corner's outermost pixel stays untouched.
  EXPECT_EQ(headless::pixel(w, app.mapLeft - 1, app.mapTop - 1), 0u);
  EXPECT_EQ(headless::pixel(w, app.mapLeft, app.mapTop - 1), 0x0000FFu);
  EXPECT_EQ(headless::pixel(w, app.mapLeft - 1, app.mapTop), 0x0000FFu);
}

// One decimal, as the banner shows it on every build: the exact value of
// the float rounded, exact halves to even, whatever the C runtime.
TEST(BannerNumbers, OneDecimalWithExactHalvesToEven) {
  struct Case {
    float value;
    const char* min;  // "Min. El: " shows it
    const char* res;  // "Vert Res: " shows it, then " meters"
  } cases[] = {
      {0.25f, "0.2", "0.2"},        {0.75f, "0.8", "0.8"},
      {-0.25f, "-0.2", "-0.2"},     {2.5f, "2.5", "2.5"},
      {-12.5f, "-12.5", "-12.5"},   {1.05f, "1.0", "1.0"},  // the float is 1.0499999523
      {0.05f, "0.1", "0.1"},        {1e-6f, "0.0", "0.0"},
      {3.4028235e38f, "340282346638528859811704183484516925440.0", "340282346638528859811704183484516925440.0"},
      {INFINITY, "inf", "inf"},     {-INFINITY, "-inf", "-inf"},
      {NAN, "nan", "nan"},
  };
  resetAppState();
  copyText(app.elevUnitText, " meters");
  for (auto& c : cases) {
    SCOPED_TRACE(c.min);
    app.minElevation = app.vertRes = c.value;
    EXPECT_EQ(std::string(composeBannerLine(MinElevationLine)), std::string("Min. El: ") + c.min);
    EXPECT_EQ(std::string(composeBannerLine(VertResLine)), std::string("Vert Res: ") + c.res + " meters");
  }
}

TEST_F(Banner, DatumNamesAndAnEmptyTitle) {
  struct Case {
    int datum;
    const char* text;
  } cases[] = {{1, "V.Data: Sea Level"}, {2, "V.Data: NGV29"}, {3, "V.Data: NGVD88"}, {0, "V.Data: ? ?"},
               {4, "V.Data: ? ?"}};
  for (auto& c : cases) {
    SetUp();
    fixture::DemFile dem = validDem();
    dem.datum(c.datum);
    ASSERT_EQ(open(dem), "");
    EXPECT_EQ(headless::texts()[1].text, c.text);
  }
  app.topoName[0] = '\0';
  headless::clearTexts();
  command(session->window(), IDM_REDRAW);
  EXPECT_EQ(headless::texts()[0].text, "Topo Name: ");
  EXPECT_EQ(headless::texts()[0].x, 480);
}

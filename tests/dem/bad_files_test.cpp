// Files no producer wrote: random damage to a valid DEM and extreme header
// values. Whatever the file, opening, painting, selecting and exporting must
// neither crash nor misbehave (the sanitizer build runs this too).
#include <fstream>
#include <random>

#include "resources/resource.h"
#include "cli/cli.h"
#include "dem/header_reader.h"
#include "export/window_save.h"
#include "test_support.h"

namespace {

// Two profiles are added to the file from validDem, 147 posts of 500 and 316 posts of 900, so that
// random damage and overwritten fields land on profile data as well as on the header.
fixture::DemFile baseDem() {
  fixture::DemFile dem = validDem();
  dem.profile(500030, 4000000, std::vector<int>(147, 500)).profile(500060, 4000010, std::vector<int>(316, 900));
  return dem;
}

// Everything a user can do with an opened file.
void exercise(Session& session) {
  // The window and the shared app state are the only ways the checks reach the outcome of opening
  // the file.
  HWND w = session.window();
  const char* messages[] = {kLineBreakMessage, kArcSecondMessage, kUnknownProducerMessage, kZeroExtentMessage};
  // A rejected file must have shown one of the four known rejection messages as its last message
  // box, and then there is nothing further to exercise.
  if (app.fileRejected) {
    bool known = false;
    for (auto* m : messages) known = known || headless::messageBoxes().back().text == m;
    EXPECT_TRUE(known) << headless::messageBoxes().back().text;
    return;
  }
  EXPECT_GE(app.mapShown, 1);
  EXPECT_LE(app.mapShown, 4);
  SendMessageA(w, WM_COMMAND, IDM_REDRAW, 0);
  // Each shape is drawn with a remove count of 1 and a save answer ready, by a drag from (100,100)
  // to (800,600) through (400,300).
  for (int shape : {IDM_RECTANGLE, IDM_CIRCLE}) {
    SendMessageA(w, WM_COMMAND, IDM_REDRAW, 0);
    SendMessageA(w, WM_COMMAND, static_cast<WPARAM>(shape), 0);
    headless::answerDialog([](HWND dialog) {
      headless::typeInto(dialog, IDC_REMOVE, "1");
      headless::clickButton(dialog, IDOK);
    });
    headless::answerSave(fixture::tempPath("bad-out"));
    headless::press(w, 100, 100);
    headless::move(w, 400, 300);
    headless::move(w, 800, 600);
    headless::release(w, 800, 600);
  }
  app.areaType = AreaType::Rectangle;
  // A rectangle over the whole int32 range selects every point. The minimum is written as
  // -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  app.selMinX = app.selMinY = -2147483647 - 1;
  app.selMaxX = app.selMaxY = 2147483647;
  app.csvFormat = 1;
  app.removeCount = 0;
  headless::answerSave(fixture::tempPath("bad-all"));
  writeSelectedPoints(w);
}

}  // namespace

TEST(BadFiles, RandomDamageNeverCrashes) {
  // A fixed seed makes every round's damage the same on each run, so SCOPED_TRACE(round)
  // identifies a failing file.
  std::mt19937 random(20261211);
  const std::string base = baseDem().bytes();
  const char alphabet[] = "0123456789-+.DEe \n\r,(";
  for (int round = 0; round < 150; ++round) {
    std::string bytes = base;
    // Between 1 and 40 bytes are overwritten. Three in four take a character that can appear in a
    // numeric field, and one in four takes any byte. The sizeof alphabet - 1 keeps the terminating
    // NUL out.
    int damage = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < damage; ++i) {
      std::size_t at = random() % bytes.size();
      bytes[at] = random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % (sizeof alphabet - 1)];
    }
    // One round in three also cuts the file to a random length below its size, possibly zero.
    if (random() % 3 == 0) bytes.resize(random() % bytes.size());
    // If the file was cut below 31 bytes, replace stops at the end, so the string grows back to
    // the full producer text.
    if (round % 2 == 0) bytes.replace(0, 31, "Digital Elevation Model by Qarn");  // keep it recognised
    std::string path = fixture::tempPath("damaged.dem");
    writeBytes(path, bytes);
    SCOPED_TRACE(round);
    Session session;
    session.open(path);
    exercise(session);
  }
}

TEST(BadFiles, ExtremeHeaderValues) {
  struct Field {
    std::size_t position;
    const char* text;
  } fields[] = {
      {546, "-2147483648.0D+00      "}, {642, "   0.999999999999999D+99"}, {594, "  -0.999999999999999D+99"},
      {570, "       1D+400           "}, {666, "nan                     "}, {714, "-inf                    "},
      {738, "  -0.340282346638529D+39"}, {762, "   0.999999999999999D+99"}, {816, "-3.0E+00    "},
      {828, "1.0E-300    "},             {840, "-1.0E+38    "},             {858, " 32767"},
      {858, "-32768"},                   {858, "999999"},                   {162, "-99999"},
      {888, "-9"},                       {1036, "-32768"},                  {1036, " 32767"},
      {1048, "  -0.999999999999999D+99"}, {1072, "   0.999999999999999D+99"}, {1168, "-99999"},
  };
  // Each field starts from a fresh copy of baseDem, and its text replaces exactly its own length,
  // so the file size stays unchanged. Repeated positions test several extremes of one field.
  for (auto& f : fields) {
    SCOPED_TRACE(testing::Message() << f.position << " = " << f.text);
    Session session;
    fixture::DemFile dem = baseDem();
    std::string bytes = dem.bytes();
    bytes.replace(f.position, std::string(f.text).size(), f.text);
    std::string path = fixture::tempPath("extreme.dem");
    writeBytes(path, bytes);
    session.open(path);
    exercise(session);
  }
}

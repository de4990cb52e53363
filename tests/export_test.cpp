/*
 * Tests the point export, which writes each selected DEM elevation as an "x,y,z" or "x y z" line
 * ending in CRLF, and the dialog and Save prompt in front of it. The Export fixture sets the
 * selection, format and thinning in the shared app state, queues an answer for the headless Save
 * dialog, calls writeSelectedPoints, then reads the written file back. After each run the tests
 * inspect the message boxes and file dialogs the headless platform recorded. Other tests cover the
 * elevation text rule, refusals and failures, a DEM cut short, the export dialog, a whole scripted
 * session and the dialog template.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/resource.h"
#include "dem/conversions.h"
#include "export/export_dialog.h"
#include "export/elevation_text.h"
#include "export/point_writer.h"
#include "platform/dialogs/resources.h"
#include "test_support.h"

namespace {

// Reads in binary mode so the CRLF line ends are compared exactly as written.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two profiles of three elevations, 30 m apart, in metres.
fixture::DemFile twoProfileDem() {
  // Profile 0 stands at x 500000 and profile 1 at x 500030, and each has three elevations at y
  // 4100000, 4100030 and 4100060. So a rectangle from y 4100030 to 4100060 picks two points from
  // each profile.
  fixture::DemFile dem = metricDem(500000, 4100000, 500030, 4100060);
  dem.elevationRange(1200, 1250);
  dem.profile(500000, 4100000, {1200, 1210, 1220}).profile(500030, 4100000, {1230, 1240, 1250});
  return dem;
}

}  // namespace

// Each run overwrites the shared app selection fields, so a test that calls writeSelectedPoints
// directly sets every field it depends on first.
class Export : public SessionTest {
 protected:
  // Runs the export as OK in the dialog runs it, for a rectangle in ground units.
  std::string exportRect(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY, bool csv,
                         std::int16_t thin, const std::string& name = "points") {
    // The area type is set together with the corners, so a circle left over from an earlier call
    // is not used.
    app.areaType = AreaType::Rectangle;
    app.selMinX = minX, app.selMinY = minY, app.selMaxX = maxX, app.selMaxY = maxY;
    return run(csv, thin, name);
  }
  // The Save answer must be queued before writeSelectedPoints, because the Save dialog it opens
  // consumes that answer.
  std::string run(bool csv, std::int16_t thin, const std::string& name) {
    app.csvFormat = csv ? 1 : 0;
    app.removeCount = thin;
    out = fixture::tempPath(name);
    headless::answerSave(out);
    writeSelectedPoints(session->window());
    out += csv ? ".csv" : ".txt";  // the dialog appended the default extension
    return slurp(out);
  }
  std::string lastMessage() { return headless::messageBoxes().back().text; }
  // Full path of the last file written, with its extension; the expected "points written to"
  // messages are built from it.
  std::string out;
};

TEST_F(Export, WorkedExampleByteForByte) {
  ASSERT_EQ(open(twoProfileDem()), "");
  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, true, 0),
            "500000,4100030,1210.0\r\n500000,4100060,1220.0\r\n500030,4100030,1240.0\r\n500030,4100060,1250.0\r\n");
  EXPECT_EQ(lastMessage(), "4 points written to " + out);
  EXPECT_EQ(headless::messageBoxes().back().caption, "File Saved");
  EXPECT_EQ(headless::messageBoxes().back().type, 0u);
  auto& save = headless::fileDialogs().back();
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.filter, (std::vector<std::string>{"CSV Files (*.csv)", "*.csv"}));
  EXPECT_EQ(save.flags, 0x80806u);
  EXPECT_EQ(save.defaultExtension, "csv");
  EXPECT_EQ(save.capacity, 260u);

  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, false, 0),
            "500000 4100030 1210.0\r\n500000 4100060 1220.0\r\n500030 4100030 1240.0\r\n500030 4100060 1250.0\r\n");
  EXPECT_EQ(headless::fileDialogs().back().filter, (std::vector<std::string>{"TXT Files (*.txt)", "*.txt"}));
  // With a thinning of 1, only the second profile's second elevation survives here. In the
  // nine-profile test below, the same setting keeps profiles 1, 3, 5 and 7 and elevations 1, 3 and
  // 5.
  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, true, 1), "500030,4100030,1240.0\r\n");
  EXPECT_EQ(lastMessage(), "1 points written to " + out);
  // Every point comes out: each line, such as "500000,4100030,1210.0" plus CRLF, is 21 + 2 = 23
  // bytes, and there are four lines.
  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, true, -3).size(), 4u * 23);  // negative: no thinning
  EXPECT_EQ(exportRect(500000, 4100000, 500030, 4100060, true, 2), "");  // at least columnCount: nothing
  // The file is still created, left empty, and reported as saved with a count of 0.
  EXPECT_EQ(lastMessage(), "0 points written to " + out);
}

TEST_F(Export, ThinningVisitsEveryOtherProfileAndStepsYOverSkippedOnes) {
  fixture::DemFile dem = metricDem(0, 0, 270, 300);
  // Nine profiles at x 0 to 240, 30 m apart, each holding elevations 1 to 6 at y 0, 30, ... 150.
  for (int p = 0; p < 9; ++p) dem.profile(30 * p, 0, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(open(dem), "");
  // The rectangle reaches far past the grid on every side, so only the thinning decides which
  // points are kept.
  std::string lines = exportRect(-1000, -1000, 1000, 1000, true, 1);
  EXPECT_EQ(lines,
            "30,30,2.0\r\n30,90,4.0\r\n30,150,6.0\r\n90,30,2.0\r\n90,90,4.0\r\n90,150,6.0\r\n"
            "150,30,2.0\r\n150,90,4.0\r\n150,150,6.0\r\n210,30,2.0\r\n210,90,4.0\r\n210,150,6.0\r\n");
}

TEST_F(Export, CircleUsesTheTrueDistance) {
  fixture::DemFile dem = metricDem(0, 0, 70000, 100);
  // Profile x 0 holds points at y 0 to 90 and profile x 30 holds one point at y 0. The profiles at
  // 65536 and 40000 test distances beyond 16 bits.
  dem.profile(0, 0, {1, 2, 3, 4}).profile(30, 0, {5}).profile(65536, 0, {9}).profile(40000, 0, {7});
  ASSERT_EQ(open(dem), "");
  app.areaType = AreaType::Circle;
  app.circleCenterX = 0, app.circleCenterY = 0, app.circleRadius = 30;
  // On the rim counts; 65536 m away is not inside, however it wraps in 16 bits.
  EXPECT_EQ(run(true, 0, "circle"), "0,0,1.0\r\n0,30,2.0\r\n30,0,5.0\r\n");
  app.circleRadius = 40000;  // a ground radius above 32767 is kept whole
  // With a 40000 m radius, points from the other profiles are written too, so only the far
  // profile's line is looked for.
  EXPECT_EQ(run(true, 0, "wide").find("40000,0,7.0\r\n") != std::string::npos, true);
}

// As an example of the rule, 12.96 has the six digits 129600 with the point after two of them,
// giving "12", ".", "9". The tenth comes from the cut digits, not from rounding at one decimal.
TEST(ElevationText, SixSignificantDigitsThenOneDecimal) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {1234, "1234.0"},     {12.96f, "12.9"},     {float(1000 * 0.3048), "304.8"}, {float(4050 * 0.3048f), "1234.4"},
      {0, "0.0"},           {0.5f, ".5"},         {-86, "-86.0"},                  {-0.0f, "0.0"},
      {99999.94f, "99999.9"}, {123456.7f, "123456.7"}, {-1e6f, "-1000000.0"},      {0.05f, ".0"},
      {-0.05f, "-.0"},      {0.09999996f, ".1"},  {3.4e38f, "339999995214436424907732413799364296704.0"},
      {123456.96f, "123456.9"},  // the tenth is cut, never rounded up into the integer digits
      {12345.25f, "12345.2"},    {12345.75f, "12345.8"},  // exact ties at the sixth digit go to even
  };
  for (auto& c : cases) {
    char text[48];
    // 48 bytes hold the longest case, the 3.4e38 text of 41 characters plus its terminator.
    formatElevation(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

// The rule as it reads, through printf's own six-digit rounding: d1 to d6
// and the point's place p, then d1 ... dp, ".", d(p+1); below 0.1, ".0".
std::string referenceElevationText(float value) {
  double magnitude = std::fabs(double(value));
  char digits[32];
  // "%.5e" gives "d.ddddde+XX", with the six significant digits at offsets 0 and 2 to 6 and the
  // signed exponent from offset 8.
  std::snprintf(digits, sizeof digits, "%.5e", magnitude);
  // The point falls exponent + 1 digits in. For 1234, "1.23400e+03" gives p = 4 and the text
  // "1234.0". Zero takes p = 1, giving "0.0".
  int p = magnitude == 0 ? 1 : std::atoi(digits + 8) + 1;
  std::string six = {digits[0], digits[2], digits[3], digits[4], digits[5], digits[6]};
  // Only a nonzero magnitude gets a minus sign, so -0.0 prints as "0.0" while -0.05 keeps its "-".
  std::string text = std::signbit(value) && magnitude != 0 ? "-" : "";
  // A p below zero means the value, after six-digit rounding, is under 0.1. For 0.05,
  // "5.00000e-02" gives p = -1 and the text ".0". 0.09999996 rounds to "1.00000e-01", so p = 0 and
  // it falls through to ".1".
  if (p < 0) return text + ".0";
  // With p = 0 the integer part is empty, so 0.5 ("5.00000e-01") becomes ".5".
  return text + six.substr(0, std::size_t(p)) + "." + six[std::size_t(p)];
}

// Covers every 16-bit stored value except -32768, at four vertical resolutions, in both metres and
// feet.
TEST(ElevationText, EveryStoredValueAtTheUsualResolutionsFollowsTheRule) {
  for (float vertRes : {1.0f, 0.1f, 0.5f, 0.001844f})
    for (bool feet : {false, true})
      for (int stored = -32767; stored <= 32767; ++stored) {
        float z = toSingle(double(stored) * vertRes);  // as the writer forms it
        if (feet) z = toSingle(z * 0.3048);
        char text[48];
        std::size_t length = formatElevation(z, text, sizeof text);
        ASSERT_EQ(text, referenceElevationText(z)) << stored << " x " << vertRes << (feet ? " feet" : "");
        // The returned length must match the text, since the writer uses that count.
        ASSERT_EQ(length, std::strlen(text));
      }
}

TEST_F(Export, FeetAreWrittenAsMetres) {
  fixture::DemFile dem = twoProfileDem();
  dem.units(2, 1).profile(500060, 4100000, {1000});
  ASSERT_EQ(open(dem), "");
  // 1000 feet × 0.3048 = 304.8 metres, with the profile's single point at y 4100000.
  EXPECT_EQ(exportRect(500060, 4100000, 500060, 4100000, true, 0), "500060,4100000,304.8\r\n");
}

TEST_F(Export, CancelledSaveWritesAndShowsNothing) {
  ASSERT_EQ(open(twoProfileDem()), "");
  std::size_t boxes = headless::messageBoxes().size();
  app.csvFormat = 1;
  // No Save answer is queued, so the Save dialog comes back cancelled.
  writeSelectedPoints(session->window());  // no answer: cancelled
  EXPECT_EQ(headless::messageBoxes().size(), boxes);
  EXPECT_EQ(headless::currentCursor(), kArrowCursor);
}

TEST_F(Export, AnExistingFileIsAskedAboutAndEmptiedAtOnce) {
  ASSERT_EQ(open(twoProfileDem()), "");
  std::string path = fixture::tempPath("existing.csv");
  std::ofstream(path, std::ios::binary) << "old content\n";
  app.areaType = AreaType::Rectangle;
  // A one-unit rectangle at (1,1), far from both profiles, so nothing is selected.
  app.selMinX = app.selMaxX = 1, app.selMinY = app.selMaxY = 1;  // catches nothing
  app.csvFormat = 1;
  headless::answerOverwrite(false);  // "no": the dialog asks again, and the next answer is a cancel
  headless::answerSave(path);
  writeSelectedPoints(session->window());
  // After the refusal the file is left untouched, because nothing has been written yet.
  EXPECT_EQ(slurp(path), "old content\n");
  headless::answerSave(path);
  // The second overwrite prompt takes the default answer, and the file is emptied even though no
  // point falls in the selection.
  writeSelectedPoints(session->window());
  EXPECT_EQ(headless::overwritePrompts(), (std::vector<std::string>{path, path}));
  EXPECT_EQ(slurp(path), "");
  EXPECT_EQ(lastMessage(), "0 points written to " + path);
}

TEST_F(Export, FailuresAreReportedNeverAsWritten) {
  ASSERT_EQ(open(twoProfileDem()), "");
  app.areaType = AreaType::Rectangle;
  // The rectangle covers all six points, so a write is always attempted.
  app.selMinX = 0, app.selMaxX = 600000, app.selMinY = 0, app.selMaxY = 5000000;
  app.csvFormat = 1;
  struct Case {
    const char* name;
    std::string path;
  };
  std::vector<Case> cases = {{"a folder in the file's place", fixture::tempPath("folder.csv")}};
  // A directory at the chosen path cannot be opened as a file, so this failure shows when the file
  // is opened.
  std::filesystem::create_directories(cases[0].path);
#if !defined(_WIN32)
  cases.push_back({"a device that takes no bytes", fixture::tempPath("full.csv")});
  std::filesystem::remove(cases[1].path);
  // /dev/full can be opened, but every write to it fails for lack of space. So this failure only
  // shows once bytes are written or flushed.
  std::filesystem::create_symlink("/dev/full", cases[1].path);
#endif
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    headless::answerSave(c.path);
    writeSelectedPoints(session->window());
    EXPECT_EQ(headless::messageBoxes().back().caption, "Error");
    EXPECT_EQ(lastMessage(), "The point file could not be written:\n" + c.path);
    EXPECT_EQ(headless::messageBoxes().back().type, 0x30u);
  }

  // The export reads the DEM again from disk, so removing it after opening is enough to make the
  // export fail.
  std::filesystem::remove(app.demPath);  // the DEM is gone since it was opened
  headless::answerSave(fixture::tempPath("after.csv"));
  writeSelectedPoints(session->window());
  EXPECT_EQ(lastMessage(), std::string("The DEM file could not be opened:\n") + app.demPath);
}

TEST_F(Export, ADemThatEndsEarlyGivesNoMadeUpPoints) {
  struct Case {
    const char* name;
    std::size_t length;
    const char* points;
    int count;
  } cases[] = {
      // Inside profile 1's second elevation: the cut elevation is left out.
      {"cut inside an elevation", 2048 + 144 + 6 + 2,
       "500000,4100000,1200.0\r\n500000,4100030,1210.0\r\n500000,4100060,1220.0\r\n500030,4100000,1230.0\r\n", 4},
      // At a profile boundary, as after a broken download: profile 1 is missing whole.
      {"cut at a profile boundary", 2048,
       "500000,4100000,1200.0\r\n500000,4100030,1210.0\r\n500000,4100060,1220.0\r\n", 3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = twoProfileDem().bytes();
    // The DEM's bytes are cut at each case's length before being written to disk.
    bytes.resize(c.length);
    std::string path = fixture::tempPath("short.dem");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Opening still succeeds on the short file, so the early end is only found while exporting.
    ASSERT_EQ(session->open(path), "");
    EXPECT_EQ(exportRect(0, 0, 600000, 5000000, true, 0, "short"), c.points);
    EXPECT_EQ(headless::messageBoxes().back().caption, "Error");
    // The points read before the cut are kept, and the early-end notice comes before the usual
    // count.
    EXPECT_EQ(lastMessage(), "The DEM file ended early.\n" + std::to_string(c.count) + " points written to " + out);
  }
}

TEST_F(Export, TheDemFileItselfIsNeverReplaced) {
  std::filesystem::path dem = fixture::DemFile(twoProfileDem()).write(fixture::tempPath("own.dem"));
  ASSERT_EQ(session->open(dem.string()), "");
  // Kept so that the DEM can be checked to be byte-for-byte unchanged after each refused attempt.
  const std::string original = slurp(dem.string());
  std::filesystem::path folder = dem.parent_path();
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::path hardlink = folder / "own-hard.dem";
  std::filesystem::remove(hardlink);
  // A hard link is a different name for the same file, so refusing it needs more than comparing
  // path strings.
  std::filesystem::create_hard_link(dem, hardlink);
  // A relative name, from a working folder beside the DEM (on Windows the
  // suite's folder may be on another drive, where no relative name reaches).
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  // From the sub folder, ".." reaches the DEM's folder, which makes the relative spelling below
  // valid.
  std::filesystem::current_path(folder / "sub");
  std::vector<std::string> spellings = {
      dem.string(),
      (std::filesystem::path("..") / dem.filename()).string(),
      (folder / "sub" / ".." / dem.filename()).string(),
      hardlink.string(),
  };
#if defined(_WIN32)
  // Windows names the same file whatever the case of its letters or the kind
  // of its slashes.
  std::string upper = dem.string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  spellings.push_back(upper);
  spellings.push_back(dem.generic_string());
#else
  std::filesystem::path symlink = folder / "own-link.dem";
  std::filesystem::remove(symlink);
  std::filesystem::create_symlink(dem, symlink);
  spellings.push_back(symlink.string());
#endif
  app.areaType = AreaType::Rectangle;
  app.selMinX = 0, app.selMaxX = 600000, app.selMinY = 0, app.selMaxY = 5000000;
  app.csvFormat = 1;
  for (auto& path : spellings) {
    SCOPED_TRACE(path);
    headless::answerSave(path);
    writeSelectedPoints(session->window());
    // The message repeats the path exactly as it was given, not a normalised form.
    EXPECT_EQ(lastMessage(), "The point file would replace the DEM file it is read from:\n" + path);
    EXPECT_EQ(headless::messageBoxes().back().caption, "Error");
    EXPECT_EQ(headless::messageBoxes().back().type, 0x30u);
    EXPECT_EQ(slurp(dem.string()), original);
    EXPECT_EQ(headless::currentCursor(), kArrowCursor);
  }
  // A file of the same name in another folder is a file of its own.
  std::string sameName = (folder / "sub" / dem.filename()).string();
  headless::answerSave(sameName);
  writeSelectedPoints(session->window());
  // All six points are written, showing the refusal compares files and not just names.
  EXPECT_EQ(lastMessage(), "6 points written to " + sameName);
  // The old working folder is restored so that later tests do not run from inside the temp folder.
  std::filesystem::current_path(workingFolder);
}

TEST_F(Export, DialogStartsFreshEachTimeAndHandsOverOnOk) {
  ASSERT_EQ(open(twoProfileDem()), "");
  HWND w = session->window();
  // These counts appear in the dialog's column and row fields, as "68" and "103" below.
  app.selCols = 68, app.selRows = 103;
  struct Seen {
    bool comma;
    std::string cols, rows, count, caption;
  };
  std::vector<Seen> seen;
  auto look = [&](HWND dialog) {
    seen.push_back({headless::itemChecked(dialog, IDC_COMMA), headless::itemText(dialog, IDC_COLS),
                    headless::itemText(dialog, IDC_ROWS), headless::itemText(dialog, IDC_REMOVE),
                    headless::dialogCaption(dialog)});
  };
  headless::answerDialog([&](HWND dialog) {
    look(dialog);
    headless::clickButton(dialog, IDC_SPACE);
    headless::typeInto(dialog, IDC_REMOVE, "3x45");  // letters refused; two digits fit
    EXPECT_EQ(headless::itemText(dialog, IDC_REMOVE), "34");
    EXPECT_FALSE(headless::itemChecked(dialog, IDC_COMMA));
    headless::clickButton(dialog, IDOK);
  });
  headless::answerSave(fixture::tempPath("dialog"));
  // The callback queued above drives the modal dialog, and OK runs the export through the queued
  // Save answer.
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);
  EXPECT_EQ(app.removeCount, 34);
  // The space button's choice is stored in app.csvFormat, which is why the Save dialog defaults to
  // "txt".
  EXPECT_EQ(app.csvFormat, 0);
  EXPECT_EQ(headless::fileDialogs().back().defaultExtension, "txt");
  EXPECT_NE(headless::fileDialogs().back().owner, w);  // the dialog owns the Save dialog

  headless::answerDialog([&](HWND dialog) {
    look(dialog);
    headless::typeInto(dialog, IDC_REMOVE, "");
    headless::clickButton(dialog, IDOK);
  });
  headless::answerSave(fixture::tempPath("empty-count"));
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);
  EXPECT_EQ(app.removeCount, 0);  // an empty field is no thinning
  // Comma is back to 1 because the dialog opens with comma checked each time, as the recorded
  // states show.
  EXPECT_EQ(app.csvFormat, 1);

  std::size_t saves = headless::fileDialogs().size();
  headless::answerDialog([&](HWND dialog) { headless::clickButton(dialog, IDCANCEL); });
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);
  // No callback is queued for this second dialog; the existing comment marks it as the Esc case.
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);  // Esc
  // Neither cancelled dialog opened a Save dialog or changed the stored format.
  EXPECT_EQ(headless::fileDialogs().size(), saves);
  EXPECT_EQ(app.csvFormat, 1);

  // Only the two OK runs called look; the cancelled ones recorded nothing.
  ASSERT_EQ(seen.size(), 2u);
  for (auto& s : seen) {
    EXPECT_TRUE(s.comma);
    EXPECT_EQ(s.cols, "68");
    EXPECT_EQ(s.rows, "103");
    EXPECT_EQ(s.count, "0");
    EXPECT_EQ(s.caption, "Write File As");
  }
}

TEST(WholeSession, FromOpenToTheWrittenFile) {
  headless::reset();
  resetAppState();
  // The Open dialog that IDM_OPEN shows will pick this DEM.
  headless::answerOpen(validDem().write(fixture::tempPath("whole.dem")));
  std::string out = fixture::tempPath("whole-session");
  headless::answerSave(out);
  // OK with the dialog's defaults, so comma format and the ".csv" extension.
  headless::answerDialog([](HWND dialog) { headless::clickButton(dialog, IDOK); });
  auto w = [] { return headless::mainWindow(); };
  headless::script([&] { PostMessageA(w(), WM_COMMAND, IDM_OPEN, 0); });
  headless::script([&] { headless::press(w(), 20, 20); });  // clamped to the frame's top left corner
  // Dragging from the top left to (940,690) selects a rectangle, and the release opens the export
  // dialog.
  headless::script([&] { headless::move(w(), 940, 690); });
  headless::script([&] { headless::release(w(), 940, 690); });
  headless::script([&] { PostMessageA(w(), WM_COMMAND, IDM_EXIT, 0); });
  // Runs the application's own message loop; the queued steps play inside it in order, and WinMain
  // returns 0 after IDM_EXIT.
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  EXPECT_EQ(slurp(out + ".csv"), "500000,4000000,100.0\r\n500000,4000030,200.0\r\n500000,4000060,300.0\r\n");
  EXPECT_EQ(headless::messageBoxes().back().text, "3 points written to " + out + ".csv");
  // The headless state is reset again so that queued answers and recorded boxes do not carry into
  // other tests.
  headless::reset();
}

TEST(ExportDialog, TemplateComesFromTheResourceScript) {
  const platform::DialogTemplate* t = platform::findDialogTemplate(IDD_EXPORT);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->style, 0x80C800C0u);
  EXPECT_EQ(t->x, 250);
  EXPECT_EQ(t->y, 100);
  EXPECT_EQ(t->width, 140);
  EXPECT_EQ(t->height, 120);
  EXPECT_EQ(t->caption, "Write File As");
  EXPECT_EQ(t->fontSize, 8);
  EXPECT_EQ(t->fontFace, "MS Sans Serif");
  struct Control {
    const char* className;
    int id;
    const char* text;
    int x, y, width, height;
    DWORD style;
  } controls[] = {
      {"Static", -1, "Approx. ", 6, 8, 25, 10, 0x50020000},
      {"Static", 1003, "0000", 29, 8, 20, 10, 0x50020001},
      {"Static", -1, "cols,", 51, 8, 16, 10, 0x50020000},
      {"Static", 1004, "0000", 67, 8, 20, 10, 0x50020001},
      {"Static", -1, "rows selected.", 90, 8, 45, 10, 0x50020000},
      {"Button", -1, "Select File Type", 10, 24, 120, 45, 0x50010007},
      {"Button", 1001, "Comma Separated File (*.csv)", 17, 35, 110, 14, 0x50000009},
      {"Button", 1002, "Space Separated File (*.txt)", 17, 50, 110, 14, 0x50000009},
      {"Static", -1, "No. of Col/Rows to remove.", 14, 77, 100, 8, 0x50020000},
      {"Edit", 1005, "", 105, 77, 10, 10, 0x50812001},
      {"Button", 1, "OK", 15, 98, 50, 14, 0x50010001},
      {"Button", 2, "Cancel", 75, 98, 50, 14, 0x50010000},
  };
  // Each of the twelve controls is compared field by field against the table above, in template
  // order.
  ASSERT_EQ(t->controls.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(controls[i].text);
    auto& c = t->controls[i];
    EXPECT_EQ(c.className, controls[i].className);
    EXPECT_EQ(c.id, controls[i].id);
    EXPECT_EQ(c.text, controls[i].text);
    EXPECT_EQ(c.x, controls[i].x);
    EXPECT_EQ(c.y, controls[i].y);
    EXPECT_EQ(c.width, controls[i].width);
    EXPECT_EQ(c.height, controls[i].height);
    EXPECT_EQ(c.style, controls[i].style);
  }
}

/*
 * Tests the window's point export through a headless session. Each test opens a fixture DEM and
 * sets the selection and format fields on the shared app state. It queues the Save dialog's answer
 * and calls writeSelectedPoints, then checks the written bytes and the last message box. The
 * Export fixture wraps that sequence: the answer must be queued before writeSelectedPoints runs,
 * because with no answer queued the Save is cancelled. Later tests cover thinning, the circle's
 * distance, feet, cancel and overwrite, write failures, cut DEMs, guarding the DEM itself, the
 * export dialog, and one whole session run through WinMain.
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
#include "points/elevation_text.h"
#include "export/window_save.h"
#include "platform/dialogs/resources.h"
#include "test_support.h"

namespace {

// Two profiles of three elevations, 30 m apart, in metres.
fixture::DemFile twoProfileDem() {
  // At 30 m spacing the 60 m north–south extent holds three elevations per profile, at y 4100000,
  // 4100030 and 4100060.
  fixture::DemFile dem = metricDem(500000, 4100000, 500030, 4100060);
  // The range matches the lowest and highest of the six elevations below.
  dem.elevationRange(1200, 1250);
  dem.profile(500000, 4100000, {1200, 1210, 1220}).profile(500030, 4100000, {1230, 1240, 1250});
  return dem;
}

}  // namespace

// Keeps the output path of the latest run in out, so a test can compare the message box text
// against the file that was actually written.
class Export : public SessionTest {
 protected:
  // Runs the export as OK in the dialog runs it, for a rectangle in ground units.
  std::string exportRect(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY, bool csv,
                         std::int16_t thin, const std::string& name = "points") {
    // Rectangle makes writeSelectedPoints read the selMin and selMax bounds rather than the circle
    // fields.
    app.areaType = AreaType::Rectangle;
    app.selMinX = minX, app.selMinY = minY, app.selMaxX = maxX, app.selMaxY = maxY;
    return run(csv, thin, name);
  }
  std::string run(bool csv, std::int16_t thin, const std::string& name) {
    // csvFormat chooses both the separator (comma or space) and the Save dialog's filter and
    // default extension.
    app.csvFormat = csv ? 1 : 0;
    // removeCount is the thinning: 1 keeps every other profile and every other elevation, and
    // negative values thin nothing.
    app.removeCount = thin;
    out = fixture::tempPath(name);
    headless::answerSave(out);
    writeSelectedPoints(session->window());
    // The answered name has no extension, so the file on disk is the name plus the default
    // extension that the dialog adds.
    out += csv ? ".csv" : ".txt";  // the dialog appended the default extension
    return slurp(out);
  }
  std::string lastMessage() { return headless::messageBoxes().back().text; }
  std::string out;
};

// The rectangle's y range 4100030 to 4100060 leaves out the first elevation of each profile, which
// gives four points.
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
  // The flags value is checked as a whole, so any change to the Save dialog's options shows up
  // here.
  EXPECT_EQ(save.flags, 0x80806u);
  EXPECT_EQ(save.defaultExtension, "csv");
  EXPECT_EQ(save.capacity, 260u);

  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, false, 0),
            "500000 4100030 1210.0\r\n500000 4100060 1220.0\r\n500030 4100030 1240.0\r\n500030 4100060 1250.0\r\n");
  EXPECT_EQ(headless::fileDialogs().back().filter, (std::vector<std::string>{"TXT Files (*.txt)", "*.txt"}));
  // Thinning by 1 keeps only profile 1 and elevation 1, so the one point is 500030, 4100030.
  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, true, 1), "500030,4100030,1240.0\r\n");
  EXPECT_EQ(lastMessage(), "1 points written to " + out);
  // Each line such as 500000,4100030,1210.0 plus CRLF is 6+1+7+1+6+2 = 23 bytes, so four unthinned
  // points come to 92 bytes.
  EXPECT_EQ(exportRect(500000, 4100030, 500030, 4100060, true, -3).size(), 4u * 23);  // negative: no thinning
  // With two profiles, a thinning of 2 skips past every column, so the file is empty and the
  // message still reports 0 points.
  EXPECT_EQ(exportRect(500000, 4100000, 500030, 4100060, true, 2), "");  // at least columnCount: nothing
  EXPECT_EQ(lastMessage(), "0 points written to " + out);
}

// Profiles 0 to 8 are 30 m apart with six elevations each. Thinning by 1 keeps the odd profiles 1,
// 3, 5 and 7 (x 30 to 210) and the odd elevations 1, 3 and 5 (y 30, 90 and 150). Profile 8 is
// even, so it never appears.
TEST_F(Export, ThinningVisitsEveryOtherProfileAndStepsYOverSkippedOnes) {
  fixture::DemFile dem = metricDem(0, 0, 270, 300);
  for (int p = 0; p < 9; ++p) dem.profile(30 * p, 0, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(open(dem), "");
  std::string lines = exportRect(-1000, -1000, 1000, 1000, true, 1);
  EXPECT_EQ(lines,
            "30,30,2.0\r\n30,90,4.0\r\n30,150,6.0\r\n90,30,2.0\r\n90,90,4.0\r\n90,150,6.0\r\n"
            "150,30,2.0\r\n150,90,4.0\r\n150,150,6.0\r\n210,30,2.0\r\n210,90,4.0\r\n210,150,6.0\r\n");
}

// Profile 0 has points at y 0, 30, 60 and 90. With radius 30, only 0 and 30 are inside (the rim
// counts), and the point at x 30 is inside too.
TEST_F(Export, CircleUsesTheTrueDistance) {
  fixture::DemFile dem = metricDem(0, 0, 70000, 100);
  // 65550 minus 65536 is 14, so a distance cut to 16 bits would wrongly count this point as
  // inside.
  dem.profile(0, 0, {1, 2, 3, 4}).profile(30, 0, {5}).profile(65550, 0, {9}).profile(39990, 0, {7});
  ASSERT_EQ(open(dem), "");
  app.areaType = AreaType::Circle;
  app.circleCenterX = 0, app.circleCenterY = 0, app.circleRadius = 30;
  // On the rim counts; 65550 m away is not inside, though it wraps to 14 in 16 bits.
  EXPECT_EQ(run(true, 0, "circle"), "0,0,1.0\r\n0,30,2.0\r\n30,0,5.0\r\n");
  app.circleRadius = 40000;  // a ground radius above 32767 is kept whole
  EXPECT_EQ(run(true, 0, "wide").find("39990,0,7.0\r\n") != std::string::npos, true);
}

// The units call marks the file as feet, so an elevation of 1000 is written as 1000 × 0.3048 =
// 304.8 m.
TEST_F(Export, FeetAreWrittenAsMetres) {
  fixture::DemFile dem = twoProfileDem();
  dem.units(2, 1).profile(500060, 4100000, {1000});
  ASSERT_EQ(open(dem), "");
  EXPECT_EQ(exportRect(500060, 4100000, 500060, 4100000, true, 0), "500060,4100000,304.8\r\n");
}

// No Save answer is queued, so the dialog cancels. No message box may be added, and the cursor
// must return to the arrow.
TEST_F(Export, CancelledSaveWritesAndShowsNothing) {
  ASSERT_EQ(open(twoProfileDem()), "");
  std::size_t boxes = headless::messageBoxes().size();
  app.csvFormat = 1;
  writeSelectedPoints(session->window());  // no answer: cancelled
  EXPECT_EQ(headless::messageBoxes().size(), boxes);
  EXPECT_EQ(headless::currentCursor(), kArrowCursor);
}

// The selection catches nothing. A file that ends up empty therefore shows that it was emptied
// when it was opened, not by any points written to it.
TEST_F(Export, AnExistingFileIsAskedAboutAndEmptiedAtOnce) {
  ASSERT_EQ(open(twoProfileDem()), "");
  std::string path = fixture::tempPath("existing.csv");
  writeBytes(path, "old content\n");
  app.areaType = AreaType::Rectangle;
  app.selMinX = app.selMaxX = 1, app.selMinY = app.selMaxY = 1;  // catches nothing
  app.csvFormat = 1;
  // The first run answers no to the overwrite prompt, so the file keeps its old content. The
  // second run is prompted again and goes ahead.
  headless::answerOverwrite(false);  // "no": the dialog asks again, and the next answer is a cancel
  headless::answerSave(path);
  writeSelectedPoints(session->window());
  EXPECT_EQ(slurp(path), "old content\n");
  headless::answerSave(path);
  writeSelectedPoints(session->window());
  EXPECT_EQ(headless::overwritePrompts(), (std::vector<std::string>{path, path}));
  EXPECT_EQ(slurp(path), "");
  EXPECT_EQ(lastMessage(), "0 points written to " + path);
}

// Each case must end in an Error box that names the path. A success message must never appear for
// a file that was not written.
TEST_F(Export, FailuresAreReportedNeverAsWritten) {
  ASSERT_EQ(open(twoProfileDem()), "");
  app.areaType = AreaType::Rectangle;
  app.selMinX = 0, app.selMaxX = 600000, app.selMinY = 0, app.selMaxY = 5000000;
  app.csvFormat = 1;
  struct Case {
    const char* name;
    std::string path;
  };
  std::vector<Case> cases = {{"a folder in the file's place", fixture::tempPath("folder.csv")}};
  std::filesystem::create_directories(cases[0].path);
#if !defined(_WIN32)
  // Writes to /dev/full fail, so this case tests a failure that happens while writing, not while
  // opening.
  cases.push_back({"a device that takes no bytes", fixture::tempPath("full.csv")});
  std::filesystem::remove(cases[1].path);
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

  // Once the DEM is deleted after opening, the export fails while reading the source, and the
  // error names the DEM path instead.
  std::filesystem::remove(app.demPath);  // the DEM is gone since it was opened
  headless::answerSave(fixture::tempPath("after.csv"));
  writeSelectedPoints(session->window());
  EXPECT_EQ(lastMessage(), std::string("The DEM file could not be opened:\n") + app.demPath);
}

// The file layout here is a 1024-byte record header, a profile header of 144 bytes and elevation
// fields of 6 bytes, with profile 1 starting at byte 2048.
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
  // In the first case, 2048+144+6+2 holds profile 1's first elevation whole and cuts into its
  // second. That gives three points from profile 0 plus one more, four in all, and the message
  // reports the early end with that count.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = twoProfileDem().bytes();
    bytes.resize(c.length);
    std::string path = fixture::tempPath("short.dem");
    writeBytes(path, bytes);
    ASSERT_EQ(session->open(path), "");
    EXPECT_EQ(exportRect(0, 0, 600000, 5000000, true, 0, "short"), c.points);
    EXPECT_EQ(headless::messageBoxes().back().caption, "Error");
    EXPECT_EQ(lastMessage(), "The DEM file ended early.\n" + std::to_string(c.count) + " points written to " + out);
  }
}

// Each spelling below names the open DEM itself. Each must be refused with an Error box, the DEM's
// bytes must stay unchanged and the cursor must return to the arrow.
TEST_F(Export, TheDemFileItselfIsNeverReplaced) {
  std::filesystem::path dem = fixture::DemFile(twoProfileDem()).write(fixture::tempPath("own.dem"));
  ASSERT_EQ(session->open(dem.string()), "");
  const std::string original = slurp(dem.string());
  std::filesystem::path folder = dem.parent_path();
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::path hardlink = folder / "own-hard.dem";
  std::filesystem::remove(hardlink);
  std::filesystem::create_hard_link(dem, hardlink);
  // A relative name, from a working folder beside the DEM (on Windows the
  // suite's folder may be on another drive, where no relative name reaches).
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  // Relative spellings are resolved from the sub folder, so ".." reaches the DEM's own folder.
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
  // Upper-cases the whole path byte by byte, so the check has to compare names without regard to
  // case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  spellings.push_back(upper);
  spellings.push_back(dem.generic_string());
#else
  std::filesystem::path symlink = folder / "own-link.dem";
  std::filesystem::remove(symlink);
  // A symbolic link is a different path that points to the same file.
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
  // The six points show that a matching file name alone does not trigger the refusal.
  EXPECT_EQ(lastMessage(), "6 points written to " + sameName);
  // Restores the working folder so that relative paths in later tests still resolve as before.
  std::filesystem::current_path(workingFolder);
}

// The look lambda records what each dialog shows when it opens. The second dialog must show the
// defaults again, not the 34 and the space separator left by the first.
TEST_F(Export, DialogStartsFreshEachTimeAndHandsOverOnOk) {
  ASSERT_EQ(open(twoProfileDem()), "");
  HWND w = session->window();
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
    // The field refuses the letter and holds two digits, so "3x45" becomes "34".
    headless::typeInto(dialog, IDC_REMOVE, "3x45");  // letters refused; two digits fit
    EXPECT_EQ(headless::itemText(dialog, IDC_REMOVE), "34");
    EXPECT_FALSE(headless::itemChecked(dialog, IDC_COMMA));
    headless::clickButton(dialog, IDOK);
  });
  headless::answerSave(fixture::tempPath("dialog"));
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);
  EXPECT_EQ(app.removeCount, 34);
  EXPECT_EQ(app.csvFormat, 0);
  EXPECT_EQ(headless::fileDialogs().back().defaultExtension, "txt");
  // The Save dialog's owner differs from the main window, so the export dialog is the one that
  // opens it.
  EXPECT_NE(headless::fileDialogs().back().owner, w);  // the dialog owns the Save dialog

  headless::answerDialog([&](HWND dialog) {
    look(dialog);
    headless::typeInto(dialog, IDC_REMOVE, "");
    headless::clickButton(dialog, IDOK);
  });
  headless::answerSave(fixture::tempPath("empty-count"));
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);
  // An empty count field is stored as no thinning, and the comma default comes back.
  EXPECT_EQ(app.removeCount, 0);  // an empty field is no thinning
  EXPECT_EQ(app.csvFormat, 1);

  std::size_t saves = headless::fileDialogs().size();
  // Cancel and Esc must open no Save dialog and must leave csvFormat as it was.
  headless::answerDialog([&](HWND dialog) { headless::clickButton(dialog, IDCANCEL); });
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);
  // No answer is queued for this dialog, so it ends as if Esc were pressed, and look is never
  // called.
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT), w, exportDialogProc, 0);  // Esc
  EXPECT_EQ(headless::fileDialogs().size(), saves);
  EXPECT_EQ(app.csvFormat, 1);

  // Only the two dialogs closed with OK ran look, so there are exactly two records.
  ASSERT_EQ(seen.size(), 2u);
  for (auto& s : seen) {
    EXPECT_TRUE(s.comma);
    EXPECT_EQ(s.cols, "68");
    EXPECT_EQ(s.rows, "103");
    EXPECT_EQ(s.count, "0");
    EXPECT_EQ(s.caption, "Write File As");
  }
}

// Drives the real message loop: it opens a file, drags a selection over the whole frame, accepts
// the export dialog and the Save, then exits. WinMain must return 0.
TEST(WholeSession, FromOpenToTheWrittenFile) {
  restartSession();
  headless::answerOpen(validDem().write(fixture::tempPath("whole.dem")));
  std::string out = fixture::tempPath("whole-session");
  headless::answerSave(out);
  headless::answerDialog([](HWND dialog) { headless::clickButton(dialog, IDOK); });
  auto w = [] { return headless::mainWindow(); };
  headless::script([&] { PostMessageA(w(), WM_COMMAND, IDM_OPEN, 0); });
  // The press at 20, 20 lies outside the frame and is clamped to its top-left corner. The drag to
  // 940, 690 then covers the frame.
  headless::script([&] { headless::press(w(), 20, 20); });  // clamped to the frame's top left corner
  headless::script([&] { headless::move(w(), 940, 690); });
  headless::script([&] { headless::release(w(), 940, 690); });
  headless::script([&] { PostMessageA(w(), WM_COMMAND, IDM_EXIT, 0); });
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  EXPECT_EQ(slurp(out + ".csv"), "500000,4000000,100.0\r\n500000,4000030,200.0\r\n500000,4000060,300.0\r\n");
  EXPECT_EQ(headless::messageBoxes().back().text, "3 points written to " + out + ".csv");
  // Clears the queued answers and recorded boxes so that later tests start from nothing.
  headless::reset();
}

// File, Open: the Open dialog and what it is asked for, the one-time note,
// the cursor while the file is read, and what a cancel or a rejection leaves.
#include <cstring>

#include "app/open_command.h"
#include "dem/header_reader.h"
#include "test_support.h"

namespace {

void paintWhite(HWND window) {
  HDC dc = GetDC(window);
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  RECT r{0, 0, 954, 696};
  FillRect(dc, &r, white);
  DeleteObject(white);
  ReleaseDC(window, dc);
}

}  // namespace

using OpenCommand = SessionTest;

TEST_F(OpenCommand, OpenDialogIsAskedForADemFile) {
  open(validDem(), "Some File.DEM");
  ASSERT_EQ(headless::fileDialogs().size(), 1u);
  auto& dialog = headless::fileDialogs()[0];
  EXPECT_FALSE(dialog.save);
  EXPECT_EQ(dialog.owner, session->window());
  EXPECT_EQ(dialog.structSize, sizeof(OPENFILENAMEA));
  EXPECT_EQ(dialog.filter, (std::vector<std::string>{"Dem Files (*.dem)", "*.dem"}));
  EXPECT_EQ(dialog.capacity, 260u);
  EXPECT_EQ(dialog.flags, 0x81004u);
  EXPECT_EQ(dialog.defaultExtension, "dem");
  EXPECT_STREQ(app.fileTitle, "some file.dem");  // the banner shows it in small letters
  // Waiting while the header is read, then while the map is plotted.
  EXPECT_EQ(headless::cursorHistory(), (std::vector<platform::CursorKind>{kWaitCursor, kArrowCursor, kWaitCursor, kArrowCursor}));
}

TEST_F(OpenCommand, FirstUseNoteUntilADialogReturnsAPath) {
  openDemFile(session->window());  // cancelled: the note comes again next time
  openDemFile(session->window());
  ASSERT_EQ(headless::messageBoxes().size(), 2u);
  EXPECT_EQ(headless::messageBoxes()[0].text, kFirstUseNote);
  EXPECT_EQ(headless::messageBoxes()[0].caption, "Note:");
  EXPECT_EQ(headless::messageBoxes()[0].type, 0u);
  EXPECT_EQ(app.fileChosen, 0);
  EXPECT_EQ(app.fileRejected, 1);

  EXPECT_EQ(open(validDem()), "");
  EXPECT_EQ(open(validDem()), "");
  EXPECT_EQ(headless::messageBoxes().size(), 3u);
}

TEST_F(OpenCommand, CancelAfterAnAcceptedFileClearsTheScreen) {
  EXPECT_EQ(open(validDem()), "");
  EXPECT_EQ(app.mapShown, 1);
  paintWhite(session->window());
  openDemFile(session->window());  // cancelled
  EXPECT_TRUE(allBlack(session->window()));
  EXPECT_EQ(app.fileChosen, 1);
  EXPECT_EQ(app.fileRejected, 1);
  EXPECT_EQ(app.mapShown, 0);
  EXPECT_STREQ(app.demPath, "");
}

TEST_F(OpenCommand, RejectedFileKeepsTheLastAcceptedCountAndLayout) {
  EXPECT_EQ(open(validDem()), "");
  std::int32_t left = app.mapLeft;
  fixture::DemFile zero = validDem();
  zero.extent(1, 1, 1, 50).resolution(10, 10, 2).profile(0, 0, {1});
  EXPECT_EQ(open(zero), kZeroExtentMessage);
  EXPECT_EQ(app.gridSpacingX, 10);  // read before the check that rejected it
  EXPECT_EQ(app.totalPoints, 3);
  EXPECT_EQ(app.mapLeft, left);
}

TEST_F(OpenCommand, LongestPathFitsEveryPathField) {
  std::string dir = fixture::tempPath("");
  std::string name = std::string(259 - dir.size() - 4, 'n') + ".dem";
  std::string path = validDem().write(dir + name);
  ASSERT_EQ(path.size(), 259u);
  EXPECT_EQ(session->open(path), "");
  EXPECT_EQ(std::strlen(app.demPath), 259u);
  EXPECT_EQ(app.fileTitle, name);
  EXPECT_NE(session->open(path + "x"), "");  // 260 characters do not fit the dialog's buffer
}

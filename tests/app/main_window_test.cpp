/*
 * Tests of the main window run headless through the SessionTest fixture: its caption, client size
 * and menu, the area-type commands and their single check mark, and Redraw, which repaints only
 * after an accepted file. Each TEST_F drives the fixture's window with command() and reads the
 * global app state and the headless records. The WinMainSession tests run WinMain whole with
 * scripted posted messages, restarting the session first and calling headless::reset() at the end
 * themselves.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "app/main_window.h"
#include "resources/resource.h"
#include "app/open_command.h"
#include "test_support.h"

using MainWindow = SessionTest;

TEST_F(MainWindow, HasTheMenuCaptionAndClientAreaOfTheRealWindow) {
  HWND w = session->window();
  EXPECT_EQ(headless::windowTitle(w), "Tarnwick v1.4 (https://tarnwick.example.org)");
  EXPECT_EQ(headless::clientWidth(w), 954);
  EXPECT_EQ(headless::clientHeight(w), 696);
  EXPECT_EQ(headless::menuTexts(w),
            (std::vector<std::string>{"&File", "&Open", "E&xit", "&AreaType", "&Rectangle", "&Circle", "&Redraw"}));
  EXPECT_TRUE(headless::menuChecked(w, IDM_RECTANGLE));
  EXPECT_FALSE(headless::menuChecked(w, IDM_CIRCLE));
}

// Circle sets areaType to 0 and Rectangle to 1; Rectangle is sent twice to show that repeating a
// command keeps the mark where it is rather than toggling it off.
TEST_F(MainWindow, AreaTypeCommandsMoveTheOneCheckMark) {
  HWND w = session->window();
  command(w, IDM_CIRCLE);
  EXPECT_EQ(app.areaType, 0);
  EXPECT_TRUE(headless::menuChecked(w, IDM_CIRCLE));
  EXPECT_FALSE(headless::menuChecked(w, IDM_RECTANGLE));
  command(w, IDM_RECTANGLE);
  command(w, IDM_RECTANGLE);
  EXPECT_EQ(app.areaType, 1);
  EXPECT_TRUE(headless::menuChecked(w, IDM_RECTANGLE));
  EXPECT_FALSE(headless::menuChecked(w, IDM_CIRCLE));
  command(w, 40099);  // unknown commands are ignored
  EXPECT_EQ(app.areaType, 1);
}

// The pixel snapshot is compared whole, so each Redraw must paint exactly the bytes of the first
// paint.
TEST_F(MainWindow, RedrawOnlyAfterAnAcceptedFileAndAlwaysTheSamePicture) {
  HWND w = session->window();
  command(w, IDM_REDRAW);  // nothing opened yet
  EXPECT_EQ(app.mapShown, 0);
  EXPECT_TRUE(headless::texts().empty());

  ASSERT_EQ(open(validDem()), "");
  EXPECT_EQ(app.mapShown, 1);
  auto firstPaint = headless::pixels(w);
  command(w, IDM_REDRAW);
  EXPECT_EQ(app.mapShown, 1);
  EXPECT_EQ(headless::pixels(w), firstPaint);
  command(w, IDM_REDRAW);
  EXPECT_EQ(headless::pixels(w), firstPaint);

  // A blanked first field and a dashed producer text still open, with mapShown at 4; a Redraw
  // afterwards sets it back to 1.
  fixture::DemFile dash = validDem();
  dash.put(0, std::string(40, ' ')).producer("Elkhorn Pk,MON-24000 - by Qarn");
  ASSERT_EQ(open(dash), "");
  EXPECT_EQ(app.mapShown, 4);
  command(w, IDM_REDRAW);
  EXPECT_EQ(app.mapShown, 1);

  // With no path answered, the dialog is cancelled, which clears both the picture and the state
  // Redraw needs.
  openDemFile(w);  // cancelled: black, and Redraw does nothing
  command(w, IDM_REDRAW);
  EXPECT_TRUE(allBlack(w));
  EXPECT_EQ(app.mapShown, 0);
}

// The two scripted posts reach WinMain's own message loop: Open, answered by answerOpen with the
// written path, then Exit, whose return value must be 0.
TEST(WinMainSession, OpensDrawsAndExitsWithCodeZero) {
  restartSession();
  std::string path = validDem().write(fixture::tempPath("session.dem"));
  headless::answerOpen(path);
  headless::script([] { PostMessageA(headless::mainWindow(), WM_COMMAND, IDM_OPEN, 0); });
  headless::script([] { PostMessageA(headless::mainWindow(), WM_COMMAND, IDM_EXIT, 0); });
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  EXPECT_EQ(app.mapShown, 1);
  EXPECT_EQ(headless::texts().size(), 10u);
  // Ten drawn texts and one box, the one-time note, are what a single accepted open records; the
  // DEM stream is closed again once the file has been read.
  EXPECT_EQ(headless::messageBoxes().size(), 1u);  // the first-use note
  EXPECT_FALSE(app.demStream.isOpen());
  headless::reset();
}

// With nothing scripted, WinMain must still come back with 0 instead of waiting for input.
TEST(WinMainSession, EndsWhenTheUserHasNothingMoreToDo) {
  restartSession();
  EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
  headless::reset();
}

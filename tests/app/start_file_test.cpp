// A DEM named when the program starts: the command line split as Windows
// splits it, and File, Open run on the file it names.
#include <filesystem>

#include "app/open_command.h"
#include "resources/resource.h"
#include "app/start_file.h"
#include "dem/header_reader.h"
#include "platform/user/command_line.h"
#include "test_support.h"

TEST(StartCommandLine, SplitsAsWindowsDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a.dem", {"a.dem"}},
      {"  a.dem  b.dem ", {"a.dem", "b.dem"}},
      {"\"C:\\My Maps\\tarn ridge.dem\"", {"C:\\My Maps\\tarn ridge.dem"}},  // a dropped file
      {"C:\\maps\\a.dem", {"C:\\maps\\a.dem"}},                            // backslashes are themselves
      {"\"\"", {""}},
      {"a\\\"b", {"a\"b"}},            // \" is a quote character
      {"\"a\\\\\" b", {"a\\", "b"}},   // \\" is a backslash, then the closing quote
      {"\"a\"\"b\"", {"a\"b"}},        // "" inside quotes is a quote character
      {"x\"y z\"w", {"xy zw"}},        // quotes group inside an argument
  };
  // Streaming the line into the failure names the case that split wrongly.
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.arguments) << c.line;
}

// A round trip: windowsCommandLine quotes main's argv into one line that holds only the arguments
// after argv[0], and splitting that line must give every argument back unchanged. The list holds
// the hard cases: an empty argument, a tab, a quote, trailing backslashes and a backslash run
// before a quote.
TEST(StartCommandLine, MainQuotesArgumentsSoTheProgramGetsThemBack) {
  std::vector<std::string> arguments = {"plain.dem", "with space.dem", "", "tab\there", "quote\"d",
                                        "trailing\\", "dir with space\\", "a\\\\\"b", "/tmp/x y/z.dem"};
  std::vector<char*> argv = {const_cast<char*>("tarnwick")};
  for (std::string& a : arguments) argv.push_back(a.data());
  std::string line = platform::windowsCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(splitCommandLine(line.c_str()), arguments) << line;
}

using StartFile = SessionTest;

// An empty line means no note, no dialog and nothing chosen.
TEST_F(StartFile, NoArgumentStartsAsBefore) {
  openStartFile(session->window(), "");
  EXPECT_TRUE(headless::messageBoxes().empty());
  EXPECT_TRUE(headless::fileDialogs().empty());
  EXPECT_EQ(app.fileChosen, 0);
}

// The path is quoted as a dropped file arrives. The one-time note still comes first, but no dialog
// is shown, and demPath is stored as an absolute path.
TEST_F(StartFile, OpensTheFileAsTheOpenDialogWould) {
  std::string path = validDem().write(fixture::tempPath("start file.dem"));
  std::string line = "\"" + path + "\"";
  openStartFile(session->window(), line.c_str());
  ASSERT_EQ(headless::messageBoxes().size(), 1u);
  EXPECT_EQ(headless::messageBoxes()[0].caption, "Note:");  // the one-time note first
  EXPECT_TRUE(headless::fileDialogs().empty());              // no Open dialog
  EXPECT_EQ(app.mapShown, 1);
  EXPECT_EQ(std::filesystem::path(app.demPath), std::filesystem::absolute(path));
  EXPECT_STREQ(app.fileTitle, "start file.dem");
  auto picture = headless::pixels(session->window());

  // Afterwards all is as after File, Open: Redraw paints the same map.
  SendMessageA(session->window(), WM_COMMAND, IDM_REDRAW, 0);
  EXPECT_EQ(headless::pixels(session->window()), picture);
}

// The working folder is changed only around the call and restored before the checks, so demPath
// must already have been made absolute inside openStartFile.
TEST_F(StartFile, ARelativePathStaysRightWhenTheFolderChanges) {
  std::filesystem::path dem = validDem().write(fixture::tempPath("relative.dem"));
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dem.parent_path());
  openStartFile(session->window(), "relative.dem");
  std::filesystem::current_path(before);
  EXPECT_EQ(app.mapShown, 1);
  EXPECT_TRUE(std::filesystem::path(app.demPath).is_absolute()) << app.demPath;
}

// A line feed at byte 1024 gets the file rejected: the first box is the note, the second the
// line-break message.
TEST_F(StartFile, ARejectedFileShowsItsMessage) {
  std::string path = validDem().put(1024, "\n").write(fixture::tempPath("rejected.dem"));
  openStartFile(session->window(), path.c_str());
  ASSERT_EQ(headless::messageBoxes().size(), 2u);
  EXPECT_EQ(headless::messageBoxes()[1].text, kLineBreakMessage);
  EXPECT_EQ(app.mapShown, 0);
  EXPECT_EQ(app.fileRejected, 1);
}

// Three inputs that cannot be opened: a file that does not exist, a folder, and a 300-character
// name. forgetRecords clears the boxes of the previous round. Each name goes through
// windowsCommandLine, so it arrives quoted. The message is the given text followed by the
// missing-file text, and the attempt counts as rejected with demPath left empty.
TEST_F(StartFile, AMissingFileIsReportedAndCountsAsCancelled) {
  for (std::string missing : {fixture::tempPath("no-such.dem"), fixture::tempPath(""), std::string(300, 'a')}) {
    headless::forgetRecords();
    std::vector<char*> argv = {const_cast<char*>("tarnwick"), missing.data()};
    openStartFile(session->window(), platform::windowsCommandLine(2, argv.data()).c_str());
    ASSERT_FALSE(headless::messageBoxes().empty()) << missing;
    const auto& box = headless::messageBoxes().back();
    EXPECT_EQ(box.text, missing + kGivenFileMissingMessage);
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(app.mapShown, 0);
    EXPECT_EQ(app.fileRejected, 1);
    EXPECT_EQ(app.demPath[0], '\0');
  }
}

// Two paths, a lone option, or an option before a path each give only the usage box; nothing is
// opened, as when there are no arguments.
TEST_F(StartFile, TwoArgumentsOrAnOptionSayHowToStart) {
  std::string path = validDem().write(fixture::tempPath("start.dem"));
  for (std::string line : {path + " " + path, std::string("--help"), "-x " + path}) {
    headless::forgetRecords();
    openStartFile(session->window(), line.c_str());
    ASSERT_EQ(headless::messageBoxes().size(), 1u) << line;
    EXPECT_EQ(headless::messageBoxes()[0].text, kStartUsageMessage);
    EXPECT_EQ(app.fileChosen, 0);  // nothing opened: the program starts as without arguments
    EXPECT_EQ(app.mapShown, 0);
  }
}

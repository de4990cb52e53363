/*
 * Runs the command-line tool in-process through `cli`, which returns its exit status, standard
 * output and standard error, and checks each against exact or partial expected text. Each case
 * first builds a DEM with a `fixture::DemFile` chain and writes it under a temporary path, then
 * calls a subcommand on that path. The exit statuses kept throughout are 0 for success, 1 for a
 * run that fails on its input and 2 for a usage error. Cases cover the `info` text and JSON,
 * refused DEMs, usage limits, the `export` selections, z-unit conversion, progress output, JSON
 * failure objects and the `render` PNG. Drag exports are also compared byte for byte with what a
 * headless window session saves.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_run.h"
#include "dem/header_reader.h"
#include "resources/resource.h"
#include "test_support.h"

namespace {

// Writes a DEM whose expected banner facts are checked both as text and as JSON. It sets units
// code 2/2, datum code 7, zone 12, spacing 30/30/1 and elevations -12.5 to 1300, under a
// mixed-case file name that `info` is expected to print in lower case.
std::string bannerDem() {
  fixture::DemFile dem = validDem();
  // The 144 blanks go in before the producer text, so nothing of `validDem`'s own text there can
  // reach the expected Topo Name. That name keeps only "Elkhorn Pk,MON" of the producer text.
  dem.put(0, std::string(144, ' ')).producer("Elkhorn Pk,MON-24000 - by Qarn").units(2, 2).datum(7).zone(12);
  dem.resolution(30, 30, 1).elevationRange(-12.5, 1300);
  return dem.write(fixture::tempPath("Elkhorn.DEM"));
}

}  // namespace

// The whole standard output is compared, so any change to a line's wording or order fails here.
// CRS says "none" despite zone 12 because the planimetric reference system stays 0.
TEST(Cli, InfoPrintsTheBannerFacts) {
  CliRun run = cli({"info", bannerDem()});
  EXPECT_EQ(run.status, 0);
  // Datum code 7 has no known name, so both the banner's V.Data and the "Vertical datum" line
  // report it as unknown.
  EXPECT_EQ(run.out,
            "Topo Name: Elkhorn Pk,MON\n"
            "V.Data: ? ?\n"
            "Zone: 12\n"
            "Filename: elkhorn.dem\n"
            "Grid Sp: 30 meters\n"
            "Min. El: -12.5\n"
            "Max. El: 1300.0\n"
            "Vert Res: 1.0 meters\n"
            "No. Cols: 1\n"
            "Total # Points: 3\n"
            "CRS: no coordinate system: the planimetric reference system is 0, not UTM (1) or State Plane (2)\n"
            "Corners: south-west 500000 4000000, north-west 500000 4007000, north-east 510000 4007000, south-east "
            "510000 4000000\n"
            "Horizontal datum: NAD27\n"
            "Vertical datum: code 7 (unknown)\n"
            "Units: x and y in metres, z in metres\n"
            "Spacing: x 30, y 30, z 1\n");
  EXPECT_EQ(run.err, "");
  // A header that names them: the names users know; feet exported as metres.
  std::string named = validDem().units(2, 1).datum(3).horizontalDatum(4).write(fixture::tempPath("named.dem"));
  run = cli({"info", named});
  // The leading and trailing newlines make the three lines match whole and in this order.
  EXPECT_NE(run.out.find("\nHorizontal datum: NAD83\nVertical datum: NAVD 88\nUnits: x and y in metres, z in feet "
                         "(exported as metres)\n"),
            std::string::npos)
      << run.out;
}

TEST(Cli, InfoJsonHoldsTheStateFields) {
  CliRun run = cli({"info", "--json", bannerDem()});
  ASSERT_EQ(run.status, 0);
  auto j = nlohmann::json::parse(run.out);
  // The exact key count catches any field added to or dropped from the JSON object.
  EXPECT_EQ(j.size(), 41u);
  EXPECT_EQ(j["checked"], "headers");
  EXPECT_EQ(j["profiles"], (nlohmann::json{{"promised", 1}, {"whole", 1}}));
  EXPECT_EQ(j["endedEarly"], false);
  // Unknown or absent facts come out as JSON null, not as missing keys, so `j["damaged"]` compares
  // with `nullptr`.
  EXPECT_EQ(j["damaged"], nullptr);
  EXPECT_EQ(j["zDecimals"], 0);
  EXPECT_EQ(j["corners"]["northEast"], (nlohmann::json{510000.0, 4007000.0}));
  EXPECT_EQ(j["horizontalDatum"], "NAD27");
  EXPECT_EQ(j["verticalDatumName"], nullptr);
  EXPECT_EQ(j["units"],
            (nlohmann::json{{"xy", "metres"}, {"xyWritten", "metres"}, {"z", "metres"}, {"zWritten", "metres"}}));
  EXPECT_EQ(j["spacing"], (nlohmann::json{{"x", 30.0}, {"y", 30.0}, {"z", 1.0}}));
  EXPECT_EQ(j["crs"], (nlohmann::json{{"none", "no coordinate system: the planimetric reference system is 0, not UTM (1) "
                                               "or State Plane (2)"}}));
  EXPECT_EQ(j["mapShown"], 4);
  EXPECT_EQ(j["fileRejected"], 0);
  EXPECT_EQ(j["topoName"], "Elkhorn Pk,MON");
  EXPECT_EQ(j["extentX"], 10000);
  EXPECT_EQ(j["mapLeft"], 25);
  EXPECT_EQ(j["mapBottom"], 668);
  EXPECT_EQ(j["drawSkip"], 0);
  // Shortest text that reads back as the same float.
  EXPECT_NE(run.out.find("\"mapScale\": 0.09,"), std::string::npos) << run.out;
  EXPECT_EQ(j["minElevation"], -12.5);
}

TEST(Cli, RejectedFileGivesItsMessageAndStatusOne) {
  // Ground unit code 3 makes the file one that `info` refuses; the expected hint calls its x and y
  // arc-seconds.
  std::string path = validDem().units(3, 2).write(fixture::tempPath("arc.dem"));
  CliRun run = cli({"info", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The window's message as it stands; what --read-any would do beside it.
  const std::string hint = "its x and y are arc-seconds (a geographic grid); --read-any reads it";
  // Standard error holds the window's message first, then a prefixed line naming the path and the
  // `--read-any` hint. Standard output stays empty.
  EXPECT_EQ(run.err, std::string(kArcSecondMessage) + "\ntarnwick-cli: " + path + ": " + hint + "\n");

  run = cli({"info", "--json", path});
  EXPECT_EQ(run.status, 1);
  // Under `--json` the refusal is a four-key object, with the message and the hint as separate
  // fields.
  EXPECT_EQ(nlohmann::json::parse(run.out),
            (nlohmann::json{{"fileRejected", 1}, {"mapShown", 0}, {"message", kArcSecondMessage}, {"hint", hint}}));
}

// Every case must exit with status 2 and name the offending option or cause somewhere in standard
// error. Only the longer strings pin down exact wording, such as the 32-bit range for `--rect` and
// the 16-bit range for `--drag-rect`.
TEST(Cli, UsageErrorsExitWithTwoAndNameWhatIsWrong) {
  std::string dem = validDem().write(fixture::tempPath("usage.dem"));
  std::string out = fixture::tempPath("usage.csv");
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{}, "subcommand"},
      {{"info"}, "DEM"},
      {{"export", dem, "--rect", "1", "2", "x", "4", "-o", out}, "--rect"},
      {{"export", dem, "--rect", "0", "0", "1e9", "1e10", "-o", out}, "--rect: each value must be a finite number from -2147483648 to 2147483647, not 1e10"},
      {{"export", dem, "--rect", "nan", "0", "1", "1", "-o", out}, "--rect"},
      {{"export", dem, "--circle", "500000", "5000000", "1e12", "-o", out}, "--circle"},
      {{"export", dem, "--circle", "inf", "0", "1", "-o", out}, "--circle"},
      {{"export", dem, "--drag-rect", "0", "0", "40000", "10", "-o", out}, "--drag-rect: each value must be a finite number from -32768 to 32767"},
      {{"export", dem, "--drag-circle", "1", "2", "3", "-99999", "-o", out}, "--drag-circle"},
      {{"export", dem, "--drag-rect", "1", "2", "3", "4", "--thin", "150", "-o", out}, "--thin"},
      {{"export", dem, "--drag-rect", "1", "2", "3", "4", "--thin", "100", "-o", out}, "--thin"},  // two digits
      {{"export", dem, "--rect", "0", "0", "1", "1", "--thin", "32768", "-o", out}, "--thin"},    // 16 bits
      {{"export", dem, "--rect", "0", "0", "1", "1", "--threads", "0", "-o", out}, "--threads"},
      {{"export", dem, "--rect", "0", "0", "1", "1", "-o", fixture::tempPath("no-such-folder/out.csv")},
       "the folder"},
      {{"render", dem, "-o", fixture::tempPath("no-such-folder/map.png")}, "does not exist"},
      {{"render", dem, "-o", "-"}, "not for a PNG"},
  };
  for (auto& c : cases) {
    CliRun run = cli(c.args);
    // Tracing with standard error shows what was actually said when a substring is missing.
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.said), std::string::npos);
  }
  // `out` is never created, so every usage error is caught before any output file is opened.
  EXPECT_FALSE(std::filesystem::exists(out));  // nothing was created on the way

  // The limits themselves are no usage errors (the selections are too small to export).
  std::vector<std::vector<std::string>> accepted = {
      {"export", dem, "--drag-rect", "1", "2", "3", "32767", "-o", out},
      {"export", dem, "--drag-rect", "1", "2", "3", "4", "--thin", "10", "-o", out},
      {"export", dem, "--rect", "0", "0", "1", "1", "--thin", "32767", "-o", out},
  };
  // These sit exactly on the limits refused above: 32767 for a drag value, a two-digit `--thin`
  // for a drag and 32767 for `--thin` with `--rect`. They may fail with status 1, but never with
  // 2.
  for (auto& args : accepted) {
    CliRun run = cli(args);
    EXPECT_NE(run.status, 2) << run.err;
  }

  CliRun help = cli({"--help"});
  EXPECT_EQ(help.status, 0);
  // The top-level help must state the status convention, and a subcommand's help its own options.
  EXPECT_NE(help.out.find("2 for a usage error"), std::string::npos);
  help = cli({"info", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--json"), std::string::npos);
  CliRun version = cli({"--version"});  // the first line man pages are made from
  EXPECT_EQ(version.status, 0);
  // The version output is a single exact line.
  EXPECT_EQ(version.out, "tarnwick-cli 1.4\n");
}

TEST(Cli, AnExportOntoItsOwnDemFileIsRefusedAndTheFileKept) {
  // Reads the DEM's bytes first so the refused export can be shown to have left them untouched.
  std::string dem = validDem().write(fixture::tempPath("self.dem"));
  std::ifstream in(dem, std::ios::binary);
  std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The output path is the DEM itself; the rectangle would take in every post if the export went
  // ahead.
  CliRun run = cli({"export", dem, "--rect", "0", "0", "1e9", "1e9", "-o", dem});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "The point file would replace the DEM file it is read from:\n" + dem + "\n");
  std::ifstream again(dem, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
}

TEST(Cli, ExportWritesTheSelectionAndPrintsTheCompletionMessage) {
  // Two profiles of three posts, 30 m apart in x and y, from 500000,4100000 to 500030,4100060.
  fixture::DemFile dem = metricDem(500000, 4100000, 500030, 4100060);
  dem.elevationRange(1200, 1250);
  dem.profile(500000, 4100000, {1200, 1210, 1220}).profile(500030, 4100000, {1230, 1240, 1250});
  std::string path = dem.write(fixture::tempPath("cli-export.dem"));
  std::string out = fixture::tempPath("cli-out.txt");
  // The rectangle holds four posts (rows at 4100030 and 4100060 in both profiles), and with
  // `--thin 1` only one of them, the east profile's middle post, is written.
  CliRun run = cli({"export", path, "--rect", "500000", "4100030", "500030", "4100060", "--format", "txt", "--thin",
                    "1", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 points written to " + out + "\n");
  std::ifstream in(out, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The txt format separates values with spaces, gives z one decimal and ends lines with CRLF.
  EXPECT_EQ(bytes, "500030 4100030 1240.0\r\n");

  // Radius 30 about the south-west post takes that post and the posts exactly 30 m north and east.
  // The north-east one, about 42.4 m away, is left out, so a post on the circle's edge counts as
  // inside.
  run = cli({"export", path, "--circle", "500000", "4100000", "30", "-o", out + ".csv"});
  EXPECT_EQ(run.out, "3 points written to " + out + ".csv\n");
}

using DragThroughTheFrontDoor = SessionTest;

// A drag on the command line makes its selection in the window, as a user
// does, and writes the record's job as the window's Save writes it: the
// same bytes and counts, to exactly the output named (no extension added).
TEST_F(DragThroughTheFrontDoor, WritesWhatTheWindowsSaveWrites) {
  struct Case {
    const char* name;
    bool rectangle;
    int x0, y0, x1, y1;
    bool csv;
    int thin;
  } cases[] = {
      {"rectangle, comma", true, 440, 40, 520, 660, true, 0},
      {"rectangle, space, thinned", true, 450, 100, 510, 600, false, 3},
      {"circle, comma", false, 480, 350, 510, 350, true, 0},
      {"circle, space, thinned", false, 480, 300, 500, 300, false, 1},
  };
  // Voids among the posts: both write them as the window does.
  std::string dem = utmGrid(40, 300, 3, 7).write(fixture::tempPath("drag.dem"));
  // Each case opens a fresh window session, drags in it to save a file, and then runs the same
  // drag through the command line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Running `SetUp` again per case gives every drag a newly opened window instead of the
    // previous case's state.
    SetUp();
    ASSERT_EQ(session->open(dem), "");
    std::string saved = fixture::tempPath("saved.csv");
    // Removing the saved file stops a leftover from an earlier case from passing the byte
    // comparison.
    std::filesystem::remove(saved);
    SendMessageA(session->window(), WM_COMMAND, c.rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
    // The answers to the options dialog and the save box are set up before the press, move and
    // release that bring them up. The dialog picks the separator and types the thin count.
    headless::answerDialog([&](HWND dialog) {
      headless::clickButton(dialog, c.csv ? IDC_COMMA : IDC_SPACE);
      headless::typeInto(dialog, IDC_REMOVE, std::to_string(c.thin));
      headless::clickButton(dialog, IDOK);
    });
    headless::answerSave(saved);
    headless::press(session->window(), c.x0, c.y0);
    headless::move(session->window(), c.x1, c.y1);
    headless::release(session->window(), c.x1, c.y1);
    // The window confirms with a "File Saved" box, whose text starts with the number of points
    // written.
    ASSERT_EQ(headless::messageBoxes().back().caption, "File Saved");
    std::string windowSaid = headless::messageBoxes().back().text;

    std::string out = fixture::tempPath("dragged");  // no extension: written as named
    // The output name has no extension, and the export must write to exactly that name.
    std::filesystem::remove(out);
    CliRun run = cli({"export", dem, c.rectangle ? "--drag-rect" : "--drag-circle", std::to_string(c.x0),
                      std::to_string(c.y0), std::to_string(c.x1), std::to_string(c.y1), "--format",
                      c.csv ? "csv" : "txt", "--thin", std::to_string(c.thin), "-o", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out + (c.csv ? ".csv" : ".txt")));
    EXPECT_TRUE(slurp(out) == slurp(saved)) << c.name;
    // Requiring a non-empty file keeps two empty outputs from matching trivially.
    EXPECT_GT(slurp(out).size(), 0u);
    // The count is the first word of the window's message, and the command line must print the
    // same number.
    std::string count = windowSaid.substr(0, windowSaid.find(' '));
    EXPECT_EQ(run.out, count + " points written to " + out + "\n");
  }
}

TEST(Cli, ExportByDraggingAndItsDroppedSelections) {
  std::string path = validDem().write(fixture::tempPath("cli-drag.dem"));
  std::string out = fixture::tempPath("cli-drag.csv");
  // A drag over nearly the whole client area takes all three posts of `validDem`.
  CliRun run = cli({"export", path, "--drag-rect", "20", "20", "940", "690", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "3 points written to " + out + "\n");

  // A drag only 5 by 3 pixels is dropped, as the window drops it, and the export fails with status
  // 1.
  run = cli({"export", path, "--drag-rect", "300", "300", "305", "303", "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("dropped"), std::string::npos);
  // A circle with a 520-pixel radius is dropped too.
  run = cli({"export", path, "--drag-circle", "480", "350", "1000", "350", "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(cli({"export", path, "--drag-rect", "1", "2", "3", "4", "--thin", "150", "-o", out}).status, 0);
  // An export needs exactly one selection, so none at all and both `--rect` and `--circle`
  // together are both refused.
  EXPECT_NE(cli({"export", path, "-o", out}).status, 0);  // no selection
  EXPECT_NE(cli({"export", path, "--rect", "1", "2", "3", "4", "--circle", "1", "2", "3", "-o", out}).status, 0);
}

TEST(Cli, RenderWritesTheClientAreaAsAPng) {
#if !defined(TARNWICK_PNG)
  GTEST_SKIP() << "this build has no PNG writer";
#endif
  std::string png = fixture::tempPath("map.png");
  CliRun run = cli({"render", bannerDem(), "-o", png});
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 24u);
  // Bytes 1 to 3 of a PNG signature spell "PNG".
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // Reads a big-endian 32-bit value. PNG stores the IHDR width at byte 16 and the height at byte
  // 20, after the 8-byte signature and the chunk's length and type.
  auto be32 = [&](std::size_t at) {
    return (unsigned(std::uint8_t(bytes[at])) << 24) | (unsigned(std::uint8_t(bytes[at + 1])) << 16) |
           (unsigned(std::uint8_t(bytes[at + 2])) << 8) | unsigned(std::uint8_t(bytes[at + 3]));
  };
  EXPECT_EQ(be32(16), 954u);
  EXPECT_EQ(be32(20), 696u);

  // An arc-second DEM is refused before any drawing, so the PNG from the first render above is
  // left as it was.
  run = cli({"render", validDem().units(3, 2).write(fixture::tempPath("arc.dem")), "-o", png});
  EXPECT_EQ(run.status, 1);
  // Standard error starts with the refusal message on its own line.
  EXPECT_EQ(run.err.substr(0, std::strlen(kArcSecondMessage) + 1), std::string(kArcSecondMessage) + "\n");
  EXPECT_EQ(slurp(png).substr(1, 3), "PNG");  // a refused DEM leaves the PNG as it was
}

// The PNG is never written over its own DEM, under any name; and it is
// written beside its name, so nothing of it is left when that fails.
TEST(Cli, RenderNeverReplacesItsDem) {
#if !defined(TARNWICK_PNG)
  GTEST_SKIP() << "this build has no PNG writer";
#endif
  std::string dem = validDem().write(fixture::tempPath("kept.dem"));
  const std::string bytes = slurp(dem);
  // The output is the DEM itself, both with and without `--read-any`.
  std::vector<std::vector<std::string>> runs = {{"render", dem, "-o", dem},
                                                {"render", dem, "--read-any", "-o", dem}};
#if !defined(_WIN32)
  std::string link = fixture::tempPath("link.dem");
  // A symbolic link gives the same file a second name, so comparing names alone would not catch
  // these two runs.
  std::filesystem::create_symlink(dem, link);
  runs.push_back({"render", dem, "-o", link});
  runs.push_back({"render", link, "-o", dem});
#endif
  for (const auto& args : runs) {
    CliRun run = cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the PNG would replace the DEM file it is drawn from"), std::string::npos) << run.err;
    // The DEM's bytes must be unchanged after every refused run.
    EXPECT_TRUE(slurp(dem) == bytes);
  }
}

TEST(Cli, ASelectionOutsideEveryDemIsRefusedAndOneThatHoldsNoPostIsSaid) {
  std::string dem = validDem().write(fixture::tempPath("extent.dem"));  // 500000..510000, 4000000..4007000
  // The DEM lies directly east of the first one in zone 17, so two files together give a joined
  // extent of x 500000 to 520000.
  std::string east = metricDem(510000, 4000000, 520000, 4007000).zone(17).profile(510000, 4000000, {1, 2}).write(
      fixture::tempPath("extent-east.dem"));
  std::string out = fixture::tempPath("extent.csv");
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{dem, "--rect", "600000", "4000000", "600100", "4000100"},
       "tarnwick-cli: the selection (x 600000 to 600100, y 4000000 to 4000100) lies outside every DEM (its extent: x "
       "500000 to 510000, y 4000000 to 4007000)\n"},
      {{dem, "--circle", "500000", "3990000", "9999"},
       "tarnwick-cli: the selection (x 490001 to 509999, y 3980001 to 3999999) lies outside every DEM (its extent: x "
       "500000 to 510000, y 4000000 to 4007000)\n"},
      {{dem, east, "--rect", "400000", "4000000", "499999", "4007000"},
       "tarnwick-cli: the selection (x 400000 to 499999, y 4000000 to 4007000) lies outside every DEM (their extent: "
       "x 500000 to 520000, y 4000000 to 4007000)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", out});
    // The output is removed first, so checking that it does not exist shows a refused selection
    // creates nothing.
    std::filesystem::remove(out);
    CliRun run = cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.said);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // Inside the extent, between the posts: written (nothing), and said.
  CliRun run = cli({"export", dem, "--rect", "500001", "4000001", "500029", "4000029", "-o", out});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0 points written to " + out + "\n");
  EXPECT_EQ(run.err, "tarnwick-cli: warning: the selection holds no post of the DEMs\n");
  EXPECT_EQ(slurp(out), "");
}

TEST(Cli, ZUnitsConvertFromTheUnitTheElevationsAreWrittenIn) {
  // Ground and elevation unit codes: 1 feet, 2 metres.
  auto dem = [](int ground, int elevation, int value) {
    fixture::DemFile d = metricDem(500000, 4000000, 500030, 4000030);
    d.units(ground, elevation).elevationRange(0, 20000);
    d.profile(500000, 4000000, {value, value}).profile(500030, 4000000, {value, value});
    return d.write(fixture::tempPath("z.dem"));
  };
  struct Case {
    int ground, elevation, value;
    const char* units;
    const char* z;
    const char* named;
    const char* decimals = nullptr;  // --z-decimals: where the two feet part
  } cases[] = {
      {2, 2, 1200, "us-ft", "3937.0", "US survey feet"}, {2, 2, 3048, "ft", "10000.0", "feet"},
      {2, 2, 3048, "m", "3048.0", "metres"},             {1, 1, 10000, "m", "3048.0", "metres"},
      {1, 1, 10000, "", "10000.0", "feet"},               {2, 1, 10000, "", "3048.0", "metres"},  // feet written as metres
      {2, 1, 10000, "ft", "10000.0", "feet"},
      {2, 2, 1000, "us-ft", "3280.8333", "US survey feet", "4"},  // the survey foot is 1200/3937 m
      {2, 2, 1000, "ft", "3280.8399", "feet", "4"},                // the international foot 0.3048 m
      {2, 1, 1000, "", "304.8000", "metres", "4"},
  };
  std::string out = fixture::tempPath("z.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ground) + std::to_string(c.elevation) + " " + c.units);
    std::string path = dem(c.ground, c.elevation, c.value);
    for (const char* threads : {"1", "2"}) {  // the record's walk and the grid engine
      std::vector<std::string> args = {"export", path, "--rect", "0", "0", "9999999", "9999999", "--threads", threads,
                                       "--json", "-o", out};
      if (*c.units) args.insert(args.end(), {"--z-units", c.units});
      if (c.decimals) args.insert(args.end(), {"--z-decimals", c.decimals});
      CliRun run = cli(args);
      ASSERT_EQ(run.status, 0) << run.err;
      // Only the first line is compared: "500000,4000000," is 15 characters, then the z text, then
      // CRLF.
      EXPECT_EQ(slurp(out).substr(0, 15 + std::string(c.z).size() + 2), "500000,4000000," + std::string(c.z) + "\r\n");
      // The JSON names the z unit actually written, which depends on both the header and
      // `--z-units`.
      EXPECT_EQ(nlohmann::json::parse(run.out)["units"]["z"], c.named);
    }
  }
}

TEST(Cli, ProgressIsToldWhenAskedOnEveryEngine) {
  std::string dem = utmGrid(40, 300).write(fixture::tempPath("progress.dem"));
  // The cut copy keeps only a prefix of the file, so the reader meets an early end partway
  // through.
  std::string cut = writeBytes(fixture::tempPath("progress-cut.dem"), slurp(dem).substr(0, 1024 + 23 * 2048 + 700));
  std::string garbled = slurp(dem);
  // Six bytes are overwritten with text that is not a number.
  garbled.replace(1024 + 23 * 2048 + 144, 6, "  12ab");  // damage met halfway through the walk
  garbled = writeBytes(fixture::tempPath("progress-garbled.dem"), garbled);
  // A second DEM, given in the "tiles" way below, makes the export run over two files.
  std::string east = utmGrid(40, 300).write(fixture::tempPath("progress-east.dem"));
  std::string out = fixture::tempPath("progress.csv");
  const std::vector<std::string> everything = {"--rect", "0", "0", "9999999", "9999999", "--progress", "-o", out};
  // One thread walks the record for text, the grid engine for PNEZD and LAS
  // and for tiles; two threads, the grid engine's runs.
  struct Way {
    const char* name;
    std::vector<std::string> options;
  } ways[] = {{"record walk", {"--threads", "1"}},
              {"grid engine on one thread", {"--threads", "1", "--format", "pnezd"}},
              {"grid engine on two threads", {"--threads", "2"}},
              {"tiles on one thread", {east, "--threads", "1"}}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Builds the export for one way. When `progress` is false it removes `--progress` from the
    // options.
    auto exportOf = [&](const std::string& file, bool progress = true) {
      std::vector<std::string> args = {"export", file};
      args.insert(args.end(), way.options.begin(), way.options.end());
      args.insert(args.end(), everything.begin(), everything.end());
      if (!progress) args.erase(std::find(args.begin(), args.end(), "--progress"));
      return cli(args);
    };
    CliRun run = exportOf(dem);
    EXPECT_EQ(run.status, 0);
    // The progress text is exact: tens from 0 to 100, then " - done." and a newline.
    EXPECT_EQ(run.err, "0...10...20...30...40...50...60...70...80...90...100 - done.\n");
    // Not asked, and standard error no terminal: nothing.
    EXPECT_EQ(exportOf(dem, false).err, "");
    // A failure's message on a line of its own.
    for (const std::string& failing : {cut, garbled}) {
      run = exportOf(failing);
      EXPECT_EQ(run.status, 1);
      // A failure's message starts on a new line after the progress dots. The cut file names the
      // early end; the garbled one gives a prefixed message.
      const char* said = failing == cut ? "\nThe DEM file ended early.\n" : "\ntarnwick-cli: ";
      EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
      // Progress has begun before either failure, so standard error starts with "0...".
      EXPECT_EQ(run.err.substr(0, 4), "0...") << run.err;
    }
  }
}

// Under --json every failure of an export is a JSON object on standard
// output too: its status and the words standard error has.
TEST(Cli, ExportJsonSaysEveryFailure) {
  std::string dem = validDem().write(fixture::tempPath("json-fail.dem"));
  std::string rejected = validDem().units(3, 2).write(fixture::tempPath("json-arc.dem"));
  std::string out = fixture::tempPath("json-fail.csv");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // its start
  } cases[] = {
      {{dem, "--rect", "1000", "1000", "2000", "2000"}, 1, "the selection (x 1000 to 2000, y 1000 to 2000) lies outside"},
      {{dem, "--rect", "10", "10", "5", "5"}, 2, "--rect: MINX MINY MAXX MAXY, each minimum at most its maximum"},
      {{rejected, "--rect", "0", "0", "1", "1"}, 1, "       Can't read files based on arc seconds."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--json", "-o", out});
    CliRun run = cli(args);
    EXPECT_EQ(run.status, c.status);
    // Parsing without exceptions turns output that is not JSON into a discarded value, so
    // `is_object` fails and shows the text.
    nlohmann::json j = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_EQ(j["status"], c.status);
    EXPECT_EQ(std::string(j["message"]).substr(0, c.message.size()), c.message);
    // The failure is also reported on standard error, not only in the JSON.
    EXPECT_FALSE(run.err.empty());
    // A refused DEM's hint apart, as info --json gives it.
    bool refusedDem = c.args[0] == rejected;
    // Only a refused DEM carries a "hint" key, matching what `info --json` gives.
    EXPECT_EQ(j.contains("hint"), refusedDem) << run.out;
    if (refusedDem) {
      EXPECT_NE(std::string(j["hint"]).find("--read-any reads it"), std::string::npos) << run.out;
    }
  }
}

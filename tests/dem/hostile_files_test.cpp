// Files built to break the reader: every count, corner, spacing and length a
// header or profile can lie about. For each, File, Open (with its paint) and
// an export of everything end, and do what the program promises: the
// rejection message, or exactly the points the file really holds, reported
// as written (or as ended early) and present in the written file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "dem/header_reader.h"
#include "export/window_save.h"
#include "cli/cli_run.h"
#include "test_support.h"

namespace {

// Three profiles 30 m apart, three elevations each: 9 points in one block each.
fixture::DemFile nineDem() {
  fixture::DemFile dem = metricDem(500000, 4000000, 500060, 4000060);
  dem.elevationRange(100, 1300);
  for (int p = 0; p < 3; ++p) dem.profile(500000 + 30 * p, 4000000, {100, 200, 300});
  return dem;
}

std::string nine() { return nineDem().bytes(); }
std::string with(std::string bytes, std::size_t at, const std::string& text) { return bytes.replace(at, text.size(), text); }
std::string cut(std::size_t length) { return nine().substr(0, length); }

// The header's count of profiles, 6 characters at 858.
std::string declaredColumns(const char* count) { return with(nine(), 858, count); }

// 120 profiles 30 m apart over a 983 km tall extent, so the map is thinned
// (drawSkip 40); the profile of index 40, one of those drawn, holds 32767
// elevations, the most a 16-bit row counter can count.
std::string fullProfileDem() {
  fixture::DemFile dem = metricDem(500000, 4000000, 500000 + 30 * 119, 4983010);
  dem.elevationRange(0, 1000);
  for (int p = 0; p < 120; ++p)
    dem.profile(500000 + 30 * p, 4000000, p == 40 ? std::vector<int>(32767, 500) : std::vector<int>{500});
  return dem.bytes();
}

struct Outcome {
  const char* openMessage;  // "" for an accepted file
  int points;               // written by an export of everything
  bool endedEarly;          // the export says the file ended early
  // The export refuses the file as damaged, with these words after
  // "FILE is damaged: "; nothing is written (File, Open still opens it).
  const char* damage = nullptr;
};

struct Case {
  const char* name;
  std::function<std::string()> bytes;
  Outcome outcome;
};

std::vector<std::string> with(std::vector<std::string> args, const std::string& last) {
  args.push_back(last);
  return args;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

using HostileFiles = SessionTest;

TEST_F(HostileFiles, EachEndsWithTheOutcomePromised) {
  fixture::DemFile emptyFields;
  emptyFields.producer("Digital Elevation Model by Qarn").trailer(std::string(1024, ' '));
  const Case cases[] = {
      // Profile counts.
      {"no profiles", [] { return declaredColumns("     0"); }, {"", 0, false}},
      {"a negative profile count", [] { return declaredColumns("    -5"); }, {"", 0, false}},
      {"32767 profiles declared, 3 present", [] { return declaredColumns(" 32767"); }, {"", 9, true}},
      // Elevation counts no profile holds (above 32767 or negative): damage, refused by the export.
      {"an elevation count of 40000", [] { return with(nine(), 2048 + 12, " 40000"); },
       {"", 0, false, "profile 2, byte 2060: its count of elevations reads \" 40000\""}},
      {"an elevation count of -200", [] { return with(nine(), 2048 + 12, "  -200"); },
       {"", 0, false, "profile 2, byte 2060: its count of elevations reads \"  -200\""}},
      {"32767 elevations in a thinned, drawn profile", fullProfileDem, {"", 119 + 32767, false}},
      // Cut short.
      {"cut in a profile's header", [] { return cut(2048 + 100); }, {"", 3, true}},
      {"cut in a block", [] { return cut(2048 + 150); }, {"", 4, true}},
      {"cut in an elevation", [] { return cut(2048 + 144 + 3); }, {"", 3, true}},
      {"cut at a profile boundary", [] { return cut(3072); }, {"", 6, true}},
      // Corners.
      {"corners out of order (negative extents)",
       [] { return nineDem().extent(500060, 4000060, 500000, 4000000).bytes(); }, {"", 9, false}},
      {"an extent across zero", [] { return nineDem().extent(-30, -30, 30, 30).bytes(); }, {"", 9, false}},
      {"a plot width of 0",  // extentX -3 over 1260 m: a plot 1.5 pixels wide to the west
       [] { return nineDem().corners(500003, 4000000, 500003, 4001260, 500000, 4001260, 500000, 4000000).bytes(); },
       {"", 9, false}},
      // Spacings and resolutions.
      {"spacing 0", [] { return nineDem().resolution(0, 0, 1).bytes(); }, {"", 9, false}},
      {"spacing 0.5", [] { return nineDem().resolution(0.5, 0.5, 1).bytes(); }, {"", 9, false}},
      // Profiles 30 m apart on a grid of 1.4 m: the header's spacing and the profiles disagree.
      {"spacing 1.4", [] { return nineDem().resolution(1.4, 1.4, 1).bytes(); },
       {"", 0, false,
        "profile 2, byte 2072: its x, 500030.000, is not a whole number of x spacings (1.400) from the first "
        "profile's, 500000.000"}},
      {"vertical resolution 0", [] { return nineDem().resolution(30, 30, 0).bytes(); }, {"", 9, false}},
      // Each profile's first point is written; every later one lies at an infinite y, outside any rectangle.
      {"infinite resolutions, elevations of 0 (NaN)",
       [] {
         std::string b = with(with(with(nine(), 816, "9D+999      "), 828, "9D+999      "), 840, "9D+999      ");
         return with(b, 2048 + 144, "     0");
       },
       {"", 3, false}},
      {"huge minimum and maximum elevations",
       [] { return with(with(nine(), 738, "  -0.999999999999999D+99"), 762, "   0.999999999999999D+99"); },
       {"", 9, false}},
      // Nothing there.
      {"every header field empty", [=] { return emptyFields.bytes(); }, {kZeroExtentMessage, 0, false}},
      {"only blanks", [] { return std::string(4096, ' '); }, {kUnknownProducerMessage, 0, false}},
      {"0 bytes", [] { return std::string(); }, {kUnknownProducerMessage, 0, false}},
      {"1023 bytes", [] { return cut(1023); }, {kUnknownProducerMessage, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string path = fixture::tempPath("hostile.dem");
    writeBytes(path, c.bytes());
    const std::string before = slurp(path);
    ASSERT_EQ(session->open(path), c.outcome.openMessage);
    if (*c.outcome.openMessage) {
      EXPECT_EQ(app.fileRejected, 1);
      EXPECT_EQ(app.mapShown, 0);
      continue;
    }
    EXPECT_GE(app.mapShown, 1);
    app.areaType = AreaType::Rectangle;
    app.selMinX = app.selMinY = INT32_MIN;
    app.selMaxX = app.selMaxY = INT32_MAX;
    app.csvFormat = 1;
    app.removeCount = 0;
    std::string out = fixture::tempPath("hostile.csv");
    headless::answerSave(out);
    writeSelectedPoints(session->window());
    auto& box = headless::messageBoxes().back();
    std::string reported = std::to_string(c.outcome.points) + " points written to " + out;
    if (c.outcome.damage) {
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.text, path + " is damaged: " + c.outcome.damage);
    } else if (c.outcome.endedEarly) {
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.text, "The DEM file ended early.\n" + reported);
    } else {
      EXPECT_EQ(box.caption, "File Saved");
      EXPECT_EQ(box.text, reported);
    }
    EXPECT_EQ(lineCount(slurp(out)), c.outcome.points);
    EXPECT_EQ(slurp(path), before);  // reading never changes the DEM

    // The same file under two names, as a mosaic: its profile headers are
    // indexed and every post is held twice. It is written or refused, and
    // never read amiss (the sanitizer build runs this too).
    std::string twin = writeBytes(fixture::tempPath("hostile-twin.dem"), before);
    CliRun mosaic = cli({"export", path, twin, "--rect", "-2147483648", "-2147483648", "2147483647", "2147483647",
                         "--voids", "skip", "-o", fixture::tempPath("hostile-mosaic.csv")});
    EXPECT_TRUE(mosaic.status == 0 || mosaic.status == 1) << mosaic.err;
    EXPECT_EQ(slurp(path), before);

    // On one thread and on three: the same words and bytes.
    std::vector<std::string> all = {"export", path, "--rect", "-2147483648", "-2147483648", "2147483647",
                                    "2147483647", "-o", fixture::tempPath("hostile-threads.csv"), "--threads"};
    CliRun one = cli(with(all, "1"));
    std::string written = slurp(fixture::tempPath("hostile-threads.csv"));
    CliRun three = cli(with(all, "3"));
    EXPECT_EQ(three.status, one.status);
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(three.err, one.err);
    EXPECT_EQ(slurp(fixture::tempPath("hostile-threads.csv")), written);
  }
}

// Profiles whose counts reach past 2 GiB, in a sparse file: only the count
// fields are written. Read at 32-bit positions the walk would wrap, so the
// file is refused rather than read at wrong places.
TEST_F(HostileFiles, ProfilesPastTwoGibibytesAreRefused) {
  constexpr int kProfiles = 11000;  // of 193 blocks each: 2.17 GB
  std::string path = fixture::tempPath("huge.dem");
  fixture::DemFile header = metricDem(500000, 4000000, 500000 + 30 * (kProfiles - 1), 4983010);
  std::string bytes = header.columns(kProfiles).bytes();
  {
    // Written at 64-bit positions through the C++ runtime, Windows' included;
    // the gaps are holes where the file system has them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::int64_t start = 1024;
    for (int p = 0; p < kProfiles; ++p, start += 193 * 1024) {
      // A whole profile header, as the layout has it: row 1, column p + 1,
      // 32767 elevations, one column, its x on the grid.
      char numbers[25];
      std::snprintf(numbers, sizeof numbers, "%6d%6d%6d%6d", 1, p + 1, 32767, 1);
      std::string profile = std::string(numbers) + fixture::fortranReal(500000 + 30.0 * p) +
                            fixture::fortranReal(4000000) + fixture::fortranReal(0) + fixture::fortranReal(0) +
                            fixture::fortranReal(0);
      out.seekp(static_cast<std::streamoff>(start));
      out.write(profile.data(), static_cast<std::streamsize>(profile.size()));
    }
    ASSERT_TRUE(out.flush());
    out.close();
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(start));
  }
  EXPECT_EQ(session->open(path), kTooLargeMessage);
  EXPECT_EQ(app.fileRejected, 1);
  EXPECT_EQ(app.mapShown, 0);
  // The command line refuses it on every engine: the record's walk as File,
  // Open does, the grid engine as it reads the profiles; and as a tile.
  std::string out = fixture::tempPath("huge.csv");
  std::string small = metricDem(500000 - 30 * 10, 4000000, 500000 - 30, 4000030)
                          .profile(500000 - 30 * 10, 4000000, {5, 6})
                          .write(fixture::tempPath("small.dem"));
  for (auto [how, args] : {std::pair<const char*, std::vector<std::string>>{"one thread", {path, "--threads", "1"}},
                           {"two threads", {path, "--threads", "2"}},
                           {"a tile", {small, path}}}) {
    SCOPED_TRACE(how);
    std::vector<std::string> command = {"export"};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--rect", "500000", "4000000", "500100", "4000100", "-o", out});
    CliRun run = cli(command);
    EXPECT_EQ(run.status, 1);
    // The record's walk refuses it as File, Open does (the suite's Windows
    // build has one thread only: two threads are one there).
    bool recordWalk = std::string(how) == "one thread";
#if defined(_WIN32)
    recordWalk = recordWalk || std::string(how) == "two threads";
#endif
    const std::string said =
        recordWalk ? std::string(kTooLargeMessage) : path + ": can't read DEM files larger than 2 GB";
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << run.err;
  }
  std::remove(path.c_str());
}

// The export on several threads: the bytes and the messages of one, for a
// DEM that ends early, an output that cannot be written, a file too
// irregular to cut into columns (written by the window's own walk).
#include <algorithm>
#include <filesystem>
#include <optional>

#include "cli/cli_run.h"
#include "geo/coordinates.h"
#include "test_support.h"

namespace {

// 40 profiles of `rows` elevations, 30 m apart: one regular grid, unless
// profile 20 declares another count.
fixture::DemFile regularDem(int rows = 300, std::optional<int> declared20 = std::nullopt) {
  fixture::DemFile dem = metricDem(500000, 4000000, 501170, 4000000 + 30 * (rows - 1));
  dem.elevationRange(0, 1000);
  for (int c = 0; c < 40; ++c) {
    std::vector<int> values;
    for (int r = 0; r < rows; ++r) values.push_back((c * 37 + r * 11) % 1000);
    dem.profile(500000 + 30 * c, 4000000, values, c == 20 ? declared20 : std::nullopt);
  }
  return dem;
}

// The regular grid in feet at a tenth of a unit, with fields a writer of
// whole numbers never writes planted in profile 5: each must read as the
// window reads it, whatever the threads keep of fields met before.
std::string plantedDem(const std::vector<const char*>& fields, const char* name) {
  fixture::DemFile dem = regularDem();
  dem.units(2, 1).resolution(30, 30, 0.1);
  std::string bytes = dem.bytes();
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    int offset = 144 + 6 * i;  // profile 5's elevation i: 2048 bytes a profile
    bytes.replace(1024 + 5 * 2048 + offset / 1020 * 1024 + offset % 1020, 6, fields[i]);
  }
  return writeBytes(fixture::tempPath(name), bytes);
}
std::string oddFieldsDem() {
  return plantedDem({"    -0", "   1.5", "   1e3", "    +7", "-32767", " 00042", "-99999", "999999", "   431",
                     "  -431"},
                    "odd.dem");
}
// Fields that are no number after good ones: the damage stops every count of
// threads at the same post.
std::string damagedFieldsDem() {
  return plantedDem({"    -0", "   1.5", "  12ab", "\t   12", "  1\r23", "     -", "      "}, "damaged.dem");
}

const std::vector<std::string> kEverything = {"--rect", "0", "0", "9999999", "9999999"};

CliRun exportOn(const std::string& dem, const std::string& threads, const std::string& out,
                std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"export", dem};
  args.insert(args.end(), kEverything.begin(), kEverything.end());
  args.insert(args.end(), more.begin(), more.end());
  args.insert(args.end(), {"--threads", threads, "-o", out});
  return cli(args);
}

// The same, and the bytes that went out: through a named pipe where there
// are such, written as they come, so that a failed export shows what it
// sent (a file that fails keeps what it held).
CliRun exportSent(const std::string& dem, const std::string& threads, std::vector<std::string> more,
                  std::string& sent) {
#if defined(_WIN32)
  std::string out = fixture::tempPath("threads.csv");
  std::filesystem::remove(out);
  CliRun run = exportOn(dem, threads, out, more);
  sent = slurp(out);
  return run;
#else
  std::vector<std::string> args = {"export", dem};
  args.insert(args.end(), kEverything.begin(), kEverything.end());
  args.insert(args.end(), more.begin(), more.end());
  args.insert(args.end(), {"--threads", threads});
  return cliIntoPipe(args, fixture::tempPath("threads.pipe"), sent);
#endif
}

}  // namespace

TEST(Threads, EveryCountWritesTheSameBytesAndWords) {
  std::string whole = regularDem().write(fixture::tempPath("regular.dem"));
  std::string bytes = slurp(whole);
  struct Case {
    const char* name;
    std::string dem;
    std::vector<std::string> options;
    bool sends = true;  // some points go out before the export ends
  } cases[] = {
      {"whole", whole, {}},
      {"thinned, txt, circle", whole, {"--thin", "2", "--format", "txt"}},
      // Cut in profile 23's elevations: every post from there on is missing.
      {"ended early", writeBytes(fixture::tempPath("short.dem"), bytes.substr(0, 1024 + 23 * 2048 + 700)), {}},
      {"odd fields", oddFieldsDem(), {}},
      {"odd fields, voids left out", oddFieldsDem(), {"--voids", "skip", "--format", "txt"}},
      {"fields that are no number", damagedFieldsDem(), {}},
      // Elevations of 40 characters: longer than any text a table keeps.
      {"vast elevations", writeBytes(fixture::tempPath("vast.dem"), regularDem().resolution(30, 30, 1e20).bytes()), {}},
      // Profiles of one block, one declaring a negative count: damage,
      // refused before anything goes out.
      {"a negative count, thinned", regularDem(100, -30).write(fixture::tempPath("negative.dem")), {"--thin", "1"},
       false},
      // Profiles out of the grid's order: the window's walk writes it.
      {"irregular", regularDem().profile(498980, 4000000, {1, 2, 3}).write(fixture::tempPath("irregular.dem")), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    CliRun expected = exportSent(c.dem, "1", c.options, bytes);
    // On Windows a file whose export failed keeps what it held: nothing here.
    bool sentBytes = true;
#if defined(_WIN32)
    sentBytes = expected.status == 0;
#endif
    if (sentBytes && c.sends) {
      EXPECT_GT(bytes.size(), 1000u);
    } else if (!c.sends) {
      EXPECT_EQ(bytes, "");
      EXPECT_NE(expected.err.find(" is damaged: profile "), std::string::npos) << expected.err;
    }
    for (const char* threads : {"2", "3", "8"}) {
      std::string sent;
      CliRun run = exportSent(c.dem, threads, c.options, sent);
      EXPECT_EQ(run.status, expected.status) << threads;
      EXPECT_EQ(run.out, expected.out) << threads;
      EXPECT_EQ(run.err, expected.err) << threads;
      EXPECT_TRUE(sent == bytes) << threads << ": " << sent.size() << " bytes against " << bytes.size();
    }
  }
  // A name without an extension is written as it is named.
  std::string named = fixture::tempPath("named.csv"), bare = fixture::tempPath("bare");
  ASSERT_EQ(exportOn(whole, "1", named).status, 0);
  EXPECT_EQ(exportOn(whole, "1", bare).out, "12000 points written to " + bare + "\n");
  EXPECT_EQ(slurp(bare), slurp(named));
  EXPECT_EQ(exportOn(whole, "3", bare).out, "12000 points written to " + bare + "\n");
  EXPECT_EQ(slurp(bare), slurp(named));
  EXPECT_FALSE(std::filesystem::exists(bare + ".csv"));
}

#if !defined(_WIN32)
TEST(Threads, AnUnwritableOutputIsReportedOnceAsWithOne) {
  std::string dem = regularDem().write(fixture::tempPath("full.dem"));
  // A link named as the Save dialog would name it, to a device that is always full.
  std::string full = fixture::tempPath("threads-full.csv");
  std::filesystem::create_symlink("/dev/full", full);
  CliRun one = exportOn(dem, "1", full);
  CliRun four = exportOn(dem, "4", full);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(four.status, 1);
  EXPECT_EQ(four.err, "The point file could not be written:\n" + full + "\n");
  EXPECT_EQ(one.err, four.err);
}
#endif

namespace {

// 100 profiles of 300 posts, a void every 50: a run is 2^19 / (40 x 300) =
// 43 columns, so the export on several threads is three runs, and what a
// run reports must reach the total from any of them.
fixture::DemFile wideDem() { return utmGrid(100, 300, 3, 50); }

// The same run on one thread and on two: status, words and bytes.
void expectOneAndTwoAgree(const std::vector<std::string>& args, const std::string& out, int status) {
  std::filesystem::remove(out);
  std::vector<std::string> one = args, two = args;
  one.insert(one.end(), {"--threads", "1", "-o", out});
  two.insert(two.end(), {"--threads", "2", "-o", out});
  CliRun expected = cli(one);
  std::string bytes = slurp(out);
  std::filesystem::remove(out);
  CliRun run = cli(two);
  EXPECT_EQ(expected.status, status) << expected.err;
  EXPECT_EQ(run.status, status) << run.err;
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.err, expected.err);
  EXPECT_TRUE(slurp(out) == bytes) << slurp(out).size() << " bytes against " << bytes.size();
}

}  // namespace

TEST(Threads, WhatARunReportsReachesTheTotalFromEveryRun) {
  std::string dem = wideDem().write(fixture::tempPath("wide.dem"));
  std::string out = fixture::tempPath("wide.csv");
  // Voids left out are summed over the runs.
  expectOneAndTwoAgree({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--voids", "skip"}, out, 0);
  CliRun run = cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--voids", "skip", "--threads", "2",
                    "-o", out});
  EXPECT_EQ(run.out, "29400 points written to " + out + ", 600 voids left out\n");

  // A tile that ends early in the first run, not the last: the whole export
  // ended early.
  fixture::DemFile west = metricDem(500000, 4000000, 501470, 4008970), east = metricDem(501500, 4000000, 502970, 4008970);
  for (fixture::DemFile* tile : {&west, &east}) tile->planimetric(1).zone(10).horizontalDatum(3).elevationRange(0, 1000);
  for (int c = 0; c < 100; ++c) {
    std::vector<int> values(300, c);
    (c < 50 ? west : east).profile(500000 + 30 * c, 4000000, values);
  }
  std::string westBytes = west.bytes();
  std::string cut = writeBytes(fixture::tempPath("west-cut.dem"), westBytes.substr(0, 1024 + 49 * 2048 + 700));
  std::string eastPath = east.write(fixture::tempPath("east.dem"));
  expectOneAndTwoAgree({"export", cut, eastPath, "--rect", "0", "0", "9999999", "9999999"}, out, 1);
  run = cli({"export", cut, eastPath, "--rect", "0", "0", "9999999", "9999999", "--threads", "2", "-o", out});
  EXPECT_EQ(run.err.substr(0, 26), "The DEM file ended early.\n");
}

#if defined(TARNWICK_PROJ) && !defined(_WIN32)
TEST(Threads, NothingIsWrittenAfterAPointThatCannotBeTransformed) {
  std::string dem = wideDem().write(fixture::tempPath("wide-ortho.dem"));
  // A view centred 270 degrees east of the posts between profiles 60 and 61:
  // the profiles west of that line are on its near side, the others beyond
  // its horizon, so the first point that fails is in the second run.
  std::string why;
  std::optional<CoordinateSystem> utm = systemNamed("EPSG:32610", why), lonLat = systemNamed("EPSG:4326", why);
  ASSERT_TRUE(utm && lonLat) << why;
  auto toLonLat = PointTransform::create(*utm, *lonLat, LonLatBox{}, why);
  double x = 500000 + 30 * 60.5, y = 4004500;
  ASSERT_EQ(toLonLat->forward(&x, &y, 1), 1u);
  std::string view = "+proj=ortho +lat_0=0 +lon_0=" + std::to_string(x + 270);
  std::vector<std::string> args = {"export", dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", view};
  // Into a pipe, written as they come: the points before it, on each thread count.
  std::string pipe = fixture::tempPath("ortho.pipe"), one, two;
  std::vector<std::string> withThreads = args;
  withThreads.insert(withThreads.end(), {"--threads", "1"});
  CliRun first = cliIntoPipe(withThreads, pipe, one);
  withThreads.back() = "2";
  CliRun run = cliIntoPipe(withThreads, pipe, two);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, first.err);
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 61 * 300);
  EXPECT_TRUE(one == two);
  EXPECT_NE(run.err.find("the point at x 501830.000, y 4000000.000 cannot be transformed"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; 18300 points written before it to " + pipe), std::string::npos) << run.err;
  // Into a file: it keeps what it held.
  std::string out = writeBytes(fixture::tempPath("ortho.csv"), "what it held\n");
  withThreads.insert(withThreads.end(), {"-o", out});
  run = cli(withThreads);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("; " + out + " left as it was (the 18300 points before it not kept)"), std::string::npos)
      << run.err;
  EXPECT_EQ(slurp(out), "what it held\n");
}
#endif

// Several DEMs exported as one: a grid cut into tiles that share their edge
// posts or overlap must export byte for byte as the whole DEM does, for
// every selection, thinning and format; files that do not fit together are
// refused, naming the two files and what differs.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "test_support.h"

namespace {

constexpr int kVoid = -32767;

// A grid of posts, column c from row firstRow(c), rows(c) long: profiles of
// different lengths, as real DEMs have at their slanted edges.
struct Grid {
  double x0, y0, sx, sy;
  int columns;
  std::function<int(int)> firstRow, rows;
  std::set<std::pair<int, int>> voids;  // (column, row) missing in the whole DEM too

  int value(int c, int r) const { return voids.count({c, r}) ? kVoid : 200 + 7 * c + 3 * r + (c * r) % 11; }
  double x(int c) const { return x0 + c * sx; }
  double y(int r) const { return y0 + r * sy; }
};

// The part of the grid in columns c0..c1 and rows r0..r1, as a DEM file;
// `extraVoids` are posts this file lacks though another holds them.
std::string demOf(const Grid& g, const std::string& name, int c0, int c1, int r0, int r1,
                  const std::set<std::pair<int, int>>& extraVoids = {}) {
  fixture::DemFile dem;
  dem.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(g.sx, g.sy, 1).zone(10).datum(2);
  dem.extent(g.x(c0), g.y(r0), g.x(c1), g.y(r1)).elevationRange(100, 1000);
  for (int c = c0; c <= c1; ++c) {
    int from = std::max(r0, g.firstRow(c)), to = std::min(r1, g.firstRow(c) + g.rows(c) - 1);
    if (from > to) continue;
    std::vector<int> values;
    for (int r = from; r <= to; ++r) values.push_back(extraVoids.count({c, r}) ? kVoid : g.value(c, r));
    dem.profile(g.x(c), g.y(from), values);
  }
  return dem.write(fixture::tempPath(name));
}

struct Tile {
  int c0, c1, r0, r1;
};

std::vector<std::string> tilesOf(const Grid& g, const std::vector<Tile>& tiles, const std::string& stem) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    // The first tile lacks its shared posts on its east edge: the others' values win there.
    std::set<std::pair<int, int>> lacking;
    if (i == 0)
      for (int r = t.r0; r <= t.r1; r += 2) lacking.insert({t.c1, r});
    paths.push_back(demOf(g, stem + "-" + std::to_string(i) + ".dem", t.c0, t.c1, t.r0, t.r1, lacking));
  }
  return paths;
}

}  // namespace

TEST(Mosaic, TilesExportAsTheWholeDem) {
  struct Layout {
    const char* name;
    std::vector<Tile> tiles;  // over a grid of 20 columns and up to 24 rows
  } layouts[] = {
      {"2 sharing a column", {{0, 9, 0, 23}, {9, 19, 0, 23}}},
      {"4 sharing a column and a row", {{0, 9, 0, 11}, {9, 19, 0, 11}, {0, 9, 11, 23}, {9, 19, 11, 23}}},
      {"9 overlapping by three",
       {{0, 8, 0, 9}, {6, 14, 0, 9}, {12, 19, 0, 9}, {0, 8, 7, 17}, {6, 14, 7, 17}, {12, 19, 7, 17},
        {0, 8, 15, 23}, {6, 14, 15, 23}, {12, 19, 15, 23}}},
  };
  struct Spacing {
    double sx, sy;
  } spacings[] = {{30, 30}, {10, 10}, {1.4, 1.4}};
  const char* const kThreadCounts[] = {"1", "2", "3", "8"};
  int runs = 0;
  for (const Spacing& s : spacings) {
    Grid g{500000, 4000000 + 0.5 * s.sy, s.sx, s.sy, 20, [](int c) { return c % 3; },
           [](int c) { return 21 - c % 4; }, {{3, 5}, {9, 6}, {10, 11}, {15, 20}}};
    std::string whole = demOf(g, "whole.dem", 0, 19, 0, 23);
    double w = g.x(19) - g.x(0), h = g.y(23) - g.y(0);
    std::string polygon = writeBytes(
        fixture::tempPath("mosaic-polygon.wkt"),
        "POLYGON((" + std::to_string(g.x(1)) + " " + std::to_string(g.y(1)) + ", " + std::to_string(g.x(18)) + " " +
            std::to_string(g.y(2)) + ", " + std::to_string(g.x(0) + w / 2) + " " + std::to_string(g.y(0) + h / 3) +
            ", " + std::to_string(g.x(17)) + " " + std::to_string(g.y(22)) + ", " + std::to_string(g.x(2)) + " " +
            std::to_string(g.y(20)) + ", " + std::to_string(g.x(1)) + " " + std::to_string(g.y(1)) + "))");
    std::vector<std::vector<std::string>> selections = {
        {"--rect", std::to_string(int(g.x(2))), std::to_string(int(g.y(3))), std::to_string(int(g.x(17))),
         std::to_string(int(g.y(21)))},
        {"--circle", std::to_string(int(g.x(0) + w / 2)), std::to_string(int(g.y(0) + h / 2)),
         std::to_string(int(h * 0.45))},
    };
#if defined(TARNWICK_GEOS)  // the suite's Windows build reads no polygons
    selections.push_back({"--polygon", polygon});
#endif
    for (const Layout& layout : layouts) {
      std::vector<std::string> tiles = tilesOf(g, layout.tiles, "tile");
      std::vector<std::string> reversed(tiles.rbegin(), tiles.rend());
      for (const auto& selection : selections)
        for (const char* thin : {"0", "1", "3"})
          for (const char* format : {"csv", "txt"})
            for (const char* voids : {"keep", "skip"}) {
              SCOPED_TRACE(std::string(layout.name) + ", spacing " + std::to_string(s.sx) + ", " + selection[0] +
                           ", thin " + thin + ", " + format + ", voids " + voids);
              std::vector<std::string> options = with(selection, {"--thin", thin, "--format", format, "--voids", voids});
              std::string one = fixture::tempPath("whole.out"), many = fixture::tempPath("mosaic.out");
              // The reference: the whole DEM through the window's own walk.
              CliRun expected = cli(with(with({"export", whole, "--threads", "1"}, options), {"-o", one}));
              ASSERT_EQ(expected.status, 0) << expected.err;
              // The tiles in order and reversed, and the whole DEM on several
              // threads, each run on 1, 2, 3 or 8 threads in turn.
              std::vector<std::vector<std::string>> inputs = {tiles, reversed, {whole}};
              for (const auto& files : inputs) {
                std::string threads = kThreadCounts[runs++ % 4];
                SCOPED_TRACE(std::to_string(files.size()) + " files on " + threads + " threads");
                std::vector<std::string> args = {"export"};
                args.insert(args.end(), files.begin(), files.end());
                CliRun run = cli(with(with(args, options), {"--threads", threads, "-o", many}));
                ASSERT_EQ(run.status, 0) << run.err;
                ASSERT_EQ(slurp(many), slurp(one));
                EXPECT_EQ(run.out.substr(0, run.out.find(" points")), expected.out.substr(0, expected.out.find(" points")));
              }
            }
    }
  }
}

TEST(Mosaic, SharedPostsAreWrittenOnceAndVoidsSkippedExactly) {
  Grid g{500000, 4000000, 30, 30, 4, [](int) { return 0; }, [](int) { return 5; }, {{1, 2}, {2, 4}}};
  std::vector<std::string> tiles = tilesOf(g, {{0, 2, 0, 4}, {2, 3, 0, 4}}, "pair");
  std::string out = fixture::tempPath("pair.csv");
  CliRun run = cli({"export", tiles[0], tiles[1], "--rect", "0", "0", "9999999", "9999999", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "20 points written to " + out + "\n");  // 4 x 5 posts, column 2 once
  run = cli({"export", tiles[0], tiles[1], "--rect", "0", "0", "9999999", "9999999", "--voids", "skip", "--json",
             "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary["points"], 18);
  EXPECT_EQ(summary["voidsLeftOut"], 2);  // the whole grid's two; the first tile's lacking posts had values
  EXPECT_EQ(summary["files"], (nlohmann::json{tiles[0], tiles[1]}));
  EXPECT_EQ(slurp(out).find("-32767"), std::string::npos);
}

TEST(Mosaic, FilesThatDoNotFitTogetherAreRefused) {
  Grid g{500000, 4000000, 30, 30, 4, [](int) { return 0; }, [](int) { return 5; }, {}};
  std::string a = demOf(g, "fit-a.dem", 0, 1, 0, 4), b = demOf(g, "fit-b.dem", 2, 3, 0, 4);
  auto variant = [&](const std::string& name, std::function<void(fixture::DemFile&)> change) {
    fixture::DemFile dem;
    dem.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(30, 30, 1).zone(10).datum(2);
    dem.extent(g.x(2), g.y(0), g.x(3), g.y(4)).elevationRange(100, 1000);
    change(dem);
    return dem.write(fixture::tempPath(name));
  };
  std::string out = fixture::tempPath("refused.csv");
  // Another name of a's own bytes, which no path text gives away.
  std::string linked = fixture::tempPath("fit-a-linked.dem");
  std::filesystem::remove(linked);
  std::filesystem::create_hard_link(a, linked);
  struct Case {
    std::string second;
    const char* said;
  } cases[] = {
      {variant("feet.dem", [&](auto& d) { d.units(1, 2).profile(g.x(2), g.y(0), {1, 2}); }), "differ in their ground unit"},
      {variant("zone.dem", [&](auto& d) { d.zone(11).profile(g.x(2), g.y(0), {1, 2}); }), "differ in their zone"},
      {variant("nad83.dem", [&](auto& d) { d.horizontalDatum(4).profile(g.x(2), g.y(0), {1, 2}); }),
       "differ in their horizontal datum (NAD27 and NAD83)"},
      {variant("plane.dem", [&](auto& d) { d.put(156, "     2").profile(g.x(2), g.y(0), {1, 2}); }),
       "differ in their planimetric system"},
      {variant("ten.dem", [&](auto& d) { d.resolution(10, 30, 1).profile(g.x(2), g.y(0), {1, 2}); }),
       "differ in their x spacing"},
      {variant("tall.dem", [&](auto& d) { d.resolution(30, 10, 1).profile(g.x(2), g.y(0), {1, 2}); }),
       "differ in their y spacing"},
      // The message names the axis that is off.
      {variant("half-x.dem", [&](auto& d) { d.profile(g.x(2) + 15, g.y(0), {1, 2}); }),
       "do not lie on one grid: a profile at x 500075.000, y 4000000.000 is not a whole number of x spacings"},
      {variant("half-y.dem", [&](auto& d) { d.profile(g.x(2), g.y(0) + 7, {1, 2}); }),
       "do not lie on one grid: a profile at x 500060.000, y 4000007.000 is not a whole number of y spacings"},
      {variant("metre-off.dem", [&](auto& d) { d.profile(g.x(2) + 1, g.y(0), {1, 2}); }),
       "is not a whole number of x spacings"},
      {a, "are the same file"},
      {std::filesystem::path(a).parent_path().string() + "/./" + std::filesystem::path(a).filename().string(),
       "are the same file"},
#if !defined(_WIN32)
      // (Wine, where the suite's Windows build runs, counts one link for each
      // name: there a hard link cannot be told from a copy.)
      {linked, "are the same file"},
#endif
      {variant("broken.dem", [&](auto& d) { d.put(1024, "\n").profile(g.x(2), g.y(0), {1}); }),
       "broken.dem: "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(out);
    CliRun run = cli({"export", a, c.second, "--rect", "0", "0", "9999999", "9999999", "-o", out});
    EXPECT_EQ(run.status, 1) << c.second;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::filesystem::path(c.second).filename().string()), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.second;    // nothing was written
  }
  CliRun self = cli({"export", a, b, "--rect", "0", "0", "1", "1", "-o", b});
  EXPECT_EQ(self.status, 1);
  EXPECT_NE(self.err.find("would replace the DEM file"), std::string::npos);
  CliRun drag = cli({"export", a, b, "--drag-rect", "1", "2", "300", "400", "-o", out});
  EXPECT_EQ(drag.status, 2);
  EXPECT_NE(drag.err.find("one DEM"), std::string::npos);
}

TEST(Mosaic, HeaderLineAndJsonSummary) {
  std::string dem = validDem().profile(500030, 4000000, {1, 2}).write(fixture::tempPath("header.dem"));
  std::string out = fixture::tempPath("header.txt");
  CliRun run = cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--format", "txt", "--header", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(slurp(out).substr(0, 14), "x y z\r\n500000 ");
  run = cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--header", "--json", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(slurp(out).substr(0, 7), "x,y,z\r\n");
  nlohmann::json summary = nlohmann::json::parse(run.out);
  EXPECT_EQ(summary["points"], 5);
  EXPECT_EQ(summary["output"], out);
  EXPECT_EQ(summary["endedEarly"], false);
  EXPECT_EQ(summary["selection"]["rect"], (nlohmann::json{0, 0, 9999999, 9999999}));
}

#if !defined(_WIN32)
TEST(Mosaic, StandardOutputHoldsWhatTheFileWould) {
  std::string dem = validDem().profile(500030, 4000000, {1, 2}).write(fixture::tempPath("pipe.dem"));
  std::string file = fixture::tempPath("pipe.csv"), piped = fixture::tempPath("piped.csv"),
              said = fixture::tempPath("piped.err");
  ASSERT_EQ(cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "-o", file}).status, 0);
  for (const char* threads : {"1", "2"}) {  // the window's walk and the grid engine
    SCOPED_TRACE(std::string(threads) + " threads");
    std::string command = std::string(TARNWICK_CLI) + " export '" + dem + "' --rect 0 0 9999999 9999999 --threads " +
                          threads + " -o - > '" + piped + "' 2> '" + said + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(piped), slurp(file));
    std::string completion = slurp(said);  // a sanitizer build may add its own report after it
    EXPECT_EQ(completion.substr(0, completion.find('\n') + 1), "5 points written to standard output\n");
    EXPECT_FALSE(std::filesystem::exists("-.csv"));
  }
}
#endif

namespace {

// A tile of `columns` profiles from column c0 (30 m apart), each of the
// given values from row r0, at vertical resolution `vertRes`.
fixture::DemFile tileOf(int c0, int columns, int r0, const std::vector<int>& values, double vertRes = 1) {
  fixture::DemFile dem;
  dem.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(30, 30, vertRes).zone(10).datum(2);
  dem.extent(500000 + 30 * c0, 4000000 + 30 * r0, 500000 + 30 * (c0 + columns - 1),
             4000000 + 30 * (r0 + int(values.size()) - 1))
      .elevationRange(0, 1000);
  for (int c = c0; c < c0 + columns; ++c) dem.profile(500000 + 30 * c, 4000000 + 30 * r0, values);
  return dem;
}

CliRun exportAll(const std::vector<std::string>& dems, const std::string& threads, const std::string& out) {
  std::vector<std::string> args = {"export"};
  args.insert(args.end(), dems.begin(), dems.end());
  args.insert(args.end(), {"--rect", "0", "0", "9999999", "9999999", "--threads", threads, "-o", out});
  return cli(args);
}

}  // namespace

TEST(Mosaic, EachTileIsReadOnItsOwnTerms) {
  std::string out = fixture::tempPath("own-terms.csv");
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    // The same stored value at another vertical resolution is another elevation.
    std::string metres = tileOf(0, 2, 0, std::vector<int>(4, 100)).write(fixture::tempPath("res-1.dem"));
    std::string tenths = tileOf(2, 2, 0, std::vector<int>(4, 100), 0.1).write(fixture::tempPath("res-0.1.dem"));
    CliRun run = exportAll({metres, tenths}, threads, out);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp(out), "500000,4000000,100.0\r\n500000,4000030,100.0\r\n500000,4000060,100.0\r\n"
                          "500000,4000090,100.0\r\n500030,4000000,100.0\r\n500030,4000030,100.0\r\n"
                          "500030,4000060,100.0\r\n500030,4000090,100.0\r\n500060,4000000,10.0\r\n"
                          "500060,4000030,10.0\r\n500060,4000060,10.0\r\n500060,4000090,10.0\r\n"
                          "500090,4000000,10.0\r\n500090,4000030,10.0\r\n500090,4000060,10.0\r\n"
                          "500090,4000090,10.0\r\n");

    // A gap inside each column (rows 10 to 14 in no file): the piece north of
    // it starts at its own first post.
    std::vector<int> south(10), north(9);
    for (int r = 0; r < 10; ++r) south[r] = r;
    for (int r = 0; r < 9; ++r) north[r] = 15 + r;
    std::string below = tileOf(0, 3, 0, south).write(fixture::tempPath("below.dem"));
    std::string above = tileOf(0, 3, 15, north).write(fixture::tempPath("above.dem"));
    run = exportAll({below, above}, threads, out);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 24; ++r)
        if (r < 10 || r >= 15)
          expected += std::to_string(500000 + 30 * c) + "," + std::to_string(4000000 + 30 * r) + "," +
                      std::to_string(r) + ".0\r\n";
    EXPECT_EQ(slurp(out), expected);

    // A tile cut short in its last profile, the shared column, which the other
    // tile holds with voids there: every post is written once, the cut ones
    // from the other tile, voids as voids; nothing ended early.
    std::vector<int> values(10, 7), withVoids(10, 9);
    for (int r = 0; r < 10; r += 3) withVoids[r] = -32767;
    std::string westBytes = tileOf(0, 3, 0, values).bytes();
    std::string cut = writeBytes(fixture::tempPath("cut-west.dem"), westBytes.substr(0, 1024 + 2 * 1024 + 144 + 6 * 4));
    std::string east = tileOf(2, 2, 0, withVoids).write(fixture::tempPath("void-east.dem"));
    run = exportAll({cut, east}, threads, out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "40 points written to " + out + "\n");
    std::string written = slurp(out);
    // Column 2: rows 0 to 3 from the cut tile (7), the rest from the other: 9, or its voids at rows 6 and 9.
    std::string column2 = written.substr(written.find("500060,"), written.find("500090,") - written.find("500060,"));
    EXPECT_EQ(column2, "500060,4000000,7.0\r\n500060,4000030,7.0\r\n500060,4000060,7.0\r\n500060,4000090,7.0\r\n"
                       "500060,4000120,9.0\r\n500060,4000150,9.0\r\n500060,4000180,-32767.0\r\n"
                       "500060,4000210,9.0\r\n500060,4000240,9.0\r\n500060,4000270,-32767.0\r\n");
  }
}

// Which tile's value a shared post takes: the first file given that has a
// value there. Three tiles hold the same two columns; the first has voids
// where the second and third disagree.
TEST(Mosaic, ASharedPostTakesTheFirstValueGiven) {
  auto tile = [](const char* name, int value, bool voids) {
    std::vector<int> values(6, value);
    if (voids) values[1] = values[4] = -32767;
    return tileOf(0, 2, 0, values).write(fixture::tempPath(name));
  };
  std::string expected;
  for (int x : {500000, 500030})
    for (int r = 0; r < 6; ++r)
      expected += std::to_string(x) + "," + std::to_string(4000000 + 30 * r) + (r == 1 || r == 4 ? ",2.0" : ",1.0") +
                  "\r\n";
  std::string a = tile("first.dem", 1, true), b = tile("second.dem", 2, false), c = tile("third.dem", 3, false);
  std::string out = fixture::tempPath("first-value.csv");
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    ASSERT_EQ(exportAll({a, b, c}, threads, out).status, 0);
    EXPECT_EQ(slurp(out), expected);
    ASSERT_EQ(exportAll({c, a, b}, threads, out).status, 0);
    EXPECT_EQ(slurp(out).substr(0, 20), "500000,4000000,3.0\r\n");
  }
}

// Spacings the binary fractions hold only nearly (1.2, 0.6, 4.8 m): the
// tiles still lie on one grid, whatever the rounding of their distance in
// spacings; and tiles stacked north to south with profiles of more than one
// record's posts, given south first, read their shared row where it is.
TEST(Mosaic, NearlyExactSpacingsAndTallTilesStackedNorthToSouth) {
  for (double spacing : {1.2, 0.6, 4.8}) {
    SCOPED_TRACE(spacing);
    Grid g{500000.4, 4000000.2, spacing, spacing, 6, [](int) { return 0; }, [](int) { return 9; }, {}};
    std::string whole = demOf(g, "near-whole.dem", 0, 5, 0, 8);
    std::string west = demOf(g, "near-west.dem", 0, 3, 0, 8), east = demOf(g, "near-east.dem", 3, 5, 0, 8);
    std::string one = fixture::tempPath("near-one.csv"), many = fixture::tempPath("near-many.csv");
    ASSERT_EQ(exportAll({whole}, "1", one).status, 0);
    CliRun run = exportAll({west, east}, "2", many);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(slurp(many) == slurp(one));
  }
  Grid tall{500000, 4000000, 30, 30, 3, [](int) { return 0; }, [](int) { return 400; }, {{1, 199}}};
  std::string whole = demOf(tall, "tall-whole.dem", 0, 2, 0, 399);
  std::string south = demOf(tall, "tall-south.dem", 0, 2, 0, 199), north = demOf(tall, "tall-north.dem", 0, 2, 199, 399);
  std::string one = fixture::tempPath("tall-one.csv"), many = fixture::tempPath("tall-many.csv");
  ASSERT_EQ(exportAll({whole}, "1", one).status, 0);
  for (const char* threads : {"1", "2"})
    for (const auto& order : {std::vector<std::string>{south, north}, std::vector<std::string>{north, south}}) {
      ASSERT_EQ(exportAll(order, threads, many).status, 0);
      EXPECT_TRUE(slurp(many) == slurp(one)) << threads;
    }
}

// A collection named in a list (one path a line, in a file or on standard
// input) is the collection named on the command line: the same bytes. A
// list longer than a command line holds is read whole; a list that names
// nothing is refused before anything is read.
TEST(Mosaic, DemsNamedInAList) {
  Grid g{500000, 4000000, 30, 30, 20, [](int c) { return c % 3; }, [](int c) { return 21 - c % 4; }, {}};
  std::vector<std::string> tiles = tilesOf(g, {{0, 9, 0, 11}, {9, 19, 0, 11}, {0, 9, 11, 23}, {9, 19, 11, 23}}, "listed");
  const std::vector<std::string> all = {"--all", "-o"};
  std::string named = fixture::tempPath("named.csv"), listed = fixture::tempPath("listed.csv");
  ASSERT_EQ(cli(with(with({"export"}, tiles), {"--all", "-o", named})).status, 0);
  // Written on Windows, with blank lines and blanks around a path; the
  // first tile named on the command line, the rest in the list.
  std::string list;
  for (std::size_t i = 1; i < tiles.size(); ++i) list += "  " + tiles[i] + " \r\n\r\n";
  std::string listFile = writeBytes(fixture::tempPath("tiles.txt"), list);
  CliRun run = cli({"export", tiles[0], "--from-list", listFile, "--all", "-o", listed});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(slurp(listed) == slurp(named));
  std::filesystem::remove(listed);
  run = cli({"export", "--from-list", "-", "--all", "-o", listed}, tiles[0] + "\n" + list);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(slurp(listed) == slurp(named));

  // 20,000 tiles of 2 x 2 posts: more names than one command line holds
  // (Windows' holds 32,767 characters: 2,000 names are more there, and
  // files cost Wine far more to make).
#if defined(_WIN32)
  constexpr int kTiles = 2000;
#else
  constexpr int kTiles = 20000;
#endif
  std::string many;
  for (int i = 0; i < kTiles; ++i) {
    double x = 500000 + 60.0 * i;
    fixture::DemFile tile = metricDem(x, 4000000, x + 30, 4000030);
    tile.profile(x, 4000000, {100 + i % 50, 200}).profile(x + 30, 4000000, {300, 400});
    many += tile.write(fixture::tempPath("many-" + std::to_string(i) + ".dem")) + "\n";
  }
  std::string manyFile = writeBytes(fixture::tempPath("many.txt"), many);
  std::string out = fixture::tempPath("many.csv");
  const int k = kTiles * 5 / 8 - 5;  // a tile far along the list, whose first post is 100 + k % 50 = 145
  double x = 500000 + 60.0 * k;
  run = cli({"export", "--from-list", manyFile, "--rect", std::to_string(x - 1), "3999999", std::to_string(x + 31),
             "4000031", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string west = std::to_string(int(x)), east = std::to_string(int(x) + 30);
  const std::string expected = west + ",4000000,145.0\r\n" + west + ",4000030,200.0\r\n" + east +
                               ",4000000,300.0\r\n" + east + ",4000030,400.0\r\n";
  EXPECT_EQ(slurp(out), expected);
#if !defined(_WIN32)  // the suite's Windows build has no SQLite
  // The same list made a tile index, and the square exported from it.
  std::string index = fixture::tempPath("many.gpkg");
  std::filesystem::remove(index);
  run = cli({"index", "--from-list", manyFile, "-o", index});
  EXPECT_EQ(run.out, std::to_string(kTiles) + " tiles indexed in " + index + "\n") << run.err;
  std::filesystem::remove(out);
  run = cli({"export", index, "--rect", std::to_string(x - 1), "3999999", std::to_string(x + 31), "4000031", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(slurp(out), expected);
#endif
  for (int i = 0; i < kTiles; ++i) std::filesystem::remove(fixture::tempPath("many-" + std::to_string(i) + ".dem"));

  // Lists that name nothing: a usage error, nothing written.
  std::filesystem::remove(out);
  for (auto [name, text] : {std::pair<const char*, const char*>{"empty", ""}, {"blank lines", "\r\n  \n\n"}}) {
    SCOPED_TRACE(name);
    std::string file = writeBytes(fixture::tempPath("nothing.txt"), text);
    run = cli({"export", "--from-list", file, "--all", "-o", out});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tarnwick-cli: --from-list: " + file + " names no DEM\n");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  run = cli({"export", "--from-list", fixture::tempPath("no-such-list.txt"), "--all", "-o", out});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
  run = cli({"export", "--all", "-o", out});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(out));
}

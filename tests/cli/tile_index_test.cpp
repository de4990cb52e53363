// A collection as a tile index: `index` writes one, `info` sums it up, and
// `export` of the index writes exactly what an export naming the tiles the
// selection meets writes; several grids only into one target system; a
// changed tile read as it is, a missing one refused; --update; and what is
// no index of ours refused with nothing written.
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "cli/cli_run.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct TileGrid {
  int zone;
  double x0, y0, spacing;
  int value(int c, int r) const { return 100 + (zone * 13 + c * 7 + r * 3) % 900; }
};

// Columns c0..c1 and rows r0..r1 of the grid as a DEM in UTM `zone` on NAD83.
std::string tileOf(const TileGrid& g, const std::string& name, int c0, int c1, int r0, int r1) {
  fixture::DemFile dem;
  dem.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(g.spacing, g.spacing, 1);
  dem.planimetric(1).zone(g.zone).horizontalDatum(4).datum(3).elevationRange(100, 1000);
  dem.extent(g.x0 + c0 * g.spacing, g.y0 + r0 * g.spacing, g.x0 + c1 * g.spacing, g.y0 + r1 * g.spacing);
  for (int c = c0; c <= c1; ++c) {
    std::vector<int> values;
    for (int r = r0; r <= r1; ++r) values.push_back(g.value(c, r));
    dem.profile(g.x0 + c * g.spacing, g.y0 + r0 * g.spacing, values);
  }
  return dem.write(fixture::tempPath(name));
}

// Four tiles of 10 x 10 posts, 30 m apart, sharing their edge posts:
// south-west, south-east, north-west, north-east.
const TileGrid kQuads{10, 500000, 4000000, 30};

std::vector<std::string> quads(const std::string& stem) {
  return {tileOf(kQuads, stem + "-sw.dem", 0, 9, 0, 9), tileOf(kQuads, stem + "-se.dem", 9, 18, 0, 9),
          tileOf(kQuads, stem + "-nw.dem", 0, 9, 9, 18), tileOf(kQuads, stem + "-ne.dem", 9, 18, 9, 18)};
}

}  // namespace

TEST(TileIndex, ExportsWhatNamingItsTilesExports) {
  std::vector<std::string> tiles = quads("quad");
  std::string index = fixture::tempPath("quads.gpkg");
  fs::remove(index);
  CliRun made = cli(with(with({"index"}, tiles), {"-o", index}));
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "4 tiles indexed in " + index + "\n");
  std::string polygon = writeBytes(fixture::tempPath("quads-polygon.wkt"),
                                   "POLYGON ((500100 4000100, 500400 4000150, 500200 4000400, 500100 4000100))");
  struct Case {
    const char* name;
    std::vector<std::string> selection;
    std::vector<int> tiles;  // of `tiles`, in the order indexed
  } cases[] = {
      {"one tile", {"--rect", "500040", "4000040", "500200", "4000200"}, {0}},
      {"two tiles", {"--rect", "500200", "4000010", "500400", "4000100"}, {0, 1}},
      {"four tiles", {"--rect", "500200", "4000200", "500350", "4000350"}, {0, 1, 2, 3}},
      {"a circle over four", {"--circle", "500270", "4000270", "45"}, {0, 1, 2, 3}},
      {"a polygon over four", {"--polygon", polygon}, {0, 1, 2, 3}},
      {"everything, thinned, as txt", {"--all", "--thin", "1", "--format", "txt", "--header"}, {0, 1, 2, 3}},
      {"pnezd", {"--rect", "500200", "4000010", "500400", "4000100", "--format", "pnezd"}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> named = {"export"};
    for (int t : c.tiles) named.push_back(tiles[t]);
    std::string expected = fixture::tempPath("named.out"), got = fixture::tempPath("indexed.out");
    CliRun byName = cli(with(with(named, c.selection), {"-o", expected}));
    ASSERT_EQ(byName.status, 0) << byName.err;
    CliRun byIndex = cli(with(with({"export", index}, c.selection), {"-o", got}));
    ASSERT_EQ(byIndex.status, 0) << byIndex.err;
    EXPECT_TRUE(slurp(got) == slurp(expected));
    EXPECT_EQ(byIndex.out, byName.out.substr(0, byName.out.find(" to ")) + " to " + got + "\n");
  }
  // A selection that meets no tile: refused, nothing written.
  std::string none = fixture::tempPath("none.csv");
  fs::remove(none);
  CliRun run = cli({"export", index, "--rect", "600000", "4000000", "600100", "4000100", "-o", none});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tarnwick-cli: the selection meets no tile of " + index + "\n");
  EXPECT_FALSE(fs::exists(none));

  // info sums the index up.
  run = cli({"info", "--json", index});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["tiles"], 4);
  ASSERT_EQ(j["grids"].size(), 1u);
  EXPECT_EQ(j["grids"][0]["grid"], "EPSG:26910 (NAD83 / UTM zone 10N), spacing 30 by 30 metres");
  EXPECT_EQ(j["horizontalDatums"]["NAD83"], 4);
  EXPECT_NEAR(j["extent"]["west"].get<double>(), -123, 0.01);
  EXPECT_NEAR(j["extent"]["south"].get<double>(), 36.14, 0.01);
}

// Tiles of UTM zones 10 and 11 on either side of 120 degrees west.
TEST(TileIndex, SeveralZones) {
  const TileGrid west{10, 734100, 4987300, 100}, east{11, 263600, 4987400, 100};
  std::string w = tileOf(west, "zone10.dem", 0, 22, 0, 11), e = tileOf(east, "zone11.dem", 0, 23, 0, 9);
  std::string index = fixture::tempPath("zones.gpkg");
  fs::remove(index);
  ASSERT_EQ(cli({"index", w, e, "-o", index}).status, 0);
  std::string out = fixture::tempPath("zones.csv");
  fs::remove(out);
  const std::vector<std::string> lonLat = {"--s-srs", "EPSG:4326", "--rect", "-120.02", "45.002", "-119.98", "45.008"};

  // Values of two systems at once are no selection: which system?
  CliRun run = cli({"export", index, "--rect", "200000", "4987000", "800000", "4989000", "-o", out});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("meet tiles of 2 coordinate systems (EPSG:26910 (NAD83 / UTM zone 10N); EPSG:26911"),
            std::string::npos) << run.err;
  // A selection across the zones, written in neither: refused naming the grids.
  run = cli(with(with({"export", index}, lonLat), {"-o", out}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("meets tiles of 2 grids (EPSG:26910 (NAD83 / UTM zone 10N), spacing 100 by 100 metres: 1 "
                         "tile; EPSG:26911"),
            std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--t-srs"), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
  run = cli(with(with({"export", index}, lonLat), {"--t-srs", "EPSG:4326", "--format", "las", "-o", out}));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(out));

  // Into one target system: grid after grid, each as its own export writes it.
  std::string first = fixture::tempPath("zone10.csv"), second = fixture::tempPath("zone11.csv");
  const std::vector<std::string> target = {"--t-srs", "EPSG:4326", "--header"};
  ASSERT_EQ(cli(with(with(with({"export", w}, lonLat), target), {"-o", first})).status, 0);
  CliRun eastOnly = cli(with(with({"export", e}, lonLat), {"--t-srs", "EPSG:4326", "-o", second}));
  ASSERT_EQ(eastOnly.status, 0) << eastOnly.err;
  run = cli(with(with(with({"export", index}, lonLat), target), {"-o", out}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(slurp(first).empty());
  EXPECT_FALSE(slurp(second).empty());
  EXPECT_TRUE(slurp(out) == slurp(first) + slurp(second));
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
  for (const auto& entry : fs::directory_iterator(fs::path(out).parent_path()))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();

  // In one zone's own values, that zone's tile alone.
  run = cli({"export", index, "--rect", "734000", "4987000", "737000", "4989000", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  // Every tile: grid after grid too.
  std::string everything = fixture::tempPath("zones-all.csv");
  run = cli({"export", index, "--all", "-o", everything});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("meets tiles of 2 grids"), std::string::npos) << run.err;
  run = cli({"export", index, "--all", "--t-srs", "EPSG:4326", "-o", everything});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::to_string(23 * 12 + 24 * 10) + " points written to " + everything + "\n");
}

// What the index finds as it is now: a changed tile read as it is, with a
// warning; a missing one refused by name, nothing written; a file that
// cannot be read left out of the index, said, and counted.
TEST(TileIndex, ChangedMissingAndUnreadableTiles) {
  std::vector<std::string> tiles = quads("kept");
  std::string bad = writeBytes(fixture::tempPath("kept-bad.dem"), "no DEM at all");
  std::string index = fixture::tempPath("kept.gpkg");
  fs::remove(index);
  CliRun run = cli(with(with({"index"}, tiles), {bad, "-o", index}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("tarnwick-cli: " + bad + ": Can't read as valid DEM file."), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "4 tiles indexed in " + index + "; 1 file left out (cannot be read; listed above)\n");

  std::string out = fixture::tempPath("kept.csv");
  const std::vector<std::string> southWest = {"--rect", "500040", "4000040", "500200", "4000200", "-o", out};
  // Rewritten with other elevations (and another time): read as it is now.
  TileGrid other = kQuads;
  other.zone = 12;  // only the values' pattern: the file still says zone 10
  fixture::DemFile changed;
  changed.producer("Digital Elevation Model by Qarn").units(2, 2).resolution(30, 30, 1);
  changed.planimetric(1).zone(10).horizontalDatum(4).datum(3).elevationRange(100, 1000);
  changed.extent(500000, 4000000, 500270, 4000270);
  for (int c = 0; c <= 9; ++c) {
    std::vector<int> values;
    for (int r = 0; r <= 9; ++r) values.push_back(other.value(c, r));
    changed.profile(500000 + 30 * c, 4000000, values);
  }
  changed.write(tiles[0]);
  fs::last_write_time(tiles[0], fs::last_write_time(tiles[0]) + std::chrono::seconds(5));
  std::string expected = fixture::tempPath("kept-named.csv");
  ASSERT_EQ(cli(with({"export", tiles[0]}, {"--rect", "500040", "4000040", "500200", "4000200", "-o", expected})).status, 0);
  run = cli(with({"export", index}, southWest));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "tarnwick-cli: warning: " + tiles[0] + " changed since " + index +
                         " indexed it; read as it is now (--update refreshes it)\n");
  EXPECT_TRUE(slurp(out) == slurp(expected));

  // Unreadable now: refused as the file named would be, nothing written.
  fs::remove(out);
  std::string kept = slurp(tiles[0]);
  writeBytes(tiles[0], kept.substr(0, 1024) + std::string(40, 'x') + kept.substr(1064));
  run = cli(with({"export", index}, southWest));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(tiles[0] + " is damaged: profile 1"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));

  fs::remove(tiles[0]);
  run = cli(with({"export", index}, southWest));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tarnwick-cli: " + tiles[0] + ": no such file (a tile of " + index + "; --update drops it)\n");
  EXPECT_FALSE(fs::exists(out));
}

// --update: new files added, changed ones read again, missing ones dropped;
// then the index holds what a fresh one of the same files holds.
TEST(TileIndex, Update) {
  std::vector<std::string> tiles = quads("upd");
  std::string index = fixture::tempPath("upd.gpkg");
  fs::remove(index);
  ASSERT_EQ(cli({"index", tiles[0], tiles[1], tiles[2], "-o", index}).status, 0);
  fs::remove(tiles[1]);
  fs::last_write_time(tiles[2], fs::last_write_time(tiles[2]) + std::chrono::seconds(5));
  CliRun run = cli({"index", "--update", tiles[3], tiles[0], "-o", index, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["tiles"], 3);
  EXPECT_EQ(j["added"], 1);
  EXPECT_EQ(j["refreshed"], 1);
  EXPECT_EQ(j["dropped"], 1);
  EXPECT_EQ(j["kept"], 1);
  std::string fresh = fixture::tempPath("upd-fresh.gpkg");
  fs::remove(fresh);
  ASSERT_EQ(cli({"index", tiles[0], tiles[2], tiles[3], "-o", fresh}).status, 0);
  std::string a = fixture::tempPath("upd-a.csv"), b = fixture::tempPath("upd-b.csv");
  ASSERT_EQ(cli({"export", index, "--all", "-o", a}).status, 0);
  ASSERT_EQ(cli({"export", fresh, "--all", "-o", b}).status, 0);
  EXPECT_TRUE(slurp(a) == slurp(b));
  // Nothing changed since: everything kept.
  run = cli({"index", "--update", "-o", index});
  EXPECT_EQ(run.out, "3 tiles indexed in " + index + " (0 added, 0 refreshed, 0 dropped, 3 kept)\n");
}

// Relative locations are relative to the index's folder: the index and its
// tiles move together; --absolute keeps absolute paths.
TEST(TileIndex, LocationsMoveWithTheIndex) {
  fs::path folder = fs::path(fixture::tempPath("moving"));
  fs::remove_all(folder);
  fs::create_directories(folder / "quads");
  std::vector<std::string> tiles = quads("moving-tile");
  for (std::size_t i = 0; i < tiles.size(); ++i) fs::rename(tiles[i], folder / "quads" / ("t" + std::to_string(i) + ".dem"));
  fs::path before = fs::current_path();
  fs::current_path(folder / "quads");
  CliRun run = cli({"index", "t0.dem", "t1.dem", "t2.dem", "t3.dem", "-o", "../tiles.gpkg"});
  fs::current_path(before);
  ASSERT_EQ(run.status, 0) << run.err;
  fs::rename(folder, fs::path(fixture::tempPath("moved")));
  fs::path moved = fs::path(fixture::tempPath("moved"));
  std::string out = fixture::tempPath("moved.csv");
  run = cli({"export", (moved / "tiles.gpkg").string(), "--all", "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  fs::remove_all(moved);
}

// What is no index of ours, or no list of DEMs, is refused with a clear
// message and nothing written.
TEST(TileIndex, RefusedInput) {
  std::vector<std::string> tiles = quads("refused");
  std::string index = fixture::tempPath("refused.gpkg");
  fs::remove(index);
  ASSERT_EQ(cli(with(with({"index"}, tiles), {"-o", index})).status, 0);
  std::string damaged = fixture::tempPath("damaged.gpkg");
  std::string bytes = slurp(index);
  for (std::size_t i = 4096; i < bytes.size(); i += 97) bytes[i] = '\x5a';
  writeBytes(damaged, bytes);
  std::string cut = writeBytes(fixture::tempPath("cut.gpkg"), slurp(index).substr(0, 3000));
  // A database that is no index of ours: an empty one, made with SQLite's own header.
  std::string foreign = writeBytes(fixture::tempPath("foreign.gpkg"), slurp(index).substr(0, 100));
  std::string out = fixture::tempPath("refused.csv");
  for (const std::string& file : {damaged, cut, foreign}) {
    SCOPED_TRACE(file);
    fs::remove(out);
    CliRun run = cli({"export", file, "--all", "-o", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("tarnwick-cli: " + file + ": ", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(out));
    run = cli({"info", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("tarnwick-cli: " + file + ": ", 0), 0u) << run.err;
  }
  // An index is not replaced by one of something else, nor anything that is no index.
  std::string notes = writeBytes(fixture::tempPath("notes.txt"), "my notes\n");
  CliRun run = cli({"index", tiles[0], "-o", notes});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(slurp(notes), "my notes\n");
  run = cli({"index", tiles[0], "-o", "-"});
  EXPECT_EQ(run.status, 2);
  // Lists: an empty one is a usage error; blank lines and CR LF are passed over.
  std::string empty = writeBytes(fixture::tempPath("empty-list.txt"), "\r\n\n");
  std::string fresh = fixture::tempPath("listed.gpkg");
  fs::remove(fresh);
  run = cli({"index", "--from-list", empty, "-o", fresh});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fs::exists(fresh));
  run = cli({"index", "--from-list", "-", "-o", fresh}, "\r\n" + tiles[0] + "\r\n\r\n  " + tiles[1] + "  \r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2 tiles indexed in " + fresh + "\n");
  // Nothing readable: nothing written.
  fs::remove(fresh);
  std::string bad = writeBytes(fixture::tempPath("refused-bad.dem"), "no DEM");
  run = cli({"index", bad, "-o", fresh});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(fresh));
  // An index among DEMs.
  run = cli({"export", index, tiles[0], "--all", "-o", out});
  EXPECT_EQ(run.status, 1);
}

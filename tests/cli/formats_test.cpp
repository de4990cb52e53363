// tarnwick-cli export's other formats: LAS point clouds, read back by an
// independent reader (npm's copc, run under Node: tests/las/read_las.js),
// PNEZD lines for survey software, and the .prj beside the output.
#include <cstring>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#if defined(TARNWICK_PROJ)
#include <proj.h>
#endif

#include "cli/cli_run.h"
#include "test_support.h"

namespace {

// A rectangle far wider than any test grid, so an export given it takes every post.
const std::vector<std::string> kEverything = {"--rect", "-1000000000", "-1000000000", "1000000000", "1000000000"};

// Splits text into lines and drops a trailing carriage return from each, so CRLF output compares
// equal to plain strings; a final line without a newline is still kept.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// Splits a line at commas; getline yields nothing for a trailing empty field, so one is added by
// hand: "1,2,3," gives four fields, the last empty. An empty line gives none.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.push_back("");
  return out;
}

#if !defined(_WIN32)  // the helpers of the LAS reader's test, which Windows' build has not
// Half a unit of the text's last decimal: how far another reading of the
// same value may lie from it.
double halfUnit(const std::string& text) {
  // The tolerance is 0.5 times ten to minus the number of digits after the point, plus 1e-12 for
  // rounding: "12.2" has its point at 2 in a 4-character text, one digit after, so 0.05; "500" has
  // no point and gives 0.5.
  std::size_t point = text.find('.');
  return 0.5 * std::pow(10.0, point == std::string::npos ? 0 : -double(text.size() - point - 1)) + 1e-12;
}

// What the independent reader makes of a LAS file; null where it is not
// installed (scripts/setup --all installs it).
nlohmann::json readLas(const std::string& path) {
  std::string reader = TARNWICK_LAS_READER;
  // Returns null without running anything unless the copc package sits in node_modules beside the
  // reader script, so callers can tell a missing reader from a failure.
  if (!std::filesystem::exists(std::filesystem::path(reader).parent_path() / "node_modules" / "copc")) return nullptr;
  // Standard error is merged into the pipe, so a failing reader's message ends up in the text
  // reported below.
  std::string command = "node '" + reader + "' '" + path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return nullptr;
  std::string out;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
  // A non-zero exit is recorded as a test failure but the output is still parsed; parsing is asked
  // not to throw on bad JSON.
  if (pclose(pipe) != 0) ADD_FAILURE() << "the LAS reader failed on " << path << ": " << out.substr(0, 500);
  return nlohmann::json::parse(out, nullptr, false);
}

// Four tiles of a 10 x 12 grid that share column 5 and row 6, datum WGS 84,
// a void at every seventh post.
std::vector<std::string> fourTiles() {
  std::vector<std::string> paths;
  // Column spans 0..5 and 5..9 and row spans 0..6 and 6..11 overlap by one post, so the tiles
  // share column 5 and row 6 and together cover columns 0..9 and rows 0..11 at 30 m spacing.
  const int cuts[2][2] = {{0, 5}, {5, 9}}, rows[2][2] = {{0, 6}, {6, 11}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      fixture::DemFile dem = metricDem(500000 + 30 * cuts[i][0], 4000000 + 30 * rows[j][0], 500000 + 30 * cuts[i][1],
                                       4000000 + 30 * rows[j][1]);
      dem.planimetric(1).zone(10).horizontalDatum(3).elevationRange(0, 1000);
      for (int c = cuts[i][0]; c <= cuts[i][1]; ++c) {
        std::vector<int> values;
        // A post is void when its column-major index c*12+r is a multiple of seven; for example
        // c=1, r=2 gives 14 and is void. Otherwise c=1, r=1 gives 13, not a multiple, and holds
        // (37+11)%1000 = 48. Shared posts get the same value in both tiles.
        for (int r = rows[j][0]; r <= rows[j][1]; ++r) values.push_back((c * 12 + r) % 7 ? (c * 37 + r * 11) % 1000 : -32767);
        dem.profile(500000 + 30 * c, 4000000 + 30 * rows[j][0], values);
      }
      paths.push_back(dem.write(fixture::tempPath("tile" + std::to_string(i) + std::to_string(j) + ".dem")));
    }
  return paths;
}
#endif

}  // namespace

#if !defined(_WIN32)
// Each case is exported three ways: as text (the reference), then as LAS on one and on three
// threads. The two LAS files must match byte for byte, and the reader must give back the text's
// points in order.
TEST(Formats, LasFilesHoldTheTextExportsPointsAsAnotherReaderReadsThem) {
  std::string grid = utmGrid(30, 40, 3, 7).write(fixture::tempPath("las-grid.dem"));  // voids at every 7th post
  std::string polygon = writeBytes(fixture::tempPath("las.wkt"),
                                   "POLYGON((500100 4000100, 500700 4000150, 500400 4001000, 500100 4000100))\n");
  std::vector<std::string> tiles = fourTiles();
  // Columns long enough that three threads form several runs; elevations in
  // quarters, whose texts keep one decimal (12.25 is written 12.2).
  std::string tall = utmGrid(12, 3000, 3).resolution(30, 30, 0.25).write(fixture::tempPath("las-tall.dem"));
  // One export to check: its arguments, the x/y scale the LAS header must carry, and the EPSG code
  // that the file's WKT must name.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    double scale;
    const char* system;  // as info names it
  } cases[] = {
      {"rectangle", {grid, "--rect", "500090", "4000200", "500600", "4000900"}, 0.001, "EPSG:32610"},
      {"circle", {grid, "--circle", "500400", "4000600", "300"}, 0.001, "EPSG:32610"},
#if defined(TARNWICK_GEOS)
      {"polygon", {grid, "--polygon", polygon}, 0.001, "EPSG:32610"},
#endif
      {"4-tile mosaic", {tiles[0], tiles[1], tiles[2], tiles[3], "--rect", "0", "0", "9999999", "9999999"}, 0.001,
       "EPSG:32610"},
      {"thinned", {grid, "--thin", "2", "--rect", "0", "0", "9999999", "9999999"}, 0.001, "EPSG:32610"},
      {"long columns, quarters", {tall, "--rect", "0", "0", "9999999", "9999999"}, 0.001, "EPSG:32610"},
#if defined(TARNWICK_PROJ)
      {"longitude and latitude", {grid, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326"}, 1e-9,
       "EPSG:4326"},
#endif
  };
  // Set once any case is actually read back; the test is skipped only when no case could be.
  bool read = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = fixture::tempPath("las-text.csv");
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> asText = args;
    // Voids are skipped in the text so that its lines match the LAS points one to one.
    asText.insert(asText.end(), {"--voids", "skip", "-o", text});
    ASSERT_EQ(cli(asText).status, 0);
    std::vector<std::string> expected = lines(slurp(text));
    ASSERT_FALSE(expected.empty());

    std::string las1 = fixture::tempPath("one.las"), las3 = fixture::tempPath("three.las");
    for (auto [threads, path] : {std::pair{"1", las1}, std::pair{"3", las3}}) {
      std::vector<std::string> asLas = args;
      asLas.insert(asLas.end(), {"--format", "las", "--threads", threads, "-o", path});
      CliRun run = cli(asLas);
      ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(slurp(las1), slurp(las3)) << "the LAS file differs between 1 and 3 threads";

    nlohmann::json las = readLas(las3);
    // Without the reader only the byte equality between thread counts is checked for this case.
    if (las.is_null()) continue;
    read = true;
    const nlohmann::json& h = las["header"];
    EXPECT_EQ(h["majorVersion"], 1);
    EXPECT_EQ(h["minorVersion"], 4);
    EXPECT_EQ(h["pointDataRecordFormat"], 6);
    EXPECT_EQ(h["pointDataRecordLength"], 30);
    EXPECT_EQ(h["generatingSoftware"], "Tarnwick " TARNWICK_VERSION);
    // LAS 1.4 uses bit 4 of the global encoding, value 16, to flag WKT coordinate system records.
    EXPECT_EQ(h["globalEncoding"].get<int>() & 16, 16);
    EXPECT_EQ(h["pointCount"], expected.size());
    EXPECT_EQ(h["pointCountByReturn"][0], expected.size());
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(h["scale"][i].get<double>(), c.scale);
    EXPECT_DOUBLE_EQ(h["scale"][2].get<double>(), 0.001);
    // Skipping the five characters of "EPSG:" leaves the bare code, e.g. "32610", which must
    // appear as the WKT's closing AUTHORITY.
    EXPECT_NE(las["wkt"].get<std::string>().find(std::string("AUTHORITY[\"EPSG\",\"") + (c.system + 5) + "\"]]"),
              std::string::npos)
        << las["wkt"];
    // Every point the text's, in its order, at the text's decimals; the bounds theirs.
    ASSERT_EQ(las["points"].size(), expected.size());
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      std::vector<std::string> xyz = fields(expected[i]);
      const nlohmann::json& p = las["points"][i];
      for (int k = 0; k < 3; ++k) {
        double v = std::stod(xyz[k]);
        low[k] = std::min(low[k], v), high[k] = std::max(high[k], v);
        // Each coordinate may differ from the text by at most half a unit of the text's last
        // decimal; only the first five mismatches are reported, to keep output short.
        if (std::fabs(p[k].get<double>() - v) > halfUnit(xyz[k]) && wrong++ < 5)
          ADD_FAILURE() << "point " << i << ": " << p << " against " << expected[i];
      }
      // The reader's fourth, fifth and sixth fields of every point must be 2, 1 and 1.
      if ((p[3] != 2 || p[4] != 1 || p[5] != 1) && wrong++ < 5) ADD_FAILURE() << "point " << i << ": " << p;
    }
    for (int k = 0; k < 3; ++k) {
      // The header's bounds must lie within one scale step of the text's extremes, and each offset
      // may not exceed its axis's minimum.
      EXPECT_NEAR(h["min"][k].get<double>(), low[k], c.scale) << k;
      EXPECT_NEAR(h["max"][k].get<double>(), high[k], c.scale) << k;
      EXPECT_LE(h["offset"][k].get<double>(), low[k]) << k;
    }
  }
  if (!read) GTEST_SKIP() << "no LAS reader (scripts/setup --all installs it in tests/las)";
}
#endif

TEST(Formats, LasTakesANamedFileAndLeavesVoidsOut) {
  // A 6 x 5 grid, so 30 posts; the message below expects 8 of them void and 22 written.
  std::string grid = utmGrid(6, 5, 3, 4).write(fixture::tempPath("las-voids.dem"));  // 30 posts, 8 voids
  std::string las = fixture::tempPath("voids.las");
  std::vector<std::string> args = {"export", grid, "--format", "las", "-o", las};
  args.insert(args.end(), kEverything.begin(), kEverything.end());
  CliRun run = cli(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "22 points written to " + las + ", 8 voids left out\n");
  std::string bytes = slurp(las);
  ASSERT_GT(bytes.size(), 100u);
  std::uint32_t pointsAt = 0;
  // Reads the little-endian 32-bit offset of the point data stored at byte 96.
  for (int i = 3; i >= 0; --i) pointsAt = pointsAt << 8 | std::uint8_t(bytes[96 + i]);
  // The file must end exactly after 22 records of 30 bytes each, with nothing written after the
  // points.
  EXPECT_EQ(bytes.size(), pointsAt + 30u * 22u);
  // The system's WKT record, where the build knows the system: its length
  // counts the text's terminating NUL, the last byte before the points.
  if (std::uint8_t(bytes[100]) > 0) {
    constexpr std::size_t kHeader = 375, kRecordHeader = 54;
    // The record's 16-bit little-endian length sits 20 bytes into its header; the record's text
    // must end right where the points begin.
    std::size_t length = std::uint8_t(bytes[kHeader + 20]) | std::uint8_t(bytes[kHeader + 21]) << 8;
    EXPECT_EQ(kHeader + kRecordHeader + length, pointsAt);
    EXPECT_EQ(bytes[pointsAt - 1], '\0');
    // The text runs up to its NUL and no further: its strlen is the length minus that one
    // terminating byte.
    EXPECT_EQ(std::strlen(bytes.c_str() + kHeader + kRecordHeader), length - 1);
  }
  struct Refusal {
    std::vector<std::string> extra;
    const char* said;
  } refusals[] = {
      {{"--format", "las", "-o", "-"}, "standard output"},
      {{"--format", "las", "--header", "-o", las}, "--header"},
      {{"--prj", "-o", "-"}, "--prj"},
      {{"--description", "a,b", "--format", "pnezd", "-o", las}, "--description"},
      {{"--first-number", "5", "-o", las}, "--format pnezd"},
  };
  // Each combination must be refused with exit status 2, and the error must name the cause given
  // beside it.
  for (const Refusal& r : refusals) {
    std::vector<std::string> refused = {"export", grid, "--rect", "0", "0", "1", "1"};
    refused.insert(refused.end(), r.extra.begin(), r.extra.end());
    CliRun said = cli(refused);
    EXPECT_EQ(said.status, 2) << r.said;
    EXPECT_NE(said.err.find(r.said), std::string::npos) << said.err;
  }
}

TEST(Formats, PnezdNumbersThePointsInTheirOrderOnEveryThreadCount) {
  // Columns long enough that three threads form several runs.
  std::string grid = utmGrid(12, 3000).write(fixture::tempPath("pnezd.dem"));
  std::string csv = fixture::tempPath("pnezd.csv");
  // A CSV written on one thread gives the reference order and values for every PNEZD run.
  std::vector<std::string> args = {"export", grid, "-o", csv, "--threads", "1"};
  args.insert(args.end(), kEverything.begin(), kEverything.end());
  ASSERT_EQ(cli(args).status, 0);
  std::vector<std::string> xyz = lines(slurp(csv));
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    std::string out = fixture::tempPath(std::string("pnezd-") + threads + ".txt");
    std::vector<std::string> asPnezd = {"export", grid, "--format", "pnezd", "--header", "--first-number", "1000",
                                        "--description", "GROUND SHOT", "--threads", threads, "-o", out};
    asPnezd.insert(asPnezd.end(), kEverything.begin(), kEverything.end());
    ASSERT_EQ(cli(asPnezd).status, 0);
    std::string bytes = slurp(out);
    // The header line is present and ends in CRLF.
    EXPECT_EQ(bytes.substr(0, 11), "P,N,E,Z,D\r\n");
    std::vector<std::string> got = lines(bytes);
    ASSERT_EQ(got.size(), xyz.size() + 1);
    for (std::size_t i = 0; i < xyz.size(); ++i) {
      std::vector<std::string> p = fields(xyz[i]);
      // Point numbers count up from 1000 in the CSV's order; northing comes before easting, so the
      // CSV's second field is written before its first.
      ASSERT_EQ(got[i + 1], std::to_string(1000 + i) + "," + p[1] + "," + p[0] + "," + p[2] + ",GROUND SHOT") << i;
    }
  }
  // Without a description the line ends in its comma.
  std::string plain = fixture::tempPath("pnezd-plain.txt");
  std::vector<std::string> asPnezd = {"export", grid, "--format", "pnezd", "-o", plain};
  asPnezd.insert(asPnezd.end(), kEverything.begin(), kEverything.end());
  ASSERT_EQ(cli(asPnezd).status, 0);
  std::vector<std::string> p = fields(xyz[0]);
  // Without --first-number the first point is numbered 1.
  EXPECT_EQ(lines(slurp(plain))[0], "1," + p[1] + "," + p[0] + "," + p[2] + ",");
}

#if defined(TARNWICK_PROJ)
TEST(Formats, APrjBesideTheOutputHoldsItsSystemAsEsriWkt) {
  std::string grid = utmGrid(5, 5, 4).write(fixture::tempPath("prj.dem"));  // NAD83 / UTM zone 10N
  // Asks PROJ for the code's ESRI-flavoured WKT1 on a single line, which the .prj file must equal
  // exactly.
  auto esri = [](const char* code) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* crs = proj_create(ctx, code);
    const char* options[] = {"MULTILINE=NO", nullptr};
    std::string text = proj_as_wkt(ctx, crs, PJ_WKT1_ESRI, options);
    proj_destroy(crs);
    proj_context_destroy(ctx);
    return text;
  };
  // An empty target means no --t-srs is given, so the .prj holds the grid's own system; the last
  // tuple reprojects and expects the target's.
  for (auto [format, target, code] : {std::tuple{"csv", "", "EPSG:26910"}, std::tuple{"las", "", "EPSG:26910"},
                                      std::tuple{"csv", "EPSG:4269", "EPSG:4269"}}) {
    std::string out = fixture::tempPath(std::string("prj-out.") + format);
    std::vector<std::string> args = {"export", grid, "--format", format, "--prj", "-o", out};
    args.insert(args.end(), kEverything.begin(), kEverything.end());
    if (*target) args.insert(args.end(), {"--t-srs", target});
    CliRun run = cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp(out + ".prj"), esri(code)) << format << " " << code;
  }
  // A DEM that names no system has none to write.
  std::string none = validDem().write(fixture::tempPath("no-system.dem"));
  CliRun run = cli({"export", none, "--prj", "--rect", "0", "0", "9999999", "9999999", "-o", fixture::tempPath("none.csv")});
  EXPECT_EQ(run.status, 1);
  // rfind from position 0 succeeds only at 0, so this checks that the error starts with the given
  // prefix; the run exits 1 and leaves no .prj behind.
  EXPECT_EQ(run.err.rfind("tarnwick-cli: --prj: no coordinate system: ", 0), 0u) << run.err;
  EXPECT_FALSE(std::filesystem::exists(fixture::tempPath("none.csv.prj")));
}
#endif

// A LAS point's z is the elevation text's value, whichever engine writes it:
// feet written as metres on a file that is not one regular grid (the
// window's walk writes it on one thread) holds 30.4 for a stored 100 feet,
// as the CSV does, not 30.48.
TEST(Formats, LasHoldsTheTextsElevationOnEveryEngine) {
  fixture::DemFile dem = utmGrid(4, 3).units(2, 1);
  // A profile 90 m west of the grid's first column stops the file from forming one regular grid.
  dem.profile(500000 - 30 * 3, 4000000, {100, 100, 100});  // west of the first: no regular grid
  std::string path = dem.write(fixture::tempPath("feet-irregular.dem"));
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    std::string csv = fixture::tempPath("feet.csv"), las = fixture::tempPath("feet.las");
    std::vector<std::string> args = {"export", path, "--threads", threads};
    args.insert(args.end(), kEverything.begin(), kEverything.end());
    std::vector<std::string> asCsv = args, asLas = args;
    asCsv.insert(asCsv.end(), {"-o", csv});
    asLas.insert(asLas.end(), {"--format", "las", "-o", las});
    ASSERT_EQ(cli(asCsv).status, 0);
    ASSERT_EQ(cli(asLas).status, 0);
    std::vector<double> fromText;
    std::istringstream lines(slurp(csv));
    // The elevation is the text after the line's last comma.
    for (std::string line; std::getline(lines, line);) fromText.push_back(std::stod(line.substr(line.rfind(',') + 1)));
    std::string bytes = slurp(las);
    // Copies a value of the given type out of the file at a byte position; the byte order is taken
    // to be the host's.
    auto read = [&](std::size_t at, auto value) {
      std::memcpy(&value, bytes.data() + at, sizeof value);
      return value;
    };
    std::uint32_t pointsAt = read(96, std::uint32_t{});
    // Reads the third double of the scale triple and of the offset triple, i.e. the z axis.
    double scale = read(131 + 16, double{}), offset = read(155 + 16, double{});
    std::uint64_t count = read(247, std::uint64_t{});
    ASSERT_EQ(count, fromText.size());
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_NEAR(read(pointsAt + 30 * i + 8, std::int32_t{}) * scale + offset, fromText[i], 1e-9) << i;
    // The 100 stored feet must show up in the CSV as 30.4.
    EXPECT_NE(slurp(csv).find(",30.4\r\n"), std::string::npos);
  }
}

#if defined(TARNWICK_PROJ)
// A LAS file's offsets lie on its scale's steps as decimals do: in degrees,
// -122.344564284, not -122.34456428400001.
TEST(Formats, LasOffsetsAreTheDecimalsOfTheirSteps) {
  std::string dem = utmGrid(40, 300, 3).write(fixture::tempPath("offsets.dem"));
  // Three windows of differing size and position, so the offsets are set from different bounds.
  for (const char* rect : {"500000 4000000 500600 4003000", "500300 4001000 501170 4008970", "500000 4000000 500030 4000030"}) {
    SCOPED_TRACE(rect);
    std::vector<std::string> args = {"export", dem, "--format", "las", "--t-srs", "EPSG:4326", "--json", "-o",
                                     fixture::tempPath("offsets.las"), "--rect"};
    std::istringstream values(rect);
    for (std::string v; values >> v;) args.push_back(v);
    CliRun run = cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json las = nlohmann::json::parse(run.out)["las"];
    for (int i = 0; i < 2; ++i) {
      double offset = las["offset"][i], scale = las["scale"][i];
      // The number of steps per unit: a scale of 1e-9 gives 1e9. The offset must equal the double
      // that results from rounding it to that many decimals and dividing back.
      double perUnit = std::round(1 / scale);
      EXPECT_EQ(offset, std::round(offset * perUnit) / perUnit) << offset;
    }
  }
}
#endif

// tarnwick-cli --read-any: every layout a USGS DEM comes in read as the
// record layout it stands for, files of any producer and arc-second grids;
// without it, the window's refusals with a hint beside them; a file cut
// short warned of by info and render.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#if defined(TARNWICK_ARCHIVE)
#include <archive.h>
#include <archive_entry.h>
#endif

#if defined(_WIN32)
#include <process.h>
// On Windows the process id comes from _getpid; the id is needed below to pick out this process's
// temporary copies, which carry a "tarnwick-<pid>-" prefix.
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "cli/cli_run.h"
#include "dem/header_reader.h"
#include "test_support.h"

namespace {

// Forty blanks for the producer field, so the header carries no producer signature and only
// --read-any accepts the file.
const std::string kNoSignature(40, ' ');
// A rectangle of a billion units each way around zero, wide enough to take every post of these
// grids, including the negative arc-second coordinates of the arc grid below.
const std::vector<std::string> kEverything = {"--rect", "-1000000000", "-1000000000", "1000000000", "1000000000"};

// A grid of no known producer: "GRID 7 BY 5" in its name field.
fixture::DemFile anyProducer() { return utmGrid(7, 5, 4, 9).producer(kNoSignature).put(0, "GRID 7 BY 5"); }

// Writes `bytes` through zlib into a temporary file and returns its path.
std::string gzipped(const std::string& bytes, const std::string& name) {
  std::string path = fixture::tempPath(name);
  gzFile file = gzopen(path.c_str(), "wb");
  // Empty input skips gzwrite, leaving a gzip stream that unpacks to nothing; the "gzip of
  // nothing" case depends on this.
  if (!bytes.empty()) gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(file);
  return path;
}

#if defined(TARNWICK_ARCHIVE)
// Writes each (inner path, bytes) pair as one zip entry through libarchive, in the given order,
// and returns the archive's path.
std::string zipped(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& name) {
  std::string path = fixture::tempPath(name);
  struct archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_open_filename(zip, path.c_str());
  for (const auto& [inner, bytes] : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, inner.c_str());
    bool folder = !inner.empty() && inner.back() == '/';  // a folder entry, as zip tools write them
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    // Directory entries get mode 0755 and files 0644; a folder entry is passed empty bytes, so its
    // size is 0.
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(zip, entry);
    archive_write_data(zip, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  // Closes the archive, writing its end, before freeing the handle.
  archive_write_close(zip);
  archive_write_free(zip);
  return path;
}
#endif

// The record layout as lines: each 1024-byte record ended by `end`, its
// trailing blanks stripped first where `strip`.
std::string asLines(const std::string& bytes, const std::string& end, bool strip) {
  std::string lines;
  for (std::size_t at = 0; at < bytes.size(); at += 1024) {
    std::string record = bytes.substr(at, 1024);
    // On an all-blank record find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // record is erased and becomes an empty line.
    if (strip) record.erase(record.find_last_not_of(' ') + 1);
    // A 4096-byte file gives four lines; with "\r\n" and no stripping, each one is 1026 bytes.
    lines += record + end;
  }
  return lines;
}

// Exports every post of `head`'s input to a temporary file and returns that file's contents. A
// failed run is reported through EXPECT, but whatever the file holds is still returned.
std::string exported(const std::vector<std::string>& head, const std::string& name) {
  std::string out = fixture::tempPath(name);
  std::vector<std::string> args = head;
  args.insert(args.end(), kEverything.begin(), kEverything.end());
  args.insert(args.end(), {"-o", out});
  CliRun run = cli(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return slurp(out);
}

}  // namespace

TEST(ReadAny, EveryLayoutReadsAsTheRecordLayoutAndEachRefusalSaysSo) {
  // The same grid as `canonical`, kept in memory so each layout below can be built from it.
  const std::string bytes = anyProducer().bytes();
  const std::string canonical = anyProducer().write(fixture::tempPath("grid.dem"));
  const std::string points = exported({"export", "--read-any", canonical}, "grid.csv");
  // 7 profiles of 5 posts: 35 points, one line each.
  ASSERT_EQ(std::count(points.begin(), points.end(), '\n'), 35);
  const std::string noSignature = "its header carries none of the producer signatures this program knows: ";
  const std::string lineBreaks = "its records end in line breaks (or are lines with their trailing blanks stripped); ";
  struct Case {
    const char* layout;
    std::string path;
    // Null for the gzip and zip cases, where only the hint line is compared.
    const char* message;  // the window's, without --read-any
    std::string hint;
    // For gzip, the name without ".gz"; for the zip, the entry's base name, "grid.dem" from
    // "inner/grid.dem".
    const char* filename = nullptr;  // the banner's, where it is not the path's
  } cases[] = {
      {"records", canonical, kUnknownProducerMessage, noSignature},
      {"CR LF after each record", writeBytes(fixture::tempPath("crlf.dem"), asLines(bytes, "\r\n", false)),
       kLineBreakMessage, lineBreaks + noSignature},
      {"LF after each record", writeBytes(fixture::tempPath("lf.dem"), asLines(bytes, "\n", false)), kLineBreakMessage,
       lineBreaks + noSignature},
      {"lines stripped of trailing blanks", writeBytes(fixture::tempPath("strip.dem"), asLines(bytes, "\n", true)),
       kLineBreakMessage, lineBreaks + noSignature},
      {"gzip", gzipped(bytes, "grid.dem.gz"), nullptr, "it is compressed with gzip; " + noSignature, "grid.dem"},
      {"gzip of stripped lines", gzipped(asLines(bytes, "\r\n", true), "lines.dem.gz"), nullptr,
       "it is compressed with gzip; " + lineBreaks + noSignature, "lines.dem"},
#if defined(TARNWICK_ARCHIVE)
      {"a zip holding one DEM", zipped({{"inner/grid.dem", bytes}}, "grid.zip"), nullptr,
       "it is a zip archive holding one DEM; " + noSignature, "grid.dem"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // Every layout, read with --read-any, must export exactly the bytes of the record layout.
    EXPECT_EQ(exported({"export", "--read-any", c.path}, "layout.csv"), points);
    CliRun info = cli({"info", "--read-any", c.path});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "Topo Name: GRID 7 BY 5");
#if defined(TARNWICK_PROJ)
    EXPECT_NE(info.out.find("CRS: EPSG:26910 (NAD83 / UTM zone 10N)"), std::string::npos) << info.out;
#endif
    std::string filename = c.filename ? c.filename : std::filesystem::path(c.path).filename().string();
    EXPECT_NE(info.out.find("\nFilename: " + filename + "\n"), std::string::npos) << info.out;

    // Without --read-any the export is refused with status 1 before the tiny rectangle matters.
    CliRun strict = cli({"export", c.path, "--rect", "0", "0", "1", "1", "-o", fixture::tempPath("strict.csv")});
    EXPECT_EQ(strict.status, 1);
    // The hint joins the layout's reasons in order (compression, then line breaks, then the
    // missing signature), ahead of the list of signatures.
    std::string hintLine = "tarnwick-cli: " + c.path + ": " + c.hint + kProducerSignatures + "; --read-any reads it\n";
    if (c.message) {
      EXPECT_EQ(strict.err, c.message + std::string("\n") + hintLine);
    }
    // For every case, the text from the first "tarnwick-cli: " to the end must be the hint line;
    // this also covers the cases with no window message.
    EXPECT_EQ(strict.err.substr(strict.err.find("tarnwick-cli: ")), hintLine);
  }
  // No temporary copy is left behind.
  std::error_code code;
  // With an error_code, a folder that cannot be listed gives an empty range instead of throwing.
  // rfind(prefix, 0) == 0 means the name starts with the prefix, so no entry may start with this
  // process's tag.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), code))
    EXPECT_NE(entry.path().filename().string().rfind("tarnwick-" + std::to_string(getpid()) + "-", 0), 0u)
        << entry.path();
}

TEST(ReadAny, TilesInMixedLayoutsAreOneGrid) {
  // Columns 0-3 and 3-6 of the 7 x 5 grid: the west one with no signature,
  // the east one also compressed.
  auto tile = [](int from, int to) {
    // Columns `from` to `to`, 30 m apart; five rows span 4000000 to 4000120.
    fixture::DemFile dem = metricDem(500000 + 30 * from, 4000000, 500000 + 30 * to, 4000120);
    dem.producer(kNoSignature).planimetric(1).zone(10).horizontalDatum(4).elevationRange(0, 1000);
    for (int c = from; c <= to; ++c) {
      std::vector<int> values;
      // The elevations must match those of the whole grid for the comparison below to hold. Column
      // 3, row 2, for example, is (111 + 22) % 1000 = 133. Column 3 lies in both tiles, so the
      // tiles share one profile.
      for (int r = 0; r < 5; ++r) values.push_back((c * 37 + r * 11) % 1000);
      dem.profile(500000 + 30 * c, 4000000, values);
    }
    return dem;
  };
  std::string whole = exported({"export", utmGrid(7, 5, 4).write(fixture::tempPath("whole.dem"))}, "whole.csv");
  std::string west = tile(0, 3).write(fixture::tempPath("west.dem"));
  // The east tile is gzip-compressed as well as unsigned, so the two inputs arrive in different
  // layouts.
  std::string east = gzipped(tile(3, 6).bytes(), "east.dem.gz");
  // The merged tiles must equal the single grid on one thread and on two.
  for (const char* threads : {"1", "2"})
    EXPECT_EQ(exported({"export", "--read-any", "--threads", threads, west, east}, "tiles.csv"), whole) << threads;
}

TEST(ReadAny, LayoutsThatCannotBeReadSayWhy) {
  const std::string bytes = anyProducer().bytes();
  std::string longLine = asLines(bytes, "\n", true);
  longLine.insert(longLine.find('\n', longLine.find('\n') + 1), std::string(1000, '7'));  // the second line grows
  // Read back so that half of it can be written as a truncated stream.
  std::string gz = slurp(gzipped(bytes, "whole.dem.gz"));
#if defined(TARNWICK_ARCHIVE)
  std::string zip = slurp(zipped({{"grid.dem", bytes}}, "whole.zip"));
#endif
  struct Case {
    const char* what;
    std::string path;
    std::string message;
    // When set, only the message prefix is compared, because libarchive's own words follow it.
    bool libarchiveSaysWhy = false;  // its words follow the message
  } cases[] = {
      {"a line longer than a record", writeBytes(fixture::tempPath("long.dem"), longLine),
       "long.dem: line 2 (from byte " + std::to_string(longLine.find('\n') + 1) +
           ") is longer than a record of 1024 bytes"},
      {"gzip of nothing", gzipped("", "empty.dem.gz"), "empty.dem.gz: it holds nothing once unpacked"},
      {"gzip cut short", writeBytes(fixture::tempPath("cut.dem.gz"), gz.substr(0, gz.size() / 2)),
       "cut.dem.gz: its gzip data ends early (the file is cut short)"},
#if defined(TARNWICK_ARCHIVE)
      {"a zip of two DEMs", zipped({{"a.dem", bytes}, {"b.dem", bytes}}, "two.zip"),
       "two.zip: a zip archive holding 2 files; --read-any reads a zip archive that holds one DEM"},
      {"a zip cut short", writeBytes(fixture::tempPath("half.zip"), zip.substr(0, zip.size() / 2)),
       "half.zip: its zip archive is damaged", true},
#endif
      // What no producer's check stops any more, the window's own words do.
      {"blanks", writeBytes(fixture::tempPath("blank.dem"), std::string(4096, ' ')), kZeroExtentMessage},
      {"no spacing", anyProducer().resolution(0, 30, 1).write(fixture::tempPath("nospacing.dem")), kZeroExtentMessage},
      {"a header promising no profile", anyProducer().columns(0).write(fixture::tempPath("noprofile.dem")),
       kZeroExtentMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each damaged input must fail with the same words whether shown by info or exported.
    for (const char* command : {"info", "export"}) {
      std::vector<std::string> args = {command, "--read-any", c.path};
      if (std::string(command) == "export") args.insert(args.end(), {"--rect", "0", "0", "1", "1", "-o", "x.csv"});
      CliRun run = cli(args);
      EXPECT_EQ(run.status, 1);
      if (c.libarchiveSaysWhy)
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message) << run.err;
      else
        EXPECT_EQ(run.err, c.message + "\n");
    }
  }
  // Without --read-any a path that is no file says what it is.
  CliRun missing = cli({"info", fixture::tempPath("nowhere.dem")});
  // Without --read-any, a missing path gets the window's message and then a hint naming it as no
  // file.
  EXPECT_EQ(missing.err, std::string(kUnknownProducerMessage) + "\ntarnwick-cli: " + fixture::tempPath("nowhere.dem") +
                             ": no such file\n");
  // An empty name gives the fixture folder itself, a folder, so the JSON hint names it as such.
  std::string folder = fixture::tempPath("");
  CliRun json = cli({"info", "--json", folder});
  EXPECT_EQ(nlohmann::json::parse(json.out)["hint"], "a folder, not a file");
}

TEST(ReadAny, ArcSecondGridsAreDegreesOrKeepTheirFractionsAndHaveTheirDatumsSystem) {
  // 4 profiles of 3 posts, 0.75" apart, from 122°W 37°N on WGS 84.
  fixture::DemFile dem;
  dem.put(0, "ARC GRID").planimetric(0).units(3, 2).horizontalDatum(3).resolution(0.75, 0.75, 1);
  // The east edge is -439200 + 3 × 0.75 = -439197.75 and the north edge is 133200 + 2 × 0.75 =
  // 133201.5.
  dem.extent(-439200, 133200, -439197.75, 133201.5).elevationRange(10, 40);
  // Column c runs from south to north at x = -439200 + 0.75c with elevations 10+c, 20+c and 30+c;
  // column 3's top post is 33 at (-439197.75, 133201.5).
  for (int c = 0; c < 4; ++c) dem.profile(-439200 + 0.75 * c, 133200, {10 + c, 20 + c, 30 + c});
  std::string path = dem.write(fixture::tempPath("arc.dem"));

  // With --arc-seconds, every engine keeps the fractions: the window's walk
  // on one thread, the grid engine on two, and on one for the formats the
  // window never writes.
  for (std::vector<std::string> way : {std::vector<std::string>{"--threads", "1"}, {"--threads", "2"},
                                       {"--threads", "1", "--format", "pnezd"}}) {
    // The trace names the case by its last argument: "1", "2" or "pnezd".
    SCOPED_TRACE(way.back());
    std::vector<std::string> args = {"export", "--read-any", "--arc-seconds", path};
    args.insert(args.end(), way.begin(), way.end());
    std::string points = exported(args, "arc.csv");
    if (way.back() == "pnezd") {  // northing, then easting
      // The point number, then northing, then easting, then elevation, with an empty last field.
      EXPECT_EQ(points.substr(0, points.find('\n') + 1), "1,133200,-439200,10.0,\r\n");
      EXPECT_NE(points.find(",133201.5,-439197.75,33.0,\r\n"), std::string::npos) << points;
      continue;
    }
    // Column 0's first two posts, going north: 10 at 133200 and 20 at 133200.75.
    EXPECT_EQ(points.substr(0, points.find('\n', points.find('\n') + 1) + 1),
              "-439200,133200,10.0\r\n-439200,133200.75,20.0\r\n");
    EXPECT_NE(points.find("-439199.25,133200,11.0\r\n"), std::string::npos) << points;
    EXPECT_NE(points.find("-439197.75,133201.5,33.0\r\n"), std::string::npos) << points;
  }

  CliRun inSeconds = cli({"export", "--read-any", "--arc-seconds", path, "--rect", "-439199", "133199", "-439197",
                          "133202", "-o", fixture::tempPath("sec.csv")});
  // x from -439199 to -439197 takes columns 2 (-439198.5) and 3 (-439197.75) but not column 1
  // (-439199.25); all three rows fit, so 2 × 3 = 6 points.
  EXPECT_EQ(inSeconds.out, "6 points written to " + fixture::tempPath("sec.csv") + "\n");
#if defined(TARNWICK_PROJ)
  // By default degrees on the grid's datum, in every format and engine, as
  // --t-srs EPSG:4326 writes them here (the grid is on WGS 84).
  std::string degrees = exported({"export", "--read-any", path, "--t-srs", "EPSG:4326"}, "deg.csv");
  EXPECT_EQ(degrees.substr(0, degrees.find('\n') + 1), "-122.000000000,37.000000000,10.0\r\n");
  // -439197.75 / 3600 = -121.999375 and 133201.5 / 3600 = 37.000416667.
  EXPECT_NE(degrees.find("-121.999375000,37.000416667,33.0\r\n"), std::string::npos) << degrees;
  for (const char* threads : {"1", "2"}) {
    EXPECT_EQ(exported({"export", "--read-any", path, "--threads", threads}, "default.csv"), degrees);
    std::string pnezd = exported({"export", "--read-any", path, "--threads", threads, "--format", "pnezd"}, "p.txt");
    EXPECT_EQ(pnezd.substr(0, pnezd.find('\n') + 1), "1,37.000000000,-122.000000000,10.0,\r\n");
  }

  // A selection in degrees (by default, or with --s-srs): the same posts as
  // the one in arc-seconds; the whole grid with --all.
  for (std::vector<std::string> system : {std::vector<std::string>{}, {"--s-srs", "EPSG:4326"}}) {
    // In arc-seconds this is x from about -439198.56 to -439197.48 and y from about 133199.64 to
    // 133201.8: columns 2 and 3, all rows, the same six posts as the arc-second selection.
    std::vector<std::string> args = {"export", "--read-any", "--arc-seconds", path, "--rect", "-121.9996", "36.9999",
                                     "-121.9993", "37.0005", "-o", fixture::tempPath("sel.csv")};
    // Index 2 is "--arc-seconds"; removing it makes the output degrees.
    if (system.empty()) args.erase(args.begin() + 2);  // degrees in, degrees out: compared as arc-seconds below
    args.insert(args.end(), system.begin(), system.end());
    CliRun inDegrees = cli(args);
    EXPECT_EQ(inDegrees.err, "");
    if (system.empty()) {
      EXPECT_EQ(inDegrees.out, "6 points written to " + fixture::tempPath("sel.csv") + "\n");
      // -439198.5 / 3600 = -121.999583333, the bottom post of column 2, whose elevation is 10 + 2
      // = 12.
      EXPECT_NE(slurp(fixture::tempPath("sel.csv")).find("-121.999583333,37.000000000,12.0\r\n"), std::string::npos);
    } else {
      // With --s-srs EPSG:4326 and --arc-seconds, the output must equal the arc-second selection.
      EXPECT_EQ(slurp(fixture::tempPath("sec.csv")), slurp(fixture::tempPath("sel.csv")));
    }
  }
  ASSERT_EQ(cli({"export", "--read-any", path, "--all", "-o", fixture::tempPath("all.csv")}).status, 0);
  EXPECT_EQ(slurp(fixture::tempPath("all.csv")), degrees);
  // The .prj says degrees on the grid's datum.
  ASSERT_EQ(cli({"export", "--read-any", path, "--all", "--prj", "-o", fixture::tempPath("prj.csv")}).status, 0);
  // --prj writes a sidecar named after the output with ".prj" added.
  std::string prj = slurp(fixture::tempPath("prj.csv.prj"));
  EXPECT_EQ(prj.substr(0, 7), "GEOGCS[") << prj;
  EXPECT_NE(prj.find("UNIT[\"Degree\""), std::string::npos) << prj;
#endif

  CliRun info = cli({"info", "--json", "--read-any", path});
  auto j = nlohmann::json::parse(info.out);
#if defined(TARNWICK_PROJ)
  EXPECT_EQ(j["crs"]["code"], "EPSG:4326");
#endif
  EXPECT_EQ(j["units"]["xy"], "arc-seconds");
#if defined(TARNWICK_PROJ)
  // Its corners in degrees, as its posts are written (arc-seconds when asked).
  EXPECT_EQ(j["units"]["xyWritten"], "degrees");
  EXPECT_EQ(j["corners"]["southWest"], (nlohmann::json{-122.0, 37.0}));
  // `j` is replaced here, so the topoName check that follows reads whichever parse came last; both
  // carry the name.
  j = nlohmann::json::parse(cli({"info", "--json", "--read-any", "--arc-seconds", path}).out);
  EXPECT_EQ(j["corners"]["southWest"], (nlohmann::json{-439200.0, 133200.0}));
#endif
  EXPECT_EQ(j["topoName"], "ARC GRID");
}

TEST(ReadAny, AFileCutShortIsWarnedOfAndStillShown) {
  std::string bytes = utmGrid(60, 200).bytes();  // 60 profiles of two blocks each
  // A 1024-byte header, 31 whole profiles of 2048 bytes, and 500 bytes of the 32nd.
  std::string cut = bytes.substr(0, 1024 + 2048 * 31 + 500);
  std::string warning = "ends early: its header promises 60 profiles, the file holds 31 whole\n";
  for (const std::string& path : {writeBytes(fixture::tempPath("cut.dem"), cut), gzipped(cut, "cutz.dem.gz")}) {
    // Only the compressed copy needs --read-any; the plain cut file is read without it.
    bool gz = path.size() > 3 && path.substr(path.size() - 3) == ".gz";
    std::vector<std::string> any = gz ? std::vector<std::string>{"--read-any"} : std::vector<std::string>{};
    std::vector<std::string> args = {"info"};
    args.insert(args.end(), any.begin(), any.end());
    args.push_back(path);
    CliRun info = cli(args);
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "tarnwick-cli: warning: " + path + " " + warning);
    // --json goes right after the command name, ahead of any --read-any.
    args.insert(args.begin() + 1, "--json");
    auto j = nlohmann::json::parse(cli(args).out);
    EXPECT_EQ(j["endedEarly"], true);
    EXPECT_EQ(j["profiles"], (nlohmann::json{{"promised", 60}, {"whole", 31}}));
#if defined(TARNWICK_PNG)
    args = {"render"};
    args.insert(args.end(), any.begin(), any.end());
    args.insert(args.end(), {path, "-o", fixture::tempPath("cut.png")});
    CliRun render = cli(args);
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.err, "tarnwick-cli: warning: " + path + " " + warning);
#endif
  }
}

// The edges of the layouts a user meets: lines without a final line break,
// a zip that holds the DEM in a folder (the folder is an entry of its own).
// Each reads whole and exports the record layout's bytes.
TEST(ReadAny, TheEdgesOfEachLayoutReadWhole) {
  const std::string bytes = anyProducer().bytes();
  std::string plain = writeBytes(fixture::tempPath("plain.dem"), bytes);
  std::string lines = asLines(bytes, "\n", true);
  ASSERT_EQ(lines.back(), '\n');
  // Drops the final line break, so the last line runs to the end of the file.
  lines.pop_back();
  // The CR LF file is records × 1026 bytes minus 2, which drops only the final CR LF; four records
  // give 4102 bytes.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"stripped lines, no final line break", writeBytes(fixture::tempPath("nobreak.dem"), lines)},
      {"CR LF records, no final line break",
       writeBytes(fixture::tempPath("nobreak-crlf.dem"), asLines(bytes, "\r\n", false).substr(0, bytes.size() / 1024 * 1026 - 2))},
#if defined(TARNWICK_ARCHIVE)
      {"a zip holding a folder", zipped({{"dem/", ""}, {"dem/x.dem", bytes}}, "folder.zip")},
#endif
  };
  std::string reference = fixture::tempPath("plain.csv");
  // The reference is the plain record layout, exported through the same --read-any path.
  ASSERT_EQ(cli({"export", "--read-any", plain, "--rect", "0", "0", "9999999", "9999999", "-o", reference}).status, 0);
  for (const auto& [what, path] : cases) {
    SCOPED_TRACE(what);
    CliRun info = cli({"info", "--read-any", "--json", path});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(nlohmann::json::parse(info.out)["endedEarly"], false);
    std::string out = fixture::tempPath("edge.csv");
    CliRun run = cli({"export", "--read-any", path, "--rect", "0", "0", "9999999", "9999999", "-o", out});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each edge layout must export the reference's bytes exactly.
    EXPECT_TRUE(slurp(out) == slurp(reference));
  }
}

// Longitude and latitude in and out of the export: --t-srs, --s-srs, GeoJSON
// polygons, the hint for a selection meant in longitude and latitude, and
// each input that cannot be transformed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "cli/cli_run.h"
#include "geo/coordinates.h"
#include "test_support.h"

namespace {

// 40 profiles of 300 posts in UTM zone 10 north on the header's datum.
fixture::DemFile utmDem(int datum = 3) { return utmGrid(40, 300, datum); }

struct Point {
  double x, y, z;
};

std::vector<Point> readPoints(const std::string& path) {
  std::vector<Point> points;
  std::istringstream in(slurp(path));
  std::string line;
  while (std::getline(in, line)) {
    Point p{};
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &p.x, &p.y, &p.z) == 3) points.push_back(p);
  }
  return points;
}

CoordinateSystem named(const std::string& text) {
  std::string why;
  std::optional<CoordinateSystem> crs = systemNamed(text, why);
  EXPECT_TRUE(crs) << why;
  return crs.value_or(CoordinateSystem{});
}

// The ground position of post (column, row) of utmDem (or between posts) in longitude and latitude.
std::pair<double, double> lonLatOf(double column, double row) {
  std::string why;
  auto t = PointTransform::create(named("EPSG:32610"), named("EPSG:4326"), LonLatBox{}, why);
  double x = 500000 + 30.0 * column, y = 4000000 + 30.0 * row;
  t->forward(&x, &y, 1);
  return {x, y};
}

// Where two lists of points part, in a line: a failure that prints them whole is unreadable.
std::string firstDifference(const std::string& got, const std::string& expected) {
  std::size_t at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
  std::size_t line = got.rfind('\n', at == 0 ? 0 : at - 1);
  line = line == std::string::npos ? 0 : line + 1;
  return std::to_string(std::count(got.begin(), got.end(), '\n')) + " points, " +
         std::to_string(std::count(expected.begin(), expected.end(), '\n')) + " expected; first difference: \"" +
         got.substr(line, 30) + "\" against \"" + expected.substr(line, 30) + "\"";
}

std::string text(double v) {
  char s[40];
  std::snprintf(s, sizeof s, "%.9f", v);
  return s;
}

// A GeoJSON polygon file: the box from (x0, y0) to (x1, y1), longitude first.
std::string geoJsonBox(const std::string& name, double x0, double y0, double x1, double y1) {
  return writeBytes(fixture::tempPath(name), "{\"type\": \"Polygon\", \"coordinates\": [[[" + text(x0) + "," +
                                                 text(y0) + "],[" + text(x1) + "," + text(y0) + "],[" + text(x1) +
                                                 "," + text(y1) + "],[" + text(x0) + "," + text(y1) + "],[" +
                                                 text(x0) + "," + text(y0) + "]]]}");
}

}  // namespace

TEST(Coordinates, InfoNamesTheSystemOfTheHeader) {
  std::string dem = utmDem(4).write(fixture::tempPath("nad83.dem"));
  CliRun run = cli({"info", dem});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\nCRS: EPSG:26910 (NAD83 / UTM zone 10N)\n"), std::string::npos) << run.out;
  run = cli({"info", "--json", dem});
  EXPECT_EQ(nlohmann::json::parse(run.out)["crs"],
            (nlohmann::json{{"code", "EPSG:26910"}, {"name", "NAD83 / UTM zone 10N"}}));
}

TEST(Coordinates, LongitudeLatitudeOutAndBackWithinAMillimetre) {
  std::string dem = utmDem().write(fixture::tempPath("wgs84.dem"));
  std::string out = fixture::tempPath("lonlat.csv");
  CliRun run = cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<Point> points = readPoints(out);
  ASSERT_EQ(points.size(), 40u * 300u);
  // In the order of the plain export, column by column from the south: the
  // first post lies on the zone's central meridian.
  EXPECT_TRUE(std::regex_search(slurp(out), std::regex("^-123\\.000000000,36\\.[0-9]{9},0\\.0\r\n")));
  std::string why;
  auto back = PointTransform::create(named("EPSG:4326"), named("EPSG:32610"), LonLatBox{}, why);
  double worst = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double x = points[i].x, y = points[i].y;
    ASSERT_EQ(back->forward(&x, &y, 1), 1u);
    double groundX = 500000 + 30.0 * (i / 300), groundY = 4000000 + 30.0 * (i % 300);
    worst = std::max({worst, std::fabs(x - groundX), std::fabs(y - groundY)});
    EXPECT_EQ(points[i].z, double((i / 300 * 37 + i % 300 * 11) % 1000));
  }
  EXPECT_LT(worst, 0.001);
  // Every thread count writes the same bytes; projected targets get 3 decimals.
  std::string utm11 = fixture::tempPath("utm11.csv");
  for (const char* threads : {"1", "3"}) {
    ASSERT_EQ(cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326", "--threads",
                   threads, "-o", utm11})
                  .status,
              0);
    EXPECT_EQ(slurp(utm11), slurp(out)) << threads;
  }
  ASSERT_EQ(cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:32611", "-o", utm11}).status,
            0);
  EXPECT_TRUE(std::regex_search(slurp(utm11), std::regex("^-?[0-9]+\\.[0-9]{3},[0-9]+\\.[0-9]{3},0\\.0\r\n")));
}

TEST(Geodesic, DistancesMatchPublishedValues) {
  std::string why;
  std::optional<Geodesic> wgs84 = Geodesic::of(named("EPSG:4326"), why);
  ASSERT_TRUE(wgs84) << why;
  EXPECT_NEAR(wgs84->distance(0, 0, 1, 0), 111319.4908, 1e-4);      // a degree of the equator
  EXPECT_NEAR(wgs84->distance(0, 0, 0, 90), 10001965.7293, 1e-3);   // the meridian quadrant
  double lon = 0, lat = 0;
  wgs84->destination(-123, 36, 45, 1000, lon, lat);
  EXPECT_NEAR(wgs84->distance(-123, 36, lon, lat), 1000, 1e-6);
}

TEST(Coordinates, SelectionsInLongitudeLatitude) {
  std::string dem = utmDem().write(fixture::tempPath("select.dem"));
  std::string all = fixture::tempPath("all.csv"), out = fixture::tempPath("sel.csv");
  ASSERT_EQ(cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326", "-o", all}).status, 0);
  std::vector<Point> everything = readPoints(all);

  // A circle of 1000 m about post (20, 150): the posts within 1000 m along the ellipsoid.
  auto [lon, lat] = lonLatOf(20, 150);
  std::string why;
  std::optional<Geodesic> geodesic = Geodesic::of(named("EPSG:4326"), why);
  ASSERT_EQ(cli({"export", dem, "--circle", text(lon), text(lat), "1000", "--s-srs", "EPSG:4326", "--t-srs",
                 "EPSG:4326", "-o", out})
                .status,
            0);
  std::string expected;
  for (const Point& p : everything)
    if (geodesic->distance(lon, lat, p.x, p.y) <= 1000) expected += text(p.x) + "," + text(p.y) + "\n";
  std::string got;
  for (const Point& p : readPoints(out)) got += text(p.x) + "," + text(p.y) + "\n";
  EXPECT_TRUE(got == expected) << firstDifference(got, expected);
  EXPECT_GT(std::count(got.begin(), got.end(), '\n'), 2000);  // cut by the DEM's west and east edges

  // A box of longitude and latitude: the posts whose longitude and latitude lie in it,
  // as --rect, a WKT polygon read in --s-srs and a GeoJSON polygon (longitude and latitude by its standard).
  auto [west, south] = lonLatOf(5.5, 40.5);  // no post on an edge, where the texts' rounding would decide
  auto [east, north] = lonLatOf(30.5, 250.5);
  expected.clear();
  for (const Point& p : everything)
    if (p.x >= west && p.x <= east && p.y >= south && p.y <= north) expected += text(p.x) + "," + text(p.y) + "\n";
  std::string ring = text(west) + " " + text(south) + ", " + text(east) + " " + text(south) + ", " + text(east) +
                     " " + text(north) + ", " + text(west) + " " + text(north) + ", " + text(west) + " " + text(south);
  std::string wkt = fixture::tempPath("box.wkt"), json = fixture::tempPath("box.geojson");
  writeBytes(wkt, "POLYGON((" + ring + "))");
  writeBytes(json, "{\"type\": \"Polygon\", \"coordinates\": [[[" + text(west) + "," + text(south) + "],[" + text(east) +
                       "," + text(south) + "],[" + text(east) + "," + text(north) + "],[" + text(west) + "," +
                       text(north) + "],[" + text(west) + "," + text(south) + "]]]}");
  std::vector<std::vector<std::string>> selections = {
      {"--rect", text(west), text(south), text(east), text(north), "--s-srs", "EPSG:4326"},
      {"--polygon", wkt, "--s-srs", "EPSG:4326"},
      {"--polygon", json},
  };
  for (auto& selection : selections) {
    std::vector<std::string> args = {"export", dem, "--t-srs", "EPSG:4326", "-o", out};
    args.insert(args.end(), selection.begin(), selection.end());
    CliRun run = cli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    got.clear();
    for (const Point& p : readPoints(out)) got += text(p.x) + "," + text(p.y) + "\n";
    EXPECT_TRUE(got == expected) << selection[0] << ": " << firstDifference(got, expected);
  }
  // A box of longitude and latitude is no rectangle on the grid.
  EXPECT_NE(std::count(expected.begin(), expected.end(), '\n'), 26 * 211);
}

// A system is taken only as given exactly (a code, WKT, PROJJSON, a PROJ
// string, a name the database holds as it stands), and only one x and y can
// be written and selected in; anything else is a usage error, said before
// anything is read.
TEST(Coordinates, OnlyExactSystemsThatHoldXAndYAreTaken) {
  std::string dem = utmDem().write(fixture::tempPath("exact.dem"));
  std::string out = fixture::tempPath("exact.csv");
  struct Case {
    const char* option;
    std::string text;
    std::string refusal;  // empty: taken
  } cases[] = {
      {"--t-srs", "EPSG:4326", ""},
      {"--t-srs", "WGS 84", ""},  // a name as the database holds it: the geographic system of that name
      {"--t-srs", "NAD83 / UTM zone 10N", ""},
      {"--t-srs", "urn:ogc:def:crs:EPSG::32610", ""},
      {"--t-srs", "+proj=longlat +datum=WGS84", ""},
      {"--s-srs", "OGC:CRS84", ""},
      {"--t-srs", "foo",
       "\"foo\" is not the exact name or code of a coordinate system PROJ knows; its closest names: EPSG:4289 "
       "(Amersfoort)"},
      {"--s-srs", "no such system", "\"no such system\" is not the exact name or code of a coordinate system PROJ knows"},
      {"--t-srs", "EPSG:999999", "\"EPSG:999999\" is not a coordinate system PROJ knows"},
      {"--t-srs", "", "an empty text names no coordinate system"},
      {"--s-srs", "  ", "an empty text names no coordinate system"},
      {"--t-srs", "EPSG:4978", "\"EPSG:4978\" (WGS 84) is geocentric"},
      {"--t-srs", "EPSG:5703", "\"EPSG:5703\" (NAVD88 height) is a vertical system only"},
      {"--t-srs", "EPSG:4326+5703",
       "\"EPSG:4326+5703\" (WGS 84 + NAVD88 height) is compound: elevations are written as the DEM holds them, not "
       "moved to another vertical datum (that needs a geoid model), so give its horizontal system alone (EPSG:4326)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> args = {"export", dem, c.option, c.text, "-o", out};
    if (std::string(c.option) == "--s-srs")
      args.insert(args.end(), {"--rect", "-180", "-90", "180", "90"});
    else
      args.insert(args.end(), {"--rect", "0", "0", "9999999", "9999999"});
    CliRun run = cli(args);
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, std::string("tarnwick-cli: ").size() + std::strlen(c.option) + 2 + c.refusal.size()),
              std::string("tarnwick-cli: ") + c.option + ": " + c.refusal)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Coordinates, EveryBadInputIsNamedWithStatusOne) {
  std::string dem = utmDem().write(fixture::tempPath("bad.dem"));
  std::string nad27 = utmDem(1).write(fixture::tempPath("nad27.dem"));
  std::string none = metricDem(500000, 4000000, 501170, 4008970).profile(500000, 4000000, {1, 2, 3}).write(
      fixture::tempPath("none.dem"));
  std::string out = fixture::tempPath("bad.csv");
  auto [lon, lat] = lonLatOf(20, 150);
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{none, "--t-srs", "EPSG:4326"},
       "tarnwick-cli: " + none + ": no coordinate system: the planimetric reference system is 0, not UTM (1) or State "
       "Plane (2)\n"},
      {{dem, nad27, "--t-srs", "EPSG:4326"}, ""},  // said below: two systems
      // NAD27 to NAD83 is a shift by grid alone; Debian's proj-data has not the grid.
      {{nad27, "--t-srs", "EPSG:4269"}, ""},
      // The far side of the earth: no point of the DEM can be put there.
      {{dem, "--t-srs", "+proj=ortho +lat_0=-36 +lon_0=57"}, ""},
  };
  for (Case& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--rect", "0", "0", "9999999", "9999999", "-o", out});
    CliRun run = cli(args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    if (!c.said.empty()) {
      EXPECT_EQ(run.err, c.said);
    }
    EXPECT_EQ(run.out, "");
  }
  CliRun run = cli({"export", dem, nad27, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326", "-o", out});
  EXPECT_NE(run.err.find("are in different coordinate systems (EPSG:32610 (WGS 84 / UTM zone 10N) and EPSG:26710 "
                         "(NAD27 / UTM zone 10N))"),
            std::string::npos)
      << run.err;
  run = cli({"export", nad27, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4269", "-o", out});
  EXPECT_NE(run.err.find("needs the grid us_noaa_conus.tif, which is not installed"), std::string::npos) << run.err;
  run = cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "+proj=ortho +lat_0=-36 +lon_0=57",
             "-o", out});
  EXPECT_NE(run.err.find("tarnwick-cli: the point at x 500000.000, y 4000000.000 cannot be transformed: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("; " + out + " left as it was (the 0 points before it not kept)"), std::string::npos)
      << run.err;

  // Longitude and latitude given as ground units: outside the DEM, so a hint.
  for (auto selection : std::vector<std::vector<std::string>>{{"--rect", "-123.01", "36.1", "-122.9", "36.2"},
                                                              {"--circle", text(lon), text(lat), "1000"}}) {
    std::vector<std::string> args = {"export", dem, "-o", out};
    args.insert(args.end(), selection.begin(), selection.end());
    run = cli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tarnwick-cli: the selection lies outside every DEM, and its values look like longitude and "
                       "latitude: to select in them, give --s-srs EPSG:4326\n");
  }
  // A single DEM whose profiles are out of order (on its grid) is no bad
  // input: the window's walk writes it, in its file's order, in another
  // system too.
  std::string offGrid = utmDem().profile(498980, 4000000, {1, 2, 3}).write(fixture::tempPath("off-grid.dem"));
  for (const char* threads : {"1", "2"}) {
    run = cli({"export", offGrid, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326", "--threads",
               threads, "-o", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "12003 points written to " + out + "\n");
    std::vector<Point> points = readPoints(out);
    ASSERT_EQ(points.size(), 12003u);
    EXPECT_LT(points.back().x, -123.01);  // the last profile, a kilometre west of the first
    EXPECT_EQ(points.back().z, 3);
  }
  // Dragged pixels have no system.
  EXPECT_EQ(cli({"export", dem, "--drag-rect", "100", "100", "200", "200", "--t-srs", "EPSG:4326", "-o", out}).status, 2);
}

TEST(Coordinates, TransformedTextsAreToCharsOfPROJsValues) {
  // Each placement: a DEM of 5 profiles of 20 posts from (x, y) in a system
  // of its header, written in a target system. Negative values must round
  // down (to the nearest, as to_chars does, not towards zero) and a value
  // below one keeps its leading zero.
  struct Placement {
    const char* name;
    int zone, datum;
    double x, y;
    const char* demSystem;
    const char* target;
    int decimals;
  } placements[] = {
      {"east of the central meridian", 10, 3, 500030, 4000000, "EPSG:32610", "EPSG:4326", 9},
      {"west of the central meridian", 10, 3, 470000, 4000000, "EPSG:32610", "EPSG:4326", 9},
      {"southern hemisphere, east", -33, 3, 610000, 6100000, "EPSG:32733", "EPSG:4326", 9},
      {"north of the equator, in the east", 31, 3, 430000, 55000, "EPSG:32631", "EPSG:4326", 9},
      {"north of the equator, in the west", 18, 3, 300000, 10000, "EPSG:32618", "EPSG:4326", 9},
      {"State Plane in metres", 10, 4, 620000, 4100000, "EPSG:26910", "EPSG:26943", 3},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    fixture::DemFile dem = metricDem(p.x, p.y, p.x + 120, p.y + 570);
    dem.planimetric(1).zone(p.zone).horizontalDatum(p.datum).elevationRange(0, 1000);
    for (int c = 0; c < 5; ++c) {
      std::vector<int> values;
      for (int r = 0; r < 20; ++r) values.push_back(c * 20 + r);
      dem.profile(p.x + 30 * c, p.y, values);
    }
    std::string path = dem.write(fixture::tempPath("placed.dem"));
    std::string plain = fixture::tempPath("plain.csv"), out = fixture::tempPath("placed.csv");
    ASSERT_EQ(cli({"export", path, "--rect", "-99999999", "-99999999", "99999999", "99999999", "--threads", "1", "-o",
                   plain})
                  .status,
              0);
    std::string why;
    auto transform = PointTransform::create(named(p.demSystem), named(p.target), LonLatBox{}, why);
    ASSERT_TRUE(transform) << why;
    std::string expected;
    std::istringstream lines(slurp(plain));
    std::string line;
    while (std::getline(lines, line)) {
      double x = 0, y = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &x, &y), 2) << line;
      ASSERT_EQ(transform->forward(&x, &y, 1), 1u);
      char text[64];
      expected.append(text, std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, p.decimals).ptr);
      expected += ',';
      expected.append(text, std::to_chars(text, text + sizeof text, y, std::chars_format::fixed, p.decimals).ptr);
      expected += line.substr(line.rfind(',')) + "\n";
    }
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 100);
    for (const char* threads : {"1", "2"}) {
      CliRun run = cli({"export", path, "--rect", "-99999999", "-99999999", "99999999", "99999999", "--t-srs", p.target,
                        "--threads", threads, "-o", out});
      ASSERT_EQ(run.status, 0) << run.err;
      std::string got = slurp(out);
      EXPECT_TRUE(got == expected) << threads << " threads: " << firstDifference(got, expected);
    }
  }
}

TEST(Coordinates, PolygonsAndCirclesNamedInAnotherSystem) {
  std::string dem = utmDem().write(fixture::tempPath("named.dem"));
  std::string out = fixture::tempPath("named.csv");
  // A GeoJSON polygon whose crs names a projected system is read in that
  // system, whatever the output's: a 400 m box in the DEM's own UTM selects
  // the posts the same --rect does.
  std::string json = writeBytes(fixture::tempPath("utm-box.geojson"),
                                "{\"type\": \"Polygon\", \"crs\": {\"type\": \"name\", \"properties\": {\"name\": "
                                "\"EPSG:32610\"}}, \"coordinates\": [[[500095, 4000095], [500495, 4000095], "
                                "[500495, 4000495], [500095, 4000495], [500095, 4000095]]]}");
  CliRun run = cli({"export", dem, "--polygon", json, "--t-srs", "EPSG:4326", "--threads", "2", "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "169 points written to " + out + "\n");  // 13 x 13 posts

  // A circle of 100 km whose edge crosses a DEM of posts 30 m across and 1 m
  // along, where grid north and true north part most: the posts between the
  // outline's points, beyond their box, are within the circle too.
  fixture::DemFile fine = metricDem(606000, 4084500, 607170, 4084799, 1);
  fine.planimetric(1).zone(10).horizontalDatum(3).elevationRange(0, 1000);
  for (int c = 0; c < 40; ++c) fine.profile(606000 + 30 * c, 4084500, std::vector<int>(300, c));
  std::string finePath = fine.write(fixture::tempPath("fine.dem"));
  std::string all = fixture::tempPath("fine-all.csv");
  ASSERT_EQ(cli({"export", finePath, "--rect", "0", "0", "9999999", "9999999", "--t-srs", "EPSG:4326", "-o", all}).status,
            0);
  std::string why;
  std::optional<Geodesic> geodesic = Geodesic::of(named("EPSG:4326"), why);
  std::string expected;
  for (const Point& p : readPoints(all))
    if (geodesic->distance(-121.81, 36, p.x, p.y) <= 100000) expected += text(p.x) + "," + text(p.y) + "\n";
  for (const char* threads : {"1", "2"}) {
    run = cli({"export", finePath, "--circle", "-121.81", "36", "100000", "--s-srs", "EPSG:4326", "--t-srs",
               "EPSG:4326", "--threads", threads, "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string got;
    for (const Point& p : readPoints(out)) got += text(p.x) + "," + text(p.y) + "\n";
    EXPECT_TRUE(got == expected) << threads << " threads: " << firstDifference(got, expected);
  }
  EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 100);
  EXPECT_LT(std::count(expected.begin(), expected.end(), '\n'), 40 * 300);
}

TEST(Coordinates, GeoJsonIsLongitudeAndLatitudeInEveryCommand) {
  std::string dem = utmDem().write(fixture::tempPath("geojson.dem"));
  auto [west, south] = lonLatOf(5.5, 40.5);
  auto [east, north] = lonLatOf(30.5, 250.5);
  std::string json = geoJsonBox("lonlat.geojson", west, south, east, north);
  std::string ground = fixture::tempPath("geojson-ground.csv"), lonlat = fixture::tempPath("geojson-lonlat.csv");
  CliRun plain = cli({"export", dem, "--polygon", json, "-o", ground});
  ASSERT_EQ(plain.status, 0) << plain.err;
  CliRun transformed = cli({"export", dem, "--polygon", json, "--t-srs", "EPSG:4326", "-o", lonlat});
  ASSERT_EQ(transformed.status, 0) << transformed.err;
  EXPECT_EQ(plain.out.substr(0, plain.out.find(' ')), transformed.out.substr(0, transformed.out.find(' ')));
  EXPECT_GT(readPoints(ground).size(), 4000u);
  // The same posts: the ground export's, in longitude and latitude, are the other's.
  std::string why;
  auto toLonLat = PointTransform::create(named("EPSG:32610"), named("EPSG:4326"), LonLatBox{}, why);
  std::vector<Point> a = readPoints(ground), b = readPoints(lonlat);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); i += 97) {
    double x = a[i].x, y = a[i].y;
    toLonLat->forward(&x, &y, 1);
    EXPECT_NEAR(x, b[i].x, 1e-8);
    EXPECT_NEAR(y, b[i].y, 1e-8);
  }
  // Over a DEM that names no system it cannot be placed.
  std::string none = metricDem(500000, 4000000, 501170, 4008970).profile(500000, 4000000, {1, 2, 3}).write(
      fixture::tempPath("no-system.dem"));
  CliRun refused = cli({"export", none, "--polygon", json, "-o", ground});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("a GeoJSON polygon is in longitude and latitude"), std::string::npos) << refused.err;
}

namespace {

// Three profiles of three posts from (x, y) in UTM zone `zone` on `datum`.
std::string placedDem(const std::string& name, int zone, int datum, double x, double y) {
  fixture::DemFile dem = metricDem(x, y, x + 60, y + 60);
  dem.planimetric(1).zone(zone).horizontalDatum(datum).elevationRange(0, 1000);
  for (int c = 0; c < 3; ++c) dem.profile(x + 30 * c, y, {1, 2, 3});
  return dem.write(fixture::tempPath(name));
}

}  // namespace

TEST(Coordinates, EveryDatumShiftIsJudgedByOneRule) {
  // Colorado, where PROJ knows NADCON grids Debian does not ship.
  std::string nad27 = placedDem("colorado-nad27.dem", 13, 1, 500000, 4400000);
  std::string nad83 = placedDem("colorado-nad83.dem", 13, 4, 500000, 4400000);
  std::string wgs84 = placedDem("colorado-wgs84.dem", 13, 3, 500000, 4400000);
  std::string out = fixture::tempPath("judged.csv");
  struct Case {
    std::string dem, target;
    bool refused;         // without --allow-fallback
    std::string said;     // on standard error when taken
    double accuracy;      // of what is taken (-1 unknown)
  } cases[] = {
      // NAD27 to WGS 84 however spelt: 7 m at best without the grid that gives 2.
      {nad27, "EPSG:4326", true, "good to about 7 m; the grid", 7},
      {nad27, "EPSG:32613", true, "good to about 7 m; the grid", 7},
      {nad27, "EPSG:4269", true, "good to about 11 m; the grid", 11},
      // The shift everyone uses: 4 m, said, not refused.
      {nad83, "EPSG:4326", false, "good to about 4 m", 4},
      // A datum given by a bare +towgs84: nothing known of its accuracy.
      {nad83, "+proj=longlat +ellps=GRS80 +towgs84=0,0,0 +type=crs", true, "good to no known accuracy", -1},
      // No datum shift at all: exact, nothing said.
      {wgs84, "EPSG:4326", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dem + " to " + c.target);
    for (bool fallback : {false, true}) {
      std::vector<std::string> args = {"export", c.dem, "--rect", "0", "0", "9999999", "9999999", "--t-srs", c.target,
                                       "--json", "-o", out};
      if (fallback) args.push_back("--allow-fallback");
      CliRun run = cli(args);
      if (c.refused && !fallback) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("--allow-fallback"), std::string::npos) << run.err;
        if (c.accuracy > 0) {
          EXPECT_NE(run.err.find(" needs the grid"), std::string::npos) << run.err;  // or grids
          EXPECT_NE(run.err.find("(projsync --file "), std::string::npos) << run.err;
          EXPECT_NE(run.err.find("PROJ_NETWORK=ON"), std::string::npos) << run.err;
        }
        continue;
      }
      ASSERT_EQ(run.status, 0) << run.err;
      if (c.said.empty())
        EXPECT_EQ(run.err, "");
      else
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
      nlohmann::json j = nlohmann::json::parse(run.out);
      EXPECT_EQ(j["transformation"]["accuracy"], c.accuracy < 0 ? nlohmann::json() : nlohmann::json(c.accuracy));
    }
  }
  // A GeoJSON polygon is longitude and latitude as GeoJSON defines them
  // (OGC:CRS84, longitude first): the same rule judges its shift, and the
  // refusal names the polygon's system as such.
  std::string json = writeBytes(fixture::tempPath("colorado.geojson"),
                                "{\"type\": \"Polygon\", \"coordinates\": [[[-105.01,39.74],[-104.99,39.74],"
                                "[-104.99,39.76],[-105.01,39.76],[-105.01,39.74]]]}");
  CliRun run = cli({"export", nad27, "--polygon", json, "-o", out});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("OGC:CRS84"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("EPSG:4326"), std::string::npos) << run.err;
}

#if !defined(_WIN32)
TEST(Coordinates, AGridThatIsInstalledIsUsed) {
  // Hesse, on WGS 84, to Gauss-Krueger on DHDN: Debian ships BETA2007.gsb
  // (1 m); without it PROJ's best is a Helmert shift of 3 m, said.
  std::string dem = placedDem("hesse.dem", 32, 3, 500000, 5550000);
  std::string data = fixture::tempPath("proj-data");
  std::filesystem::create_directories(data);
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/proj"))
    if (entry.path().filename() != "BETA2007.gsb")
      std::filesystem::create_symlink(entry.path(), data + "/" + entry.path().filename().string());
  std::string out = fixture::tempPath("hesse.csv"), said = fixture::tempPath("hesse.err");
  std::string command = std::string(TARNWICK_CLI) + " export " + dem + " --rect 0 0 9999999 9999999 --t-srs EPSG:31467 --json -o " + out;
  ASSERT_EQ(std::system((command + " > " + said + ".json 2> " + said).c_str()), 0);
  EXPECT_EQ(slurp(said), "");
  EXPECT_EQ(nlohmann::json::parse(slurp(said + ".json"))["transformation"]["accuracy"], 1.0);
  ASSERT_EQ(std::system(("PROJ_DATA=" + data + " " + command + " > " + said + ".json 2> " + said).c_str()), 0);
  EXPECT_NE(slurp(said).find("good to about 3 m; the grid de_adv_BETA2007.tif, not installed, would give 1 m"),
            std::string::npos)
      << slurp(said);
  EXPECT_EQ(nlohmann::json::parse(slurp(said + ".json"))["transformation"]["accuracy"], 3.0);
}
#endif

// A selection that cannot hold a post is refused alike, whatever its kind
// and system: a rectangle, circle, WKT or GeoJSON polygon that meets no DEM
// (status 1, the output keeps what it held, the DEMs' extent said), GeoJSON
// whose positions are no longitude and latitude (latitude first), and
// bounds that enclose nothing (a usage error). --all is the whole extent.
TEST(Coordinates, SelectionsThatCannotMatchAreRefusedAlike) {
  std::string dem = utmDem().write(fixture::tempPath("match.dem"));
  auto [west, south] = lonLatOf(5.5, 40.5);
  auto [east, north] = lonLatOf(30.5, 250.5);
  std::string far = geoJsonBox("far.geojson", west + 3, south, east + 3, north);
  std::string swapped = geoJsonBox("swapped.geojson", south, west, north, east);
  std::string wkt = writeBytes(fixture::tempPath("far.wkt"), "POLYGON((1000 1000, 2000 1000, 2000 2000, 1000 1000))");
  struct Case {
    std::vector<std::string> selection;
    int status;
    std::string said;
  } cases[] = {
      {{"--polygon", far}, 1, "the selection lies outside every DEM (its extent in longitude and latitude: -123 to -122.98"},
      {{"--rect", text(west + 3), text(south), text(east + 3), text(north), "--s-srs", "EPSG:4326"}, 1,
       "the selection lies outside every DEM (its extent in longitude and latitude: "},
      {{"--polygon", swapped}, 1, swapped + ": its positions are no longitude and latitude (longitude "},
      {{"--polygon", wkt}, 1, "the selection (x 1000 to 2000, y 1000 to 2000) lies outside every DEM (its extent: x "},
      {{"--rect", "1000", "1000", "2000", "2000"}, 1,
       "the selection (x 1000 to 2000, y 1000 to 2000) lies outside every DEM (its extent: x "},
      {{"--circle", "1000", "1000", "10"}, 1, "the selection (x 990 to 1010, y 990 to 1010) lies outside every DEM"},
      {{"--rect", "500100", "4000100", "500000", "4000000"}, 2, "--rect: MINX MINY MAXX MAXY, each minimum at most"},
      {{"--circle", "500100", "4000100", "0"}, 2, "--circle: the radius must be above 0, not 0"},
      {{"--circle", "500100", "4000100", "-5"}, 2, "--circle: the radius must be above 0, not -5"},
  };
  std::string out = writeBytes(fixture::tempPath("held.csv"), "what it held\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection[1]);
    std::vector<std::string> args = {"export", dem};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    args.insert(args.end(), {"-o", out});
    CliRun run = cli(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find("tarnwick-cli: " + c.said), std::string::npos) << run.err;
    EXPECT_EQ(slurp(out), "what it held\n");
  }
  std::string all = fixture::tempPath("all.csv"), whole = fixture::tempPath("whole.csv");
  ASSERT_EQ(cli({"export", dem, "--all", "-o", all}).status, 0);
  ASSERT_EQ(cli({"export", dem, "--rect", "0", "0", "9999999", "9999999", "-o", whole}).status, 0);
  EXPECT_TRUE(slurp(all) == slurp(whole));
  EXPECT_EQ(cli({"export", dem, "--all", "--s-srs", "EPSG:4326", "-o", all}).status, 2);
}

// The grid a refusal names is one whose operation's area of use holds the
// DEM: NADCON's conterminous grid for NAD27 quads in Colorado (at 40
// degrees north, where Canada's area of use begins) and New Mexico. In
// Washington Canada's box reaches over the quad: its grid is named first by
// accuracy, and the one that covers the quad beside it.
TEST(Coordinates, TheGridNamedCoversTheDem) {
  struct Case {
    const char* where;
    int zone;
    double x, y;
    bool canadasBoxToo;
  } cases[] = {{"Colorado, 39.9 to 40 degrees north", 13, 457260, 4427560, false},
               {"New Mexico", 13, 350000, 3890000, false},
               {"Washington", 10, 550000, 5185000, true}};
  std::string out = fixture::tempPath("covered.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::string dem = placedDem("quad-nad27.dem", c.zone, 1, c.x, c.y);
    for (const char* target : {"EPSG:4269", "EPSG:4326"}) {
      SCOPED_TRACE(target);
      CliRun run = cli({"export", dem, "--all", "--t-srs", target, "-o", out});
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("us_noaa_conus.tif"), std::string::npos) << run.err;
      if (!c.canadasBoxToo) {
        EXPECT_EQ(run.err.find("ca_nrc_"), std::string::npos) << run.err;
      }
    }
  }
#if !defined(_WIN32)
  // PROJ told it may fetch grids, where nothing answers (a closed port of
  // this machine): a grid it cannot fetch is missing all the same.
  ::setenv("PROJ_NETWORK", "ON", 1);
  ::setenv("PROJ_NETWORK_ENDPOINT", "http://127.0.0.1:9", 1);
  std::string dem = placedDem("fetch-nad27.dem", 10, 1, 550000, 5185000);
  CliRun run = cli({"export", dem, "--all", "--t-srs", "EPSG:4269", "-o", out});
  ::unsetenv("PROJ_NETWORK");
  ::unsetenv("PROJ_NETWORK_ENDPOINT");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("needs the grid us_noaa_conus.tif, which is not installed"), std::string::npos) << run.err;
#endif
}

// One operation for one pair of systems: a GeoJSON polygon (OGC:CRS84) is
// brought to a NAD83 DEM by the operation --t-srs EPSG:4326 writes with, so
// every point written in longitude and latitude lies inside the polygon that
// selected it, and as many as a selection in the DEM's own units finds.
TEST(Coordinates, APolygonAndItsPointsShareOneOperation) {
  std::string dem = utmDem(4).write(fixture::tempPath("nad83-box.dem"));
  // Edges 0.6 m from columns and rows of posts: the two operations PROJ
  // offers here differ by about a metre.
  auto [west, south] = lonLatOf(5.02, 40.02);
  auto [east, north] = lonLatOf(30.98, 250.98);
  std::string json = geoJsonBox("nad83-box.geojson", west, south, east, north);
  std::string lonlat = fixture::tempPath("nad83-box.csv"), ground = fixture::tempPath("nad83-ground.csv");
  CliRun run = cli({"export", dem, "--polygon", json, "--t-srs", "EPSG:4326", "-o", lonlat});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<Point> points = readPoints(lonlat);
  ASSERT_GT(points.size(), 4000u);
  for (const Point& p : points) {
    ASSERT_TRUE(p.x >= west - 1e-9 && p.x <= east + 1e-9 && p.y >= south - 1e-9 && p.y <= north + 1e-9)
        << p.x << " " << p.y;
  }
  ASSERT_EQ(cli({"export", dem, "--polygon", json, "-o", ground}).status, 0);
  EXPECT_EQ(readPoints(ground).size(), points.size());
}

// --json names the units x and y are written in, and the system they are in.
TEST(Coordinates, JsonNamesTheUnitsAndTheSystemWritten) {
  std::string dem = utmDem(4).write(fixture::tempPath("units.dem"));
  struct Case {
    const char* target;
    const char* unit;
  } cases[] = {{"EPSG:26913", "metres"}, {"EPSG:2285", "US survey feet"}, {"EPSG:4326", "degrees"}};
  for (const Case& c : cases) {
    CliRun run = cli({"export", dem, "--rect", "500000", "4000000", "500100", "4000100", "--t-srs", c.target, "--json",
                      "--allow-fallback", "-o", fixture::tempPath("units.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json units = nlohmann::json::parse(run.out)["units"];
    EXPECT_EQ(units, (nlohmann::json{{"x", c.unit}, {"y", c.unit}, {"z", "metres"}, {"system", c.target}}));
  }
}

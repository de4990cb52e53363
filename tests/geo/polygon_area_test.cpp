// Exports by polygon: the posts written are exactly those GEOS's own
// predicate puts inside or on the polygon (holes outside, edges and vertices
// inside), whether it comes as WKT or GeoJSON; a square equals the same
// rectangle; every kind of bad polygon file is refused with GEOS's reason.
#include <geos_c.h>

#include <set>
#include <sstream>

#include "cli/cli_run.h"
#include "test_support.h"

namespace {

using Posts = std::set<std::pair<long, long>>;

// 31 x 31 posts 10 m apart from (500000, 4000000): vertices and edges of the
// polygons below fall on posts.
std::string gridDem() {
  // The grid has 31 profiles, c = 0..30, at x = 500000 + 10c. Each starts at y = 4000000 and holds
  // 31 values reaching 4000300. Every value in profile c is c, so an exported elevation also names
  // its column.
  fixture::DemFile dem = metricDem(500000, 4000000, 500300, 4000300, 10);
  dem.resolution(10, 10, 1).elevationRange(0, 100).planimetric(1).zone(10).horizontalDatum(3);
  for (int c = 0; c <= 30; ++c) dem.profile(500000 + 10 * c, 4000000, std::vector<int>(31, c));
  return dem.write(fixture::tempPath("polygon-grid.dem"));
}

// Each output line is read as "x,y" followed by the rest of the line. Each number is followed by
// one separator character, and the rest is dropped. The first line that does not begin this way
// ends the reading. A set ignores order and duplicates, so only which posts were written is
// compared.
Posts postsOf(const std::string& path) {
  Posts posts;
  std::istringstream lines(slurp(path));
  long x = 0, y = 0;
  char comma = 0;
  std::string rest;
  while (lines >> x >> comma >> y >> comma && std::getline(lines, rest)) posts.insert({x, y});
  return posts;
}

// The posts GEOS covers with the polygon of `wkt`: a library call per post,
// as the writer must not do.
Posts coveredPosts(const std::string& wkt) {
  // GEOS is used through a reentrant context. Every object made from it is destroyed, newest
  // first, before the context is finished.
  GEOSContextHandle_t c = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(c);
  GEOSGeometry* polygon = GEOSWKTReader_read_r(c, reader, wkt.c_str());
  // The polygon is prepared once, so that the 961 point tests below run against the prepared form.
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(c, polygon);
  Posts posts;
  // These are the same 31 x 31 posts gridDem writes, with x in the outer loop and y in the inner
  // one.
  for (long x = 500000; x <= 500300; x += 10)
    for (long y = 4000000; y <= 4000300; y += 10) {
      GEOSGeometry* point = GEOSGeom_createPointFromXY_r(c, double(x), double(y));
      // Covers, not Contains, so posts on an edge or a vertex count as inside. The predicate
      // returns 1 for true, and only 1 adds the post.
      if (GEOSPreparedCovers_r(c, prepared, point) == 1) posts.insert({x, y});
      GEOSGeom_destroy_r(c, point);
    }
  GEOSPreparedGeom_destroy_r(c, prepared);
  GEOSGeom_destroy_r(c, polygon);
  GEOSWKTReader_destroy_r(c, reader);
  GEOS_finish_r(c);
  return posts;
}

// The polygon text is written to a file named `name`. The CLI export runs on it with status 0
// expected, and the posts it wrote are returned.
Posts exportPolygon(const std::string& dem, const std::string& content, const std::string& name) {
  std::string polygon = writeBytes(fixture::tempPath(name), content), out = fixture::tempPath(name + ".csv");
  CliRun run = cli({"export", dem, "--polygon", polygon, "-o", out});
  EXPECT_EQ(run.status, 0) << run.err;
  return postsOf(out);
}

}  // namespace

// The square's corners lie on posts. Along x, (500200 - 500040) / 10 + 1 = 17 posts, and along y,
// (4000170 - 4000050) / 10 + 1 = 13. That gives 221 posts when both edges are kept.
TEST(PolygonExport, ASquareEqualsTheRectangle) {
  std::string dem = gridDem(), rect = fixture::tempPath("square-rect.csv"), square = fixture::tempPath("square.csv");
  std::string polygon = writeBytes(fixture::tempPath("square.wkt"),
                                   "POLYGON((500040 4000050, 500200 4000050, 500200 4000170, 500040 4000170, "
                                   "500040 4000050))");
  ASSERT_EQ(cli({"export", dem, "--rect", "500040", "4000050", "500200", "4000170", "-o", rect}).status, 0);
  ASSERT_EQ(cli({"export", dem, "--polygon", polygon, "-o", square}).status, 0);
  // Whole files are compared, not post sets, so the polygon path must match the rectangle byte for
  // byte, order and formatting included.
  EXPECT_EQ(slurp(square), slurp(rect));
  EXPECT_EQ(postsOf(square).size(), 17u * 13u);  // its edges and corners included
}

// GEOS, asked about the WKT, gives the expected posts. The export reads `content` instead when one
// is given: a GeoJSON encoding of the same area. In the collection case the two overlapping
// rectangles have, as their union, exactly the outline in the WKT.
TEST(PolygonExport, PostsAreThoseGeosCovers) {
  std::string dem = gridDem();
  struct Case {
    const char* name;
    std::string wkt;      // what GEOS is asked about
    std::string content;  // the file the export reads (the WKT itself unless given)
  } cases[] = {
      {"concave, edges through posts at 45 degrees",
       "POLYGON((500020 4000020, 500250 4000020, 500250 4000250, 500150 4000120, 500060 4000210, 500020 4000020))", ""},
      {"a hole, its edges on posts",
       "POLYGON((500010 4000010, 500290 4000010, 500290 4000290, 500010 4000290, 500010 4000010),"
       "(500100 4000100, 500200 4000100, 500200 4000200, 500100 4000200, 500100 4000100))",
       ""},
      {"a multipolygon of two parts",
       "MULTIPOLYGON(((500000 4000000, 500090 4000000, 500000 4000090, 500000 4000000)),"
       "((500200 4000200, 500300 4000200, 500300 4000300, 500200 4000200)))",
       ""},
      {"off the posts, slanted",
       "POLYGON((500003.5 4000007.25, 500297 4000031, 500211.1 4000288.8, 500033 4000199, 500003.5 4000007.25))", ""},
      {"a GeoJSON feature collection in the DEM's system (its crs), their union",
       "POLYGON((500050 4000050, 500150 4000050, 500150 4000150, 500200 4000150, 500200 4000200, 500050 4000200, "
       "500050 4000050))",
       R"({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "EPSG:32610"}}, "features": [
           {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates":
             [[[500050, 4000050], [500150, 4000050], [500150, 4000200], [500050, 4000200], [500050, 4000050]]]}},
           {"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates":
             [[[500100, 4000150], [500200, 4000150], [500200, 4000200], [500100, 4000200], [500100, 4000150]]]}}]})"},
      {"a GeoJSON geometry in the DEM's system (its crs)",
       "POLYGON((500100 4000000, 500300 4000200, 500100 4000300, 500100 4000000))",
       R"({"type": "Polygon", "crs": {"type": "name", "properties": {"name": "EPSG:32610"}},
           "coordinates": [[[500100, 4000000], [500300, 4000200], [500100, 4000300],
           [500100, 4000000]]]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Posts expected = coveredPosts(c.wkt);
    // Without this guard, an export that writes nothing would pass whenever GEOS also found
    // nothing.
    ASSERT_FALSE(expected.empty());
    // Every case is written under the same name, "case.txt", WKT and GeoJSON alike. The reader
    // therefore has to tell the two apart by their content.
    EXPECT_EQ(exportPolygon(dem, c.content.empty() ? c.wkt : c.content, "case.txt"), expected);
  }
}

// Each bad file must end the export with status 1 and exactly one line on stderr. That line names
// the polygon file's path and contains the expected reason. A path never written is then checked
// for its own message.
TEST(PolygonExport, BadPolygonFilesAreRefusedWithTheReason) {
  std::string dem = gridDem(), out = fixture::tempPath("bad-polygon.csv");
  struct Case {
    const char* content;
    const char* said;
  } cases[] = {
      {"POLYGON((0 0, 10 0, 10 10, 0 10))", "do not form a closed linestring"},
      {"POLYGON((0 0, 10 10, 10 0, 0 10, 0 0))", "invalid polygon: Self-intersection"},
      {"POLYGON((0 0, 10 0, 10 10, 0 10, 0 0),(20 20, 21 20, 21 21, 20 20))", "invalid polygon: Hole lies outside"},
      {"POLYGON EMPTY", "empty polygon"},
      {"POLYGON((0 0, 10 0, 10 NaN, 0 0))", "not a finite number"},
      {"POLYGON((0 0, 10 0, 10 inf, 0 0))", "not a finite number"},
      {"POLYGON((0 0, 10, 10 10, 0 0))", "cannot be read as GeoJSON or WKT"},
      {R"({"type": "Polygon", "coordinates": [[[0, 0], [10, 0], [10], [0, 0]]]})", "cannot be read as GeoJSON or WKT"},
      {"LINESTRING(0 0, 1 1)", "something other than polygons"},
      {R"({"type": "Point", "coordinates": [1, 2]})", "something other than polygons"},
      // GEOS's own GeoJSON reader crashes on a position without coordinates.
      {R"({"type": "Polygon", "coordinates": [[[0, 0], [], [10, 10], [0, 0]]]})", "without coordinates"},
      {R"({"type": "Polygon", "coordinates": [[]]})", "without coordinates"},
      {R"({"type": "Polygon", "coordinates": [[[0, 0], [10, 0], [10, 10], [0, 0]]] )", "not valid JSON"},
      {"", "cannot be read as GeoJSON or WKT"},
      {"a parcel, drawn by hand", "cannot be read as GeoJSON or WKT"},
  };
  for (const Case& c : cases) {
    // The same path is rewritten for every case, so each run reads only that case's content.
    std::string polygon = writeBytes(fixture::tempPath("bad.polygon"), c.content);
    CliRun run = cli({"export", dem, "--polygon", polygon, "-o", out});
    EXPECT_EQ(run.status, 1) << c.content;
    EXPECT_NE(run.err.find("The polygon file " + polygon), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // Exactly one newline: the message is a single line, with no second sentence or trace after
    // it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;  // one sentence
  }
  // The path is made but never written, so opening it must fail.
  CliRun missing = cli({"export", dem, "--polygon", fixture::tempPath("no-such.wkt"), "-o", out});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos);
}

/*
 * Reads a polygon file's text with GEOS, as GeoJSON when its first non-blank character is '{' and
 * as WKT otherwise. It refuses the file unless every part is a finite, non-empty, valid polygon,
 * unions several parts, and keeps only the rings' points. The Geos helper owns the context and
 * every geometry it reads or makes, so all GEOS objects are freed when parse returns. Queries then
 * go a column at a time: beginColumn(x) builds the sorted, disjoint closed y ranges inside along
 * the vertical line at x, and contains(y) searches them, so beginColumn must come first for each
 * x.
 */
#include "geo/polygon_area.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#if defined(TARNWICK_GEOS)
#include <geos_c.h>

#include <nlohmann/json.hpp>
#endif

namespace {

// Strips any run of trailing periods, spaces and newlines, then adds exactly one period, so a GEOS
// message ending in ".\n" still closes the error with a single period.
std::string sentence(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text + ".";
}

}  // namespace

#if defined(TARNWICK_GEOS)

namespace {

// One GEOS context for one reading: its error messages are caught here, and
// everything it made is destroyed with it.
class Geos {
 public:
  // The handler gets `this` and writes into message_, which is why the object cannot be copied or
  // assigned; each GEOS call's error replaces the previous one.
  Geos() : context_(GEOS_init_r()) { GEOSContext_setErrorMessageHandler_r(context_, &Geos::caught, this); }
  ~Geos() {
    // Geometries are destroyed before the context is finished, since they belong to it.
    for (GEOSGeometry* g : owned_) GEOSGeom_destroy_r(context_, g);
    GEOS_finish_r(context_);
  }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSContextHandle_t context() const { return context_; }
  GEOSGeometry* own(GEOSGeometry* g) {
    // Null is not recorded, so a failed read or union adds nothing to destroy.
    if (g) owned_.push_back(g);
    return g;
  }
  const std::string& message() const { return message_; }

  GEOSGeometry* read(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text[start] == '{') {
      if (!positionsHaveCoordinates(text)) return nullptr;
      GEOSGeoJSONReader* reader = GEOSGeoJSONReader_create_r(context_);
      GEOSGeometry* g = GEOSGeoJSONReader_readGeometry_r(context_, reader, text.c_str());
      GEOSGeoJSONReader_destroy_r(context_, reader);
      return own(g);
    }
    GEOSWKTReader* reader = GEOSWKTReader_create_r(context_);
    GEOSGeometry* g = GEOSWKTReader_read_r(context_, reader, text.c_str());
    GEOSWKTReader_destroy_r(context_, reader);
    return own(g);
  }

  // Why `g` is not valid, empty when it is.
  std::string invalidity(const GEOSGeometry* g) {
    // GEOSisValid_r gives 1 for valid, 0 for invalid and 2 on an exception; either of the last two
    // asks for a reason, falling back on the last caught message when GEOS gives none.
    if (GEOSisValid_r(context_, g) == 1) return "";
    char* reason = GEOSisValidReason_r(context_, g);
    std::string text = reason ? reason : message_;
    if (reason) GEOSFree_r(context_, reason);
    return text;
  }

 private:
  static void caught(const char* message, void* self) { static_cast<Geos*>(self)->message_ = message; }

  // GEOS 3.11's GeoJSON reader dereferences a position without coordinates
  // ("[]") and crashes: such a file is refused before it reaches GEOS.
  bool positionsHaveCoordinates(const std::string& text) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
      message_ = "ParseException: not valid JSON";
      return false;
    }
    bool ok = true;
    // Once under a "coordinates" key the flag stays set through every nested array, so
    // {"coordinates":[[[0,0],[]]]} is refused at the inner []; keys anywhere else reset it.
    std::function<void(const nlohmann::json&, bool)> visit = [&](const nlohmann::json& j, bool inCoordinates) {
      if (!ok) return;
      if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) visit(it.value(), it.key() == "coordinates");
      } else if (j.is_array()) {
        for (const nlohmann::json& element : j) {
          if (inCoordinates && element.is_array() && element.empty()) {
            ok = false;
            message_ = "ParseException: a position or ring without coordinates";
            return;
          }
          visit(element, inCoordinates);
        }
      }
    };
    visit(document, false);
    return ok;
  }
  GEOSContextHandle_t context_;
  std::vector<GEOSGeometry*> owned_;
  std::string message_;
};

// Appends each coordinate's x and y to `out`; on a failed GEOS call it returns false with `out`
// partly filled.
bool ringPoints(Geos& geos, const GEOSGeometry* ring, PolygonArea::Ring& out) {
  const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(geos.context(), ring);
  unsigned size = 0;
  if (!sequence || !GEOSCoordSeq_getSize_r(geos.context(), sequence, &size)) return false;
  for (unsigned i = 0; i < size; ++i) {
    double x = 0, y = 0;
    if (!GEOSCoordSeq_getXY_r(geos.context(), sequence, i, &x, &y)) return false;
    out.push_back({x, y});
  }
  return true;
}

// The rings of a polygon, outer first; false when GEOS cannot give them.
bool polygonRings(Geos& geos, const GEOSGeometry* polygon, std::vector<PolygonArea::Ring>& rings) {
  GEOSContextHandle_t c = geos.context();
  // The ring is added before it is read, so on failure `rings` holds a partial ring; callers then
  // discard everything.
  rings.emplace_back();
  if (!ringPoints(geos, GEOSGetExteriorRing_r(c, polygon), rings.back())) return false;
  int holes = GEOSGetNumInteriorRings_r(c, polygon);
  for (int i = 0; i < holes; ++i) {
    rings.emplace_back();
    if (!ringPoints(geos, GEOSGetInteriorRingN_r(c, polygon, i), rings.back())) return false;
  }
  return true;
}

// The polygons of `g`: itself, a MultiPolygon's parts, a collection's
// members (a FeatureCollection), each a Polygon or a MultiPolygon.
bool collectPolygons(Geos& geos, const GEOSGeometry* g, std::vector<const GEOSGeometry*>& polygons) {
  GEOSContextHandle_t c = geos.context();
  int type = GEOSGeomTypeId_r(c, g);
  if (type == GEOS_POLYGON) {
    polygons.push_back(g);
    return true;
  }
  // Any other type, such as a Point or LineString, fails the whole collection; nested collections
  // are walked recursively.
  if (type != GEOS_MULTIPOLYGON && type != GEOS_GEOMETRYCOLLECTION) return false;
  int count = GEOSGetNumGeometries_r(c, g);
  for (int i = 0; i < count; ++i)
    if (!collectPolygons(geos, GEOSGetGeometryN_r(c, g, i), polygons)) return false;
  return true;
}

}  // namespace

std::unique_ptr<PolygonArea> PolygonArea::parse(const std::string& text, const std::string& name,
                                                std::string& error) {
  Geos geos;
  GEOSContextHandle_t c = geos.context();
  auto fail = [&](const std::string& what) {
    error = sentence("The polygon file " + name + " " + what);
    return nullptr;
  };
  const GEOSGeometry* read = geos.read(text);
  if (!read) return fail("cannot be read as GeoJSON or WKT: " + geos.message());
  std::vector<const GEOSGeometry*> polygons;
  if (!collectPolygons(geos, read, polygons)) return fail("holds something other than polygons");
  // GEOSisEmpty_r returns 2 on an exception, so "not zero" refuses both an empty geometry and one
  // GEOS cannot judge.
  if (polygons.empty() || GEOSisEmpty_r(c, read) != 0) return fail("holds an empty polygon");
  for (const GEOSGeometry* polygon : polygons) {
    std::vector<Ring> rings;
    if (!polygonRings(geos, polygon, rings)) return fail("holds a polygon GEOS cannot give the rings of");
    for (const Ring& ring : rings)
      for (const Point& p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("has a coordinate that is not a finite number");
    if (GEOSisEmpty_r(c, polygon) != 0) return fail("holds an empty polygon");
    std::string reason = geos.invalidity(polygon);
    if (!reason.empty()) return fail("holds an invalid polygon: " + reason);
  }
  // Parts that overlap or touch become one area.
  const GEOSGeometry* whole = read;
  // A single polygon is kept as read; several are joined, and the union, a Polygon or
  // MultiPolygon, is collected again in place of the parts.
  if (polygons.size() > 1) {
    whole = geos.own(GEOSUnaryUnion_r(c, read));
    if (!whole) return fail("cannot be joined into one area: " + geos.message());
    polygons.clear();
    if (!collectPolygons(geos, whole, polygons)) return fail("does not join into polygons");
  }
  // All rings of all polygons go into one flat list; beginColumn's pairing of crossings makes
  // holes outside without knowing which ring is outer.
  std::vector<Ring> rings;
  for (const GEOSGeometry* polygon : polygons)
    if (!polygonRings(geos, polygon, rings)) return fail("holds a polygon GEOS cannot give the rings of");
  return std::unique_ptr<PolygonArea>(new PolygonArea(std::move(rings)));
}

#else

// A build without GEOS (the suite's Windows build: Debian has no mingw-w64
// GEOS) reads no polygon files.
std::unique_ptr<PolygonArea> PolygonArea::parse(const std::string&, const std::string& name, std::string& error) {
  error = sentence("The polygon file " + name + " cannot be read: this build reads no polygon files");
  return nullptr;
}

#endif

std::unique_ptr<PolygonArea> PolygonArea::read(const std::string& path, std::string& error) {
  // Binary mode hands the bytes to parse unchanged; the path stands as the file's name in every
  // error.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = sentence("The polygon file " + path + " cannot be opened");
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, error);
}

// The box spans every point of every ring; with no points it stays at zero.
PolygonArea::PolygonArea(std::vector<Ring> rings) : rings_(std::move(rings)) {
  bool first = true;
  for (const Ring& ring : rings_)
    for (const Point& p : ring) {
      minX_ = first ? p.x : std::min(minX_, p.x), maxX_ = first ? p.x : std::max(maxX_, p.x);
      minY_ = first ? p.y : std::min(minY_, p.y), maxY_ = first ? p.y : std::max(maxY_, p.y);
      first = false;
    }
}

void PolygonArea::beginColumn(double x) {
  inside_.clear();
  std::vector<double> crossings;
  for (const Ring& ring : rings_)
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
      const Point& p = ring[i];
      const Point& q = ring[i + 1];
      // Edges whose x span misses the line are skipped; a span ending exactly at x is kept.
      if (std::min(p.x, q.x) > x || std::max(p.x, q.x) < x) continue;
      if (p.x == q.x) {  // an edge along the line: all of it is boundary, inside
        inside_.push_back({std::min(p.y, q.y), std::max(p.y, q.y)});
        continue;
      }
      // Linear interpolation along the edge: p=(0,0), q=(4,8), x=1 gives y=2.
      double y = p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x);
      inside_.push_back({y, y});  // the boundary point itself
      // Each crossing counted once: an edge holds its lower x end, not its upper.
      if ((p.x <= x && x < q.x) || (q.x <= x && x < p.x)) crossings.push_back(y);
    }
  std::sort(crossings.begin(), crossings.end());
  // Sorted crossings pair off as inside stretches: crossings 1, 3, 5, 7 give [1,3] and [5,7],
  // leaving 3 to 5 outside, as a hole's span would be.
  for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) inside_.push_back({crossings[i], crossings[i + 1]});
  std::sort(inside_.begin(), inside_.end());
  std::size_t kept = 0;
  // Ranges sorted by start are merged in place where one starts at or before the last kept one's
  // end: [1,3], [2,2], [3,5] become [1,5], so the list stays disjoint for contains.
  for (const auto& range : inside_) {
    if (kept > 0 && range.first <= inside_[kept - 1].second)
      inside_[kept - 1].second = std::max(inside_[kept - 1].second, range.second);
    else
      inside_[kept++] = range;
  }
  inside_.resize(kept);
}

bool PolygonArea::contains(double y) {
  // upper_bound finds the first range starting above y; the one before it is the last starting at
  // or below y. With [1,3] and [5,7], y=4 reaches [1,3] and is outside because 4 > 3; y=5 reaches
  // [5,7] and is inside.
  auto after = std::upper_bound(inside_.begin(), inside_.end(), y,
                                [](double v, const std::pair<double, double>& range) { return v < range.first; });
  return after != inside_.begin() && y <= std::prev(after)->second;
}

/*
 * Turns a tile's four header corners, given in its own coordinate system, into a GeoPackage
 * polygon in EPSG:4326 with its envelope. `of` asks `transformFor` for a transformation.
 * `transformFor` converts the corners' mean into the system's own longitude and latitude to find
 * its one-degree square, then caches one transformation per system and square. `of` then fills in
 * points along each edge, carries the ring through, takes the envelope, has GEOS write the polygon
 * as WKB and puts the GeoPackage header before it. The GEOS context and writer live as long as the
 * maker.
 */
#include "collection/footprint.h"

#include <geos_c.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Points each edge is carried through at: a 7.5-minute quad's edge bends
// a few metres in longitude and latitude; a sixteenth of it bends 1/256 as
// much.
constexpr int kStepsPerEdge = 16;

// The header's numbers are copied as the machine holds them, and flagged little-endian.
static_assert(std::endian::native == std::endian::little);

}  // namespace

// One reentrant GEOS context and a WKB writer made on it. Members initialise in declaration order,
// so the context exists before the writer, and the destructor frees the writer before the context.
// NDR output is little-endian, matching the flag `of` writes into the header.
struct FootprintMaker::Geos {
  GEOSContextHandle_t context = GEOS_init_r();
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(context);
  Geos() { GEOSWKBWriter_setByteOrder_r(context, writer, GEOS_WKB_NDR); }
  ~Geos() {
    GEOSWKBWriter_destroy_r(context, writer);
    GEOS_finish_r(context);
  }
};

// If PROJ does not know EPSG:4326, the reason is dropped here and `wgs84_` keeps an empty
// definition, which `wgs84Wkt` reports later.
FootprintMaker::FootprintMaker() : geos_(std::make_unique<Geos>()) {
  std::string why;
  if (auto wgs84 = systemNamed("EPSG:4326", why)) wgs84_ = *wgs84;
}

FootprintMaker::~FootprintMaker() = default;

std::string FootprintMaker::wgs84Wkt(std::string& why) const {
  if (wgs84_.definition.empty()) {
    why = coordinatesMissing().empty() ? "EPSG:4326 is unknown to PROJ" : coordinatesMissing();
    return "";
  }
  return wktOf(wgs84_, false, why);
}

// Failed creations are erased from both maps, so neither holds a null entry and a later call tries
// again. Example: a centre at longitude -77.3, latitude 38.6 floors to -78 and 38, giving the key
// "<definition> -78.000000 38.000000" and the box -78..-77, 38..39.
PointTransform* FootprintMaker::transformFor(const CoordinateSystem& system, double x, double y, std::string& why) {
  std::unique_ptr<PointTransform>& toDegrees = toOwnDegrees_[system.definition];
  if (!toDegrees) {
    std::optional<CoordinateSystem> degrees = geographicOf(system, why);
    if (degrees) toDegrees = PointTransform::create(system, *degrees, LonLatBox{}, why, true);
    if (!toDegrees) {
      toOwnDegrees_.erase(system.definition);
      return nullptr;
    }
  }
  if (toDegrees->forward(&x, &y, 1) != 1) {
    why = "its centre cannot be carried into longitude and latitude: " + toDegrees->failure();
    return nullptr;
  }
  const double west = std::floor(x), south = std::floor(y);
  std::string key = system.definition + ' ' + std::to_string(west) + ' ' + std::to_string(south);
  std::unique_ptr<PointTransform>& transform = transforms_[key];
  if (!transform) {
    transform = PointTransform::create(system, wgs84_, LonLatBox{west, south, west + 1, south + 1}, why, true);
    if (!transform) {
      transforms_.erase(key);
      return nullptr;
    }
  }
  return transform.get();
}

std::optional<Footprint> FootprintMaker::of(const CoordinateSystem& system, const double (&x)[4],
                                            const double (&y)[4], std::string& why) {
  // The centre is the mean of the four corners.
  PointTransform* transform =
      transformFor(system, (x[0] + x[1] + x[2] + x[3]) / 4, (y[0] + y[1] + y[2] + y[3]) / 4, why);
  if (!transform) return std::nullopt;
  // The ring: each corner, then the points along the edge to the next.
  std::vector<double> xs, ys;
  for (int corner = 0; corner < 4; ++corner) {
    int next = (corner + 1) % 4;
    // t runs from 0 to 15/16, so each edge adds its own corner and 15 points but not the next
    // corner: 4 × 16 = 64 points.
    for (int step = 0; step < kStepsPerEdge; ++step) {
      double t = double(step) / kStepsPerEdge;
      xs.push_back(x[corner] + (x[next] - x[corner]) * t);
      ys.push_back(y[corner] + (y[next] - y[corner]) * t);
    }
  }
  std::size_t count = xs.size();
  if (transform->forward(xs.data(), ys.data(), count) != count) {
    why = "its corners cannot be carried into longitude and latitude: " + transform->failure();
    return std::nullopt;
  }
  // Repeating the first point closes the ring (65 points), as a GEOS linear ring requires.
  xs.push_back(xs.front()), ys.push_back(ys.front());
  Footprint f{"", xs[0], ys[0], xs[0], ys[0]};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    f.west = std::min(f.west, xs[i]), f.east = std::max(f.east, xs[i]);
    f.south = std::min(f.south, ys[i]), f.north = std::max(f.north, ys[i]);
  }
  GEOSContextHandle_t c = geos_->context;
  GEOSCoordSequence* sequence = GEOSCoordSeq_copyFromArrays_r(c, xs.data(), ys.data(), nullptr, nullptr,
                                                              static_cast<unsigned>(xs.size()));
  GEOSGeometry* ring = sequence ? GEOSGeom_createLinearRing_r(c, sequence) : nullptr;
  GEOSGeometry* polygon = ring ? GEOSGeom_createPolygon_r(c, ring, nullptr, 0) : nullptr;
  std::size_t size = 0;
  unsigned char* wkb = polygon ? GEOSWKBWriter_write_r(c, geos_->writer, polygon, &size) : nullptr;
  // The polygon owns the ring, which owns the sequence, so destroying the polygon frees all three.
  if (polygon) GEOSGeom_destroy_r(c, polygon);
  if (!wkb) {
    why = "its footprint is no polygon";
    return std::nullopt;
  }
  // The GeoPackage's header: "GP", version 0, flags (little-endian, an
  // envelope of x and y), the system's id, the envelope; then the WKB.
  std::string& g = f.geometry;
  g.assign("GP\0\x03", 4);
  const std::int32_t srsId = 4326;
  const double envelope[4] = {f.west, f.east, f.south, f.north};
  g.append(reinterpret_cast<const char*>(&srsId), sizeof srsId);
  g.append(reinterpret_cast<const char*>(envelope), sizeof envelope);
  g.append(reinterpret_cast<const char*>(wkb), size);
  GEOSFree_r(c, wkb);
  return f;
}

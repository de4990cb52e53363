/*
 * Finds coordinate systems and transforms points through a function table taken from a separately
 * loaded module. backend() loads that module the first time it is asked for and keeps the result,
 * null included. Every public call checks for it and otherwise returns the reason kept in
 * moduleProblem(). Header codes are checked locally by headerProblem before the module sees them.
 * PointTransform owns one of the module's opaque handles through Pj, whose destructor hands it
 * back. lonLatBoxOf samples a box's edges to bound it in longitude and latitude.
 */
#include "geo/coordinates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dem/conversions.h"
#include "geo/coordinates_backend.h"

#include <filesystem>
#include <system_error>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace {

// What makes the header's codes no system, in words; empty when they may be one.
std::string headerProblem(const HeaderSystem& h) {
  std::string why = "no coordinate system: ";
  const Datum* datum = datumOf(h.datum);
  // Planimetric code 0 with ground unit 3 on a known datum is accepted as geographic before the
  // UTM and State Plane rules apply.
  if (h.planimetric == 0 && h.groundUnit == 3 && datum) return "";  // arc-seconds on the datum
  if (h.planimetric != 1 && h.planimetric != 2)
    return why + "the planimetric reference system is " + std::to_string(h.planimetric) +
           ", not UTM (1) or State Plane (2)";
  if (h.groundUnit != 1 && h.groundUnit != 2)
    return why + "the ground unit is " + std::to_string(h.groundUnit) + ", not feet (1) or metres (2)";
  if (!datum)
    return why + "the horizontal datum is " + std::to_string(h.datum) +
           ", not NAD27 (1), WGS 72 (2), WGS 84 (3) or NAD83 (4)";
  // Zone 0 and anything beyond 60 in either direction is refused; for example, -61 fails while -10
  // is a southern zone.
  if (h.planimetric == 1 && (h.zone == 0 || h.zone < -60 || h.zone > 60))
    return why + "UTM zone " + std::to_string(h.zone) + " does not exist (1 to 60; negative for the south)";
  // Datum 0 passes here because datumOf reads it as NAD27; datum 3 (WGS 84) with State Plane is
  // refused by name.
  if (h.planimetric == 2 && h.datum != 0 && h.datum != 1 && h.datum != 4)
    return why + "State Plane zones are defined on NAD27 and NAD83, not on " + datum->name;
  return "";
}

}  // namespace

CoordinateSystem longitudeLatitude() {
  std::string why;
  // OGC's CRS84 is WGS 84 with longitude first, as GeoJSON has it.
  std::optional<CoordinateSystem> crs = systemNamed("OGC:CRS84", why);
  // Without the module, or if the name is not found, the result has no definition but still
  // carries the code and is marked geographic.
  return crs.value_or(CoordinateSystem{"", "OGC:CRS84", "WGS 84 (CRS84)", true});
}

namespace {

// Why the module is not loaded, in words; empty once it is.
std::string& moduleProblem() {
  // Shared by loadBackend, which writes it, and by every caller that reports why the module is
  // absent.
  static std::string why;
  return why;
}

// The module, loaded once, from lib/tarnwick/modules beside the running
// program's folder (a build folder's, or the installed one, /usr), or from
// the program's own folder (a tarnwick-cli copied with its module). A module
// that is there but does not load (a library of PROJ's missing, a damaged
// file) is reported with the loader's reason: that is what a user must fix.
const CoordinatesBackend* loadBackend() {
  std::string& why = moduleProblem();
  // The default reason is set first, so every early return below leaves a message in place.
  why = "this build reads no coordinate systems (no libtarnwick_proj.so beside it)";
#if defined(__linux__)
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  // For example, a program at /usr/bin/tarnwick-cli looks first for
  // /usr/lib/tarnwick/modules/libtarnwick_proj.so, then for /usr/bin/libtarnwick_proj.so.
  std::filesystem::path module =
      program.parent_path().parent_path() / "lib" / "tarnwick" / "modules" / "libtarnwick_proj.so";
  if (!std::filesystem::exists(module, error)) module = program.parent_path() / "libtarnwick_proj.so";
  if (!std::filesystem::exists(module, error)) return nullptr;
  // RTLD_NOW resolves every symbol now, so a missing dependency fails here with dlerror's reason
  // rather than on a later call.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    why = "coordinate systems cannot be read: " + (reason ? std::string(reason) : module.string());
    return nullptr;
  }
  // The name matches the extern "C" declaration, so dlsym finds it unmangled.
  auto entry = reinterpret_cast<const CoordinatesBackend* (*)()>(dlsym(handle, TARNWICK_COORDINATES_ENTRY));
  if (!entry) {
    why = "coordinate systems cannot be read: " + module.string() + " is not Tarnwick's module";
    return nullptr;
  }
  why.clear();
  // The handle is never closed, so the table and the transform handles stay valid until exit.
  return entry();  // the module stays loaded for the program's life
#else
  // Windows: a build without PROJ (Debian packages none for mingw-w64).
  why = "this Windows build has no PROJ, which knows coordinate systems (Debian packages none for mingw-w64); the "
        "Linux build does";
  return nullptr;
#endif
}

const CoordinatesBackend* backend() {
  // The function-local static runs loadBackend once, even with several threads. A failed load is
  // cached too and never retried.
  static const CoordinatesBackend* loaded = loadBackend();
  return loaded;
}

}  // namespace

bool coordinatesBuiltIn() { return backend() != nullptr; }

const std::string& coordinatesMissing() {
  // Called for its side effect: the first call loads the module and sets the reason.
  backend();
  return moduleProblem();
}

bool CoordinateSystem::operator==(const CoordinateSystem& other) const {
  // Identical definitions compare equal with no module. Different texts are equal only if the
  // module finds them equivalent, so without it they never are.
  if (definition == other.definition) return true;
  return backend() && backend()->equivalent(*this, other);
}

std::optional<CoordinateSystem> systemOfHeader(const HeaderSystem& h, std::string& why) {
  // The header's own problems are reported first, even in a build without the module.
  why = headerProblem(h);
  if (!why.empty()) return std::nullopt;
  if (!backend()) {
    why = "no coordinate system: " + moduleProblem();
    return std::nullopt;
  }
  return backend()->systemOfHeader(h, why);
}

std::optional<CoordinateSystem> systemNamed(const std::string& text, std::string& why) {
  if (!backend()) {
    why = moduleProblem();
    return std::nullopt;
  }
  return backend()->systemNamed(text, why);
}

std::string wktOf(const CoordinateSystem& system, bool esri, std::string& why) {
  if (!backend()) {
    why = moduleProblem();
    return "";
  }
  return backend()->wkt(system, esri, why);
}

std::optional<CoordinateSystem> geographicOf(const CoordinateSystem& system, std::string& why) {
  if (!backend()) {
    why = moduleProblem();
    return std::nullopt;
  }
  return backend()->geographicOf(system, why);
}

struct PointTransform::Pj {
  void* handle;
  // A Pj exists only after create succeeded, so backend() is non-null when this runs.
  ~Pj() { backend()->destroyTransform(handle); }
};

PointTransform::PointTransform(std::unique_ptr<Pj> pj) : pj_(std::move(pj)) {}
PointTransform::~PointTransform() = default;

std::unique_ptr<PointTransform> PointTransform::create(const CoordinateSystem& from, const CoordinateSystem& to,
                                                       const LonLatBox& area, std::string& error, bool allowFallback) {
  if (!backend()) {
    error = moduleProblem();
    return nullptr;
  }
  TransformQuality quality;
  void* handle = backend()->createTransform(from, to, area, allowFallback, quality, error);
  if (!handle) return nullptr;
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<PointTransform> t(new PointTransform(std::unique_ptr<Pj>(new Pj{handle})));
  t->quality_ = quality;
  return t;
}

std::unique_ptr<PointTransform> PointTransform::clone() const {
  std::unique_ptr<PointTransform> t(
      new PointTransform(std::unique_ptr<Pj>(new Pj{backend()->cloneTransform(pj_->handle)})));
  t->quality_ = quality_;
  return t;
}

std::size_t PointTransform::apply(int direction, double* x, double* y, std::size_t count) {
  // The backend writes the failing point's reason into failure_, which failure() then returns.
  return backend()->apply(pj_->handle, direction, x, y, count, failure_);
}

std::size_t PointTransform::forward(double* x, double* y, std::size_t count) { return apply(1, x, y, count); }
std::size_t PointTransform::inverse(double* x, double* y, std::size_t count) { return apply(-1, x, y, count); }

std::optional<Geodesic> Geodesic::of(const CoordinateSystem& on, std::string& why) {
  Geodesic g;
  if (!backend()) {
    why = moduleProblem();
    return std::nullopt;
  }
  // Fills a_ and f_ directly; on failure the half-filled Geodesic is discarded.
  if (!backend()->ellipsoid(on, g.a_, g.f_, why)) return std::nullopt;
  return g;
}

double Geodesic::distance(double lon1, double lat1, double lon2, double lat2) const {
  return backend()->distance(a_, f_, lon1, lat1, lon2, lat2);
}

void Geodesic::destination(double lon, double lat, double azimuth, double metres, double& lon2, double& lat2) const {
  backend()->destination(a_, f_, lon, lat, azimuth, metres, lon2, lat2);
}

std::optional<LonLatBox> lonLatBoxOf(const CoordinateSystem& system, double minX, double minY, double maxX,
                                     double maxY, std::string& why) {
  std::optional<CoordinateSystem> geographic = geographicOf(system, why);
  if (!geographic) return std::nullopt;
  // The default LonLatBox covers the whole world, as the area of interest is not yet known.
  std::unique_ptr<PointTransform> toGeographic = PointTransform::create(system, *geographic, LonLatBox{}, why);
  if (!toGeographic) return std::nullopt;
  // Each step adds four points, one on each edge. With 16 steps that makes 68 points, and the
  // corners appear twice.
  constexpr int kSteps = 16;  // along each edge: a projection bends the box's edges
  std::vector<double> xs, ys;
  for (int i = 0; i <= kSteps; ++i) {
    double fx = minX + (maxX - minX) * i / kSteps, fy = minY + (maxY - minY) * i / kSteps;
    xs.insert(xs.end(), {fx, fx, minX, maxX});
    ys.insert(ys.end(), {minY, maxY, fy, fy});
  }
  // One point that cannot be transformed rejects the whole box rather than giving a partial bound.
  if (toGeographic->forward(xs.data(), ys.data(), xs.size()) < xs.size()) {
    why = "the DEM's corners cannot be given in longitude and latitude: " + toGeographic->failure();
    return std::nullopt;
  }
  // Seeded from the transformed (minX, minY) corner so that min and max start from a real point.
  LonLatBox box{xs[0], ys[0], xs[0], ys[0]};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    box.west = std::min(box.west, xs[i]), box.east = std::max(box.east, xs[i]);
    box.south = std::min(box.south, ys[i]), box.north = std::max(box.north, ys[i]);
  }
  return box;
}

// What PROJ does for the coordinates, behind a table of functions: the
// module that holds it (lib/tarnwick/modules/libtarnwick_proj.so, linked to PROJ) is loaded the
// first time a coordinate system is asked for. PROJ's Debian build brings
// some 35 libraries (network, TLS, Kerberos, image formats); loading them
// at every start would cost each run of tarnwick-cli 6 ms and 9 MiB that
// most runs (an export in ground units, a render) never use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "geo/coordinates.h"

struct Datum {
  const char* name;
  const char* geodetic;  // its longitude and latitude in EPSG
};

// The header's horizontal datum codes; blank or 0 is NAD27, as files from
// before the code existed are.
inline const Datum* datumOf(std::int32_t code) {
  static const Datum kNad27{"NAD27", "4267"}, kWgs72{"WGS 72", "4322"}, kWgs84{"WGS 84", "4326"},
      kNad83{"NAD83", "4269"};
  switch (code) {
    case 0: case 1: return &kNad27;
    case 2: return &kWgs72;
    case 3: return &kWgs84;
    case 4: return &kNad83;
    default: return nullptr;
  }
}

struct CoordinatesBackend {
  // A header whose codes passed their own checks.
  std::optional<CoordinateSystem> (*systemOfHeader)(const HeaderSystem& header, std::string& why);
  std::optional<CoordinateSystem> (*systemNamed)(const std::string& text, std::string& why);
  std::optional<CoordinateSystem> (*geographicOf)(const CoordinateSystem& system, std::string& why);
  bool (*equivalent)(const CoordinateSystem& a, const CoordinateSystem& b);
  // Transformations, as handles of the module's own.
  void* (*createTransform)(const CoordinateSystem& from, const CoordinateSystem& to, const LonLatBox& area,
                           bool allowFallback, TransformQuality& quality, std::string& error);
  void* (*cloneTransform)(const void* transform);
  void (*destroyTransform)(void* transform);
  // direction 1 forward, -1 inverse; the index of the first point that failed, or count.
  std::size_t (*apply)(void* transform, int direction, double* x, double* y, std::size_t count,
                       std::string& failure);
  // The ellipsoid of a geographic system: semi-major axis and flattening.
  bool (*ellipsoid)(const CoordinateSystem& on, double& a, double& f, std::string& why);
  double (*distance)(double a, double f, double lon1, double lat1, double lon2, double lat2);
  void (*destination)(double a, double f, double lon, double lat, double azimuth, double metres, double& lon2,
                      double& lat2);
  // The system as WKT: OGC's (version 1, as point cloud files carry it) or
  // ESRI's (a .prj beside a point file); empty with `why` when it has none.
  std::string (*wkt)(const CoordinateSystem& system, bool esri, std::string& why);
};

// The module's one entry point, by this name.
#define TARNWICK_COORDINATES_ENTRY "tarnwickCoordinatesBackend"
extern "C" const CoordinatesBackend* tarnwickCoordinatesBackend();

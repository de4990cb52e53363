// Coordinate systems, through PROJ: the one a DEM's header names, the ones
// a user names, and the transformation of points between them. A DEM's own
// x and y are in its planimetric system; everything here is for the command
// line's --t-srs and --s-srs and the system `info` names. A build without
// PROJ (the suite's Windows build) knows the header's codes but names no
// system and transforms nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dem/header_system.h"
#include "points/coordinate_transform.h"

// A system PROJ knows, in a form any thread can build it from again.
struct CoordinateSystem {
  std::string definition;  // PROJJSON
  std::string code;        // "EPSG:26910" where EPSG has the system, else empty
  std::string name;        // "NAD83 / UTM zone 10N"
  bool geographic = false; // longitude and latitude rather than a projection
  // "EPSG:26910 (NAD83 / UTM zone 10N)", or the name alone.
  std::string describe() const { return code.empty() ? name : code + " (" + name + ")"; }
  bool operator==(const CoordinateSystem& other) const;
};

// Whether this build reads coordinate systems at all; if not, why, in words.
bool coordinatesBuiltIn();
const std::string& coordinatesMissing();

// The system of a header, or nothing with `why` ("no coordinate system: ...").
std::optional<CoordinateSystem> systemOfHeader(const HeaderSystem& header, std::string& why);
// A system as the user names it (an EPSG code, a PROJ string, WKT, PROJJSON),
// or nothing with `why`.
std::optional<CoordinateSystem> systemNamed(const std::string& text, std::string& why);
// Longitude and latitude on WGS 84, the system of a GeoJSON file.
CoordinateSystem longitudeLatitude();
// Longitude and latitude on the datum of `system` (itself when geographic).
std::optional<CoordinateSystem> geographicOf(const CoordinateSystem& system, std::string& why);

// The system as WKT: OGC's version 1 (`esri` false: what a LAS file
// carries) or ESRI's (a .prj file); empty with `why` when it has none.
std::string wktOf(const CoordinateSystem& system, bool esri, std::string& why);

// A box of longitude and latitude, west to east and south to north.
struct LonLatBox {
  double west = -180, south = -90, east = 180, north = 90;
};

// The longitude and latitude (on its own datum) of a box of `system`,
// MINX MINY MAXX MAXY, from points along its edges; nothing with `why`
// when they cannot be transformed.
std::optional<LonLatBox> lonLatBoxOf(const CoordinateSystem& system, double minX, double minY, double maxX,
                                     double maxY, std::string& why);

// How good a transformation is: the operation PROJ carries out and its
// accuracy in metres, as PROJ's database gives it.
struct TransformQuality {
  std::string operation;
  double accuracy = 0;      // metres; -1: unknown
  bool exact = true;        // conversions only: no datum shift
  std::string passedOver;   // a fallback's: the grid not installed that would do better, and how well
};

// Points from one system to another in batches, x then y (easting then
// northing, longitude then latitude) on both sides. One thread at a time;
// clone() gives another thread its own.
class PointTransform : public CoordinateTransform {
 public:
  // The most accurate transformation PROJ can carry out for `area` (on
  // `from`'s datum), or null with `error`. Refused, unless `allowFallback`,
  // is a datum shift of no known accuracy (a ballpark that ignores the
  // datums, or a step PROJ knows nothing of), and one worse than 5 m where
  // PROJ knows a more accurate one whose grid is not installed: the message
  // names the grid and where PROJ looks for it.
  static std::unique_ptr<PointTransform> create(const CoordinateSystem& from, const CoordinateSystem& to,
                                                const LonLatBox& area, std::string& error,
                                                bool allowFallback = false);
  const TransformQuality& quality() const { return quality_; }
  ~PointTransform() override;
  PointTransform(const PointTransform&) = delete;
  PointTransform& operator=(const PointTransform&) = delete;
  std::unique_ptr<PointTransform> clone() const;
  std::unique_ptr<CoordinateTransform> another() const override { return clone(); }

  // Transforms `count` points in place; returns the index of the first that
  // could not be transformed (its error in failure()), or `count`.
  std::size_t forward(double* x, double* y, std::size_t count) override;
  std::size_t inverse(double* x, double* y, std::size_t count);
  const std::string& failure() const override { return failure_; }

 private:
  struct Pj;
  explicit PointTransform(std::unique_ptr<Pj> pj);
  std::size_t apply(int direction, double* x, double* y, std::size_t count);
  std::unique_ptr<Pj> pj_;
  std::string failure_;
  TransformQuality quality_;
};

// The geodesic distance in metres between two points of longitude and
// latitude on the ellipsoid of the geographic system `on`.
class Geodesic {
 public:
  static std::optional<Geodesic> of(const CoordinateSystem& on, std::string& why);
  double distance(double lon1, double lat1, double lon2, double lat2) const;
  // The point `metres` from (lon, lat) at `azimuth` degrees from north.
  void destination(double lon, double lat, double azimuth, double metres, double& lon2, double& lat2) const;

 private:
  double a_ = 0, f_ = 0;
};

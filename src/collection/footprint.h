// A DEM's footprint in longitude and latitude on WGS 84 (EPSG:4326), as a
// GeoPackage geometry: the polygon through the header's four corners, each
// edge carried through the transformation at points between them, so that
// the curve a straight edge of a projected grid makes in longitude and
// latitude is followed to well under a metre.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "geo/coordinates.h"

struct Footprint {
  std::string geometry;                          // GeoPackage binary: header, envelope, WKB polygon
  double west = 0, south = 0, east = 0, north = 0;  // its envelope
};

class FootprintMaker {
 public:
  FootprintMaker();
  ~FootprintMaker();
  FootprintMaker(const FootprintMaker&) = delete;
  FootprintMaker& operator=(const FootprintMaker&) = delete;

  // The footprint of corners (south-west, north-west, north-east,
  // south-east) in `system`; nothing with `why` when they cannot be carried
  // into longitude and latitude. The most accurate transformation PROJ can
  // carry out where the tile lies is taken (a datum shift differs from one
  // region to the next), a ballpark too where none is known: a footprint
  // finds tiles, the export places the points.
  std::optional<Footprint> of(const CoordinateSystem& system, const double (&x)[4], const double (&y)[4],
                              std::string& why);

  // EPSG:4326 as WKT, as the GeoPackage registers it.
  std::string wgs84Wkt(std::string& why) const;

 private:
  struct Geos;
  std::unique_ptr<Geos> geos_;
  CoordinateSystem wgs84_;
  PointTransform* transformFor(const CoordinateSystem& system, double x, double y, std::string& why);
  // Into the system's own longitude and latitude (a conversion), by its
  // definition; into WGS 84, by the definition and the degree square of
  // longitude and latitude the tile's centre lies in.
  std::map<std::string, std::unique_ptr<PointTransform>> toOwnDegrees_;
  std::map<std::string, std::unique_ptr<PointTransform>> transforms_;
};

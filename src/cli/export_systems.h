// What --t-srs, --s-srs and a polygon's own system make of an export: the
// DEMs' one coordinate system, the transformation of the written points,
// the selection decided in its own system; and the hint for a selection
// that was meant in longitude and latitude.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/export_request.h"
#include "geo/coordinates.h"
#include "points/column_area.h"

// A DEM as the export checks it: its path and its extent in ground units.
struct DemExtent {
  std::string path;  // as the user named it
  double minX, minY, maxX, maxY;
  std::string header;  // the file its header is read from (a copy in the record layout); empty: path
  const std::string& headerFile() const { return header.empty() ? path : header; }
};

struct Systems {
  std::unique_ptr<PointTransform> transform;  // the written x and y into --t-srs
  int decimals = 3;                           // 9 for longitude and latitude
  std::unique_ptr<ColumnArea> area;           // the selection in its own system
  std::optional<CoordinateSystem> target;     // --t-srs's system
  // The selection's box on the DEMs' grid, where it has one (an area in
  // another system whose outline can be put on the grid).
  std::optional<std::array<double, 4>> selectionBox;
  LonLatBox demArea;                          // the DEMs' extent in longitude and latitude
};

// Fills `systems`; the failure in words, else empty. `polygon` is the
// --polygon file's area read in its own values, or null.
std::string prepareSystems(const ExportRequest& r, const std::vector<DemExtent>& dems, const ColumnArea* polygon,
                           Systems& systems);

// The system a GeoJSON file names in its "crs" member, longitude and
// latitude on WGS 84 when it names none; nothing for WKT.
std::optional<std::string> geoJsonSystem(const std::string& path);

// The bounds of the request's selection in the DEMs' own units, MINX MINY
// MAXX MAXY: a rectangle, a circle's square, a WKT polygon's box; false for
// a selection in another system (--s-srs, a GeoJSON polygon) or a drag.
bool selectionBounds(const ExportRequest& r, const ColumnArea* polygon, double (&box)[4]);

// A selection whose values look like longitude and latitude and that lies
// wholly outside every DEM was almost surely meant in them: a hint to say
// so, else empty.
std::string longitudeLatitudeHint(const ExportRequest& r, const ColumnArea* polygon, const std::vector<DemExtent>& dems);

/*
 * Works out the coordinate systems an export involves. It reads the system a GeoJSON polygon names
 * and finds the selection's bounds when these are in the DEMs' own units. It warns when a
 * selection that looks like longitude and latitude misses every DEM. prepareSystems fills the
 * Systems record that later steps read: the DEMs' area in longitude and latitude, the
 * transformation and decimals of the written points, the target, and the selection area in a
 * foreign system with its box on the grid. Failures come back as words, and an empty string means
 * success.
 */
#include "cli/export_systems.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "geo/foreign_area.h"
#include "geo/polygon_area.h"

// The "crs" member in its old form, {"type": "name", "properties": {"name":
// ...}}; none is longitude and latitude on WGS 84, as the standard says.
std::optional<std::string> geoJsonSystem(const std::string& path) {
  // The file is read whole. Text whose first non-blank character is not '{' is not taken as
  // GeoJSON, so nullopt marks a WKT polygon.
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{') return std::nullopt;
  // Parsing with exceptions off turns malformed text into a discarded value, which is_object
  // rejects, so such text falls through to CRS84.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains("crs") && j["crs"].is_object()) {
    const nlohmann::json& crs = j["crs"];
    if (crs.contains("properties") && crs["properties"].is_object() && crs["properties"].contains("name") &&
        crs["properties"]["name"].is_string())
      return crs["properties"]["name"].get<std::string>();
  }
  // A crs that is absent or not in the old named form gives longitude then latitude on WGS 84.
  return std::string("OGC:CRS84");
}

bool selectionBounds(const ExportRequest& r, const ColumnArea* area, double (&box)[4]) {
  // Bounds are given only in the DEMs' units, so any --s-srs or any drag gives none.
  if (!r.selectionSystem.empty() || r.dragged()) return false;
  // area is read as a PolygonArea only when a polygon was asked for.
  auto* polygon = r.polygon.empty() ? nullptr : static_cast<const PolygonArea*>(area);
  if (!r.rect.empty()) {
    box[0] = r.rect[0], box[1] = r.rect[1], box[2] = r.rect[2], box[3] = r.rect[3];
  } else if (!r.circle.empty()) {
    // A circle's box is its centre plus or minus the radius: centre (500, 200) with radius 50
    // gives 450, 150 to 550, 250.
    box[0] = r.circle[0] - r.circle[2], box[1] = r.circle[1] - r.circle[2];
    box[2] = r.circle[0] + r.circle[2], box[3] = r.circle[1] + r.circle[2];
  } else if (polygon && !geoJsonSystem(r.polygon)) {
    box[0] = polygon->minX(), box[1] = polygon->minY(), box[2] = polygon->maxX(), box[3] = polygon->maxY();
  } else {
    // --all, or no selection at all, has no bounds here.
    return false;
  }
  return true;
}

// A GeoJSON polygon is longitude and latitude only when a system is asked for.
std::string longitudeLatitudeHint(const ExportRequest& r, const ColumnArea* area, const std::vector<DemExtent>& dems) {
  double box[4];
  if (!selectionBounds(r, area, box)) return "";
  // A circle centre beyond 180 in x or beyond 90 in y cannot be longitude and latitude.
  if (!r.circle.empty() && (std::fabs(r.circle[0]) > 180 || std::fabs(r.circle[1]) > 90)) return "";
  const double minX = box[0], minY = box[1], maxX = box[2], maxY = box[3];
  // A circle within range qualifies whatever its radius; a rectangle or polygon needs all four
  // bounds in range.
  bool looksLonLat = !r.circle.empty() || (std::fabs(minX) <= 180 && std::fabs(maxX) <= 180 &&
                                           std::fabs(minY) <= 90 && std::fabs(maxY) <= 90);
  if (!looksLonLat) return "";
  // Overlap with any DEM's extent means the selection already finds posts, so no hint is given.
  for (const DemExtent& e : dems)
    if (!(maxX < e.minX || minX > e.maxX || maxY < e.minY || minY > e.maxY)) return "";
  return "the selection lies outside every DEM, and its values look like longitude and latitude: to select in "
         "them, give --s-srs EPSG:4326";
}

// The DEMs' one system and their area in longitude and latitude, the
// transformation of the written points and the selection in its system;
// the failure in words, else empty.
std::string prepareSystems(const ExportRequest& r, const std::vector<DemExtent>& dems, const ColumnArea* polygon,
                           Systems& systems) {
  // The message names the options when systems were asked for; otherwise it names the GeoJSON
  // polygon that needed them.
  if (!coordinatesBuiltIn())
    return (r.inSystems() ? "--t-srs and --s-srs: " : r.polygon + ": a GeoJSON polygon is in longitude and latitude: ") +
           coordinatesMissing();
  std::optional<CoordinateSystem> dem;
  LonLatBox area{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const DemExtent& f : dems) {
    std::string why;
    std::optional<CoordinateSystem> crs = systemOfHeader(readHeaderSystem(f.headerFile()), why);
    // Without --t-srs or --s-srs, a DEM with no system fails with advice to give the polygon as
    // WKT instead.
    if (!crs && !r.inSystems())  // placed only for its GeoJSON polygon
      return f.path + ": " + why + "; a GeoJSON polygon is in longitude and latitude (or the system its crs names), "
             "so it needs the DEM's: give the polygon as WKT in the DEM's units";
    if (!crs) return f.path + ": " + why;
    // Every DEM must be in the first one's system; the first mismatch stops the export.
    if (dem && !(*crs == *dem))
      return dems[0].path + " and " + f.path + " are in different coordinate systems (" +
             dem->describe() + " and " + crs->describe() + ")";
    dem = crs;
    // Each DEM's extent in longitude and latitude joins a union, and that union bounds every
    // transformation built below.
    std::optional<LonLatBox> box = lonLatBoxOf(*crs, f.minX, f.minY, f.maxX, f.maxY, why);
    if (!box) return f.path + ": " + why;
    area = {std::min(area.west, box->west), std::min(area.south, box->south), std::max(area.east, box->east),
            std::max(area.north, box->north)};
  }
  systems.demArea = area;
  std::string why;
  if (!r.targetSystem.empty()) {
    std::optional<CoordinateSystem> target = systemNamed(r.targetSystem, why);
    if (!target) return "--t-srs: " + why;
    systems.transform = PointTransform::create(*dem, *target, area, why, r.allowFallback);
    if (!systems.transform) return "--t-srs: " + why;
    // A geographic target gets nine decimals and any other gets three; prepareFormat picks the LAS
    // scale from this.
    systems.decimals = target->geographic ? 9 : 3;
    systems.target = target;
  }
  std::optional<CoordinateSystem> selection = *dem;
  if (!r.selectionSystem.empty()) {
    selection = systemNamed(r.selectionSystem, why);
    if (!selection) return "--s-srs: " + why;
  }
  if (polygon) {
    auto* shape = static_cast<const PolygonArea*>(polygon);
    // A crs named in the GeoJSON takes the place of --s-srs.
    std::optional<std::string> named = geoJsonSystem(r.polygon);
    if (named) {
      selection = systemNamed(*named, why);
      if (!selection) return r.polygon + ": its crs: " + why;
    }
    // A WKT polygon without --s-srs needs no transformation, so systems.area stays unset.
    if (!named && r.selectionSystem.empty()) return "";  // a WKT polygon in the DEM's units, as without systems
    systems.area = ForeignArea::polygon(*dem, *selection, area, polygon->clone(), shape->minX(), shape->minY(),
                                        shape->maxX(), shape->maxY(), why, r.allowFallback);
    if (!systems.area) return (named ? r.polygon + ": " : "--s-srs: ") + why;
    // selectionBox is the foreign area's box on the DEMs' grid.
    systems.selectionBox = static_cast<const ForeignArea*>(systems.area.get())->boxOnGrid();
    return "";
  } else if (r.selectionSystem.empty()) {
    return "";  // the rectangle or circle in the DEM's units
  } else if (!r.rect.empty()) {
    systems.area = ForeignArea::rectangle(*dem, *selection, area, r.rect[0], r.rect[1], r.rect[2], r.rect[3], why,
                                          r.allowFallback);
  } else {
    systems.area = ForeignArea::circle(*dem, *selection, area, r.circle[0], r.circle[1], r.circle[2], why,
                                       r.allowFallback);
  }
  if (!systems.area) return "--s-srs: " + why;
  systems.selectionBox = static_cast<const ForeignArea*>(systems.area.get())->boxOnGrid();
  return "";
}

#include "cli/export_command.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

#include "cli/session.h"
#include "dem/conversions.h"
#include "export/coordinates.h"
#include "export/foreign_area.h"
#include "export/mosaic_export.h"
#include "export/point_writer.h"
#include "export/polygon_area.h"
#include "platform/headless/headless.h"
#include "resources/resource.h"
#include "state/app_state.h"

namespace {

constexpr std::int32_t kPlanimetricSystem = 156, kPlanimetricWidth = 6;  // 1 UTM, 2 State Plane, ...

// What the command line adds, set for one export and cleared after it.
struct ExtrasScope {
  explicit ExtrasScope(const ExportExtras& extras) { exportExtras() = extras; }
  ~ExtrasScope() { exportExtras() = ExportExtras{}; }
};

std::string completionLine(const ExportSummary& summary, const std::string& output, bool skipVoids) {
  std::string line = std::to_string(summary.written) + " points written to " + output;
  if (skipVoids) line += ", " + std::to_string(summary.voidsSkipped) + " voids left out";
  return line;
}

nlohmann::json selectionJson(const ExportRequest& r) {
  if (!r.rect.empty()) return {{"rect", r.rect}};
  if (!r.circle.empty()) return {{"circle", r.circle}};
  if (!r.polygon.empty()) return {{"polygon", r.polygon}};
  if (!r.dragRect.empty()) return {{"dragRect", r.dragRect}};
  return {{"dragCircle", r.dragCircle}};
}

// The completion, as a line or as one JSON object; to standard error when
// the points went to standard output.
void reportCompletion(const ExportRequest& r, const ExportSummary& summary, const std::vector<std::string>& files,
                      std::ostream& out, std::ostream& err) {
  std::ostream& to = r.toStandardOutput() ? err : out;
  std::string output = r.toStandardOutput() ? "standard output" : r.out;
  if (!r.json) {
    to << completionLine(summary, output, r.voids == "skip") << '\n';
    return;
  }
  nlohmann::json j = {{"points", summary.written}, {"voidsLeftOut", summary.voidsSkipped}, {"files", files},
                      {"output", r.toStandardOutput() ? "-" : r.out}, {"endedEarly", summary.endedEarly},
                      {"selection", selectionJson(r)}, {"format", r.format}, {"thin", r.thin}};
  to << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Sets the record's selection as the fields of the dialog would hold it.
void setGroundSelection(const ExportRequest& r) {
  if (!r.rect.empty()) {
    app.areaType = AreaType::Rectangle;
    app.selMinX = static_cast<std::int32_t>(r.rect[0]), app.selMinY = static_cast<std::int32_t>(r.rect[1]);
    app.selMaxX = static_cast<std::int32_t>(r.rect[2]), app.selMaxY = static_cast<std::int32_t>(r.rect[3]);
  } else if (!r.circle.empty()) {
    app.areaType = AreaType::Circle;
    app.circleCenterX = static_cast<std::int32_t>(r.circle[0]);
    app.circleCenterY = static_cast<std::int32_t>(r.circle[1]);
    app.circleRadius = static_cast<std::int32_t>(r.circle[2]);
  }
}

// The system a GeoJSON file names in its "crs" member (the old form,
// {"type": "name", "properties": {"name": ...}}); longitude and latitude on
// WGS 84 when it names none, as its standard says. Nothing for WKT.
std::optional<std::string> geoJsonSystem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text[first] != '{') return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_object() && j.contains("crs") && j["crs"].is_object()) {
    const nlohmann::json& crs = j["crs"];
    if (crs.contains("properties") && crs["properties"].is_object() && crs["properties"].contains("name") &&
        crs["properties"]["name"].is_string())
      return crs["properties"]["name"].get<std::string>();
  }
  return std::string("OGC:CRS84");
}

// A selection whose values look like longitude and latitude and that lies
// wholly outside every DEM was almost surely meant in them: a hint to say
// so, else empty. A GeoJSON polygon is longitude and latitude only when a
// system is asked for.
struct Extent {
  double minX, minY, maxX, maxY;
};
std::string longitudeLatitudeHint(const ExportRequest& r, const ColumnArea* area, const std::vector<Extent>& dems) {
  if (!r.selectionSystem.empty() || r.dragged()) return "";
  auto* polygon = r.polygon.empty() ? nullptr : static_cast<const PolygonArea*>(area);
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  if (!r.rect.empty()) {
    minX = r.rect[0], minY = r.rect[1], maxX = r.rect[2], maxY = r.rect[3];
  } else if (!r.circle.empty()) {
    minX = r.circle[0] - r.circle[2], maxX = r.circle[0] + r.circle[2];
    minY = r.circle[1] - r.circle[2], maxY = r.circle[1] + r.circle[2];
    if (std::fabs(r.circle[0]) > 180 || std::fabs(r.circle[1]) > 90) return "";
  } else if (polygon && !(r.inSystems() && geoJsonSystem(r.polygon))) {
    minX = polygon->minX(), minY = polygon->minY(), maxX = polygon->maxX(), maxY = polygon->maxY();
  } else {
    return "";
  }
  bool looksLonLat = !r.circle.empty() || (std::fabs(minX) <= 180 && std::fabs(maxX) <= 180 &&
                                           std::fabs(minY) <= 90 && std::fabs(maxY) <= 90);
  if (!looksLonLat) return "";
  for (const Extent& e : dems)
    if (!(maxX < e.minX || minX > e.maxX || maxY < e.minY || minY > e.maxY)) return "";
  return "the selection lies outside every DEM, and its values look like longitude and latitude: to select in "
         "them, give --s-srs EPSG:4326";
}

// One DEM: the selection made as the user would make it, fields set and OK
// pressed, or a press, one move and a release with the dialog answered.
int exportOne(const ExportRequest& r, ColumnArea* area, std::ostream& out, std::ostream& err) {
  Session session;
  std::string failure = session.open(r.dems[0]);
  if (!failure.empty()) {
    err << failure << '\n';
    return 1;
  }
  std::string hint = longitudeLatitudeHint(r, area, {{double(app.minX), double(app.minY), double(app.maxX), double(app.maxY)}});
  if (!hint.empty()) {
    err << "tarnwick-cli: " << hint << '\n';
    return 1;
  }
  bool csv = r.format == "csv";
  std::size_t boxesBefore = headless::messageBoxes().size();
  headless::answerSave(r.out);
  HWND window = session.window();
  ExtrasScope extras({r.voids == "skip", r.header, r.toStandardOutput(), area});
  if (!r.dragged()) {
    bool rectangle = r.circle.empty();
    SendMessageA(window, WM_COMMAND, rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
    setGroundSelection(r);
    app.csvFormat = csv ? 1 : 0;
    app.removeCount = static_cast<std::int16_t>(r.thin);
    writeSelectedPoints(window);
  } else {
    bool rectangle = !r.dragRect.empty();
    const std::vector<int>& p = rectangle ? r.dragRect : r.dragCircle;
    SendMessageA(window, WM_COMMAND, rectangle ? IDM_RECTANGLE : IDM_CIRCLE, 0);
    bool dialogShown = false;
    std::string thin = std::to_string(r.thin);
    headless::answerDialog([&](HWND dialog) {
      dialogShown = true;
      headless::clickButton(dialog, csv ? IDC_COMMA : IDC_SPACE);
      headless::typeInto(dialog, IDC_REMOVE, thin);
      headless::clickButton(dialog, IDOK);
    });
    headless::press(window, p[0], p[1]);
    headless::move(window, p[2], p[3]);
    headless::release(window, p[2], p[3]);
    if (!dialogShown) {
      err << "tarnwick-cli: the selection was dropped: " << (rectangle ? "fewer than 6 columns or rows"
                                                                       : "the circle does not fit the map or is too small")
          << '\n';
      return 1;
    }
  }
  const auto& boxes = headless::messageBoxes();
  for (std::size_t i = boxesBefore; i < boxes.size(); ++i) {
    if (boxes[i].caption == "File Saved") {
      if (!r.json && !r.toStandardOutput()) {
        out << boxes[i].text << '\n';  // the window's own words
      } else {
        reportCompletion(r, lastExport(), {r.dems[0]}, out, err);
      }
      return 0;
    }
    if (boxes[i].caption == "Error") {
      err << boxes[i].text << '\n';
      return 1;
    }
  }
  err << "tarnwick-cli: nothing was written (no output file chosen)\n";
  return 1;
}

// The output as the Save dialog would take it: a name typed without an
// extension gets the format's.
std::string outputPath(const ExportRequest& r) {
  if (r.toStandardOutput()) return r.out;
  std::size_t name = r.out.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  return r.out.find('.', name) == std::string::npos ? r.out + "." + r.format : r.out;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::int32_t planimetricSystem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char text[kPlanimetricWidth + 1] = {};
  in.seekg(kPlanimetricSystem);
  in.read(text, kPlanimetricWidth);
  return toInteger(text);
}

// What the files must share, in words, where two differ; empty when they agree.
struct Facts {
  std::string groundUnit;
  std::int32_t system, zone;
  MosaicSource source;
  double minX, minY, maxX, maxY;  // the extent in ground units
};

std::string difference(const Facts& a, const Facts& b) {
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  if (a.groundUnit != b.groundUnit) return "their ground unit (" + a.groundUnit + " and " + b.groundUnit + ")";
  if (a.system != b.system)
    return "their planimetric system (" + std::to_string(a.system) + " and " + std::to_string(b.system) + ")";
  if (a.zone != b.zone) return "their zone (" + std::to_string(a.zone) + " and " + std::to_string(b.zone) + ")";
  if (a.source.exactSpacingX != b.source.exactSpacingX)
    return "their x spacing (" + number(a.source.exactSpacingX) + " and " + number(b.source.exactSpacingX) + ")";
  if (a.source.exactSpacingY != b.source.exactSpacingY)
    return "their y spacing (" + number(a.source.exactSpacingY) + " and " + number(b.source.exactSpacingY) + ")";
  return "";
}

// What --t-srs and --s-srs make of the export.
struct Systems {
  std::unique_ptr<PointTransform> transform;  // the written x and y into --t-srs
  int decimals = 3;                           // 9 for longitude and latitude
  std::unique_ptr<ColumnArea> area;           // the selection in its own system
};

// The DEMs' one system and their area in longitude and latitude, the
// transformation of the written points and the selection in its system;
// the failure in words, else empty.
std::string prepareSystems(const ExportRequest& r, const std::vector<Facts>& facts, ColumnArea* polygon,
                           Systems& systems) {
  if (!coordinatesBuiltIn()) return "--t-srs and --s-srs: " + coordinatesMissing();
  std::optional<CoordinateSystem> dem;
  LonLatBox area{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const Facts& f : facts) {
    std::string why;
    std::optional<CoordinateSystem> crs = systemOfHeader(readHeaderSystem(f.source.path), why);
    if (!crs) return f.source.path + ": " + why;
    if (dem && !(*crs == *dem))
      return facts[0].source.path + " and " + f.source.path + " are in different coordinate systems (" +
             dem->describe() + " and " + crs->describe() + ")";
    dem = crs;
    std::optional<LonLatBox> box = lonLatBoxOf(*crs, f.minX, f.minY, f.maxX, f.maxY, why);
    if (!box) return f.source.path + ": " + why;
    area = {std::min(area.west, box->west), std::min(area.south, box->south), std::max(area.east, box->east),
            std::max(area.north, box->north)};
  }
  std::string why;
  if (!r.targetSystem.empty()) {
    std::optional<CoordinateSystem> target = systemNamed(r.targetSystem, why);
    if (!target) return "--t-srs: " + why;
    systems.transform = PointTransform::create(*dem, *target, area, why);
    if (!systems.transform) return "--t-srs: " + why;
    systems.decimals = target->geographic ? 9 : 3;
  }
  std::optional<CoordinateSystem> selection = *dem;
  if (!r.selectionSystem.empty()) {
    selection = systemNamed(r.selectionSystem, why);
    if (!selection) return "--s-srs: " + why;
  }
  if (polygon) {
    auto* shape = static_cast<PolygonArea*>(polygon);
    std::optional<std::string> named = geoJsonSystem(r.polygon);
    if (named) {
      selection = systemNamed(*named, why);
      if (!selection) return r.polygon + ": its crs: " + why;
    }
    if (!named && r.selectionSystem.empty()) return "";  // a WKT polygon in the DEM's units, as without systems
    systems.area = ForeignArea::polygon(*dem, *selection, area, polygon->clone(), shape->minX(), shape->minY(),
                                        shape->maxX(), shape->maxY(), why);
  } else if (r.selectionSystem.empty()) {
    return "";  // the rectangle or circle in the DEM's units
  } else if (!r.rect.empty()) {
    systems.area = ForeignArea::rectangle(*dem, *selection, area, r.rect[0], r.rect[1], r.rect[2], r.rect[3], why);
  } else {
    systems.area = ForeignArea::circle(*dem, *selection, area, r.circle[0], r.circle[1], r.circle[2], why);
  }
  return systems.area ? "" : "--s-srs: " + why;
}

// The DEMs walked as one grid: several, each opened as File, Open would and
// checked against the first; or one, on several threads, when its profiles
// are one regular grid (otherwise the window's own export writes it).
int exportGrid(const ExportRequest& request, ColumnArea* area, std::ostream& out, std::ostream& err) {
  bool several = request.dems.size() > 1;
  ExportRequest r = request;
  r.out = outputPath(request);
  for (std::size_t i = 0; i < r.dems.size(); ++i)
    for (std::size_t j = i + 1; j < r.dems.size(); ++j)
      if (sameFile(r.dems[i], r.dems[j])) {
        err << "tarnwick-cli: " << r.dems[i] << " and " << r.dems[j] << " are the same file\n";
        return 1;
      }
  for (const std::string& dem : r.dems)
    if (!r.toStandardOutput() && sameFile(r.out, dem)) {
      err << "The point file would replace the DEM file it is read from:\n" << r.out << '\n';
      return 1;
    }
  std::vector<Facts> facts;
  for (const std::string& dem : r.dems) {
    Session session;
    std::string failure = session.read(dem);
    if (!failure.empty()) {
      err << (several ? dem + ": " : "") << failure << '\n';
      return 1;
    }
    Facts f{app.groundUnitText, planimetricSystem(dem), app.zone,
            {dem, app.exactSpacingX, app.exactSpacingY, app.vertRes, app.convertFeet, app.columnCount},
            double(app.minX), double(app.minY), double(app.maxX), double(app.maxY)};
    if (!facts.empty()) {
      std::string differs = difference(facts.front(), f);
      if (!differs.empty()) {
        err << "tarnwick-cli: " << facts.front().source.path << " and " << dem << " differ in " << differs << '\n';
        return 1;
      }
    }
    facts.push_back(f);
  }
  std::vector<MosaicSource> sources;
  std::vector<Extent> extents;
  for (const Facts& f : facts) sources.push_back(f.source), extents.push_back({f.minX, f.minY, f.maxX, f.maxY});
  std::string hint = longitudeLatitudeHint(r, area, extents);
  if (!hint.empty()) {
    err << "tarnwick-cli: " << hint << '\n';
    return 1;
  }
  Systems systems;
  if (r.inSystems()) {
    std::string failure = prepareSystems(r, facts, area, systems);
    if (!failure.empty()) {
      err << "tarnwick-cli: " << failure << '\n';
      return 1;
    }
    if (systems.area) area = systems.area.get();
  }

  // One DEM in its own units is written here only when its profiles are one
  // regular grid; otherwise the window's own export writes it.
  bool onlyRegular = !several && !r.inSystems();
  resetAppState();
  setGroundSelection(r);
  app.removeCount = static_cast<std::int16_t>(r.thin);
  app.separator[0] = r.format == "csv" ? ',' : ' ';
  bool opened = false;
  MosaicResult result;
  {
    ExtrasScope extras({r.voids == "skip", r.header, r.toStandardOutput(), area, systems.transform.get(),
                        systems.decimals});
    result = exportMosaic(
        sources,
        [&] {
          if (r.toStandardOutput())
            app.outStream.openStandardOutput();
          else
            app.outStream.open(r.out.c_str());
          if (app.outStream.good() && r.header) app.outStream.write(r.format == "csv" ? "x,y,z\n" : "x y z\n");
          opened = app.outStream.good();
          return opened;
        },
        r.threads, onlyRegular);
  }
  if (result.irregular) return exportOne(request, area, out, err);
  bool saved = app.outStream.close();
  if (!result.error.empty()) {
    err << "tarnwick-cli: " << result.error << '\n';
    return 1;
  }
  if (!opened || !saved) {
    err << "The point file could not be written:\n" << r.out << '\n';
    return 1;
  }
  if (!result.summary.notTransformed.empty()) {
    err << "tarnwick-cli: " << result.summary.notTransformed << "; " << result.summary.written
        << " points written before it to " << (r.toStandardOutput() ? "standard output" : r.out) << '\n';
    return 1;
  }
  if (result.summary.endedEarly) {
    err << "The DEM file ended early.\n"
        << completionLine(result.summary, r.toStandardOutput() ? "standard output" : r.out, r.voids == "skip") << '\n';
    return 1;
  }
  reportCompletion(r, result.summary, result.filesWalked, out, err);
  return 0;
}

}  // namespace

int runExport(const ExportRequest& r, std::ostream& out, std::ostream& err) {
  std::unique_ptr<PolygonArea> polygon;
  if (!r.polygon.empty()) {
    std::string error;
    polygon = PolygonArea::read(r.polygon, error);
    if (!polygon) {
      err << "tarnwick-cli: " << error << '\n';
      return 1;
    }
  }
  if (r.dems.size() == 1 && !r.inSystems() && (r.threads <= 1 || r.dragged())) return exportOne(r, polygon.get(), out, err);
  return exportGrid(r, polygon.get(), out, err);
}

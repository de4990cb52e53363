#include "cli/export_command.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/dem_argument.h"
#include "cli/drag_export.h"
#include "cli/export_format.h"
#include "cli/export_report.h"
#include "cli/export_systems.h"
#include "cli/export_run.h"
#include "cli/number_text.h"
#include "cli/tile_index_command.h"
#include "points/same_file.h"
#include "export/export_front_door.h"
#include "geo/polygon_area.h"
#include "state/app_state.h"

namespace {

// What tiles must share, in words, where two differ; empty when they agree.
struct Facts {
  std::string groundUnit;
  std::int32_t system, zone;
  std::int32_t datum;  // horizontal; a blank or 0 is NAD27 (1)
  ExportSource source;
  DemExtent extent;
  std::int64_t posts;  // as its profiles declare them; a tile's, as its extent holds at its spacings
  bool arcSeconds;     // x and y in arc-seconds (read with --read-any)
};

std::string datumName(std::int32_t code) {
  std::string name = horizontalDatumName(code);
  return name.empty() ? "code " + std::to_string(code) : name;
}

std::string difference(const Facts& a, const Facts& b, bool checkDatum) {
  if (a.groundUnit != b.groundUnit) return "their ground unit (" + a.groundUnit + " and " + b.groundUnit + ")";
  if (a.system != b.system)
    return "their planimetric system (" + std::to_string(a.system) + " and " + std::to_string(b.system) + ")";
  if (a.zone != b.zone) return "their zone (" + std::to_string(a.zone) + " and " + std::to_string(b.zone) + ")";
  // The same numbers on two datums are places tens of metres apart (with
  // --t-srs or --s-srs, the systems' own check names both systems).
  if (a.datum != b.datum && checkDatum)
    return "their horizontal datum (" + datumName(a.datum) + " and " + datumName(b.datum) + ")";
  if (a.source.exactSpacingX != b.source.exactSpacingX)
    return "their x spacing (" + measureNumber(a.source.exactSpacingX) + " and " + measureNumber(b.source.exactSpacingX) + ")";
  if (a.source.exactSpacingY != b.source.exactSpacingY)
    return "their y spacing (" + measureNumber(a.source.exactSpacingY) + " and " + measureNumber(b.source.exactSpacingY) + ")";
  return "";
}

std::int64_t postsOf(const std::vector<Facts>& facts) {
  std::int64_t posts = 0;
  for (const Facts& f : facts) posts += f.posts;
  return posts;
}

// A selection in the DEMs' own units that lies wholly outside all of them,
// in words with their extent; empty otherwise (and for a selection in
// another system, which only its transformation places).
std::string outsideEveryDem(const ExportRequest& r, const PolygonArea* polygon, const std::vector<DemExtent>& dems) {
  double box[4];
  if (r.inSystems() || !selectionBounds(r, polygon, box)) return "";
  const double minX = box[0], minY = box[1], maxX = box[2], maxY = box[3];
  DemExtent all = dems.front();
  for (const DemExtent& e : dems) {
    if (!(maxX < e.minX || minX > e.maxX || maxY < e.minY || minY > e.maxY)) return "";
    all.minX = std::min(all.minX, e.minX), all.minY = std::min(all.minY, e.minY);
    all.maxX = std::max(all.maxX, e.maxX), all.maxY = std::max(all.maxY, e.maxY);
  }
  return "the selection (x " + placeNumber(minX) + " to " + placeNumber(maxX) + ", y " + placeNumber(minY) + " to " + placeNumber(maxY) +
         ") lies outside every DEM (" + (dems.size() > 1 ? "their extent: x " : "its extent: x ") + placeNumber(all.minX) +
         " to " + placeNumber(all.maxX) + ", y " + placeNumber(all.minY) + " to " + placeNumber(all.maxY) + ")";
}

// A selection in another system whose box on the DEMs' grid meets none of
// them, in words with their extent in longitude and latitude; else empty.
std::string foreignSelectionOutside(const std::array<double, 4>& box, const std::vector<DemExtent>& dems,
                                    const LonLatBox& area) {
  for (const DemExtent& e : dems)
    if (!(box[2] < e.minX || box[0] > e.maxX || box[3] < e.minY || box[1] > e.maxY)) return "";
  return std::string("the selection lies outside every DEM (") + (dems.size() > 1 ? "their" : "its") +
         " extent in longitude and latitude: " + placeNumber(area.west) + " to " + placeNumber(area.east) + ", " +
         placeNumber(area.south) + " to " + placeNumber(area.north) + ")";
}

// A GeoJSON polygon in longitude and latitude whose positions cannot be:
// most often latitude given first. Empty when they can.
std::string notLongitudeLatitude(const std::string& file, const PolygonArea& polygon) {
  if (std::fabs(polygon.minX()) <= 180 && std::fabs(polygon.maxX()) <= 180 && std::fabs(polygon.minY()) <= 90 &&
      std::fabs(polygon.maxY()) <= 90)
    return "";
  return file + ": its positions are no longitude and latitude (longitude " + placeNumber(polygon.minX()) + " to " +
         placeNumber(polygon.maxX()) + ", latitude " + placeNumber(polygon.minY()) + " to " + placeNumber(polygon.maxY()) +
         "): GeoJSON gives longitude first, then latitude; are the two swapped?";
}

// An arc-second grid is written and selected in degrees on its own datum,
// as software that reads longitude and latitude takes them: the grid's
// geographic system in degrees stands for --t-srs and --s-srs where they are
// not given (a conversion, exact). --arc-seconds keeps the file's units; a
// build without PROJ keeps them too.
void inDegrees(ExportRequest& r, const DemExtent& dem) {
  if (!coordinatesBuiltIn()) return;
  std::string why;
  std::optional<CoordinateSystem> grid = systemOfHeader(readHeaderSystem(dem.headerFile()), why);
  std::optional<CoordinateSystem> degrees = grid ? geographicOf(*grid, why) : std::nullopt;
  if (!degrees) return;
  // Named by its code where it has one (the header's EPSG:4267 is in
  // degrees): a .prj and a LAS file then name it as readers know it;
  // longitude comes first all the same.
  const std::string& named = !grid->code.empty() ? grid->code : !degrees->code.empty() ? degrees->code
                                                                                      : degrees->definition;
  if (r.targetSystem.empty()) r.targetSystem = named;
  bool inValues = !r.rect.empty() || !r.circle.empty() || (!r.polygon.empty() && !geoJsonSystem(r.polygon));
  if (r.selectionSystem.empty() && inValues && !r.all) r.selectionSystem = named;
}

// A datum shift good to worse than a metre, or to no known accuracy, is said.
void sayAccuracy(const TransformQuality& q, std::ostream& err) {
  if (q.exact || (q.accuracy >= 0 && q.accuracy <= 1)) return;
  std::string accuracy = q.accuracy >= 0 ? "about " + measureNumber(q.accuracy) + " m" : "no known accuracy";
  err << "tarnwick-cli: x and y are shifted to the target's datum by " << q.operation << ", good to " << accuracy
      << (q.passedOver.empty() ? "" : "; " + q.passedOver) << '\n';
}

// The selection of the request in the job's terms.
ExportSelection selectionOf(const ExportRequest& r, const ColumnArea* area) {
  ExportSelection s;
  if (area) {
    s.shape = ExportSelection::Shape::Area;
    s.area = area;
  } else if (!r.rect.empty()) {
    s.minX = static_cast<std::int32_t>(r.rect[0]), s.minY = static_cast<std::int32_t>(r.rect[1]);
    s.maxX = static_cast<std::int32_t>(r.rect[2]), s.maxY = static_cast<std::int32_t>(r.rect[3]);
  } else {
    s.shape = ExportSelection::Shape::Circle;
    s.centerX = static_cast<std::int32_t>(r.circle[0]), s.centerY = static_cast<std::int32_t>(r.circle[1]);
    s.radius = static_cast<std::int32_t>(r.circle[2]);
  }
  return s;
}

// One thread walks one DEM as the record's walk does, the window's walk of
// any file: the reference every other way is held to. The window writes
// no LAS or PNEZD: those take the fastest walk on one thread too (the grid
// engine for a regular grid, which writes the record walk's bytes).
bool recordWalk(const ExportRequest& r) {
  return r.threads == 1 && !r.gridEngine && r.format != "las" && r.format != "pnezd";
}

// The posts the record's extent holds at its spacings: a tile's, whose
// profiles are not counted at opening.
std::int64_t postsInExtent() {
  if (!(app.exactSpacingX > 0) || !(app.exactSpacingY > 0)) return 0;
  return std::int64_t(app.columnCount) * (std::int64_t(double(app.extentY) / app.exactSpacingY) + 1);
}

// Each DEM opened into the record as File, Open opens it (the last stays
// there) and checked against the first; false when one is refused, said on
// `err`.
bool readDems(const ExportRequest& r, std::vector<std::unique_ptr<DemArgument>>& arguments, std::vector<Facts>& facts,
              std::ostream& err) {
  bool several = r.dems.size() > 1;
  for (const std::string& dem : r.dems) {
    arguments.push_back(std::make_unique<DemArgument>(dem, r.readAny));
    const DemArgument& argument = *arguments.back();
    // The grid engine reads the profiles of the files it walks (and refuses
    // one past 2 GB itself): only the record's walk needs them counted first.
    std::string failure = arguments.back()->read(!several && recordWalk(r));
    if (!failure.empty()) {
      sayRefusal(dem, (several ? dem + ": " : "") + failure, argument.hint(), err);
      return false;
    }
    const std::string& file = argument.readPath();
    HeaderSystem codes = readHeaderSystem(file);
    Facts f{app.groundUnitText, codes.planimetric, app.zone, codes.datum == 0 ? 1 : codes.datum, sourceOfRecord(),
            {dem, double(app.minX), double(app.minY), double(app.maxX), double(app.maxY), file},
            app.totalPoints > 0 ? app.totalPoints : postsInExtent(), codes.planimetric == 0 && codes.groundUnit == 3};
    f.source.name = dem;
    if (!facts.empty()) {
      std::string differs = difference(facts.front(), f, !r.inSystems());
      if (!differs.empty()) {
        err << "tarnwick-cli: " << facts.front().source.named() << " and " << dem << " differ in " << differs << '\n';
        return false;
      }
    }
    facts.push_back(f);
  }
  return true;
}

// The unit of a system's first axis, as --json names units ("metres", "US
// survey feet"), from its PROJJSON.
std::string unitOfAxes(const CoordinateSystem& system) {
  nlohmann::json j = nlohmann::json::parse(system.definition, nullptr, false);
  const nlohmann::json* axis = nullptr;
  if (j.is_object() && j.contains("coordinate_system") && j["coordinate_system"].contains("axis") &&
      j["coordinate_system"]["axis"].is_array() && !j["coordinate_system"]["axis"].empty())
    axis = &j["coordinate_system"]["axis"][0];
  std::string unit = "metre";
  if (axis && axis->contains("unit")) {
    const nlohmann::json& u = (*axis)["unit"];
    if (u.is_string()) unit = u.get<std::string>();
    else if (u.is_object() && u.contains("name") && u["name"].is_string()) unit = u["name"].get<std::string>();
  }
  if (unit == "metre") return "metres";
  if (unit == "US survey foot") return "US survey feet";
  if (unit == "foot") return "feet";
  if (unit == "degree") return "degrees";
  return unit;
}

// What the written points are, for --json.
OutputDescription describe(const ExportRequest& r, const ExportJob& job, const Systems& systems) {
  OutputDescription d = unitsOfRecord();
  if (!r.targetSystem.empty() && systems.target) {
    d.xy = systems.decimals == 9 ? "degrees" : unitOfAxes(*systems.target);
    d.system = systems.target->code.empty() ? systems.target->name : systems.target->code;
  }
  if (systems.transform) {
    const TransformQuality& q = systems.transform->quality();
    d.transformation = q.operation;
    d.accuracy = q.exact ? 0 : q.accuracy;
  }
  if (job.zUnit != ZUnit::AsWritten) d.z = r.zUnits == "m" ? "metres" : r.zUnits == "ft" ? "feet" : "US survey feet";
  if (job.format == PointFormat::Las) d.lasFrame = job.lasFrame;
  return d;
}

// What an export made of a request holds while it runs: the job and what
// it points into (the DEMs' copies, the polygon, the systems).
struct PlannedExport {
  ExportJob job;
  std::vector<std::unique_ptr<DemArgument>> arguments;  // their copies in the record layout live as long
  std::unique_ptr<PolygonArea> polygon;
  Systems systems;
  std::optional<CoordinateSystem> written;  // the system of the written points, for LAS and a .prj
  std::int64_t posts = 0;
};

// The DEMs named more than once, or named as the output; empty when none.
std::string namedTwice(const ExportRequest& r) {
  if (auto same = firstSameFiles(r.dems))
    return "tarnwick-cli: " + r.dems[same->first] + " and " + r.dems[same->second] + " are the same file";
  for (const std::string& dem : r.dems)
    if (!r.toStandardOutput() && sameFile(r.out, dem))
      return ExportOutcome::failureWords(ExportOutcome::Failure::ReplacesDem, r.out);
  return "";
}

// The DEMs read and checked against each other and against the selection,
// the systems prepared: the job, with what it points into. False when the
// request is refused (said on `err`). An arc-second grid's request takes
// its degrees.
bool planExport(ExportRequest& r, PlannedExport& plan, std::ostream& err) {
  std::unique_ptr<PolygonArea>& polygon = plan.polygon;
  if (polygon && geoJsonSystem(r.polygon) == std::optional<std::string>("OGC:CRS84")) {
    std::string swapped = notLongitudeLatitude(r.polygon, *polygon);
    if (!swapped.empty()) {
      err << "tarnwick-cli: " << swapped << '\n';
      return false;
    }
  }
  // The last file read stays in the record: one DEM's is walked from there.
  std::vector<Facts> facts;
  if (!readDems(r, plan.arguments, facts, err)) return false;
  if (facts.front().arcSeconds && !r.arcSeconds) inDegrees(r, facts.front().extent);
  std::vector<DemExtent> extents;
  ExportJob& job = plan.job;
  for (const Facts& f : facts) job.sources.push_back(f.source), extents.push_back(f.extent);
  plan.posts = postsOf(facts);
  for (const std::string& refusal :
       {longitudeLatitudeHint(r, polygon.get(), extents), outsideEveryDem(r, polygon.get(), extents)})
    if (!refusal.empty()) {
      err << "tarnwick-cli: " << refusal << '\n';
      return false;
    }
  Systems& systems = plan.systems;
  // GeoJSON is longitude and latitude by its definition (or the system its
  // crs names): placing it takes the DEMs' system, as --t-srs and --s-srs do.
  if (r.inSystems() || (polygon && geoJsonSystem(r.polygon))) {
    std::string failure = prepareSystems(r, extents, polygon.get(), systems);
    if (!failure.empty()) {
      err << "tarnwick-cli: " << failure << '\n';
      return false;
    }
  }
  if (systems.selectionBox) {
    std::string outside = foreignSelectionOutside(*systems.selectionBox, extents, systems.demArea);
    if (!outside.empty()) {
      err << "tarnwick-cli: " << outside << '\n';
      return false;
    }
  }
  if (systems.transform) sayAccuracy(systems.transform->quality(), err);
  if ((r.format == "las" || r.prj) && coordinatesBuiltIn()) {
    std::string why;
    plan.written = outputSystem(r, extents, systems, why);
    if (!plan.written && r.prj) {
      err << "tarnwick-cli: --prj: " << why << '\n';
      return false;
    }
  } else if (r.prj) {
    err << "tarnwick-cli: --prj: " << coordinatesMissing() << '\n';
    return false;
  }
  const ColumnArea* area = systems.area ? systems.area.get() : polygon.get();
  job.selection = selectionOf(r, area);
  job.thin = static_cast<std::int16_t>(r.thin);
  job.separator = r.format == "csv" ? ',' : ' ';
  job.skipVoids = r.skipsVoids();
  if (!r.nodata.empty()) job.voidText = r.nodata;
  job.zDecimals = r.zDecimals;
  job.headerLine = r.header;
  job.zUnit = r.zUnits == "m" ? ZUnit::Metres : r.zUnits == "ft" ? ZUnit::Feet
            : r.zUnits == "us-ft" ? ZUnit::UsSurveyFeet : ZUnit::AsWritten;
  job.transform = systems.transform.get();
  job.decimals = systems.decimals;
  job.fractions = facts.front().arcSeconds;
  prepareFormat(r, extents, polygon.get(), systems, plan.written, job);
  job.threads = r.threads;
  if (recordWalk(r)) job.engine = ExportJob::Engine::RecordWalk;
  return true;
}

}  // namespace

// The request's own checks, its job planned (each DEM opened as File, Open
// opens it and checked against the first), then written. A dragged
// selection is made in the window and written the same way.
int runExport(const ExportRequest& asked, std::ostream& out, std::ostream& err, ExportRecap* recap) {
  for (const std::string& dem : asked.dems)
    if (isTileIndex(dem)) {
      if (asked.dems.size() == 1) return exportFromIndex(asked, out, err);
      err << "tarnwick-cli: " << dem << " is a tile index: it is exported alone, without DEM files beside it\n";
      return 1;
    }
  ExportRequest r = asked;  // an arc-second grid's takes its degrees
  PlannedExport plan;
  if (!r.polygon.empty()) {
    std::string error;
    plan.polygon = PolygonArea::read(r.polygon, error);
    if (!plan.polygon) {
      err << "tarnwick-cli: " << error << '\n';
      return 1;
    }
  }
  std::string twice = namedTwice(r);
  if (!twice.empty()) {
    err << twice << '\n';
    return 1;
  }
  if (r.dragged()) return exportByDrag(r, out, err);
  if (!planExport(r, plan, err)) return 1;
  ExportWriting writing{describe(r, plan.job, plan.systems), r.prj ? &*plan.written : nullptr, plan.posts};
  return writeExport(r, plan.job, writing, out, err, recap);
}

#include "cli/export_command.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/session.h"
#include "dem/conversions.h"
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

// One DEM: the selection made as the user would make it, fields set and OK
// pressed, or a press, one move and a release with the dialog answered.
int exportOne(const ExportRequest& r, ColumnArea* area, std::ostream& out, std::ostream& err) {
  Session session;
  std::string failure = session.open(r.dems[0]);
  if (!failure.empty()) {
    err << failure << '\n';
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
            {dem, app.exactSpacingX, app.exactSpacingY, app.vertRes, app.convertFeet, app.columnCount}};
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
  for (const Facts& f : facts) sources.push_back(f.source);
  if (!several && !isRegularGrid(sources[0])) return exportOne(request, area, out, err);

  resetAppState();
  setGroundSelection(r);
  app.removeCount = static_cast<std::int16_t>(r.thin);
  app.separator[0] = r.format == "csv" ? ',' : ' ';
  ExtrasScope extras({r.voids == "skip", r.header, r.toStandardOutput(), area});
  bool opened = false;
  MosaicResult result = exportMosaic(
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
      r.threads);
  bool saved = app.outStream.close();
  if (!result.error.empty()) {
    err << "tarnwick-cli: " << result.error << '\n';
    return 1;
  }
  if (!opened || !saved) {
    err << "The point file could not be written:\n" << r.out << '\n';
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
  if (r.dems.size() == 1 && (r.threads <= 1 || r.dragged())) return exportOne(r, polygon.get(), out, err);
  return exportGrid(r, polygon.get(), out, err);
}

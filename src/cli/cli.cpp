/*
 * Parses tarnwick-cli's command line with CLI11 into exactly one of five subcommands (info,
 * render, index, export, batch), runs it and returns its exit status: 0 when done, 1 when the work
 * failed, 2 for a usage error. During parsing each subcommand fills its own variables or request
 * struct through option bindings. Only after parsing are --from-list files read, export and batch
 * options checked by checkExportRequest, and the work handed to runIndex, runExport, runBatch or
 * reportBatch. info and render open the DEM through DemArgument and then read what the open left
 * in the global app state. Under --json a failure is printed as a JSON object as well.
 */
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <cstring>
#include <sstream>
#include <thread>

#include "resources/resource.h"
#include "cli/batch_command.h"
#include "cli/build_lacks.h"
#include "cli/dem_argument.h"
#include "cli/dem_list.h"
#include "cli/session.h"
#include "cli/tile_index_command.h"
#include "dem/profile_census.h"
#include "state/app_state.h"
#include "display/banner_text.h"
#include "cli/export_command.h"
#include "cli/export_format.h"
#include "cli/number_text.h"
#include "cli/output_file.h"
#include "geo/coordinates.h"
#include "export/export_dialog.h"
#include "export/window_save.h"
#include "platform/headless/headless.h"

namespace {

// Snapshots the global app state that opening a DEM leaves behind, one key per field under that
// field's own name, for info --json. The single-precision fields go through singleJson. info then
// adds the crs, corner, unit and census keys to the same object.
nlohmann::json stateJson() {
  nlohmann::json j;
  j["mapShown"] = app.mapShown;
  j["fileRejected"] = app.fileRejected;
  j["topoName"] = app.topoName;
  j["groundUnitText"] = app.groundUnitText;
  j["elevUnitText"] = app.elevUnitText;
  j["convertFeet"] = app.convertFeet;
  j["zone"] = app.zone;
  j["verticalDatum"] = app.verticalDatum;
  j["gridSpacingX"] = app.gridSpacingX;
  j["gridSpacingY"] = app.gridSpacingY;
  j["vertRes"] = singleJson(app.vertRes);
  j["minX"] = app.minX;
  j["maxX"] = app.maxX;
  j["minY"] = app.minY;
  j["maxY"] = app.maxY;
  j["extentX"] = app.extentX;
  j["extentY"] = app.extentY;
  j["minElevation"] = singleJson(app.minElevation);
  j["maxElevation"] = singleJson(app.maxElevation);
  j["columnCount"] = app.columnCount;
  j["totalPoints"] = app.totalPoints;
  j["mapCenterX"] = app.mapCenterX;
  j["mapCenterY"] = app.mapCenterY;
  j["mapScale"] = singleJson(app.mapScale);
  j["mapLeft"] = app.mapLeft;
  j["mapRight"] = app.mapRight;
  j["mapTop"] = app.mapTop;
  j["mapBottom"] = app.mapBottom;
  j["elevationRange"] = singleJson(app.elevationRange);
  j["drawSkip"] = app.drawSkip;
  return j;
}

// A code's name, or the code itself where it names nothing known.
std::string named(const std::string& name, std::int32_t code) {
  // Used for datum and unit codes: an empty name with code 7 gives "code 7 (unknown)".
  return name.empty() ? "code " + std::to_string(code) + " (unknown)" : name;
}

// An empty name becomes JSON null, so --json shows an unknown datum or unit as null.
nlohmann::json orNull(const std::string& name) { return name.empty() ? nlohmann::json() : nlohmann::json(name); }

// Header texts are raw bytes from the file; JSON wants valid UTF-8.
std::string jsonDump(const nlohmann::json& j) {
  // Indents by two spaces. Invalid UTF-8 bytes are replaced with U+FFFD instead of making dump
  // throw.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A failure as --json says it: the status and the words, each line without
// the program's name before it; a refused DEM's hint (the line after the
// window's own message, "tarnwick-cli: DEM: ...") apart, as info gives it.
std::string failureJson(int status, const std::string& said, const std::vector<std::string>& dems) {
  // Lines go into message in order, joined by newlines. A line becomes the hint only while no hint
  // has been found yet.
  std::string message, hint;
  std::istringstream lines(said);
  bool windowsMessage = false;  // the words start with the window's own message (no name before them)
  for (std::string line; std::getline(lines, line);) {
    // rfind at position 0 tests only for the prefix, so a line is "ours" when it starts with the
    // program's name.
    bool ours = line.rfind("tarnwick-cli: ", 0) == 0;
    if (ours) line.erase(0, std::strlen("tarnwick-cli: "));
    // This is decided again for each line while message is still empty, so in effect the first
    // line that adds text decides it.
    if (message.empty()) windowsMessage = !ours;
    bool isHint = false;
    // Worked example: said is "Not a DEM\ntarnwick-cli: a.dem: try --read-any" with dems
    // {"a.dem"}. The first line is not ours, so windowsMessage is true and message is "Not a DEM".
    // The second line loses its prefix, starts with "a.dem: ", and becomes the hint "try
    // --read-any" rather than part of message.
    if (ours && windowsMessage && hint.empty())
      for (const std::string& dem : dems)
        if (line.rfind(dem + ": ", 0) == 0) {
          hint = line.substr(dem.size() + 2);
          isHint = true;
        }
    if (!isHint) message += (message.empty() ? "" : "\n") + line;
  }
  // dump(-1) writes a compact object, so the failure is a single line on standard output. The hint
  // key appears only when a hint was found.
  nlohmann::json j{{"status", status}, {"message", message}};
  if (!hint.empty()) j["hint"] = hint;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Usage errors exit with 2, as command-line tools do; 1 is kept for a
// failure of the work itself.
constexpr int kUsageError = 2;

// A selection value must be a finite number the record's fields hold: the
// ground bounds are 32-bit, the dragged positions 16-bit client coordinates.
CLI::Validator fieldRange(double low, double high) {
  // The bounds are cast to whole numbers only for the text: fieldRange(-32768, 32767) says "a
  // finite number from -32768 to 32767". The comparison below uses the doubles themselves.
  std::string range = "a finite number from " + std::to_string(static_cast<long long>(low)) + " to " +
                      std::to_string(static_cast<long long>(high));
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double value = 0;
        // Rejects text that does not parse as a double, any non-finite value, and anything outside
        // [low, high]. An empty return string is CLI11's sign that the value passes.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < low || value > high)
          return "each value must be " + range + ", not " + text;
        return "";
      },
      range);
}

// The folder the output goes into must exist: the Save dialog would refuse
// it. "-" is standard output where the command writes there.
CLI::Validator existingFolder(bool standardOutput) {
  return CLI::Validator(
      [standardOutput](std::string& path) -> std::string {
        // render passes false, so "-" is refused there: a PNG must go to a named file.
        if (path == "-") return standardOutput ? "" : "standard output (-) is not for a PNG: name a file";
        // Only the parent folder is tested. A bare name such as points.csv has an empty parent and
        // is accepted as the current folder. An error from is_directory counts as "not a folder".
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::error_code error;
        if (folder.empty() || std::filesystem::is_directory(folder, error)) return "";
        return "the folder " + folder.string() + " does not exist";
      },
      "");
}

// A file cut short or damaged, said as a warning: the header's count of
// profiles and how many the file holds whole, or where the damage is.
void warnCutShort(const std::string& dem, const ProfileCensus& census, std::ostream& err) {
  // Damage is reported first, then a short file. One file can get both warnings, and neither
  // changes any exit status.
  if (census.damage.found())
    err << "tarnwick-cli: warning: " << profileDamageText(dem, census.damage) << '\n';
  if (!census.cutShort()) return;
  err << "tarnwick-cli: warning: " << dem << " ends early: its header promises " << census.promised
      << " profiles, the file holds " << census.whole << " whole\n";
}

// The decimals a z resolution needs to be written whole (0.001844: 6), up
// to 9; the elevation text has one.
int decimalsOf(double resolution) {
  // Tries 0 to 8 decimals and returns the first at which resolution × 10^decimals lies within a
  // relative 1e-9 of a whole number. For example, 1 gives 0, 0.5 gives 1 (scaled to 5), and
  // 0.001844 gives 6 (scaled to 1844). The tolerance absorbs binary rounding in the scaled value.
  for (int decimals = 0; decimals < 9; ++decimals) {
    double scaled = resolution * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::nearbyint(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled))) return decimals;
  }
  // Reached when the value is still fractional after eight decimals.
  return 9;
}

// What info is asked, beyond the DEM.
struct InfoOptions {
  // json prints an object instead of text; readAny is passed to DemArgument; arcSeconds keeps
  // arc-second grid corners in arc-seconds.
  bool json = false, readAny = false, arcSeconds = false;
  bool verify = false;  // every elevation read, not the profile headers alone
};

// A tile index goes to indexInfo. Otherwise the DEM is read, and a refusal is reported (as JSON on
// standard output under --json, else through sayRefusal) with status 1. On success, the census,
// header system and placement come from the path that was read. A cut-short file still returns 0;
// it only gets a warning.
int info(const std::string& dem, const InfoOptions& o, std::ostream& out, std::ostream& err) {
  if (isTileIndex(dem)) return indexInfo(dem, o.json, out, err);
  const bool json = o.json, readAny = o.readAny, arcSeconds = o.arcSeconds;
  DemArgument argument(dem, readAny);
  // read() returns an empty string on success, else the refusal text. The hint is a separate line
  // of advice kept by the argument.
  std::string failure = argument.read();
  if (!failure.empty()) {
    if (json) {
      // Uses key names that stateJson also writes, so a reader can test fileRejected in either
      // case.
      nlohmann::json j{{"fileRejected", 1}, {"mapShown", 0}, {"message", failure}};
      if (!argument.hint().empty()) j["hint"] = argument.hint();
      out << jsonDump(j) << '\n';
    } else {
      sayRefusal(dem, failure, argument.hint(), err);
    }
    return 1;
  }
  const std::string& file = argument.readPath();
  // The profile headers cost a read each: what an export checks before it
  // writes. Every elevation is the whole file, read only when asked.
  ProfileCensus census =
      censusOfProfiles(file, gridOfRecord(), o.verify ? CensusDepth::Elevations : CensusDepth::Headers);
  warnCutShort(dem, census, err);
  // Taken from app.exactVertRes, which the open left in the app state, not from the header
  // placement read below.
  const int zDecimals = decimalsOf(app.exactVertRes);
  // The coordinate system the header names, where PROJ knows it.
  std::string why;
  HeaderSystem codes = readHeaderSystem(file);
  // When no system is found, systemOfHeader leaves the reason in why; both output forms print it
  // in place of the system.
  std::optional<CoordinateSystem> crs = systemOfHeader(codes, why);
  HeaderPlacement placement = readHeaderPlacement(file);
  // An arc-second grid's corners in degrees, as the export writes its posts
  // (where the build reads systems; without, it writes arc-seconds).
  const bool degrees = codes.groundUnit == 3 && !arcSeconds && coordinatesBuiltIn();
  if (degrees)
    for (int i = 0; i < 4; ++i) placement.cornerX[i] /= 3600, placement.cornerY[i] /= 3600;
  // When convertFeet is 1, z is exported in metres whatever unit the header names.
  std::string zWritten = app.convertFeet == 1 ? "metres" : unitName(codes.elevationUnit);
  if (json) {
    nlohmann::json j = stateJson();
    // A system without a code is written with a null code. No system at all becomes {"none": why}.
    j["crs"] = crs ? nlohmann::json{{"code", crs->code.empty() ? nlohmann::json() : nlohmann::json(crs->code)},
                                    {"name", crs->name}}
                   : nlohmann::json{{"none", why}};
    // Corner index i follows this order, south-west to south-east, here and in the text form
    // below.
    const char* cornerNames[4] = {"southWest", "northWest", "northEast", "southEast"};
    for (int i = 0; i < 4; ++i) j["corners"][cornerNames[i]] = {placement.cornerX[i], placement.cornerY[i]};
    j["horizontalDatum"] = orNull(horizontalDatumName(codes.datum));
    j["verticalDatumName"] = orNull(verticalDatumName(codes.verticalDatum));
    j["units"] = {{"xy", orNull(unitName(codes.groundUnit))}, {"z", orNull(unitName(codes.elevationUnit))},
                  {"xyWritten", degrees ? nlohmann::json("degrees") : orNull(unitName(codes.groundUnit))},
                  {"zWritten", orNull(zWritten)}};
    j["spacing"] = {{"x", placement.spacingX}, {"y", placement.spacingY}, {"z", placement.spacingZ}};
    j["profiles"] = {{"promised", census.promised}, {"whole", census.whole}};
    j["endedEarly"] = census.cutShort();
    // Tells a consumer whether the census read every elevation or only the profile headers, so it
    // knows whether damage inside elevations could have been found.
    j["checked"] = o.verify ? "elevations" : "headers";
    j["damaged"] = census.damage.found() ? nlohmann::json{{"profile", census.damage.profile},
                                                           {"byte", census.damage.byte},
                                                           {"reason", census.damage.reason}}
                                         : nlohmann::json();
    j["zDecimals"] = zDecimals;
    out << jsonDump(j) << '\n';
    return 0;
  }
  // The text form prints every banner line from TitleLine up to kBannerLineCount as the banner
  // composes them, then the facts below, one per line.
  for (int line = TitleLine; line < kBannerLineCount; ++line) out << composeBannerLine(BannerLine(line)) << '\n';
  out << "CRS: " << (crs ? crs->describe() : why) << '\n';
  const char* cornerNames[4] = {"south-west", "north-west", "north-east", "south-east"};
  out << "Corners:";
  for (int i = 0; i < 4; ++i)
    out << (i ? "," : "") << ' ' << cornerNames[i] << ' ' << headerNumber(placement.cornerX[i]) << ' '
        << headerNumber(placement.cornerY[i]);
  out << '\n';
  out << "Horizontal datum: " << named(horizontalDatumName(codes.datum), codes.datum) << '\n';
  out << "Vertical datum: " << named(verticalDatumName(codes.verticalDatum), codes.verticalDatum) << '\n';
  out << "Units: x and y in " << named(unitName(codes.groundUnit), codes.groundUnit)
      << (degrees ? " (corners and exports in degrees)" : "") << ", z in "
      << named(unitName(codes.elevationUnit), codes.elevationUnit)
      << (app.convertFeet == 1 ? " (exported as metres)" : "") << '\n';
  out << "Spacing: x " << headerNumber(placement.spacingX) << ", y " << headerNumber(placement.spacingY) << ", z "
      << headerNumber(placement.spacingZ) << '\n';
  // Printed only when more than one decimal is needed, since the default elevation text carries
  // one. For a resolution of 0.001844 it suggests --z-decimals 6.
  if (zDecimals > 1)
    out << "Precision: the z resolution " << headerNumber(app.exactVertRes) << " is finer than the elevation text's one "
        << "decimal; export --z-decimals " << zDecimals << " writes it whole\n";
  return 0;
}

// Refuses first when the build lacks libpng or when the PNG path is the DEM itself. It then shows
// the DEM in a Session, which paints the map, and writes the picture through an OutputFile.
// Returns 1 on any refusal or write failure, else 0.
int render(const std::string& dem, const std::string& png, bool readAny, std::ostream& err) {
  if (!lacksPng().empty()) {
    err << "tarnwick-cli: render: " << lacksPng() << '\n';
    return 1;
  }
  // Checked before the DEM is opened, so nothing is read when both paths are the same file.
  if (sameFile(png, dem)) {
    err << "tarnwick-cli: the PNG would replace the DEM file it is drawn from:\n" << png << '\n';
    return 1;
  }
  Session session;
  DemArgument argument(dem, readAny);
  std::string failure = argument.show(session);
  if (!failure.empty()) {
    sayRefusal(dem, failure, argument.hint(), err);
    return 1;
  }
  // These are warnings only: a cut-short or damaged file is still drawn and written, and render
  // returns 0.
  warnCutShort(dem, censusOfProfiles(argument.readPath(), gridOfRecord()), err);
  // Written beside its name and renamed over it once whole; never over the DEM.
  OutputFile file(png);
  std::string why;
  // commit runs only after writePng succeeds. When writePng fails, why is still empty, so the
  // message ends at the path.
  if (!session.writePng(file.writePath()) || !file.commit(why)) {
    err << "tarnwick-cli: cannot write " << png << (why.empty() ? "" : ": " + why) << '\n';
    return 1;
  }
  return 0;
}

// The export's own checks of what it is asked (each a usage error, or what
// the build lacks): 0 when it may run (--all made a rectangle), else the
// exit status, said on `err`.
int checkExportRequest(ExportRequest& request, const std::function<bool(const char*)>& given, std::ostream& err) {
  // to_string counts the digits: a thin of 100 gives "100", three digits. Only dragged selections
  // are limited, since they stand for the dialog's field. thin is at least 0 by its range check,
  // so there is no sign to count.
  if (request.dragged() && std::to_string(request.thin).size() > static_cast<std::size_t>(kRemoveFieldDigits)) {
    err << "tarnwick-cli: --thin: the export dialog takes at most " << kRemoveFieldDigits << " digits\n";
    return kUsageError;
  }
  // A selection that can hold nothing is a mistake in the command, not an empty result.
  if (request.rect.size() == 4 && (request.rect[0] > request.rect[2] || request.rect[1] > request.rect[3])) {
    err << "tarnwick-cli: --rect: MINX MINY MAXX MAXY, each minimum at most its maximum (x " << request.rect[0]
        << " to " << request.rect[2] << ", y " << request.rect[1] << " to " << request.rect[3] << ")\n";
    return kUsageError;
  }
  if (request.circle.size() == 3 && request.circle[2] <= 0) {
    err << "tarnwick-cli: --circle: the radius must be above 0, not " << request.circle[2] << '\n';
    return kUsageError;
  }
  // With --all there is no selection value for --s-srs to place. In batch, --s-srs given with no
  // selection also lands here, because all is switched on before these checks.
  if (request.all && !request.selectionSystem.empty()) {
    err << "tarnwick-cli: --all selects in the DEMs' own units; --s-srs has nothing to place\n";
    return kUsageError;
  }
  if (request.dragged() && request.inSystems()) {
    err << "tarnwick-cli: --t-srs and --s-srs take a selection in values (--rect, --circle, --polygon), not dragged "
           "pixels\n";
    return kUsageError;
  }
  // formatUsageError returns an empty string when the format and its own options fit together; any
  // other text is a usage error.
  std::string formatProblem = formatUsageError(request);
  if (!formatProblem.empty()) {
    err << "tarnwick-cli: " << formatProblem << '\n';
    return kUsageError;
  }
  // A drag reproduces what the window's dialog writes, so formats and options the dialog lacks are
  // refused. A zDecimals of 0 or more counts as --z-decimals given.
  if (request.dragged() && (request.format == "las" || request.format == "pnezd" || request.prj ||
                            request.zDecimals >= 0 || !request.nodata.empty())) {
    err << "tarnwick-cli: --drag-rect and --drag-circle write what the window's dialog writes: csv or txt, with "
           "the window's elevation text\n";
    return kUsageError;
  }
  if (request.dragged() && request.dems.size() > 1) {
    err << "tarnwick-cli: --drag-rect and --drag-circle take one DEM: the pixels belong to its map\n";
    return kUsageError;
  }
  // What this build cannot do, said before anything is read.
  std::string lacks;
  if (!request.polygon.empty() && !lacksPolygons().empty()) lacks = "--polygon: " + lacksPolygons();
  if ((request.inSystems() || request.prj) && !lacksSystems().empty())
    lacks = (request.prj ? "--prj: " : "--t-srs and --s-srs: ") + lacksSystems();
  if (request.threads > 1 && !lacksThreads().empty()) lacks = "--threads: " + lacksThreads();
  if (!lacks.empty()) {
    err << "tarnwick-cli: " << lacks << '\n';
    return 1;
  }
  // A system is named exactly, and is one x and y can be written or
  // selected in, or the option is refused before anything is read.
  for (auto [option, text] : {std::pair<const char*, const std::string*>{"--t-srs", &request.targetSystem},
                              {"--s-srs", &request.selectionSystem}}) {
    if (!given(option)) continue;
    // A text that is empty or holds only spaces and tabs is a usage error, even in a build without
    // coordinate support.
    if (text->find_first_not_of(" \t") == std::string::npos) {
      err << "tarnwick-cli: " << option << ": an empty text names no coordinate system\n";
      return kUsageError;
    }
    if (!coordinatesBuiltIn()) continue;  // the export says what is missing
    std::string why;
    // systemNamed fills why when the text names no system that x and y can be written or selected
    // in.
    if (!systemNamed(*text, why)) {
      err << "tarnwick-cli: " << option << ": " << why << '\n';
      return kUsageError;
    }
  }
  // Done after every check, so the checks above see --all as given rather than as a rectangle.
  if (request.all)  // a rectangle around every post a DEM's 32-bit ground units can hold
    request.rect = {double(std::numeric_limits<std::int32_t>::min()), double(std::numeric_limits<std::int32_t>::min()),
                    double(std::numeric_limits<std::int32_t>::max()), double(std::numeric_limits<std::int32_t>::max())};
  return 0;
}

// The checks, then the export.
int checkedExport(ExportRequest& request, const std::function<bool(const char*)>& given, std::ostream& out,
                  std::ostream& err) {
  // A nonzero status from the checks (2, or 1 for a lack) is returned as it is; runExport runs
  // only on 0.
  int status = checkExportRequest(request, given, err);
  return status != 0 ? status : runExport(request, out, err);
}

// The options of an export, for `export` and for each input of `batch`
// (which takes no drag, and a whole file where no selection is given).
void addExportOptions(CLI::App* command, ExportRequest& request, const std::string& readAnyHelp, bool batch) {
  // The group holds the selection options. Batch allows zero or one (none means each file whole)
  // and export exactly one, as set below. CLI11 reports a breach as a parse error, which runCli
  // turns into exit 2.
  auto* selections = command->add_option_group("selection", batch ? "At most one selection (none: each file whole)" : "Exactly one selection");
  // ground accepts any int32 value, the width of the record's ground bounds; client accepts any
  // int16 value, the width of the pixel positions.
  const CLI::Validator ground = fieldRange(std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max());
  const CLI::Validator client = fieldRange(std::numeric_limits<std::int16_t>::min(),
                                           std::numeric_limits<std::int16_t>::max());
  // Added to the command rather than the group, so it never counts as a selection.
  command->add_flag("--read-any", request.readAny,
                          readAnyHelp + "; on an arc-second grid --rect and --circle (its radius too) are in "
                                        "arc-seconds, and in degrees with --s-srs EPSG:4326");
  selections->add_option("--rect", request.rect, "MINX MINY MAXX MAXY: a rectangle in ground units")
      ->expected(4)
      ->check(ground);
  selections->add_option("--circle", request.circle, "CX CY R: a circle in ground units")->expected(3)->check(ground);
  selections->add_flag("--all", request.all, "Every post of the DEMs named: their whole extent");
  selections->add_option("--polygon", request.polygon,
                         "FILE: the posts inside a polygon, GeoJSON (Polygon, MultiPolygon, Feature or "
                         "FeatureCollection: their union), in longitude and latitude as GeoJSON is (or in the "
                         "system its crs member names; the DEM must name its own), or WKT (POLYGON, MULTIPOLYGON) "
                         "in ground units (or in --s-srs); holes are outside, edges inside");
  // Batch leaves the drag options out entirely, so --drag-rect is an unknown option there.
  if (!batch) {  // a drag belongs to one DEM's map
    selections->add_option("--drag-rect", request.dragRect,
                           "X0 Y0 X1 Y1: a rectangle dragged in client pixels of the map window (one DEM)")
        ->expected(4)
        ->check(client);
    selections->add_option("--drag-circle", request.dragCircle,
                           "AX AY EX EY: a circle dragged from its centre in client pixels of the map window (one DEM)")
        ->expected(4)
        ->check(client);
  }
  if (batch) selections->require_option(0, 1);
  else selections->require_option(1);
  command->add_option("--format", request.format,
                            "csv (comma separated x,y,z, the default), txt (space separated), pnezd (P,N,E,Z,D lines "
                            "for survey software: point number, northing = y, easting = x, elevation, description) "
                            "or las (a LAS 1.4 point cloud, point format 6: every point classified ground, voids "
                            "always left out, the system as WKT when known; a named file, not standard output)")
      ->check(CLI::IsMember({"csv", "txt", "pnezd", "las"}));
  // 0 to 999999999999: twelve digits at most.
  command->add_option("--first-number", request.firstNumber, "pnezd: the first point's number (default 1)")
      ->check(CLI::Range(0LL, 999999999999LL));
  command->add_option("--description", request.description,
                            "pnezd: every point's description (default empty; no comma, at most 200 characters)");
  command->add_flag("--prj", request.prj,
                          "Also write OUT.prj beside the output: the written points' coordinate system (--t-srs's, "
                          "else the DEM's) as ESRI WKT, as GIS packages read it beside a point file");
  command->add_option("--thin", request.thin,
                            "Profiles and elevations passed over between two written points (default 0); a "
                            "dragged selection takes what the dialog's two-digit field takes")
      ->check(CLI::Range(0, 32767));
  command->add_option("--voids", request.voids,
                            "keep (the default) writes a missing elevation (stored as -32767) in csv and txt as "
                            "-32767.0 (or --nodata), never scaled or converted; skip leaves such posts out and counts "
                            "them (pnezd and las always leave them out)")
      ->check(CLI::IsMember({"keep", "skip"}));
  command->add_option("--nodata", request.nodata,
                            "VALUE: the z written for a missing elevation in csv and txt, as given (default -32767.0)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || text.empty() ||
                text.find_first_of(" \t,") != std::string::npos)
              return "--nodata takes a number, not " + text;
            return "";
          },
          "NUMBER"));
  command->add_option("--z-decimals", request.zDecimals,
                            "N: z correctly rounded to N decimals (0 to 9) from the elevation the file holds; by "
                            "default the window's text, one decimal of six significant digits")
      ->check(CLI::Range(0, 9));
  // This default is set before parsing. hardware_concurrency may return 0, hence the floor of 1. A
  // build without oneTBB defaults to 1, so the default never trips the --threads lack in
  // checkExportRequest.
  request.threads = lacksThreads().empty() ? std::max(1u, std::thread::hardware_concurrency()) : 1u;
  command->add_option("--threads", request.threads,
                            "Threads the export is read and formed on (default: the machine's cores); 1 walks a "
                            "single DEM record by record, as the window walks any file, and tiles on one thread. "
                            "Every count writes the same bytes")
      ->check(CLI::Range(1, 256));
  command->add_option("--t-srs", request.targetSystem,
                            "CRS: write x and y in this coordinate system (EPSG:4326, any system PROJ knows): "
                            "longitude, then latitude, with 9 decimals; projected with 3. The DEM's own system comes "
                            "from its header");
  command->add_option("--s-srs", request.selectionSystem,
                            "CRS: the selection's values are in this coordinate system: --rect a box in it, "
                            "--circle a centre in it and a radius in metres along the ellipsoid, --polygon a WKT "
                            "file in it (GeoJSON is longitude and latitude unless its crs names another)");
  command->add_option("--z-units", request.zUnits,
                            "m, ft or us-ft: z converted from the unit the DEM's elevations are written in (metres, "
                            "or feet on a grid in feet; feet on a grid in metres are written as metres)")
      ->check(CLI::IsMember({"m", "ft", "us-ft"}));
  command->add_flag("--allow-fallback", request.allowFallback,
                          "Take the most accurate datum shift PROJ can carry out even where it is of no known "
                          "accuracy, or worse than 5 m while a grid that is not installed would do better (the "
                          "export says which and how accurate); without it such shifts are refused");
  command->add_flag("--progress", request.progress,
                          "Print the share done on standard error as the export goes (0...10...20... 100 - done.); "
                          "without it, only when standard error is a terminal and the export holds more than four "
                          "million posts");
  command->add_flag("--arc-seconds", request.arcSeconds,
                          "On an arc-second grid (read with --read-any), write and select x and y in arc-seconds "
                          "as the file holds them; by default they are degrees on the grid's datum, 9 decimals");
  command->add_flag("--header", request.header, "Write \"x,y,z\" (\"x y z\" for txt) as the first line");
}

}  // namespace

// Reads any --from-list - from std::cin.
int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  return runCli(argc, argv, std::cin, out, err);
}

// Builds every subcommand on one CLI::App, parses argv once, and runs the single subcommand that
// parsed. `in` is used only as the standard input that readDemList may read.
int runCli(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  CLI::App cli{"Tarnwick: open a DEM file in the USGS DEM ASCII layout, show its map, export its points.",
               "tarnwick-cli"};
  cli.set_version_flag("--version", "tarnwick-cli " TARNWICK_VERSION, "Print the version and exit");
  // Exactly one subcommand: none, or two, is a parse error and exits with 2.
  cli.require_subcommand(1);
  cli.footer(
      "Exit status: 0 when the work is done; 1 when it failed (a rejected DEM file, DEM files that do not fit "
      "together, a polygon file that is refused, a dropped selection, a file that cannot be written, an export "
      "that would replace its own DEM file, a DEM file that ended early); 2 for a usage error (a "
      "missing or unknown option, a value that is not a number or lies outside what the program holds, an "
      "output folder that does not exist).\n\nA folder of quads as one collection, in three steps: tarnwick-cli index "
      "quads/*.dem -o tiles.gpkg (or: find quads -name '*.dem' | tarnwick-cli index --from-list - -o tiles.gpkg); "
      "tarnwick-cli info tiles.gpkg; tarnwick-cli export tiles.gpkg --rect MINX MINY MAXX MAXY -o points.csv (the "
      "tiles the selection meets, read from where the index says)." + (lacksNote().empty() ? std::string() : " " + lacksNote()));

  // dem, json and readAny are shared by the info and render bindings. Only one subcommand parses,
  // so only its values are filled.
  std::string dem;
  bool json = false, readAny = false;
  const std::string readAnyHelp =
      "Also read what File, Open refuses but is a USGS DEM all the same: a file of any producer (no signature "
      "needed), an arc-second grid (x and y in arc-seconds; its system the header's datum in longitude and latitude), "
      "records ended by line breaks or written as lines, a file compressed with gzip or a zip archive holding one DEM";
  CLI::App* infoCommand = cli.add_subcommand(
      "info", "Open DEM as File, Open would and print the header facts the banner shows, one per line, then "
              "the coordinate system the header names (CRS: EPSG:26910 (NAD83 / UTM zone 10N)) or why it names "
              "none; a rejected file prints its message on standard error and exits with status 1.");
  infoCommand->add_option("DEM", dem, "The DEM file to open")->required();
  infoCommand->add_flag("--read-any", readAny, readAnyHelp);
  bool arcSeconds = false, verify = false;
  infoCommand->add_flag("--verify", verify,
                        "Read every elevation too and warn of the first that is no number (the whole file); by "
                        "default each profile header is checked, as an export checks them before it writes");
  infoCommand->add_flag("--arc-seconds", arcSeconds,
                        "An arc-second grid's corners in arc-seconds as the file holds them; by default in degrees");
  infoCommand->add_flag("--json", json,
                        "Print the state after opening as one JSON object instead, with crs (its code and name, "
                        "or none: why); a rejected file: fileRejected, mapShown and the message");

  std::string png;
  CLI::App* renderCommand = cli.add_subcommand(
      "render", "Open DEM as File, Open would (which paints the map) and write the whole client area, "
                "954 x 696 pixels, as a PNG; a rejected file prints its message on standard error, status 1.");
  renderCommand->add_option("DEM", dem, "The DEM file to open")->required();
  renderCommand->add_flag("--read-any", readAny, readAnyHelp);
  // With false, "-" is refused for render at parse time.
  renderCommand->add_option("-o,--output", png, "The PNG file to write")->required()->check(existingFolder(false));

  IndexRequest indexRequest;
  std::string indexList;
  CLI::App* indexCommand = cli.add_subcommand(
      "index", "Write a tile index of DEM files: a GeoPackage with one feature per DEM (its footprint in "
               "longitude and latitude, EPSG:4326, with the spatial index; its location, coordinate system, "
               "datums, producer, spacing, columns and rows, elevations, size and time) that GIS packages open "
               "as a layer, and that export and info take in place of the DEM files. Files that cannot be read "
               "are listed on standard error and left out. Relative locations are relative to the index's "
               "folder.");
  indexCommand->add_option("DEM", indexRequest.dems, "The DEM files to index");
  indexCommand->add_option("--from-list", indexList,
                           "More DEM files, one path a line, from FILE (- for standard input)");
  // With true, "-" passes this check and is handed to runIndex as given.
  indexCommand->add_option("-o,--output", indexRequest.out, "The GeoPackage to write (tiles.gpkg)")
      ->required()
      ->check(existingFolder(true));
  indexCommand->add_flag("--update", indexRequest.update,
                         "Update the index in place: add the files named that it lacks, read again those whose "
                         "size or time changed, drop those that are gone");
  indexCommand->add_flag("--absolute", indexRequest.absolute, "Keep each location as an absolute path");
  indexCommand->add_flag("--read-any", indexRequest.readAny, readAnyHelp + "; the index says how each was read");
  indexCommand->add_flag("--json", indexRequest.json,
                         "Print the outcome as one JSON object: tiles, added, leftOut (and with --update "
                         "refreshed, dropped, kept)");

  ExportRequest request;
  CLI::App* exportCommand = cli.add_subcommand(
      "export", "Open each DEM, select an area and write the grid points inside it, one line each (x, y, "
                "elevation), as File, Open, a selection and the Write File As dialog would. Several DEMs that lie "
                "on one grid (tiles) are exported as one: each ground post once, in the order one DEM holding them "
                "all would give. Prints \"N points written to OUT\"; a dropped selection or a failure goes to "
                "standard error, status 1.");
  exportCommand->add_option("DEM", request.dems, "The DEM file(s) to open");
  std::string demList;
  exportCommand->add_option("--from-list", demList,
                            "More DEM files, one path a line, from FILE (- for standard input): a collection "
                            "larger than a command line holds; blank lines are passed over");
  addExportOptions(exportCommand, request, readAnyHelp, false);
  exportCommand->add_flag("--json", request.json,
                          "Print the completion as one JSON object: points, voidsLeftOut, files, output, "
                          "endedEarly, selection");
  exportCommand->add_option("-o,--output", request.out,
                            "The point file to write (replaced if it exists), or - for standard output (the "
                            "completion then goes to standard error)")
      ->required()
      ->check(existingFolder(true));

  // batchOptions is an ExportRequest separate from export's, so the two subcommands' export
  // options fill different objects.
  BatchRequest batch;
  ExportRequest batchOptions;
  std::string batchList, reportFolder;
  CLI::App* batchCommand = cli.add_subcommand(
      "batch", "Export every input into --out-dir, one output each (named by --name), inputs side by side "
               "(--jobs), each output written whole or not at all, with every export option (a selection, or "
               "each file whole). A manifest in --out-dir (manifest.jsonl, or manifest-K-of-N.jsonl for --shard) "
               "gets one JSON line per input as it ends: input, inputSize, inputTime, output, points, "
               "voidsLeftOut, bytes, sha256, seconds, status (done, failed with message, skipped). Exit status 0 "
               "only when every input of the shard is done. docs/cluster.md runs it as a Slurm job array and "
               "with GNU parallel.");
  batchCommand->add_option("INPUT", batch.inputs, "DEM files, or one tile index (its tiles the selection meets)");
  batchCommand->add_option("--from-list", batchList, "More DEM files, one path a line, from FILE (- for standard input)");
  batchCommand->add_option("--out-dir", batch.outDir, "The folder the outputs and the manifest go into (made if missing)");
  batchCommand->add_option("--name", batch.name,
                           "The output's name in --out-dir: {stem} the input's name without its extension, {ext} "
                           "the format's (csv, txt, las; txt for pnezd); default {stem}.{ext}");
  // Defaults to one input per core, at least 1 when hardware_concurrency reports 0.
  batch.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  batchCommand->add_option("--jobs", batch.jobs, "Inputs exported at once (default: the machine's cores)")
      ->check(CLI::Range(1, 1024));
  batchCommand->add_flag("--resume", batch.resume,
                         "Skip each input whose last done line in the manifest matches its size and time, and "
                         "whose output is there with the recorded size; run the rest (failed ones again)");
  batchCommand->add_option("--shard", batch.shard,
                           "K/N: only the inputs whose place in the sorted list is K modulo N (a job array's task "
                           "K of N), with a manifest of its own");
  batchCommand->add_option("--report", reportFolder,
                           "DIR: sum up every manifest in DIR (done, failed, missing; with the inputs given, those "
                           "without a line are missing) instead of exporting");
  batchCommand->add_flag("--json", batch.json, "Print the summary (or the report) as one JSON object");
  addExportOptions(batchCommand, batchOptions, readAnyHelp, true);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int status = cli.exit(e, out, err);  // 0 for --help, CLI11's own codes otherwise
    // Any nonzero CLI11 code becomes 2, so every parse failure, a validator's refusal included,
    // exits as a usage error.
    return status == 0 ? 0 : kUsageError;
  }
  // The subcommands are tested in this order; only the one that parsed is set.
  if (*infoCommand) return info(dem, {json, readAny, arcSeconds, verify}, out, err);
  if (*renderCommand) return render(dem, png, readAny, err);
  if (*indexCommand) {
    std::string listError;
    // The list's paths are added to those from the command line. A list that cannot be read is a
    // usage error.
    if (!indexList.empty() && !readDemList(indexList, in, indexRequest.dems, listError)) {
      err << "tarnwick-cli: " << listError << '\n';
      return kUsageError;
    }
    return runIndex(indexRequest, out, err);
  }
  if (*batchCommand) {
    std::string listError;
    if (!batchList.empty() && !readDemList(batchList, in, batch.inputs, listError)) {
      err << "tarnwick-cli: " << listError << '\n';
      return kUsageError;
    }
    // --report is tested before the --out-dir check, so a report needs neither --out-dir nor
    // inputs. Inputs, when given, define which inputs count as missing.
    if (!reportFolder.empty()) return reportBatch(reportFolder, batch.inputs, batch.json, out, err);
    if (batch.outDir.empty() || batch.inputs.empty()) {
      err << "tarnwick-cli: batch: name the inputs (DEM files, a list, or a tile index) and --out-dir\n";
      return kUsageError;
    }
    // An option counts as given when CLI11 saw it at least once.
    auto given = [&](const char* option) { return batchCommand->get_option(option)->count() > 0; };
    // No rect, circle or polygon means each file whole: --all is switched on, and
    // checkExportRequest turns it into the int32 rectangle.
    batchOptions.all = batchOptions.all || (batchOptions.rect.empty() && batchOptions.circle.empty() &&
                                            batchOptions.polygon.empty());
    if (int status = checkExportRequest(batchOptions, given, err)) return status;
    // Records an explicit --threads; without one, each export gets its share of the cores, per
    // BatchRequest.
    batch.threadsGiven = given("--threads");
    return runBatch(batch, batchOptions, out, err);
  }
  if (*exportCommand) {
    // The same test as batch's, against export's own options.
    auto given = [&](const char* option) { return exportCommand->get_option(option)->count() > 0; };
    // run reports on whatever stream it is given, so the --json path can capture its words.
    auto run = [&](std::ostream& said) {
      std::string listError;
      if (!demList.empty() && !readDemList(demList, in, request.dems, listError)) {
        said << "tarnwick-cli: " << listError << '\n';
        return kUsageError;
      }
      if (request.dems.empty()) {
        said << "tarnwick-cli: export: name a DEM, or a list of them with --from-list\n";
        return kUsageError;
      }
      return checkedExport(request, given, out, said);
    };
    // Without --json, the words go straight to standard error.
    if (!request.json) return run(err);
    // Under --json a failure is an object too, on standard output, with the
    // words standard error has.
    std::ostringstream said;
    // The captured words are copied to standard error in every case. A failure is then repeated as
    // one JSON line on standard output. On success runExport has already written to out.
    int status = run(said);
    err << said.str();
    if (status != 0) out << failureJson(status, said.str(), request.dems) << '\n';
    return status;
  }
  // Reached only if no subcommand is set after a successful parse.
  return 1;
}

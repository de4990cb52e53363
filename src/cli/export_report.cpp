/*
 * Turns an export's outcome into its closing report: one completion line, or one JSON object with
 * the points, the voids left out, the files walked, the selection as asked, the format, the
 * thinning and the units. A LAS frame's bounds and an x and y transformation are added where
 * present. The report goes to standard error whenever the points went to standard output, so it
 * never mixes with them. unitsOfRecord gives the units from the application state.
 */
#include "cli/export_report.h"

#include <nlohmann/json.hpp>

#include "state/app_state.h"

namespace {

// The options are tested in a fixed order: all, rect, circle, polygon, dragRect. With none of
// these set it falls through to dragCircle, even when that is empty.
nlohmann::json selectionJson(const ExportRequest& r) {
  if (r.all) return {{"all", true}};
  if (!r.rect.empty()) return {{"rect", r.rect}};
  if (!r.circle.empty()) return {{"circle", r.circle}};
  if (!r.polygon.empty()) return {{"polygon", r.polygon}};
  if (!r.dragRect.empty()) return {{"dragRect", r.dragRect}};
  return {{"dragCircle", r.dragCircle}};
}

}  // namespace

OutputDescription unitsOfRecord() {
  // Only the second character of each unit text is read: 'f' gives feet, 'a' gives arc-seconds,
  // anything else gives metres. With convertFeet equal to 1, z is metres whatever the elevation
  // text says.
  auto unit = [](const char* text) { return text[1] == 'f' ? "feet" : text[1] == 'a' ? "arc-seconds" : "metres"; };
  return {unit(app.groundUnitText), app.convertFeet == 1 ? "metres" : unit(app.elevUnitText)};
}

void reportCompletion(const ExportRequest& r, const std::string& written, const ExportOutcome& outcome,
                      const OutputDescription& units, std::ostream& out, std::ostream& err) {
  std::ostream& to = r.toStandardOutput() ? err : out;
  std::string output = r.toStandardOutput() ? "standard output" : written;
  if (!r.json) {
    to << outcome.completion(output, r.skipsVoids()) << '\n';
    return;
  }
  nlohmann::json j = {{"points", outcome.written}, {"voidsLeftOut", outcome.voidsSkipped},
                      {"files", outcome.filesWalked}, {"output", r.toStandardOutput() ? "-" : written},
                      {"endedEarly", outcome.endedEarly}, {"selection", selectionJson(r)},
                      {"format", r.format}, {"thin", r.thin},
                      {"units", {{"x", units.xy}, {"y", units.xy}, {"z", units.z}}}};
  // Each bound is turned back from the records' integers as value times scale plus offset, axis by
  // axis; 12345 at scale 0.001 and offset -120 gives -107.655. This part is left out when no point
  // was counted.
  if (units.lasFrame && outcome.box.count > 0) {
    const las::Frame& f = *units.lasFrame;
    auto at = [&](int i, std::int32_t v) { return v * f.scale[i] + f.offset[i]; };
    const las::Box& b = outcome.box;
    j["las"] = {{"points", b.count},
                {"min", {at(0, b.min[0]), at(1, b.min[1]), at(2, b.min[2])}},
                {"max", {at(0, b.max[0]), at(1, b.max[1]), at(2, b.max[2])}},
                {"scale", {f.scale[0], f.scale[1], f.scale[2]}},
                {"offset", {f.offset[0], f.offset[1], f.offset[2]}}};
  }
  if (!units.system.empty()) j["units"]["system"] = units.system;
  if (!units.transformation.empty())
    j["transformation"] = {{"operation", units.transformation},
                           {"accuracy", units.accuracy < 0 ? nlohmann::json() : nlohmann::json(units.accuracy)}};
  // No indentation keeps the object on one line; invalid UTF-8, such as in a path, is replaced
  // instead of throwing.
  to << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}


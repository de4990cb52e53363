#include "cli/export_report.h"

#include <nlohmann/json.hpp>

namespace {

nlohmann::json selectionJson(const ExportRequest& r) {
  if (!r.rect.empty()) return {{"rect", r.rect}};
  if (!r.circle.empty()) return {{"circle", r.circle}};
  if (!r.polygon.empty()) return {{"polygon", r.polygon}};
  if (!r.dragRect.empty()) return {{"dragRect", r.dragRect}};
  return {{"dragCircle", r.dragCircle}};
}

}  // namespace

std::string outputPath(const ExportRequest& r) {
  if (r.toStandardOutput()) return r.out;
  std::size_t name = r.out.find_last_of("/\\");
  name = name == std::string::npos ? 0 : name + 1;
  return r.out.find('.', name) == std::string::npos ? r.out + "." + r.format : r.out;
}

void reportCompletion(const ExportRequest& r, const ExportOutcome& outcome, std::ostream& out, std::ostream& err) {
  std::ostream& to = r.toStandardOutput() ? err : out;
  std::string output = r.toStandardOutput() ? "standard output" : outputPath(r);
  if (!r.json) {
    to << outcome.completion(output, r.voids == "skip") << '\n';
    return;
  }
  nlohmann::json j = {{"points", outcome.written}, {"voidsLeftOut", outcome.voidsSkipped},
                      {"files", outcome.filesWalked}, {"output", r.toStandardOutput() ? "-" : outputPath(r)},
                      {"endedEarly", outcome.endedEarly}, {"selection", selectionJson(r)},
                      {"format", r.format}, {"thin", r.thin}};
  to << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}


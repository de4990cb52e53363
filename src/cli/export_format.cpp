#include "cli/export_format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "geo/polygon_area.h"

namespace {

// Where the written points can lie, in the DEMs' units: their extent, cut
// to the selection's bounds where those are in the same units.
void reachable(const ExportRequest& r, const std::vector<DemExtent>& dems, const PolygonArea* polygon, double (&box)[4]) {
  box[0] = box[1] = HUGE_VAL, box[2] = box[3] = -HUGE_VAL;
  for (const DemExtent& e : dems)
    box[0] = std::min(box[0], e.minX), box[1] = std::min(box[1], e.minY), box[2] = std::max(box[2], e.maxX),
    box[3] = std::max(box[3], e.maxY);
  double s[4];
  if (!selectionBounds(r, polygon, s)) return;
  box[0] = std::max(box[0], s[0]), box[1] = std::max(box[1], s[1]);
  box[2] = std::min(box[2], s[2]), box[3] = std::min(box[3], s[3]);
  if (box[0] > box[2] || box[1] > box[3]) reachable(ExportRequest{}, dems, nullptr, box);  // nothing inside: the extent
}

// The box in the written system: its edges transformed, point by point.
void transformed(PointTransform& transform, double (&box)[4]) {
  constexpr int kSteps = 32;
  std::vector<double> xs, ys;
  for (int i = 0; i <= kSteps; ++i) {
    double t = double(i) / kSteps;
    double x = box[0] + (box[2] - box[0]) * t, y = box[1] + (box[3] - box[1]) * t;
    xs.insert(xs.end(), {x, x, box[0], box[2]});
    ys.insert(ys.end(), {box[1], box[3], y, y});
  }
  std::size_t done = transform.forward(xs.data(), ys.data(), xs.size());
  if (done == 0) return;  // kept as it was: the points themselves will say what fails
  box[0] = *std::min_element(xs.begin(), xs.begin() + done), box[2] = *std::max_element(xs.begin(), xs.begin() + done);
  box[1] = *std::min_element(ys.begin(), ys.begin() + done), box[3] = *std::max_element(ys.begin(), ys.begin() + done);
}

// The finest power of ten, no finer than `finest`, at which a span of
// `span` fits the records' 32-bit integers.
double scaleFor(double span, double finest) {
  double scale = finest;
  while (span / scale > 0.99 * INT32_MAX && scale < 1e9) scale *= 10;
  return scale;
}

}  // namespace

std::string formatUsageError(const ExportRequest& r) {
  if (r.format == "las" && r.toStandardOutput())
    return "--format las: a LAS file's counts and bounds are written last, at its start: name a file, not standard "
           "output (-)";
  std::error_code code;
  if (r.format == "las" && !r.toStandardOutput() && std::filesystem::exists(r.out, code) &&
      !std::filesystem::is_regular_file(r.out, code))
    return "--format las: " + r.out + " is not a regular file: a LAS file's counts and bounds are written last, at "
           "its start";
  if (r.format == "las" && r.header) return "--header: a LAS file has a header of its own";
  if (r.prj && r.toStandardOutput()) return "--prj: a .prj goes beside a named output file, not standard output (-)";
  if (r.description.find_first_of(",\r\n") != std::string::npos)
    return "--description: a comma or a line break would break the PNEZD line";
  if (r.description.size() > 200) return "--description: at most 200 characters";
  if (r.format != "pnezd" && (!r.description.empty() || r.firstNumber != 1))
    return "--description and --first-number are for --format pnezd";
  return "";
}

std::optional<CoordinateSystem> outputSystem(const ExportRequest& r, const std::vector<DemExtent>& dems,
                                             const Systems& systems, std::string& why) {
  if (!r.targetSystem.empty() && systems.target) return systems.target;
  return systemOfHeader(readHeaderSystem(dems.front().headerFile()), why);
}

void prepareFormat(const ExportRequest& r, const std::vector<DemExtent>& dems, const PolygonArea* polygon,
                   const Systems& systems, const std::optional<CoordinateSystem>& system, ExportJob& job) {
  if (r.format == "pnezd") {
    job.format = PointFormat::Pnezd;
    job.firstNumber = r.firstNumber;
    job.description = r.description;
  }
  if (r.format != "las") return;
  job.format = PointFormat::Las;
  job.lasSoftware = "Tarnwick " TARNWICK_VERSION;
  double box[4];
  reachable(r, dems, polygon, box);
  if (systems.transform) transformed(*systems.transform->clone(), box);
  // Ground units to the millimetre (and a thousandth of an arc-second);
  // longitude and latitude to the text's nine decimals, where the span allows.
  double finest = systems.decimals == 9 ? 1e-9 : 0.001;
  for (int i = 0; i < 2; ++i) {
    double scale = scaleFor(box[i + 2] - box[i], finest);
    job.lasFrame.scale[i] = scale;
    // The lower corner, on the scale's steps: a whole number of steps divided
    // by the steps in a unit (a power of ten, exact), so that the offset is
    // the double nearest its decimal value (-120, not -120.00000000000001).
    if (scale < 1) {
      const double perUnit = std::round(1 / scale);
      job.lasFrame.offset[i] = std::floor(box[i] * perUnit) / perUnit;
    } else {
      job.lasFrame.offset[i] = std::floor(box[i] / scale) * scale;  // whole numbers: exact
    }
  }
  std::string why;
  if (system) job.lasWkt = wktOf(*system, false, why);
}

std::string writePrj(const std::string& out, const CoordinateSystem& system) {
  std::string why;
  std::string text = wktOf(system, true, why);
  if (text.empty()) return "--prj: " + why;
  std::string path = out + ".prj";
  std::ofstream prj(path, std::ios::binary | std::ios::trunc);
  prj << text;
  prj.close();
  if (!prj) return "--prj: " + path + " cannot be written";
  return "";
}

// How tarnwick-cli export says how an export ended: the same for a job of
// the front door and for a drag through the window.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/export_request.h"
#include "points/export_job.h"

// What the written points are: the units of x and y, and of z, in words;
// the transformation of x and y, where there is one, and its accuracy in
// metres (-1 unknown).
struct OutputDescription {
  std::string xy, z;
  std::string system{};  // x and y's system where --t-srs names one ("EPSG:26913")
  std::string transformation{};
  double accuracy = 0;
  std::optional<las::Frame> lasFrame{};  // a LAS file's, whose bounds the completion gives
};
// The units of the record's file, as written without conversions.
OutputDescription unitsOfRecord();

// The completion, as a line or as one JSON object, naming the file
// `written`; to standard error when the points went to standard output.
void reportCompletion(const ExportRequest& r, const std::string& written, const ExportOutcome& outcome,
                      const OutputDescription& units, std::ostream& out, std::ostream& err);

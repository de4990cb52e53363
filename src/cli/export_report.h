// How tarnwick-cli export says how an export ended: the same for a job of
// the front door and for a drag through the window.
#pragma once

#include <ostream>
#include <string>

#include "cli/export_command.h"
#include "points/export_job.h"

// The units of the written x and y, and of z, in words.
struct OutputUnits {
  std::string xy, z;
};
// The units of the record's file, as written without conversions.
OutputUnits unitsOfRecord();

// The completion, as a line or as one JSON object, naming the file
// `written`; to standard error when the points went to standard output.
void reportCompletion(const ExportRequest& r, const std::string& written, const ExportOutcome& outcome,
                      const OutputUnits& units, std::ostream& out, std::ostream& err);

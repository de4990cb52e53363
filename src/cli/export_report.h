// How tarnwick-cli export names its output and says how an export ended:
// the same for a job of the front door and for a drag through the window.
#pragma once

#include <ostream>
#include <string>

#include "cli/export_command.h"
#include "points/export_job.h"

// The output as the Save dialog would take it: a name typed without an
// extension gets the format's.
std::string outputPath(const ExportRequest& r);

// The completion, as a line or as one JSON object; to standard error when
// the points went to standard output.
void reportCompletion(const ExportRequest& r, const ExportOutcome& outcome, std::ostream& out, std::ostream& err);

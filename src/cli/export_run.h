// Running an export job the command line has made (from its options, or
// from a drag in the window) and saying how it ended: the output written
// beside its name and renamed over it once whole, the share done where it
// is long or asked, the .prj, the completion or the failure.
#pragma once

#include <cstdint>
#include <ostream>

#include "cli/export_report.h"
#include "cli/export_request.h"
#include "geo/coordinates.h"
#include "points/export_job.h"

// What the run needs beyond the job: what the points are, the system a
// .prj names (with --prj), and the posts the DEMs hold (a long export shows
// its share done on a terminal).
struct ExportWriting {
  OutputDescription units;
  const CoordinateSystem* prjSystem = nullptr;
  std::int64_t posts = 0;
};

// How a written export ended and what its points are: for a caller that
// puts several exports into one output (a tile index's grids).
struct ExportRecap {
  ExportOutcome outcome;
  OutputDescription units;
};

// Runs `job` to the request's output; returns the exit status: 0 written,
// 1 a failure (said on `err`). `recap`, where given, is filled.
int writeExport(const ExportRequest& r, ExportJob& job, const ExportWriting& writing, std::ostream& out,
                std::ostream& err, ExportRecap* recap = nullptr);

// What tarnwick-cli export writes the points as: text (csv, txt), PNEZD
// lines for survey software, or a LAS point cloud, with its frame (scale and
// offsets) and its system; and the .prj file beside the output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/export_request.h"
#include "cli/export_systems.h"
#include "geo/coordinates.h"
#include "points/export_job.h"

class PolygonArea;

// What the format options cannot do, as a usage error; empty when nothing.
std::string formatUsageError(const ExportRequest& r);

// The system of the written x and y: --t-srs's, else the DEMs' own; nothing
// with `why` when the header names none.
std::optional<CoordinateSystem> outputSystem(const ExportRequest& r, const std::vector<DemExtent>& dems,
                                             const Systems& systems, std::string& why);

// The job's format; for LAS its frame, from the part of the DEMs the
// selection can reach (in the written system), and its system as WKT.
void prepareFormat(const ExportRequest& r, const std::vector<DemExtent>& dems, const PolygonArea* polygon,
                   const Systems& systems, const std::optional<CoordinateSystem>& system, ExportJob& job);

// OUT.prj, the system as ESRI WKT; the failure in words, else empty.
std::string writePrj(const std::string& out, const CoordinateSystem& system);

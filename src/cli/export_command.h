// tarnwick-cli export: the request made one export job for the export's
// front door (one DEM or tiles, a rectangle, a circle or a polygon, in
// ground units or another system); a dragged selection through the window
// itself, since a drag is the window's own input.
#pragma once

#include <ostream>

#include "cli/export_request.h"

struct ExportRecap;

// Returns the exit status: 0 written, 1 a failure (said on `err`). A tile
// index named alone exports the tiles it finds (cli/tile_index_command.h).
// `recap`, where given, is filled with how it ended.
int runExport(const ExportRequest& request, std::ostream& out, std::ostream& err, ExportRecap* recap = nullptr);


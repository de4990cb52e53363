// tarnwick-cli export --drag-rect / --drag-circle: the window's own path,
// as a user takes it: the map opened, a press, one move and a release, the
// Write File As dialog answered, the Save dialog answered; its message box
// says how it went.
#pragma once

#include <ostream>

#include "cli/export_request.h"

int exportByDrag(const ExportRequest& r, std::ostream& out, std::ostream& err);

// tarnwick-cli export --drag-rect / --drag-circle: a selection made as a
// user makes it in the window (the map opened, a press, one move and a
// release, dialog 102 shown with its estimate), then the record's job
// written as the window's Save writes it, to exactly the output named.
#pragma once

#include <ostream>

#include "cli/export_request.h"

int exportByDrag(const ExportRequest& r, std::ostream& out, std::ostream& err);

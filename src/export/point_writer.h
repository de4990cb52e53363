// The window's export: asks for the output file, then writes the posts
// inside the record's selection through the export's front door, one
// "x,y,z" line (or "x y z") each, and says how it went in a message box.
#pragma once

#include "platform/win32.h"
#include "points/export_job.h"

int writeSelectedPoints(HWND owner);

// What the command line adds to an export it makes through the window (a
// dragged selection, the window's own input): read once, on the window's
// thread, into the job. The window itself leaves them off.
struct WindowExportOptions {
  bool skipVoids = false;
  bool headerLine = false;
  bool standardOutput = false;  // no Save dialog, no file
};
void setWindowExportOptions(const WindowExportOptions& options);

// How the window's last export ended, for the command line's summary.
const ExportOutcome& lastWindowExport();

// The window's Save: asks for the output file, then writes the posts inside
// the record's selection through the export's front door, one "x,y,z" line
// (or "x y z") each, and says how it went in a message box.
#pragma once

#include "platform/win32.h"
#include "points/export_job.h"

int writeSelectedPoints(HWND owner);

// The job the record holds: its file, its selection, the dialog's thinning
// and separator, every core; written to outPath. The command line's drag
// takes it too, and adds its own options and output.
ExportJob jobOfRecord();

// The export: asks for the output file, walks the DEM once more, and writes
// one "x,y,z" line (or "x y z") per visited grid point inside the selection.
#pragma once

#include <cstdint>
#include <string>

#include "export/column_area.h"
#include "export/coordinates.h"
#include "platform/win32.h"

int writeSelectedPoints(HWND owner);

// What the command line adds to the export; the window leaves it as it is
// and writes as it always has.
struct ExportExtras {
  bool skipVoids = false;        // posts whose stored value is -32767 are left out
  bool headerLine = false;       // "x,y,z" ("x y z") first, with the points' line end
  bool standardOutput = false;   // the points go to standard output: no Save dialog, no file
  ColumnArea* area = nullptr;    // decides in place of the rectangle or circle
  // x and y go through this (into another coordinate system) and are written
  // with `decimals` places; the grid walk alone honours it.
  PointTransform* transform = nullptr;
  int decimals = 3;
};
ExportExtras& exportExtras();

// Whether the post at (x, y) is inside the selection the record holds (the
// rectangle or circle of areaType), or inside exportExtras().area once its
// column was begun.
bool insideSelection(double x, double y);

// The last export's counts, for the command line's summary.
struct ExportSummary {
  std::int32_t written = 0;
  std::int32_t voidsSkipped = 0;
  bool endedEarly = false;
  std::string notTransformed;  // the first point that could not be transformed, and why; nothing after it is written
};
const ExportSummary& lastExport();

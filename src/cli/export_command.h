// tarnwick-cli export: one DEM through the window's own export (the
// selection made as a user makes it), or several as one mosaic; the
// command line's additions (voids left out, a header line, standard output,
// a JSON summary, a polygon) around them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct ExportRequest {
  std::vector<std::string> dems;
  std::string out, format = "csv", voids = "keep", polygon;
  std::string targetSystem, selectionSystem;  // --t-srs, --s-srs
  int thin = 0;
  int threads = 1;  // above 1: the export on that many threads
  bool header = false, json = false;
  std::vector<double> rect, circle;
  std::vector<int> dragRect, dragCircle;

  bool dragged() const { return !dragRect.empty() || !dragCircle.empty(); }
  bool toStandardOutput() const { return out == "-"; }
  bool inSystems() const { return !targetSystem.empty() || !selectionSystem.empty(); }
};

// Returns the exit status: 0 written, 1 a failure (said on `err`).
int runExport(const ExportRequest& request, std::ostream& out, std::ostream& err);

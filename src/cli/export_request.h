// What tarnwick-cli export is asked, option by option, as CLI11 reads it.
#pragma once

#include <string>
#include <vector>

struct ExportRequest {
  std::vector<std::string> dems;
  std::string out, format = "csv", voids = "keep", polygon;
  std::string targetSystem, selectionSystem;  // --t-srs, --s-srs
  std::string zUnits;                         // --z-units: m, ft, us-ft; empty as written
  bool allowFallback = false;                 // --allow-fallback: a less accurate datum shift, knowingly
  int thin = 0;
  int threads = 1;  // above 1: the export on that many threads
  bool header = false, json = false;
  bool progress = false;  // --progress: the share done on standard error, whatever it is
  bool readAny = false;   // --read-any: any producer, arc-seconds, any layout
  bool prj = false;       // --prj: OUT.prj beside the output
  long long firstNumber = 1;  // --first-number: PNEZD's first point number
  std::string description;    // --description: PNEZD's description of every point
  std::string nodata;         // --nodata: a void's z in csv and txt; empty: -32767.0
  int zDecimals = -1;         // --z-decimals: z correctly rounded to that many decimals; -1: the window's text
  std::vector<double> rect, circle;
  bool all = false;         // --all: the whole extent of the DEMs named (a rectangle around every post)
  bool arcSeconds = false;  // --arc-seconds: an arc-second grid's x and y as the file holds them, not degrees
  // A batch's export on one thread takes the grid engine too, not the
  // record's walk (the same bytes; a batch runs its inputs side by side).
  bool gridEngine = false;
  std::vector<int> dragRect, dragCircle;

  // LAS has no void: there they are always left out (and counted).
  bool skipsVoids() const { return voids == "skip" || format == "las"; }
  bool dragged() const { return !dragRect.empty() || !dragCircle.empty(); }
  bool toStandardOutput() const { return out == "-"; }
  bool inSystems() const { return !targetSystem.empty() || !selectionSystem.empty(); }
};

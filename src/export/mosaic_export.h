// An export over several DEM files that lie on one grid (tiles that share
// their edge posts, or overlap): each ground post is written once, in the
// order and with the texts one DEM holding all the posts would give. The
// merged grid's columns go west to east, each from its first post north;
// thinning counts over that grid (columns from the westernmost, rows from
// each column's first post). A post several files hold takes the first
// file's value in the order given, except that a value wins over a void.
// Where the files leave a gap inside a column, each run of posts is walked
// from its own file's origin. No grid is held: each file's profiles are
// indexed by their headers, and a file's stream is open only while the
// columns it holds are written.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/point_writer.h"

// A file as File, Open read it.
struct MosaicSource {
  std::string path;
  float exactSpacingX = 0, exactSpacingY = 0;
  float vertRes = 0;
  std::int16_t convertFeet = 0;
  std::int16_t columnCount = 0;
};

// The selection as the record holds it, for walkers on any thread: the
// rectangle or circle (or exportExtras().area), the thinning, the separator.
struct MosaicSelection {
  bool rectangle = true;
  std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::int32_t centerX = 0, centerY = 0, radius = 0;
  std::int16_t thin = 0;
  char separator = ',';
  float spacingY = 0;
  // As the window's writer decides; here, where the walk's loop over the
  // posts can keep what depends on x alone out of it.
  bool contains(double x, double y) const {
    if (rectangle) return !(minX > x || maxX < x || minY > y || maxY < y);
    // The true distance: no 16-bit reduction of dx and dy.
    double dx = std::fabs(std::trunc(x - centerX)), dy = std::fabs(std::trunc(y - centerY));
    return !(std::sqrt(dx * dx + dy * dy) > radius);
  }
  static MosaicSelection fromRecord();
};

struct MosaicResult {
  ExportSummary summary;
  std::vector<std::string> filesWalked;  // west to east by their first column
  std::string error;                     // why nothing was written (no common grid)
  bool irregular = false;                // nothing written: the one file is no regular grid
};

// Writes the posts inside the selection held in the record (a rectangle or a
// circle by areaType, or exportExtras().area) to app.outStream, thinned by
// removeCount, separated by separator[0], voids as exportExtras() says.
// `openOutput` opens the stream once the files are known to lie on one grid
// (false: nothing is walked). With `threads` above 1 (where the build has
// oneTBB) runs of columns are read and formed on that many threads and
// written in order: the same bytes.
// With `onlyRegular`, a single file whose profiles are not one regular grid
// (column after column in the file's order, each with posts) is left alone
// (`irregular`, nothing opened): only a regular grid's export is the
// window's export byte for byte, so only it may be written this way.
MosaicResult exportMosaic(const std::vector<MosaicSource>& sources, const std::function<bool()>& openOutput,
                          int threads = 1, bool onlyRegular = false);

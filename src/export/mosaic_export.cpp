#include "export/mosaic_export.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "export/point_line.h"
#include "state/app_state.h"
#include "state/dem_stream.h"

namespace {

// How far a position may stray from the grid and still be on it, in
// spacings: the header's texts hold far more digits than that.
constexpr double kOnGrid = 1e-3;

struct Profile {
  std::int32_t start;   // its first byte
  std::int32_t rows;    // posts, 0 for a count below 1
  float x, y;           // its origin as the walk reads it (single precision)
  double exactX, exactY;  // and as the header has it, to place it on the grid
  std::int64_t column;  // on the merged grid
  std::int64_t firstRow;
};

struct File {
  const MosaicSource* source;
  std::vector<Profile> profiles;
  std::map<std::int64_t, std::size_t> byColumn;  // the profile at a column, the first one the file has there
  std::int64_t lastColumn = 0;
  std::unique_ptr<DemStream> stream;
};

// A header field of at most kOriginWidth characters.
const char* readField(DemStream& stream, std::int32_t position, int count) {
  static char text[kOriginWidth + 1];
  stream.seek(position);
  stream.read(text, std::min(count, kOriginWidth));
  return text;
}

// The profiles of a file, by the counts in their headers (as the count scan
// at File, Open walks them).
void indexProfiles(File& file) {
  DemStream stream;
  stream.open(file.source->path.c_str());
  std::int64_t start = kBlockSize;
  for (std::int16_t i = 0; i < file.source->columnCount && start <= INT32_MAX; ++i) {
    Profile p{};
    p.start = static_cast<std::int32_t>(start);
    std::int16_t count = static_cast<std::int16_t>(toInteger(readField(stream, p.start + kRowsOffset, 6)));
    p.rows = std::max<std::int32_t>(count, 0);
    p.exactX = toRealD(readField(stream, p.start + kOriginOffset, kOriginWidth));
    p.exactY = toRealD(readField(stream, p.start + kOriginOffset + kOriginWidth, kOriginWidth));
    p.x = toSingle(p.exactX), p.y = toSingle(p.exactY);
    file.profiles.push_back(p);
    start += std::int64_t(kBlockSize) * std::max<std::int16_t>(blocksForProfile(count), 1);
  }
}

// Places every profile on the grid of the first file's first profile;
// false, with the message, when one lies off it.
bool placeOnGrid(std::vector<File>& files, std::string& error) {
  const File* reference = nullptr;
  for (const File& f : files)
    if (!f.profiles.empty()) {
      reference = &f;
      break;
    }
  if (!reference) return true;
  double x0 = reference->profiles[0].exactX, y0 = reference->profiles[0].exactY;
  double sx = reference->source->exactSpacingX, sy = reference->source->exactSpacingY;
  for (File& f : files) {
    for (Profile& p : f.profiles) {
      double column = (p.exactX - x0) / sx, row = (p.exactY - y0) / sy;
      bool across = std::isfinite(column) && std::fabs(column - std::nearbyint(column)) <= kOnGrid;
      bool along = std::isfinite(row) && std::fabs(row - std::nearbyint(row)) <= kOnGrid;
      if (!across || !along) {
        char where[160];
        std::snprintf(where, sizeof where, "a profile at x %.3f, y %.3f is not a whole number of %s spacings from %.3f",
                      p.exactX, p.exactY, across ? "y" : "x", across ? y0 : x0);
        error = reference->source->path + " and " + f.source->path + " do not lie on one grid: " + where;
        return false;
      }
      p.column = std::llround(column);
      p.firstRow = std::llround(row);
      f.byColumn.emplace(p.column, &p - f.profiles.data());
      f.lastColumn = std::max(f.lastColumn, p.column);
    }
  }
  return true;
}

// The byte of elevation `index` of a profile: the elevations fill each
// block's 1020 data bytes exactly and never cross into its 4 filler bytes.
std::int32_t elevationPosition(const Profile& p, std::int64_t index) {
  std::int64_t offset = kProfileHeader + kElevationWidth * index;
  return static_cast<std::int32_t>(p.start + (offset / kBlockData) * kBlockSize + offset % kBlockData);
}

// A cursor on a profile's elevations that steps row by row, as the walk of
// one file does: no division per post.
struct Cursor {
  std::int32_t position = 0, blockEnd = 0;
  void place(const Profile& p, std::int64_t index) {
    position = elevationPosition(p, index);
    std::int32_t inBlock = (position - p.start) % kBlockSize;
    blockEnd = position - inBlock + kBlockData;
  }
  void step() {
    position += kElevationWidth;
    if (position == blockEnd) position += kBlockSize - kBlockData, blockEnd += kBlockSize;
  }
};

struct Holder {
  File* file;
  const Profile* profile;
  std::int64_t endRow;  // one past its last row
  bool holds(std::int64_t row) const { return row >= profile->firstRow && row < endRow; }
};

// Reads the stored value of elevation `row` from `h`; false when the file
// ends before it.
bool readValue(const Holder& h, std::int32_t position, double& value) {
  DemStream& stream = *h.file->stream;
  stream.seek(position);
  stream.read(app.fieldText, kElevationWidth);
  if (stream.endOfFile()) return false;
  value = toReal(app.fieldText);
  return true;
}

// A post several files hold whose first holder has a void, or could not be
// read: the value of the first other holder that has one, else a void.
bool readFromOthers(const std::vector<const Holder*>& holding, std::int64_t row, bool haveVoid, double& stored,
                    const MosaicSource*& source) {
  for (std::size_t i = 1; i < holding.size(); ++i) {
    const Holder& h = *holding[i];
    double value = 0;
    if (!readValue(h, elevationPosition(*h.profile, row - h.profile->firstRow), value)) continue;
    if (value != kVoidValue || !haveVoid) {
      stored = value, source = h.file->source;
      if (value != kVoidValue) return true;
      haveVoid = true;
    }
  }
  return haveVoid;
}

}  // namespace

MosaicResult exportMosaic(const std::vector<MosaicSource>& sources, const std::function<bool()>& openOutput) {
  MosaicResult result;
  std::vector<File> files(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    files[i].source = &sources[i];
    indexProfiles(files[i]);
  }
  if (!placeOnGrid(files, result.error) || !openOutput()) return result;

  std::vector<std::int64_t> columns;
  for (const File& f : files)
    for (const auto& entry : f.byColumn) columns.push_back(entry.first);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  std::vector<const File*> walked;
  for (const File& f : files)
    if (!f.byColumn.empty()) walked.push_back(&f);
  std::stable_sort(walked.begin(), walked.end(),
                   [](const File* a, const File* b) { return a->byColumn.begin()->first < b->byColumn.begin()->first; });
  for (const File* f : walked) result.filesWalked.push_back(f->source->path);

  const ExportExtras& extras = exportExtras();
  const std::int64_t n = app.removeCount, step = n + 1;
  const float spacingY = sources.empty() ? 0.0f : sources[0].exactSpacingY;
  char xText[kCoordinateText];
  bool cutShort = false;
  for (std::int64_t column : columns) {
    if ((column - columns.front()) % step != n) continue;  // thinned out
    std::vector<Holder> holders;
    for (File& f : files)
      if (auto found = f.byColumn.find(column); found != f.byColumn.end()) {
        if (!f.stream) {
          f.stream = std::make_unique<DemStream>();
          f.stream->open(f.source->path.c_str());
        }
        const Profile& p = f.profiles[found->second];
        holders.push_back({&f, &p, p.firstRow + p.rows});
      }

    // The column in pieces over which the same files hold the posts: their
    // profiles' first rows and ends cut it.
    std::vector<std::int64_t> cuts;
    for (const Holder& h : holders)
      if (h.profile->rows > 0) cuts.push_back(h.profile->firstRow), cuts.push_back(h.endRow);
    if (cuts.empty()) continue;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    const Profile& first = *holders.front().profile;
    std::size_t xLength = integerText(xText, first.x);
    if (extras.area) extras.area->beginColumn(first.x);
    const std::int64_t firstRow = cuts.front();
    float y = 0;
    bool inRun = false;
    for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
      const std::int64_t from = cuts[piece], to = cuts[piece + 1];
      std::vector<const Holder*> holding;  // in the order the files were given
      const Profile* starting = nullptr;
      for (const Holder& h : holders)
        if (h.holds(from)) {
          holding.push_back(&h);
          if (h.profile->firstRow == from && !starting) starting = h.profile;
        }
      if (holding.empty()) {  // a gap inside the column
        inRun = false;
        continue;
      }
      if (!inRun) y = starting->y;  // a run is walked from its own file's origin
      inRun = true;
      const Holder& primary = *holding.front();
      Cursor cursor;
      cursor.place(*primary.profile, from - primary.profile->firstRow);
      std::int64_t skipped = (from - firstRow) % step;  // rows passed over since the last visited one
      for (std::int64_t row = from; row < to; ++row) {
        if (skipped == n && insideSelection(first.x, y)) {
          double stored = 0;
          const MosaicSource* source = primary.file->source;
          bool read = readValue(primary, cursor.position, stored);
          if ((!read || stored == kVoidValue) && holding.size() > 1)
            read = readFromOthers(holding, row, read, stored, source);
          if (!read) {
            cutShort = true;
          } else if (extras.skipVoids && stored == kVoidValue) {
            ++result.summary.voidsSkipped;
          } else {
            float z = toSingle(stored * source->vertRes);
            if (source->convertFeet == 1) z = toSingle(z * kFeetToMetres);
            writePointLine(app.outStream, xText, xLength, app.separator[0], y, z);
            ++result.summary.written;
          }
        }
        skipped = skipped == n ? 0 : skipped + 1;
        y = toSingle(double(y) + double(spacingY));
        cursor.step();
      }
    }
    for (File& f : files)
      if (f.stream && f.lastColumn <= column) f.stream.reset();  // its last column is written
  }
  result.summary.endedEarly = cutShort;
  return result;
}

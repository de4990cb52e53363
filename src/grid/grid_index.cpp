#include "grid/grid_index.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "state/dem_stream.h"

namespace {

// How far a position may stray from the grid and still be on it, in
// spacings: the header's texts hold far more digits than that.
constexpr double kOnGrid = 1e-3;

// A profile header's field of at most kOriginWidth characters, into `text`.
const char* readField(DemStream& stream, std::int32_t position, int count, char (&text)[kOriginWidth + 1]) {
  stream.seek(position);
  stream.read(text, std::min(count, kOriginWidth));
  return text;
}

// The file's rule for a profile whose local datum is `datum`: one rule a datum.
std::uint32_t ruleFor(GridFile& file, const ElevationRule& base, double datum) {
  for (std::size_t i = 0; i < file.rules.size(); ++i)
    if (file.rules[i].datum == datum) return static_cast<std::uint32_t>(i);
  file.rules.push_back(base);
  file.rules.back().datum = datum;
  return static_cast<std::uint32_t>(file.rules.size() - 1);
}

// Reads the profiles' headers (a missed file's first one only); false when
// a profile begins past what a 32-bit position reaches.
bool indexProfiles(GridFile& file, ZUnit zUnit, int zDecimals) {
  const ExportSource& source = *file.source;
  ElevationRule base{source.vertRes, source.exactVertRes, source.convertFeet, zFactor(source, zUnit), 0, zDecimals};
  DemStream stream;
  stream.open(file.source->path.c_str());
  stream.jumpLoads(kDatumOffset + kOriginWidth + 64);  // the fields read, and room for a few carriage returns
  char text[kOriginWidth + 1];
  std::int64_t start = kBlockSize;
  const std::int16_t profiles = file.missed ? std::min<std::int16_t>(file.source->columnCount, 1)
                                            : file.source->columnCount;
  for (std::int16_t i = 0; i < profiles; ++i) {
    if (start > INT32_MAX) return false;
    GridProfile p{};
    p.start = static_cast<std::int32_t>(start);
    std::int16_t count = static_cast<std::int16_t>(toInteger(readField(stream, p.start + kRowsOffset, 6, text)));
    p.rows = std::max<std::int32_t>(count, 0);
    p.exactX = toRealD(readField(stream, p.start + kOriginOffset, kOriginWidth, text));
    p.exactY = toRealD(readField(stream, p.start + kOriginOffset + kOriginWidth, kOriginWidth, text));
    p.x = toSingle(p.exactX), p.y = toSingle(p.exactY);
    p.rule = ruleFor(file, base, toRealD(readField(stream, p.start + kDatumOffset, kOriginWidth, text)));
    if (stream.endOfFile()) {  // the file ends before this profile's header does: no profile, and cut short
      file.cutShort = true;
      break;
    }
    file.profiles.push_back(p);
    start += std::int64_t(kBlockSize) * std::max<std::int16_t>(blocksForProfile(count), 1);
  }
  return true;
}

// Places every profile on the grid of the first file's first profile;
// false, with the message, when one lies off it.
bool placeOnGrid(GridIndex& index) {
  std::vector<GridFile>& files = index.files;
  std::string& error = index.error;
  const GridFile* reference = nullptr;
  for (const GridFile& f : files)
    if (!f.profiles.empty()) {
      reference = &f;
      break;
    }
  if (!reference) return true;
  double x0 = reference->profiles[0].exactX, y0 = reference->profiles[0].exactY;
  double sx = reference->source->exactSpacingX, sy = reference->source->exactSpacingY;
  index.originX = x0;
  index.originY = y0;
  index.spacingX = sx;
  index.spacingY = sy;
  for (GridFile& f : files) {
    for (GridProfile& p : f.profiles) {
      double column = (p.exactX - x0) / sx, row = (p.exactY - y0) / sy;
      bool across = std::isfinite(column) && std::fabs(column - std::nearbyint(column)) <= kOnGrid;
      bool along = std::isfinite(row) && std::fabs(row - std::nearbyint(row)) <= kOnGrid;
      if (!across || !along) {
        char where[160];
        std::snprintf(where, sizeof where, "a profile at x %.3f, y %.3f is not a whole number of %s spacings from %.3f",
                      p.exactX, p.exactY, across ? "y" : "x", across ? y0 : x0);
        error = reference == &f ? f.source->named() + ": its profiles do not lie on one grid: " + where
                                : reference->source->named() + " and " + f.source->named() +
                                      " do not lie on one grid: " + where;
        return false;
      }
      p.column = std::llround(column);
      p.firstRow = std::llround(row);
      if (f.missed) continue;  // on the grid, and not walked
      f.byColumn.emplace(p.column, &p - f.profiles.data());
      f.lastColumn = std::max(f.lastColumn, p.column);
    }
  }
  return true;
}

}  // namespace

GridIndex indexGrid(const std::vector<ExportSource>& sources, ZUnit zUnit, int zDecimals,
                    const std::vector<bool>& missed) {
  GridIndex index;
  index.files.resize(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    GridFile& f = index.files[i];
    f.source = &sources[i];
    f.missed = i < missed.size() && missed[i];
    if (!indexProfiles(f, zUnit, zDecimals) && !index.tooLarge) {
      index.tooLarge = true;
      index.error = f.source->named() + ": can't read DEM files larger than 2 GB (its profiles reach past it)";
    }
  }
  if (index.error.empty()) placeOnGrid(index);
  return index;
}

bool GridIndex::regularSingle() const {
  if (!placed() || files.size() != 1) return false;
  const std::vector<GridProfile>& profiles = files[0].profiles;
  if (profiles.empty()) return false;
  for (std::size_t i = 0; i < profiles.size(); ++i)
    if (profiles[i].rows < 1 || profiles[i].column != static_cast<std::int64_t>(i)) return false;
  return true;
}

std::vector<std::string> GridIndex::filesWalked() const {
  std::vector<const GridFile*> walked;
  for (const GridFile& f : files)
    if (!f.byColumn.empty()) walked.push_back(&f);
  std::stable_sort(walked.begin(), walked.end(), [](const GridFile* a, const GridFile* b) {
    return a->byColumn.begin()->first < b->byColumn.begin()->first;
  });
  std::vector<std::string> paths;
  for (const GridFile* f : walked) paths.push_back(f->source->named());
  return paths;
}

std::vector<std::int64_t> GridIndex::visitedColumns(Thinning thin) const {
  std::vector<std::int64_t> columns;
  for (const GridFile& f : files)
    for (const auto& entry : f.byColumn) columns.push_back(entry.first);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  std::vector<std::int64_t> visited;
  for (std::int64_t column : columns)
    if (thin.visits(column - columns.front())) visited.push_back(column);
  return visited;
}

std::vector<std::int64_t> GridIndex::columnsWithin(const std::vector<std::int64_t>& columns, double minX,
                                                   double maxX) const {
  // A column's x as the walk has it (single precision) strays from the
  // grid's by far less than half a spacing.
  const double margin = std::fabs(spacingX) / 2;
  if (!(margin > 0) || !std::isfinite(minX) || !std::isfinite(maxX)) return columns;
  std::vector<std::int64_t> within;
  for (std::int64_t column : columns) {
    const double x = originX + double(column) * spacingX;
    if (x >= minX - margin && x <= maxX + margin) within.push_back(column);
  }
  return within;
}

std::int64_t GridIndex::longestColumn() const {
  std::int64_t rows = 1;
  for (const GridFile& f : files)
    for (const GridProfile& p : f.profiles) rows = std::max<std::int64_t>(rows, p.rows);
  return rows;
}

// One walker over columns of the merged grid: its own streams on the files
// (opened when a column needs them), its own decisions (area,
// transformation), its counts. The whole export is one walker; on several
// threads each run of columns has one. Each post is decided by the
// PostDecision the record's walk uses too.
#pragma once

#include <memory>
#include <vector>

#include "grid/grid_index.h"
#include "grid/walk_texts.h"
#include "dem/profile_census.h"
#include "points/post_decision.h"
#include "state/dem_stream.h"

// A cursor on a profile's elevations that steps row by row, as the walk of
// one file does: no division per post. The elevations fill each block's
// 1020 data bytes exactly and never cross into its 4 filler bytes.
struct ElevationCursor {
  std::int32_t position = 0, blockEnd = 0;
  static std::int32_t positionOf(const GridProfile& p, std::int64_t index) {
    std::int64_t offset = kProfileHeader + kElevationWidth * index;
    return static_cast<std::int32_t>(p.start + (offset / kBlockData) * kBlockSize + offset % kBlockData);
  }
  void place(const GridProfile& p, std::int64_t index) {
    position = positionOf(p, index);
    std::int32_t inBlock = (position - p.start) % kBlockSize;
    blockEnd = position - inBlock + kBlockData;
  }
  void step() {
    position += kElevationWidth;
    if (position == blockEnd) {
      position += kBlockSize - kBlockData;
      blockEnd += kBlockSize;
    }
  }
};

class ColumnWalker {
 public:
  ColumnWalker(const GridIndex& index, const ExportJob& job, WalkTexts& texts)
      : index_(index), streams_(index.files.size()), decision_(job), thin_(job.thin), bounds_(job.seekBox()),
        spacingY_(job.sources.empty() ? 0.0f : job.sources[0].exactSpacingY), fractions_(job.fractions),
        texts_(texts) {
    texts_.rows.fractions = fractions_;
  }

  // Writes the column's visited posts to `sink` (an OutStream or a LineBuffer).
  template <class Sink>
  void column(std::int64_t column, Sink& sink);
  // Closes the streams of the files whose last column is at or before `column`.
  void closeFinished(std::int64_t column) {
    for (std::size_t i = 0; i < index_.files.size(); ++i)
      if (streams_[i] && index_.files[i].lastColumn <= column) streams_[i].reset();
  }
  ExportOutcome counts;

 private:
  struct Holder {
    const GridFile* file;
    std::unique_ptr<DemStream>* slot;  // the walker's own stream on that file, opened when first read
    const GridProfile* profile;
    std::int64_t endRow;  // one past its last row
    bool holds(std::int64_t row) const { return row >= profile->firstRow && row < endRow; }
    DemStream& stream() const {
      if (!*slot) {
        *slot = std::make_unique<DemStream>();
        (*slot)->open(file->source->path.c_str());
      }
      return **slot;
    }
  };
  static bool readFromOthers(const std::vector<const Holder*>& holding, std::int64_t row, bool haveVoid,
                             double& stored, const ElevationRule*& source, std::string& damage);
  // Damage met at `position` of a holder's profile, in the words the export reports.
  static std::string damageAt(const Holder& h, std::int32_t position, const char* field);

  const GridIndex& index_;
  std::vector<std::unique_ptr<DemStream>> streams_;
  PostDecision decision_;
  Thinning thin_;
  std::optional<std::array<double, 4>> bounds_;  // the selection's box, where it has one
  float spacingY_;
  bool fractions_;
  WalkTexts& texts_;
};

inline std::string ColumnWalker::damageAt(const Holder& h, std::int32_t position, const char* field) {
  return profileDamageText(h.file->source->named(),
                           {h.file->ordinalOf(*h.profile), position, elevationFieldReason(field)});
}

// A post several files hold whose first holder has a void, or could not be
// read: the value of the first other holder that has one, else a void. A
// holder whose field is no number stops the export (`damage`).
inline bool ColumnWalker::readFromOthers(const std::vector<const Holder*>& holding, std::int64_t row, bool haveVoid,
                                         double& stored, const ElevationRule*& source, std::string& damage) {
  for (std::size_t i = 1; i < holding.size(); ++i) {
    const Holder& h = *holding[i];
    char text[kElevationWidth + 1] = {};
    const std::int32_t position = ElevationCursor::positionOf(*h.profile, row - h.profile->firstRow);
    DemStream& stream = h.stream();
    stream.seek(position);
    stream.read(text, kElevationWidth);
    if (stream.endOfFile()) continue;
    double value = 0;
    if (!readElevationField(text, kElevationWidth, value)) {
      damage = damageAt(h, position, text);
      return false;
    }
    if (value != kVoidValue || !haveVoid) {
      stored = value, source = &h.file->ruleOf(*h.profile);
      if (value != kVoidValue) return true;
      haveVoid = true;
    }
  }
  return haveVoid;
}

template <class Sink>
void ColumnWalker::column(std::int64_t column, Sink& sink) {
  if (decision_.stopped(counts)) return;  // nothing after a point that could not be transformed
  std::vector<Holder> holders;
  for (std::size_t i = 0; i < index_.files.size(); ++i) {
    const GridFile& f = index_.files[i];
    if (auto found = f.byColumn.find(column); found != f.byColumn.end()) {
      const GridProfile& p = f.profiles[found->second];
      holders.push_back({&f, &streams_[i], &p, p.firstRow + p.rows});
    }
  }
  // The column in pieces over which the same files hold the posts: their
  // profiles' first rows and ends cut it.
  std::vector<std::int64_t> cuts;
  for (const Holder& h : holders)
    if (h.profile->rows > 0) {
      cuts.push_back(h.profile->firstRow);
      cuts.push_back(h.endRow);
    }
  if (cuts.empty()) return;
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  const GridProfile& first = *holders.front().profile;
  const CoordinateText x = CoordinateText::of(first.x, fractions_);
  char otherText[kElevationText];
  decision_.beginColumn(first.x);
  const std::int64_t firstRow = cuts.front();
  std::int64_t runStart = 0;  // the row the run's origin is at
  bool inRun = false;
  for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
    const std::int64_t from = cuts[piece], to = cuts[piece + 1];
    std::vector<const Holder*> holding;  // in the order the files were given
    const GridProfile* starting = nullptr;
    for (const Holder& h : holders)
      if (h.holds(from)) {
        holding.push_back(&h);
        if (h.profile->firstRow == from && !starting) starting = h.profile;
      }
    if (holding.empty()) {  // a gap inside the column
      inRun = false;
      continue;
    }
    if (!inRun) {  // a run is walked from its own file's origin
      texts_.rows.start(starting->y, spacingY_);
      runStart = from;
    }
    inRun = true;
    // The rows of the piece the selection's box can hold: those outside
    // it are not read.
    std::int64_t low = from, high = to;
    if (bounds_) {
      auto [lowStep, highStep] = texts_.rows.within(std::size_t(from - runStart), std::size_t(to - runStart),
                                                    (*bounds_)[1], (*bounds_)[3]);
      low = runStart + std::int64_t(lowStep);
      high = runStart + std::int64_t(highStep);
    }
    if (low >= high) continue;
    const Holder& primary = *holding.front();
    DemStream& stream = primary.stream();
    const ElevationRule& rule = primary.file->ruleOf(*primary.profile);
    ElevationCursor cursor;
    cursor.place(*primary.profile, low - primary.profile->firstRow);
    std::int64_t passed = thin_.passedOver(low - firstRow);  // rows passed over since the last visited one
    std::size_t k = std::size_t(low - runStart);             // rows from the run's origin
    for (std::int64_t row = low; row < high; ++row, ++k) {
      const CoordinateText& y = texts_.rows.at(k);
      if (thin_.visitsAfter(passed) && decision_.outside(first.x, y.value) == 0) {
        Elevation z;
        FieldRead found = texts_.fields.read(stream, cursor.position, rule, z);
        if (found == FieldRead::Damaged) {
          char field[kElevationWidth + 1] = {};
          stream.seek(cursor.position);
          stream.read(field, kElevationWidth);
          counts.damaged = damageAt(primary, cursor.position, field);
          return;  // nothing of a damaged file is written
        }
        bool read = found == FieldRead::Value;
        if ((!read || z.stored == kVoidValue) && holding.size() > 1) {
          const ElevationRule* source = &rule;
          read = readFromOthers(holding, row, read, z.stored, source, counts.damaged);
          if (!counts.damaged.empty()) return;
          describeElevation(*source, otherText, z);
        }
        if (read) {
          decision_.write(sink, x, y, z, counts);
        } else {
          counts.endedEarlyAt(primary.file->source->named());
        }
      }
      passed = thin_.next(passed);
      cursor.step();
    }
  }
  decision_.endColumn(sink, counts);
}

#include "export/mosaic_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "export/point_line.h"
#include "export/walk_texts.h"
#include "state/app_state.h"
#include "state/dem_stream.h"

#if defined(TARNWICK_TBB)
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>
#endif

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
  FieldSource field;  // how its fields become elevations
  std::vector<Profile> profiles;
  std::map<std::int64_t, std::size_t> byColumn;  // the profile at a column, the first one the file has there
  std::int64_t lastColumn = 0;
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
  file.field = {file.source->vertRes, file.source->convertFeet};
  DemStream stream;
  stream.open(file.source->path.c_str());
  stream.jumpLoads(kOriginOffset + 2 * kOriginWidth + 64);  // the fields read, and room for a few carriage returns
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
        error = reference == &f ? f.source->path + ": its profiles do not lie on one grid: " + where
                                : reference->source->path + " and " + f.source->path + " do not lie on one grid: " + where;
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
  const File* file;
  DemStream* stream;  // the walker's own on that file
  const Profile* profile;
  std::int64_t endRow;  // one past its last row
  bool holds(std::int64_t row) const { return row >= profile->firstRow && row < endRow; }
};

// Reads the stored value of elevation `row` from `h`; false when the file
// ends before it.
bool readValue(const Holder& h, std::int32_t position, double& value) {
  char text[kElevationWidth + 1];
  h.stream->seek(position);
  h.stream->read(text, kElevationWidth);
  if (h.stream->endOfFile()) return false;
  value = toReal(text);
  return true;
}

// A post several files hold whose first holder has a void, or could not be
// read: the value of the first other holder that has one, else a void.
bool readFromOthers(const std::vector<const Holder*>& holding, std::int64_t row, bool haveVoid, double& stored,
                    const FieldSource*& source) {
  for (std::size_t i = 1; i < holding.size(); ++i) {
    const Holder& h = *holding[i];
    double value = 0;
    if (!readValue(h, elevationPosition(*h.profile, row - h.profile->firstRow), value)) continue;
    if (value != kVoidValue || !haveVoid) {
      stored = value, source = &h.file->field;
      if (value != kVoidValue) return true;
      haveVoid = true;
    }
  }
  return haveVoid;
}

// One walker over columns of the merged grid: its own streams on the files
// (opened when a column needs them), its own area, its counts. The whole
// export is one walker; on several threads each run of columns has one.
class Walker {
 public:
  Walker(const std::vector<File>& files, const MosaicSelection& selection, ColumnArea* area, WalkTexts& texts,
         PointTransform* transform = nullptr)
      : files_(files), streams_(files.size()), selection_(selection), area_(area), texts_(texts),
        transform_(transform) {}

  template <class Sink>
  void column(std::int64_t column, Sink& sink);
  // Closes the streams of the files whose last column is at or before `column`.
  void closeFinished(std::int64_t column) {
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (streams_[i] && files_[i].lastColumn <= column) streams_[i].reset();
  }
  ExportSummary counts;

 private:
  const std::vector<File>& files_;
  std::vector<std::unique_ptr<DemStream>> streams_;
  MosaicSelection selection_;
  ColumnArea* area_;
  WalkTexts& texts_;
  // Points of the column waiting to be transformed as one batch.
  template <class Sink>
  void writeTransformed(Sink& sink);
  PointTransform* transform_;
  std::vector<double> xs_, ys_;
  std::vector<std::size_t> zEnds_;
  std::string zTexts_;
};

// A transformed coordinate with `decimals` places (3 or 9), rounded as
// to_chars rounds it: the exact binary value to the nearest, ties to even.
// The value scaled to whole units of the last place is formed in integer
// arithmetic; where that product's rounding error could decide the last
// digit (a remainder within 1/1000 of a half), where the value rounds to
// zero (its sign), and for values too vast for it, to_chars forms the text.
// A value too vast for a line (no system has such) is written in the
// shortest form that reads back.
char* coordinateText(char* p, double value, int decimals) {
  constexpr int kRoom = 40;
  const double scale = decimals == 9 ? 1e9 : 1e3;
  double scaled = value * scale;
  if (std::fabs(scaled) < 1e15) {
    double whole = std::floor(scaled), rest = scaled - whole;
    if (std::fabs(rest - 0.5) > 1e-3) {
      auto digits = static_cast<std::int64_t>(rest > 0.5 ? whole + 1 : whole);
      if (digits != 0) {
        bool negative = digits < 0;
        std::uint64_t magnitude = negative ? std::uint64_t(-digits) : std::uint64_t(digits);
        char text[24];
        char* end = std::to_chars(text, text + sizeof text, magnitude).ptr;
        int length = static_cast<int>(end - text);
        if (negative) *p++ = '-';
        if (length <= decimals) {  // below one: "0." and the leading zeros
          *p++ = '0', *p++ = '.';
          for (int i = length; i < decimals; ++i) *p++ = '0';
          std::memcpy(p, text, length);
          return p + length;
        }
        std::memcpy(p, text, length - decimals);
        p += length - decimals;
        *p++ = '.';
        std::memcpy(p, end - decimals, decimals);
        return p + decimals;
      }
    }
  }
  auto fixed = std::to_chars(p, p + kRoom, value, std::chars_format::fixed, decimals);
  return fixed.ec == std::errc() ? fixed.ptr : std::to_chars(p, p + kRoom, value).ptr;
}

template <class Sink>
void Walker::writeTransformed(Sink& sink) {
  std::vector<double> groundX = xs_, groundY = ys_;
  std::size_t done = transform_->forward(xs_.data(), ys_.data(), xs_.size());
  const int decimals = exportExtras().decimals;
  for (std::size_t i = 0; i < done; ++i) {
    char* p = sink.reserveLine();
    p = coordinateText(p, xs_[i], decimals);
    *p++ = selection_.separator;
    p = coordinateText(p, ys_[i], decimals);
    *p++ = selection_.separator;
    std::size_t from = i ? zEnds_[i - 1] : 0;
    std::memcpy(p, zTexts_.data() + from, zEnds_[i] - from);
    sink.commitLine(p + (zEnds_[i] - from));
    ++counts.written;
  }
  if (done < xs_.size()) {
    char where[96];
    std::snprintf(where, sizeof where, "the point at x %.3f, y %.3f", groundX[done], groundY[done]);
    counts.notTransformed = std::string(where) + " cannot be transformed: " + transform_->failure();
  }
  xs_.clear(), ys_.clear(), zEnds_.clear(), zTexts_.clear();
}

template <class Sink>
void Walker::column(std::int64_t column, Sink& sink) {
  if (!counts.notTransformed.empty()) return;  // nothing after a point that could not be
  const ExportExtras& extras = exportExtras();
  const std::int64_t n = selection_.thin, step = n + 1;
  std::vector<Holder> holders;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const File& f = files_[i];
    if (auto found = f.byColumn.find(column); found != f.byColumn.end()) {
      if (!streams_[i]) {
        streams_[i] = std::make_unique<DemStream>();
        streams_[i]->open(f.source->path.c_str());
      }
      const Profile& p = f.profiles[found->second];
      holders.push_back({&f, streams_[i].get(), &p, p.firstRow + p.rows});
    }
  }
  // The column in pieces over which the same files hold the posts: their
  // profiles' first rows and ends cut it.
  std::vector<std::int64_t> cuts;
  for (const Holder& h : holders)
    if (h.profile->rows > 0) cuts.push_back(h.profile->firstRow), cuts.push_back(h.endRow);
  if (cuts.empty()) return;
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  const Profile& first = *holders.front().profile;
  char xText[kCoordinateText], otherText[kElevationText];
  std::size_t xLength = integerText(xText, first.x);
  if (area_) area_->beginColumn(first.x);
  const std::int64_t firstRow = cuts.front();
  std::size_t k = 0;  // rows from the run's origin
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
    if (!inRun) {  // a run is walked from its own file's origin
      texts_.rows.start(starting->y, selection_.spacingY);
      k = 0;
    }
    inRun = true;
    const Holder& primary = *holding.front();
    Cursor cursor;
    cursor.place(*primary.profile, from - primary.profile->firstRow);
    std::int64_t skipped = (from - firstRow) % step;  // rows passed over since the last visited one
    for (std::int64_t row = from; row < to; ++row, ++k) {
      const RowTexts::Row& at = texts_.rows.at(k);
      if (skipped == n && (area_ ? area_->contains(at.y) : selection_.contains(first.x, at.y))) {
        Elevation z;
        bool read = texts_.fields.read(*primary.stream, cursor.position, primary.file->field, z);
        if ((!read || z.stored == kVoidValue) && holding.size() > 1) {
          const FieldSource* source = &primary.file->field;
          read = readFromOthers(holding, row, read, z.stored, source);
          z.length = ElevationFields::describe(z.stored, *source, otherText);
          z.text = otherText;
        }
        if (!read) {
          counts.endedEarly = true;
        } else if (extras.skipVoids && z.stored == kVoidValue) {
          ++counts.voidsSkipped;
        } else if (transform_) {
          xs_.push_back(first.x), ys_.push_back(at.y);
          zTexts_.append(z.text, z.length);
          zEnds_.push_back(zTexts_.size());
        } else {
          writeTextLine(sink, xText, xLength, selection_.separator, at, z);
          ++counts.written;
        }
      }
      skipped = skipped == n ? 0 : skipped + 1;
      cursor.step();
    }
  }
  if (!xs_.empty()) writeTransformed(sink);
}

// Runs of columns of about this much text: enough to keep a thread busy,
// little enough that the runs in flight stay small whatever the file (a
// 3601-post column is about 90 KiB of text, the longest a DEM holds 1 MiB).
constexpr std::int64_t kRunText = 1 << 19;
constexpr std::int64_t kLongestLineText = 40;  // "x,y,z" with the widest texts and the line end
// At most this many runs in flight, whatever the threads: the memory stays
// bounded on any machine.
constexpr std::size_t kRunsInFlight = 8;

#if defined(TARNWICK_TBB)

// A run of columns and what forms it. Runs are kept for the next ones once
// written: their room for text, their area and their texts stay warm.
struct Run {
  std::size_t from = 0, to = 0;  // of the visited columns
  LineBuffer text;
  ExportSummary counts;
  std::unique_ptr<ColumnArea> area;  // its own, or none
  std::unique_ptr<PointTransform> transform;  // its own, or none
  WalkTexts texts;
};

// What the stages share. oneTBB hands the runs from stage to stage and from
// thread to thread inside its own library, where ThreadSanitizer cannot see
// the order it keeps; so the stages capture nothing, find this through an
// atomic pointer, and pass one atomic counter as each starts and ends: that
// makes the same order visible, and adds none oneTBB does not already give.
struct Pipeline {
  const std::vector<File>& files;
  const std::vector<std::int64_t>& visited;
  const MosaicSelection& selection;
  ColumnArea* area;
  ExportSummary& total;
  std::size_t columnsPerRun;
  std::size_t next = 0;
  std::vector<std::unique_ptr<Run>> runs;  // every run made
  std::vector<Run*> written;               // those free for the next columns
  std::mutex writtenLock;                  // taken by the first stage, given back by the last
};
std::atomic<Pipeline*> running{nullptr};
std::atomic<unsigned> handoff{0};

Pipeline& stageStarts() {
  handoff.fetch_add(1, std::memory_order_acq_rel);
  return *running.load(std::memory_order_acquire);
}
void stageEnds() { handoff.fetch_add(1, std::memory_order_acq_rel); }

Run* nextRun(tbb::flow_control& control) {
  Pipeline& p = stageStarts();
  Run* run = nullptr;
  if (p.next >= p.visited.size()) {
    control.stop();
  } else {
    {
      std::lock_guard<std::mutex> hold(p.writtenLock);
      if (!p.written.empty()) run = p.written.back(), p.written.pop_back();
    }
    if (!run) {
      run = p.runs.emplace_back(std::make_unique<Run>()).get();
      if (p.area) run->area = p.area->clone();
      if (exportExtras().transform) run->transform = exportExtras().transform->clone();
    }
    run->from = p.next, run->to = std::min(p.next + p.columnsPerRun, p.visited.size());
    run->text.clear();
    run->counts = {};
    p.next = run->to;
  }
  stageEnds();
  return run;
}

Run* formRun(Run* run) {
  Pipeline& p = stageStarts();
  Walker walker(p.files, p.selection, run->area.get(), run->texts, run->transform.get());
  for (std::size_t i = run->from; i < run->to; ++i) walker.column(p.visited[i], run->text);
  run->counts = walker.counts;
  stageEnds();
  return run;
}

void writeRun(Run* run) {
  Pipeline& p = stageStarts();
  if (p.total.notTransformed.empty()) {  // nothing after a point that could not be transformed
    app.outStream.writeBlock(run->text.data(), run->text.size());
    p.total.written += run->counts.written;
    p.total.voidsSkipped += run->counts.voidsSkipped;
    p.total.endedEarly = p.total.endedEarly || run->counts.endedEarly;
    p.total.notTransformed = run->counts.notTransformed;
  }
  {
    std::lock_guard<std::mutex> hold(p.writtenLock);
    p.written.push_back(run);
  }
  stageEnds();
}

// The stages as objects with nothing in them: there is no state of theirs
// for another thread to read.
struct NextRun {
  Run* operator()(tbb::flow_control& control) const { return nextRun(control); }
};
struct FormRun {
  Run* operator()(Run* run) const { return formRun(run); }
};
struct WriteRun {
  void operator()(Run* run) const { writeRun(run); }
};

// An ordered pipeline: runs handed out in order, read and formed on any
// thread, each with its own streams and area, written in order. At most two
// runs a thread, and never more than kRunsInFlight, are in flight.
void writeInParallel(const std::vector<File>& files, const std::vector<std::int64_t>& visited,
                     const MosaicSelection& selection, ColumnArea* area, int threads, ExportSummary& total) {
  // The longest column decides how many make a run.
  std::int64_t rows = 1;
  for (const File& f : files)
    for (const Profile& p : f.profiles) rows = std::max<std::int64_t>(rows, p.rows);
  std::size_t columnsPerRun = static_cast<std::size_t>(std::max<std::int64_t>(1, kRunText / (rows * kLongestLineText)));
  Pipeline pipeline{files, visited, selection, area, total, columnsPerRun, 0, {}, {}, {}};
  running.store(&pipeline, std::memory_order_release);
  // More threads than cores is the user's choice: allowed, and oneTBB then
  // has no cause to warn on standard error.
  tbb::global_control allowed(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
  tbb::task_arena arena(threads);
  arena.execute([threads] {
    tbb::parallel_pipeline(std::min(static_cast<std::size_t>(threads) * 2, kRunsInFlight),
                           tbb::make_filter<void, Run*>(tbb::filter_mode::serial_in_order, NextRun{}) &
                               tbb::make_filter<Run*, Run*>(tbb::filter_mode::parallel, FormRun{}) &
                               tbb::make_filter<Run*, void>(tbb::filter_mode::serial_in_order, WriteRun{}));
  });
  stageStarts();
  running.store(nullptr, std::memory_order_release);
}

#else

// A build without oneTBB (the suite's Windows build) writes on one thread.
void writeInParallel(const std::vector<File>& files, const std::vector<std::int64_t>& visited,
                     const MosaicSelection& selection, ColumnArea* area, int, ExportSummary& total) {
  auto texts = std::make_unique<WalkTexts>();
  Walker walker(files, selection, area, *texts, exportExtras().transform);
  for (std::int64_t column : visited) walker.column(column, app.outStream);
  total = walker.counts;
}

#endif

}  // namespace

namespace {

// One file's profiles, placed, are one regular grid: column after column in
// the file's order, each with posts.
bool isRegularGrid(const File& file) {
  const std::vector<Profile>& profiles = file.profiles;
  if (profiles.empty()) return false;
  for (std::size_t i = 0; i < profiles.size(); ++i)
    if (profiles[i].rows < 1 || profiles[i].column != static_cast<std::int64_t>(i)) return false;
  return true;
}

}  // namespace

MosaicSelection MosaicSelection::fromRecord() {
  MosaicSelection s;
  s.rectangle = app.areaType == AreaType::Rectangle;
  s.minX = app.selMinX, s.minY = app.selMinY, s.maxX = app.selMaxX, s.maxY = app.selMaxY;
  s.centerX = app.circleCenterX, s.centerY = app.circleCenterY, s.radius = app.circleRadius;
  s.thin = app.removeCount;
  s.separator = app.separator[0];
  return s;
}

MosaicResult exportMosaic(const std::vector<MosaicSource>& sources, const std::function<bool()>& openOutput,
                          int threads, bool onlyRegular) {
  MosaicResult result;
  std::vector<File> files(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    files[i].source = &sources[i];
    indexProfiles(files[i]);
  }
  bool placed = placeOnGrid(files, result.error);
  if (onlyRegular && (!placed || files.size() != 1 || !isRegularGrid(files[0]))) {
    result.error.clear();
    result.irregular = true;
    return result;
  }
  if (!placed || !openOutput()) return result;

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

  MosaicSelection selection = MosaicSelection::fromRecord();
  selection.spacingY = sources.empty() ? 0.0f : sources[0].exactSpacingY;
  const std::int64_t step = std::int64_t(selection.thin) + 1;
  std::vector<std::int64_t> visited;  // the columns thinning keeps
  for (std::int64_t column : columns)
    if ((column - columns.front()) % step == selection.thin) visited.push_back(column);

  ColumnArea* area = exportExtras().area;
  if (threads > 1 && visited.size() > 1) {
    writeInParallel(files, visited, selection, area, threads, result.summary);
    return result;
  }
  auto texts = std::make_unique<WalkTexts>();
  Walker walker(files, selection, area, *texts, exportExtras().transform);
  for (std::int64_t column : visited) {
    walker.column(column, app.outStream);
    walker.closeFinished(column);  // a file's stream is open only while its columns are written
  }
  result.summary = walker.counts;
  return result;
}

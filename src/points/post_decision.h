// What a visited post becomes, decided once for both engines (the record's
// walk and the grid engine): passed over when it lies outside the
// selection; left out and counted when it is a void and voids are skipped;
// otherwise written, as its line at once or, with a transformation, in its
// column's batch, transformed and written when the column ends. After a
// point that cannot be transformed nothing more is written.
//
// A new option of the export is one field in the job and one decision here.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dem/conversions.h"
#include "points/coordinate_text.h"
#include "points/export_job.h"
#include "points/point_line.h"

// One walker's (one thread's) decisions: its own area and transformation.
class PostDecision {
 public:
  explicit PostDecision(const ExportJob& job)
      : separator_(job.separator),
        // A survey point or a LAS return at -32767 is a blunder: those formats leave voids out always.
        skipVoids_(job.skipVoids || job.format != PointFormat::Text), voidText_(job.voidText),
        decimals_(job.decimals), format_(job.format),
        description_(job.description), frame_(job.lasFrame),
        perUnit_{1 / job.lasFrame.scale[0], 1 / job.lasFrame.scale[1], 1 / job.lasFrame.scale[2]},
        selection_(job.selection),
        area_(job.selection.area ? job.selection.area->clone() : nullptr),
        transform_(job.transform ? job.transform->another() : nullptr) {}

  // A profile (a column of the grid) at ground x begins.
  void beginColumn(double x) {
    if (area_) area_->beginColumn(x);
  }
  // The bound tests the post at (x, y) of the begun column fails: 0 inside.
  int outside(double x, double y) {
    if (area_) return area_->contains(y) ? 0 : 1;
    return selection_.outside(x, y);
  }
  // A post inside, with its texts: counted and, unless left out, written.
  template <class Sink>
  void write(Sink& sink, const CoordinateText& x, const CoordinateText& y, const Elevation& z, ExportOutcome& counts) {
    // Nothing after a point that could not be transformed (a damaged file's
    // walk stops before it calls here).
    if (!counts.notTransformed.empty()) return;
    if (z.stored == kVoidValue) [[unlikely]]
      return writeVoid(sink, x, y, counts);
    writeValue(sink, x, y, z, counts);
  }
  // The column is done: its batch transformed and written.
  template <class Sink>
  void endColumn(Sink& sink, ExportOutcome& counts);
  bool stopped(const ExportOutcome& counts) const { return counts.stopped(); }
  // Whether the posts' values are written (Elevation::shown, CoordinateText::
  // shown) rather than their texts: a LAS file holds numbers.
  bool valuesOnly() const { return format_ == PointFormat::Las; }

 private:
  // A void stays a void: never scaled, shifted or converted; left out, or
  // written as its own text. Out of line: most posts are none.
  template <class Sink>
  [[gnu::noinline]] void writeVoid(Sink& sink, const CoordinateText& x, const CoordinateText& y,
                                   ExportOutcome& counts) {
    if (skipVoids_) {
      ++counts.voidsSkipped;
      return;
    }
    Elevation none{kVoidValue, voidText_.data(), voidText_.size(), 0};
    writeValue(sink, x, y, none, counts);
  }
  template <class Sink>
  [[gnu::always_inline]] void writeValue(Sink& sink, const CoordinateText& x, const CoordinateText& y, const Elevation& z,
                  ExportOutcome& counts) {
    if (!transform_) {
      switch (format_) {
        case PointFormat::Text: writeTextLine(sink, x, separator_, y, z); break;
        case PointFormat::Pnezd: writePnezdLine(sink, y.text, y.length, x.text, x.length, z.text, z.length, description_); break;
        case PointFormat::Las:
          if (!writeLasPoint(sink, x.shown, y.shown, z.shown, counts)) return;
          break;
      }
      ++counts.written;
      return;
    }
    xs_.push_back(x.value), ys_.push_back(y.value);
    if (format_ == PointFormat::Las) {
      zShown_.push_back(z.shown);
      return;
    }
    zTexts_.append(z.text, z.length);
    zEnds_.push_back(zTexts_.size());
  }
  // A LAS point record of the values, as the frame makes them integers;
  // false, with the export stopped, for a value the file's scale cannot hold.
  // Kept out of line: inside write() it would make write() too large to be
  // inlined into the walks, and the text formats' lines would pay for a call.
  template <class Sink>
  [[gnu::noinline]] bool writeLasPoint(Sink& sink, double x, double y, double z, ExportOutcome& counts) {
    if (x != lastX_) {  // a column's posts share their x: made an integer once
      lastX_ = x;
      xFits_ = las::nearestInt32((x - frame_.offset[0]) * perUnit_[0], xInteger_);
    }
    std::int32_t v[3] = {xInteger_, 0, 0};
    if (!xFits_ || !las::nearestInt32((y - frame_.offset[1]) * perUnit_[1], v[1]) ||
        !las::nearestInt32((z - frame_.offset[2]) * perUnit_[2], v[2]))
      return beyondTheFrame(x, y, z, counts);
    counts.box.add(v);
    char* p = sink.reserveLine();
    las::writePoint(p, v);
    sink.commitRecord(p + las::kPointBytes);
    return true;
  }
  [[gnu::cold, gnu::noinline]] static bool beyondTheFrame(double x, double y, double z, ExportOutcome& counts) {
    char where[160];
    std::snprintf(where, sizeof where, "the point at x %.9g, y %.9g, z %.9g lies beyond what the LAS file's scale "
                  "and offset hold", x, y, z);
    counts.notTransformed = where;
    return false;
  }

  char separator_;
  bool skipVoids_;
  std::string voidText_;
  int decimals_;
  PointFormat format_;
  std::string description_;
  las::Frame frame_;
  double perUnit_[3];  // 1 / scale: integers a unit of x, y, z
  double lastX_ = std::nan("");  // the last LAS point's x, its integer, and whether it has one
  std::int32_t xInteger_ = 0;
  bool xFits_ = false;
  ExportSelection selection_;
  std::unique_ptr<ColumnArea> area_;
  std::unique_ptr<CoordinateTransform> transform_;
  // The column's posts waiting to be transformed as one batch.
  std::vector<double> xs_, ys_;
  std::vector<std::size_t> zEnds_;
  std::string zTexts_;
  std::vector<double> zShown_;  // LAS: the values the texts give
};

template <class Sink>
void PostDecision::endColumn(Sink& sink, ExportOutcome& counts) {
  if (xs_.empty()) return;
  std::vector<double> groundX = xs_, groundY = ys_;
  std::size_t done = transform_->forward(xs_.data(), ys_.data(), xs_.size());
  for (std::size_t i = 0; i < done; ++i) {
    if (format_ == PointFormat::Las) {
      if (!writeLasPoint(sink, xs_[i], ys_[i], zShown_[i], counts)) break;
      ++counts.written;
      continue;
    }
    std::size_t from = i ? zEnds_[i - 1] : 0;
    if (format_ == PointFormat::Pnezd) {
      char x[48], y[48];
      std::size_t xLength = static_cast<std::size_t>(coordinateText(x, xs_[i], decimals_) - x);
      std::size_t yLength = static_cast<std::size_t>(coordinateText(y, ys_[i], decimals_) - y);
      writePnezdLine(sink, y, yLength, x, xLength, zTexts_.data() + from, zEnds_[i] - from, description_);
      ++counts.written;
      continue;
    }
    char* p = sink.reserveLine();
    p = coordinateText(p, xs_[i], decimals_);
    *p++ = separator_;
    p = coordinateText(p, ys_[i], decimals_);
    *p++ = separator_;
    std::memcpy(p, zTexts_.data() + from, zEnds_[i] - from);
    sink.commitLine(p + (zEnds_[i] - from));
    ++counts.written;
  }
  if (done < xs_.size() && counts.notTransformed.empty()) {
    char where[96];
    std::snprintf(where, sizeof where, "the point at x %.3f, y %.3f", groundX[done], groundY[done]);
    counts.notTransformed = std::string(where) + " cannot be transformed: " + transform_->failure();
  }
  xs_.clear(), ys_.clear(), zEnds_.clear(), zTexts_.clear(), zShown_.clear();
}

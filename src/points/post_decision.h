// What a visited post becomes, decided once for both engines (the record's
// walk and the grid engine): passed over when it lies outside the
// selection; left out and counted when it is a void and voids are skipped;
// otherwise written, as its line at once or, with a transformation, in its
// column's batch, transformed and written when the column ends. After a
// point that cannot be transformed nothing more is written.
//
// A new option of the export is one field in the job and one decision here.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dem/conversions.h"
#include "points/coordinate_text.h"
#include "points/export_job.h"
#include "points/point_line.h"

// The elevation a stored value gives in a file, in single precision, and in
// another unit when `factor` is not 1.
inline float elevationOf(double stored, float vertRes, std::int16_t convertFeet, double factor = 1) {
  float z = toSingle(stored * vertRes);
  if (convertFeet == 1) z = toSingle(z * kFeetToMetres);
  if (factor != 1) z = toSingle(z * factor);
  return z;
}

// One walker's (one thread's) decisions: its own area and transformation.
class PostDecision {
 public:
  explicit PostDecision(const ExportJob& job)
      : separator_(job.separator), skipVoids_(job.skipVoids), decimals_(job.decimals), selection_(job.selection),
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
    if (!counts.notTransformed.empty()) return;
    if (skipVoids_ && z.stored == kVoidValue) {
      ++counts.voidsSkipped;
      return;
    }
    if (!transform_) {
      writeTextLine(sink, x, separator_, y, z);
      ++counts.written;
      return;
    }
    xs_.push_back(x.value), ys_.push_back(y.value);
    zTexts_.append(z.text, z.length);
    zEnds_.push_back(zTexts_.size());
  }
  // The column is done: its batch transformed and written.
  template <class Sink>
  void endColumn(Sink& sink, ExportOutcome& counts);
  bool stopped(const ExportOutcome& counts) const { return !counts.notTransformed.empty(); }

 private:
  char separator_;
  bool skipVoids_;
  int decimals_;
  ExportSelection selection_;
  std::unique_ptr<ColumnArea> area_;
  std::unique_ptr<CoordinateTransform> transform_;
  // The column's posts waiting to be transformed as one batch.
  std::vector<double> xs_, ys_;
  std::vector<std::size_t> zEnds_;
  std::string zTexts_;
};

template <class Sink>
void PostDecision::endColumn(Sink& sink, ExportOutcome& counts) {
  if (xs_.empty()) return;
  std::vector<double> groundX = xs_, groundY = ys_;
  std::size_t done = transform_->forward(xs_.data(), ys_.data(), xs_.size());
  for (std::size_t i = 0; i < done; ++i) {
    char* p = sink.reserveLine();
    p = coordinateText(p, xs_[i], decimals_);
    *p++ = separator_;
    p = coordinateText(p, ys_[i], decimals_);
    *p++ = separator_;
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

// Thinning by a count N, the one rule for the plot, the record's walk and
// the grid engine: N columns passed over between two visited ones, and
// inside each visited column N rows between two visited ones. Counted from
// the first (0), the visited indexes are N, 2N+1, 3N+2, ...; a count below
// 0 thins nothing.
#pragma once

#include <cstdint>

class Thinning {
 public:
  explicit Thinning(std::int16_t count) : count_(count > 0 ? count : 0) {}
  // The N passed over between two visited ones.
  std::int16_t count() const { return count_; }
  // Whether the index-th column or row, counted from the first, is visited.
  bool visits(std::int64_t index) const { return passedOver(index) == count_; }
  // How many were passed over since the last visited one, at the index-th
  // (where a walk that steps one at a time starts counting).
  std::int64_t passedOver(std::int64_t index) const { return index % (std::int64_t(count_) + 1); }
  // Stepping one at a time: whether one `passed` after the last visited is
  // visited, and what is passed over at the next.
  bool visitsAfter(std::int64_t passed) const { return passed == count_; }
  std::int64_t next(std::int64_t passed) const { return passed == count_ ? 0 : passed + 1; }

 private:
  std::int16_t count_;
};

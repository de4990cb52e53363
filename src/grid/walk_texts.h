// The texts a walker of the grid writes again and again, kept so that most
// posts cost a lookup instead of a parse and a format. Both are filled by the
// same parse and format the window's writer uses, so they give its bytes.
// - RowTexts: the y values and texts of a column, row by row from its
//   origin. Every column of a grid that starts at the same y steps through
//   the same single-precision values.
// - ElevationFields: the texts of the elevations of whole-number fields. A
//   DEM holds few distinct ones (a terrain spans a few thousand metres), so
//   most posts are found here.
#pragma once

#include <algorithm>
#include <climits>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "grid/grid_index.h"
#include "points/point_line.h"
#include "points/post_decision.h"
#include "state/dem_stream.h"

class RowTexts {
 public:
  // A run of posts walked from `origin`, `spacing` apart: the rows already
  // formed stay when both are the last run's.
  void start(float origin, float spacing) {
    std::uint32_t o = std::bit_cast<std::uint32_t>(origin), s = std::bit_cast<std::uint32_t>(spacing);
    if (!ys_.empty() && o == origin_ && s == spacing_) return;
    origin_ = o;
    spacing_ = s;
    ys_.clear();
    rows_.clear();
  }
  // The y of the row `k` steps from the origin, stepped as the window
  // steps it (single precision): never less than the row's before.
  float y(std::size_t k) {
    while (ys_.size() <= k)
      ys_.push_back(ys_.empty() ? std::bit_cast<float>(origin_)
                                : toSingle(double(ys_.back()) + double(std::bit_cast<float>(spacing_))));
    return ys_[k];
  }
  // The first of the rows k in [from, to) whose y is at least `low`, and
  // the first after them whose y is above `high`: the rows between are the
  // ones a box from `low` to `high` can hold.
  std::pair<std::size_t, std::size_t> within(std::size_t from, std::size_t to, double low, double high) {
    if (from >= to) return {from, from};
    y(to - 1);
    auto begin = ys_.begin() + static_cast<std::ptrdiff_t>(from), end = ys_.begin() + static_cast<std::ptrdiff_t>(to);
    auto first = std::lower_bound(begin, end, low, [](float v, double bound) { return v < bound; });
    auto last = std::upper_bound(first, end, high, [](double bound, float v) { return bound < v; });
    return {static_cast<std::size_t>(first - ys_.begin()), static_cast<std::size_t>(last - ys_.begin())};
  }
  // The row `k` steps from the origin, its text formed the first time it is asked.
  const CoordinateText& at(std::size_t k) {
    if (rows_.size() <= k) [[unlikely]]
      rows_.resize(std::max(k + 1, rows_.size() * 2));
    CoordinateText& row = rows_[k];
    if (row.length == 0) [[unlikely]]
      row = CoordinateText::of(y(k), fractions);
    return row;
  }

  bool fractions = false;  // the job's: x and y with their fractions

 private:
  std::uint32_t origin_ = 0, spacing_ = 0;
  std::vector<float> ys_;
  std::vector<CoordinateText> rows_;  // a length of 0: not formed yet
};

// What reading an elevation's field found.
enum class FieldRead { Value, Ended, Damaged };

class ElevationFields {
 public:
  // Reads the field at raw byte `position` of `stream` as the window's writer
  // does (seek, then six characters): its value, the end of the file before
  // it, or six characters that are no number (damage).
  [[gnu::always_inline]] FieldRead read(DemStream& stream, std::int32_t position, const ElevationRule& source,
                                        Elevation& out) {
    const char* raw = stream.view(position, kElevationWidth);
    std::int32_t whole = 0;
    if (raw && wholeNumber(raw, whole)) {
      // Blanks, a minus and digits (every elevation a DEM writer writes): the
      // value is the number, and elevations of a terrain, within 8192 units of
      // each other, never share a slot.
      const Entry& e = entries_[static_cast<std::uint32_t>(whole) & (kSlots - 1)];
      if (e.whole == whole && e.source == &source) {
        out = {double(whole), e.text, e.length, e.shown};
        return FieldRead::Value;
      }
      return describeWhole(whole, source, out);
    }
    return readField(stream, position, source, out);
  }

 private:
  // Six bytes of blanks, then an optional minus before a digit other than a
  // lone zero, then digits to the end: what the read and the parse make of
  // them is this whole number. Anything else is read and parsed.
  static bool wholeNumber(const char* raw, std::int32_t& value) {
    int i = 0;
    while (i < kElevationWidth && raw[i] == ' ') ++i;
    bool negative = i < kElevationWidth && raw[i] == '-';
    if (negative) ++i;
    if (i == kElevationWidth) return false;
    std::int32_t v = 0;
    for (; i < kElevationWidth; ++i) {
      if (raw[i] < '0' || raw[i] > '9') return false;
      v = v * 10 + (raw[i] - '0');
    }
    if (negative && v == 0) return false;  // a negative zero
    value = negative ? -v : v;
    return true;
  }
  // A whole number met for the first time: formed, and kept in its slot.
  [[gnu::noinline]] FieldRead describeWhole(std::int32_t whole, const ElevationRule& source, Elevation& out) {
    Entry& e = entries_[static_cast<std::uint32_t>(whole) & (kSlots - 1)];
    out.stored = double(whole);
    describeElevation(source, scratch_, out);
    e.whole = out.length > sizeof e.text ? kNoWhole : whole;  // vast elevations are formed each time
    e.source = &source;
    e.length = static_cast<std::uint8_t>(std::min<std::size_t>(out.length, sizeof e.text));
    e.shown = out.shown;
    std::memcpy(e.text, scratch_, e.length);
    if (e.whole != kNoWhole) out.text = e.text;
    return FieldRead::Value;
  }
  // Any other field: read and parsed as the window's writer does.
  [[gnu::noinline]] FieldRead readField(DemStream& stream, std::int32_t position, const ElevationRule& source,
                                        Elevation& out) {
    char text[kElevationWidth + 1] = {};
    stream.seek(position);
    stream.read(text, kElevationWidth);
    if (stream.endOfFile()) return FieldRead::Ended;
    if (!readElevationField(text, kElevationWidth, out.stored)) return FieldRead::Damaged;
    describeElevation(source, scratch_, out);
    return FieldRead::Value;
  }
  static constexpr std::size_t kSlots = 8192;
  static constexpr std::int32_t kNoWhole = INT32_MIN;  // six characters never give it
  struct Entry {
    std::int32_t whole;
    std::uint8_t length;
    char text[19];
    const ElevationRule* source;
    double shown;  // the value the text gives
  };
  // Zeroed as the system hands out its pages, with no fill of ours (each run
  // of a parallel export has a table, most of which it never touches): a
  // zeroed slot names no file, so it holds no number.
  struct Free {
    void operator()(Entry* entries) const { std::free(entries); }
  };
  static Entry* zeroedEntries() {
    void* room = std::calloc(kSlots, sizeof(Entry));
    if (!room) throw std::bad_alloc();
    return static_cast<Entry*>(room);
  }
  std::unique_ptr<Entry[], Free> entries_{zeroedEntries()};
  char scratch_[kElevationText];
};

// Both, for one walker (one thread) at a time.
struct WalkTexts {
  RowTexts rows;
  ElevationFields fields;
};

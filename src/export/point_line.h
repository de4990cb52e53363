// One line of the point file, formed in place in the output buffer (it runs
// once per written point): x's integer text, formed once per profile; the
// separator; y's integer text; the separator; the elevation's text.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <algorithm>
#include <memory>

#include "dem/conversions.h"
#include "export/elevation_text.h"
#include "state/out_stream.h"

constexpr double kFeetToMetres = 0.3048;
constexpr double kVoidValue = -32767;  // the stored value of a missing elevation
constexpr int kCoordinateText = 12;   // a 32-bit integer with its sign, and room
constexpr int kElevationText = 48;    // any float's six-digit form

// Writes the coordinate's integer text (cut toward zero) and returns its length.
inline std::size_t integerText(char (&text)[kCoordinateText], float coordinate) {
  char* end = std::to_chars(text, text + kCoordinateText - 1, truncate32(coordinate)).ptr;
  *end = '\0';
  return static_cast<std::size_t>(end - text);
}

// `out` is an OutStream, or anything with its reserveLine and commitLine.
template <class Sink>
inline void writePointLine(Sink& out, const char (&xText)[kCoordinateText], std::size_t xLength, char separator,
                           float y, float z) {
  char* p = out.reserveLine();
  std::memcpy(p, xText, kCoordinateText);  // whole field: a fixed-size copy, then cut at its length
  p += xLength;
  *p++ = separator;
  p = std::to_chars(p, p + kCoordinateText, truncate32(y)).ptr;
  *p++ = separator;
  p += formatElevation(z, p, kElevationText);
  out.commitLine(p);
}

// Lines formed in memory, line ends and all, to be written as a block later
// (a run of columns formed on another thread). Its room is kept when it is
// cleared for the next run, and never zeroed: every byte it hands out is
// written before it is read.
class LineBuffer {
 public:
  char* reserveLine() {
    if (used_ + OutStream::kLongestLine + 2 > capacity_) grow();
    return text_.get() + used_;
  }
  void commitLine(char* end) {
    end[0] = '\r', end[1] = '\n';
    used_ = static_cast<std::size_t>(end + 2 - text_.get());
  }
  const char* data() const { return text_.get(); }
  std::size_t size() const { return used_; }
  void clear() { used_ = 0; }

 private:
  void grow() {
    std::size_t capacity = std::max<std::size_t>(2 * capacity_, 1 << 16);
    std::unique_ptr<char[]> text(new char[capacity]);
    if (used_) std::memcpy(text.get(), text_.get(), used_);
    text_ = std::move(text), capacity_ = capacity;
  }
  std::unique_ptr<char[]> text_;
  std::size_t capacity_ = 0, used_ = 0;
};

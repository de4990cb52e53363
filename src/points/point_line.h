// The texts of a line of the point file, x, y and the elevation, and the
// buffer that holds a run of lines formed on another thread.
#pragma once

#include <charconv>
#include <cmath>
#include <system_error>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "points/elevation_text.h"
#include "state/out_stream.h"

constexpr double kFeetToMetres = 0.3048;
constexpr int kCoordinateText = 12;   // a 32-bit integer with its sign, and room

// Writes the coordinate's integer text (cut toward zero) and returns its
// length: ground units as the window writes them. With `fractions`, a value
// that has one is written as the shortest text that reads back as it (an
// arc-second grid's posts may lie between whole seconds).
inline std::size_t integerText(char (&text)[kCoordinateText], float coordinate, bool fractions = false,
                               bool* withFraction = nullptr) {
  if (withFraction) *withFraction = false;
  if (fractions && coordinate != std::trunc(coordinate)) {
    auto written = std::to_chars(text, text + kCoordinateText - 1, coordinate);
    if (written.ec == std::errc()) {
      *written.ptr = '\0';
      if (withFraction) *withFraction = true;
      return static_cast<std::size_t>(written.ptr - text);
    }
  }
  char* end = std::to_chars(text, text + kCoordinateText - 1, truncate32(coordinate)).ptr;
  *end = '\0';
  return static_cast<std::size_t>(end - text);
}

// A coordinate's integer text, formed once and copied into many lines
// (a profile's x; a row's y).
struct CoordinateText {
  float value = 0;
  double shown = 0;  // the value the text gives
  std::uint8_t length = 0;
  char text[kCoordinateText] = {};
  static CoordinateText of(float value, bool fractions = false) {
    CoordinateText c;
    c.value = value;
    bool withFraction = false;
    c.length = static_cast<std::uint8_t>(integerText(c.text, value, fractions, &withFraction));
    // The shortest text reads back as the float itself; a whole text is the cut value.
    c.shown = withFraction ? double(value) : double(truncate32(value));
    return c;
  }
};

// An elevation as read from a file: its stored value and its text (in room
// of at least kShortText bytes).
constexpr std::size_t kShortText = 16;
struct Elevation {
  double stored = 0;
  const char* text = nullptr;
  std::size_t length = 0;
  double shown = 0;  // the value its text gives: all a LAS point takes of it
};

// The elevation `z.stored` gives by `rule`, as both engines write it: its
// text formed in `text`, and (`withValue`: for a file that holds numbers)
// the value the text gives.
inline void describeElevation(const ElevationRule& rule, char (&text)[kElevationText], Elevation& z,
                              bool withValue = true) {
  z.length = rule.text(z.stored, text);
  z.text = text;
  if (withValue) z.shown = textValue(text, z.length);
}

// A PNEZD line without its number (the output stream numbers the lines in
// the order they reach the file): northing (y), easting (x), the elevation
// and the description.
template <class Sink>
inline void writePnezdLine(Sink& out, const char* y, std::size_t yLength, const char* x, std::size_t xLength,
                           const char* z, std::size_t zLength, const std::string& description) {
  char* p = out.reserveLine();
  std::memcpy(p, y, yLength);
  p += yLength;
  *p++ = ',';
  std::memcpy(p, x, xLength);
  p += xLength;
  *p++ = ',';
  std::memcpy(p, z, zLength);
  p += zLength;
  *p++ = ',';
  std::memcpy(p, description.data(), description.size());
  out.commitLine(p + description.size());
}

// One line of the point file, x's text, y's, the elevation's, formed in
// place in the output (it runs once per written point). `out` is an
// OutStream, or anything with its reserveLine and commitLine.
template <class Sink>
inline void writeTextLine(Sink& out, const CoordinateText& x, char separator, const CoordinateText& y,
                          const Elevation& z) {
  char* p = out.reserveLine();
  std::memcpy(p, x.text, kCoordinateText);  // whole fields: fixed-size copies, then cut at their lengths
  p += x.length;
  *p++ = separator;
  std::memcpy(p, y.text, kCoordinateText);
  p += y.length;
  *p++ = separator;
  // Elevation texts are short: a fixed-size copy where the text is in room
  // that long (every text a walker hands out is).
  if (z.length <= kShortText)
    std::memcpy(p, z.text, kShortText);
  else
    std::memcpy(p, z.text, z.length);
  out.commitLine(p + z.length);
}

// Lines formed in memory, line ends and all, to be written as a block later
// (a run of columns formed on another thread). Its room is kept when it is
// cleared for the next run, and never zeroed: every byte it hands out is
// written before it is read.
class LineBuffer {
 public:
  char* reserveLine() { return reserve(OutStream::kLongestLine + 2); }
  // Room for `bytes` at the end, filled from the returned pointer and then
  // committed.
  char* reserve(std::size_t bytes) {
    while (used_ + bytes > capacity_) grow();
    return text_.get() + used_;
  }
  void commitLine(char* end) {
    end[0] = '\r', end[1] = '\n';
    used_ = static_cast<std::size_t>(end + 2 - text_.get());
  }
  void commitRecord(char* end) { used_ = static_cast<std::size_t>(end - text_.get()); }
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

// Lines formed in memory with where each one ends: a run of PNEZD lines,
// given their numbers later without a search for their ends.
class EndedLines : public LineBuffer {
 public:
  void commitLine(char* end) {
    LineBuffer::commitLine(end);
    ends_.push_back(size());
  }
  void clear() {
    LineBuffer::clear();
    ends_.clear();
  }
  const std::vector<std::size_t>& ends() const { return ends_; }

 private:
  std::vector<std::size_t> ends_;
};

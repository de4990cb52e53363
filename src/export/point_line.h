// One line of the point file, formed in place in the output buffer (it runs
// once per written point): x's integer text, formed once per profile; the
// separator; y's integer text; the separator; the elevation's text.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>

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

inline void writePointLine(OutStream& out, const char (&xText)[kCoordinateText], std::size_t xLength,
                           char separator, float y, float z) {
  char* p = out.reserveLine();
  std::memcpy(p, xText, kCoordinateText);  // whole field: a fixed-size copy, then cut at its length
  p += xLength;
  *p++ = separator;
  p = std::to_chars(p, p + kCoordinateText, truncate32(y)).ptr;
  *p++ = separator;
  p += formatElevation(z, p, kElevationText);
  out.commitLine(p);
}

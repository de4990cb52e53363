// The elevation text of the point file: one digit after the point, taken
// from the value rounded to six significant digits (ties to the even digit)
// and cut, not rounded again: 12.96 gives "12.9", 0.5 gives ".5".
#pragma once

#include <cstddef>
#include <cstdint>

#include "dem/conversions.h"

constexpr int kElevationText = 48;  // any float's six-digit form

// Writes the text of `value` into `out` (at least 48 characters, enough for
// every float) and returns its length.
std::size_t formatElevation(float value, char* out, int capacity);

// The value an elevation's text gives, for a file that holds numbers (LAS):
// a minus, digits and at most one point, as the texts are formed, read
// exactly; anything else through strtod.
double textValue(const char* text, std::size_t length);

// How a file's stored values become the elevations written: the stored value
// times the z resolution plus the profile's local datum elevation (the field
// after the profile's origin), feet turned into metres on a grid in metres,
// then into the unit asked for. A datum of 0 leaves every text as the window
// has always written it. Both engines form every elevation text through it.
struct ElevationRule {
  float vertRes = 1;           // the header's z resolution as the record keeps it (single precision)
  double exactVertRes = 1;     // the same as the header writes it, for texts with more decimals
  std::int16_t convertFeet = 0;
  double factor = 1;           // into the job's unit of z
  double datum = 0;            // the profile's local datum elevation, in the file's unit of z
  int decimals = -1;           // decimals of z asked for; -1: the window's six-digit text

  // The elevation in single precision, as the window plots and writes it.
  float value(double stored) const {
    float z = toSingle(stored * vertRes + datum);
    if (convertFeet == 1) z = toSingle(z * 0.3048);
    if (factor != 1) z = toSingle(z * factor);
    return z;
  }
  // Its text in `out` (kElevationText characters), and its length. With
  // `decimals` set, the exact value correctly rounded to that many decimals.
  std::size_t text(double stored, char* out) const {
    if (decimals >= 0) return decimalText(stored, out);
    return formatElevation(value(stored), out, kElevationText);
  }
  bool operator==(const ElevationRule&) const = default;

 private:
  std::size_t decimalText(double stored, char* out) const;
};

// The number conversions of header and profile fields, exactly as the reader
// applies them: C-style prefixes of the text, wrap-around into 16- and 32-bit
// fields, truncation toward zero, rounding to single precision.
#pragma once

#include <cstddef>
#include <cstdint>

// Leading blanks, an optional sign and decimal digits; no digits give 0. The
// result keeps the low 32 bits of the exact value.
std::int32_t toInteger(const char* text);
// Leading blanks, an optional sign, digits with an optional point and an
// optional E/e exponent; no number gives 0.
double toReal(const char* text);
// As toReal after the first capital D (a Fortran exponent) becomes 'e'.
double toRealD(const char* text);
// Drops the fraction and keeps the low 32 (16) bits; not-a-number and
// infinities give 0.
std::int32_t truncate32(double value);
std::int16_t truncate16(double value);
// Rounds to the nearest single-precision value; beyond its range, infinity.
float toSingle(double value);

// Whether `width` characters of a profile are a number as its fields are
// written: blanks, a sign, digits with an optional fraction and exponent (E;
// D too where `fortran`), blanks. Anything else (all blanks among it) in a
// field the profile's counts promise is damage.
bool isNumberField(const char* field, std::size_t width, bool fortran = false);
// The same for a whole number (a count, a row or column number).
bool isWholeField(const char* field, std::size_t width);
// Blanks, a sign and digits, then blanks to the end (what every writer
// writes): true with the whole number's value, in one pass; false for
// anything else, which may still be a number.
inline bool plainWholeField(const char* field, std::size_t width, double& value) {
  std::size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool negative = false;
  if (i < width && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  const std::size_t digitsFrom = i;
  std::int64_t whole = 0;
  while (i < width && field[i] >= '0' && field[i] <= '9') whole = whole * 10 + (field[i++] - '0');
  if (i == digitsFrom) return false;
  while (i < width && field[i] == ' ') ++i;
  if (i != width) return false;
  value = negative ? -double(whole) : double(whole);
  return true;
}
// An elevation's six characters: a number without a Fortran exponent, as
// toReal reads them.
inline bool isElevationField(const char* field, std::size_t width) {
  double value = 0;
  return plainWholeField(field, width, value) || isNumberField(field, width);
}
// Reads an elevation's `width` characters (followed by a terminator) into
// `value` as toReal does; false, with `value` untouched, where they are no
// number (damage).
inline bool readElevationField(const char* field, std::size_t width, double& value) {
  if (plainWholeField(field, width, value)) return true;
  if (!isNumberField(field, width)) return false;
  value = toReal(field);
  return true;
}

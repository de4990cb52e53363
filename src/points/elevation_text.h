// The elevation text of the point file: one digit after the point, taken
// from the value rounded to six significant digits (ties to the even digit)
// and cut, not rounded again: 12.96 gives "12.9", 0.5 gives ".5".
#pragma once

#include <cstddef>

constexpr int kElevationText = 48;  // any float's six-digit form

// Writes the text of `value` into `out` (at least 48 characters, enough for
// every float) and returns its length.
std::size_t formatElevation(float value, char* out, int capacity);

// The value an elevation's text gives, for a file that holds numbers (LAS):
// a minus, digits and at most one point, as the texts are formed, read
// exactly; anything else through strtod.
double textValue(const char* text, std::size_t length);

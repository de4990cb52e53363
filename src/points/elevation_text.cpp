#include "points/elevation_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dem/conversions.h"

namespace {

constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Digits before the decimal point of a magnitude in [1, 100000).
int integerDigits(double magnitude) {
  int p = 1;
  while (p < 5 && magnitude >= kPowersOfTen[p]) ++p;
  return p;
}

char* writeDigits(char* p, long value) {
  return std::to_chars(p, p + 24, value).ptr;
}

// Magnitudes from 0.1 to below 100000 (all the file's elevations, in
// practice), in integer arithmetic. A float times a power of ten up to 10^6
// is exact in double precision, so rounding that product to a whole number,
// ties to even, is exactly the six-digit rounding.
std::size_t sixDigitText(double magnitude, bool negative, char* out) {
  int point = magnitude < 1 ? 0 : integerDigits(magnitude);
  int decimals = 6 - point;
  long six = static_cast<long>(std::nearbyint(magnitude * kPowersOfTen[decimals]));
  if (six >= 1000000) {  // rounding carried into a seventh digit: one more before the point
    six /= 10;
    --decimals;
    if (decimals == 0) return 0;  // 100000 in six digits: the general form's
  }
  long scale = static_cast<long>(kPowersOfTen[decimals]);
  char* p = out;
  if (negative) *p++ = '-';
  long whole = six / scale;
  if (whole != 0 || decimals < 6) p = writeDigits(p, whole);
  *p++ = '.';
  *p++ = static_cast<char>('0' + (six / (scale / 10)) % 10);
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

// Everything else: below 0.1, 100000 and more, and what is not finite.
std::size_t generalText(double magnitude, const char* sign, char* out, int capacity) {
  if (!std::isfinite(magnitude)) {
    std::snprintf(out, capacity, "%s0.0", sign);
  } else if (magnitude < 0.1 && magnitude != 0) {
    // Below 0.1 the first fractional digit is 0, not the first significant one;
    // but a value that rounds up to 0.1 in six digits is 0.1.
    char digits[32] = {};
    std::to_chars(digits, digits + sizeof digits - 1, magnitude, std::chars_format::scientific, 5);
    bool tenth = std::atoi(digits + 8) == -1;
    std::snprintf(out, capacity, "%s.%c", sign, tenth ? '1' : '0');
  } else {
    // 100000 and more: all the integer digits, then the first fractional one.
    // The whole part's exact digits come from to_chars, the same on every
    // build: not every C runtime's printf writes all of them exactly.
    double whole = std::floor(magnitude);
    int tenth = static_cast<int>((magnitude - whole) * 10);
    char digits[48] = {};
    std::to_chars(digits, digits + sizeof digits - 1, whole, std::chars_format::fixed, 0);
    std::snprintf(out, capacity, "%s%s.%d", sign, digits, tenth);
  }
  return std::strlen(out);
}

}  // namespace

std::size_t formatElevation(float value, char* out, int capacity) {
  double magnitude = std::fabs(double(value));
  bool negative = std::signbit(value) && magnitude != 0;
  if (magnitude < 100000 && magnitude == std::floor(magnitude)) {
    // A whole number below 100000 is its own six-digit form: "n.0". Most
    // elevations are.
    char* p = out;
    if (negative) *p++ = '-';
    p = writeDigits(p, static_cast<long>(magnitude));
    std::memcpy(p, ".0", 3);
    return static_cast<std::size_t>(p + 2 - out);
  }
  if (magnitude >= 0.1 && magnitude < 100000)
    if (std::size_t length = sixDigitText(magnitude, negative, out)) return length;
  return generalText(magnitude, negative ? "-" : "", out, capacity);
}

double textValue(const char* text, std::size_t length) {
  static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char *p = text, *end = text + length;
  bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::int64_t digits = 0;
  int count = 0, decimals = -1;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9' && count < 15) {
      digits = digits * 10 + (*p - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    } else if (*p == '.' && decimals < 0) {
      decimals = 0;
    } else {
      char copy[kElevationText + 1] = {};
      std::memcpy(copy, text, std::min<std::size_t>(length, kElevationText));
      return std::strtod(copy, nullptr);
    }
  }
  double value = double(digits) / kTens[decimals > 0 ? decimals : 0];
  return negative ? -value : value;
}

std::size_t ElevationRule::decimalText(double stored, char* out) const {
  double z = stored * exactVertRes + datum;
  if (convertFeet == 1) z *= 0.3048;
  z *= factor;
  if (!std::isfinite(z) || std::fabs(z) >= 1e15) return formatElevation(value(stored), out, kElevationText);
  // to_chars rounds the double's exact value correctly; a value that rounds
  // to zero is written without a minus.
  auto written = std::to_chars(out, out + kElevationText - 1, z, std::chars_format::fixed, decimals);
  *written.ptr = '\0';
  std::size_t length = static_cast<std::size_t>(written.ptr - out);
  if (out[0] == '-' && std::strspn(out + 1, "0.") == length - 1) {
    std::memmove(out, out + 1, length);
    --length;
  }
  return length;
}


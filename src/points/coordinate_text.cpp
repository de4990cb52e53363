#include "points/coordinate_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// A transformed coordinate with `decimals` places (3 or 9), rounded as
// to_chars rounds it: the exact binary value to the nearest, ties to even.
// The value scaled to whole units of the last place is formed in integer
// arithmetic; where that product's rounding error could decide the last
// digit (a remainder within 1/1000 of a half), where the value rounds to
// zero (its sign), and for values too vast for it, to_chars forms the text.
// A value too vast for a line (no system has such) is written in the
// shortest form that reads back.
char* coordinateText(char* p, double value, int decimals) {
  constexpr int kRoom = 40;
  const double scale = decimals == 9 ? 1e9 : 1e3;
  double scaled = value * scale;
  if (std::fabs(scaled) < 1e15) {
    double whole = std::floor(scaled), rest = scaled - whole;
    if (std::fabs(rest - 0.5) > 1e-3) {
      auto digits = static_cast<std::int64_t>(rest > 0.5 ? whole + 1 : whole);
      if (digits != 0) {
        bool negative = digits < 0;
        std::uint64_t magnitude = negative ? std::uint64_t(-digits) : std::uint64_t(digits);
        char text[24];
        char* end = std::to_chars(text, text + sizeof text, magnitude).ptr;
        int length = static_cast<int>(end - text);
        if (negative) *p++ = '-';
        if (length <= decimals) {  // below one: "0." and the leading zeros
          *p++ = '0', *p++ = '.';
          for (int i = length; i < decimals; ++i) *p++ = '0';
          std::memcpy(p, text, length);
          return p + length;
        }
        std::memcpy(p, text, length - decimals);
        p += length - decimals;
        *p++ = '.';
        std::memcpy(p, end - decimals, decimals);
        return p + decimals;
      }
    }
  }
  auto fixed = std::to_chars(p, p + kRoom, value, std::chars_format::fixed, decimals);
  return fixed.ec == std::errc() ? fixed.ptr : std::to_chars(p, p + kRoom, value).ptr;
}

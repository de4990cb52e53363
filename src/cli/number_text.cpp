/*
 * Numbers are written with printf's %g at a fixed count of significant digits for each purpose,
 * and floats for JSON as their shortest round-trip text.
 */
#include "cli/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string significant(double value, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

}  // namespace

std::string headerNumber(double value) { return significant(value, 15); }
std::string placeNumber(double value) { return significant(value, 10); }
std::string measureNumber(double value) { return significant(value, 6); }

nlohmann::json singleJson(float value) {
  // to_chars would write NaN or infinity as text the JSON parser rejects, so they become null
  // before it is reached.
  if (!std::isfinite(value)) return nullptr;
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return nlohmann::json::parse(std::string(text, result.ptr));
}

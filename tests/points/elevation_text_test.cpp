// The elevation's text in the point file: six significant digits, then one
// decimal, exact ties to even, on every C runtime.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dem/conversions.h"
#include "points/elevation_text.h"
#include "test_support.h"

TEST(ElevationText, SixSignificantDigitsThenOneDecimal) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {1234, "1234.0"},     {12.96f, "12.9"},     {float(1000 * 0.3048), "304.8"}, {float(4050 * 0.3048f), "1234.4"},
      {0, "0.0"},           {0.5f, ".5"},         {-86, "-86.0"},                  {-0.0f, "0.0"},
      {99999.94f, "99999.9"}, {123456.7f, "123456.7"}, {-1e6f, "-1000000.0"},      {0.05f, ".0"},
      {-0.05f, "-.0"},      {0.09999996f, ".1"},  {3.4e38f, "339999995214436424907732413799364296704.0"},
      {123456.96f, "123456.9"},  // the tenth is cut, never rounded up into the integer digits
      {12345.25f, "12345.2"},    {12345.75f, "12345.8"},  // exact ties at the sixth digit go to even
  };
  for (auto& c : cases) {
    char text[48];
    formatElevation(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

// The rule as it reads, through printf's own six-digit rounding: d1 to d6
// and the point's place p, then d1 ... dp, ".", d(p+1); below 0.1, ".0".
std::string referenceElevationText(float value) {
  double magnitude = std::fabs(double(value));
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.5e", magnitude);
  int p = magnitude == 0 ? 1 : std::atoi(digits + 8) + 1;
  std::string six = {digits[0], digits[2], digits[3], digits[4], digits[5], digits[6]};
  std::string text = std::signbit(value) && magnitude != 0 ? "-" : "";
  if (p < 0) return text + ".0";
  return text + six.substr(0, std::size_t(p)) + "." + six[std::size_t(p)];
}

TEST(ElevationText, EveryStoredValueAtTheUsualResolutionsFollowsTheRule) {
  for (float vertRes : {1.0f, 0.1f, 0.5f, 0.001844f})
    for (bool feet : {false, true})
      for (int stored = -32767; stored <= 32767; ++stored) {
        float z = toSingle(double(stored) * vertRes);  // as the writer forms it
        if (feet) z = toSingle(z * 0.3048);
        char text[48];
        std::size_t length = formatElevation(z, text, sizeof text);
        ASSERT_EQ(text, referenceElevationText(z)) << stored << " x " << vertRes << (feet ? " feet" : "");
        ASSERT_EQ(length, std::strlen(text));
        ASSERT_EQ(textValue(text, length), std::strtod(text, nullptr)) << text;  // what a LAS point takes
      }
}

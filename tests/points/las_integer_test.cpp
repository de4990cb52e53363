// A LAS point's coordinates become the records' 32-bit integers by rounding
// to the nearest, ties to even, as nearbyint does; a value no 32-bit integer
// is nearest to is refused, never wrapped.
#include <cmath>
#include <limits>

#include "points/las_layout.h"
#include "test_support.h"

TEST(LasInteger, RoundsToTheNearestTiesToEvenAndRefusesWhatDoesNotFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool fits;
    std::int32_t integer;
  } cases[] = {
      {0, true, 0},           {-0.0, true, 0},          {2.5, true, 2},           {3.5, true, 4},
      {-2.5, true, -2},       {-3.5, true, -4},         {12200.499999, true, 12200}, {-0.5000001, true, -1},
      {2147483646.5, true, 2147483646},                 {2147483647.4, true, 2147483647},
      {2147483647.5, false, 0},                         {-2147483648.4, true, INT32_MIN},
      {-2147483648.5, true, INT32_MIN},                 {-2147483648.6, false, 0},
      {1e300, false, 0},      {-inf, false, 0},         {nan, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t integer = 7;
    ASSERT_EQ(las::nearestInt32(c.value, integer), c.fits) << c.value;
    if (c.fits) {
      EXPECT_EQ(integer, c.integer) << c.value;
      EXPECT_EQ(double(integer), std::nearbyint(c.value)) << c.value;
    }
  }
}

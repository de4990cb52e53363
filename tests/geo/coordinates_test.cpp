// The coordinate system a DEM's header names, as PROJ knows it, and what is
// refused; points through PROJ and back.
#include "geo/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>

// Each header goes through systemOfHeader, and one string is compared for both outcomes:
// describe() when a system comes back, otherwise the reason left in `why`. For example, {1, 10, 2,
// 4} (UTM, zone 10, metres, datum 4) must read "EPSG:26910 (NAD83 / UTM zone 10N)", and {1, 61, 2,
// 4} must be refused for its zone.
TEST(Coordinates, HeaderCodesNameTheirSystem) {
  struct Case {
    HeaderSystem header;  // planimetric, zone, ground unit, datum
    const char* said;     // what info prints after "CRS: "
  } cases[] = {
      {{1, 10, 2, 4}, "EPSG:26910 (NAD83 / UTM zone 10N)"},
      {{1, 10, 2, 1}, "EPSG:26710 (NAD27 / UTM zone 10N)"},
      {{1, 10, 2, 0}, "EPSG:26710 (NAD27 / UTM zone 10N)"},  // blank: NAD27, as older files
      {{1, 10, 2, 2}, "EPSG:32210 (WGS 72 / UTM zone 10N)"},
      {{1, 10, 2, 3}, "EPSG:32610 (WGS 84 / UTM zone 10N)"},
      {{1, 1, 2, 3}, "EPSG:32601 (WGS 84 / UTM zone 1N)"},
      {{1, 60, 2, 3}, "EPSG:32660 (WGS 84 / UTM zone 60N)"},
      {{1, 60, 2, 1}, "EPSG:3371 (NAD27 / UTM zone 60N)"},
      {{1, -33, 2, 3}, "EPSG:32733 (WGS 84 / UTM zone 33S)"},
      {{2, 401, 1, 1}, "EPSG:26741 (NAD27 / California zone I)"},
      {{2, 401, 2, 4}, "EPSG:26941 (NAD83 / California zone 1)"},
      {{2, 401, 1, 4}, "EPSG:2225 (NAD83 / California zone 1 (ftUS))"},
      {{2, 101, 2, 4}, "EPSG:26929 (NAD83 / Alabama East)"},
      {{0, 10, 2, 4}, "no coordinate system: the planimetric reference system is 0, not UTM (1) or State Plane (2)"},
      {{3, 10, 2, 4}, "no coordinate system: the planimetric reference system is 3, not UTM (1) or State Plane (2)"},
      {{1, 10, 3, 4}, "no coordinate system: the ground unit is 3, not feet (1) or metres (2)"},
      {{1, 10, 2, 5},
       "no coordinate system: the horizontal datum is 5, not NAD27 (1), WGS 72 (2), WGS 84 (3) or NAD83 (4)"},
      {{1, 0, 2, 4}, "no coordinate system: UTM zone 0 does not exist (1 to 60; negative for the south)"},
      {{1, 61, 2, 4}, "no coordinate system: UTM zone 61 does not exist (1 to 60; negative for the south)"},
      {{2, 401, 2, 3}, "no coordinate system: State Plane zones are defined on NAD27 and NAD83, not on WGS 84"},
      {{2, 9999, 2, 4}, "no coordinate system: State Plane zone 9999 is not one PROJ knows on NAD83"},
  };
  for (const Case& c : cases) {
    std::string why;
    // A fresh `why` for each case, so a reason left by an earlier refusal cannot be read as this
    // case's answer.
    std::optional<CoordinateSystem> crs = systemOfHeader(c.header, why);
    EXPECT_EQ(crs ? crs->describe() : why, c.said);
  }
}

// A round trip from ground to the geographic system of the same datum and back must land within
// 0.001 ground units of the start. The check in the middle, longitude within ±180 and latitude
// within ±90, shows the first leg really produced degrees rather than passing the ground numbers
// through.
TEST(Coordinates, GroundToLongitudeLatitudeAndBackWithinAMillimetre) {
  struct Case {
    HeaderSystem header;
    double x, y;  // a ground position inside the system's area
  } cases[] = {
      {{1, 10, 2, 4}, 500000, 4000000},    {{1, 10, 2, 1}, 612345.5, 4501234.25},
      {{1, 60, 2, 2}, 400000, 5000000},    {{1, -33, 2, 3}, 500000, 7000000},
      {{2, 401, 2, 4}, 2000000, 600000},   {{2, 401, 1, 1}, 2000000, 500000},
      {{2, 401, 1, 4}, 6561666.667, 1968500},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<CoordinateSystem> ground = systemOfHeader(c.header, why);
    ASSERT_TRUE(ground) << why;
    std::optional<CoordinateSystem> geographic = geographicOf(*ground, why);
    ASSERT_TRUE(geographic) << why;
    auto there = PointTransform::create(*ground, *geographic, LonLatBox{}, why);
    // `back` runs from geographic to ground, so calling its forward is the inverse of `there`.
    auto back = PointTransform::create(*geographic, *ground, LonLatBox{}, why);
    ASSERT_TRUE(there && back) << why;
    // forward works in place, so it is given copies; c.x and c.y stay untouched for the final
    // comparison.
    double x = c.x, y = c.y;
    // forward returns how many of the points it transformed; all of them (1 of 1) must be done
    // before x and y are read.
    ASSERT_EQ(there->forward(&x, &y, 1), 1u) << ground->describe();
    EXPECT_TRUE(std::fabs(x) <= 180 && std::fabs(y) <= 90) << ground->describe() << ": " << x << ", " << y;
    ASSERT_EQ(back->forward(&x, &y, 1), 1u) << ground->describe();
    EXPECT_NEAR(x, c.x, 0.001) << ground->describe();
    EXPECT_NEAR(y, c.y, 0.001) << ground->describe();
  }
}

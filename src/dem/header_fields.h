// The Type A header's fields: byte position (from 0) and characters read.
// The reader of File, Open and the command line's readers of the system's
// codes name them here, once.
#pragma once

#include <cstdint>

constexpr std::int32_t kLineBreakProbe = 1024;  // first byte after the header record: the check reads up to it
constexpr std::int32_t kPlanimetricSystem = 156;  // 6 characters: 0 geographic, 1 UTM, 2 State Plane, ...
constexpr std::int32_t kZone = 162;               // 6 characters: the UTM zone (negative: south) or State Plane zone
constexpr std::int32_t kCodeWidth = 6;            // the planimetric system, the zone, each unit code
constexpr std::int32_t kZoneWidth = kCodeWidth;
constexpr std::int32_t kGroundUnit = 528;         // 528-533: 0 radians, 1 feet, 2 metres, 3 arc-seconds
constexpr std::int32_t kElevationUnit = 534;      // 534-539: 1 feet, 2 metres
constexpr std::int32_t kGroundUnitDigit = 533;    // last digit of the ground unit code (528-533)
constexpr std::int32_t kElevUnitDigit = 539;      // last digit of the elevation unit code (534-539)
constexpr std::int32_t kResolutions = 816, kResolutionWidth = 12;  // x, y, z: 816, 828, 840
constexpr std::int32_t kSouthWestX = 546, kSouthWestY = 570;       // corners: 24-character reals
constexpr std::int32_t kNorthWestX = 594, kNorthWestY = 618;       // with D exponents
constexpr std::int32_t kNorthEastX = 642, kNorthEastY = 666;
constexpr std::int32_t kSouthEastX = 690, kSouthEastY = 714;
constexpr std::int32_t kCornerWidth = 24;
constexpr std::int32_t kElevations = 738, kElevationWidthA = 24;  // minimum, then maximum at 762
constexpr std::int32_t kColumnCount = 858, kColumnCountWidth = 6;
constexpr std::int32_t kVerticalDatum = 888, kVerticalDatumWidth = 2;
constexpr std::int32_t kHorizontalDatum = 890, kHorizontalDatumWidth = 2;  // right after the vertical datum

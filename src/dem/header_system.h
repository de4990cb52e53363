// The header's codes for its coordinate system, as written: what the
// command line hands to the coordinate systems, and what tiles must share.
#pragma once

#include <cstdint>
#include <string>

struct HeaderSystem {
  std::int32_t planimetric = 0;    // 1 UTM, 2 State Plane
  std::int32_t zone = 0;           // the UTM zone (negative: south), or the State Plane zone code
  std::int32_t groundUnit = 0;     // 1 feet, 2 metres
  std::int32_t datum = 0;          // horizontal: 1 NAD27, 2 WGS72, 3 WGS84, 4 NAD83; blank or 0 is NAD27
  std::int32_t elevationUnit = 0;  // 1 feet, 2 metres
  std::int32_t verticalDatum = 0;  // 1 local mean sea level, 2 NGVD 29, 3 NAVD 88
};
// Reads them from the file at `path` (zeros where it is too short).
HeaderSystem readHeaderSystem(const std::string& path);

// Where the grid lies, as the header has it in full: the four corners
// (south-west, north-west, north-east, south-east) and the spacings.
struct HeaderPlacement {
  double cornerX[4] = {}, cornerY[4] = {};
  double spacingX = 0, spacingY = 0, spacingZ = 0;
};
HeaderPlacement readHeaderPlacement(const std::string& path);

// The names of the codes, as users know them; empty for a code that names none.
std::string horizontalDatumName(std::int32_t code);
std::string verticalDatumName(std::int32_t code);
std::string unitName(std::int32_t code);  // ground or elevation unit

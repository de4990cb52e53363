// The header's codes for its coordinate system, as written: what the
// command line hands to the coordinate systems, and what tiles must share.
#pragma once

#include <cstdint>
#include <string>

struct HeaderSystem {
  std::int32_t planimetric = 0;  // 1 UTM, 2 State Plane
  std::int32_t zone = 0;         // the UTM zone (negative: south), or the State Plane zone code
  std::int32_t groundUnit = 0;   // 1 feet, 2 metres
  std::int32_t datum = 0;        // horizontal: 1 NAD27, 2 WGS72, 3 WGS84, 4 NAD83; blank or 0 is NAD27
};
// Reads them from the file at `path` (zeros where it is too short).
HeaderSystem readHeaderSystem(const std::string& path);

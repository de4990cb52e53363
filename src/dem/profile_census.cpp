#include "dem/profile_census.h"

#include <algorithm>
#include <fstream>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"

ProfileCensus censusOfProfiles(const std::string& path, std::int16_t columnCount) {
  ProfileCensus census;
  census.promised = columnCount;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return census;
  const std::int64_t size = in.tellg();
  std::int64_t start = kBlockSize;  // the first profile's first byte
  for (std::int32_t i = 0; i < columnCount; ++i) {
    if (start + kRowsOffset + kElevationWidth > size) break;
    char text[kElevationWidth + 1] = {};
    in.seekg(start + kRowsOffset);
    in.read(text, kElevationWidth);
    std::int16_t rows = static_cast<std::int16_t>(toInteger(text));
    std::int64_t blocks = rows > 0 ? blocksForProfile(rows) : 1;
    // Its last elevation's end: the data of the blocks before the last are full.
    std::int64_t end = start + kBlockSize * (blocks - 1) + (kProfileHeader + std::int64_t(kElevationWidth) * std::max<std::int16_t>(rows, 0)) -
                       kBlockData * (blocks - 1);
    if (end > size) break;
    ++census.whole;
    start += kBlockSize * blocks;
  }
  return census;
}

#include "dem/profile_census.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "dem/conversions.h"
#include "dem/profile_cursor.h"
#include "state/app_state.h"

namespace {

// How far a post may stray from the grid and still be on it, in spacings:
// the tolerance tiles are placed on one grid with.
constexpr double kOnGrid = 1e-3;

// A field's characters as a message quotes them: what is not printable
// shows as '?'.
std::string quoted(const char* field, std::size_t width) {
  std::string text = "\"";
  for (std::size_t i = 0; i < width && field[i] != '\0'; ++i)
    text += (field[i] >= ' ' && field[i] <= '~') ? field[i] : '?';
  return text + "\"";
}

std::string number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// What the first profile says, against which the others are checked.
struct FirstProfile {
  std::int32_t column = 0;
  double x = 0, y = 0;
};

struct HeaderField {
  std::int32_t offset, width;
};
constexpr HeaderField kRowField{0, 6}, kColumnField{6, 6}, kCountField{kRowsOffset, 6}, kColumnsField{18, 6};
constexpr HeaderField kXField{kOriginOffset, kOriginWidth}, kYField{kOriginOffset + kOriginWidth, kOriginWidth};

// Checks the 144-byte profile header `h` of profile `index` (from 0);
// empty when it is where and what the layout says, else why not, with the
// offset of the field at fault in `at`.
std::string checkHeader(const char* h, std::int32_t index, const ProfileGrid& grid, FirstProfile& first,
                        std::int32_t& at) {
  auto whole = [&](HeaderField f, std::int32_t& value) {
    at = f.offset;
    if (!isWholeField(h + f.offset, f.width)) return false;
    std::string text(h + f.offset, f.width);
    value = toInteger(text.c_str());
    return true;
  };
  auto real = [&](HeaderField f, double& value) {
    at = f.offset;
    if (!isNumberField(h + f.offset, f.width, true)) return false;
    value = toRealD(std::string(h + f.offset, f.width).c_str());
    return std::isfinite(value);
  };
  auto field = [&](HeaderField f) { return quoted(h + f.offset, f.width); };

  std::int32_t row = 0, column = 0, count = 0, columns = 0;
  if (!whole(kRowField, row) || row != 1) return "its row number reads " + field(kRowField) + " where 1 belongs";
  if (!whole(kColumnField, column)) return "its column number reads " + field(kColumnField);
  if (index == 0) first.column = column;
  if (column != first.column + index)
    return "its column number reads " + field(kColumnField) + " where " + std::to_string(first.column + index) +
           " belongs";
  if (!whole(kCountField, count) || count < 1 || count > 32767)
    return "its count of elevations reads " + field(kCountField);
  if (!whole(kColumnsField, columns) || columns != 1)
    return "its count of columns reads " + field(kColumnsField) + " where 1 belongs";
  double x = 0, y = 0;
  if (!real(kXField, x)) return "its x reads " + field(kXField);
  if (!real(kYField, y)) return "its first post's y reads " + field(kYField);
  if (index == 0) {
    first.x = x;
    first.y = y;
  }
  // A spacing that is no step (0, negative, not finite) puts no grid to check against.
  auto onGrid = [](double value, double origin, double spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing)) return true;
    double steps = (value - origin) / spacing;
    return std::isfinite(steps) && std::fabs(steps - std::nearbyint(steps)) <= kOnGrid;
  };
  at = kXField.offset;
  if (!onGrid(x, first.x, grid.spacingX))
    return "its x, " + number(x) + ", is not a whole number of x spacings (" + number(grid.spacingX) +
           ") from the first profile's, " + number(first.x);
  at = kYField.offset;
  if (!onGrid(y, first.y, grid.spacingY))
    return "its first post's y, " + number(y) + ", is not a whole number of y spacings (" + number(grid.spacingY) +
           ") from the first profile's, " + number(first.y);
  return "";
}

// The first of a whole profile's `count` elevation fields that is no number,
// from its bytes `data` (its blocks as the file holds them); -1 for none.
std::int64_t firstBadElevation(const std::vector<char>& data, std::int32_t count) {
  std::int64_t block = 0, inBlock = kProfileHeader;
  for (std::int32_t i = 0; i < count; ++i, inBlock += kElevationWidth) {
    if (inBlock + kElevationWidth > kBlockData) {  // over the filler to the next block
      block += kBlockSize;
      inBlock = 0;
    }
    if (!isElevationField(data.data() + block + inBlock, kElevationWidth)) return block + inBlock;
  }
  return -1;
}

}  // namespace

ProfileGrid gridOfRecord() {
  return {app.columnCount, app.exactSpacingX, app.exactSpacingY};
}

std::string elevationFieldReason(const char* field) {
  return "the elevation " + quoted(field, kElevationWidth) + " is not a number";
}

std::string profileDamageText(const std::string& file, const ProfileDamage& damage) {
  return file + " is damaged: profile " + std::to_string(damage.profile) + ", byte " + std::to_string(damage.byte) +
         ": " + damage.reason;
}

ProfileCensus censusOfProfiles(const std::string& path, const ProfileGrid& grid, CensusDepth depth) {
  ProfileCensus census;
  census.promised = grid.columnCount;
  std::ifstream in;
  // A profile header is read where it lies, a few bytes a profile: the
  // stream's usual 8 KiB a seek would read the whole file of a large grid.
  char buffer[kProfileHeader];
  if (depth == CensusDepth::Headers) in.rdbuf()->pubsetbuf(buffer, sizeof buffer);
  in.open(path, std::ios::binary | std::ios::ate);
  if (!in) return census;
  const std::int64_t size = in.tellg();
  FirstProfile first;
  std::vector<char> data;
  std::int64_t start = kBlockSize;  // the first profile's first byte
  for (std::int32_t i = 0; i < grid.columnCount; ++i) {
    if (start + kRowsOffset + kElevationWidth > size) break;
    char header[kProfileHeader] = {};
    in.seekg(start);
    in.read(header, kProfileHeader);
    const bool headerWhole = in.gcount() == kProfileHeader;
    in.clear();
    std::int32_t at = 0;
    std::string reason = headerWhole ? checkHeader(header, i, grid, first, at) : "";
    if (!reason.empty()) {
      census.damage = {i + 1, start + at, reason};
      break;
    }
    std::string countText(header + kRowsOffset, kElevationWidth);
    std::int16_t rows = static_cast<std::int16_t>(toInteger(countText.c_str()));
    std::int64_t blocks = rows > 0 ? blocksForProfile(rows) : 1;
    // Its last elevation's end: the data of the blocks before the last are full.
    std::int64_t end = start + kBlockSize * (blocks - 1) +
                       (kProfileHeader + std::int64_t(kElevationWidth) * std::max<std::int16_t>(rows, 0)) -
                       kBlockData * (blocks - 1);
    if (end > size) break;
    if (depth == CensusDepth::Elevations) {
      data.assign(static_cast<std::size_t>(end - start), ' ');
      in.seekg(start);
      in.read(data.data(), static_cast<std::streamsize>(data.size()));
      in.clear();
      std::int64_t bad = firstBadElevation(data, rows);
      if (bad >= 0) {
        census.damage = {i + 1, start + bad, elevationFieldReason(data.data() + bad)};
        break;
      }
    }
    ++census.whole;
    census.longest = std::max<std::int32_t>(census.longest, rows);
    start += kBlockSize * blocks;
  }
  return census;
}

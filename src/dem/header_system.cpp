/*
 * Reads the header's system codes, corners and spacings straight from the file at fixed byte
 * positions, with a stream of its own, and turns datum and unit codes into words. Every field gets
 * a fresh seek, so reads may come in any order; a field past the file's end reads as 0.
 */
#include "dem/header_system.h"

#include <fstream>

#include "dem/conversions.h"
#include "dem/header_fields.h"

namespace {

std::int32_t field(std::ifstream& in, std::int32_t position, int width) {
  char text[kCodeWidth + 1] = {};
  // A short read earlier sets the stream's fail state, which would make this seek and read do
  // nothing; clearing it first keeps each field independent.
  in.clear();
  in.seekg(position);
  // The buffer starts zeroed and holds one byte more than any width used, so whatever is read
  // stays terminated, and nothing read gives 0.
  in.read(text, width);
  return toInteger(text);
}

double real(std::ifstream& in, std::int32_t position, int width) {
  char text[kCornerWidth + 1] = {};
  in.clear();
  in.seekg(position);
  in.read(text, width);
  return toRealD(text);
}

}  // namespace

HeaderSystem readHeaderSystem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  HeaderSystem h;
  h.planimetric = field(in, kPlanimetricSystem, kCodeWidth);
  h.zone = field(in, kZone, kCodeWidth);
  h.groundUnit = field(in, kGroundUnit, kCodeWidth);
  h.datum = field(in, kHorizontalDatum, kHorizontalDatumWidth);
  h.elevationUnit = field(in, kElevationUnit, kCodeWidth);
  h.verticalDatum = field(in, kVerticalDatum, kVerticalDatumWidth);
  return h;
}

HeaderPlacement readHeaderPlacement(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  HeaderPlacement p;
  // Corners in the header's order: south-west, north-west, north-east, south-east.
  const std::int32_t corners[4][2] = {{kSouthWestX, kSouthWestY}, {kNorthWestX, kNorthWestY},
                                      {kNorthEastX, kNorthEastY}, {kSouthEastX, kSouthEastY}};
  for (int i = 0; i < 4; ++i) {
    p.cornerX[i] = real(in, corners[i][0], kCornerWidth);
    p.cornerY[i] = real(in, corners[i][1], kCornerWidth);
  }
  p.spacingX = real(in, kResolutions, kResolutionWidth);
  p.spacingY = real(in, kResolutions + kResolutionWidth, kResolutionWidth);
  p.spacingZ = real(in, kResolutions + 2 * kResolutionWidth, kResolutionWidth);
  return p;
}

std::string horizontalDatumName(std::int32_t code) {
  switch (code) {
    // Codes 0 and 1 both name NAD27; any unlisted code gives an empty name.
    case 0: case 1: return "NAD27";
    case 2: return "WGS 72";
    case 3: return "WGS 84";
    case 4: return "NAD83";
    case 5: return "Old Hawaii";
    case 6: return "Puerto Rico";
    default: return "";
  }
}

std::string verticalDatumName(std::int32_t code) {
  switch (code) {
    case 1: return "local mean sea level";
    case 2: return "NGVD 29";
    case 3: return "NAVD 88";
    default: return "";
  }
}

std::string unitName(std::int32_t code) {
  switch (code) {
    case 0: return "radians";
    case 1: return "feet";
    case 2: return "metres";
    case 3: return "arc-seconds";
    default: return "";
  }
}

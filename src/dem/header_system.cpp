#include "dem/header_system.h"

#include <fstream>

#include "dem/conversions.h"
#include "dem/header_fields.h"

namespace {

std::int32_t field(std::ifstream& in, std::int32_t position, int width) {
  char text[kCodeWidth + 1] = {};
  in.clear();
  in.seekg(position);
  in.read(text, width);
  return toInteger(text);
}

}  // namespace

HeaderSystem readHeaderSystem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  HeaderSystem h;
  h.planimetric = field(in, kPlanimetricSystem, kCodeWidth);
  h.zone = field(in, kZone, kCodeWidth);
  h.groundUnit = field(in, kGroundUnit, kCodeWidth);
  h.datum = field(in, kHorizontalDatum, kHorizontalDatumWidth);
  return h;
}

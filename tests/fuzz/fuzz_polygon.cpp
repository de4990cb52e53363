// Arbitrary bytes read as a polygon file (GeoJSON or WKT, through GEOS), and
// whatever is accepted asked about posts: the crossings of columns at its
// edges, its vertices, between them and beyond it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geo/polygon_area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto area = PolygonArea::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  if (!area) return 0;
  double xs[] = {area->minX(), area->maxX(), (area->minX() + area->maxX()) / 2, area->minX() - 1, area->maxX() + 1};
  for (double x : xs) {
    area->beginColumn(x);
    for (double y : {area->minY(), area->maxY(), (area->minY() + area->maxY()) / 2, area->minY() - 1})
      area->contains(y);
  }
  for (const PolygonArea::Ring& ring : area->rings())
    for (const PolygonArea::Point& p : ring) {
      area->beginColumn(p.x);
      area->contains(p.y);
    }
  return 0;
}

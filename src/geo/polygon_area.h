// A polygon to export the posts of, read from a file: GeoJSON (a Polygon or
// MultiPolygon, a Feature, or a FeatureCollection of those: their union) or
// WKT (POLYGON, MULTIPOLYGON), told apart by its content, in the DEM's ground
// units. GEOS reads and checks it; the posts are then decided a profile at a
// time by the polygon's crossings with the profile's line, never by a
// library call per post. Holes are outside; a post on an edge or a vertex is
// inside, as on a rectangle's edge.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "points/column_area.h"

class PolygonArea : public ColumnArea {
 public:
  struct Point {
    double x, y;
  };
  using Ring = std::vector<Point>;

  // The polygon of `text` (the contents of the file `name`), or null with
  // `error` set to one sentence that names the file and says what is wrong.
  static std::unique_ptr<PolygonArea> parse(const std::string& text, const std::string& name, std::string& error);
  static std::unique_ptr<PolygonArea> read(const std::string& path, std::string& error);

  std::unique_ptr<ColumnArea> clone() const override { return std::unique_ptr<ColumnArea>(new PolygonArea(*this)); }
  void beginColumn(double x) override;
  bool contains(double y) override;
  // Its vertices' box, a unit wider each way: on the DEM's grid where the
  // polygon is given in the DEM's units (in another system, the area that
  // places it says where it lies).
  std::optional<std::array<double, 4>> boundsOnGrid() const override {
    return std::array<double, 4>{minX_ - 1, minY_ - 1, maxX_ + 1, maxY_ + 1};
  }

  // Every ring, outer and inner, of every polygon of the union.
  const std::vector<Ring>& rings() const { return rings_; }
  double minX() const { return minX_; }
  double minY() const { return minY_; }
  double maxX() const { return maxX_; }
  double maxY() const { return maxY_; }

 private:
  explicit PolygonArea(std::vector<Ring> rings);
  std::vector<Ring> rings_;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  // The current column's inside, as closed y ranges, sorted and apart.
  std::vector<std::pair<double, double>> inside_;
};

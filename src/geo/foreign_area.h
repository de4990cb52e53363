// A selection whose values are in another coordinate system than the DEM's
// (--s-srs, or a GeoJSON polygon, which is longitude and latitude): each
// post is transformed into that system and decided there, so a box of
// longitude and latitude selects the posts whose longitude and latitude lie
// in it, though it is no rectangle on the grid. Posts far outside (a box on
// the DEM's grid around the selection, with a margin) are passed over
// without a transformation.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "points/column_area.h"
#include "geo/coordinates.h"

class ForeignArea : public ColumnArea {
 public:
  // MINX MINY MAXX MAXY in `system`, edges inside.
  static std::unique_ptr<ForeignArea> rectangle(const CoordinateSystem& dem, const CoordinateSystem& system,
                                                const LonLatBox& area, double minX, double minY, double maxX,
                                                double maxY, std::string& error, bool allowFallback = false);
  // A centre in `system` and a radius in metres along the ellipsoid
  // (geodesic distance), the circle's edge inside.
  static std::unique_ptr<ForeignArea> circle(const CoordinateSystem& dem, const CoordinateSystem& system,
                                             const LonLatBox& area, double centerX, double centerY,
                                             double radiusMetres, std::string& error, bool allowFallback = false);
  // A polygon (ColumnArea of its own) whose vertices are in `system`.
  static std::unique_ptr<ForeignArea> polygon(const CoordinateSystem& dem, const CoordinateSystem& system,
                                              const LonLatBox& area, std::unique_ptr<ColumnArea> polygon,
                                              double minX, double minY, double maxX, double maxY,
                                              std::string& error, bool allowFallback = false);

  std::unique_ptr<ColumnArea> clone() const override;
  // The box on the DEM's grid that holds every post the selection can hold
  // (MINX MINY MAXX MAXY); nothing where its outline cannot be put there.
  std::optional<std::array<double, 4>> boxOnGrid() const {
    if (!std::isfinite(boxMinX_) || !std::isfinite(boxMaxX_) || !std::isfinite(boxMinY_) || !std::isfinite(boxMaxY_))
      return std::nullopt;
    return std::array<double, 4>{boxMinX_, boxMinY_, boxMaxX_, boxMaxY_};
  }
  std::optional<std::array<double, 4>> boundsOnGrid() const override { return boxOnGrid(); }
  void beginColumn(double x) override { x_ = x; }
  bool contains(double y) override;

 private:
  enum class Shape { Rectangle, Circle, Polygon };
  ForeignArea() = default;
  // Sets the box on the DEM's grid around the outline (points in the
  // selection's system, or longitude and latitude for a circle).
  void boundOutline(std::vector<double> xs, std::vector<double> ys);

  Shape shape_ = Shape::Rectangle;
  std::unique_ptr<PointTransform> toSelection_;  // DEM -> the selection's system (a circle: its longitude and latitude)
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;  // a rectangle
  std::optional<Geodesic> geodesic_;
  double centerLon_ = 0, centerLat_ = 0, radius_ = 0;  // a circle
  std::unique_ptr<ColumnArea> polygon_;
  double boxMinX_ = -HUGE_VAL, boxMinY_ = -HUGE_VAL, boxMaxX_ = HUGE_VAL, boxMaxY_ = HUGE_VAL;  // on the DEM's grid
  double x_ = 0;
};

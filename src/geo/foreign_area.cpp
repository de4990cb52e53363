/*
 * Decides whether DEM posts fall inside a rectangle, circle or polygon given in another coordinate
 * system. Each factory builds a transform from the DEM's system to the selection's, or to
 * longitude and latitude for a circle. It then calls boundOutline, which maps the selection's
 * outline back onto the grid to form a quick rejection box. Callers set the column with
 * beginColumn(x) before asking contains(y) for each post of it. clone gives another thread its own
 * transform, since one transform serves one thread.
 */
#include "geo/foreign_area.h"

#include <algorithm>

namespace {

// A rectangle's outline has 65 × 4 = 260 points; a circle's has 256 points around it.
constexpr int kOutlineSteps = 64;  // points along each edge, or around a circle, for the box on the grid

}  // namespace

std::unique_ptr<ForeignArea> ForeignArea::rectangle(const CoordinateSystem& dem, const CoordinateSystem& system,
                                                    const LonLatBox& area, double minX, double minY, double maxX,
                                                    double maxY, std::string& error, bool allowFallback) {
  std::unique_ptr<ForeignArea> a(new ForeignArea);
  a->shape_ = Shape::Rectangle;
  a->minX_ = minX, a->minY_ = minY, a->maxX_ = maxX, a->maxY_ = maxY;
  // The same transform serves both directions: forward in contains, inverse in boundOutline.
  a->toSelection_ = PointTransform::create(dem, system, area, error, allowFallback);
  if (!a->toSelection_) return nullptr;
  std::vector<double> xs, ys;
  for (int i = 0; i <= kOutlineSteps; ++i) {
    double fx = minX + (maxX - minX) * i / kOutlineSteps, fy = minY + (maxY - minY) * i / kOutlineSteps;
    xs.insert(xs.end(), {fx, fx, minX, maxX});
    ys.insert(ys.end(), {minY, maxY, fy, fy});
  }
  a->boundOutline(std::move(xs), std::move(ys));
  return a;
}

std::unique_ptr<ForeignArea> ForeignArea::circle(const CoordinateSystem& dem, const CoordinateSystem& system,
                                                 const LonLatBox& area, double centerX, double centerY,
                                                 double radiusMetres, std::string& error, bool allowFallback) {
  // The circle is tested by geodesic distance, so the centre and every post are compared in
  // longitude and latitude on the selection's datum.
  std::optional<CoordinateSystem> geographic = geographicOf(system, error);
  if (!geographic) return nullptr;
  std::unique_ptr<ForeignArea> a(new ForeignArea);
  a->shape_ = Shape::Circle;
  a->geodesic_ = Geodesic::of(*geographic, error);
  if (!a->geodesic_) return nullptr;
  // The centre in longitude and latitude on the selection's own datum.
  std::unique_ptr<PointTransform> centre = PointTransform::create(system, *geographic, area, error);
  if (!centre) return nullptr;
  double lon = centerX, lat = centerY;
  // forward returns the index of the first failure, so a result below 1 means the centre itself
  // failed.
  if (centre->forward(&lon, &lat, 1) < 1) {
    error = "the circle's centre cannot be given in longitude and latitude: " + centre->failure();
    return nullptr;
  }
  a->centerLon_ = lon, a->centerLat_ = lat, a->radius_ = radiusMetres;
  a->toSelection_ = PointTransform::create(dem, *geographic, area, error, allowFallback);
  if (!a->toSelection_) return nullptr;
  std::vector<double> xs, ys;
  for (int i = 0; i < 4 * kOutlineSteps; ++i) {
    double x = 0, y = 0;
    // Azimuths step by 360/256 = 1.40625 degrees, from 0 to 358.59375.
    a->geodesic_->destination(lon, lat, 360.0 * i / (4 * kOutlineSteps), radiusMetres, x, y);
    xs.push_back(x), ys.push_back(y);
  }
  a->boundOutline(std::move(xs), std::move(ys));
  return a;
}

std::unique_ptr<ForeignArea> ForeignArea::polygon(const CoordinateSystem& dem, const CoordinateSystem& system,
                                                  const LonLatBox& area, std::unique_ptr<ColumnArea> polygon,
                                                  double minX, double minY, double maxX, double maxY,
                                                  std::string& error, bool allowFallback) {
  // The polygon's bounding box supplies the transform and the outline. Only the shape, and then
  // the test in contains, differ from a rectangle.
  std::unique_ptr<ForeignArea> a = rectangle(dem, system, area, minX, minY, maxX, maxY, error, allowFallback);
  if (!a) return nullptr;
  a->shape_ = Shape::Polygon;
  a->polygon_ = std::move(polygon);
  return a;
}

void ForeignArea::boundOutline(std::vector<double> xs, std::vector<double> ys) {
  // The outline's points on the DEM's grid; where one cannot be put there,
  // every post is transformed and decided.
  if (toSelection_->inverse(xs.data(), ys.data(), xs.size()) < xs.size()) return;
  double minX = *std::min_element(xs.begin(), xs.end()), maxX = *std::max_element(xs.begin(), xs.end());
  double minY = *std::min_element(ys.begin(), ys.end()), maxY = *std::max_element(ys.begin(), ys.end());
  // A margin for the bends between the outline's points.
  double margin = 0.02 * std::max(maxX - minX, maxY - minY) + 1;
  boxMinX_ = minX - margin, boxMaxX_ = maxX + margin, boxMinY_ = minY - margin, boxMaxY_ = maxY + margin;
}

std::unique_ptr<ColumnArea> ForeignArea::clone() const {
  std::unique_ptr<ForeignArea> a(new ForeignArea);
  a->shape_ = shape_;
  // Each copy owns its transform and its polygon, so threads never share either.
  a->toSelection_ = toSelection_->clone();
  a->minX_ = minX_, a->minY_ = minY_, a->maxX_ = maxX_, a->maxY_ = maxY_;
  a->geodesic_ = geodesic_;
  a->centerLon_ = centerLon_, a->centerLat_ = centerLat_, a->radius_ = radius_;
  if (polygon_) a->polygon_ = polygon_->clone();
  a->boxMinX_ = boxMinX_, a->boxMinY_ = boxMinY_, a->boxMaxX_ = boxMaxX_, a->boxMaxY_ = boxMaxY_;
  return a;
}

bool ForeignArea::contains(double y) {
  // The cheap box test rejects far posts before any transformation is paid for.
  if (x_ < boxMinX_ || x_ > boxMaxX_ || y < boxMinY_ || y > boxMaxY_) return false;
  double x = x_;
  // A post the transform cannot carry counts as outside.
  if (toSelection_->forward(&x, &y, 1) < 1) return false;  // a post the selection's system cannot hold
  switch (shape_) {
    case Shape::Rectangle:
      return x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_;
    case Shape::Circle:
      return geodesic_->distance(centerLon_, centerLat_, x, y) <= radius_;
    case Shape::Polygon:
      // A column of the DEM's grid is not a column in the selection's system, so the polygon is
      // given each post's transformed x as a column of its own.
      polygon_->beginColumn(x);
      return polygon_->contains(y);
  }
  return false;
}

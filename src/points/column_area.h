// An area the writer decides one profile at a time: told the profile's x,
// it then answers for each post's y (which grows along the profile). A
// polygon is one: its crossings with the profile's line are found once, not
// a test per post.
#pragma once

#include <array>
#include <memory>
#include <optional>

class ColumnArea {
 public:
  virtual ~ColumnArea() = default;
  // Another of the same area, with its own column: for a walker on another thread.
  virtual std::unique_ptr<ColumnArea> clone() const = 0;
  virtual void beginColumn(double x) = 0;
  virtual bool contains(double y) = 0;
  // A box on the DEM's grid (MINX MINY MAXX MAXY) that holds every post the
  // area can hold, so that a walk may pass over what lies outside it without
  // asking; none where the area cannot say.
  virtual std::optional<std::array<double, 4>> boundsOnGrid() const { return std::nullopt; }
};

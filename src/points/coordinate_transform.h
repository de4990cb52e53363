// x and y into another coordinate system, a batch at a time: what the
// export asks of a transformation. The command line's coordinate systems
// implement it (through PROJ); the export sees no more of them, so the
// window's program carries no PROJ.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class CoordinateTransform {
 public:
  virtual ~CoordinateTransform() = default;
  // Another of the same transformation, for a walker on another thread:
  // one thread at a time uses each.
  virtual std::unique_ptr<CoordinateTransform> another() const = 0;
  // Transforms `count` points in place; returns the index of the first that
  // could not be transformed (its reason in failure()), or `count`.
  virtual std::size_t forward(double* x, double* y, std::size_t count) = 0;
  virtual const std::string& failure() const = 0;
};

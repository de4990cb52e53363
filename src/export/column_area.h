// An area the writer decides one profile at a time: told the profile's x,
// it then answers for each post's y (which grows along the profile). A
// polygon is one: its crossings with the profile's line are found once, not
// a test per post.
#pragma once

class ColumnArea {
 public:
  virtual ~ColumnArea() = default;
  virtual void beginColumn(double x) = 0;
  virtual bool contains(double y) = 0;
};

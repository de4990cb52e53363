// Rectangles, lines and ellipses, drawn with the context's pen and brush
// through its mix mode. Every figure touches each of its pixels exactly once,
// so under R2_NOTXORPEN drawing it twice restores the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "platform/gdi/raster.h"
#include "platform/platform_state.h"

namespace {

std::uint32_t mix(int rop2, std::uint32_t destination, std::uint32_t source) {
  if (rop2 == R2_NOTXORPEN) return ~(destination ^ source) & 0xFFFFFF;
  return source & 0xFFFFFF;
}

void plot(HDC dc, platform::Raster& raster, long x, long y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= raster.width() || y >= raster.height()) return;
  std::uint32_t& pixel = raster.at(static_cast<int>(x), static_cast<int>(y));
  pixel = mix(dc->rop2, pixel, colour);
}

using PixelSet = std::set<std::pair<long, long>>;

constexpr long kLargestEllipse = 65536;  // the program's circles are at most 65534 across

// The outline GDI draws for Ellipse: the ellipse through the box whose
// corners (x0, y0) and (x1, y1) are both inside it, traced one quadrant step
// at a time by its integer error terms (the midpoint method as Zingl writes
// it, stepping x and y each by its own test), each pixel once: GDI's pixels
// for every circle the program draws (tests/gdi holds it to them).
PixelSet ellipseOutline(long x0, long y0, long x1, long y1) {
  PixelSet outline;
  const std::int64_t a = x1 - x0, b = y1 - y0, odd = b & 1;
  if (a == 0 && b == 0) return outline;  // a 1 x 1 box shows nothing
  std::int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
  std::int64_t error = dx + dy + odd * a * a;
  y0 += (b + 1) / 2;
  y1 = y0 - odd;
  do {
    outline.insert({x1, y0}), outline.insert({x0, y0}), outline.insert({x0, y1}), outline.insert({x1, y1});
    std::int64_t e2 = 2 * error;
    if (e2 >= dx) {
      ++x0;
      --x1;
      dx += 8 * b * b;
      error += dx;
    }
    if (e2 <= dy) {
      ++y0;
      --y1;
      dy += 8 * a * a;
      error += dy;
    }
  } while (x0 <= x1);
  while (y0 - y1 <= b) {  // a flat ellipse stops early: finish its tips
    outline.insert({x0 - 1, y0}), outline.insert({x1 + 1, y0++});
    outline.insert({x0 - 1, y1}), outline.insert({x1 + 1, y1--});
  }
  return outline;
}

void plotAll(HDC dc, const PixelSet& pixels, std::uint32_t colour) {
  platform::Raster raster(dc->window);
  for (auto& [x, y] : pixels) plot(dc, raster, x, y, colour);
}

// Fills [left, right) x [top, bottom) with the brush through the mix mode.
void fillWithBrush(HDC dc, long left, long top, long right, long bottom) {
  if (!dc->brush) return;
  platform::Raster raster(dc->window);
  left = std::max(left, 0L), right = std::min<long>(right, raster.width());
  if (left >= right) return;
  std::uint32_t colour = dc->brush->colour;
  for (long y = std::max(top, 0L); y < std::min<long>(bottom, raster.height()); ++y) {
    std::uint32_t* row = &raster.at(0, static_cast<int>(y));
    if (dc->rop2 == R2_COPYPEN)
      std::fill(row + left, row + right, colour & 0xFFFFFF);
    else
      for (long x = left; x < right; ++x) row[x] = mix(dc->rop2, row[x], colour);
  }
}

}  // namespace

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  fillWithBrush(dc, long(left) + 1, long(top) + 1, long(right) - 1, long(bottom) - 1);
  // The outline runs through (left, top) and (right - 1, bottom - 1); a wide
  // pen is centred on it.
  int width = dc->pen ? std::max(dc->pen->width, 1) : 1;
  if (width != 1 && width != 3) PLATFORM_UNIMPLEMENTED("Rectangle with a pen other than 1 or 3 pixels wide");
  long inner = (width - 1) / 2, outer = width / 2;
  // Only what lies in the client area is visited, however large the figure.
  platform::Raster raster(dc->window);
  long fromY = std::max<long>(long(top) - inner, 0), toY = std::min<long>(long(bottom) - 1 + outer, raster.height() - 1);
  long fromX = std::max<long>(long(left) - inner, 0), toX = std::min<long>(long(right) - 1 + outer, raster.width() - 1);
  auto nearEdge = [&](long v, long low, long high) {
    return (v >= low - inner && v <= low + outer) || (v >= high - 1 - inner && v <= high - 1 + outer);
  };
  // Each outline pixel once: whole rows along the top and bottom, and between
  // them only the pen's width at the left and right.
  std::uint32_t colour = dc->pen ? dc->pen->colour : 0;
  long rightBand = long(right) - 1 - inner;
  // A wide pen joins its lines round: the outermost pixel of each corner
  // stays as it was.
  auto outermost = [&](long v, long low, long high) { return v == low - inner || v == high - 1 + outer; };
  for (long y = fromY; y <= toY; ++y) {
    bool wholeRow = nearEdge(y, top, bottom);
    for (long x = fromX; x <= toX;) {
      if (wholeRow || nearEdge(x, left, right)) {
        if (width == 1 || !outermost(x, left, right) || !outermost(y, top, bottom)) plot(dc, raster, x, y, colour);
        ++x;
      } else {
        x = x < rightBand ? rightBand : toX + 1;  // over the inside, to the right band
      }
    }
  }
  return TRUE;
}

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  if (!dc) return FALSE;
  if (previous) *previous = dc->current;
  dc->current = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
  if (!dc) return FALSE;
  if (dc->pen && dc->pen->width > 1) PLATFORM_UNIMPLEMENTED("LineTo with a wide pen");
  // Bresenham from the current position, leaving out the end point.
  long x0 = dc->current.x, y0 = dc->current.y;
  long dx = std::labs(x - x0), dy = -std::labs(y - y0);
  long sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  long error = dx + dy;
  PixelSet line;
  while (!(x0 == x && y0 == y)) {
    line.insert({x0, y0});
    long e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += sy;
    }
  }
  plotAll(dc, line, dc->pen ? dc->pen->colour : 0);
  dc->current = {x, y};
  return TRUE;
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return FALSE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (long(right) - left < 1 || long(bottom) - top < 1) return TRUE;
  if (long(right) - left > kLargestEllipse || long(bottom) - top > kLargestEllipse) {
    PLATFORM_UNIMPLEMENTED("Ellipse over a box larger than 65536 pixels");
    return FALSE;
  }
  PixelSet outline = ellipseOutline(left, top, right - 1, bottom - 1);
  // The inside, between the outline's ends on each row and within the client
  // area, however large the figure: the brush through the mix mode (the
  // default white brush under R2_NOTXORPEN leaves it as it is).
  if (dc->brush) {
    platform::Raster raster(dc->window);
    std::map<long, std::pair<long, long>> rows;
    for (auto& [x, y] : outline) {
      if (y < 0 || y >= raster.height()) continue;
      auto [it, added] = rows.try_emplace(y, x, x);
      it->second.first = std::min(it->second.first, x), it->second.second = std::max(it->second.second, x);
    }
    PixelSet inside;
    for (auto& [y, ends] : rows)
      for (long x = std::max(ends.first + 1, 0L); x < std::min<long>(ends.second, raster.width()); ++x)
        if (!outline.count({x, y})) inside.insert({x, y});
    plotAll(dc, inside, dc->brush->colour);
  }
  plotAll(dc, outline, dc->pen ? dc->pen->colour : 0);
  return TRUE;
}

/*
 * Axis-aligned rectangles as a corner plus a size, in doubles for geometry and in ints for pixels.
 * Both treat the right and bottom edges as outside, so rectangles laid side by side share no
 * point.
 */
#pragma once
#include <algorithm>

#include "engine/core/vec2.h"

namespace zint {

struct Rect {
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;

  constexpr Vec2 pos() const { return {x, y}; }
  constexpr Vec2 size() const { return {w, h}; }
  constexpr Vec2 end() const { return {x + w, y + h}; }
  constexpr Vec2 center() const { return {x + w * 0.5, y + h * 0.5}; }
  constexpr bool empty() const { return w <= 0.0 || h <= 0.0; }
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  // Strict comparisons: x 0, w 10 and x 10, w 5 only touch, so they do not intersect.
  constexpr bool intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  constexpr bool operator==(const Rect&) const = default;
};

// Integer pixel rectangle (clip regions, texture regions).
struct IRect {
  int x = 0, y = 0, w = 0, h = 0;

  constexpr bool empty() const { return w <= 0 || h <= 0; }
  constexpr bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  constexpr IRect intersect(const IRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    // Disjoint inputs put x1 before x0; the clamp below makes that an empty size. Spans 0..4 and
    // 6..10 give x 6, w 0.
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
  constexpr bool operator==(const IRect&) const = default;
};

}  // namespace zint

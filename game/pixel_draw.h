#pragma once
// Circles of whole pixels, painted one row-high rectangle at a time so they
// keep hard pixel edges at every size and blend each pixel exactly once.
#include <algorithm>
#include <cmath>

#include "engine/core/color.h"
#include "engine/core/vec2.h"

namespace zint {

class Canvas;

struct PixelDraw {
  // The outline of a circle, one pixel thick. The centre is taken to the
  // nearest whole pixel.
  static void ring(Canvas& target, Vec2 centre, double r, Color c);
  // A filled circle.
  static void disc(Canvas& target, Vec2 centre, double r, Color c);

  // The same shapes as row pieces, for a caller that blends them itself:
  // run(x0, x1, y) from x0 to x1 inclusive (nothing when x1 < x0), in the
  // canvas's drawing coordinates, before its transform, as ring and disc fill them.
  template <class Run>
  static void ring_runs(const Canvas& target, Vec2 centre, double r, Run&& run);
  template <class Run>
  static void disc_runs(const Canvas& target, Vec2 centre, double r, Run&& run);

  // Far past any view: a radius from data cannot make the row loop run long.
  static constexpr double MAX_R = 4096.0;
  struct Rows {
    int cx = 0, cy = 0, y0 = 0, y1 = -1;
    double ro = 0.0;
  };
  // The centre, the outer radius and the rows worth visiting (those the clip
  // can show, when the canvas only translates), or none for bad input.
  static bool rows_for(const Canvas& target, Vec2 centre, double r, Rows& out);
};

template <class Run>
void PixelDraw::ring_runs(const Canvas& target, Vec2 centre, double r, Run&& run) {
  Rows k;
  if (!rows_for(target, centre, r, k)) return;
  const double ro2 = k.ro * k.ro;
  const double ri = std::min(r, MAX_R) - 0.5;
  const double ri2 = ri * ri;
  for (int y = k.y0; y <= k.y1; ++y) {
    const double y2 = static_cast<double>(y) * y;
    if (y2 > ro2) continue;
    const int xo = static_cast<int>(std::floor(std::sqrt(ro2 - y2)));
    if (y2 < ri2) {
      const int xi = static_cast<int>(std::floor(std::sqrt(ri2 - y2)));
      run(k.cx - xo, k.cx - xi - 1, k.cy + y);
      run(k.cx + xi + 1, k.cx + xo, k.cy + y);
    } else {
      run(k.cx - xo, k.cx + xo, k.cy + y);
    }
  }
}

template <class Run>
void PixelDraw::disc_runs(const Canvas& target, Vec2 centre, double r, Run&& run) {
  Rows k;
  if (!rows_for(target, centre, r, k)) return;
  const double ro2 = k.ro * k.ro;
  for (int y = k.y0; y <= k.y1; ++y) {
    const double y2 = static_cast<double>(y) * y;
    if (y2 > ro2) continue;
    const int x = static_cast<int>(std::floor(std::sqrt(ro2 - y2)));
    run(k.cx - x, k.cx + x, k.cy + y);
  }
}

}  // namespace zint

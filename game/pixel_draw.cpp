#include "game/pixel_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/rect.h"
#include "engine/gfx/canvas.h"

namespace zint {

namespace {

// Far past any view: a radius from data cannot make the row loop run long.
constexpr double MAX_R = 4096.0;

struct Rows {
  int cx = 0, cy = 0, y0 = 0, y1 = -1;
  double ro = 0.0;
};

// The centre, the outer radius and the rows worth visiting (those the clip
// can show, when the canvas only translates), or none for bad input.
bool rows_for(const Canvas& target, Vec2 centre, double r, Rows& out) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(r)) return false;
  if (std::abs(centre.x) > 1e7 || std::abs(centre.y) > 1e7) return false;
  r = std::min(r, MAX_R);
  out.cx = round_px(centre.x);
  out.cy = round_px(centre.y);
  out.ro = r + 0.5;
  const int n = static_cast<int>(std::ceil(out.ro));
  out.y0 = -n;
  out.y1 = n;
  const Transform& xf = target.transform();
  if (xf.is_translation()) {
    const IRect clip = target.clip();
    const int ty = round_px(xf.ty);
    out.y0 = std::max(out.y0, clip.y - ty - out.cy);
    out.y1 = std::min(out.y1, clip.y + clip.h - 1 - ty - out.cy);
  }
  return out.y0 <= out.y1;
}

void run(Canvas& target, int x0, int x1, int y, Color c) {
  if (x1 < x0) return;
  target.fill_rect(
      Rect{static_cast<double>(x0), static_cast<double>(y), static_cast<double>(x1 - x0 + 1), 1.0}, c);
}

}  // namespace

void PixelDraw::ring(Canvas& target, Vec2 centre, double r, Color c) {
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
      run(target, k.cx - xo, k.cx - xi - 1, k.cy + y, c);
      run(target, k.cx + xi + 1, k.cx + xo, k.cy + y, c);
    } else {
      run(target, k.cx - xo, k.cx + xo, k.cy + y, c);
    }
  }
}

void PixelDraw::disc(Canvas& target, Vec2 centre, double r, Color c) {
  Rows k;
  if (!rows_for(target, centre, r, k)) return;
  const double ro2 = k.ro * k.ro;
  for (int y = k.y0; y <= k.y1; ++y) {
    const double y2 = static_cast<double>(y) * y;
    if (y2 > ro2) continue;
    const int x = static_cast<int>(std::floor(std::sqrt(ro2 - y2)));
    run(target, k.cx - x, k.cx + x, k.cy + y, c);
  }
}

}  // namespace zint

/*
 * Fills pixel circles row by row. ring and disc pass a callback to the header's templates, which
 * take centre, radius and row range from rows_for and call back for each piece.
 */
#include "game/pixel_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/rect.h"
#include "engine/gfx/canvas.h"

namespace zint {

namespace {

void run(Canvas& target, int x0, int x1, int y, Color c) {
  if (x1 < x0) return;
  target.fill_rect(
      Rect{static_cast<double>(x0), static_cast<double>(y), static_cast<double>(x1 - x0 + 1), 1.0}, c);
}

}  // namespace

bool PixelDraw::rows_for(const Canvas& target, Vec2 centre, double r, Rows& out) {
  // Must come before the rounding, as converting a NaN or infinity to int is undefined.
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
    // Turns the clip into rows relative to the centre: clip rows 0 to 99, ty 10 and cy 50 leave
    // -60 to 39.
    out.y0 = std::max(out.y0, clip.y - ty - out.cy);
    out.y1 = std::min(out.y1, clip.y + clip.h - 1 - ty - out.cy);
  }
  return out.y0 <= out.y1;
}

void PixelDraw::ring(Canvas& target, Vec2 centre, double r, Color c) {
  ring_runs(target, centre, r, [&](int x0, int x1, int y) { run(target, x0, x1, y, c); });
}

void PixelDraw::disc(Canvas& target, Vec2 centre, double r, Color c) {
  disc_runs(target, centre, r, [&](int x0, int x1, int y) { run(target, x0, x1, y, c); });
}

}  // namespace zint

/*
 * Paints drifting water into a canvas through an alpha mask. A sample's horizontal offset depends
 * on its world row and the vertical one on its world column, so draw works out one shift per row
 * and a table of shifts per column instead of calling sample_at for each pixel. Both routes use
 * row_shift and col_shift, which keeps them in step.
 */
#include "catacombs/water_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/trig.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/canvas.h"

namespace zint {

namespace {
constexpr double DRIFT_X = 4.0;  // px/s the water slides along
constexpr double DRIFT_Y = 2.5;
constexpr double SWAY = 1.6;     // px of the sideways ripple
constexpr int MAX_W = 4096;  // widest pass handled in one go
// C++ % keeps the sign of v, so a negative remainder is lifted by n: wrap(-1, 64) gives 63.
int wrap(int v, int n) {
  const int r = v % n;
  return r < 0 ? r + n : r;
}
}  // namespace

static int row_shift(int wy, double t) {
  return static_cast<int>(std::floor(t * DRIFT_X + SWAY * trig::sin(wy * 0.35 + t * 1.9)));
}
static int col_shift(int wx, double t) {
  return static_cast<int>(std::floor(t * DRIFT_Y + 0.5 + 0.8 * trig::sin(wx * 0.21 + t * 1.3)));
}

// The result is not wrapped to the picture's size; draw wraps its own samples.
void WaterPass::sample_at(int wx, int wy, double t, int& sx, int& sy) {
  // A slow slide plus ripples across the rows and down the columns, on whole pixels.
  sx = wx + row_shift(wy, t);
  sy = wy + col_shift(wx, t);
}

void WaterPass::draw(Canvas& canvas, const Image& mask, Vec2 corner, const Image& water, Vec2 cam, double t) {
  // lround has no usable result for NaN or infinity, and an empty picture would make wrap divide
  // by zero.
  if (mask.empty() || water.empty() || !std::isfinite(t) || !std::isfinite(corner.x) || !std::isfinite(corner.y) ||
      !std::isfinite(cam.x) || !std::isfinite(cam.y))
    return;
  Image& dst = canvas.target();
  const int cx = static_cast<int>(std::lround(corner.x)), cy = static_cast<int>(std::lround(corner.y));
  IRect area = IRect{cx, cy, mask.width(), mask.height()}.intersect(canvas.clip());
  // cols holds MAX_W entries, so this cap keeps the index x - area.x inside it.
  area.w = std::min(area.w, MAX_W);
  const int camx = static_cast<int>(std::lround(cam.x)), camy = static_cast<int>(std::lround(cam.y));
  const int ww = water.width(), wh = water.height();
  int cols[MAX_W];  // each column's shift, once a pass
  for (int i = 0; i < area.w; ++i) cols[i] = col_shift(camx + area.x + i, t);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::uint32_t* m = mask.row(y - cy);
    std::uint32_t* d = dst.row(y);
    const int wy = camy + y;
    const int sx0 = camx + row_shift(wy, t);
    for (int x = area.x; x < area.x + area.w; ++x) {
      const std::uint32_t ma = px_a(m[x - cx]);
      if (ma == 0) continue;
      const std::uint32_t s = water.row(wrap(wy + cols[x - area.x], wh))[wrap(sx0 + x, ww)];
      d[x] = blend::over(ma == 255 ? s : blend::scale_px(s, ma), d[x]);
    }
  }
}

}  // namespace zint

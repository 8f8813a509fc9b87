#include "game/bosses/boss_pen.h"

#include <algorithm>

#include "game/bosses/boss_look.h"
#include "game/bosses/field_boss.h"
#include "engine/core/banned.h"

namespace zint {

namespace boss_pen {

using boss_look::hash3;

void BossPen::disc(Vec2 s, double r, Color col) const {
  const Dots dots(*this);
  const Ink ink(col);
  PixelDraw::disc_runs(c, s, std::round(r), [&](int x0, int x1, int y) { dots.span(x0, y, x1 - x0 + 1, ink); });
}

void BossPen::ring(Vec2 s, double r, Color col) const {
  const Dots dots(*this);
  const Ink ink(col);
  PixelDraw::ring_runs(c, s, std::round(r), [&](int x0, int x1, int y) { dots.span(x0, y, x1 - x0 + 1, ink); });
}

void BossPen::warn_ring(Vec2 s, double r, Color col, Color rim, double a) const {
  ring(s, r + 1, UNDER.alpha(0.6 * a));
  ring(s, r, col.alpha(a));
  ring(s, r - 1, rim.alpha(0.9 * a));
}

void BossPen::ticks(Vec2 s, double r, Color col, double a) const {
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y), d = static_cast<int>(std::round(r)) + 2;
  rect(x - d - 3, y - 1, 5, 3, UNDER.alpha(0.6 * a));
  rect(x + d - 1, y - 1, 5, 3, UNDER.alpha(0.6 * a));
  rect(x - 1, y - d - 3, 3, 5, UNDER.alpha(0.6 * a));
  rect(x - 1, y + d - 1, 3, 5, UNDER.alpha(0.6 * a));
  rect(x - d - 2, y, 3, 1, col.alpha(a));
  rect(x + d, y, 3, 1, col.alpha(a));
  rect(x, y - d - 2, 1, 3, col.alpha(a));
  rect(x, y + d, 1, 3, col.alpha(a));
}

// Row by row: in row j the outline runs from where the curve enters the row
// to where it leaves it, so each pixel is drawn once and the line stays one
// pixel thin and 8-connected. A pixel is left out for the gap when its
// direction from the centre, with the flattening undone, lies within `half`
// of `gap`: a dot product against the gap's direction, no trigonometry per
// pixel.
void BossPen::ellipse(Vec2 s, double r, double flat, Color col, double gap, double half) const {
  if (!(r > 0) || r > 2000 || !(flat > 0) || flat > 1e3) return;
  const int cx = ri(s.x), cy = ri(s.y);
  if (cx == -100000 || cy == -100000) return;
  const double rx = r, ry = r * flat;
  if (cx + rx + 1 < 0 || cx - rx - 1 >= c.width() || cy + ry + 1 < 0 || cy - ry - 1 >= c.height()) return;
  const bool has_gap = half >= 0;
  if (has_gap && half >= PI) return;  // every point lies in the gap
  const double gx = std::cos(gap), gy = std::sin(gap), cos_half = std::cos(half);
  auto in_gap = [&](int dx, int dy) {
    const double vx = dx, vy = dy / flat;
    return vx * gx + vy * gy >= std::sqrt(vx * vx + vy * vy) * cos_half;
  };
  // Half width of the curve at height t from the centre.
  auto half_width = [&](double t) { return ri(rx * std::sqrt(std::max(0.0, 1 - (t / ry) * (t / ry)))); };
  const Dots dots(*this);
  const Ink ink(col);
  // x from dx0 to dx1 (offsets, inclusive) on row dy, split around the gap.
  auto run = [&](int dy, int dx0, int dx1) {
    const int y = cy + dy;
    if (y < 0 || y >= c.height()) return;
    dx0 = std::max(dx0, -cx);
    dx1 = std::min(dx1, c.width() - 1 - cx);
    if (!has_gap) {
      if (dx1 >= dx0) dots.span(cx + dx0, y, dx1 - dx0 + 1, ink);
      return;
    }
    int from = dx0;
    for (int dx = dx0; dx <= dx1 + 1; ++dx) {
      if (dx <= dx1 && !in_gap(dx, dy)) continue;
      if (dx > from) dots.span(cx + from, y, dx - from, ink);
      from = dx + 1;
    }
  };
  // Only the rows on the target: j above or below the centre.
  const int h = c.height(), rows = static_cast<int>(std::min(std::floor(ry + 0.5), 1e7));
  const int j_last = std::min(rows, std::max(cy, h - 1 - cy));
  for (int j = std::max(0, std::min(cy - h + 1, -cy)); j <= j_last; ++j) {
    const double t_in = std::max(0.0, j - 0.5), t_out = j + 0.5;
    if (t_in > ry) break;
    const int b = half_width(t_in);
    if (t_out >= ry) {  // the row through the top and bottom of the curve
      run(-j, -b, b);
      if (j > 0) run(j, -b, b);
      continue;
    }
    const int a = std::min(b, half_width(t_out) + 1);
    run(-j, a, b);
    run(-j, -b, -a);
    if (j == 0) continue;
    run(j, a, b);
    run(j, -b, -a);
  }
}

void BossPen::shadow(Vec2 s, int w) const {
  const int x = ri(s.x) - w / 2, y = ri(s.y);
  rect(x + 2, y - 1, w - 4, 1, SHADOW);
  rect(x, y, w, 1, SHADOW);
  rect(x + 2, y + 1, w - 4, 1, SHADOW);
}

Dots::Dots(const BossPen& p) : _pen(p), _img(p.c.target()) {
  // A whole-pixel shift moves a one-pixel fill by exactly that much; any
  // other transform rounds its corners, so those pixels take the pen's path.
  const Transform& xf = p.c.transform();
  const bool shift = xf.is_translation() && std::abs(xf.tx) < 1e6 && std::abs(xf.ty) < 1e6 &&
                     xf.tx == std::floor(xf.tx) && xf.ty == std::floor(xf.ty);
  if (!shift) return;
  _direct = true;
  _dx = static_cast<int>(xf.tx);
  _dy = static_cast<int>(xf.ty);
  _clip = p.c.clip().intersect(IRect{0, 0, _img.width(), _img.height()});
  _add = p.c.blend() == BlendMode::Additive;
}

void path_warning(const BossPen& p, Vec2 from, Vec2 dir, double k, double len, Color col, PathLook look) {
  if (!(len > 6)) return;
  len = std::min(len, 600.0);
  const Vec2 side{-dir.y, dir.x};
  const double strong = look.blink && k > 0.7 ? 1.4 : 1.0;
  const double filled_to = 6 + (len - 6) * k;
  const Dots dots(p);
  // The band's inks, [filled]: the dark line under it, its edge, its rim and its inside.
  const Ink under_ink(UNDER.alpha(0.55));
  auto ink = [&](Color c, double a) { return Ink(c.alpha(std::min(1.0, a * strong))); };
  const Ink edge_ink[2] = {ink(col, 0.6), ink(col, 0.95)};
  const Ink rim_ink[2] = {ink(look.rim, 0.3), ink(look.rim, 0.8)};
  const Ink fill_ink[2] = {ink(col, 0.12), ink(col, 0.4)};
  // Across the band, q = -9..9: the ink of each place, for a filled step, an
  // unfilled one that shows the dotted inside (even steps, even places), and
  // an unfilled one that shows only the lines; none where nothing is drawn.
  enum { FILLED, DOTTED, LINES };
  const Ink* across[3][19] = {};
  for (int q = -9; q <= 9; ++q) {
    const int side_q = std::abs(q);
    const std::size_t i = static_cast<std::size_t>(q + 9);
    for (int kind = FILLED; kind <= LINES; ++kind) {
      const bool filled = kind == FILLED;
      const Ink* c = side_q == 9   ? &under_ink
                     : side_q == 8 ? &edge_ink[filled]
                     : side_q == 7 ? &rim_ink[filled]
                                   : &fill_ink[filled];
      if (side_q < 7 && kind == LINES) c = nullptr;
      if (side_q < 7 && kind == DOTTED && q % 2 != 0) c = nullptr;
      across[kind][i] = c;
    }
  }
  for (double s = 6; s <= len; s += 1) {
    const int kind = s < filled_to ? FILLED : static_cast<int>(s) % 2 == 0 ? DOTTED : LINES;
    const Vec2 mid = from + dir * s;
    for (int q = -9; q <= 9; ++q) {
      const Ink* c = across[kind][static_cast<std::size_t>(q + 9)];
      if (!c) continue;
      const Vec2 at = mid + side * q;
      if (std::abs(q) >= 7 && look.flicker &&
          hash3(std::floor(at.x), std::floor(at.y), std::floor(10 * look.t)) < 0.3)
        continue;
      dots.put(ri(at.x), ri(at.y), *c);
    }
  }
  // Chevrons pointing along the path, 2 px thick on a dark line.
  for (double s = 24; s < len - 8; s += 22) {
    const bool filled = s < filled_to;
    const double a = std::min(1.0, (filled ? 0.95 : 0.5) * strong);
    const Ink line(col.alpha(a)), tip((filled ? look.rim : col).alpha(a));
    for (int q = -4; q <= 4; ++q) {
      const double back = s - std::abs(q);
      const Vec2 under = from + dir * (back - 2) + side * q, a0 = from + dir * (back - 1) + side * q,
                 a1 = from + dir * back + side * q;
      dots.put(ri(under.x), ri(under.y), under_ink);
      dots.put(ri(a0.x), ri(a0.y), line);
      dots.put(ri(a1.x), ri(a1.y), tip);
    }
  }
}

}  // namespace boss_pen

}  // namespace zint

#pragma once
// The field bosses' drawing kit: a pen on the target in screen pixels, the
// warning shapes every boss shares and their colours. Drawing reads a fight
// and changes nothing of it.
//
// Anchors, relative to a body's `pos` (its feet, where the shadow lies): the
// light sits at pos - (0, 16), the middle of every body; a body reaches about
// FieldBoss::BOSS_R to either side.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "game/pixel_draw.h"

namespace zint::boss_pen {

inline constexpr double PI = 3.141592653589793;
inline constexpr double TAU = 6.283185307179586;
inline constexpr double DEG = PI / 180.0;

inline const Color RED = Color::hex("#d0504a");
inline const Color VIOLET = Color::hex("#9a6ac0");
inline const Color ORANGE = Color::hex("#f0903a");
inline const Color GOLD = Color::hex("#f4b63a");
inline const Color GOLD_LIGHT = Color::hex("#fde68a");
inline const Color PALE_BLUE = Color::hex("#8fd3f0");
inline const Color WHITE = Color::hex("#fffbf2");
inline const Color DARK = Color::hex("#0b0810");
inline const Color ECTO = Color::hex("#8fd3c7");
// Warnings must read in a crowd at 1x: each mark sits on a dark line, its
// threat colour at full weight with a bright rim inside it, and each has a
// shape of its own (rings with crosshair ticks, bands with chevrons, fans
// with thick edges), so none is told apart by its colour alone.
inline const Color RED_RIM = Color::hex("#ffb8a8");
inline const Color ORANGE_RIM = Color::hex("#fde68a");
inline const Color VIOLET_RIM = Color::hex("#dcc8f4");
inline const Color UNDER = Color::hex("#0b0810");
inline const Color SHADOW{0, 0, 0, 90};

// A screen coordinate, far off screen for a value that is not a number.
inline int ri(double v) {
  return std::isfinite(v) && std::abs(v) < 1e8 ? round_px(v) : -100000;
}

// The drawing state of one layer: target, camera and a few shapes.
struct BossPen {
  Canvas& c;
  Vec2 cam;

  Vec2 at(Vec2 world) const {
    return {static_cast<double>(ri(world.x - cam.x)), static_cast<double>(ri(world.y - cam.y))};
  }
  void px(int x, int y, Color col) const {
    c.fill_rect(Rect{static_cast<double>(x), static_cast<double>(y), 1, 1}, col);
  }
  void rect(int x, int y, int w, int h, Color col) const {
    if (w <= 0 || h <= 0) return;
    c.fill_rect(Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(w), static_cast<double>(h)},
                col);
  }
  // PixelDraw's disc and ring at a whole radius, their rows blended as Dots spans.
  void disc(Vec2 s, double r, Color col) const;
  void ring(Vec2 s, double r, Color col) const;
  // A warning ring: a dark line outside, the colour 2 px wide, its inner
  // line in the rim colour, all at alpha a.
  void warn_ring(Vec2 s, double r, Color col, Color rim, double a) const;
  // Four ticks outside a ring, pointing in: the crosshair of a spot that will be struck.
  void ticks(Vec2 s, double r, Color col, double a) const;
  bool near_view(Vec2 s, double margin) const {
    return s.x > -margin && s.y > -margin && s.x < c.width() + margin && s.y < c.height() + margin;
  }
  // A flattened ring (y scaled by `flat`) of radius r about s, leaving out the
  // points whose angle lies within `half` of `gap` (half < 0: no gap).
  void ellipse(Vec2 s, double r, double flat, Color col, double gap = 0, double half = -1) const;
  // The three-row shadow under a body.
  void shadow(Vec2 s, int w) const;
  void glow(Vec2 s, double r, Color col, double a) const {
    disc(s, r, col.alpha(a * 0.35));
    disc(s, r * 0.6, col.alpha(a * 0.35));
  }
};

// A colour for Dots: kept straight for the slow path, premultiplied once for the fast one.
struct Ink {
  Color col;
  std::uint32_t p;
  std::uint32_t keep;  // 255 less its alpha: how much of the pixel beneath stays
  explicit Ink(Color c) : col(c), p(premultiply(c)), keep(255u - px_a(p)) {}
};

// Single pixels for the shapes drawn point by point (path bands, beams,
// hands): each blended straight into the target, the same bytes as
// `BossPen::px` gives, without a one-pixel rectangle's rounding, transform
// and clip through the canvas's general path. Under a transform other than a
// whole-pixel shift every pixel goes through `px`.
class Dots {
 public:
  explicit Dots(const BossPen& p);
  void put(int x, int y, const Ink& ink) const {
    if (!_direct) {
      _pen.px(x, y, ink.col);
      return;
    }
    x += _dx;
    y += _dy;
    if (ink.p == 0 || !_clip.contains(x, y)) return;
    std::uint32_t& d = _img.at(x, y);
    // Source-over as blend::over has it: a premultiplied ink's byte is at
    // most its alpha and what stays of the pixel beneath at most `keep`, so
    // the bytes add without a carry and without saturating.
    d = _add ? blend::add_sat(ink.p, d) : ink.p + blend::scale_px(d, ink.keep);
  }
  // A row of w pixels from x, as `BossPen::rect` draws it.
  void span(int x, int y, int w, const Ink& ink) const {
    if (!_direct) {
      _pen.rect(x, y, w, 1, ink.col);
      return;
    }
    x += _dx;
    y += _dy;
    if (ink.p == 0 || y < _clip.y || y >= _clip.y + _clip.h) return;
    const int x0 = std::max(x, _clip.x), x1 = std::min(x + w, _clip.x + _clip.w);
    if (x0 >= x1) return;
    if (_add)
      blend::solid<true>(&_img.at(x0, y), x1 - x0, ink.p);
    else
      blend::solid<false>(&_img.at(x0, y), x1 - x0, ink.p);
  }
  // A small block, as `BossPen::rect` draws it.
  void rect(int x, int y, int w, int h, const Ink& ink) const {
    if (!_direct) {
      _pen.rect(x, y, w, h, ink.col);
      return;
    }
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) put(x + i, y + j, ink);
  }

 private:
  const BossPen& _pen;
  Image& _img;
  IRect _clip;
  int _dx = 0, _dy = 0;
  bool _direct = false, _add = false;
};

// The pixels of the points c + r (cos a, sin a flat), a = first + span * i / n
// for i = 0..n, each rounded as `ri` rounds the exact point, passed to f(i, x, y).
// The points are turned one from the next instead of each taking a sine and
// a cosine: a turned point strays from the exact one by far less than 1e-9
// px, so it lands in the same pixel unless it lies within 1e-6 px of a
// pixel's edge, where the exact point decides.
template <class F>
void arc_pixels(Vec2 c, double r, double flat, double first, double span, int n, F&& f) {
  if (n < 1) return;
  // Far from zero the angle's own rounding outweighs the margin: exact points there.
  const bool turn = std::abs(first) < 64 && std::abs(span) < 64 && n < 100000 && std::abs(flat) <= 1;
  const double step = span / n, cos_step = std::cos(step), sin_step = std::sin(step);
  double cx = std::cos(first), sx = std::sin(first);
  auto settled = [](double v) { return std::abs(v) < 1e7 && std::abs(v - std::floor(v) - 0.5) > 1e-6; };
  for (int i = 0; i <= n; ++i) {
    if (i > 0) {
      const double was = cx;
      cx = cx * cos_step - sx * sin_step;
      sx = sx * cos_step + was * sin_step;
    }
    double vx = c.x + cx * r, vy = c.y + sx * r * flat;
    if (!turn || !settled(vx) || !settled(vy)) {
      const double a = first + span * i / n;
      vx = c.x + std::cos(a) * r;
      vy = c.y + std::sin(a) * r * flat;
    }
    f(i, ri(vx), ri(vy));
  }
}

// A warning band along `dir` from the body (path warnings), filled to `k`:
// brighter near its end when it blinks, its edges flickering with time `t`.
// The band's edges are 2 px (the colour outside, the rim inside) over a dark
// line; chevrons along it show the way the boss will come.
struct PathLook {
  bool blink = false;
  bool flicker = false;
  double t = 0;
  Color rim = Color::hex("#fffbf2");
};
void path_warning(const BossPen& p, Vec2 from, Vec2 dir, double k, double len, Color col, PathLook look);

}  // namespace zint::boss_pen

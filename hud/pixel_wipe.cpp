/*
 * Covers the screen in blocks, holds it dark, then uncovers it, all from one clock `t` that is
 * negative while idle. play() starts the clock, process() advances it and runs the stored
 * callback, and paint() derives the squares from it through block_side() and order(), so no
 * per-block state is kept. setup() cuts the head that draw_head() shows inside the covered area;
 * without one the wipe runs as plain blocks.
 */
#include "hud/pixel_wipe.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/gfx/canvas.h"

namespace zint {

PixelWipe::PixelWipe() : Control("PixelWipe") {
  set_full_rect();
  set_visible(false);
}

Image PixelWipe::silhouette(int w, int h, const std::function<double(int, int)>& alpha_at) {
  Image img(w, h);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (alpha_at(x, y) > 0.5) img.at(x, y) = pack_px(255, 255, 255, 255);
  return img;
}

void PixelWipe::setup(const Texture& logo, int frames) {
  if (logo.empty() || frames < 1) {
    _head = Texture();
    return;
  }
  const int w = logo.width() / frames, h = logo.height();
  const Image& src = logo.image();
  _head = Texture(silhouette(w, h, [&](int x, int y) { return px_a(src.at(x, y)) / 255.0; }));
}

void PixelWipe::play(std::function<void()> midpoint) {
  _midpoint = std::move(midpoint);
  _called = false;
  t = 0;
  set_visible(true);
  mouse_filter = MouseFilter::Stop;
}

// The sine gives a block the same pseudo-random offset on every frame, so it does not flicker.
// With c below cols and r below rows, the weighted sum stays under 1.
double PixelWipe::order(int c, int r, int cols, int rows) {
  const double sweep = (c + 0.7 * r) / (cols + 0.7 * rows);
  const double s = std::sin(12.9898 * c + 78.233 * r) * 43758.5453;
  const double jitter = s - std::trunc(s);  // fractional part with its sign
  return 0.75 * sweep + 0.25 * std::fabs(jitter);
}

// A block grows over a quarter of the phase, starting at 0.75 * order, so even the last is full
// when the phase ends. With order 0.4 and time 0.14, k is 0.4, f is (0.4 - 0.3) / 0.25 = 0.4, and
// ceil(1.6) * 2 gives a side of 4.
int PixelWipe::block_side(double time, int c, int r, int cols, int rows) {
  if (time < 0 || time >= IN + HOLD + OUT) return 0;
  if (time >= IN && time < IN + HOLD) return CELL;
  const bool covering = time < IN;
  const double k = covering ? time / IN : (time - IN - HOLD) / OUT;
  double f = std::clamp((k - 0.75 * order(c, r, cols, rows)) / 0.25, 0.0, 1.0);
  if (!covering) f = 1.0 - f;
  return static_cast<int>(std::ceil(f * 4 - 1e-12)) * 2;
}

void PixelWipe::process(double dt) {
  if (t < 0) return;
  // A long frame, such as one spent in the callback, moves the clock by at most STEP_MAX, so the
  // uncovering is still seen.
  t += std::clamp(std::isfinite(dt) ? dt : 0.0, 0.0, STEP_MAX);
  if (!_called && t >= IN + HOLD) {
    // Set before the call, so a callback that calls play() can clear it again and restart the
    // wipe.
    _called = true;
    // The callback may change every screen under us: keep it until it returns.
    auto fn = std::move(_midpoint);
    if (fn) fn();
  }
  if (t >= IN + HOLD + OUT) {
    t = -1;
    set_visible(false);
    mouse_filter = MouseFilter::Ignore;
  }
}

bool PixelWipe::input(const InputEvent& e) {
  if (busy() && !e.is_focus()) return true;
  return Control::input(e);
}

bool PixelWipe::gui_input(const InputEvent&, Vec2) { return busy(); }

void PixelWipe::draw_head(Canvas& c, IRect clip, double a) {
  if (_head.empty()) return;
  const int hw = _head.width(), hh = _head.height();
  const Vec2 at{std::floor((size().x - hw) / 2), std::floor((size().y - hh) / 2) - 6};
  const IRect box{round_px(position().x + at.x), round_px(position().y + at.y), hw, hh};
  if (box.intersect(clip).empty()) return;
  c.push_clip(clip);
  c.texture(_head, at, {.modulate = SHADE.alpha(a)});
  // The shine crosses in 0.6 seconds and rests for 0.3; half a pixel of shift per row slants it.
  const double g = std::fmod(t, 0.9) / 0.6;
  if (g < 1) {
    const double front = -14 + g * (hw + 28 + hh / 2.0);
    struct Band {
      double from, to, alpha;
    };
    static constexpr Band BANDS[] = {{0, 5, 0.45}, {-2, 0, 0.2}, {5, 7, 0.2}};
    for (int y = 0; y < hh; ++y) {
      const double p = front - y / 2.0;
      for (const Band& b : BANDS) {
        const int x0 = std::max(0, static_cast<int>(std::floor(p + b.from)));
        const int x1 = std::min(hw, static_cast<int>(std::floor(p + b.to)));
        if (x1 <= x0) continue;
        c.texture_region(_head, {x0, y, x1 - x0, 1}, {at.x + x0, at.y + y},
                         {.modulate = SHINE.alpha(b.alpha * a)});
      }
    }
  }
  c.pop_clip();
}

void PixelWipe::paint(Canvas& c, double a) {
  if (t < 0) return;
  const IRect whole{round_px(position().x), round_px(position().y), round_px(size().x), round_px(size().y)};
  if (t >= IN && t < IN + HOLD) {
    c.fill_rect({0, 0, size().x, size().y}, INK.alpha(a));
    draw_head(c, whole, a);
    return;
  }
  const int cols = static_cast<int>(std::ceil(size().x / CELL));
  const int rows = static_cast<int>(std::ceil(size().y / CELL));
  for (int r = 0; r < rows; ++r)
    for (int col = 0; col < cols; ++col) {
      const int s = block_side(t, col, r, cols, rows);
      if (s <= 0) continue;
      const int x = col * CELL + (CELL - s) / 2, y = r * CELL + (CELL - s) / 2;
      c.fill_rect({1.0 * x, 1.0 * y, 1.0 * s, 1.0 * s}, INK.alpha(a));
      // Clipping the head to each square makes it appear and vanish with the blocks.
      draw_head(c, {whole.x + x, whole.y + y, s, s}, a);
    }
}

}  // namespace zint

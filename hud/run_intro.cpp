/*
 * Plays the one-second opening over the game from a single clock `t`, negative while idle. play()
 * starts it with the bell sound, process() advances it and gives the go cue, and paint() works out
 * each effect's position and fade from `t`, reading the hero's place from the game on every frame.
 * hud_drop() turns the same clock into an offset, so the HUD can move in step.
 */
#include "hud/run_intro.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/banned.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/sound.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr Color SPECK_LIGHT{0x5d, 0x54, 0x68};
constexpr Color SPECK_DARK{0x3a, 0x32, 0x46};
constexpr Color CHIP{0xc9, 0xa4, 0x6a};
constexpr Color SAND{0xc9, 0xb0, 0x84};
}  // namespace

RunIntro::RunIntro(Game& g) : Control("RunIntro"), game(g) {
  set_full_rect();
  mouse_filter = MouseFilter::Ignore;
  set_visible(false);
}

void RunIntro::play() {
  t = 0;
  _go_played = false;
  set_visible(true);
  Sound::play("start_bell");
}

int RunIntro::hud_drop() const {
  if (!busy()) return 0;
  // Held at -drop_height until 0.45, then 0.25 seconds to reach 0. back_out passes 1 on the way,
  // which makes the offset slightly positive before it settles.
  const double k = clamp01((t - 0.45) / 0.25);
  return round_px(-(1.0 - ease::back_out(k)) * drop_height);
}

void RunIntro::process(double dt) {
  if (t < 0) return;
  t += std::clamp(std::isfinite(dt) ? dt : 0.0, 0.0, STEP_MAX);
  // Tests for having passed GO_AT, since a step need not land on it; the flag keeps the sound to
  // once per play().
  if (!_go_played && t >= GO_AT) {
    _go_played = true;
    Sound::play("start_go");
  }
  if (t >= LENGTH) {
    t = -1;
    set_visible(false);
  }
}

void RunIntro::paint(Canvas& c, double a) {
  if (t < 0) return;
  const double W = size().x, H = size().y;
  const Vec2 hp = game.p.pos - game.cam;
  const Vec2 P{static_cast<double>(round_px(hp.x)), static_cast<double>(round_px(hp.y)) - 2};

  // 1. The iris: the veil outside a growing circle about the hero.
  const double k = ease::out_cubic(clamp01((t - 0.1) / 0.5));
  // Until t = 0.1 the radius is 0, so the rows take the full-width branch and the whole screen is
  // veiled.
  const double R = 340 * k;
  const double veil = 0.72 * (1 - clamp01((t - 0.5) / 0.2));
  if (veil > 0) {
    const Color v = DARK_VEIL.alpha(veil * a);
    for (int y = 0; y < static_cast<int>(H); ++y) {
      const double d = y - P.y;
      if (R * R <= d * d) {
        c.fill_rect({0, 1.0 * y, W, 1}, v);
        continue;
      }
      // Half the circle's chord on this row: with R = 50 and a row 30 from the centre it is 40,
      // and the veil fills what lies beyond that on either side.
      const double half = std::floor(std::sqrt(R * R - d * d));
      c.fill_rect({0, 1.0 * y, std::max(0.0, P.x - half), 1}, v);
      const double right = P.x + half;
      if (right < W) c.fill_rect({right, 1.0 * y, W - right, 1}, v);
    }
  }
  // 2. Its ring.
  if (t >= 0.1 && k < 1) kit::ring(c, P, R, kit::GOLD_LIGHT.alpha((1 - k) * a));

  // 3. Debris from the middle of the screen.
  if (t < 0.5) {
    const Vec2 M{std::floor(W / 2), std::floor(H / 2) + 4};
    const double fade = clamp01(1 - 2 * t) * a;
    for (int i = 0; i < 14; ++i) {
      const double dx = ((i - 6.5) * 9 + 4 * std::sin(7.3 * i)) * (1 + 1.5 * t);
      // The quickest specks (i % 4 == 3) rise about 4 pixels by t = 0.13 before the squared term
      // pulls them down.
      const double y = M.y - (30 + 12 * (i % 4)) * t + 260 * t * t;
      c.fill_rect({std::round(M.x + dx), std::round(y), 2, 2}, (i % 3 == 0 ? SPECK_LIGHT : SPECK_DARK).alpha(fade));
    }
    const double off = 8 + 40 * t, cy = std::round(M.y - 10 + 300 * t * t);
    c.fill_rect({std::round(M.x - off - 4), cy, 4, 3}, CHIP.alpha(fade));
    c.fill_rect({std::round(M.x + off), cy, 4, 3}, CHIP.alpha(fade));
  }

  // 4. The bell over the hero.
  if (t < 0.45 && bell && !bell->empty()) {
    double y = P.y - 28 - bell->height() / 2.0;
    if (t < 0.12) y -= 4 * std::sin(std::numbers::pi * t / 0.12);
    double x = P.x - 4 - bell->width() / 2.0;
    if (t >= 0.1) x += (static_cast<int>(std::floor(t * 40)) % 2 == 0) ? -1 : 1;
    const double fa = 1 - clamp01((t - 0.35) / 0.1);
    c.texture(*bell, {std::round(x), std::round(y)}, {.modulate = Color{255, 255, 255}.alpha(fa * a)});
  }

  // 5. "GO" drops in, lands with a squash, leaves upwards.
  if (go_tex && !go_tex->empty() && t >= GO_AT && t < 0.95) {
    // Falls from 16 pixels above, sits 2 too low for 0.06 seconds as the squash, then rests at 0.
    // Past 0.75 the leaving offset replaces this, reaching 40 pixels up at 0.95.
    const double kf = clamp01((t - GO_AT) / 0.1);
    double off = 0, ga = 1;
    if (kf < 1)
      off = -(1 - kf * kf * kf) * 16;
    else if (t < GO_AT + 0.1 + 0.06)
      off = 2;
    if (t > 0.75) {
      const double u = (t - 0.75) / 0.2;
      off = -u * u * u * 40;
      ga = clamp01(1 - u);
    }
    const double gx = std::round((W - go_tex->width()) / 2), gy = std::round(P.y - 66 + off);
    c.texture(*go_tex, {gx, gy}, {.modulate = Color{255, 255, 255}.alpha(ga * a)});
    // 6. Landing dust.
    const double land = t - GO_AT - 0.1;
    if (land >= 0 && land < 0.3) {
      const double da = clamp01(1 - 3.3 * land) * a;
      // Measured from the resting line without `off`, so the dust does not jump with the squash.
      const double base = std::round(P.y - 66) + go_tex->height() - 3 - 24 * land;
      const double gw = go_tex->width();
      const double xs[4] = {gx - 3 - 30 * land, gx + gw + 2 + 30 * land, gx + 10 - 30 * land,
                            gx + gw - 10 + 30 * land};
      for (double x : xs) c.fill_rect({std::round(x), std::round(base), 2, 2}, SAND.alpha(da));
    }
  }
}

}  // namespace zint

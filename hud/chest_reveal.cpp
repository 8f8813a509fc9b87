/*
 * Draws a chest's opening from one clock, t, where a negative value means idle. Starting a reveal
 * sets the clock to 0, step moves it and returns true once at the end, and paint works out shake,
 * rays, icon and texts from that clock, storing nothing between frames.
 */
#include "hud/chest_reveal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr double TAU = 6.283185307179586;
constexpr Color PALE{0xff, 0xf6, 0xdd};
}  // namespace

void ChestReveal::play(const ChestItem& it, bool r, double seconds) {
  item = it;
  rare = r;
  // An endless or NaN length would leave step waiting for an end that never comes, and zero or
  // less would end at once, so both fall back to 1.8 s.
  duration = std::isfinite(seconds) && seconds > 0 ? seconds : 1.8;
  t = 0;
  set_visible(true);
}

void ChestReveal::skip() {
  // Only the clock moves here; the next step sees the end and reports it, as for a reveal that ran
  // out.
  if (t > SKIP_AFTER) t = std::max(t, duration);
}

void ChestReveal::cancel() {
  t = -1;
  set_visible(false);
}

bool ChestReveal::step(double dt) {
  if (t < 0) return false;
  if (t >= duration) {
    cancel();
    return true;
  }
  const double before = t;
  t += std::isfinite(dt) ? std::max(dt, 0.0) : 0.0;
  // t never goes back during a reveal, so just one step crosses OPEN_AT: from 0.54 with 0.02 it
  // lands on 0.56 and the cue sounds.
  if (before < OPEN_AT && t >= OPEN_AT && duration > OPEN_AT) {
    Sound::play("chest_reveal");
    ++cues;
  }
  if (t >= duration) {
    cancel();
    return true;
  }
  return false;
}

void ChestReveal::paint(Canvas& c, double a) {
  if (t < 0) return;
  const double W = size().x, H = size().y;
  const double fade = clamp01((duration - t) / 0.25) * a;
  c.fill_rect({0, 0, W, H}, kit::DARK.alpha(0.55 * std::min(t / 0.2, 1.0) * fade));
  const Vec2 ctr{std::floor(W / 2), std::floor(H / 3)};
  const Color glow = rare ? kit::GOLD : kit::CANDLE;
  double shake = 0;
  const bool open = t >= OPEN_AT;
  if (!open) {
    kit::disc(c, ctr, 8 + 30 * t, glow.alpha(0.12 * t / OPEN_AT * fade));
    // Changes side 30 times a second: t = 0.21 gives floor(6.3) = 6, even, so 2 px left; t = 0.24
    // gives 7, so 2 px right.
    if (t >= 0.15) shake = static_cast<long>(std::floor(30 * t)) % 2 == 0 ? -2 : 2;
  } else {
    const double b = t - OPEN_AT;
    if (b < 0.3) kit::disc(c, ctr, 20 + 120 * b, PALE.alpha(0.5 * (1 - b / 0.3) * fade));
    const double reach = std::min(160 * b, 46.0);
    for (int r = 0; r < 12; ++r) {
      const double ang = r * TAU / 12 + 0.6 * t;
      for (double d = 16; d <= 16 + reach; d += 2)
        c.fill_rect({std::round(ctr.x + std::cos(ang) * d), std::round(ctr.y + std::sin(ang) * d), 1, 1},
                    glow.alpha(0.5 * (1 - (d - 16) / 46) * fade));
    }
    kit::disc(c, {ctr.x, ctr.y - 6}, 14, glow.alpha(0.15 * fade));
  }
  if (art) {
    const std::string name = std::string(rare ? "chest_rare" : "chest") + (open ? "_open" : "");
    const Texture& tex = art->sprite(name);
    if (!tex.empty())
      c.texture(tex,
                {ctr.x + shake - std::floor(tex.width() * 1.5), ctr.y + 6 - std::floor(tex.height() * 1.5)},
                {.modulate = Color{255, 255, 255}.alpha(fade), .scale = 3});
    if (open && !item.icon.empty())
      if (const Texture* icon = art->find_icon(item.icon)) {
        const double k = clamp01((t - OPEN_AT) / 0.35);
        // Fast at first, then slow: k = 0.5 is already 22.5 of the 30 px. It rests 0.35 s after
        // opening, the moment skipping starts to work.
        const double rise = std::round(30 * (1 - (1 - k) * (1 - k)));
        c.texture_rect(*icon, {ctr.x - 13, ctr.y - 13 - rise, 27, 27},
                       {.modulate = Color{255, 255, 255}.alpha(fade)});
      }
  }
  const double ta = clamp01((t - 0.75) / 0.2) * fade;
  if (ta <= 0) return;
  double y = ctr.y + 48;
  if (rare && small) {
    const double w = small->line_width("RARE", 5);
    kit::text(c, *small, "RARE", {std::floor(ctr.x - w / 2), y}, 5, kit::GOLD_LIGHT.alpha(ta),
              kit::DARK.alpha(ta));
    y += 8;
  }
  if (font) {
    const std::string& n = item.name;
    const double w = font->line_width(n, 18);
    kit::text(c, *font, n, {std::floor(ctr.x - w / 2), y + 14}, 18,
              (rare ? kit::GOLD_LIGHT : kit::BONE).alpha(ta), kit::DARK.alpha(ta), 2);
    const double dw = font->line_width(item.description, 9);
    kit::text(c, *font, item.description, {std::floor(ctr.x - dw / 2), y + 30}, 9, kit::DIM.alpha(ta),
              kit::DARK.alpha(ta));
  }
}

}  // namespace zint

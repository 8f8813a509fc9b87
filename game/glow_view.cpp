/*
 * Adds soft light over the frame: candles, orbs, dots, chests, prints, paws and coins each get a
 * tinted copy of one glow texture, blended additively. draw() reads the game's lists, subtracts
 * the camera to get view positions and sends each spot through glow(), which drops what cannot
 * show. Whole-number radii reuse copies that stretched() scales once and keeps; other cases scale
 * the texture at each draw.
 */
#include "game/glow_view.h"

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs_view.h"
#include "engine/core/banned.h"
#include "engine/core/rect.h"
#include "engine/core/trig.h"
#include "engine/gfx/canvas.h"
#include "game/game.h"
#include "game/pixel_art.h"

namespace zint {

namespace {

// Channels run 0 to 1 and are clamped, then rounded to the nearest byte: an alpha of 0.22 gives
// 56.
Color rgbf(double r, double g, double b, double a) {
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return Color{byte(r), byte(g), byte(b), byte(a)};
}

const Color CANDLE{0xf4, 0xb6, 0x3a};
const Color LASER{0xff, 0x3b, 0x3b};
const Color GEM{0xfd, 0xe6, 0x8a};

// A glow of radius r at s cannot touch a w x h view.
bool off_view(Vec2 s, double r, double w, double h) {
  return s.x + r <= 0 || s.y + r <= 0 || s.x - r >= w || s.y - r >= h;
}

}  // namespace

GlowView::GlowView(Game& g) : Node("GlowView"), game(g) {}

const Texture& GlowView::stretched(int r) {
  if (static_cast<std::size_t>(r) >= _stretched.size()) _stretched.resize(static_cast<std::size_t>(r) + 1);
  Texture& t = _stretched[static_cast<std::size_t>(r)];
  // An empty slot means this radius has not been drawn yet. The copy is built untinted, so one
  // serves every colour; game.art must exist by now, which draw() checks first.
  if (t.empty()) {
    Image img(2 * r, 2 * r);
    Canvas c(img);
    c.texture_rect(game.art->glow, Rect{0, 0, 2.0 * r, 2.0 * r});
    t = Texture(std::move(img));
  }
  return t;
}

void GlowView::glow(Canvas& canvas, Vec2 s, double r, Color c) {
  // Written as a negation so that a NaN radius is rejected along with zero and negative ones.
  if (!(r > 0) || c.a == 0) return;
  if (off_view(s, r, canvas.width(), canvas.height())) return;
  // A kept copy has a fixed pixel size, so it fits only a whole radius under a transform that does
  // not scale or rotate.
  if (r == std::floor(r) && r <= MAX_CACHED_R && canvas.transform().is_translation())
    canvas.texture(stretched(static_cast<int>(r)), Vec2{s.x - r, s.y - r}, {.modulate = c});
  else
    canvas.texture_rect(game.art->glow, Rect{s.x - r, s.y - r, 2 * r, 2 * r}, {.modulate = c});
}

void GlowView::draw(Canvas& canvas) {
  if (!game.art) return;
  const BlendMode was = canvas.blend();
  canvas.set_blend(BlendMode::Additive);
  const Vec2 cam = game.cam;
  const double clock = game.clock;
  for (const Candle& c : game.candles) glow(canvas, c.pos + Vec2{0, -6} - cam, 26, CANDLE.alpha(0.18));
  if (game.rooms() && game.cat_view) game.cat_view->draw_glow_layer(canvas, *this);
  for (const Vec2& o : game.orbs) glow(canvas, o - cam, 14, CANDLE.alpha(0.2));
  for (const auto& d : game.dots) glow(canvas, d->pos - cam, 10, LASER.alpha(0.35));
  for (const auto& ch : game.chests) {
    // The pulse swings between 0 and 1, so a rare chest's alpha runs from 0.18 to 0.28 and a
    // common one's from 0.08 to 0.13.
    const double pulse = 0.5 + 0.5 * trig::sin(clock * 3 + ch->phase);
    if (ch->rare)
      glow(canvas, ch->pos - cam, 14, rgbf(0.85, 0.63, 0.23, 0.18 + 0.1 * pulse));
    else
      glow(canvas, ch->pos - cam, 9, rgbf(0.96, 0.71, 0.23, 0.08 + 0.05 * pulse));
  }
  for (const auto& pr : game.prints) {
    // A print with no duration counts as 0 and gets no glow.
    const double k = pr->dur > 0 ? pr->t / pr->dur : 0.0;
    // The glow starts from nothing at 0.45 and grows to alpha 0.25 at 1; at 0.725 it is 0.125.
    if (k > 0.45) glow(canvas, pr->pos - cam, 6, rgbf(0.96, 0.55, 0.2, 0.25 * (k - 0.45) / 0.55));
  }
  const Color paw = rgbf(0.96, 0.71, 0.23, 0.22);
  for (const auto& w : game.paws) glow(canvas, w->pos - cam, 9, paw);
  const Color gem = GEM.alpha(0.16);
  // Most of the thousands of gems lie off the view: tested here, not in a call each.
  const double vw = canvas.width(), vh = canvas.height();
  for (const auto& g : game.coins) {
    const Vec2 s = g->pos - cam;
    const double r = g->value >= 5 ? 10 : 7;
    if (!off_view(s, r, vw, vh)) glow(canvas, s, r, gem);
  }
  // Put back the caller's blend mode, or later drawing on this canvas would stay additive.
  canvas.set_blend(was);
}

}  // namespace zint

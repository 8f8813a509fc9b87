/*
 * Paints the hall behind the menu screens and works out where the camera stands on it. Positions
 * are panorama pixels: set_view() turns a swipe position into _camera, and paint() turns that into
 * the screen origin from which rooms, candles and lanterns are placed. screen_offset() measures
 * from the same camera, so the screens can move with their rooms. process() advances two clocks,
 * _t for flicker and drift and _entry for the fade and candle lighting that play_enter() restarts.
 * The camera also depends on the control's size, so _laid records the size it was worked out for.
 */
#include "menus/menu_backdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/canvas.h"
#include "game/pixel_art.h"
#include "menus/menu_kit.h"

namespace zint {

using namespace menu;

MenuBackdrop::MenuBackdrop() : Control("MenuBackdrop") { mouse_filter = MouseFilter::Ignore; }

const Texture* MenuBackdrop::pano() const {
  if (!art || art->hall_panorama.empty()) return nullptr;
  return &art->hall_panorama;
}

double MenuBackdrop::pano_w() const {
  const Texture* p = pano();
  // A missing or narrow panorama leaves the camera on the nominal hall, so the
  // screens still sit one room apart.
  return p && p->width() >= NOMINAL_W ? p->width() : NOMINAL_W;
}

// Maps -1, 0 and 1 to the store, home and skills centres and interpolates between neighbours. On
// the nominal 1570 px hall v = 0.5 gives i = 1, a = 785, b = 1099 and a camera at 942. A value
// that isn't finite counts as home.
void MenuBackdrop::set_view(double v) {
  if (!std::isfinite(v)) v = 0;
  _view = v;
  const double w = pano_w();
  const int i = std::clamp(static_cast<int>(std::floor(v)) + 1, 0, 1);
  const double a = AREAS[static_cast<std::size_t>(i)].at * w, b = AREAS[static_cast<std::size_t>(i) + 1].at * w;
  const double cam = a + (b - a) * (v + 1 - i);
  // Half a view is kept on either side so the camera doesn't look past the hall's ends. The wide
  // case is split off because std::clamp needs a low bound no greater than the high one.
  const double half = size().x / 2;
  // A view wider than the hall sees it centred.
  _camera = half * 2 >= w ? w / 2 : std::clamp(cam, half, w - half);
  _laid = size();
}

int MenuBackdrop::screen_offset(std::string_view tab) const {
  for (const Area& ar : AREAS)
    if (ar.id == tab) return round_px(ar.at * pano_w() - _camera);
  return 0;
}

void MenuBackdrop::play_enter() { _entry = 0; }

int MenuBackdrop::top() const { return round_px((size().y - ROOM_H) / 2); }

// Runs from 0 to 1 over 0.18 s, each order starting 0.06 s after the one before: order 0 lights
// from 0.25 to 0.43, order 13 from 1.03 to 1.21.
double MenuBackdrop::lit(int order) const { return clamp01((_entry - 0.25 - 0.06 * order) / 0.18); }

// With the camera on the home centre the skills room gets (785 - 1099) * 0.05 = -15.7, rounded to
// -16, and the home room gets 0.
int MenuBackdrop::lag(int slot_x) const {
  return round_px(std::clamp((_camera - (slot_x + ROOM_W / 2.0)) * HOME_LAG_RATE, -1.0 * HOME_LAG, 1.0 * HOME_LAG));
}

bool MenuBackdrop::candle_drawn(int i) const {
  const CandlePoint& p = CANDLES[static_cast<std::size_t>(i)];
  const bool home_arch = art && !art->home_arch.empty();
  const bool skills_arch = art && !art->skills_arch.empty();
  if (home_arch && p.x >= 628 && p.x <= 941) return false;
  if (skills_arch && p.x >= 942 && p.x <= 1255 && p.y < 200) return false;
  return true;
}

void MenuBackdrop::process(double dt) {
  if (!visible_in_tree()) return;
  _t += raw(dt);
  _entry += capped(dt);
  if (size() != _laid) set_view(_view);
}

// The wax fills the rows from tip + 1 to base.y, so base.y is its lowest row: height 13 at y 249
// puts the wick at 236 and the wax on 237 to 249.
void MenuBackdrop::draw_candle(Canvas& c, Vec2 base, int height, double lit, double time, int i) {
  const double f = std::sin(9 * time + 1.7 * i) + std::sin(13 * time + i);
  const double g = (0.11 + 0.04 * f) * clamp01(lit);
  const double x = std::round(base.x), y = std::round(base.y);
  const double tip = y - height;  // the wick's row
  if (lit > 0 && g > 0) {
    disc(c, {x + 1, tip - 2}, 11, CANDLE.alpha(g));
    disc(c, {x + 1, tip - 2}, 5, CANDLE.alpha(g));
  }
  // Wax: lit left column, middle, shaded right, a drip.
  c.fill_rect({x, tip + 1, 1, static_cast<double>(height)}, WHITE);
  c.fill_rect({x + 1, tip + 1, 1, static_cast<double>(height)}, CREAM);
  c.fill_rect({x + 2, tip + 1, 1, static_cast<double>(height)}, Color{0xd6, 0xc0, 0xae});
  c.fill_rect({x + 2, tip + 3, 1, 1}, CREAM);
  c.fill_rect({x + 1, tip, 1, 1}, INK);
  if (lit <= 0) return;
  if (lit < 0.6) {
    c.fill_rect({x + 1, tip - 1, 1, 1}, GOLD_LIGHT);
    return;
  }
  const int tall = f > 0.5 ? 1 : 0;
  c.fill_rect({x, tip - 1, 3, 1}, CANDLE);
  c.fill_rect({x + 1, tip - 2 - tall, 1, 1.0 + tall}, GOLD_LIGHT);
  c.fill_rect({x + 1, tip - 3 - tall, 1, 1}, CANDLE);
}

void MenuBackdrop::motes(Canvas& c, Vec2 o, Vec2 area, int salt, double a) const {
  if (area.x <= 0 || area.y <= 0) return;
  for (int i = 0; i < 26; ++i) {
    const int j = i + salt;
    // k is the mote's way from floor to ceiling. It wraps to 0 at the top, where sin(pi * k) has
    // already faded the mote out, so the jump doesn't show. The salt gives each room its own
    // pattern.
    double k = std::fmod(_t * (0.03 + 0.012 * (i % 4)) + 0.137 * j, 1.0);
    if (k < 0) k += 1;
    const double x = o.x + std::fmod(61.3 * j, area.x) + 8 * std::sin(0.7 * _t + j);
    const double y = o.y + area.y * (1 - k);
    const double op = std::sin(M_PI * k) * (i % 3 == 0 ? 0.75 : 0.45) * a;
    const double s = i % 5 == 0 ? 2 : 1;
    c.fill_rect({std::round(x), std::round(y), s, s}, LILAC.alpha(op));
  }
}

void MenuBackdrop::lanterns(Canvas& c, Vec2 o, double a) const {
  if (!art || !art->lantern || art->lantern->empty()) return;
  const Texture& l = *art->lantern;
  for (std::size_t i = 0; i < LANTERNS.size(); ++i) {
    const LanternPoint& p = LANTERNS[i];
    const double f = std::sin(8 * _t + 2.1 * static_cast<double>(i)) + std::sin(11 * _t + static_cast<double>(i));
    const Vec2 h{o.x + p.x, o.y + p.y};
    c.fill_rect({h.x, h.y, 1, static_cast<double>(p.chain)}, STONE_DEEP.alpha(a));
    const Vec2 at{h.x - std::floor(l.width() / 2.0), h.y + p.chain};
    const double g = (0.16 + 0.05 * f) * a;
    disc(c, {h.x, at.y + l.height() * 0.6}, 16, CANDLE.alpha(g * 0.6));
    disc(c, {h.x, at.y + l.height() * 0.6}, 8, CANDLE.alpha(g));
    c.texture(l, at, {.modulate = Color{255, 255, 255}.alpha(a)});
  }
}

void MenuBackdrop::paint(Canvas& c, double a) {
  if (size() != _laid) set_view(_view);
  const double W = size().x, H = size().y;
  c.fill_rect({0, 0, W, H}, DARK.alpha(a));
  // With W = 314 and the camera at 785 the origin is -628, which puts the home slot at screen x 0.
  const Vec2 o{std::round(W / 2 - _camera), static_cast<double>(top())};
  if (const Texture* p = pano()) c.texture(*p, o, {.modulate = Color{255, 255, 255}.alpha(a)});
  if (art) {
    struct Layer {
      const Texture* room;
      const Texture* arch;
      int slot;
      bool store;
    };
    const Layer layers[] = {{&art->store_room, &art->home_arch, 314, true},
                            {&art->home_room, &art->home_arch, 628, false},
                            {&art->skills_room, &art->skills_arch, 942, false}};
    for (const Layer& L : layers) {
      if (L.room->empty() || L.arch->empty()) continue;
      const int g = lag(L.slot);
      const Vec2 s{o.x + L.slot, o.y};
      if (s.x > W || s.x + ROOM_W < 0) continue;
      const int rw = std::min(L.room->width(), ROOM_W), rh = std::min(L.room->height(), ROOM_H);
      // The room shifts inside its slot, and the columns that would leave the slot are cut from
      // the source instead.
      if (g >= 0)
        c.texture_region(*L.room, {0, 0, rw - g, rh}, {s.x + g, s.y},
                         {.modulate = Color{255, 255, 255}.alpha(a)});
      else
        c.texture_region(*L.room, {-g, 0, rw + g, rh}, s, {.modulate = Color{255, 255, 255}.alpha(a)});
      push_local_clip(c, {s.x, s.y, ROOM_W, ROOM_H});
      if (L.store) lanterns(c, {o.x + g, o.y}, a);
      motes(c, {s.x + g, s.y}, {ROOM_W, ROOM_H}, L.slot, a);
      c.pop_clip();
      c.texture(*L.arch, s, {.modulate = Color{255, 255, 255}.alpha(a)});
    }
  }
  // Drawn before the candles, so the black doesn't cover the first ones, which begin to light at
  // 0.25.
  if (_entry < 0.35) c.fill_rect({0, 0, W, H}, Color{0, 0, 0}.alpha((1 - _entry / 0.35) * a));
  for (int i = 0; i < static_cast<int>(CANDLES.size()); ++i) {
    if (!candle_drawn(i)) continue;
    const CandlePoint& p = CANDLES[static_cast<std::size_t>(i)];
    draw_candle(c, {o.x + p.x, o.y + p.y}, p.height, lit(p.order), _t, i);
  }
  if (art && art->store_room.empty()) lanterns(c, o, a);
  if (!art || art->home_arch.empty()) motes(c, {0, 0}, {W, H}, 0, a);
}

}  // namespace zint

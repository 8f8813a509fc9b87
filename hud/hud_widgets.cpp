/*
 * Draws the in-run widgets: the icon counter, the timer plaque with its candles and tab, the level
 * caps, the fill bar, the item slots and the pause button. Setters and fields hold the state, and
 * paint turns it into shapes in the widget's own coordinates, multiplying its opacity argument
 * into the colours. The counter and the plaque also work out their minimum size when their text is
 * set. The moving parts keep no state per particle: flames, blinks, embers and sparks are computed
 * from a clock value, so painting the same state twice gives the same picture.
 */
#include "hud/hud_widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr Color WELL{0x1a, 0x14, 0x22};
constexpr Color PLAQUE{0x24, 0x1d, 0x2e};
constexpr Color SKULL_AHEAD{0x5a, 0x4f, 0x66};
constexpr Color NEAR_WHITE{0xff, 0xf6, 0xdd};
constexpr Color WAX{0xe6, 0xda, 0xc0};
constexpr Color WAX_SHADE{0xa8, 0x9c, 0x86};
constexpr Color GREY_FILL{0x2e, 0x27, 0x38};
constexpr Color CAP_TEXT{0x2a, 0x1a, 0x05};

// A missing font measures 0, so widgets can size themselves before they have one; the paint code
// tests the font again before drawing.
int tw(const BitmapFont* f, std::string_view s, int size) { return f ? f->line_width(s, size) : 0; }

// Blends all four channels, alpha included. k is clamped first, so the result stays between a and
// b and the cast to a byte can't wrap.
Color mix(Color a, Color b, double k) {
  k = clamp01(k);
  auto m = [k](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * k)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A texture drawn at the largest whole factor that fits `box`, centred in it.
void fit_icon(Canvas& c, const Texture& t, Rect box, Color mod) {
  if (t.empty()) return;
  // Whole factors keep the pixels square: 9 px art in a 20 px box gets factor 2, is 18 px wide and
  // sits 1 px in. Art larger than the box still draws at factor 1 and spills over the edges.
  const int k = std::max(1, static_cast<int>(std::floor(std::min(box.w / t.width(), box.h / t.height()))));
  const double w = t.width() * k, h = t.height() * k;
  c.texture(t, {std::floor(box.x + (box.w - w) / 2), std::floor(box.y + (box.h - h) / 2)},
            {.modulate = mod, .scale = static_cast<double>(k)});
}

}  // namespace

// --------------------------------------------------------------- kill count

Hud::KillCount::KillCount(const BitmapFont* f, const Texture* ic) : Control("KillCount"), font(f), icon(ic) {
  mouse_filter = MouseFilter::Ignore;
  set_text("0");
}

void Hud::KillCount::set_text(std::string_view t) {
  _text = t;
  // 11 is the 9 px icon box plus a 2 px gap, the same x at which paint starts the text.
  custom_min_size = {11.0 + tw(font, _text, 9), 11};
  queue_redraw();
}

void Hud::KillCount::paint(Canvas& c, double a) {
  if (icon) fit_icon(c, *icon, {0, 1, 9, 9}, Color{255, 255, 255}.alpha(a));
  if (font) _tc[0].draw(c, *font, _text, {11, 8}, 9, kit::BONE.alpha(a));
}

// -------------------------------------------------------------- timer frame

Hud::TimerFrame::TimerFrame(const BitmapFont* f, const BitmapFont* s) : Control("TimerFrame"), font(f), small(s) {
  mouse_filter = MouseFilter::Ignore;
  set_text("0:00");
}

// The size also depends on `room` and `skulls`, which are read here and not when they change. Set
// them before the text, or the widget keeps the size of the old tab.
void Hud::TimerFrame::set_text(std::string_view t) {
  _text = t;
  const double plaque = tw(font, _text, 18) + 12.0;
  // A skull takes 7 px with its gap, and the 6 is the tab's padding. This matches the total in
  // paint: three skulls give 5 + 7 + 9 = 21 = 3 * 7.
  const double tab = room > 0 ? 72 : std::max(0, skulls) * 7.0 + 6;
  custom_min_size = {std::max(plaque + 20, tab + 4), room > 0 ? 24.0 + 22 : 24.0 + 13};
  queue_redraw();
}

// Steps through the 16-entry flicker table nine times a second; phase shifts the starting entry,
// so 0.37 begins at entry 5. The double modulo keeps the index in range for negative steps too: -1
// becomes 15.
int Hud::TimerFrame::flame(double time, double phase) {
  const long i = static_cast<long>(std::floor(9 * time + 16 * phase));
  return FLICKER[((i % 16) + 16) % 16];
}

std::string Hud::TimerFrame::skull_look(int i) const {
  // The flash test must come before the beaten test, since the skull just beaten passes both. With
  // down = 2, skull 1 flashes for half a second and then reads as beaten, skull 2 blinks and skull
  // 3 is ahead.
  if (i == down - 1 && t - filled_at >= 0 && t - filled_at < 0.5) return "flash";
  if (i < down) return "beaten";
  if (i == down) return std::sin(6 * t) > 0 ? "next_red" : "next_dim";
  return "ahead";
}

std::string Hud::TimerFrame::room_look(int n) const {
  if (n < room) return "done";
  // The current room swaps between its two looks every third of a second.
  if (n == room) return static_cast<long>(std::floor(3 * t)) % 2 ? "here_gold" : "here_bone";
  return "ahead";
}

// x and y are the top left of the wax; flame and ember go up from there. The phase keeps two
// candles drawn from the same clock from moving in step.
void Hud::TimerFrame::candle(Canvas& c, double x, double y, double phase, double a) {
  // Wax 3 x 7 with its shaded right side, a flame of five heights above it.
  c.fill_rect({x, y, 3, 7}, WAX.alpha(a));
  c.fill_rect({x + 2, y, 1, 7}, WAX_SHADE.alpha(a));
  c.fill_rect({x - 1, y + 7, 5, 1}, kit::GOLD_DEEP.alpha(a));
  const int f = flame(t, phase);
  kit::disc(c, {x + 1, y - 3}, 4 + (f % 2), kit::CANDLE.alpha(0.12 * a));
  const int h = 2 + f / 2;
  c.fill_rect({x + 1, y - h, 1, 1.0 * h}, kit::CANDLE.alpha(a));
  c.fill_rect({x + 1, y - 1, 1, 1}, kit::GOLD_LIGHT.alpha(a));
  if (f >= 3) c.fill_rect({x + (f == 3 ? 0 : 2), y - 2, 1, 1}, kit::CANDLE.alpha(0.7 * a));
  // A rising ember.
  const double e = std::fmod(t * 0.9 + phase, 1.0);
  // e runs from 0 to 1 in about 1.1 seconds and starts over. The ember climbs 8 px and fades to
  // nothing by then, so the jump back to the wick doesn't show as a cut.
  c.fill_rect({x + 1 + std::round(std::sin(e * 9 + phase * 7)), std::round(y - h - 2 - 8 * e), 1, 1},
              kit::GOLD_LIGHT.alpha((1 - e) * 0.8 * a));
}

void Hud::TimerFrame::paint(Canvas& c, double a) {
  const double W = size().x;
  const double pw = tw(font, _text, 18) + 12.0;
  const double px = std::floor((W - pw) / 2);
  kit::frame(c, {px, 0, pw, 24}, kit::GOLD_DEEP.alpha(a), PLAQUE.alpha(a));
  c.fill_rect({px + 1, 1, pw - 2, 1}, kit::GOLD.alpha(a));
  if (font) _tc[0].draw(c, *font, _text, {px + 6, 18}, 18, kit::BONE.alpha(a), kit::DARK, 2);
  // The candles stand outside the plaque, their bases reaching 8 px past each side. The 20 px
  // added in set_text makes room for them.
  candle(c, px - 7, 14, 0.0, a);
  candle(c, px + pw + 4, 14, 0.37, a);

  if (room <= 0) {
    const int n = std::max(0, skulls);
    double total = 0;
    // The last skull is the big one, 7 px wide against 5, and each skull but the first adds a 2 px
    // gap before it.
    for (int i = 0; i < n; ++i) total += (i == n - 1 ? 7 : 5) + (i ? 2 : 0);
    const double tx = std::floor((W - total - 6) / 2);
    if (n > 0) kit::octo(c, {tx, 24, total + 6, 13}, 2, WELL.alpha(a));
    double x = tx + 3;
    for (int i = 0; i < n; ++i) {
      const bool big = i == n - 1;
      const std::string look = skull_look(i);
      // "next_dim" and "ahead" have no case below and keep this colour, so the next skull blinks
      // between it and red.
      Color col = SKULL_AHEAD;
      if (look == "beaten") col = kit::CANDLE;
      if (look == "next_red") col = kit::BLOOD;
      if (look == "flash") col = NEAR_WHITE;
      const double y = big ? 25 : 27;
      if (big)
        kit::shadowed_glyph(c, kit::glyphs::BIG_SKULL, {x, y}, col.alpha(a));
      else
        kit::shadowed_glyph(c, kit::glyphs::SKULL, {x, y}, col.alpha(a));
      if (look == "flash") {
        const double k = t - filled_at;
        // k is in seconds here, from 0 to 0.5: the ring grows from radius 3 to 14 while its alpha
        // falls to 0.
        kit::ring(c, {x + (big ? 3 : 2), y + 3}, 3 + 22 * k, NEAR_WHITE.alpha((1 - k / 0.5) * a));
      }
      x += (big ? 7 : 5) + 2;
    }
    return;
  }
  // The room tab: a line of text and the floor's ten rooms.
  const int f = (room - 1) / 10 + 1;
  // On the stack: the line is made every frame and is longer than a short string.
  char buf[48];
  const auto end = fmt::format_to_n(buf, sizeof buf, "ROOM {}/{}  FLOOR {}", room, rooms_total, f);
  // format_to_n reports the full length even when it had to cut the line, and it writes no
  // terminator. The view therefore takes the smaller of that length and the buffer size.
  const std::string_view line(buf, std::min(end.size, sizeof buf));
  const double lw = tw(small, line, 5);
  kit::octo(c, {std::floor((W - 76) / 2), 24, 76, 22}, 2, WELL.alpha(a));
  if (small) _tc[1].draw(c, *small, line, {std::floor((W - lw) / 2), 31}, 5, kit::DIM.alpha(a));
  double x = std::floor((W - 68) / 2);
  // Floors hold ten rooms counted from 1: room 10 is still floor 1 and shows rooms 1 to 10, room
  // 11 opens floor 2 with 11 to 20.
  for (int n = 10 * (f - 1) + 1; n <= 10 * f; ++n) {
    const std::string look = room_look(n);
    const Color col = look == "done"        ? kit::GOLD
                      : look == "here_gold" ? kit::GOLD_LIGHT
                      : look == "here_bone" ? kit::BONE
                                            : SKULL_AHEAD;
    // The fifth room of a floor shows a chest and the tenth a skull. That skull stays red while it
    // is the current room, since both "here" looks map to the same colour.
    if (n % 10 == 5)
      kit::shadowed_glyph(c, kit::glyphs::CHEST5, {x, 36}, col.alpha(a));
    else if (n % 10 == 0)
      kit::shadowed_glyph(c, kit::glyphs::SKULL5, {x, 36},
                          (look.rfind("here", 0) == 0 ? kit::BLOOD : col).alpha(a));
    else
      c.fill_rect({x + 1, 37, 3, 3}, col.alpha(a));
    if (n % 10 != 0) c.fill_rect({x + 5, 38, 2, 1}, (n < room ? kit::GOLD : SKULL_AHEAD).alpha(a));
    x += 7;
  }
}

// ---------------------------------------------------------------- level cap

Hud::LevelCap::LevelCap(const BitmapFont* s, int p) : Control("LevelCap"), small(s), point(p) {
  mouse_filter = MouseFilter::Ignore;
  refit();
}

// Reads the current text, so call it again after changing `text`, or the cap keeps its old width.
// The 8 is padding and the 2 is the nub.
void Hud::LevelCap::refit() { custom_min_size = {tw(small, text, 5) + 8.0 + 2, 11}; }

void Hud::LevelCap::paint(Canvas& c, double a) {
  const double W = size().x, H = size().y;
  // The body gives up 2 px on the side of the nub: with a negative point it starts at x = 2 only
  // when the nub is on the left.
  const double bx = point < 0 ? 0 : 2, bw = W - 2;
  const double flash = lit ? clamp01(1 - on_t / 0.45) : 0;
  const Color edge = lit ? kit::GOLD_DEEP : kit::STONE_EDGE;
  const Color fill = lit ? mix(kit::CANDLE, NEAR_WHITE, flash) : GREY_FILL;
  kit::frame(c, {bx, 0, bw, H}, edge.alpha(a), fill.alpha(a));
  if (lit) c.fill_rect({bx + 1, 1, bw - 2, 1}, kit::GOLD_LIGHT.alpha(a));
  // The nub on the outer side points along the bar.
  const double nx = point < 0 ? 0 : W - 2;
  c.fill_rect({point < 0 ? nx : nx, std::floor(H / 2) - 1, 2, 3}, edge.alpha(a));
  if (small) {
    const double x = bx + std::floor((bw - tw(small, text, 5)) / 2);
    _tc[0].draw(c, *small, text, {x, 8}, 5, (lit ? CAP_TEXT : kit::DIM).alpha(a), Color{0, 0, 0, 0});
  }
  if (lit && on_t < 0.5) {
    const double k = on_t / 0.5;
    kit::ring(c, {std::floor(W / 2), std::floor(H / 2)}, 8 + 18 * k, NEAR_WHITE.alpha((1 - k) * a));
  }
}

// ---------------------------------------------------------------------- bar

Hud::Bar::Bar(const BitmapFont* s) : Control("Bar"), small(s) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {20, 9};
}

void Hud::Bar::set_ratio(double r) {
  r = clamp01(r);
  // Tiny changes are dropped without being stored, so slow growth isn't lost: two steps of 0.00006
  // add up to 0.00012 against the old ratio, and the second one redraws.
  if (std::fabs(r - _ratio) <= 1e-4) return;
  _ratio = r;
  queue_redraw();
}

void Hud::Bar::set_label(std::string_view l) {
  if (l == _label) return;
  _label = l;
  queue_redraw();
}

void Hud::Bar::paint(Canvas& c, double a) {
  const double W = size().x, H = size().y;
  kit::frame(c, {0, 0, W, H}, kit::DARK.alpha(a), WELL.alpha(a));
  const double inner = W - 2;
  // Rounded down, so the bar looks full only at ratio 1: with 100 px inside, 0.999 fills 99.
  const double fw = std::floor(inner * clamp01(_ratio));
  if (fw > 0) {
    const double pulse = energy > 0 ? energy * (0.5 + 0.5 * std::sin(28 * t)) : 0;
    c.fill_rect({1, 1, fw, H - 2}, mix(kit::CANDLE, kit::GOLD_LIGHT, pulse).alpha(a));
    c.fill_rect({1, 1, fw, 1}, kit::GOLD_LIGHT.alpha(a));
    c.fill_rect({1, H - 2, fw, 1}, kit::GOLD_DEEP.alpha(a));
    if (energy > 0) {
      // The glint runs at 220 px a second from 8 px before the fill to 8 px past it, so it enters
      // and leaves through the clip instead of popping up.
      const double x = std::fmod(220 * t, fw + 16) - 8;
      c.push_transform();
      // The clip is built from the global rect, while the drawing calls take local coordinates. It
      // must be popped before the sparks, which fly outside the bar.
      const IRect clip{round_px(global_rect().x) + 1, round_px(global_rect().y) + 1, round_px(fw), round_px(H - 2)};
      c.push_clip(clip);
      c.fill_rect({1 + std::round(x), 1, 4, H - 2}, NEAR_WHITE.alpha(0.5 * energy * a));
      c.pop_clip();
      c.pop_transform();
      for (int i = 0; i < 10; ++i) {
        const double u = 3 * t + 0.37 * i;
        // The fraction of u is the spark's age and its whole part counts its rebirths, three a
        // second, each at a new x. For i = 1 at t = 1, u is 3.37: age 0.37, with dy = -4.22, just
        // above the bar.
        const double life = u - std::floor(u);
        const double sx = 1 + std::fmod(41.7 * i + 23.3 * std::floor(u), std::max(1.0, fw));
        const double dy = (i % 2 ? -1 : 1) * (2 + 6 * life);
        const double sy = i % 2 ? dy : H - 1 + dy;
        c.fill_rect({std::round(sx), std::round(sy), 1, 1}, kit::GOLD_LIGHT.alpha((1 - life) * energy * a));
      }
    }
  }
  if (small && !_label.empty()) {
    const double lw = tw(small, _label, 5);
    _tc[0].draw(c, *small, _label, {std::floor((W - lw) / 2), 7}, 5, kit::BONE.alpha(a));
  }
}

// --------------------------------------------------------------------- slot

Hud::Slot::Slot() : Control("Slot") {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {SIDE, SIDE};
}

// 0 is fully present and 1 fully gone. The fade is set here, and paint adds the lift from the same
// value.
void Hud::Slot::set_out(double o) {
  _out = clamp01(o);
  alpha = 1 - _out;
  queue_redraw();
}

std::string Hud::Slot::badge(int lvl, bool is_weapon, int max_lvl) {
  if (lvl <= 0) return "";
  // Only weapons can show "E": with a maximum of 8, a weapon at level 9 gets "E" and another item
  // gets "9".
  if (is_weapon && lvl > max_lvl) return "E";
  return std::to_string(lvl);
}

void Hud::Slot::paint(Canvas& c, double a) {
  // The square makes the lift start slowly: 2 px at half way, 8 px at the end.
  const double lift = std::round(_out * _out * 8);
  const double y = -lift;
  const bool has = icon && !icon->empty();
  kit::frame(c, {0, y, 1.0 * SIDE, 1.0 * SIDE}, (has ? kit::GOLD : kit::STONE_EDGE).alpha(a), WELL.alpha(a));
  if (has) {
    c.fill_rect({1, y + 1, SIDE - 2.0, 1}, kit::GOLD_LIGHT.alpha(0.5 * a));
    fit_icon(c, *icon, {1, y + 1, SIDE - 2.0, SIDE - 2.0}, Color{255, 255, 255}.alpha(a));
  } else {
    kit::glyph(c, kit::glyphs::PLUS, {7, y + 7}, kit::STONE_EDGE.alpha(0.7 * a));
  }
  // Drawn over the icon but before the badge, so the level stays readable during a flash.
  if (flash > 0) {
    kit::frame(c, {0, y, 1.0 * SIDE, 1.0 * SIDE}, Color{255, 255, 255}.alpha(flash * a),
               Color{255, 246, 221}.alpha(0.5 * flash * a));
  }
  const std::string b = badge(level, weapon, max_level);
  if (!b.empty()) {
    const double bw = kit::digits::width(b);
    const double bx = SIDE - bw - 2, by = y + SIDE - 7;
    // The backing ends 1 px short of the slot's right and bottom edges, which keeps the frame
    // visible.
    c.fill_rect({bx - 1, by - 1, bw + 2, 7}, kit::DARK.alpha(0.85 * a));
    kit::digits::draw(c, b, {bx, by}, (b == "E" ? kit::GOLD_LIGHT : kit::BONE).alpha(a));
  }
}

// ------------------------------------------------------------- pause button

Hud::PauseButton::PauseButton() {
  name = "PauseButton";
  custom_min_size = {16, 16};
  focusable = false;
}

void Hud::PauseButton::paint(Canvas& c, double a) {
  const double dy = held() ? 1 : 0;
  kit::frame(c, {0, dy, 16, 15}, kit::STONE_EDGE.alpha(a), Color{0x24, 0x1d, 0x2e}.alpha(a));
  // This row doesn't take dy: a held button's face sinks 1 px onto it while the row stays put.
  c.fill_rect({1, 15, 14, 1}, kit::DARK.alpha(a));
  c.fill_rect({5, 4 + dy, 2, 7}, kit::BONE.alpha(a));
  c.fill_rect({9, 4 + dy, 2, 7}, kit::BONE.alpha(a));
}

}  // namespace zint

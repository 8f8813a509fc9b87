/*
 * Plays the animated stage card: a stone scroll unrolls, sections with the level title, bosses,
 * stars and rewards drop into it, and START sends it all away again. One clock, t, drives it:
 * play() loads the stage's pictures and sets t, step() advances it, and the layout, shake, section
 * offsets and painting are worked out afresh from t and _close_at. press_start() stores the
 * present t in _close_at, after which the same methods play the leaving moves until step() hides
 * the card and emits start_pressed. Briefing paints the veil and stone itself, while the child
 * BriefingInner clips to the opening and calls back into paint_inner() for the content.
 */
#include "hud/briefing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/hud.h"
#include "hud/run_reads.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr Color VEIL{10, 7, 14};
constexpr Color MORTAR{0x14, 0x10, 0x1a};
constexpr Color BRICK_A{0x3d, 0x35, 0x4b};
constexpr Color BRICK_B{0x32, 0x2b, 0x3e};
constexpr Color BRICK_LIT{0x55, 0x4b, 0x66};
constexpr Color PANEL{0x17, 0x12, 0x1e};
constexpr Color INSET{0x10, 0x0c, 0x16};
constexpr Color RULE{0x3f, 0x7d, 0x80};
constexpr Color VIOLET{0x7a, 0x4f, 0xa8};
constexpr Color VIOLET_DEEP{0x2a, 0x1a, 0x3d};
constexpr Color PALE{0xff, 0xf6, 0xdd};
constexpr Color WAX{0xeb, 0xe0, 0xc9};
constexpr Color WAX_SHADE{0xa8, 0x9c, 0x86};
constexpr Color BLACK_SIL{0x07, 0x05, 0x0a};
constexpr std::array<std::string_view, 5> SMALL_STAR = {"..#..", ".###.", "#####", ".###.", ".#.#."};
constexpr std::array<std::string_view, 3> ORNAMENT = {".#.", "###", ".#."};

// Rest tops of the sections below the inner top, and their heights.
constexpr double SECTION_TOP[4] = {9, 74, 156, 229};
// The heights only tell the landing dust where a section's lower corners are, so they must follow
// any change to a section's layout. With the tops above they leave 12 px between sections: 9 + 53
// = 62, and the next starts at 74.
constexpr double SECTION_H[4] = {53, 70, 61, 58};
constexpr double BUTTONS_TOP = 297;  // START; BACK 30 px below

double ease_in(double k) { return k * k * k; }
double ease_out(double k) { return 1 - (1 - k) * (1 - k) * (1 - k); }
// A missing font measures 0 wide, and say() then draws nothing, so the layout still works without
// one.
double tw(const BitmapFont* f, std::string_view s, int size) { return f ? f->line_width(s, size) : 0; }

void say(Canvas& c, const BitmapFont* f, std::string_view s, Vec2 at, int size, Color col) {
  // The shadow takes its alpha from the text colour, so faded text does not keep a solid dark
  // outline.
  if (f) kit::text(c, *f, s, at, size, col, kit::DARK.alpha(col.a / 255.0));
}

void say_centred(Canvas& c, const BitmapFont* f, std::string_view s, double cx, double base, int size, Color col) {
  // Flooring the left edge keeps the glyphs on whole pixels when the width is odd.
  say(c, f, s, {std::floor(cx - tw(f, s, size) / 2), base}, size, col);
}

// Where a falling thing sits against its rest: DROP px above with ease-in,
// then 1 px low for 0.08 s. `t` counts from its start.
double fall_dy(double t) {
  // A time before the start clamps to 0 and gives the full -DROP. Halfway through the fall ease_in
  // gives 0.125, so the thing is still 0.875 of DROP above its rest and covers most of the way at
  // the end.
  if (t < Briefing::FALL) return -Briefing::DROP * (1 - ease_in(clamp01(t / Briefing::FALL)));
  if (t < Briefing::FALL + 0.08) return 1;
  return 0;
}

// Where a leaving thing sits; `c` counts from its start; nullopt once gone.
std::optional<double> leave_dy(double c) {
  // Zero, not nullopt, before the start: a section waiting its turn to leave must stay at rest and
  // visible.
  if (c < 0) return 0.0;
  if (c >= 0.12) return std::nullopt;
  if (c < 0.03) return -1.0;
  // It moves up faster and faster after a 1 px twitch: at c = 0.06 the cube is 0.125, and 34 *
  // 0.125 = 4.25 rounds to 4 px up. The floor of 1 keeps it from dropping back to rest just after
  // the twitch, where the rounded value is still 0 or 1.
  return -std::max(1.0, std::round(34 * ease_in(c / 0.12)));
}

}  // namespace

// The layer inside the stone border: it clips to the scroll's opening and
// carries the content and the two buttons.
class BriefingInner : public Control {
 public:
  // Keeps a reference to the Briefing that creates it as its child, and reads all layout and time
  // from there.
  explicit BriefingInner(Briefing& b) : Control("BriefingInner"), _b(b) {
    mouse_filter = MouseFilter::Ignore;
    clip_children = true;
  }

 protected:
  // paint_inner() works in Briefing's coordinates, so this layer's own offset is taken off first.
  // The content therefore stands still while the clip around it grows and shrinks with the scroll.
  void paint(Canvas& c, double a) override {
    c.push_transform();
    c.translate({-position().x, -position().y});
    _b.paint_inner(c, a);
    c.pop_transform();
  }
  // button_rect() answers in Briefing's coordinates, while children are placed relative to this
  // layer, hence the subtraction. The button pointers are null until set_buttons() has run, and so
  // is _glint.
  void place_children() override {
    const Vec2 o = position();
    for (int i = 0; i < 2; ++i) {
      Button* btn = i == 0 ? _b.start_button : _b.back_button;
      if (!btn) continue;
      const Rect r = _b.button_rect(i);
      fit_child(*btn, {r.x - o.x, r.y - o.y, r.w, r.h});
    }
    // The glint gets exactly START's rectangle, so it rides along when the button falls, shakes or
    // leaves.
    if (_b._glint) {
      const Rect r = _b.button_rect(0);
      fit_child(*_b._glint, {r.x - o.x, r.y - o.y, r.w, r.h});
    }
  }

 private:
  Briefing& _b;
};

namespace {

// The pale slanted glint that sweeps once across START.
class Glint : public Control {
 public:
  explicit Glint(const Briefing& b) : Control("Glint"), _b(b) { mouse_filter = MouseFilter::Ignore; }

 protected:
  void paint(Canvas& c, double a) override {
    // The sweep runs from 0.5 s to 0.8 s after LAND; outside that k leaves 0..1 and nothing is
    // painted. It is worked out from the clock alone, so a replay needs no reset here.
    const double k = (_b.t - Briefing::LAND - 0.5) / 0.3;
    if (_b.closing() || k < 0 || k > 1 || !_b.start_button || !_b.start_button->visible()) return;
    const double w = size().x, h = size().y;
    const double x = std::round(-16 + (w + 16) * k);
    for (int y = 3; y < h - 3; ++y) {
      // Each row is shifted by half its distance from the bottom, which makes the slant: with h =
      // 20, row 4 sits 8 px right of x and row 16 only 2 px. Both ends are held 3 px inside the
      // button, and a row squeezed to nothing is skipped.
      const double x0 = std::max(3.0, x + (h - y) / 2), x1 = std::min(w - 3, x0 + 5);
      if (x1 > x0) c.fill_rect({x0, static_cast<double>(y), x1 - x0, 1}, PALE.alpha(0.35 * a));
    }
  }

 private:
  const Briefing& _b;
};

}  // namespace

// Starts hidden and without buttons; set_buttons() adds those and play() shows the card. The icons
// are looked up once here and stay unset when the game has no art, so the painting code tests them
// before use.
Briefing::Briefing(Game& g) : Control("Briefing"), game(g) {
  mouse_filter = MouseFilter::Stop;
  set_visible(false);
  _inner = add_child(std::make_unique<BriefingInner>(*this));
  if (game.art) {
    _kills = game.art->find_icon("kills");
    _paw = game.art->find_icon("paw");
  }
}

// Hands both buttons to the inner layer, which owns them from then on; start_button and
// back_button are only plain pointers to them. Neither may be null, as both are used at once. They
// stay hidden until step() sees the last section appear.
void Briefing::set_buttons(std::unique_ptr<Button> start, std::unique_ptr<Button> back) {
  start_button = _inner->add_child(std::move(start));
  back_button = _inner->add_child(std::move(back));
  for (Button* b : {start_button, back_button}) {
    b->custom_min_size = {BUTTON_W, BUTTON_H};
    b->set_visible(false);
  }
  _glint = _inner->add_child(std::make_unique<Glint>(*this));
}

// ------------------------------------------------------------------ loading

bool Briefing::safe_sprite(std::string_view name) {
  // The name is set between a fixed folder and ".png", so leaving out slashes and dots keeps it to
  // a single file name in that folder. Capital letters are refused too.
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

// Unlike a sprite name this is a whole path, so slashes and dots are allowed but the fixed root is
// required and ".." is refused, since it could climb back out. The bare root with nothing after it
// fails the length test.
bool Briefing::safe_title(std::string_view path) {
  constexpr std::string_view ROOT = "assets/sprites/";
  if (path.size() <= ROOT.size() || path.substr(0, ROOT.size()) != ROOT) return false;
  if (path.find("..") != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  return std::all_of(path.begin(), path.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '/' || ch == '.' || ch == '-';
  });
}

// Splits the title picture into letters at its fully transparent columns. The spans are half open:
// ink in columns 2 to 4 and in column 6 gives (2, 5) and (6, 7). Letters with no empty column
// between them come out as one span and fall together.
std::vector<std::pair<int, int>> Briefing::letter_spans(const Image& img) {
  std::vector<std::pair<int, int>> out;
  int first = -1;
  // Runs one column past the picture; that column counts as blank and closes a letter that touches
  // the right edge. The width test in the inner loop stops it from reading a pixel there.
  for (int x = 0; x <= img.width(); ++x) {
    bool ink = false;
    for (int y = 0; x < img.width() && y < img.height() && !ink; ++y) ink = img.color_at(x, y).a > 0;
    if (ink && first < 0) first = x;
    if (!ink && first >= 0) {
      out.emplace_back(first, x);
      first = -1;
    }
  }
  return out;
}

// Cuts a source rectangle down to a w by h picture. A 32 px wide rectangle at x = 60 in a 64 px
// picture keeps 4 columns, and one wholly outside comes back with a zero side, which
// make_portrait() takes as no picture.
IRect Briefing::clip_src(IRect src, int w, int h) {
  const int x0 = std::clamp(src.x, 0, w), y0 = std::clamp(src.y, 0, h);
  const int x1 = std::clamp(src.x + std::max(0, src.w), 0, w), y1 = std::clamp(src.y + std::max(0, src.h), 0, h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Paints every pixel of src that has any alpha in one flat colour. The result is only as large as
// src and starts at 0, 0, so it is drawn whole, whereas the picture itself is drawn through its
// source rectangle.
Texture Briefing::silhouette(const Texture& pic, IRect src, Color col) {
  Image img(std::max(0, src.w), std::max(0, src.h));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (pic.image().color_at(src.x + x, src.y + y).a > 0) img.set_color(x, y, col);
  return Texture(std::move(img));
}

namespace {

Briefing::Portrait make_portrait(std::string_view dir, std::string_view sprite, IRect src, int nudge, bool secret,
                                 int number) {
  // The number, nudge and secret mark are set before anything can fail. A refused or missing
  // picture thus still gives a portrait with its box, number tag and caption, just with an empty
  // pic.
  Briefing::Portrait p;
  p.nudge = nudge;
  p.secret = secret;
  p.number = number;
  if (!Briefing::safe_sprite(sprite)) {
    log::warn("briefing: portrait name '{}' refused (only a-z, 0-9 and _)", sprite);
    return p;
  }
  auto pic = Texture::load_package(std::string(dir) + std::string(sprite) + ".png");
  if (!pic) return p;  // an empty box
  p.src = Briefing::clip_src(src, pic->width(), pic->height());
  if (p.src.w <= 0 || p.src.h <= 0) return p;
  p.pic = *pic;
  // White is the flash shown as the section lands, black stands in for a boss marked secret. Both
  // are made once at load, so painting never has to go through pixels.
  p.white = Briefing::silhouette(p.pic, p.src, Color{255, 255, 255});
  p.black = Briefing::silhouette(p.pic, p.src, BLACK_SIL);
  return p;
}

}  // namespace

// Rebuilds the title and portraits from the current stage. Old data is cleared first, so a title
// that is refused or fails to load leaves an empty picture with no letters and not the last
// stage's. Portraits are listed in play order, bosses first and then legs, and the last entry is
// the one painted as FINAL.
void Briefing::load() {
  const StageDef& st = game.stage;
  _title = Texture();
  _letters.clear();
  const std::string path = st.title.empty() ? "assets/sprites/titles/level1.png" : st.title;
  if (!safe_title(path)) {
    log::warn("briefing: title picture '{}' refused (it must lie under assets/sprites/)", path);
  } else if (auto pic = Texture::load_package(path)) {
    _title = *pic;
    _letters = letter_spans(_title.image());
  }
  _portraits.clear();
  for (const StageBoss& b : st.bosses)
    _portraits.push_back(make_portrait("assets/sprites/catacombs_bosses/", b.sprite,
                                       {static_cast<int>(b.crop.x) + 1, static_cast<int>(b.crop.y), 32, 32}, 0,
                                       b.secret, b.room));
  // A leg only names its boss, so the picture comes from that boss's row. With no row, or a
  // portrait entry that is short or of the wrong type, the defaults set here stay in force for the
  // parts not given.
  for (const LegDef& leg : st.legs) {
    const auto it = game.boss_defs.find(leg.boss);
    const Json* row = it != game.boss_defs.end() && it->second ? it->second : nullptr;
    std::string sprite = "rat_king";
    int x = 0, y = 0, trim = 0;
    bool secret = false;
    if (row) {
      secret = jr::boolean(*row, "secret", false);
      const Json& p = jr::array(*row, "portrait");
      if (p.size() >= 1 && p[0].is_string()) sprite = p[0].get<std::string>();
      if (p.size() >= 3 && p[1].is_number() && p[2].is_number()) {
        // Clamped while still a double, because converting a double too large for an int is
        // undefined in C++.
        x = static_cast<int>(std::clamp(p[1].get<double>(), -1e6, 1e6));
        y = static_cast<int>(std::clamp(p[2].get<double>(), -1e6, 1e6));
      }
      // Trim takes columns off the right of the 32 px source and moves the rest right by as much:
      // a trim of 4 draws 28 columns starting 4 px in, ending where the full picture would. The
      // limit of 31 leaves at least one column.
      if (p.size() >= 4 && p[3].is_number()) trim = static_cast<int>(std::clamp(p[3].get<double>(), 0.0, 31.0));
    }
    _portraits.push_back(make_portrait("assets/sprites/bosses/", sprite, {x + 1, y, 32 - trim, 32}, trim, secret,
                                       leg.kills));
  }
}

// ------------------------------------------------------------------- clock

void Briefing::play(double delay) {
  // Loading on each play picks up a change of stage since the last one. The clock then starts
  // below zero by the delay, and until it reaches 0 only the veil is painted.
  load();
  t = -std::max(0.0, delay);
  _close_at = -1;
  _unrolled = _emitted = _focused = false;
  for (Button* b : {start_button, back_button}) {
    if (!b) continue;
    // press_start() turned the buttons off, so a second play must turn them on again.
    b->enabled = true;
    b->set_visible(false);
  }
  set_visible(true);
}

void Briefing::press_start() {
  // A second press is ignored, otherwise it would move _close_at forward and start the leaving
  // moves over.
  if (closing() || !visible()) return;
  // Jumps past any drop still under way, so that the leaving moves start from sections at rest.
  t = std::max(t, END);
  _close_at = t;
  // Nothing more from these two: BACK under the close would start the run
  // under the menu's wipe.
  for (Button* b : {start_button, back_button})
    if (b) b->enabled = false;
}

void Briefing::step(double dt) {
  if (!visible()) return;
  // A long frame counts as at most 1/30 s, so a hitch slows the animation and does not skip part
  // of it. A negative dt never turns the clock back.
  t += std::clamp(dt, 0.0, 1.0 / 30);
  if (t >= 0 && !_unrolled) {
    _unrolled = true;
    ++unrolls;
    Sound::play("scroll_unroll");
  }
  // The buttons belong to section 3: they appear with it and, on closing, vanish as soon as it has
  // left.
  const bool shown = section_shown(3);
  for (Button* b : {start_button, back_button})
    if (b) b->set_visible(shown);
  // Focus is taken once per play, and only after the button has been made visible above. Without
  // the flag each step would pull it back to START from BACK.
  if (shown && !_focused && start_button && !closing()) {
    _focused = true;
    start_button->grab_focus();
  }
  if (closing() && t - _close_at >= CLOSE && !_emitted) {
    // The flag and the hiding come before the signal, and nothing is touched after it. A listener
    // may therefore call play() again from within the signal without its fresh state being
    // overwritten here.
    _emitted = true;
    set_visible(false);
    start_pressed.emit();
  }
}

bool Briefing::gui_input(const InputEvent& e, Vec2) {
  // A press during the opening skips straight to END, where the buttons can be used. During the
  // delay it does nothing, so an early press does not cut the wait short.
  if (e.is_press() && t >= 0 && t < END && !closing()) t = END;
  return true;  // the crypt under the scroll hears nothing
}

// ------------------------------------------------------------------ layout

double Briefing::frame_x() const { return std::floor((size().x - FRAME_W) / 2); }
// Takes FH as the height, not the current one, so this is the top of the fully open scroll. The
// content hangs from it and does not move while the scroll opens around its middle.
double Briefing::scroll_top() const { return std::round((size().y - FH) / 2) + 4; }

// A jolt of 2 px as the scroll lands and of 1 px as it shuts, fading to nothing. Rounding keeps it
// on whole pixels: after landing it is 2 px for the first quarter of the 0.18 s, then 1 px, then
// none for the last quarter. The signs come from the clock at two different rates, so x and y do
// not move in step.
Vec2 Briefing::shake() const {
  double p = 0, q = 1;
  if (closing()) {
    const double c = t - _close_at;
    if (c >= 0.36 && c < 0.46) p = 1, q = (c - 0.36) / 0.1;
  } else if (t >= LAND && t < LAND + 0.18) {
    p = 2, q = (t - LAND) / 0.18;
  }
  const double a = std::round(p * (1 - q));
  if (a <= 0) return {};
  const bool px = static_cast<long long>(std::floor(60 * t)) % 2 == 0;
  const bool py = static_cast<long long>(std::floor(47 * t)) % 2 == 0;
  return {px ? a : -a, py ? a : 0};
}

double Briefing::veil_alpha() const {
  if (t < 0) return 0.72;
  return 0.72 * clamp01(t / 0.15);
}

// The share of the scroll that is unrolled, from 0 for a closed rod to 1. back_out runs a little
// past 1 before it settles, so callers must not take 1 as the upper limit. On closing it waits
// 0.18 s while the sections leave, then reaches 0 at 0.36 s, when the second jolt starts.
double Briefing::opening() const {
  if (closing()) {
    const double c = t - _close_at;
    if (c < 0.18) return 1;
    return 1 - ease_in(clamp01((c - 0.18) / 0.18));
  }
  if (t < 0.25) return 0;
  return ease::back_out(clamp01((t - 0.25) / 0.42));
}

Rect Briefing::scroll_rect() const {
  const double mid = scroll_top() + FH / 2.0;
  const double x = frame_x() + (FRAME_W - FW) / 2.0;
  const Vec2 s = shake();
  const double o = opening();
  // Opened, the height grows both ways from the middle, from the two borders alone (2 * B) up to
  // FH. Closed, the branch below draws a rod of that same height whose width grows from the
  // centre, so the two stages join without a jump.
  if (o > 0) {
    const double h = std::round(2 * B + (FH - 2 * B) * o);
    return {x + s.x, std::round(mid - h / 2) + s.y, static_cast<double>(FW), h};
  }
  // The rod is at full width by t = 0.21, before the unrolling starts at 0.25. On closing it
  // narrows from 0.40 s to 0.48 s, after the scroll has shut at 0.36.
  double g = ease_out(clamp01((t - 0.05) / 0.16));
  if (closing()) g = 1 - ease_in(clamp01((t - _close_at - 0.40) / 0.08));
  const double w = std::round(std::max(2.0, FW * g));
  return {std::round(x + (FW - w) / 2) + s.x, mid - B + s.y, w, 2.0 * B};
}

// Sections arrive top first, GAP apart, and leave bottom first, 0.05 s apart: section 3 goes at
// once and section 0 after 0.15 s. A section that is gone also gives 0 here, so ask
// section_shown() before drawing.
double Briefing::section_dy(int i) const {
  if (closing()) return leave_dy(t - _close_at - (3 - i) * 0.05).value_or(0);
  return fall_dy(t - (LAND + i * GAP));
}

bool Briefing::section_shown(int i) const {
  if (t < LAND + i * GAP) return false;
  return !closing() || leave_dy(t - _close_at - (3 - i) * 0.05).has_value();
}

// Includes the shake and section 3's offset, so the real buttons, and with them the area that
// takes clicks, move together with the painted section.
Rect Briefing::button_rect(int i) const {
  const Vec2 sh = shake();
  const double top = scroll_top() + B + sh.y + BUTTONS_TOP + 30.0 * i + section_dy(3);
  return {std::floor(frame_x() + (FRAME_W - BUTTON_W) / 2) + sh.x, top, BUTTON_W, BUTTON_H};
}

void Briefing::place_children() {
  const Rect s = scroll_rect();
  const bool open = opening() > 0;
  // While the scroll is only a rod there is no opening to show content in, so the layer is hidden
  // and its buttons with it.
  _inner->set_visible(open && t >= 0);
  const double h = std::max(0.0, s.h - 2 * B);
  fit_child(*_inner, {s.x + B, s.y + B, s.w - 2 * B, h});
}

// The stage's place in the configured list, counted from 1. A stage that is not in the list counts
// as level 1.
int Briefing::stage_number() const {
  const Json& list = jr::array(*game.stages_cfg, "stages");
  for (std::size_t i = 0; i < list.size(); ++i)
    if (jr::str(list[i], "id", "") == game.stage.id) return static_cast<int>(i) + 1;
  return 1;
}

bool Briefing::last_stage() const {
  const Json& list = jr::array(*game.stages_cfg, "stages");
  return stage_number() >= static_cast<int>(list.size());
}

std::string Briefing::unlock_text() const {
  // Nothing follows the last stage, and the empty text makes paint_inner() leave the unlock row
  // out. An empty stage list also ends here, since 1 >= 0.
  if (last_stage()) return "";
  const int next = stage_number() + 1;
  if (game.stage.unlock_stars <= 0) return cformat("Clear it: unlock Level %d", next);
  return cformat("%d stars: unlock Level %d", game.stage.unlock_stars, next);
}

// ----------------------------------------------------------------- drawing

void Briefing::paint_dust(Canvas& c, Rect r, double k, double a, int specks) const {
  // The specks fade out by k = 1/3 s, which is why the callers stop at 0.33 s or earlier.
  const double fade = std::max(0.0, 0.8 - 2.4 * k);
  if (fade <= 0 || k < 0) return;
  for (int side = 0; side < 2; ++side) {
    const double dir = side == 0 ? -1 : 1;
    const Vec2 corner{side == 0 ? r.x : r.x + r.w, r.y + r.h};
    for (int j = 0; j < specks; ++j) {
      // Specks fly outward from both lower corners, each one faster than the last: sideways at 16,
      // 27 and 38 px/s, upward at 9, 16 and 23 px/s. The 20 * k * k term below then pulls them
      // down.
      const double vx = dir * (16 + 11 * j), vy = -(9 + 7 * j);
      const Vec2 p{std::round(corner.x + vx * k - (side == 0 ? 2 : 0)), std::round(corner.y - 2 + vy * k + 20 * k * k)};
      c.fill_rect({p.x, p.y, 2, j == 0 ? 2.0 : 1.0}, kit::DIM.alpha(fade * a));
    }
  }
}

void Briefing::paint_candle(Canvas& c, Vec2 base, double phase, double spark_at, double flame_at, bool lit,
                            double a) const {
  // A stub of wax in a gold cup on the scroll's top edge.
  c.fill_rect({base.x - 2, base.y - 2, 5, 2}, kit::GOLD_DEEP.alpha(a));
  c.fill_rect({base.x - 1, base.y - 7, 3, 5}, WAX.alpha(a));
  c.fill_rect({base.x + 1, base.y - 7, 1, 5}, WAX_SHADE.alpha(a));
  c.fill_rect({base.x, base.y - 8, 1, 1}, kit::DARK.alpha(a));
  // The spark shows only in the short time before the flame, and a candle passed in as lit skips
  // it.
  if (!lit && t >= spark_at && t < flame_at) {
    c.fill_rect({base.x, base.y - 10, 1, 2}, PALE.alpha(a));
    c.fill_rect({base.x - 1, base.y - 11, 1, 1}, kit::GOLD_LIGHT.alpha(a));
    c.fill_rect({base.x + 1, base.y - 12, 1, 1}, kit::GOLD_LIGHT.alpha(0.7 * a));
  }
  if (!lit) return;
  // The flame flickers between two heights by the clock. The right candle's phase of 0.37 adds
  // about 3.3 radians, close to half a turn, so the two rarely stand tall together.
  const double tall = std::sin(9 * t + 9 * phase) > 0.3 ? 1 : 0;
  kit::disc(c, {base.x, base.y - 11}, 4, kit::CANDLE.alpha(0.12 * a));
  c.fill_rect({base.x - 1, base.y - 11 - tall, 3, 3 + tall}, kit::CANDLE.alpha(a));
  c.fill_rect({base.x, base.y - 12 - tall, 1, 1}, kit::CANDLE.alpha(a));
  c.fill_rect({base.x, base.y - 10, 1, 2}, kit::GOLD_LIGHT.alpha(a));
}

void Briefing::paint_stone(Canvas& c, Rect r, double a, Stone st) const {
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, 2, kit::DARK.alpha(a));
  c.fill_rect(r, MORTAR.alpha(a));
  // Two courses of 3 px along the top and bottom, 5-px blocks down the sides.
  auto course = [&](double y, double x0, double x1, int shift, bool top_lit) {
    int n = 0;
    // Bricks are 10 px with a 1 px joint that shows the mortar below. The row starts shift px
    // early and is cut to the wall: with a shift of 5 the first brick is 5 px wide and the next
    // starts at 6. Different shifts per row keep the joints from lining up.
    for (double x = x0 - shift; x < x1; x += 11, ++n) {
      const double bx = std::max(x, x0), bw = std::min(x + 10, x1) - bx;
      if (bw <= 0) continue;
      c.fill_rect({bx, y, bw, 3}, (n % 2 ? BRICK_B : BRICK_A).alpha(a));
      if (top_lit) c.fill_rect({bx, y, bw, 1}, BRICK_LIT.alpha(a));
    }
  };
  const double bottom = r.y + r.h - B;
  course(r.y, r.x, r.x + r.w, 0, true);
  course(r.y + 4, r.x, r.x + r.w, 5, false);
  course(bottom, r.x, r.x + r.w, 3, true);
  course(bottom + 4, r.x, r.x + r.w, 8, false);
  // A rod is exactly 2 * B tall, so it has room for the brick rows alone and gets neither sides
  // nor panel.
  if (r.h > 2 * B) {
    int n = 0;
    for (double y = r.y + B; y < bottom; y += 6, ++n) {
      const double h = std::min(5.0, bottom - y);
      for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? r.x : r.x + r.w - B;
        // Adding the side makes the left and right blocks of a row take opposite colours.
        c.fill_rect({x, y, static_cast<double>(B), h}, ((n + side) % 2 ? BRICK_B : BRICK_A).alpha(a));
        if (side == 0) c.fill_rect({x, y, 1, h}, BRICK_LIT.alpha(a));
      }
    }
    const Rect in{r.x + B, r.y + B, r.w - 2 * B, r.h - 2 * B};
    c.fill_rect(in, PANEL.alpha(a));
    // Waits for more than 8 px of opening; in a smaller one the side lines below would shrink to
    // nothing or to a negative height.
    if (st.open && in.h > 8) {
      const Rect f{in.x + 2, in.y + 2, in.w - 4, in.h - 4};
      c.fill_rect({f.x + 1, f.y, f.w - 2, 1}, kit::GOLD.alpha(a));
      c.fill_rect({f.x + 1, f.y + f.h - 1, f.w - 2, 1}, kit::GOLD_DEEP.alpha(a));
      c.fill_rect({f.x, f.y + 1, 1, f.h - 2}, kit::GOLD.alpha(0.8 * a));
      c.fill_rect({f.x + f.w - 1, f.y + 1, 1, f.h - 2}, kit::GOLD_DEEP.alpha(a));
    }
  }
  const double cx = std::floor(r.x + r.w / 2);
  paint_candle(c, {r.x + 22, r.y}, 0.0, 0.72, 0.78, st.lit || (!closing() && t >= 0.78), a);
  paint_candle(c, {r.x + r.w - 23, r.y}, 0.37, 0.80, 0.86, st.lit || (!closing() && t >= 0.86), a);
  if (!st.crests) return;
  for (double edge : {r.y + 3, r.y + r.h - 4}) {
    const Rect plate{cx - 7, edge - 6, 15, 13};
    kit::octo(c, {plate.x - 1, plate.y - 1, plate.w + 2, plate.h + 2}, 3, kit::DARK.alpha(a));
    kit::octo(c, plate, 3, kit::GOLD_DEEP.alpha(a));
    kit::octo(c, {plate.x + 1, plate.y + 1, plate.w - 2, plate.h - 2}, 2, BRICK_B.alpha(a));
    kit::shadowed_glyph(c, kit::glyphs::BIG_SKULL, {cx - 3, edge - 4}, kit::BONE.alpha(a));
  }
}

void Briefing::paint(Canvas& c, double a) {
  c.fill_rect({0, 0, size().x, size().y}, VEIL.alpha(veil_alpha() * a));
  if (t < 0) return;
  const Rect r = scroll_rect();
  const double o = opening();
  if (o > 0) {
    // The candles are forced lit while closing because paint_stone() lights them by the clock only
    // when not closing; without this they would go out at the press of START.
    paint_stone(c, r, a, {.open = true, .lit = closing() || t >= 0.86, .crests = true});
  } else if (r.w > 4) {
    // The skull plates show only while the rod has its full width: from 0.21 s when opening, and
    // until it starts to narrow at 0.40 s when closing.
    const bool crests = closing() ? t - _close_at < 0.40 : t >= 0.21;
    paint_stone(c, r, a, {.lit = closing(), .crests = crests});
  }
  // Dust starts at the corners of the full width, because r itself narrows while the closing dust
  // is still in the air.
  const Rect full{frame_x() + (FRAME_W - FW) / 2.0, r.y, static_cast<double>(FW), r.h};
  if (!closing() && t >= LAND && t < LAND + 0.33) paint_dust(c, full, t - LAND, a, 3);
  if (closing() && t - _close_at >= 0.36) paint_dust(c, full, t - _close_at - 0.36, a, 3);
}

void Briefing::paint_inner(Canvas& c, double a) const {
  const StageDef& st = game.stage;
  const Vec2 sh = shake();
  const double top = scroll_top() + B + sh.y;
  const double cx = frame_x() + FRAME_W / 2.0 + sh.x;
  // The text column lies 9 px inside the border on both sides, hence the 18 taken off the width.
  const double left = frame_x() + (FRAME_W - FW) / 2.0 + B + 9 + sh.x, right = left + FW - 2 * B - 18;
  const Color white{255, 255, 255};

  auto heading = [&](std::string_view s, double y) {
    const double w = tw(font, s, Hud::TEXT);
    say_centred(c, font, s, cx, y + 7, Hud::TEXT, kit::GOLD.alpha(a));
    c.fill_rect({std::floor(cx - w / 2) - 22, y + 4, 16, 1}, RULE.alpha(a));
    c.fill_rect({std::floor(cx + w / 2) + 6, y + 4, 16, 1}, RULE.alpha(a));
  };
  auto section_dust = [&](int i, double y0) {
    // Dust waits for the section to touch down, FALL after its start, so it begins at the moment
    // fall_dy() goes 1 px low.
    const double since = t - (LAND + i * GAP + FALL);
    if (!closing() && since >= 0 && since < 0.25)
      paint_dust(c, {left + 6, y0, right - left - 12, SECTION_H[i]}, since, a, 1);
  };

  // Section 0: the level number, the title picture letter by letter, a divider.
  if (section_shown(0)) {
    const double y = top + SECTION_TOP[0] + section_dy(0);
    const std::string lv = cformat("LEVEL %d", stage_number());
    const double w = tw(font, lv, Hud::TEXT);
    say_centred(c, font, lv, cx, y + 7, Hud::TEXT, kit::GOLD_LIGHT.alpha(a));
    kit::shadowed_glyph(c, ORNAMENT, {std::floor(cx - w / 2) - 9, y + 3}, kit::GOLD.alpha(a));
    kit::shadowed_glyph(c, ORNAMENT, {std::floor(cx + w / 2) + 6, y + 3}, kit::GOLD.alpha(a));
    if (!_title.empty()) {
      const double tx = std::floor(cx - _title.width() / 2.0), ty = y + 12 + std::floor((30 - _title.height()) / 2.0);
      for (std::size_t j = 0; j < _letters.size(); ++j) {
        // Letters start 0.025 s apart, so the tenth begins 0.225 s after the first. Each keeps its
        // own column x0 in the picture, which preserves the title's spacing.
        const double s0 = LAND + 0.025 * static_cast<double>(j);
        if (!closing() && t < s0) continue;
        const double dy = closing() ? section_dy(0) : fall_dy(t - s0);
        const auto [x0, x1] = _letters[j];
        c.texture_region(_title, {x0, 0, x1 - x0, _title.height()}, {tx + x0, ty + dy},
                         {.modulate = white.alpha(a)});
        const double since = t - s0 - FALL;
        if (!closing() && since >= 0 && since < 0.25)
          paint_dust(c, {tx + x0, ty, static_cast<double>(x1 - x0), static_cast<double>(_title.height())}, since, a, 1);
      }
    }
    const double dv = y + 46;
    c.fill_rect({cx - 52, dv + 2, 44, 1}, RULE.alpha(a));
    c.fill_rect({cx + 8, dv + 2, 44, 1}, RULE.alpha(a));
    kit::shadowed_glyph(c, kit::glyphs::PAW, {std::floor(cx) - 2, dv}, Hud::ECTO.alpha(a));
    section_dust(0, y);
  }

  // Section 1: the mission and the bosses waiting on it.
  if (section_shown(1)) {
    const double y = top + SECTION_TOP[1] + section_dy(1);
    heading("MISSION", y);
    const std::string_view line = st.rooms() ? "Clear the rooms to reach each boss" : "Defeat enemies to reach each boss";
    const double lw = 9 + 4 + tw(font, line, Hud::TEXT);
    const double lx = std::floor(cx - lw / 2);
    if (_kills) c.texture_rect(*_kills, {lx, y + 13, 9, 9}, {.modulate = white.alpha(a)});
    say(c, font, line, {lx + 13, y + 21}, Hud::TEXT, kit::BONE.alpha(a));
    const double n = static_cast<double>(_portraits.size());
    // The max keeps the row width at 0 and not below when a stage has no portraits.
    const double row_w = n * BW + std::max(0.0, n - 1) * BGAP;
    const double by = y + 28;
    const double since = t - (LAND + GAP + FALL);
    for (std::size_t i = 0; i < _portraits.size(); ++i) {
      const Portrait& p = _portraits[i];
      const bool final = i + 1 == _portraits.size();
      const Rect box{std::floor(cx - row_w / 2) + static_cast<double>(i) * (BW + BGAP), by, BW, BW};
      const Color edge = p.secret ? VIOLET : final ? kit::GOLD : kit::STONE_EDGE;
      kit::frame(c, {box.x - 1, box.y - 1, box.w + 2, box.h + 2}, kit::DARK.alpha(a), kit::DARK.alpha(a));
      kit::frame(c, box, edge.alpha(a), (p.secret ? VIOLET_DEEP : INSET).alpha(a));
      const Vec2 at{box.x + 1 + (p.secret ? 0 : p.nudge), box.y + 1};
      if (!p.pic.empty()) {
        if (p.secret) {
          c.texture(p.black, {box.x + 1 + p.nudge, box.y + 1}, {.modulate = white.alpha(a)});
          const double bob = static_cast<long long>(std::floor(t / 0.5)) % 2 ? 1 : 0;
          say_centred(c, bold, "??", box.x + BW / 2, box.y + 21 - bob, Hud::TEXT, VIOLET.alpha(a));
        } else {
          c.texture_region(p.pic, p.src, at, {.modulate = white.alpha(a)});
        }
        // Before landing since is negative and clamps to 0, so the portrait falls in full white
        // and then clears over 0.16 s.
        const double flash = closing() ? 0 : 1 - clamp01(since / 0.16);
        if (flash > 0) c.texture(p.white, {box.x + 1 + p.nudge, box.y + 1}, {.modulate = white.alpha(flash * a)});
      } else if (p.secret) {
        const double bob = static_cast<long long>(std::floor(t / 0.5)) % 2 ? 1 : 0;
        say_centred(c, bold, "??", box.x + BW / 2, box.y + 21 - bob, Hud::TEXT, VIOLET.alpha(a));
      }
      // The number tag over the lower edge; it pops up a pixel once landed.
      const std::string num = std::to_string(std::max(0, p.number));
      const double nw = kit::digits::width(num) + 6;
      const double pop = !closing() && since >= 0.1 && since < 0.16 ? 1 : 0;
      const Rect tag{std::floor(box.x + (BW - nw) / 2), box.y + BW - 4 - pop, nw, 9};
      kit::frame(c, tag, edge.alpha(a), kit::DARK.alpha(a));
      kit::digits::draw(c, num, {tag.x + 3, tag.y + 2}, (final ? kit::GOLD_LIGHT : kit::BONE).alpha(a));
      const std::string cap = final ? "FINAL" : cformat("BOSS %d", static_cast<int>(i) + 1);
      if (small)
        kit::text(c, *small, cap, {std::floor(box.x + (BW - tw(small, cap, 5)) / 2), box.y + BW + 12}, 5,
                  (final ? kit::GOLD_LIGHT : kit::DIM).alpha(a), kit::DARK.alpha(a));
    }
    section_dust(1, y);
  }

  // Section 2: the stage's stars, banked ones greyed and struck through.
  if (section_shown(2)) {
    const double y = top + SECTION_TOP[2] + section_dy(2);
    heading("STARS", y);
    // Three rows of 14 px and 3 px of padding at both ends make 48; with the 13 px above for the
    // heading that is the 61 in SECTION_H. The loop stops at three stars so that none is drawn
    // below the box.
    const Rect in{left, y + 13, right - left, 3 + 14.0 * 3 + 3};
    kit::frame(c, in, kit::STONE_EDGE.alpha(a), INSET.alpha(a));
    const double since = t - (LAND + 2 * GAP + FALL);
    for (std::size_t i = 0; i < st.stars.size() && i < 3; ++i) {
      const StarDef& d = st.stars[i];
      const bool bank = run_reads::banked(game, static_cast<int>(i));
      const double ry = in.y + 3 + 14.0 * static_cast<double>(i);
      // As with the portrait flash, a banked star glows fully while it falls and fades within 0.3
      // s of landing.
      const double glow = bank && !closing() ? 1 - clamp01(since / 0.3) : 0;
      kit::star(c, {in.x + 6, ry + 2}, 1, bank ? "gold" : "empty", {.glow = glow, .alpha = a});
      std::string s = d.name;
      // Progress is written as 0 of the goal, and a goal below 1 is shown as 1. A star of kind
      // "level" has no count.
      if (d.kind != "level") s += cformat(" 0/%d", std::max(1, d.goal));
      const Color col = bank ? kit::DIM.alpha(0.7 * a) : kit::BONE.alpha(a);
      say(c, font, s, {in.x + 20, ry + 10}, Hud::TEXT, col);
      if (bank) c.fill_rect({in.x + 19, ry + 6, tw(font, s, Hud::TEXT) + 2, 1}, kit::DIM.alpha(a));
    }
    section_dust(2, y);
  }

  // Section 3: what clearing pays, then the buttons ride with it.
  if (section_shown(3)) {
    const double y = top + SECTION_TOP[3] + section_dy(3);
    heading("REWARDS", y);
    const Rect in{left, y + 13, right - left, 3 + 13.0 * 3 + 3};
    kit::frame(c, in, kit::STONE_EDGE.alpha(a), INSET.alpha(a));
    auto stars_mark = [&](int n, double ry) {
      for (int k = 0; k < n; ++k)
        kit::shadowed_glyph(c, SMALL_STAR, {in.x + 5 + 6.0 * k, ry + 4}, kit::CANDLE.alpha(a));
    };
    // Lines the amount up on the right: the text ends 14 px from the box's edge and the paw takes
    // the 9 px after a 2 px gap. A bonus of 0 or less draws neither.
    auto amount = [&](int v, double ry) {
      if (v <= 0) return;
      const std::string s = cformat("+%d", v);
      const double x = in.x + in.w - 14 - tw(font, s, Hud::TEXT);
      say(c, font, s, {x, ry + 10}, Hud::TEXT, kit::GOLD_LIGHT.alpha(a));
      if (_paw) c.texture_rect(*_paw, {in.x + in.w - 12, ry + 2, 9, 9}, {.modulate = white.alpha(a)});
    };
    const double r0 = in.y + 3;
    kit::shadowed_glyph(c, kit::glyphs::CHECK, {in.x + 7, r0 + 4}, Hud::ECTO.alpha(a));
    say(c, font, cformat("Clear %s:", st.name.empty() ? "the stage" : st.name.c_str()), {in.x + 27, r0 + 10},
        Hud::TEXT, kit::BONE.alpha(a));
    amount(st.clear_bonus, r0);
    const std::string unlock = unlock_text();
    if (!unlock.empty()) {
      if (st.unlock_stars <= 0)
        kit::shadowed_glyph(c, kit::glyphs::CHECK, {in.x + 7, r0 + 17}, Hud::ECTO.alpha(a));
      else
        stars_mark(2, r0 + 13);
      say(c, font, unlock, {in.x + 27, r0 + 23}, Hud::TEXT, kit::BONE.alpha(a));
    }
    stars_mark(3, r0 + 26);
    say(c, font, cformat("%d stars:", static_cast<int>(st.stars.size())), {in.x + 27, r0 + 36}, Hud::TEXT,
        kit::BONE.alpha(a));
    amount(st.three_star_bonus, r0 + 26);
    section_dust(3, y);
  }
}

}  // namespace zint

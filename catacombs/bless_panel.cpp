/*
 * Both controls work out their pictures afresh on each paint from elapsed times, so little here is
 * stepped besides a show level and a few timers. AskButton eases k in process(), and the same k
 * gates its taps, its key press and its drawing. BlessPanel::paint() turns the shrine's times into
 * an opening level and a fade, then draws the box, the reel, the reward and the question in that
 * order, so later parts lie on top. gui_input() sends answers to the shrine and remembers the
 * pressed button, which process() lets go again. Drawing and hit testing share frame_left() and
 * the shrine's button constants, so those must change together.
 */
#include "catacombs/bless_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "catacombs/angel.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "hud/hud.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr double PI = std::numbers::pi;
constexpr double DESIGN_W = 240;
constexpr Color TAG_GREEN = kit::LEAF;

// The clamp comes first, so callers may pass a time before the start or past the end: 1.5 gives
// the same as 1.
double ease_out(double x) { return ease::out_cubic(clamp01(x)); }

// A mouse press counts with the left button alone; of the touch events, the first contact counts.
// Moves and releases give false.
bool is_pointer_press(const InputEvent& e) {
  if (e.type == EventType::MouseDown) return e.button == MouseButton::Left;
  return e.type == EventType::TouchDown;
}

std::string upper(std::string s) {
  // toupper() is undefined for a negative char, hence the cast to unsigned first. The string is
  // changed byte by byte, so multi-byte letters are not handled as letters.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// A cut-corner pill with a lip: a dark rim, the lip `lip` px lower, a light
// border around the body; `sink` lowers the body onto its lip.
struct PillLook {
  Color lip, border, body, shine, text;
};
constexpr PillLook GOLD_PILL{kit::GOLD_DEEP, kit::GOLD_LIGHT, kit::CANDLE, kit::WHITE, kit::INK};
constexpr PillLook DARK_PILL{kit::MORTAR, kit::STONE_L, kit::STONE, kit::STONE_PALE, kit::BONE};

// r is the resting body, not the whole drawing: the rim reaches 1 px out on each side and lip + 1
// px below. A 26-px body with a lip of 2 paints 30 px high. An empty label leaves a bare pill,
// which draw_question() uses to lay its own coin and price on top.
void pill(Canvas& c, const BitmapFont& f, Rect r, std::string_view label, const PillLook& k, int lip, int sink,
          double a) {
  // Rounding once here keeps the layers aligned, because the offsets added later are whole pixels.
  r = {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + lip + 2}, 3, kit::DARK.alpha(a));
  kit::octo(c, {r.x, r.y + lip, r.w, r.h}, 2, k.lip.alpha(a));
  // The rim and the lip stay put while the body moves, so a sink equal to the lip covers the lip
  // exactly and the button looks pushed in.
  const Rect body{r.x, r.y + sink, r.w, r.h};
  kit::octo(c, body, 2, k.border.alpha(a));
  kit::octo(c, {body.x + 1, body.y + 1, body.w - 2, body.h - 2}, 1, k.body.alpha(a));
  c.fill_rect({body.x + 3, body.y + 1, body.w - 6, 1}, k.shine.alpha(a * 0.7));
  kit::text_centered(c, f, label, body.x + body.w / 2, body.y + body.h / 2 + 3, 9, k.text.alpha(a),
                     {.dy = 0});
}

// A framed dark panel: a dark rim, a stone edge lit on its top, the fill.
void blessing_frame(Canvas& c, Rect r, double a) {
  c.fill_rect(r, kit::DARK.alpha(a));
  kit::frame(c, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kit::STONE_L.alpha(a), kit::STONE_DEEP.alpha(a));
  c.fill_rect({r.x + 3, r.y + 2, r.w - 6, 1}, kit::STONE_PALE.alpha(a * 0.6));
  // Gold corner studs.
  for (double x : {r.x + 2, r.x + r.w - 4})
    for (double y : {r.y + 2, r.y + r.h - 4}) c.fill_rect({x, y, 2, 2}, kit::GOLD.alpha(a));
}

// Interpolates the edges and takes the size from the rounded edges, so the right and bottom sides
// move steadily. With x going 0 to 10 and w 20 to 21 at k 0.25, the left edge is 3 and the right
// edge 23, so the width is 20.
Rect lerp_rect(Rect a, Rect b, double k) {
  auto l = [k](double x, double y) { return std::round(x + (y - x) * k); };
  const double x0 = l(a.x, b.x), y0 = l(a.y, b.y);
  return {x0, y0, l(a.x + a.w, b.x + b.w) - x0, l(a.y + a.h, b.y + b.h) - y0};
}
}  // namespace

// ================================================================ ask button

AskButton::AskButton(Angel& a, const BitmapFont& f) : Control("ShrineAsk"), angel(a), font(f) {
  set_full_rect();
  // Taps count once the button is more than half shown. The test uses the resting place with a
  // 4-px margin; at that level the rise and the bob shift the drawing by 2 px at most, so it stays
  // within the margin.
  hit_test = [this](Vec2 p) {
    if (k <= 0.5 || angel.g.state != Game::State::PLAY) return false;
    const Rect r = place();
    return p.x >= r.x - 4 && p.y >= r.y - 4 && p.x < r.x + r.w + 4 && p.y < r.y + r.h + 4;
  };
}

bool AskButton::wanted() const {
  // cat.L is followed without a null test, but after near and PLAY have held, so it must be set by
  // then.
  return angel.near && angel.g.state == Game::State::PLAY && angel.cat.L->angel && !angel.cat.hall;
}

Rect AskButton::place() const {
  const Vec2 s = size();
  // In a view of 400 by 800 this gives x 116 and y 710, which is 800 - 64 - 26.
  return {std::round((s.x - W) / 2), s.y - BOTTOM - H, W, H};
}

void AskButton::process(double dt) {
  _wall += std::max(0.0, dt);
  // k moves linearly and paint() adds the easing. At 60 frames a second it takes 11 frames to show
  // fully and 8 to go.
  k = wanted() ? std::min(1.0, k + dt / IN_TIME) : std::max(0.0, k - dt / OUT_TIME);
  // A press still held when the button has gone is forgotten, so letting go later does not ask.
  if (k <= 0) pressed = false;
  Game& g = angel.g;
  // Showing goes through the HUD by name, while hiding is done here directly. This needs process()
  // to keep running while the control is hidden, since that is when the button has to come back.
  if (k > 0 && !visible() && g.hud && g.state == Game::State::PLAY) g.hud->_show_only("shrine_ask");
  if (k <= 0 && visible()) set_visible(false);
}

// Returns true for whatever arrives, so an event over the button is used up even when it does
// nothing, such as a right click. The release position is not looked at: once pressed, letting go
// asks wherever the pointer is.
bool AskButton::gui_input(const InputEvent& e, Vec2) {
  const bool left = e.type == EventType::MouseDown || e.type == EventType::MouseUp ? e.button == MouseButton::Left
                                                                                  : true;
  if (!left) return true;
  if (e.is_press()) {
    pressed = true;
    capture_pointer();
  } else if (e.is_release() && pressed) {
    // Cleared before the call, so a second release cannot ask again.
    pressed = false;
    angel.ask();
  }
  return true;
}

bool AskButton::unhandled_input(const InputEvent& e) {
  // The same gate as the hit test. Returning false leaves the Accept action free for other
  // controls while the button is away.
  if (k <= 0.5 || angel.g.state != Game::State::PLAY) return false;
  if (ui_action(e) != UiAction::Accept) return false;
  angel.ask();
  return true;
}

void AskButton::paint(Canvas& c, double alpha) {
  if (k <= 0 || angel.g.state != Game::State::PLAY) return;
  // Cubic ease-out: at k 0.5 the button is already 0.875 shown, and has 1 of its 8 px left to
  // rise.
  const double pop = 1 - std::pow(1 - k, 3);
  const double a = alpha * pop;
  Rect r = place();
  r.y += std::round((1 - pop) * 8);
  // A bob of one pixel either way every 1.6 s. It stops while pressed, so the 2-px sink is not
  // mixed with it.
  if (!pressed) r.y += std::round(std::sin(2 * PI * _wall / 1.6));
  pill(c, font, r, "ASK FOR A BLESSING", GOLD_PILL, 2, pressed ? 2 : 0, a);
}

// ================================================================ blessing panel

BlessPanel::BlessPanel(Angel& a, const BitmapFont& f, const BitmapFont& s)
    : Control("ShrineBless"), angel(a), font(f), small(s) {
  set_full_rect();
  // While shown it takes every tap over the screen, but only in play: a
  // pause, a level-up or the results above it get theirs.
  hit_test = [this](Vec2) { return angel.tr.has_value() && angel.g.state == Game::State::PLAY; };
}

// Negative in a view narrower than the design: 200 px wide gives -20, which trims both sides
// evenly.
double BlessPanel::frame_left() const { return std::round((size().x - DESIGN_W) / 2); }

int BlessPanel::button_at(Vec2 local) const {
  // Uses the lift of the fully open panel, which matches the painted one when the opening has
  // finished; gui_input() asks here after answering() has held. Only x is moved into the design
  // frame, while for y the button's top is lifted instead.
  const double lift = Angel::lift_for(size().y, 1.0);
  const Vec2 p{local.x - frame_left(), local.y};
  const double top = Angel::BTN_TOP - lift;
  if (p.y < top || p.y >= top + Angel::BTN_H) return -1;
  int i = 0;
  // The order here gives the button numbers, which gui_input() and the btn calls in
  // draw_question() rely on. The ranges are half open, so a point on the right edge is already
  // outside.
  for (double cx : {Angel::BLESS_X, Angel::NO_X}) {
    if (p.x >= cx - Angel::BTN_W / 2 && p.x < cx + Angel::BTN_W / 2) return i;
    ++i;
  }
  return -1;
}

// After 0.525 s of play it is (0.525 - 0.4) / 0.25 = 0.5. During the hold the value is below zero
// and the clamp keeps it at 0.
double BlessPanel::back_k() const { return clamp01((_since_level - BACK_HOLD) / BACK_FADE); }

void BlessPanel::process(double dt) {
  // Time counts in PLAY alone. A pause neither restarts nor advances the wait, so the panel does
  // not come back behind a pause.
  if (angel.g.state == Game::State::LEVEL)
    _since_level = 0;
  else if (angel.g.state == Game::State::PLAY)
    _since_level += std::max(0.0, dt);
  if (_pressed >= 0) {
    _pressed_t += dt;
    if (_pressed_t > 0.12) _pressed = -1;
  }
}

bool BlessPanel::gui_input(const InputEvent& e, Vec2 local) {
  // Returns true even when no answer is accepted, so taps on the dim or during a fade do not pass
  // through to what lies below. Answers go out on the press, not on the release.
  if (!is_pointer_press(e) || !angel.answering() || back_k() < 1) return true;
  const int b = button_at(local);
  if (b < 0) return true;
  const bool deciding = angel.deciding();
  // The left button means take or buy, depending on the open question. A YES that the coins do not
  // cover returns early, so the button does not sink either.
  if (b == 0) {
    if (deciding)
      angel.take();
    else if (angel.coins() >= angel.price())
      angel.buy();
    else
      return true;
  } else {
    if (deciding)
      angel.leave();
    else
      angel.no_thanks();
  }
  // Set after the answer was sent, for the button's look alone: process() clears it after 0.12 s.
  _pressed = b;
  _pressed_t = 0;
  return true;
}

void BlessPanel::paint(Canvas& c, double alpha) {
  const Angel& A = angel;
  if (!A.tr || A.g.state != Game::State::PLAY) return;
  const ShrineVisit& v = *A.tr;
  const int i = A.latest();
  const double bt = A.since_start();
  if (bt < 0) return;
  const double pre = A.bless_pre(i);
  const double lk = A.since_landed();
  // no_at is negative until the hero declines; from then the whole panel fades over 0.3 s and
  // paint() stops at 1.
  const double out = v.no_at >= 0 ? clamp01((A.t - v.no_at) / 0.3) : 0;
  if (out >= 1) return;
  // Before the landing lk is negative, so the box is shut. For a bought blessing it first closes
  // from the previous reward over SHRINK; that has to fit within bless_pre(), or the box would
  // jump shut when pre runs out.
  double open = clamp01(lk / Angel::OPEN_TIME);
  if (i > 0 && bt < pre) open = 1 - clamp01(bt / Angel::SHRINK);
  const double ok = ease_out(open), fd = 1 - out;
  // Just the first reel fades in and slides up 8 px. A bought one starts from a panel that is
  // already on screen.
  const double in = i == 0 ? ease_out(bt / pre) : 1.0;
  const double lift = Angel::lift_for(size().y, ok);
  const double a = alpha * in * fd * back_k();
  if (a <= 0) return;
  // a already contains fd, so the dim leaves with its square: halfway through the fade it is at a
  // quarter of its strength.
  if (ok > 0)
    c.fill_rect({0, Angel::HUD_TOP, size().x, size().y - Angel::HUD_TOP}, kit::DARK.alpha(0.62 * ok * fd * a));
  const double x0 = frame_left();
  const double y0 = -lift + (i == 0 ? std::round(8 * (1 - in)) : 0);
  const Rect strip = Angel::STRIP;
  // The closed box is the reel strip plus 3 px on each side, so the reel stays framed while the
  // box grows into the modal around it.
  const Rect from{strip.x - 3, strip.y - 3, strip.w + 6, strip.h + 6};
  const Rect box = lerp_rect(from, Angel::MODAL, ok);
  blessing_frame(c, {x0 + box.x, y0 + box.y, box.w, box.h}, a);
  draw_reel(c, x0, y0, a, bt, lk);
  // The reward waits for the last 40% of the opening, when the box has room for it: open 0.8 gives
  // 0.5.
  const double ck = clamp01((open - 0.6) / 0.4);
  if (ck > 0) draw_reward(c, x0, y0, a * ck, lk);
  const double ak = A.question_k();
  if (ak > 0) draw_question(c, x0, y0, a, ak);
}

void BlessPanel::draw_reel(Canvas& c, double x0, double y0, double a, double bt, double lk) {
  Angel& A = angel;
  const int i = A.latest();
  // Negative until the spin begins; the clamp below then holds the reel at its starting position.
  const double e = bt - A.bless_pre(i);
  const auto [pos, speed] = A.reel_pos(std::max(0.0, e));
  const bool spinning = e >= 0 && lk < 0;
  const ReelTune& R = A.REEL;
  // Blur grows linearly between the two speeds: with limits 5 and 15, a speed of 10 gives 0.5. The
  // lower bound of 1 avoids dividing by zero when the limits are equal.
  const double blur = spinning ? clamp01((speed - R.blurFrom) / std::max(1.0, R.blurFull - R.blurFrom)) : 0;
  const Rect s{x0 + Angel::STRIP.x, y0 + Angel::STRIP.y, Angel::STRIP.w, Angel::STRIP.h};
  c.fill_rect(s, kit::DARK.alpha(a));
  kit::frame(c, s, kit::STONE_EDGE.alpha(a), kit::MORTAR.alpha(a));
  const std::vector<std::string>& items = A.reel_items(i);
  const int n = A.reel_ticks();
  const int whole = static_cast<int>(std::floor(pos));
  kit::push_local_clip(c, {s.x + 1, s.y, s.w - 2, s.h});
  for (int k = whole - 4; k <= whole + 4; ++k) {
    // 120 is the middle of the 240-px design. At pos 7.25, slot 7 sits a quarter of a pitch left
    // of the selector and slot 8 three quarters to the right.
    const double cx = x0 + std::round(120 + (k - pos) * Angel::PITCH);
    const Rect slot{cx - Angel::SLOT_W / 2, s.y + 3, Angel::SLOT_W, Angel::SLOT_W};
    if (slot.x + slot.w <= s.x + 1 || slot.x >= s.x + s.w - 1) continue;
    kit::frame(c, slot, kit::STONE_D.alpha(a), kit::STONE_DEEP.alpha(a));
    // The list runs four entries ahead of the slot number, so at tick 0 items[4] is under the
    // selector and there are pictures to its left. A negative index wraps to a huge one here, but
    // the next test refuses it before use.
    const std::size_t at = static_cast<std::size_t>(k + 4);
    if (k + 4 < 0 || at >= items.size()) continue;
    const Texture& tex = A.card_tex(items[at]);
    // An empty slot is left when there is no picture. This skip must stay ahead of the inner clip,
    // so that pushes and pops remain paired.
    if (tex.empty()) continue;
    // The picture's middle shows through its slot.
    kit::push_local_clip(c, {slot.x + 1, slot.y + 1, slot.w - 2, slot.h - 2});
    const Vec2 tl{std::round(cx - tex.width() / 2.0), std::round(slot.y + slot.h / 2 - tex.height() / 2.0)};
    if (blur > 0) {
      const double sm = R.smear * blur;
      // Five faint copies stand in for motion. At full blur their strengths are 0.18, 0.3, 0.45,
      // 0.3 and 0.18; as blur nears 0 just the middle one is left, so the change to the sharp
      // picture does not jump.
      const std::array<std::pair<double, double>, 5> copies = {
          {{-sm, 0.18 * blur}, {-sm / 2, 0.3 * blur}, {0, 1 - 0.55 * blur}, {sm / 2, 0.3 * blur}, {sm, 0.18 * blur}}};
      for (const auto& [dx, al] : copies)
        c.texture(tex, {tl.x + std::round(dx), tl.y}, {.modulate = kit::WHITE.alpha(a * al)});
    } else {
      // After the landing the neighbours drop to 0.55, and slot n, the one landed on, stays
      // bright.
      const double al = lk >= 0 && k != n ? 0.55 : 1.0;
      c.texture(tex, tl, {.modulate = kit::WHITE.alpha(a * al)});
    }
    c.pop_clip();
  }
  c.pop_clip();
  // The selector ticks up a pixel each time a picture passes under it.
  int tick = 0;
  if (spinning) {
    // Compares the slot now with the one 0.03 s ago, so the selector stays up for that long after
    // each change and needs no stored state.
    const int before = static_cast<int>(std::floor(A.reel_pos(std::max(0.0, e - 0.03)).first));
    tick = before != whole ? 1 : 0;
  }
  // A 36-px square around the middle of the slot: 3 + 15 - 18 is 0, so its top is the strip's top,
  // less the tick.
  const double sx = x0 + 120 - 18, sy = s.y + 3 + 15 - 18 - tick;
  const Color gold = kit::GOLD.alpha(a), light = kit::GOLD_LIGHT.alpha(a);
  c.fill_rect({sx, sy, 36, 1}, gold);
  c.fill_rect({sx, sy + 35, 36, 1}, gold);
  c.fill_rect({sx, sy, 1, 36}, gold);
  c.fill_rect({sx + 35, sy, 1, 36}, gold);
  for (double bx : {sx - 1, sx + 32})
    for (double by : {sy - 1, sy + 35}) {
      c.fill_rect({bx, by, 5, 2}, light);
    }
  if (lk >= 0 && lk < 0.2)
    c.fill_rect({x0 + 120 - 15, s.y + 3, 30, 30}, kit::WHITE.alpha(a * 0.8 * (1 - lk / 0.2)));
  for (double py : {sy - 4 - 2, sy + 36 + 3}) {
    c.fill_rect({x0 + 119, py, 3, 1}, light);
    c.fill_rect({x0 + 120, py - 1, 1, 3}, light);
  }
}

void BlessPanel::draw_reward(Canvas& c, double x0, double y0, double a, double lk) {
  Angel& A = angel;
  const ShrineVisit& v = *A.tr;
  // While a bought blessing's modal shrinks back, it still shows the last
  // one: the new one is not to be seen before its reel lands.
  const int i = lk < 0 ? std::max(0, A.latest() - 1) : A.latest();
  // The index is not checked: a card must exist for the latest blessing before the panel opens on
  // it.
  const Blessing& b = v.cards[static_cast<std::size_t>(i)];
  const Rect m{x0 + Angel::MODAL.x, y0 + Angel::MODAL.y, Angel::MODAL.w, Angel::MODAL.h};
  kit::text_centered(c, font, "LANDED ON", m.x + m.w / 2, m.y + 14, 9, kit::GOLD_LIGHT.alpha(a),
                     {.shadow = kit::DARK.alpha(a)});
  const Rect r{x0 + Angel::REWARD.x, y0 + Angel::REWARD.y, Angel::REWARD.w, Angel::REWARD.h};
  kit::frame(c, r, kit::STONE_EDGE.alpha(a), kit::MORTAR.alpha(a));
  // The picture with a slow halo of dotted rays behind it.
  const Vec2 pc{r.x + 32, r.y + r.h / 2};
  // The rays turn by 0.4 radians a second and stand still while lk is negative. There are 12 of
  // them, 30 degrees apart, with dots at 14, 17, 20, 23 and 26 px, flattened to three quarters in
  // height.
  const double turn = 0.4 * std::max(0.0, lk);
  for (int k = 0; k < 12; ++k) {
    const double an = turn + k * PI / 6;
    for (int d = 14; d <= 27; d += 3)
      c.fill_rect({std::round(pc.x + std::cos(an) * d), std::round(pc.y + std::sin(an) * d * 0.75), 1, 1},
                  kit::GOLD.alpha(a * 0.5));
  }
  const Texture& tex = A.card_tex(b.art);
  if (!tex.empty())
    c.texture(tex, {std::round(pc.x - tex.width() / 2.0), std::round(pc.y - tex.height() / 2.0)},
              {.modulate = kit::WHITE.alpha(a)});
  const double tx = r.x + 64, tw = r.x + r.w - 4 - tx;
  // The tag tab.
  if (!b.tag.empty()) {
    const bool is_new = b.tag == "NEW";
    const int w = kit::text_width(small, b.tag, 5) + 6;
    c.fill_rect({tx, r.y + 5, static_cast<double>(w), 9}, (is_new ? kit::GOLD : TAG_GREEN).alpha(a));
    kit::text(c, small, b.tag, {tx + 3, r.y + 12}, 5, kit::INK.alpha(a), kit::DARK, 0);
  }
  const std::string name = upper(b.name);
  // Bold is made by drawing the name twice, 1 px apart, which is why 1 is added to the width. A
  // name too wide for that is drawn once with a shadow and is not cut.
  if (kit::bold_width(font, name, 9) + 1 <= tw) {
    kit::text(c, font, name, {tx, r.y + 26}, 9, kit::BONE.alpha(a), kit::DARK, 0);
    kit::text(c, font, name, {tx + 1, r.y + 26}, 9, kit::BONE.alpha(a), kit::DARK, 0);
  } else {
    kit::text(c, font, name, {tx, r.y + 26}, 9, kit::BONE.alpha(a), kit::DARK.alpha(a));
  }
  // Unlike the name, this line is cut from its end until it fits, without an ellipsis.
  std::string what = upper(b.what);
  while (!what.empty() && kit::text_width(small, what, 5) > tw) what.pop_back();
  kit::text(c, small, what, {tx, r.y + 38}, 5, TAG_GREEN.alpha(a), kit::DARK, 0);
  // took holds the answers in card order, so card i is decided once there are more than i of them.
  // With none the first card reads A FREE BLESSING; after one yes it reads PIP TOOK IT.
  const std::size_t decided = v.took.size();
  std::string_view status = i == 0 ? "A FREE BLESSING" : "THE BLESSING YOU BOUGHT";
  Color sc = kit::DIM;
  if (static_cast<int>(decided) > i) {
    const bool took = v.took[static_cast<std::size_t>(i)];
    status = took ? "PIP TOOK IT" : "PIP LEFT IT";
    sc = took ? TAG_GREEN : kit::DIM;
  }
  kit::text_centered(c, font, status, m.x + m.w / 2, r.y + r.h + 13, 9, sc.alpha(a), {.shadow = kit::DARK.alpha(a)});
}

void BlessPanel::draw_question(Canvas& c, double x0, double y0, double a, double ak) {
  Angel& A = angel;
  const ShrineVisit& v = *A.tr;
  const double drop = std::round(8 * (1 - ak));
  const Rect q{x0 + Angel::ASK.x, y0 + Angel::ASK.y - drop, Angel::ASK.w, Angel::ASK.h};
  const double qa = a * ak;
  double fold = 1;
  const double d = A.t - v.decided_at;
  // After a decision the box folds shut and opens again. Halfway through the shutting, fold is 1 -
  // 0.25 = 0.75.
  if (v.decided_at >= 0 && d < Angel::SWAP_SHUT + Angel::SWAP_OPEN)
    fold = d < Angel::SWAP_SHUT ? 1 - std::pow(d / Angel::SWAP_SHUT, 2) : ease_out((d - Angel::SWAP_SHUT) / Angel::SWAP_OPEN);
  if (fold < 1) {
    // Rounded to an even height of at least 4 px, so the box folds about its middle: fold 0.75
    // gives 44. No text is drawn until the fold is over, so the wording changes out of sight.
    const double h = std::max(4.0, 2 * std::round(58 * fold / 2));
    const Rect f{q.x, std::round(q.y + q.h / 2 - h / 2), q.w, h};
    if (h >= 18) {
      blessing_frame(c, f, qa);
    } else {
      c.fill_rect(f, kit::DARK.alpha(qa));
      kit::frame(c, {f.x + 1, f.y, f.w - 2, f.h}, kit::GOLD.alpha(qa), kit::MORTAR.alpha(qa));
    }
    return;
  }
  blessing_frame(c, q, qa);
  const bool deciding = A.deciding();
  kit::text_centered(c, font, deciding ? "TAKE IT?" : "BUY ANOTHER ONE?", q.x + q.w / 2, q.y + 13, 9,
                     kit::GOLD_LIGHT.alpha(qa), {.shadow = kit::DARK.alpha(qa)});
  const double top = y0 + Angel::BTN_TOP - drop;
  auto btn = [&](int which, double cx, std::string_view label, const PillLook& look) {
    // The body is 2 px shorter than BTN_H and the lip adds them back, so the drawn button fills
    // the height that button_at() tests.
    const Rect r{x0 + cx - Angel::BTN_W / 2, top, Angel::BTN_W, Angel::BTN_H - 2};
    pill(c, font, r, label, look, 2, _pressed == which ? 2 : 0, qa);
  };
  if (deciding) {
    btn(0, Angel::BLESS_X, "TAKE IT", GOLD_PILL);
    btn(1, Angel::NO_X, "LEAVE IT", DARK_PILL);
  } else {
    // The same test as in gui_input(), so a YES drawn dark is one that does nothing when pressed.
    const bool can = A.coins() >= A.price();
    const std::string yes = fmt::format("YES {}", A.price());
    btn(0, Angel::BLESS_X, "", can ? GOLD_PILL : DARK_PILL);
    // The paw coin before the price.
    const int tw = kit::text_width(font, yes, 9);
    const Texture* paw = A.g.art->find_icon("paw");
    // Without the picture the width is 0 and the price is centred alone.
    const int iw = paw ? paw->width() + 2 : 0;
    const double lx = std::round(x0 + Angel::BLESS_X - (tw + iw) / 2.0);
    const double sink = _pressed == 0 ? 2 : 0;
    if (paw)
      c.texture(*paw, {lx, std::round(top + sink + 10 - paw->height() / 2.0)},
                {.modulate = kit::WHITE.alpha(qa * (can ? 1 : 0.5))});
    kit::text(c, font, yes, {lx + iw, top + sink + 13}, 9, (can ? kit::INK : kit::DIM).alpha(qa), kit::DARK, 0);
    btn(1, Angel::NO_X, "NO", DARK_PILL);
  }
  kit::text_centered(c, small, deciding ? "LEAVING IT COSTS NOTHING" : "PRICE +100 EACH TIME", q.x + q.w / 2,
                     q.y + q.h - 5, 5, kit::DIM.alpha(qa), {.dy = 0});
}

}  // namespace zint

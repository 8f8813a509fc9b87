/*
 * Draws the tab bar and the top bar and turns presses on them into signals. In both, gui_input()
 * stores the pressed target's name, captures the pointer and acts on a release over the same
 * target. process() advances the timers and paint() derives the moving positions from them; a
 * negative press or toast timer means that its animation isn't running. The rectangle methods
 * serve both hit tests and painting, and painting adds the entrance, rise and fall offsets on top.
 * Both classes start with _entry at 10, past the entrance, until play_enter() sets it to 0.
 */
#include "menus/menu_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "menus/menu_kit.h"

namespace zint {

using namespace menu;

namespace {

constexpr std::array<std::string_view, 9> CAT = {"#.....#", "##...##", "#######", "#######", "#.###.#",
                                                 "#######", "###.###", ".#####.", "..###.."};
// A cog: a thick ring round its hole, four broad teeth and four small ones.
constexpr std::array<std::string_view, 9> GEAR = {"...###...", ".#.###.#.", ".#######.", "###...###", "###...###",
                                                  "###...###", ".#######.", ".#.###.#.", "...###..."};
constexpr std::array<std::string_view, 5> X5 = {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};

const SlabLook STONE_SLAB{STONE_L, STONE_PALE, STONE_D, DARK};
const SlabLook STONE_HOVER{Color{0x6a, 0x61, 0x76}, Color{0x8a, 0x80, 0x9c}, STONE_D, DARK};

}  // namespace

// ================================================================ MenuTabs

MenuTabs::MenuTabs() : Control("MenuTabs") {}

// Home starts fully raised, so it doesn't rise again as the bar slides in. No signal is emitted,
// so the caller must tell the screens which tab is current, as MenuHall::show() does.
void MenuTabs::play_enter() {
  _entry = 0;
  current = "home";
  _raise = {0, 1, 0};
  _press = {-1, -1, -1};
  _pressed.clear();
}

int MenuTabs::index_of(std::string_view id) const {
  for (std::size_t i = 0; i < TABS.size(); ++i)
    if (TABS[i].id == id) return static_cast<int>(i);
  return -1;
}

Rect MenuTabs::tab_rect(int i) const {
  // The 24 px are two 8 px margins and two 4 px gaps: a 360 px bar gives 112 px tabs at x 8, 124
  // and 240. What the floor cuts off is added to the right margin.
  const double w = std::floor((size().x - 24) / 3);
  return {8 + i * (w + 4), 6, w, static_cast<double>(TAB_H)};
}

int MenuTabs::tab_at(Vec2 local) const {
  for (int i = 0; i < 3; ++i)
    if (tab_rect(i).contains(local)) return i;
  return -1;
}

// Picks the stage from the timers: a fresh press dips to -1, the current tab rises through
// back_out, and a leaving tab sinks by the square, so a _raise of 0.5 gives 0.75, rounded to 1. A
// tab still held takes off one more, which can bring the result to -2.
int MenuTabs::lift(int i) const {
  const auto k = static_cast<std::size_t>(i);
  int up;
  if (_press[k] >= 0 && _press[k] < PRESS_TIME) up = -1;
  else if (TABS[k].id == current) up = round_px(back_out(_raise[k]) * LIP);
  else up = round_px(_raise[k] * _raise[k] * LIP);
  if (!_pressed.empty() && _pressed == TABS[k].id) up -= 1;
  return up;
}

void MenuTabs::process(double dt) {
  if (!visible_in_tree()) return;
  dt = capped(dt);
  _entry += dt;
  if (dim > 0) _pressed.clear();  // a press made before a draw began is forgotten
  for (std::size_t i = 0; i < TABS.size(); ++i) {
    // The chosen tab first sits out PRESS_TIME, then rises; the others sink meanwhile from
    // whatever height they had.
    if (TABS[i].id == current) {
      if (_press[i] >= 0 && _press[i] < PRESS_TIME) _press[i] += dt;
      else _raise[i] = std::min(1.0, _raise[i] + dt / RISE_TIME);
    } else {
      _raise[i] = std::max(0.0, _raise[i] - dt / SINK_TIME);
    }
  }
}

bool MenuTabs::gui_input(const InputEvent& e, Vec2 local) {
  if (!primary(e) || !(e.is_press() || e.is_release())) return false;
  // Events are still taken under the veil, and a press held from before it is dropped.
  if (dim > 0) {
    _pressed.clear();
    return true;
  }
  const int at = tab_at(local);
  if (e.is_press()) {
    _pressed = at >= 0 ? std::string(TABS[static_cast<std::size_t>(at)].id) : std::string();
    if (at >= 0) capture_pointer();
    return true;
  }
  const std::string was = _pressed;
  _pressed.clear();
  if (at < 0 || was != TABS[static_cast<std::size_t>(at)].id || was == current) return true;
  // Set before the signal goes out, so a listener that reads current sees the new tab.
  current = was;
  _press[static_cast<std::size_t>(at)] = 0;
  tab_chosen.emit(was);
  return true;
}

void MenuTabs::paint(Canvas& c, double a) {
  const double k = clamp01((_entry - 0.2) / 0.32);
  const int off = round_px((1 - back_out(k)) * 80);
  c.push_transform();
  c.translate({0, static_cast<double>(off)});
  const double w = size().x;
  // The strip runs on below the screen, so the bar's overshoot shows no gap.
  c.fill_rect({0, 0, w, size().y + 100}, DARK.alpha(a));
  c.fill_rect({0, 0, w, 1}, STONE_EDGE.alpha(a));
  c.fill_rect({0, 1, w, 1}, MORTAR.alpha(a));
  for (int i = 0; i < 3; ++i) {
    const auto k3 = static_cast<std::size_t>(i);
    const Rect r = tab_rect(i);
    const int up = lift(i);
    const bool raised = _raise[k3] > 0 && up >= 0;
    const bool held = !_pressed.empty() && _pressed == TABS[k3].id;
    // With r.y = 6, a lift of 3 puts the face at 6, 0 puts it at 9 and -1 at 10; a lift of -2 is
    // drawn as -1.
    const int face_top = static_cast<int>(r.y) + LIP - std::max(up, -1);
    const Rect face{r.x, static_cast<double>(face_top), r.w, static_cast<double>(TAB_H - LIP)};
    if (raised) {
      kit::octo(c, {r.x - 1, face.y - 1, r.w + 2, r.y + TAB_H + 1 - (face.y - 1)}, 2, MORTAR.alpha(a));
      kit::octo(c, {r.x, face.y, r.w, r.y + TAB_H - face.y}, 2, GOLD_DEEP.alpha(a));
      kit::octo(c, face, 2, Color{0x5a, 0x43, 0x3a}.alpha(a));
      c.fill_rect({face.x + 2, face.y, face.w - 4, 1}, GOLD.alpha(a));
      c.fill_rect({face.x, face.y + 2, 1, face.h - 4}, Color{0x7a, 0x5c, 0x48}.alpha(a));
    } else {
      kit::octo(c, {r.x, r.y + LIP, r.w, TAB_H - LIP}, 2, (held ? STONE_D : MORTAR).alpha(a));
      c.fill_rect({r.x + 2, r.y + LIP, r.w - 4, 1}, DARK.alpha(a));
    }
    const double cx = r.x + r.w / 2;
    const Texture* icon = art ? art->find_icon(TABS[k3].icon) : nullptr;
    if (icon && !icon->empty()) {
      const double ia = raised ? 1.0 : 0.85;
      const Vec2 at{std::floor(cx - icon->width()), face.y + 6};
      c.texture(*icon, at, {.modulate = Color{255, 255, 255}.alpha(a * ia), .scale = 2.0});
    }
    if (font) {
      const Color col = raised ? BONE : (held ? DIM : STONE_PALE);
      text_centered(c, *font, TABS[k3].label, cx, face.y + 34, 9, col.alpha(a),
                    {.shadow = raised ? INK : DARK});
    }
  }
  c.pop_transform();
  if (dim > 0) c.fill_rect({0, 0, w, size().y}, DARK.alpha(0.85 * clamp01(dim) * a));
}

// ================================================================= MenuTop

MenuTop::MenuTop() : Control("MenuTop") {
  // MenuHall gives this control the full screen, so it claims just the points over a target and
  // leaves the rest to the screens below.
  hit_test = [this](Vec2 p) { return !target_at(p).empty(); };
}

int MenuTop::coins() const { return game ? jr::integer(game->save, "paw_coins", 0) : 0; }

void MenuTop::play_enter() {
  _entry = 0;
  _shown = coins();
}

// Replaces a toast that is up or falling and starts the rise afresh. The toast then stays until
// its close button is pressed, as no timer here ends it.
void MenuTop::show_toast(std::string_view title, std::string_view text) {
  _title = title;
  _text = text;
  _toast_t = 0;
  _fall_t = -1;
}

bool MenuTop::dot_shown() const { return !(signed_in && signed_in()); }

Vec2 MenuTop::toast_size() const {
  double tw = 0;
  if (font) tw = std::max<double>(bold_width(*font, _title, 9), text_width(*font, _text, 9));
  // The 40 px hold the 10 px before the text and the close button after it. Without a second line
  // the height drops from 34 to 23.
  return {std::min(size().x - 16, std::round(tw + 40)), _text.empty() ? 23.0 : 34.0};
}

Rect MenuTop::toast_rect() const {
  const Vec2 s = toast_size();
  return {std::round((size().x - s.x) / 2), size().y - (MenuTabs::BAR_H - 12) - s.y, s.x, s.y};
}

// The last 3 px of the toast are its lip, so the button is centred on the body: a height of 34
// gives a body of 31 and a top inset of 8.
Rect MenuTop::toast_x_rect() const {
  const Rect t = toast_rect();
  const double body_h = t.h - 3;
  return {t.x + t.w - 6 - 15, t.y + std::floor((body_h - 15) / 2), 15, 15};
}

// The two buttons stand 6 px apart and target_at() grows each by 3, so their hit areas meet
// without overlapping.
Rect MenuTop::gear_rect() const { return {size().x - 32, 8.0 + safe_top, 24, 25}; }
Rect MenuTop::account_rect() const { return {size().x - 62, 8.0 + safe_top, 24, 25}; }

// Sized from the running _shown rather than the saved count, so the box fits the digits while they
// change.
Rect MenuTop::purse_rect() const {
  const int n = round_px(_shown);
  const double w = std::max(36, 24 + (font ? bold_width(*font, std::to_string(n), 9) : 0));
  return {8, 8.0 + safe_top, w, 18};
}

namespace {
Rect grow(Rect r, double d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }
}  // namespace

std::string MenuTop::target_at(Vec2 p) const {
  if (grow(gear_rect(), 3).contains(p)) return "gear";
  if (grow(account_rect(), 3).contains(p)) return "account";
  // A falling toast is no longer a target. The close button is tested first because it lies inside
  // the toast; the toast's own name makes a tap on it count as taken, though nothing acts on it.
  if (_toast_t >= 0 && _fall_t < 0) {
    if (grow(toast_x_rect(), 4).contains(p)) return "toast_x";
    if (toast_rect().contains(p)) return "toast";
  }
  return "";
}

void MenuTop::process(double dt) {
  if (!visible_in_tree()) return;
  const double cd = capped(dt);
  if (_toast_t >= 0) _toast_t += cd;
  if (_fall_t >= 0) {
    _fall_t += cd;
    if (_fall_t > FALL) _toast_t = _fall_t = -1;
  }
  _entry += cd;
  const double want = coins();
  // Closes a share of the gap each frame: with raw(dt) at 1/60, a climb from 0 to 100 goes to 10,
  // then 19. The cap at 1 keeps a long frame from overshooting, and the snap below ends the
  // approach.
  _shown += (want - _shown) * std::min(1.0, 6 * raw(dt));
  if (std::fabs(want - _shown) < 1) _shown = want;
}

void MenuTop::gui_motion(Vec2 local, bool inside) {
  if (!inside && target_at(local).empty()) {
    _hover.clear();
    // A captured press survives leaving the button, so sliding back and releasing there still
    // works.
    if (!captured()) _pressed.clear();
    return;
  }
  _hover = target_at(local);
}

bool MenuTop::gui_input(const InputEvent& e, Vec2 local) {
  if (!primary(e) || !(e.is_press() || e.is_release())) return false;
  const std::string at = target_at(local);
  if (e.is_press()) {
    _pressed = at;
    if (!at.empty()) capture_pointer();
    return !at.empty();
  }
  const std::string was = _pressed;
  _pressed.clear();
  if (was.empty() || was != at) return true;
  if (at == "account") {
    Sound::play("ui_tap");
    account_pressed.emit();
  } else if (at == "gear") {
    Sound::play("ui_tap");
    settings_pressed.emit();
  } else if (at == "toast_x" && _toast_t >= 0 && _fall_t < 0) {
    Sound::play("ui_back");
    _fall_t = 0;
  }
  return true;
}

void MenuTop::button(Canvas& c, Rect r, std::string_view id, double a) {
  // A pressed button sinks just while the pointer is over it, and no button shows hover during a
  // press.
  const bool pressed = _pressed == id && _hover == id;
  const bool hovered = _hover == id && _pressed.empty();
  const int sink = pressed ? 2 : 0;
  const int rise = hovered ? 1 : 0;
  const Rect s{r.x, r.y - rise, r.w, r.h + rise};
  slab(c, s, 3 + rise, sink + 0, hovered ? STONE_HOVER : STONE_SLAB, a);
  const double fy = s.y + sink;
  const Vec2 g{std::floor(s.x + (s.w - 7) / 2), fy + 6};
  if (id == "account") {
    glyph(c, CAT, {g.x, g.y + 1}, DARK.alpha(a));
    glyph(c, CAT, g, CREAM.alpha(a));
    if (dot_shown()) {
      const Vec2 d{r.x + r.w - 3, r.y - 2 + sink - rise};
      c.fill_rect({d.x - 1, d.y, 5, 3}, DARK.alpha(a));
      c.fill_rect({d.x, d.y - 1, 3, 5}, DARK.alpha(a));
      c.fill_rect({d.x, d.y, 3, 3}, CANDLE.alpha(a));
      c.fill_rect({d.x, d.y, 1, 1}, GOLD_LIGHT.alpha(a));
    }
  } else {
    const Vec2 at{g.x - 1, g.y};  // 9 wide where the cat is 7
    glyph(c, GEAR, {at.x, at.y + 1}, DARK.alpha(a));
    glyph(c, GEAR, at, BONE.alpha(a));
    // The lit top-left of the ring, the hole's shaded far side.
    c.fill_rect({at.x + 1, at.y + 2, 2, 1}, CREAM.alpha(a));
    c.fill_rect({at.x + 3, at.y + 6, 3, 1}, DIM.alpha(a));
    c.fill_rect({at.x + 6, at.y + 3, 1, 3}, DIM.alpha(a));
  }
}

void MenuTop::paint(Canvas& c, double a) {
  // Runs from 0.6 to 0.92 s of the entrance. The offset is added to the drawing alone; the hit
  // rectangles stay at their rest places.
  const double away = 1 - back_out(clamp01((_entry - 0.6) / 0.32));
  // Purse.
  {
    const Rect p = purse_rect();
    const Rect r{p.x - round_px(away * 120), p.y, p.w, p.h};
    kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, 4, DARK.alpha(a));
    kit::octo(c, r, 3, STONE_D.alpha(a));
    c.fill_rect({r.x + 3, r.y, r.w - 6, 1}, STONE_EDGE.alpha(a));
    c.fill_rect({r.x + 3, r.y + r.h - 1, r.w - 6, 1}, MORTAR.alpha(a));
    const Texture* paw = art ? art->find_icon("paw") : nullptr;
    if (paw && !paw->empty())
      c.texture(*paw, {r.x + 5, r.y + std::floor((r.h - paw->height()) / 2)},
                {.modulate = Color{255, 255, 255}.alpha(a)});
    if (font) {
      const std::string n = std::to_string(round_px(_shown));
      bold_text(c, *font, n, {r.x + 17, r.y + 13}, 9, DARK.alpha(a));
      bold_text(c, *font, n, {r.x + 17, r.y + 12}, 9, GOLD_LIGHT.alpha(a));
    }
  }
  // Buttons.
  const double bx = round_px(away * 60);
  {
    Rect g = gear_rect();
    g.x += bx;
    Rect ac = account_rect();
    ac.x += bx;
    button(c, ac, "account", a);
    button(c, g, "gear", a);
  }
  // Toast.
  if (_toast_t >= 0 && font) {
    const Rect t = toast_rect();
    const double h24 = t.h + 24;
    double dy = (1 - back_out(_toast_t / RISE)) * std::round(h24);
    if (_fall_t >= 0) {
      const double f = clamp01(_fall_t / FALL);
      // The square makes the fall speed up: a 34 px toast has h24 = 58 and is 14.5 px down at the
      // halfway time.
      dy = f * f * h24;
    }
    const Rect r{t.x, std::round(t.y + dy), t.w, t.h};
    push_local_clip(c, {r.x, r.y - 2, r.w, r.h + 4});
    kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, 3, DARK.alpha(a));
    kit::octo(c, r, 2, GOLD_DEEP.alpha(a));
    const Rect body{r.x, r.y, r.w, r.h - 3};
    kit::octo(c, body, 2, STONE_LIP.alpha(a));
    c.fill_rect({body.x + 2, body.y, body.w - 4, 1}, GOLD.alpha(a));
    const double tx = body.x + 10;
    // A long text stops at the close button.
    push_local_clip(c, {body.x + 2, body.y, body.w - 29, body.h});
    bold_text(c, *font, _title, {tx, body.y + 12}, 9, DARK.alpha(a));
    bold_text(c, *font, _title, {tx, body.y + 11}, 9, GOLD_LIGHT.alpha(a));
    if (!_text.empty()) {
      c.text(*font, _text, {tx, body.y + 23}, 9, DARK.alpha(a));
      c.text(*font, _text, {tx, body.y + 22}, 9, BONE.alpha(a));
    }
    // Ends the inner text clip, so the close button is drawn under the toast's own clip alone.
    c.pop_clip();
    Rect x = toast_x_rect();
    x.y += std::round(dy);
    const bool held = _pressed == "toast_x" && _hover == "toast_x";
    const bool hov = _hover == "toast_x" && _pressed.empty();
    x.y += held ? 1 : (hov ? -1 : 0);
    c.fill_rect(x, (hov ? STONE_L : STONE_D).alpha(a));
    c.fill_rect({x.x, x.y + x.h, x.w, 1}, DARK.alpha(a));
    glyph(c, X5, {x.x + 5, x.y + 5}, (hov ? BONE : DIM).alpha(a));
    c.pop_clip();
  }
}

}  // namespace zint

/*
 * Draws a modal panel with two mute switches inside it, and turns pointer and Cancel input into
 * mute flips or a close. The panel keeps one running clock; open() and close() stamp times on it,
 * and the veil, rise and fade are worked out from those stamps. The mute state is read from Sound
 * whenever a switch is painted or flipped, so no copy can fall out of step. The panel hides itself
 * in process() once the fade has run, so it must keep being processed after close().
 */
#include "menus/settings_panel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/gfx/canvas.h"
#include "game/sound.h"
#include "menus/menu_kit.h"

namespace zint {

using namespace menu;

namespace {

constexpr std::array<std::string_view, 7> SPEAKER = {"...#.....", "..##..#..", "####.#.#.", "####.#.#.",
                                                     "####.#.#.", "..##..#..", "...#....."};
constexpr std::array<std::string_view, 7> SPEAKER_OFF = {"...#.....", "..##.....", "####.#.#.", "####..#..",
                                                         "####.#.#.", "..##.....", "...#....."};
constexpr std::array<std::string_view, 7> NOTE = {"..####", "..#..#", "..#..#", "..#..#", "###.##", "###.##",
                                                  "###..."};
constexpr std::array<std::string_view, 7> NOTE_OFF = {"..##.#", "..#...", "......", "..#..#", "###.##",
                                                      "###.##", ".##..."};
constexpr std::array<std::string_view, 5> X5 = {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};

Rect grow(Rect r, double d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }

}  // namespace

// ============================================================ SoundToggles

SoundToggles::SoundToggles() : Control("SoundToggles") {}

// The halves are split by a 6 px gap, and the right one takes what rounding leaves: at width 180
// both are 87 wide with music starting at 93, at 181 music gets 88. A kind other than "sfx" yields
// the music half.
Rect SoundToggles::half(std::string_view kind) const {
  const double lw = std::floor((size().x - 6) / 2);
  if (kind == "sfx") return {0, 0, lw, static_cast<double>(H)};
  return {lw + 6, 0, size().x - lw - 6, static_cast<double>(H)};
}

// Each half reaches 2 px past its drawing, which still leaves 2 px of the gap, 89 to 91 at width
// 180, where the answer is empty.
std::string SoundToggles::kind_at(Vec2 p) const {
  if (grow(half("sfx"), 2).contains(p)) return "sfx";
  if (grow(half("music"), 2).contains(p)) return "music";
  return "";
}

void SoundToggles::gui_motion(Vec2 local, bool inside) {
  if (!inside) {
    _hover.clear();
    // A captured press outlives leaving the control, so dragging out and back onto the same half
    // can still complete it.
    if (!captured()) _pressed.clear();
    return;
  }
  _hover = kind_at(local);
}

bool SoundToggles::gui_input(const InputEvent& e, Vec2 local) {
  if (!primary(e) || !(e.is_press() || e.is_release())) return false;
  const std::string at = kind_at(local);
  if (e.is_press()) {
    // A press in the gap is stored as empty and still captured, so its release flips nothing.
    _pressed = at;
    capture_pointer();
    return true;
  }
  const std::string was = _pressed;
  _pressed.clear();
  // Press and release must name the same half; sliding off before letting go cancels.
  if (!was.empty() && was == at) {
    Sound::set_muted(was, !Sound::muted(was));
    Sound::play("ui_tap");
  }
  return true;
}

void SoundToggles::paint_half(Canvas& c, std::string_view kind, double a) {
  const Rect r = half(kind);
  const bool on = !Sound::muted(kind);
  const bool sfx = kind == "sfx";
  Rect face;
  if (on) {
    const bool held = _pressed == kind && _hover == kind;
    const bool hov = _hover == kind && _pressed.empty();
    const double dy = held ? 2 : (hov ? -1 : 0);
    // The outline's top follows dy while its foot stays put: the offsets cancel at r.y + 25.
    kit::octo(c, {r.x - 1, r.y - 1 + dy, r.w + 2, r.h + 2 - dy}, 3, DARK.alpha(a));
    kit::octo(c, {r.x, r.y + 3 + dy, r.w, 21}, 2, Color{0x2a, 0x1a, 0x3a}.alpha(a));
    face = {r.x, r.y + dy, r.w, 21};
    kit::octo(c, face, 2, VIOLET.alpha(a));
    kit::octo(c, {face.x + 1, face.y + 1, face.w - 2, face.h - 2}, 1, Color{0x8a, 0x58, 0xab}.alpha(a));
    c.fill_rect({face.x + 2, face.y, face.w - 4, 1}, LILAC.alpha(a));
    c.fill_rect({face.x + 2, face.y + 1, face.w - 4, 1}, Color{0xa4, 0x7c, 0xc4}.alpha(a));
  } else {
    kit::octo(c, {r.x - 1, r.y + 1, r.w + 2, r.h}, 3, DARK.alpha(a));
    face = {r.x, r.y + 2, r.w, 20};
    kit::octo(c, face, 2, STONE_D.alpha(a));
    c.fill_rect({face.x + 2, face.y, face.w - 4, 1}, STONE_EDGE.alpha(a));
  }
  const Color ink = on ? BONE : Color{0x6a, 0x61, 0x76};
  const std::string label = std::string(sfx ? "SFX" : "MUSIC") + (on ? " ON" : " OFF");
  GlyphRows g = sfx ? GlyphRows(on ? SPEAKER : SPEAKER_OFF) : GlyphRows(on ? NOTE : NOTE_OFF);
  const int gw = static_cast<int>(g[0].size());
  const int tw = font ? font->line_width(label, 9) : 0;
  const double x = std::floor(face.x + (face.w - (gw + 5 + tw)) / 2);
  const double gy = std::floor(face.y + (face.h - 7) / 2);
  glyph(c, g, {x, gy + 1}, DARK.alpha(a));
  glyph(c, g, {x, gy}, ink.alpha(a));
  if (!on && sfx) {
    for (int i = 0; i < 7; ++i) c.fill_rect({x + 1 + i, gy + i, 1, 1}, BLOOD.alpha(a));
  }
  if (font) {
    c.text(*font, label, {x + gw + 5, gy + 8}, 9, DARK.alpha(a));
    c.text(*font, label, {x + gw + 5, gy + 7}, 9, ink.alpha(a));
  }
}

void SoundToggles::paint(Canvas& c, double a) {
  paint_half(c, "sfx", a);
  paint_half(c, "music", a);
}

// =========================================================== SettingsPanel

SettingsPanel::SettingsPanel() : Control("SettingsPanel") { set_visible(false); }

void SettingsPanel::enter_tree() {
  Control::enter_tree();
  // A second entry into the tree keeps the pair already built; the tree owns it and _toggles only
  // points to it.
  if (_toggles) return;
  _toggles = add_child(std::make_unique<SoundToggles>());
  _toggles->font = font;
}

void SettingsPanel::open() {
  set_visible(true);
  // Reopening during a fade cancels the close and plays the rise again from the start.
  _closing = -1;
  _opened = _clock;
  _over_close = false;
}

void SettingsPanel::close() {
  // A second close during the fade is ignored, so neither the fade nor the sound starts over.
  if (!visible() || _closing >= 0) return;
  _closing = _clock;
  Sound::play("ui_back");
}

Rect SettingsPanel::panel_rect() const {
  const double k = clamp01((_clock - _opened) / RISE);
  // Cubic ease-out over RISE: the panel starts 30 px low, and halfway through u is 0.5, leaving
  // 0.125 * 30, rounded to 4 px. A strip of BAR_H at the foot is left out of the centring.
  const double u = 1 - k;
  const double x = std::floor((size().x - PW) / 2);
  const double y = std::floor((size().y - BAR_H - H) / 2) + std::round(u * u * u * 30);
  return {x, y, static_cast<double>(PW), static_cast<double>(H)};
}

Rect SettingsPanel::close_rect() const {
  const Rect p = panel_rect();
  return {p.x + p.w - 25, p.y + 2, 23, 23};
}

void SettingsPanel::place_children() {
  if (!_toggles) return;
  const Rect p = panel_rect();
  fit_child(*_toggles, {p.x + PAD, p.y + 58, static_cast<double>(PW - 2 * PAD), 26});
}

void SettingsPanel::process(double dt) {
  _clock += raw(dt);
  if (!visible()) return;
  if (_closing >= 0 && _clock - _closing > FADE) {
    set_visible(false);
    _closing = -1;
  }
  if (_toggles) {
    // Passed down each frame, so a font given to the panel after the toggles were built still
    // reaches them.
    _toggles->font = font;
    // Hidden as soon as the close starts, since paint() then draws nothing but the veil.
    _toggles->set_visible(_closing < 0);
  }
}

void SettingsPanel::gui_motion(Vec2 local, bool inside) { _over_close = inside && close_rect().contains(local); }

bool SettingsPanel::gui_input(const InputEvent& e, Vec2 local) {
  // Every pointer event the toggles leave is the panel's.
  if (e.is_release() && primary(e) && _closing < 0) {
    // The release alone decides: on the close square or outside the panel it closes, elsewhere
    // inside it does nothing.
    if (close_rect().contains(local) || !panel_rect().contains(local)) close();
  }
  return true;
}

bool SettingsPanel::unhandled_input(const InputEvent& e) {
  if (!visible_in_tree() || ui_action(e) != UiAction::Cancel) return false;
  // Cancel is consumed during the fade as well, when close() itself does nothing.
  close();
  return true;
}

void SettingsPanel::paint(Canvas& c, double a) {
  const double v = _closing >= 0 ? 1 - clamp01((_clock - _closing) / FADE) : std::min(1.0, (_clock - _opened) / VEIL_IN);
  c.fill_rect({0, 0, size().x, size().y}, DARK.alpha(0.72 * clamp01(v) * a));
  if (_closing >= 0) return;
  const Rect p = panel_rect();
  kit::octo(c, {p.x, p.y + 3, p.w, p.h}, 4, Color{0, 0, 0}.alpha(0.5 * a));
  kit::octo(c, {p.x - 1, p.y - 1, p.w + 2, p.h + 2}, 5, DARK.alpha(a));
  kit::octo(c, p, 4, STONE_L.alpha(a));
  kit::octo(c, {p.x + 2, p.y + 2, p.w - 4, p.h - 4}, 3, STONE_D.alpha(a));
  c.fill_rect({p.x + 4, p.y, p.w - 8, 1}, STONE_PALE.alpha(a));
  c.fill_rect({p.x + 4, p.y + 2, p.w - 8, 1}, STONE_LIP.alpha(a));
  if (font) {
    const double tx = std::floor(p.x + (p.w - font->line_width("SETTINGS", 18)) / 2);
    c.text(*font, "SETTINGS", {tx, p.y + 34}, 18, DARK.alpha(a));
    c.text(*font, "SETTINGS", {tx, p.y + 32}, 18, GOLD.alpha(a));
  }
  if (small) c.text(*small, "SOUND", {p.x + PAD, p.y + 50}, 5, DIM.alpha(a));
  const Rect cb = close_rect();
  const Rect box{cb.x + 4, cb.y + 4, 15, 15};
  if (_over_close) {
    c.fill_rect(box, STONE_L.alpha(a));
    c.fill_rect({box.x, box.y, box.w, 1}, STONE_PALE.alpha(a));
  } else {
    c.fill_rect(box, MORTAR.alpha(a));
    c.fill_rect({box.x, box.y, box.w, 1}, DARK.alpha(a));
  }
  glyph(c, X5, {box.x + 5, box.y + 5}, (_over_close ? BONE : DIM).alpha(a));
}

}  // namespace zint

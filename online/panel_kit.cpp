/*
 * Fits text to the bitmap fonts and draws the panels' parts on a canvas. Buttons and the close box
 * enter their rectangle in the tap model and ask it for hover or press state in the same call, so
 * drawing a control is also what makes it tappable. Each colour's alpha is multiplied by the
 * painter's fade, which lets a whole panel fade together. The text methods place their glyphs by
 * baseline and draw nothing while their font is null.
 */
#include "online/panel_kit.h"

#include <cmath>

#include "engine/gfx/canvas.h"
#include "kit/draw.h"
#include "menus/menu_kit.h"

namespace zint::panel {

using namespace menu;

const Look GOLD{menu::GOLD, GOLD_LIGHT, GOLD_DEEP, INK};
const Look PURPLE{VIOLET, LILAC, PLUM, WHITE};
const Look GREEN{Color{0x4f, 0x9a, 0x4a}, LEAF, Color{0x2c, 0x5a, 0x2e}, WHITE};
const Look RED{BLOOD, CORAL, WINE, WHITE};
const Look STONE{STONE_L, STONE_PALE, STONE_DEEP, BONE};
const Look GREY{STONE_EDGE, STONE_L, STONE_DEEP, DIM};

std::vector<std::string> wrap(const BitmapFont& f, std::string_view text, double width, int size) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    // Only trailing spaces were left; stopping here keeps an empty word off the last line.
    if (i >= text.size()) break;
    std::size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    const std::string word(text.substr(i, j - i));
    const std::string joined = line.empty() ? word : line + " " + word;
    // The empty-line test accepts a word of any width; without it an overlong first word would
    // push an empty line ahead of itself.
    if (line.empty() || f.line_width(joined, size) <= width) {
      line = joined;
    } else {
      lines.push_back(line);
      line = word;
    }
    i = j;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string shorten(const BitmapFont& f, std::string_view text, double width, int size) {
  if (f.line_width(text, size) <= width) return std::string(text);
  // For an empty text size() - 1 wraps to the largest value, and n < text.size() ends the loop at
  // once. For "abcdefghij", n = 7 gives a head of 4 and a tail of 3: "abcd..hij".
  for (std::size_t n = text.size() - 1; n >= 4 && n < text.size(); --n) {
    const std::size_t head = (n + 1) / 2;
    const std::string s =
        std::string(text.substr(0, head)) + ".." + std::string(text.substr(text.size() - (n - head)));
    if (f.line_width(s, size) <= width) return s;
  }
  return std::string(text.substr(0, 4)) + "..";
}

std::string shown(std::string_view text, std::size_t cap) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < cap;) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes a UTF-8 character takes; a stray continuation byte or an
    // invalid lead counts as one.
    std::size_t len = b < 0x80             ? 1
                      : (b & 0xE0) == 0xC0 ? 2
                      : (b & 0xF0) == 0xE0 ? 3
                      : (b & 0xF8) == 0xF0 ? 4
                                           : 1;
    if (b < 0x20 || b == 0x7F) {
      ++i;  // a control character: nothing
      continue;
    }
    // One "?" stands for a whole character, not for each byte: C3 A9 followed by "a" gives "?a"
    // and uses two of the cap.
    out.push_back(b < 0x80 ? static_cast<char>(b) : '?');
    ++chars;
    i += len;
    while (len > 1 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

void Painter::veil(Vec2 size, double k) { c.fill_rect({0, 0, size.x, size.y}, DARK.alpha(0.72 * k * a)); }

void Painter::frame(Rect p) {
  // Painted from back to front: the shadow 3 px lower, a dark outline 1 px larger, the light rim,
  // then the inset face. Another order would cover the rim.
  kit::octo(c, {p.x, p.y + 3, p.w, p.h}, 4, Color{0, 0, 0}.alpha(0.5 * a));
  kit::octo(c, {p.x - 1, p.y - 1, p.w + 2, p.h + 2}, 5, DARK.alpha(a));
  kit::octo(c, p, 4, STONE_L.alpha(a));
  kit::octo(c, {p.x + 2, p.y + 2, p.w - 4, p.h - 4}, 3, STONE_D.alpha(a));
  c.fill_rect({p.x + 4, p.y, p.w - 8, 1}, STONE_PALE.alpha(a));
  c.fill_rect({p.x + 4, p.y + 2, p.w - 8, 1}, STONE_LIP.alpha(a));
}

void Painter::title(std::string_view s, double cx, double y, Color col) {
  if (!fonts.font) return;
  const double x = std::floor(cx - fonts.font->line_width(s, 18) / 2.0);
  const double base = y + fonts.font->baseline() * fonts.font->scale_for(18);
  c.text(*fonts.font, s, {x, base + 2}, 18, DARK.alpha(a));
  c.text(*fonts.font, s, {x, base}, 18, col.alpha(a));
}

void Painter::close(Rect r, std::string_view id) {
  taps.add(std::string(id), r);
  const bool over = taps.hover() == id;
  const Rect box{r.x + 4, r.y + 4, 15, 15};
  c.fill_rect(box, (over ? STONE_L : MORTAR).alpha(a));
  c.fill_rect({box.x, box.y, box.w, 1}, (over ? STONE_PALE : DARK).alpha(a));
  glyph({"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}, {box.x + 5, box.y + 5}, over ? BONE : DIM);
}

void Painter::button(std::string_view id, Rect r, std::string_view label, const Look& look) {
  // The target is the full rectangle, not the moving face, so it stays put while the button sinks
  // or rises.
  taps.add(std::string(id), r);
  const bool down = taps.pressed(id), over = taps.hover() == id;
  const int sink = down ? 2 : 0, rise = !down && over ? 1 : 0;
  // With r.h = 20 the face is 17 px high and the lip ends at r.y + 20, so 3 px of lip show at
  // rest, 4 under the pointer and 1 while pressed.
  const Rect face{r.x, r.y + sink - rise, r.w, r.h - 3};
  kit::octo(c, {r.x, r.y + 1, r.w, r.h - 1}, 2, look.lip.alpha(a));
  kit::octo(c, face, 2, look.face.alpha(a));
  c.fill_rect({face.x + 2, face.y, face.w - 4, 1}, look.light.alpha(a));
  if (fonts.font && !label.empty()) {
    const double w = bold_width(*fonts.font, label, 9);
    // Centres text 7 px high and steps down to its baseline: a 17 px face puts it floor(10 / 2) +
    // 7 = 12 px below the face's top.
    const double base = face.y + std::floor((face.h - 7) / 2) + 7;
    bold_text(c, *fonts.font, label, {std::floor(face.x + (face.w - w) / 2), base}, 9, look.text.alpha(a));
  }
}

void Painter::text(std::string_view s, Vec2 at, Color col, bool bold) {
  if (!fonts.font) return;
  const Vec2 base{at.x, at.y + 7};
  if (bold)
    bold_text(c, *fonts.font, s, base, 9, col.alpha(a));
  else
    c.text(*fonts.font, s, base, 9, col.alpha(a));
}

void Painter::small(std::string_view s, Vec2 at, Color col) {
  if (fonts.small) c.text(*fonts.small, s, {at.x, at.y + 5}, 5, col.alpha(a));
}

void Painter::centred(std::string_view s, double cx, double y, Color col, bool bold) {
  if (!fonts.font) return;
  // Bold text has to be measured as bold, or it would sit right of the centre.
  const double w = bold ? bold_width(*fonts.font, s, 9) : fonts.font->line_width(s, 9);
  text(s, {std::floor(cx - w / 2), y}, col, bold);
}

double Painter::paragraph(const std::vector<std::string>& lines, double x, double y, Color col, bool centre,
                          double width) {
  // The width only matters when centring. No lines return y unchanged; three lines from y = 20
  // return 53, where the caller can go on.
  for (const std::string& l : lines) {
    if (centre)
      centred(l, x + width / 2, y, col);
    else
      text(l, {x, y}, col);
    y += 11;
  }
  return y;
}

void Painter::glyph(std::initializer_list<std::string_view> rows, Vec2 at, Color col) {
  double y = at.y;
  for (std::string_view r : rows) {
    for (std::size_t x = 0; x < r.size(); ++x)
      if (r[x] == '#') c.fill_rect({at.x + static_cast<double>(x), y, 1, 1}, col.alpha(a));
    ++y;
  }
}

}  // namespace zint::panel

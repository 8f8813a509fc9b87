#pragma once
// What the account and developer panels draw with: the veil, the stone
// frame, titles, the close button, slab buttons and chips that register
// themselves as tap targets, and the text shaping both need (greedy word
// wrap, middle shortening, text cleaned for the bitmap fonts).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/ui/tap_targets.h"

namespace zint {

class Canvas;

namespace panel {

// Lines of `text` wrapped greedily at spaces to `width` px at `size`; a word
// wider than the line stays whole on a line of its own.
std::vector<std::string> wrap(const BitmapFont& f, std::string_view text, double width, int size);
// `text` when it fits, else its first ceil(n/2) and last n - ceil(n/2)
// characters around "..", for the longest n (from one below the length down
// to 4) that fits; "abcd.." when none does.
std::string shorten(const BitmapFont& f, std::string_view text, double width, int size);
// Outside text for the bitmap fonts: control characters dropped, every
// character outside printable ASCII shown as "?", at most `cap` characters.
std::string shown(std::string_view text, std::size_t cap);

struct Fonts {
  const BitmapFont* font = nullptr;   // 9 and 18 px
  const BitmapFont* small = nullptr;  // 5 px
};

// A slab button's colours.
struct Look {
  Color face, light, lip, text;
};
extern const Look GOLD, PURPLE, GREEN, RED, STONE, GREY;

// One panel's drawing context: the canvas, the fonts, the tap model (targets
// are registered as they are drawn) and the fade.
struct Painter {
  Canvas& c;
  Fonts fonts;
  TapTargets& taps;
  double a = 1.0;

  void veil(Vec2 size, double k);
  void frame(Rect r);
  // Title centred on cx with its top at y, 18 px, a dark drop shadow.
  void title(std::string_view text, double cx, double y, Color col);
  void close(Rect r, std::string_view id = "close");
  // A slab button: its face sinks 2 px while pressed and rises 1 px under the pointer.
  void button(std::string_view id, Rect r, std::string_view label, const Look& look);
  // Text at 9 px (bold draws each glyph twice, 1 px apart).
  void text(std::string_view s, Vec2 top_left, Color col, bool bold = false);
  void small(std::string_view s, Vec2 top_left, Color col);
  void centred(std::string_view s, double cx, double y, Color col, bool bold = false);
  // Lines at 11 px a line from `y`; returns the y under the last.
  double paragraph(const std::vector<std::string>& lines, double x, double y, Color col, bool centre = false,
                   double width = 0);
  // A tick, an X, a play triangle, a cat head... drawn from rows of '#'.
  void glyph(std::initializer_list<std::string_view> rows, Vec2 at, Color col);
};

}  // namespace panel
}  // namespace zint

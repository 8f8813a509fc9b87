#pragma once
// The interface's drawing kit, shared by the HUD, the overlays and the menu
// hall: glyph bitmaps, stars, cut-corner blocks, framed boxes, discs, glows,
// raised slabs, shadowed, centred and bold text, the level badges' digits and
// a cache for steady texts. Everything is whole pixels, lit from the top left;
// the easings are engine/ui/tween.h's.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/texture.h"
#include "kit/palette.h"

namespace zint {

class Canvas;

using GlyphRows = std::span<const std::string_view>;

namespace kit {

// '#'/'.' glyphs drawn at 1 px a pixel.
namespace glyphs {
inline constexpr std::array<std::string_view, 9> STAR = {"....#....", "...###...", "...###...",
                                                         "#########", ".#######.", "..#####..",
                                                         "..#####..", ".###.###.", ".##...##."};
inline constexpr std::array<std::string_view, 6> SKULL = {"#####", "#####", "#.#.#",
                                                          "#####", ".###.", ".#.#."};
inline constexpr std::array<std::string_view, 9> BIG_SKULL = {
    "#.....#", "##...##", ".#####.", "#######", "#######", "##.#.##", "#######", ".#####.", ".#.#.#."};
inline constexpr std::array<std::string_view, 4> CHEST5 = {".###.", "#####", "#.#.#", "#####"};
inline constexpr std::array<std::string_view, 4> SKULL5 = {"#####", "#.#.#", "#####", ".#.#."};
inline constexpr std::array<std::string_view, 5> CROSS = {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};
inline constexpr std::array<std::string_view, 5> CHECK = {"....#", "...##", "#.##.", "###..", ".#..."};
inline constexpr std::array<std::string_view, 5> PAW = {"#.#.#", ".....", ".###.", "#####", ".###."};
inline constexpr std::array<std::string_view, 7> SUN = {"...#...", ".#...#.", "..###..", "#.###.#",
                                                        "..###..", ".#...#.", "...#..."};
inline constexpr std::array<std::string_view, 5> PAUSE = {"##.##", "##.##", "##.##", "##.##", "##.##"};
inline constexpr std::array<std::string_view, 5> PLUS = {"..#..", "..#..", "#####", "..#..", "..#.."};
}  // namespace glyphs

// Any glyph at 1 px a pixel; the shadowed form puts a dark copy 1 px below.
void glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col);
void shadowed_glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col);

// How a mission star is drawn: a glow around it (0..1), cracked (a star
// lost), and its opacity.
struct StarLook {
  double glow = 0;
  bool crack = false;
  double alpha = 1;
};
// The 9 x 9 star at top-left `at`, each pixel an s x s square; kind "gold",
// "pending" or anything else for empty.
void star(Canvas& c, Vec2 at, int s, std::string_view kind, const StarLook& look = {});

// A filled rectangle with its corners cut in `cut` one-pixel steps.
void octo(Canvas& c, Rect r, int cut, Color col);
// A filled rectangle with a 1 px edge whose corner pixels stay empty.
void frame(Canvas& c, Rect r, Color edge, Color fill);

// A raised slab: a face over a lip `lip` px tall; `sink` lowers the face
// onto the lip (0 raised, lip fully sunk).
struct SlabLook {
  Color face, face_light, lip, outline;
};
void slab(Canvas& c, Rect r, int lip, int sink, const SlabLook& look, double alpha);

// A one-pixel circle outline about a whole-pixel centre (midpoint circle).
void ring(Canvas& c, Vec2 center, double radius, Color col);
// A filled disc about a whole-pixel centre: row y reaches
// floor(sqrt(r^2 - y^2 + 1/4)) px to either side (a whole radius has a
// one-pixel top and bottom row).
void disc(Canvas& c, Vec2 center, double radius, Color col);

// A clip given in the canvas's current local coordinates (translations only).
void push_local_clip(Canvas& c, Rect r);

// Text at baseline `at`, over a shadow `dy` px below (none when the shadow is clear).
void text(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
          Color shadow = DARK, int dy = 1);
int text_width(const BitmapFont& f, std::string_view s, int size);
// Bold text: each glyph twice, the copy 1 px right, the pen advancing 1 px more.
int bold_width(const BitmapFont& f, std::string_view s, int size);
void bold_text(Canvas& c, const BitmapFont& f, std::string_view s, Vec2 baseline, int size, Color col);
// How centred text is set: bold or plain, over a copy in `shadow` `dy` px
// lower (none when dy is 0 or the shadow clear).
struct CenteredText {
  bool bold = false;
  int dy = 1;
  Color shadow = DARK;
};
// Text centred on column cx at baseline y.
void text_centered(Canvas& c, const BitmapFont& f, std::string_view s, double cx, double y, int size,
                   Color col, const CenteredText& o = {});

// One line of shadowed text kept as a picture while it stays the same, so
// the HUD's steady texts cost a blit a frame instead of a pixel each. A
// colour's alpha fades the picture and does not make a new one.
class TextCache {
 public:
  void draw(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
            Color shadow = DARK, int dy = 1);
  int renders() const { return _renders; }

 private:
  const BitmapFont* _font = nullptr;
  std::string _s;
  int _size = 0, _dy = 0, _renders = 0;
  Color _col, _shadow;
  Texture _tex;
  double _top = 0;
};

// The 3 x 5 digits of the level badges, the same hand as the damage numbers.
namespace digits {
// Skips anything but the ten digits and "E": a badge never fails to draw.
void draw(Canvas& c, std::string_view text, Vec2 at, Color col);
// The width `draw` covers: 4 px a character less the last gap.
int width(std::string_view text);
const std::array<std::string_view, 5>* glyph(char ch);
}  // namespace digits

}  // namespace kit
}  // namespace zint

#pragma once
// The UI's drawing vocabulary: the palette, the glyph bitmaps, stars, cut
// corner blocks, framed boxes, shadowed text and the easings every screen
// shares. Everything is whole pixels, lit from the top left.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/texture.h"

namespace zint {

class Canvas;

using GlyphRows = std::span<const std::string_view>;

// How a mission star is drawn: a glow around it (0..1), cracked (a star
// lost), and its opacity.
struct StarLook {
  double glow = 0;
  bool crack = false;
  double alpha = 1;
};

class MissionDraw {
 public:
  static constexpr Color DARK{0x0b, 0x08, 0x10};
  static constexpr Color GOLD{0xd9, 0xa0, 0x3a};
  static constexpr Color GOLD_LIGHT{0xfd, 0xe6, 0x8a};
  static constexpr Color GOLD_DEEP{0xa9, 0x72, 0x1b};
  static constexpr Color CANDLE{0xf4, 0xb6, 0x3a};
  static constexpr Color BONE{0xeb, 0xe0, 0xc9};
  static constexpr Color DIM{0xa8, 0x9c, 0x86};
  static constexpr Color BLOOD{0xd0, 0x50, 0x4a};
  static constexpr Color STONE_EDGE{0x4a, 0x40, 0x5a};

  static constexpr std::array<std::string_view, 9> STAR = {
      "....#....", "...###...", "...###...", "#########", ".#######.",
      "..#####..", "..#####..", ".###.###.", ".##...##."};
  static constexpr std::array<std::string_view, 6> SKULL = {"#####", "#####", "#.#.#",
                                                            "#####", ".###.", ".#.#."};
  static constexpr std::array<std::string_view, 9> BIG_SKULL = {
      "#.....#", "##...##", ".#####.", "#######", "#######", "##.#.##", "#######", ".#####.", ".#.#.#."};

  // The 9 x 9 star at top-left `at`, each pixel an s x s square; kind "gold",
  // "pending" or anything else for empty.
  static void star(Canvas& c, Vec2 at, int s, std::string_view kind, const StarLook& look = {});
  // Any '#'/'.' glyph at 1 px per pixel, over an optional dark drop shadow.
  static void glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col, bool shadow = true);
  // A filled rectangle with its corners cut in `cut` one-pixel steps.
  static void octo(Canvas& c, Rect r, int cut, Color col);
  // A filled rectangle with a 1 px edge whose corner pixels stay empty.
  static void frame(Canvas& c, Rect r, Color edge, Color fill);
  // Text at baseline `at`, over a shadow `dy` px below (none when the shadow is clear).
  static void text(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
                   Color shadow = DARK, int dy = 1);

  static double back_out(double k);
  static double ease_out(double k);

  // One-pixel circle outline and filled disc about a whole-pixel centre.
  static void ring(Canvas& c, Vec2 center, double radius, Color col);
  static void disc(Canvas& c, Vec2 center, double radius, Color col);
};

// One line of shadowed text kept as a picture while it stays the same, so
// the HUD's steady texts cost a blit a frame instead of a pixel each. A
// colour's alpha fades the picture and does not make a new one.
class TextCache {
 public:
  void draw(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
            Color shadow = MissionDraw::DARK, int dy = 1);
  int renders() const { return _renders; }

 private:
  const BitmapFont* _font = nullptr;
  std::string _s;
  int _size = 0, _dy = 0, _renders = 0;
  Color _col, _shadow;
  Texture _tex;
  double _top = 0;
};

// The 3 x 5 digits of the level badges and floating numbers, and the box rule
// that `MissionDraw::frame` uses.
class Px {
 public:
  static void frame(Canvas& c, Rect r, Color edge, Color fill) { MissionDraw::frame(c, r, edge, fill); }
  // Skips anything but the ten digits and "E": a badge never fails to draw.
  static void digits(Canvas& c, std::string_view text, Vec2 at, Color col);
  // The width `digits` covers: 4 px a character less the last gap.
  static int digits_width(std::string_view text);
  static const std::array<std::string_view, 5>* digit(char ch);
};

// The glyphs the screens share beyond the stars and skulls.
namespace glyphs {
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

}  // namespace zint

#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"

namespace zint {

// A fixed-size bitmap font, drawn only at whole-factor scales so it never blurs.
//
// Source format (.fnt, plain text, one item per line):
//   zintfont 1        magic and version
//   size 9            native pixel size: the size drawn at scale 1
//   line 11           line height in px
//   baseline 7        rows from the top of the line to the baseline
//   glyph 65 6 A      a glyph: code (decimal, 32..255), advance in px, then anything
//   .###.             its rows follow: '#' lit, '.' clear, all of one width,
//   #...#             row 0 at the top of the line; at most `line` rows
//   end               closes the glyph
// Blank lines and lines starting with ';' are skipped between glyphs.
// A bad source logs one line and gives an empty font that draws nothing.
class BitmapFont {
 public:
  struct Glyph {
    int advance = 0;           // px at scale 1
    int width = 0;             // bitmap columns
    int rows = 0;              // bitmap rows, from the cell top
    std::uint32_t offset = 0;  // into the bit store, row-major, one byte per pixel
    bool present = false;
  };

  BitmapFont() = default;  // empty: measures 0, draws nothing

  // Parses a source. On failure returns an empty font and logs one line naming `name`.
  static BitmapFont parse(std::string_view source, std::string_view name);
  // Loads a package-relative source, e.g. "assets/fonts/zint_font.fnt".
  static BitmapFont load_package(std::string_view rel);

  bool empty() const { return _count == 0; }
  int native_size() const { return _size; }
  int line_height() const { return _line; }   // at scale 1
  int baseline() const { return _baseline; }  // at scale 1, from the line top
  int glyph_count() const { return _count; }

  // Beyond this a single glyph is larger than any image.
  static constexpr int MAX_SCALE = 256;
  // The whole-factor scale used for a requested pixel size: size / native,
  // floored, from 1 to MAX_SCALE.
  int scale_for(int size) const;

  // Width of the widest line and the height of all lines, in px at `size`.
  Vec2 measure(std::string_view text, int size) const;
  int line_width(std::string_view line, int size) const;

  // Glyph for a byte; characters the font lacks fall back to '?', then to nothing.
  const Glyph* glyph(unsigned char c) const;
  // Lit test for a glyph pixel (x < width, y < rows).
  bool lit(const Glyph& g, int x, int y) const {
    return _bits[g.offset + static_cast<std::uint32_t>(y * g.width + x)] != 0;
  }

 private:
  int _size = 0, _line = 0, _baseline = 0, _count = 0;
  std::array<Glyph, 256> _glyphs{};
  std::vector<std::uint8_t> _bits;
};

}  // namespace zint

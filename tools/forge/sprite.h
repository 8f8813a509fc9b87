#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/forge/palette.h"

namespace zint::forge {

// A forged picture: a horizontal strip of `frames` frames of fw x fh pixels,
// each pixel a palette index or -1 (clear).
struct Sheet {
  int fw = 0, fh = 0, frames = 1;
  std::vector<int16_t> px;
  // Named points of the frames (`point X Y`): a light's place, frame by frame.
  struct Point {
    int frame = 0, x = 0, y = 0;
  };
  std::vector<Point> points;
  int width() const { return fw * frames; }
  int at(int x, int y) const { return px[static_cast<size_t>(y) * width() + x]; }
};

// Straight RGBA bytes of a sheet, row by row.
std::vector<uint8_t> sheet_rgba(const Sheet& s, const Palette& p);

// Reads a sprite source (see assets/sprites/README.md) and paints it. A fault
// in the source, a colour key the palette lacks or a lone pixel not marked
// intended is a SourceError naming the file and line.
Sheet forge_sprite(std::string_view text, std::string_view file, const Palette& palette);

}  // namespace zint::forge

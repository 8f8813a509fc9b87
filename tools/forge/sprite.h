#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/forge/palette.h"

namespace zint::forge {

// A forged picture: a horizontal strip of `frames` frames of fw x fh pixels,
// each pixel a palette index or -1 (clear).
struct Sheet {
  int fw = 0, fh = 0, frames = 1;
  std::vector<int16_t> px;
  int width() const { return fw * frames; }
  int at(int x, int y) const { return px[static_cast<size_t>(y) * width() + x]; }
  // Named points per frame (frame-local pixels), from the source's 'point'
  // statements; a frame without one of a name holds none.
  std::map<std::string, std::vector<std::optional<std::pair<int, int>>>> points;
};

// The points of a sheet as the small JSON file the game reads beside the PNG:
// {"frames": N, "points": {"NAME": [[x, y], null, ...]}}, one entry a frame.
std::string points_json(const Sheet& s);

// One table a point name across the sheets of a folder (a foe's idle and
// attack strips share their lights by frame number):
// {"NAME": [[x, y], null, ...], ...}, as long as the longest sheet naming it.
// Two sheets that put a name's point in different places on the same frame
// number are a SourceError naming both.
std::string merged_points_json(const std::vector<std::pair<std::string, Sheet>>& sheets);

// Straight RGBA bytes of a sheet, row by row.
std::vector<uint8_t> sheet_rgba(const Sheet& s, const Palette& p);

// Reads a sprite source (see assets/sprites/README.md) and paints it. A fault
// in the source, a colour key the palette lacks or a lone pixel not marked
// intended is a SourceError naming the file and line.
Sheet forge_sprite(std::string_view text, std::string_view file, const Palette& palette);

}  // namespace zint::forge

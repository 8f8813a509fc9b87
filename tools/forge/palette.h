#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zint::forge {

// The one palette every picture is drawn from. Each colour has a one-character
// key used in the pixel grids, a name, and optional lighter and darker
// neighbours on its ramp, which the light and shade steps of a recipe follow.
struct PaletteColour {
  char key = 0;
  std::string name;
  uint8_t r = 0, g = 0, b = 0;
  uint8_t a = 255;  // below 255 only for see-through colours (shadows)
  int up = -1, down = -1;  // indices of the ramp neighbours; -1 keeps the colour
};

class Palette {
 public:
  static constexpr char CLEAR = '.';  // paints nothing
  static constexpr char ERASE = '-';  // makes a pixel clear again

  std::vector<PaletteColour> colours;

  // Index of a key, or -1 when the palette lacks it.
  int find(char key) const { return _by_key[static_cast<unsigned char>(key)]; }
  int find_name(std::string_view name) const;
  int lighter(int i) const { return colours[i].up < 0 ? i : colours[i].up; }
  int darker(int i) const { return colours[i].down < 0 ? i : colours[i].down; }

  friend Palette parse_palette(std::string_view text, std::string_view file);

 private:
  std::array<int, 256> _by_key{};
};

// Lines "KEY NAME RRGGBB [up=K] [down=K] [alpha=A]"; any fault is a SourceError at its line.
Palette parse_palette(std::string_view text, std::string_view file);

}  // namespace zint::forge

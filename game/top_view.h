#pragma once
// The top of the world, above the darkness and the glow: what must stay
// readable in the dark. The hero's health tag, the floating numbers in 3 x 5
// pixel digits, and the touch stick.
#include <array>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"
#include "engine/scene/node.h"

namespace zint {

class Game;

class TopView : public Node {
 public:
  static constexpr Color NUM_SHADOW{0x12, 0x0c, 0x16};
  // The ten digits, then "E": five rows of three, "1" painting a pixel.
  static constexpr std::array<std::array<std::string_view, 5>, 11> DIGITS = {{
      {"111", "101", "101", "101", "111"},
      {"010", "110", "010", "010", "111"},
      {"111", "001", "111", "100", "111"},
      {"111", "001", "111", "001", "111"},
      {"101", "101", "111", "001", "001"},
      {"111", "100", "111", "001", "111"},
      {"111", "100", "111", "101", "111"},
      {"111", "001", "010", "010", "010"},
      {"111", "101", "111", "101", "111"},
      {"111", "101", "111", "001", "111"},
      {"111", "100", "111", "100", "111"},
  }};

  explicit TopView(Game& game);
  Game& game;

  void draw(Canvas& canvas) override;

  // The digits a floating number shows: max(1, value to the nearest whole
  // number), written into `out`; returns how many. Huge values saturate.
  static int number_text(double value, char (&out)[24]);

 private:
  // DIGITS as white pictures: a number's digits are tinted blits, not a
  // rectangle per pixel (hundreds of numbers can float at once).
  std::array<Texture, DIGITS.size()> _digits;
};

}  // namespace zint

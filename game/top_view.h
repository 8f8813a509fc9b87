#pragma once
// The top of the world, above the darkness and the glow: what must stay
// readable in the dark. The hero's health tag, the floating numbers in 3 x 5
// pixel digits, and the touch stick.
#include <array>
#include <cstdint>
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
  // A number's DIGITS side by side as one picture (3 px each and a column
  // between): in its colour over its shadow when it is opaque, one blit;
  // else in white, tinted by two blits, shadow and glyph. Not a rectangle per
  // pixel nor blits per digit (hundreds of numbers can float at once). Made
  // when a value is first shown in a colour, kept in a slot by both.
  struct Number {
    std::uint64_t value = 0;  // no number shows 0: an empty slot
    Color col;                // clear for the white picture that is tinted
    Texture tex;
  };
  static constexpr std::size_t NUMBER_SLOTS = 256;
  std::array<Number, NUMBER_SLOTS> _numbers;
  const Texture& number_texture(const char* text, int len, Color col);
};

}  // namespace zint

#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/gfx/image.h"

namespace zint::preview {

// What zint_pip_preview draws. A developer tool: it never runs in a frame of
// the game.
struct Request {
  std::string model = "pip";  // pip | biped | biped-boots
  std::string pose = "idle";  // idle | walk
  std::string view = "three-quarter";  // three-quarter | front | side
  double phase = 0.0;         // walk phase, radians
  double time = 0.0;          // seconds of idle before the picture
  int size = 512;             // pixels, square, per frame
  int strip = 1;              // walk frames side by side, phases phase + 2 pi k / strip
  std::string out;            // the PNG to write
};

constexpr int MIN_SIZE = 16, MAX_SIZE = 2048, MAX_STRIP = 16;
constexpr double MAX_TIME = 3600.0;

// The command line after the program name. nullopt with `error` set when an
// option is unknown, lacks its value or is out of range.
std::optional<Request> parse_args(std::span<const std::string_view> args, std::string& error);

// The model posed as asked, `strip` frames of `size` x `size` side by side.
Image render(const Request& request);

const char* usage();

}  // namespace zint::preview

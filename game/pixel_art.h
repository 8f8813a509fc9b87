#pragma once

namespace zint {

// The texture store: sprites, icons and the circle primitives, loaded on
// first use. Its lookups come with the world's drawing.
class PixelArt {
 public:
  PixelArt() = default;
};

}  // namespace zint

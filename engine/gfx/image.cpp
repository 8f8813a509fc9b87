/*
 * Sizes and fills an Image's pixels; construction goes through resize, so both sides are limited
 * before memory is allocated.
 */
#include "engine/gfx/image.h"

#include <algorithm>

namespace zint {

namespace {
void clamp_size(int& w, int& h) {
  w = std::clamp(w, 0, Image::MAX_SIDE);
  h = std::clamp(h, 0, Image::MAX_SIDE);
  if (w == 0 || h == 0) {
    w = h = 0;
    return;
  }
  if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > Image::MAX_PIXELS) {
    // Width is kept and height gives way: 16384 x 16384 becomes 16384 x 4096.
    h = static_cast<int>(Image::MAX_PIXELS / static_cast<std::size_t>(w));
  }
}
}  // namespace

Image::Image(int w, int h) { resize(w, h); }

void Image::resize(int w, int h) {
  clamp_size(w, h);
  _w = w;
  _h = h;
  // Unlike vector::resize, assign also overwrites the old pixels.
  _px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
}

void Image::fill(std::uint32_t px) { std::fill(_px.begin(), _px.end(), px); }

}  // namespace zint

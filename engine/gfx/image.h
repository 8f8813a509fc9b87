#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/color.h"

namespace zint {

static_assert(std::endian::native == std::endian::little,
              "pixels are packed as r | g<<8 | b<<16 | a<<24 so their bytes read R,G,B,A");

// One premultiplied RGBA8 pixel: bytes in memory R, G, B, A.
constexpr std::uint32_t pack_px(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16) | ((a & 0xFFu) << 24);
}
constexpr std::uint32_t px_r(std::uint32_t p) { return p & 0xFFu; }
constexpr std::uint32_t px_g(std::uint32_t p) { return (p >> 8) & 0xFFu; }
constexpr std::uint32_t px_b(std::uint32_t p) { return (p >> 16) & 0xFFu; }
constexpr std::uint32_t px_a(std::uint32_t p) { return p >> 24; }

// x / 255 rounded to nearest, exact for x in [0, 255 * 255].
constexpr std::uint32_t div255(std::uint32_t x) { return ((x + 128u) * 257u) >> 16; }

// Straight colour -> premultiplied pixel, and back (rounded to nearest).
constexpr std::uint32_t premultiply(Color c) {
  return pack_px(div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a), c.a);
}
constexpr Color unpremultiply(std::uint32_t p) {
  const std::uint32_t a = px_a(p);
  if (a == 0) return Color{0, 0, 0, 0};
  auto un = [a](std::uint32_t c) {
    const std::uint32_t v = (c * 255u + a / 2u) / a;
    return static_cast<std::uint8_t>(v > 255u ? 255u : v);
  };
  return Color{un(px_r(p)), un(px_g(p)), un(px_b(p)), static_cast<std::uint8_t>(a)};
}

// An RGBA8 premultiplied-alpha picture, rows tightly packed (stride == width).
// Pixels must stay valid premultiplied values (each colour byte <= alpha);
// Texture enforces that for everything it is built from.
class Image {
 public:
  // Larger requests are clamped: a bad size from data must not exhaust memory.
  static constexpr int MAX_SIDE = 16384;
  static constexpr std::size_t MAX_PIXELS = std::size_t{1} << 26;

  Image() = default;
  Image(int w, int h);  // transparent; negative sizes become 0

  int width() const { return _w; }
  int height() const { return _h; }
  bool empty() const { return _w <= 0 || _h <= 0; }
  std::size_t pixel_count() const { return _px.size(); }

  std::uint32_t* data() { return _px.data(); }
  const std::uint32_t* data() const { return _px.data(); }
  std::uint32_t* row(int y) {
    return _px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w);
  }
  const std::uint32_t* row(int y) const {
    return _px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w);
  }

  // Unchecked access (callers keep 0 <= x < width, 0 <= y < height).
  std::uint32_t& at(int x, int y) { return row(y)[x]; }
  const std::uint32_t& at(int x, int y) const { return row(y)[x]; }
  // Checked read: transparent outside the image.
  std::uint32_t get(int x, int y) const { return (x >= 0 && y >= 0 && x < _w && y < _h) ? at(x, y) : 0u; }
  // Checked reads and writes in straight colour.
  Color color_at(int x, int y) const { return unpremultiply(get(x, y)); }
  void set_color(int x, int y, Color c) {
    if (x >= 0 && y >= 0 && x < _w && y < _h) at(x, y) = premultiply(c);
  }

  // New size, every pixel cleared to transparent. Keeps its storage when the
  // new size fits, so a per-frame resize to the same size allocates nothing.
  void resize(int w, int h);
  void fill(std::uint32_t px);
  void fill(Color c) { fill(premultiply(c)); }

  bool operator==(const Image& o) const { return _w == o._w && _h == o._h && _px == o._px; }

 private:
  int _w = 0, _h = 0;
  std::vector<std::uint32_t> _px;
};

}  // namespace zint

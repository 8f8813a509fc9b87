#pragma once
// Darkness with lights cut into it, as one pass over a canvas: each light is
// rasterised only inside its own circle into a light buffer (a falloff table
// by squared distance, overlapping lights combined by max), then every pixel
// of the clip is darkened once by the shade, less where it is lit.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/color.h"

namespace zint {

class Canvas;

class LightPass {
 public:
  // A light in image pixels: centre x, centre y, radius, strength 0..1.
  using Hole = std::array<float, 4>;
  static constexpr int TABLE = 256;  // falloff steps over the squared distance
  static constexpr int BLOCK = 16;   // bytes a light is stamped by at a time

  LightPass();

  // Darkens the canvas's image inside its clip with `shade` at alpha
  // shade.a × (1 − light); the transform does not apply. Lights with a bad
  // centre, radius or strength are skipped. Reuses its buffers and keeps the
  // shape of each light radius it meets: steady use allocates nothing.
  void apply(Canvas& canvas, std::span<const Hole> holes, Color shade);

  // The light (0..255) that apply() left at an image pixel; tests read it.
  std::uint8_t light_at(int x, int y) const;

  // Light at the squared distance q = d² / r², for q in [0, 1): full over
  // the inner 30 % of the radius, easing to none at the rim.
  static double falloff(double q);

 private:
  // Lights up to this radius use a kept shape per whole radius; bigger
  // ones (only on huge views) are rasterised directly.
  static constexpr int MAX_STAMP_R = 720;
  struct Stamp {
    std::vector<std::uint8_t> light;  // 2r + 1 rows of `stride` bytes at full strength
    int stride = 0;                   // 2r + 1 and a block of zeros
    std::vector<int> first, count;    // each row's lit span
  };
  const Stamp& stamp(int r);
  void stamp_hole(const Hole& h, int x0, int y0, int x1, int y1);
  void add_hole(const Hole& h, int x0, int y0, int x1, int y1);

  std::vector<Stamp> _stamps;  // by whole radius, made on first use

  std::array<std::uint8_t, TABLE> _table{};
  std::vector<std::uint8_t> _light;  // per pixel of the image
  std::vector<std::uint8_t> _run;    // one hole's lights along a row
  std::vector<std::int32_t> _index;  // their table steps
  std::vector<double> _cores;        // per hole its fully lit radius, -inf when not drawn
  int _w = 0, _h = 0;
};

}  // namespace zint

#include "engine/gfx/image_ops.h"

#include <algorithm>
#include <cstring>

#include "engine/gfx/blend.h"

namespace zint::image_ops {

namespace {

// The part of `from` (clipped to `src`) that lands inside `dst` at (x, y):
// the source rectangle and the destination corner, or an empty rectangle.
struct Span {
  IRect s;
  int dx = 0, dy = 0;
};
Span clip(const Image& dst, const Image& src, IRect from, int x, int y) {
  IRect s = from.intersect(IRect{0, 0, src.width(), src.height()});
  // Where the clipped source starts in the destination.
  int dx = x + (s.x - from.x), dy = y + (s.y - from.y);
  const IRect d = IRect{dx, dy, s.w, s.h}.intersect(IRect{0, 0, dst.width(), dst.height()});
  if (d.empty()) return {};
  s.x += d.x - dx;
  s.y += d.y - dy;
  s.w = d.w;
  s.h = d.h;
  return {s, d.x, d.y};
}

}  // namespace

void blit_replace(Image& dst, const Image& src, IRect from, int x, int y) {
  const Span c = clip(dst, src, from, x, y);
  for (int j = 0; j < c.s.h; ++j)
    std::memcpy(dst.row(c.dy + j) + c.dx, src.row(c.s.y + j) + c.s.x, sizeof(std::uint32_t) * c.s.w);
}

void blit_blend(Image& dst, const Image& src, IRect from, int x, int y) {
  const Span c = clip(dst, src, from, x, y);
  for (int j = 0; j < c.s.h; ++j) blend::row<false, false>(dst.row(c.dy + j) + c.dx, src.row(c.s.y + j) + c.s.x, c.s.w, 0);
}

void copy_masked(Image& dst, const Image& src, IRect from, const Image& mask, IRect mask_from, int x, int y) {
  const Span c = clip(dst, src, from, x, y);
  // The mask pixel matching source pixel (sx, sy).
  const int mx = mask_from.x - from.x, my = mask_from.y - from.y;
  for (int j = 0; j < c.s.h; ++j) {
    const int sy = c.s.y + j;
    const std::uint32_t* s = src.row(sy);
    std::uint32_t* d = dst.row(c.dy + j);
    for (int i = 0; i < c.s.w; ++i) {
      const int sx = c.s.x + i;
      if (px_a(mask.get(sx + mx, sy + my)) > 0) d[c.dx + i] = s[sx];
    }
  }
}

void fill_replace(Image& dst, IRect r, std::uint32_t px) {
  const IRect d = r.intersect(IRect{0, 0, dst.width(), dst.height()});
  for (int j = 0; j < d.h; ++j) std::fill_n(dst.row(d.y + j) + d.x, d.w, px);
}

}  // namespace zint::image_ops

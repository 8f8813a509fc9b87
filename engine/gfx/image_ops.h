#pragma once
// Whole-image operations on premultiplied pictures, for building pictures
// once (baked rooms, recolours) rather than for drawing every frame. Every
// operation clips to the source rectangle, the source image and the
// destination, so any position (negative, past the edge) is safe.
#include <cstdint>

#include "engine/core/rect.h"
#include "engine/gfx/image.h"

namespace zint::image_ops {

// The part `from` of `src` with its top-left at (x, y) of `dst`, replacing
// what was there (transparent source pixels clear the destination).
void blit_replace(Image& dst, const Image& src, IRect from, int x, int y);
// The same, blended source-over.
void blit_blend(Image& dst, const Image& src, IRect from, int x, int y);
// The whole of `src` blended source-over at (x, y).
inline void blit_blend(Image& dst, const Image& src, int x, int y) {
  blit_blend(dst, src, IRect{0, 0, src.width(), src.height()}, x, y);
}
// The part `from` of `src` replaces `dst` at (x, y) only where the matching
// pixel of `mask` (its part of the same size from `mask_at`) has alpha above
// 0. Mask pixels outside the mask image count as clear.
void copy_masked(Image& dst, const Image& src, IRect from, const Image& mask, IRect mask_from, int x, int y);
// `r` of `dst` becomes `px` (premultiplied), replacing what was there.
void fill_replace(Image& dst, IRect r, std::uint32_t px);

}  // namespace zint::image_ops

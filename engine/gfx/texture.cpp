/*
 * Prepares an image for drawing by clamping its colours, noting whether it is fully opaque and
 * measuring the non-zero span of each row. The results sit in a shared block that also caches the
 * white and mirrored variants, so every copy of a texture benefits once one of them has built a
 * variant.
 */
#include "engine/gfx/texture.h"

#include <algorithm>

#include "engine/gfx/png.h"

namespace zint {

namespace {
bool all_opaque(const Image& img) {
  if (img.empty()) return false;
  const std::uint32_t* p = img.data();
  std::uint32_t a = 0xFFu;
  // ANDing the alphas leaves 0xFF only if all of them are 0xFF; a single 0x80 brings the result
  // down to 0x80.
  for (std::size_t i = 0, n = img.pixel_count(); i < n; ++i) a &= px_a(p[i]);
  return a == 0xFFu;
}
}  // namespace

std::vector<Texture::Span> Texture::spans_of(const Image& img) {
  std::vector<Span> out(static_cast<std::size_t>(img.height()));
  for (int y = 0; y < img.height(); ++y) {
    const std::uint32_t* r = img.row(y);
    // Spans are half open and only trim the ends: a row of 0, 5, 0, 7 gives {1, 4}, with the inner
    // 0 kept. An all-zero row ends with both values at the width.
    int x0 = 0, x1 = img.width();
    while (x0 < x1 && r[x0] == 0) ++x0;
    while (x1 > x0 && r[x1 - 1] == 0) --x1;
    out[static_cast<std::size_t>(y)] = Span{x0, x1};
  }
  return out;
}

// Even an empty texture owns a Data block, so the accessors can dereference `_d` without a null
// test.
Texture::Texture() : _d(std::make_shared<const Data>()) {}

// Clamping comes before the spans are measured: a pixel with alpha 0 but leftover colour becomes 0
// and can be trimmed. Red 200 at alpha 128 becomes 128.
Texture::Texture(Image image) {
  const std::size_t n = image.pixel_count();
  std::uint32_t* p = image.data();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = px_a(p[i]);
    p[i] = pack_px(std::min(px_r(p[i]), a), std::min(px_g(p[i]), a), std::min(px_b(p[i]), a), a);
  }
  auto d = std::make_shared<Data>();
  d->image = std::move(image);
  d->opaque = all_opaque(d->image);
  d->spans = spans_of(d->image);
  _d = std::move(d);
}

std::optional<Texture> Texture::load_package(std::string_view rel) {
  std::optional<Image> img = load_png_package(rel);
  if (!img) return std::nullopt;
  return Texture(std::move(*img));
}

const Image& Texture::flash_white() const {
  if (!_d->white) {
    auto w = std::make_shared<Data>();
    w->image = _d->image;
    const std::size_t n = w->image.pixel_count();
    std::uint32_t* p = w->image.data();
    for (std::size_t i = 0; i < n; ++i) {
      if (px_a(p[i]) > 0) p[i] = 0xFFFFFFFFu;
    }
    w->opaque = all_opaque(w->image);
    w->spans = spans_of(w->image);
    _d->white = std::move(w);
  }
  return _d->white->image;
}

// Builds without looking at the cache, which mirrored() tests first. Calling it again would
// replace the cached block and could leave earlier references dangling.
const Image& Texture::make_mirror() const {
  auto m = std::make_shared<Data>();
  m->image = _d->image;
  for (int y = 0; y < m->image.height(); ++y) {
    std::uint32_t* r = m->image.row(y);
    std::reverse(r, r + m->image.width());
  }
  m->opaque = _d->opaque;
  // Mirroring moves the spans too: {1, 3} in a row 8 wide becomes {5, 7}.
  m->spans = spans_of(m->image);
  _d->mirror = std::move(m);
  return _d->mirror->image;
}

Texture Texture::white_texture() const {
  // Must run first, because `_d->white` is null until the silhouette has been built.
  flash_white();
  return Texture(_d->white);
}

}  // namespace zint

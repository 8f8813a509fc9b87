#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/gfx/image.h"

namespace zint {

// An immutable picture to draw from. Its variants (the white hit-flash
// silhouette and the left-right mirror) are made once, on first use, and kept.
// Copies share the pixels and the cached variants.
class Texture {
 public:
  Texture();  // an empty 0 x 0 texture: draws nothing
  // Colour bytes above their alpha are clamped so the blend math stays in range.
  explicit Texture(Image image);

  // A package PNG; nullopt (and a log line) when missing or corrupt.
  static std::optional<Texture> load_package(std::string_view rel);

  int width() const { return _d->image.width(); }
  int height() const { return _d->image.height(); }
  bool empty() const { return _d->image.empty(); }
  const Image& image() const { return _d->image; }
  // Every pixel fully opaque (floors, walls): drawn over, it is a plain copy.
  bool opaque() const { return _d->opaque; }

  // A row's columns from the first pixel that is not 0 to past the last one
  // (x0 == x1 when the whole row is 0). A pixel of 0 changes nothing in any
  // blend, so drawing may skip a row's ends outside its span.
  struct Span {
    std::int32_t x0, x1;
  };
  // One span a row, of image() and of mirrored().
  const Span* spans() const { return _d->spans.data(); }
  const Span* mirrored_spans() const {
    mirrored();
    return _d->mirror->spans.data();
  }

  // Every pixel with alpha above 0 becomes opaque white; the others stay.
  const Image& flash_white() const;
  // Flipped left to right. The cached case inline: every mirrored sprite asks.
  const Image& mirrored() const { return _d->mirror ? _d->mirror->image : make_mirror(); }
  // The white silhouette as a texture of its own (shares the cached variant).
  Texture white_texture() const;

 private:
  struct Data {
    Image image;
    bool opaque = false;
    std::vector<Span> spans;
    mutable std::shared_ptr<const Data> white;
    mutable std::shared_ptr<const Data> mirror;
  };
  explicit Texture(std::shared_ptr<const Data> d) : _d(std::move(d)) {}
  const Image& make_mirror() const;
  static std::vector<Span> spans_of(const Image& img);
  std::shared_ptr<const Data> _d;
};

}  // namespace zint

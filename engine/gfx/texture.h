#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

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
    mutable std::shared_ptr<const Data> white;
    mutable std::shared_ptr<const Data> mirror;
  };
  explicit Texture(std::shared_ptr<const Data> d) : _d(std::move(d)) {}
  const Image& make_mirror() const;
  std::shared_ptr<const Data> _d;
};

}  // namespace zint

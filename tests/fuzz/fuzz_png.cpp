// PNG bytes from packs and user files: decoding must never crash, hang or
// return an image that breaks the canvas.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"
#include "engine/gfx/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    zint::log::set_sink([](zint::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  std::optional<zint::Image> img =
      zint::decode_png(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!img) return 0;
  const zint::Texture tex(std::move(*img));
  zint::Image target(32, 32);
  zint::Canvas c(target);
  c.texture(tex, {-3, -3}, {.mirror = true, .modulate = zint::Color{200, 100, 50, 128}});
  c.rotate(0.5);
  c.tiled(tex, zint::Rect{0, 0, 40, 40}, {1, 2});
  return 0;
}

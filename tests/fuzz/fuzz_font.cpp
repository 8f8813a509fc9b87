// Font sources come from packs: parsing and drawing with whatever parses must
// never crash or write outside the target.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    zint::log::set_sink([](zint::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view src(reinterpret_cast<const char*>(data), size);
  const zint::BitmapFont f = zint::BitmapFont::parse(src, "fuzz");
  zint::Image target(24, 16);
  zint::Canvas c(target);
  const std::string_view text = src.substr(0, std::min<std::size_t>(src.size(), 24));
  c.text(f, text, {1, 10}, 9, zint::Color{255, 255, 255});
  c.text(f, "Ag?\n!", {-2, 3}, 18, zint::Color{255, 0, 0, 128});
  c.rotate(0.7);
  c.text(f, "Zq", {4, 4}, 9, zint::Color{0, 255, 0});
  (void)f.measure(text, 5);
  return 0;
}

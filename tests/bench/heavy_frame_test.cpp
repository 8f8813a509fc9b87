// The heavy crypt frame that bench_draw times, drawn and compared pixel for
// pixel with the checksum recorded when it last changed on purpose. Speed
// work on the canvas, the light pass or the views must leave every pixel as
// it was; a change of look records the new value here and says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "bench/heavy_frame.h"
#include "engine/core/env.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"

namespace zint {
namespace {

std::uint64_t fnv1a(const Image& img) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto* p = reinterpret_cast<const unsigned char*>(img.data());
  for (std::size_t i = 0; i < img.pixel_count() * 4; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// With ZINT_FRAME_DIR set the frame is also written there, to look at.
void keep(const Image& img, const char* name) {
  if (auto dir = env::get("ZINT_FRAME_DIR")) save_png(img, std::filesystem::path(*dir) / name);
}

TEST(HeavyFrame, DrawsTheRecordedPixelsEveryTime) {
  bench::HeavyFrame h;
  Canvas canvas(h.view);
  h.view.fill(0xFF000000u);
  h.tree->draw(canvas);
  const std::uint64_t first = fnv1a(h.view);
  // Drawn again over a black view, as the bench does: kept buffers, caches
  // and stamps made by the first draw must not change a pixel.
  h.view.fill(0xFF000000u);
  h.tree->draw(canvas);
  keep(h.view, "heavy_frame.png");
  EXPECT_EQ(fnv1a(h.view), first);
  EXPECT_EQ(first, 0xd689836bbd8eaf09ull) << std::hex << "checksum 0x" << first;
}

}  // namespace
}  // namespace zint

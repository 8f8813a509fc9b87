// The heavy crypt frame that bench_draw times and the boss frames of
// bench_bosses, drawn and compared pixel for pixel with the checksums
// recorded when they last changed on purpose. Speed
// work on the canvas, the light pass or the views must leave every pixel as
// it was; a change of look records the new value here and says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "bench/boss_frame.h"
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
  EXPECT_EQ(first, 0x6451d6d4c358c278ull) << std::hex << "checksum 0x" << first;
}

// Each boss in its heaviest attack, as saved: the bodies, warnings, waves,
// orbs and graves over 350 foes.
TEST(BossFrames, DrawTheRecordedPixels) {
  const std::map<std::string, std::uint64_t> recorded = {
      {"rat_king_charge", 0x3356bdfb3d1e6017ull},
      {"rat_king_pack", 0x22403baf6c2ca3d3ull},
      {"wisp_mother_ring", 0x3b923f2288981581ull},
      {"wisp_mother_gone", 0xebb48884c2bc176aull},
      {"candle_imp_lord_rain", 0x43b9a5a56063ccb5ull},
      {"candle_imp_lord_trail", 0xb07e53a049d93a54ull},
      {"mourning_bell_toll", 0x041627c18860cfa5ull},
      {"mourning_bell_lash", 0xdbff9b3de917e51ull},
      {"gravekeeper_sweep", 0x4d8a4dd2afcd25c4ull},
      {"gravekeeper_graves", 0xa2165d2d4e0905b2ull},
      {"gravekeeper_souls", 0xfe76fb21ab41b866ull},
  };
  for (const bench::BossCase& c : bench::boss_cases()) {
    bench::BossFrame f(c);
    Canvas canvas(f.view);
    f.restore();
    f.view.fill(0xFF000000u);
    f.tree->draw(canvas);
    keep(f.view, (std::string("boss_") + c.name + ".png").c_str());
    const std::uint64_t sum = fnv1a(f.view);
    const auto it = recorded.find(c.name);
    EXPECT_TRUE(it != recorded.end() && it->second == sum)
        << c.name << std::hex << " checksum 0x" << sum;
  }
}

}  // namespace
}  // namespace zint

// The darkness pass: shade over the clip, lights cut into it by their falloff.
#include "engine/gfx/light_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"

namespace zint {
namespace {

const Color SHADE{9, 5, 15, 204};
const Color FLOOR{200, 180, 160};

Image lit(std::vector<LightPass::Hole> holes, LightPass* pass = nullptr, int w = 64, int h = 48) {
  Image img(w, h);
  img.fill(FLOOR);
  Canvas c(img);
  LightPass own;
  (pass ? *pass : own).apply(c, holes, SHADE);
  return img;
}

// The floor under the full shade, as one pixel of an unlit view shows it.
std::uint32_t dark_floor() { return lit({}).at(0, 0); }

TEST(LightPass, WithoutLightsEveryPixelTakesTheShade) {
  const Color c = unpremultiply(dark_floor());
  // 80 % shade over the floor: (0.2 × 200 + 0.8 × 9) and so on.
  EXPECT_NEAR(c.r, 47, 1);
  EXPECT_NEAR(c.g, 40, 1);
  EXPECT_NEAR(c.b, 44, 1);
  EXPECT_EQ(c.a, 255);
}

TEST(LightPass, AHolesCentreIsLitAndItsRimDark) {
  LightPass pass;
  const Image img = lit({{32.0f, 24.0f, 10.0f, 1.0f}}, &pass);
  // The pixels about the centre keep (nearly) the floor; beyond the radius the shade is whole.
  EXPECT_EQ(pass.light_at(31, 23), 255);
  EXPECT_EQ(img.at(31, 23), premultiply(FLOOR));
  EXPECT_EQ(pass.light_at(32 + 10, 24), 0);
  EXPECT_EQ(img.at(32 + 10, 24), dark_floor());
  EXPECT_EQ(img.at(32, 24 - 11), dark_floor());
  // In between the light falls off steadily toward the rim.
  int last = 256;
  for (int x = 32; x < 42; ++x) {
    EXPECT_LE(pass.light_at(x, 24), last) << x;
    last = pass.light_at(x, 24);
  }
  EXPECT_GT(pass.light_at(36, 24), 0);
  EXPECT_LT(pass.light_at(36, 24), 255);
}

TEST(LightPass, StrengthScalesTheLight) {
  LightPass pass;
  lit({{32.0f, 24.0f, 10.0f, 0.5f}}, &pass);
  EXPECT_NEAR(pass.light_at(31, 23), 128, 1);
}

TEST(LightPass, OverlappingLightsCombineByTheBrighter) {
  LightPass one, two;
  lit({{30.0f, 24.0f, 12.0f, 0.6f}}, &one);
  lit({{30.0f, 24.0f, 12.0f, 0.6f}, {36.0f, 24.0f, 12.0f, 0.6f}}, &two);
  // Where both reach, the light is the brighter of the two, never their sum.
  for (int x = 30; x <= 36; ++x) {
    const int a = one.light_at(x, 24);
    const int b = one.light_at(65 - x, 24);  // the second light, by symmetry
    EXPECT_EQ(two.light_at(x, 24), std::max(a, b)) << x;
  }
}

TEST(LightPass, ManyLightsEachLightTheirOwnSpot) {
  std::vector<LightPass::Hole> holes;
  for (int i = 0; i < 128; ++i) holes.push_back({4.0f + (i % 16) * 8.0f, 4.0f + (i / 16) * 8.0f, 3.0f, 1.0f});
  LightPass pass;
  const Image img = lit(holes, &pass, 128, 64);
  for (int i = 0; i < 128; ++i) {
    const int x = 4 + (i % 16) * 8, y = 4 + (i / 16) * 8;
    EXPECT_EQ(pass.light_at(x, y), 255) << i;
    EXPECT_EQ(img.at(x - 4, y - 4), dark_floor()) << "between the lights it stays dark";
  }
}

TEST(LightPass, BadLightsAreSkippedAndLightsPastTheEdgeAreClipped) {
  const float nan = NAN, inf = INFINITY;
  LightPass pass;
  const Image img = lit({{nan, 5, 5, 1},
                         {5, 5, nan, 1},
                         {5, 5, 5, nan},
                         {5, 5, -5, 1},
                         {5, 5, 5, -1},
                         {inf, 5, 5, 1},
                         {5, 5, 1e30f, 0},
                         {-1e9f, -1e9f, 5, 1},
                         {32, 24, 1e9f, 1}},
                        &pass);
  // The last light is vast: it covers all; nothing else lit anything.
  EXPECT_EQ(img.at(0, 0), premultiply(FLOOR));
  LightPass edge;
  const Image e = lit({{-3.0f, -3.0f, 8.0f, 1.0f}, {70.0f, 50.0f, 9.0f, 1.0f}}, &edge);
  EXPECT_GT(edge.light_at(0, 0), 0);
  EXPECT_GT(edge.light_at(63, 47), 0);
  EXPECT_EQ(edge.light_at(32, 24), 0);
}

TEST(LightPass, ShadesOnlyInsideTheClip) {
  Image img(16, 16);
  img.fill(FLOOR);
  Canvas c(img);
  c.push_clip(IRect{4, 4, 8, 8});
  LightPass pass;
  pass.apply(c, {}, SHADE);
  EXPECT_EQ(img.at(3, 3), premultiply(FLOOR));
  EXPECT_EQ(img.at(12, 12), premultiply(FLOOR));
  EXPECT_EQ(img.at(4, 4), dark_floor());
  EXPECT_EQ(img.at(11, 11), dark_floor());
}

TEST(LightPass, NoShadeLeavesTheFrameAlone) {
  Image img(8, 8);
  img.fill(FLOOR);
  Canvas c(img);
  LightPass pass;
  pass.apply(c, {}, Color{9, 5, 15, 0});
  EXPECT_EQ(img.at(3, 3), premultiply(FLOOR));
}

// Every pixel of a clip is darkened by exactly its own light, the light is
// the same whatever clip cuts it, and nothing outside the clip changes:
// clips of many widths and offsets run every block, group and single-pixel
// path of a row, and lights cut at either edge of the clip or the image.
TEST(LightPass, EachPixelTakesTheExactShadeOfItsLightInAnyClip) {
  constexpr int W = 83, H = 30;
  Image floor(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto a = static_cast<std::uint8_t>(y % 3 == 0 ? 255 : (x * 37 + y * 11) % 256);
      floor.at(x, y) = premultiply(Color{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(255 - x * 3),
                                         static_cast<std::uint8_t>(y * 9), a});
    }
  const std::vector<LightPass::Hole> holes = {{40.5f, 15.0f, 30.0f, 1.0f}, {2.0f, 4.0f, 9.0f, 0.7f},
                                              {81.0f, 26.0f, 12.0f, 0.45f}, {60.0f, 8.0f, 5.0f, 1.0f},
                                              {20.0f, 29.0f, 17.0f, 0.9f}};
  LightPass whole;
  {
    Image img = floor;
    Canvas c(img);
    whole.apply(c, holes, SHADE);
  }
  const IRect clips[] = {{0, 0, W, H},  {1, 0, 16, H},  {0, 3, 17, 20}, {5, 1, 20, 28}, {62, 0, 21, H},
                         {61, 2, 15, 9}, {30, 0, 1, H}, {10, 10, 4, 4}, {7, 5, 35, 3}, {0, 0, 48, 1}};
  for (const IRect& clip : clips) {
    Image img = floor;
    Canvas c(img);
    c.push_clip(clip);
    LightPass pass;
    pass.apply(c, holes, SHADE);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::uint32_t d = floor.at(x, y);
        if (!clip.contains(x, y)) {
          ASSERT_EQ(img.at(x, y), d) << x << "," << y << " outside clip " << clip.x << "," << clip.w;
          ASSERT_EQ(pass.light_at(x, y), 0) << x << "," << y << " outside clip " << clip.x << "," << clip.w;
          continue;
        }
        const int l = pass.light_at(x, y);
        ASSERT_EQ(l, whole.light_at(x, y)) << x << "," << y << " in clip " << clip.x << "," << clip.w;
        // a = shade.a x (1 - light), then d x (1 - a) + shade x a, each rounded to the nearest /255.
        auto div = [](int v) { return (2 * v + 255) / 510; };
        const int a = div(SHADE.a * (255 - l));
        const int shade[4] = {SHADE.r, SHADE.g, SHADE.b, 255};
        for (int ch = 0; ch < 4; ++ch) {
          const int dc = static_cast<int>((d >> (8 * ch)) & 0xFF);
          const int got = static_cast<int>((img.at(x, y) >> (8 * ch)) & 0xFF);
          ASSERT_EQ(got, div(dc * (255 - a) + shade[ch] * a))
              << x << "," << y << " channel " << ch << " light " << l << " in clip " << clip.x << "," << clip.w;
        }
      }
  }
}

TEST(LightPass, FalloffRunsFromFullToNone) {
  EXPECT_DOUBLE_EQ(LightPass::falloff(0.0), 1.0);
  EXPECT_DOUBLE_EQ(LightPass::falloff(1.0), 0.0);
  EXPECT_DOUBLE_EQ(LightPass::falloff(4.0), 0.0);
  EXPECT_DOUBLE_EQ(LightPass::falloff(NAN), 0.0);
  EXPECT_DOUBLE_EQ(LightPass::falloff(0.3 * 0.3), 1.0);
  double last = 1.0;
  for (double q = 0.1; q < 1.0; q += 0.01) {
    EXPECT_LT(LightPass::falloff(q), last);
    last = LightPass::falloff(q);
  }
}

}  // namespace
}  // namespace zint

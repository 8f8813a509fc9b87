/*
 * Draws fills, sprites, lines, arcs and polygons into small images and compares the resulting
 * pixels with exact bytes, letter pictures or an independent per-pixel calculation. Colours go in
 * with straight alpha, while images hold premultiplied pixels, so expected values are packed or
 * premultiplied before they are compared. A Canvas draws into the Image it was built on and
 * carries a clip stack, a transform stack and a blend mode, and tests that need a clean state make
 * a new pair. The painted box and painted count helpers work together: when the count equals the
 * box's area, the shape is solid.
 */
#include "engine/gfx/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cmath>
#include <limits>

#include "engine/core/rng.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/texture.h"
#include "tests/engine/gfx/gfx_test_util.h"

namespace zint {
namespace {

using test::image_from;
using test::rows_of;

constexpr double PI = 3.14159265358979323846;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Independent reference for one channel of source-over.
std::uint32_t ref_over(Color s, Color d) {
  // Both colours are premultiplied and rounded before the blend, and the dimmed target is rounded
  // once more; rounding only at the end could differ by one. For blue at alpha 128 under red at
  // alpha 64, blue is 128 * (1 - 64 / 255) = 95.9, so 96, and red is 64.
  const double sa = s.a / 255.0;
  auto ch = [&](double sc, double dc) {
    const long sp = std::lround(sc * s.a / 255.0);  // premultiplied source
    const long dp = std::lround(dc * d.a / 255.0);
    return static_cast<std::uint32_t>(sp + std::lround(dp * (1.0 - sa)));
  };
  // Alpha is the same sum with 255 as the colour on both sides, so it starts from the two alphas:
  // 64 over 128 gives 64 + 96 = 160.
  return pack_px(ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), ch(255, 255) > 255 ? 255 : ch(255, 255));
}

// dst and src are straight colours, opaque when the fourth value is left out. expected is the
// premultiplied pixel as it lies in the image.
struct BlendCase {
  const char* name;
  Color dst, src;
  BlendMode mode;
  std::uint32_t expected;
};

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

// The same colour goes through a rectangle fill and through a one-row sprite, and both must give
// identical bytes. The images are ten pixels wide, so even at width 9 one pixel is left to show a
// write past the end.
TEST_P(BlendTest, FillsAndSpritesGiveExactBytesAtEveryWidth) {
  const BlendCase& c = GetParam();
  // Widths 1..9 run both the four-pixel and the one-pixel paths.
  for (int w = 1; w <= 9; ++w) {
    Image fill_img(10, 1), tex_img(10, 1);
    fill_img.fill(c.dst);
    tex_img.fill(c.dst);
    Canvas a(fill_img), b(tex_img);
    a.set_blend(c.mode);
    b.set_blend(c.mode);
    a.fill_rect(Rect{0, 0, static_cast<double>(w), 1}, c.src);
    Image src(w, 1);
    src.fill(c.src);
    b.texture(Texture(src), Vec2{0, 0});
    for (int x = 0; x < 10; ++x) {
      // Pixels from w on still hold the background, which fill stored in premultiplied form.
      const std::uint32_t want = x < w ? c.expected : premultiply(c.dst);
      EXPECT_EQ(fill_img.at(x, 0), want) << c.name << " fill w=" << w << " x=" << x;
      EXPECT_EQ(tex_img.at(x, 0), want) << c.name << " texture w=" << w << " x=" << x;
    }
  }
}

// Normal mode keeps 1 - alpha of the target: half red over orange gives 128 + 200 * 127 / 255 =
// 227.6, so 228. Additive mode adds the premultiplied source and stops at 255: half white over
// 200, 100, 50 adds 128 to each channel and gives 255, 228, 178.
INSTANTIATE_TEST_SUITE_P(
    Known, BlendTest,
    ::testing::Values(
        BlendCase{"half red over orange",
                  {200, 100, 50},
                  {255, 0, 0, 128},
                  BlendMode::Normal,
                  pack_px(228, 50, 25, 255)},
        BlendCase{"opaque replaces", {200, 100, 50}, {1, 2, 3}, BlendMode::Normal, pack_px(1, 2, 3, 255)},
        BlendCase{
            "clear leaves", {200, 100, 50}, {9, 9, 9, 0}, BlendMode::Normal, pack_px(200, 100, 50, 255)},
        BlendCase{"over clear target",
                  {0, 0, 0, 0},
                  {255, 255, 255, 64},
                  BlendMode::Normal,
                  pack_px(64, 64, 64, 64)},
        BlendCase{"quarter over half",
                  {0, 0, 255, 128},
                  {255, 0, 0, 64},
                  BlendMode::Normal,
                  ref_over({255, 0, 0, 64}, {0, 0, 255, 128})},
        BlendCase{
            "add saturates", {200, 100, 50}, {100, 200, 30}, BlendMode::Additive, pack_px(255, 255, 80, 255)},
        BlendCase{"add half white",
                  {200, 100, 50},
                  {255, 255, 255, 128},
                  BlendMode::Additive,
                  pack_px(255, 228, 178, 255)},
        BlendCase{
            "add onto clear", {0, 0, 0, 0}, {10, 20, 30, 255}, BlendMode::Additive, pack_px(10, 20, 30, 255)},
        BlendCase{"add nothing", {7, 8, 9}, {0, 0, 0, 0}, BlendMode::Additive, pack_px(7, 8, 9, 255)}));

TEST(BlendTest, SourceOverMatchesReferenceOverManyValues) {
  Image img(16, 1);
  // 255 is a multiple of both steps, so the loops reach the two ends: 16 alphas from clear to
  // opaque, with 6 colour values for each.
  for (int sa = 0; sa <= 255; sa += 17) {
    for (int v = 0; v <= 255; v += 51) {
      const Color s{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), 77,
                    static_cast<std::uint8_t>(sa)};
      const Color d{static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v), 200, 255};
      img.fill(d);
      Canvas c(img);
      c.fill_rect(Rect{0, 0, 16, 1}, s);
      // The last pixel of the 16 is read, so the fill has to reach the end of the row with the
      // right bytes.
      EXPECT_EQ(img.at(15, 0), ref_over(s, d)) << "sa=" << sa << " v=" << v;
    }
  }
}

// ---- Clipping

struct ClipCase {
  const char* name;
  // Pushed in this order, and each one can only narrow the clip before it.
  std::vector<IRect> clips;
  int pops;  // pops after pushing, before drawing
  // An empty box means that nothing may be painted.
  IRect expected;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

// Smallest box around the pixels that are not zero. x1 and y1 are the last painted column and row,
// hence the + 1 in the size. They start at -1, so a negative x1 afterwards means a blank image,
// for which the empty box is returned.
IRect painted_box(const Image& img) {
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.at(x, y) != 0) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Counts the pixels that are not zero. The box alone would miss holes inside a shape; the box and
// this count together don't.
int painted_count(const Image& img) {
  int n = 0;
  for (std::size_t i = 0; i < img.pixel_count(); ++i) n += img.data()[i] != 0;
  return n;
}

// Each operation would cover the whole 10 x 8 image if no clip held it back, so the painted part
// must be exactly the clip. A clear pixel in the source would look like a hole, which is why the
// texture and the colours are opaque.
TEST_P(ClipTest, EveryOperationStaysInsideTheClip) {
  const ClipCase& c = GetParam();
  Texture tex(image_from({"RGRGRGRGRGRG", "GRGRGRGRGRGR"}));
  for (int op = 0; op < 6; ++op) {
    // A new image and canvas for each operation keep the rotation of operation 3, and the pixels
    // of the one before, out of the next.
    Image img(10, 8);
    Canvas cv(img);
    for (const IRect& r : c.clips) cv.push_clip(r);
    for (int i = 0; i < c.pops; ++i) cv.pop_clip();
    switch (op) {
      case 0:
        cv.fill_rect(Rect{-50, -50, 200, 200}, Color{255, 0, 0});
        break;
      case 1:
        cv.texture_rect(tex, Rect{-5, -5, 30, 30});
        break;
      case 2:
        cv.tiled(tex, Rect{-5, -5, 30, 30});
        break;
      case 3:
        // The square is centred on (5, 4) and reaches 20 pixels from there on each side. The
        // image's corners are only about 6.4 away, so it covers them at whatever angle it is
        // turned.
        cv.translate({5, 4});
        cv.rotate(0.3);
        cv.texture_rect(tex, Rect{-20, -20, 40, 40});
        break;
      case 4: {
        const Vec2 pts[] = {{-30, -30}, {40, -30}, {40, 40}, {-30, 40}};
        cv.polygon(pts, Color{0, 255, 0});
        break;
      }
      case 5:
        // One horizontal line per row, from above the image to below it, fills the clip without
        // gaps, as long as no row is skipped.
        for (int y = -3; y < 12; ++y)
          cv.line({-20, static_cast<double>(y)}, {30, static_cast<double>(y)}, Color{1, 2, 3});
        break;
    }
    EXPECT_EQ(painted_box(img), c.expected) << c.name << " op " << op;
    EXPECT_EQ(painted_count(img), c.expected.w * c.expected.h) << c.name << " op " << op;
  }
}

// Nested clips intersect: columns 1 to 6 and 3 to 12 leave 3 to 6, rows 1 to 6 and 0 to 2 leave 1
// to 2, which is the box 3, 1, 4, 2. Popping more often than pushing ends at the whole image and
// is not an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTest,
    ::testing::Values(ClipCase{"no clip", {}, 0, {0, 0, 10, 8}},
                      ClipCase{"one clip", {{2, 1, 3, 4}}, 0, {2, 1, 3, 4}},
                      ClipCase{"nested clips intersect", {{1, 1, 6, 6}, {3, 0, 10, 3}}, 0, {3, 1, 4, 2}},
                      ClipCase{"pop restores the outer clip", {{1, 1, 6, 6}, {3, 0, 10, 3}}, 1, {1, 1, 6, 6}},
                      ClipCase{"clip off the image", {{-9, -9, 5, 5}}, 0, {}},
                      ClipCase{"clip past the image", {{6, 5, 100, 100}}, 0, {6, 5, 4, 3}},
                      ClipCase{"negative clip size", {{2, 2, -3, 4}}, 0, {}},
                      ClipCase{"disjoint nested clips", {{0, 0, 3, 3}, {5, 5, 3, 3}}, 0, {}},
                      ClipCase{"unmatched pops restore the whole image", {{2, 2, 2, 2}}, 3, {0, 0, 10, 8}}));

// ---- Sizes, rounding and bad numbers

struct RectCase {
  const char* name;
  Rect r;
  IRect expected;
};

class FillRectTest : public ::testing::TestWithParam<RectCase> {};

// Checks the rounding of a rectangle together with its cut at the image's edge, since the 12 x 10
// image is the only clip here.
TEST_P(FillRectTest, CoversTheRoundedBox) {
  const RectCase& c = GetParam();
  Image img(12, 10);
  Canvas cv(img);
  cv.fill_rect(c.r, Color{255, 255, 255});
  EXPECT_EQ(painted_box(img), c.expected) << c.name;
  EXPECT_EQ(painted_count(img), c.expected.w * c.expected.h) << c.name;
}

// Position and size are rounded separately: x = 0.5 with width 2.5 starts at 1 and is 3 wide,
// where rounding the far edge, 3.0, would leave 2. In "negative half" x = -0.5 becomes -1, so a
// width of 3 covers -1 to 1 and two columns remain. NaN or an infinite size draws nothing, while
// huge finite values are cut to the image.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    ::testing::Values(RectCase{"whole", {2, 3, 4, 2}, {2, 3, 4, 2}},
                      RectCase{"halves round away from zero", {0.5, 1.5, 2.5, 1.5}, {1, 2, 3, 2}},
                      RectCase{"below half rounds down", {1.49, 1.2, 2.4, 2.49}, {1, 1, 2, 2}},
                      RectCase{"negative half", {-0.5, -1.5, 3, 4}, {0, 0, 2, 2}},
                      RectCase{"zero width", {1, 1, 0, 5}, {}}, RectCase{"negative width", {5, 1, -3, 5}, {}},
                      RectCase{"negative height", {1, 5, 3, -2}, {}},
                      RectCase{"rounds to nothing", {1, 1, 0.4, 5}, {}},
                      RectCase{"NaN position", {NaN, 1, 3, 3}, {}}, RectCase{"NaN size", {1, 1, 3, NaN}, {}},
                      RectCase{"infinite size", {0, 0, INF, 3}, {}},
                      RectCase{"huge", {-1e30, -1e30, 1e31, 1e31}, {0, 0, 12, 10}},
                      RectCase{"far away", {1e9, 1e9, 5, 5}, {}}));

// Feeds 100 pairs of extreme values to the drawing calls. What lands inside the clip doesn't
// matter; the calls must return, and the pixels outside must stay zero.
TEST(CanvasRobustness, ExtremeInputNeverWritesOutsideTheClip) {
  Image img(16, 16);
  Canvas cv(img);
  cv.push_clip({4, 4, 8, 8});
  Texture tex(image_from({"RG", "BW"}));
  // 2147483648.0 and -2147483649.0 lie one step outside the range of a 32-bit int. Converting
  // them, NaN or an infinity to int is undefined in C++, so the canvas has to limit values before
  // it converts them.
  const double vals[] = {NaN, INF, -INF, 1e300, -1e300, 2147483648.0, -2147483649.0, 0.0, -3.0, 7.5};
  for (double a : vals) {
    for (double b : vals) {
      cv.fill_rect(Rect{a, b, a, b}, Color{255, 0, 0});
      cv.fill_rect(Rect{5, 5, a, b}, Color{255, 0, 0});
      cv.pixel({a, b}, Color{255, 0, 0});
      cv.line({a, b}, {b, a}, Color{255, 0, 0}, a);
      cv.line({6, 6}, {a, b}, Color{255, 0, 0});
      // The segment count is an int, so b is brought below 1000 in size first, and values that are
      // not finite give 0. Negative counts still get through on purpose of the test values, such
      // as -3.
      cv.arc({a, b}, a, 0, b, Color{255, 0, 0},
             {.segments = static_cast<int>(std::isfinite(b) ? std::fmod(b, 1000) : 0)});
      const Vec2 poly[] = {{a, b}, {b, a}, {6, 6}, {a, 6}};
      cv.polygon(poly, Color{255, 0, 0});
      cv.texture(tex, {a, b}, {.mirror = true, .modulate = Color{255, 0, 0}, .scale = b});
      cv.texture_region(tex, IRect{-2147483647, 5, 2147483647, -1}, {a, b});
      cv.texture_rect(tex, Rect{a, b, b, a});
      cv.tiled(tex, Rect{5, 5, 3, 3}, {a, b});
      // Push and pop keep a scale of NaN or infinity out of the next pair, which would otherwise
      // draw through a transform that is already broken.
      cv.push_transform();
      cv.scale({a, b});
      cv.rotate(a);
      cv.texture(tex, {1, 1});
      cv.fill_rect(Rect{0, 0, 3, 3}, Color{255, 0, 0});
      cv.pop_transform();
      cv.push_transform();
      cv.translate({a, 0});
      cv.rotate(b);
      cv.tiled(tex, Rect{0, 0, 40, 40}, {a, b}, {.mirror = true});
      cv.pop_transform();
    }
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (!IRect{4, 4, 8, 8}.contains(x, y)) {
        ASSERT_EQ(img.at(x, y), 0u) << x << "," << y;
      }
}

// Rectangles from data reach past INT_MAX, and transforms overflow to infinity
// or NaN when scales multiply up: still nothing outside the clip, and a
// transform that is not finite draws nothing.
TEST(CanvasRobustness, ExtremeIntegersAndTransformsStayInsideTheClip) {
  Image img(16, 16);
  Canvas cv(img);
  cv.push_clip({4, 4, 8, 8});
  Texture tex(image_from({"RG", "BW"}));
  // With a and b both INT_MAX the far edge is 4294967294, which no 32-bit int can hold. Sums of
  // position and size therefore need a wider type or a limit.
  const int ints[] = {INT_MIN, INT_MIN + 1, -1, 0, 3, INT_MAX - 1, INT_MAX};
  for (int a : ints) {
    for (int b : ints) {
      // The odd clip lies inside the first one, so it can only shrink the drawn area. The pop then
      // brings back the 8 x 8 clip for the texture calls.
      cv.push_clip(IRect{a, b, b, a});
      cv.fill_rect(Rect{0, 0, 16, 16}, Color{255, 0, 0});
      cv.pop_clip();
      cv.texture_region(tex, IRect{a, b, b, a}, {5, 5});
      // The rows stay valid here, so only the columns are extreme, and the mirrored, scaled path
      // is reached as well.
      cv.texture_region(tex, IRect{a, 0, b, 2}, {5, 5}, {.mirror = true, .scale = 2.0});
      cv.texture_rect_region(tex, IRect{a, b, b, a}, Rect{4, 4, 6, 6});
    }
  }
  // The two scales multiply: 1e155 * 1e155 = 1e310 is past the largest double, about 1.8e308, and
  // becomes infinite, while 1e10 gives 1e20 and stays finite. The list thus covers transforms on
  // both sides of that limit.
  const double big[] = {1e300, -1e300, 1e155, 1e10};
  for (double v : big) {
    cv.push_transform();
    cv.scale({v, v});
    cv.rotate(0.5);
    cv.scale({v, -v});  // entries overflow: the transform is no longer finite for the larger values
    cv.fill_rect(Rect{0, 0, 2, 2}, Color{255, 0, 0});
    cv.line({0, 0}, {1, 1}, Color{255, 0, 0}, 3.0);
    cv.arc({0, 0}, 2, 0, 3, Color{255, 0, 0}, {.width = 4.0});
    cv.tiled(tex, Rect{0, 0, 3, 3}, {v, v});
    cv.texture(tex, {0, 0});
    cv.pop_transform();
    cv.arc({8, 8}, v, 0, 3, Color{255, 0, 0});
    cv.line({8, 8}, {9, 9}, Color{255, 0, 0}, v);
    // For v = 1e10 the rectangle is 2e10 pixels wide. Stepping through its tiles one by one would
    // take far too long, so it has to be cut to the clip before the walk. Negative v gives a
    // negative size.
    cv.tiled(tex, Rect{-v, -v, 2 * v, 2 * v}, {v, -v});
    cv.push_transform();
    cv.rotate(0.3);
    cv.tiled(tex, Rect{-v, -v, 2 * v, 2 * v}, {-v, v});
    cv.pop_transform();
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (!IRect{4, 4, 8, 8}.contains(x, y)) {
        ASSERT_EQ(img.at(x, y), 0u) << x << "," << y;
      }

  // A region whose far edge lies past INT_MAX keeps its visible part in place.
  img.fill(0u);
  // Column 1 of the source, G over W, is the only one in the region that exists, and it belongs at
  // x = 5. The picture below starts at x = 4, hence the leading dot.
  cv.texture_region(tex, IRect{1, 0, INT_MAX, 2}, {5, 5});
  EXPECT_EQ(rows_of(img, 4, 5, 4, 2), (std::vector<std::string>{".G..", ".W.."}));

  img.fill(0u);
  for (double bad : {NaN, INF}) {
    // The identity but for one entry that is not finite. The 8 x 8 clip is still in force and (5,
    // 5) lies inside it, so a pixel that was drawn by mistake would be counted.
    cv.set_transform(Transform{1, 0, 0, 1, bad, 0});
    cv.fill_rect(Rect{0, 0, 16, 16}, Color{255, 0, 0});
    cv.pixel({5, 5}, Color{255, 0, 0});
    cv.texture(tex, {5, 5});
    const Vec2 tri[] = {{0, 0}, {16, 0}, {0, 16}};
    cv.polygon(tri, Color{255, 0, 0});
    cv.polyline(tri, Color{255, 0, 0});
  }
  cv.reset_transform();
  EXPECT_EQ(painted_count(img), 0);
}

// The canvas and its clip were made for 32 x 32 pixels, but the image now has 4 x 4. Drawing has
// to go by the image's present size, or it would write past the pixel memory; 4 * 4 = 16 pixels
// are painted.
TEST(CanvasRobustness, TargetShrunkAfterTheCanvasWasMadeIsStillSafe) {
  Image img(32, 32);
  Canvas cv(img);
  cv.push_clip({0, 0, 32, 32});
  img.resize(4, 4);
  cv.fill_rect(Rect{0, 0, 32, 32}, Color{255, 255, 255});
  EXPECT_EQ(painted_count(img), 16);
}

// ---- Textures

struct TexCase {
  // A case fills in only what its operation reads: src is for regions, offset is for tiling, and
  // operations 0 and 1 take just the position from dst.
  const char* name;
  int op;  // 0 texture, 1 region, 2 stretched, 3 tiled
  bool mirror;
  IRect src;
  Rect dst;
  Vec2 offset;
  std::vector<std::string> expected;  // the 6 x 3 image after drawing
};

class TextureTest : public ::testing::TestWithParam<TexCase> {};

// Compares the whole 6 x 3 image, so a pixel that lands in the wrong place fails as surely as one
// that is missing.
TEST_P(TextureTest, SamplesExactly) {
  const TexCase& c = GetParam();
  // Asymmetric on purpose: a wrong flip or transpose shows.
  const Texture tex(image_from({"RGB", "KW."}));
  Image img(6, 3);
  Canvas cv(img);
  switch (c.op) {
    case 0:
      cv.texture(tex, c.dst.pos(), {.mirror = c.mirror});
      break;
    case 1:
      cv.texture_region(tex, c.src, c.dst.pos(), {.mirror = c.mirror});
      break;
    case 2:
      cv.texture_rect(tex, c.dst, {.mirror = c.mirror});
      break;
    case 3:
      cv.tiled(tex, c.dst, c.offset, {.mirror = c.mirror});
      break;
  }
  EXPECT_EQ(rows_of(img), c.expected) << c.name;
}

// Positions round like rectangles: -0.5 becomes -1, which cuts off R and leaves "GB". A tiling
// offset is added to the source position: with 1, 1 the first pixel shows column 1 of row 1, so
// the row reads "W.KW.K". An offset of -1 wraps round to column 2, B. A region that begins at
// column -1 keeps a blank column there instead of moving its pixels left.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureTest,
    ::testing::Values(
        TexCase{"plain", 0, false, {}, {1, 0, 0, 0}, {}, {".RGB..", ".KW...", "......"}},
        TexCase{"rounded position", 0, false, {}, {1.5, 0.4, 0, 0}, {}, {"..RGB.", "..KW..", "......"}},
        TexCase{"negative halves round away from zero",
                0,
                false,
                {},
                {-0.5, 0.5, 0, 0},
                {},
                {"......", "GB....", "W....."}},
        TexCase{"mirrored in its box", 0, true, {}, {1, 0, 0, 0}, {}, {".BGR..", "..WK..", "......"}},
        TexCase{"clipped by the image", 0, false, {}, {-1, 2, 0, 0}, {}, {"......", "......", "GB...."}},
        TexCase{"clipped and mirrored", 0, true, {}, {4, -1, 0, 0}, {}, {".....W", "......", "......"}},
        TexCase{"region", 1, false, {1, 0, 2, 2}, {0, 0, 0, 0}, {}, {"GB....", "W.....", "......"}},
        TexCase{"region mirrored", 1, true, {1, 0, 2, 2}, {0, 0, 0, 0}, {}, {"BG....", ".W....", "......"}},
        TexCase{"region outside keeps its place",
                1,
                false,
                {-1, 1, 3, 2},
                {0, 0, 0, 0},
                {},
                {".KW...", "......", "......"}},
        TexCase{"region entirely outside",
                1,
                false,
                {5, 5, 2, 2},
                {0, 0, 0, 0},
                {},
                {"......", "......", "......"}},
        TexCase{"stretched x2", 2, false, {}, {0, 0, 6, 2}, {}, {"RRGGBB", "KKWW..", "......"}},
        // Centres 0.5 and 1.5 of 2 px over 3 columns land on columns 0 and 2; row 0.5 of 1 on row 1.
        TexCase{"squeezed", 2, false, {}, {0, 0, 2, 1}, {}, {"K.....", "......", "......"}},
        TexCase{"stretched mirrored", 2, true, {}, {0, 0, 6, 2}, {}, {"BBGGRR", "..WWKK", "......"}},
        TexCase{"stretched negative", 2, false, {}, {6, 0, -6, 2}, {}, {"......", "......", "......"}},
        TexCase{"tiled", 3, false, {}, {0, 0, 6, 3}, {}, {"RGBRGB", "KW.KW.", "RGBRGB"}},
        TexCase{"tiled offset", 3, false, {}, {0, 0, 6, 3}, {1, 1}, {"W.KW.K", "GBRGBR", "W.KW.K"}},
        TexCase{"tiled negative offset", 3, false, {}, {1, 0, 5, 1}, {-1, 0}, {".BRGBR", "......", "......"}},
        TexCase{
            "tiled mirror flips every tile", 3, true, {}, {0, 0, 6, 2}, {}, {"BGRBGR", ".WK.WK", "......"}},
        TexCase{"tiled zero size", 3, false, {}, {0, 0, 0, 3}, {}, {"......", "......", "......"}}));

// The white texture of a picture with an 'h' pixel counts as opaque though the picture does not: a
// translucent pixel turns fully white, while a clear one stays clear. A texture without pixels is
// not opaque.
TEST(TextureOpacity, OnlyEveryPixelOpaqueCounts) {
  struct Case {
    std::vector<std::string> rows;
    bool opaque, white_opaque;
  };
  for (const Case& c : {Case{{"RG", "BK"}, true, true}, Case{{"RG", "B."}, false, false},
                        Case{{"RG", "Bh"}, false, true}, Case{{}, false, false}}) {
    const Texture t(image_from(c.rows));
    EXPECT_EQ(t.opaque(), c.opaque) << ::testing::PrintToString(c.rows);
    EXPECT_EQ(t.white_texture().opaque(), c.white_opaque) << ::testing::PrintToString(c.rows);
  }
}

// A span runs from x0 up to, but not including, x1, and holes inside it stay in: "RG.B" gives 0 to
// 4. Mirroring a row of width 4 turns x0, x1 into 4 - x1, 4 - x0, so 2, 3 becomes 1, 2. A blank
// row has both ends at the width, mirrored or not. The white texture must report the same spans.
TEST(TextureSpans, EachRowFromItsFirstToPastItsLastPixelThatIsNotZero) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> spans, mirrored;
  };
  for (const Case& c : {Case{{"..R.", "RG.B", "h...", "...."},
                             {{2, 3}, {0, 4}, {0, 1}, {4, 4}},
                             {{1, 2}, {0, 4}, {3, 4}, {4, 4}}},
                        Case{{"K"}, {{0, 1}}, {{0, 1}}}}) {
    const Texture t(image_from(c.rows));
    for (const Texture& v : {t, t.white_texture()})
      for (std::size_t y = 0; y < c.rows.size(); ++y) {
        const std::pair<int, int> got{v.spans()[y].x0, v.spans()[y].x1},
            mgot{v.mirrored_spans()[y].x0, v.mirrored_spans()[y].x1};
        EXPECT_EQ(got, c.spans[y]) << ::testing::PrintToString(c.rows) << " row " << y;
        EXPECT_EQ(mgot, c.mirrored[y]) << ::testing::PrintToString(c.rows) << " mirrored row " << y;
      }
  }
}

// Sprites blend only over each row's span: drawn anywhere, clipped on any
// side, mirrored, tinted or added, each pixel must be the per-pixel blend of
// its own source pixel, and a clear end or row must leave the image as it was.
TEST(TextureSpans, SpriteRowsBlendAsEveryPixelWould) {
  Image pic =
      image_from({"..........", "..RGh.....", ".hKWRGBh..", "....h..hR.", "..........", "....BG...."});
  // One pixel gets an uneven colour and alpha, so that its blend and tint need real rounding.
  pic.at(5, 2) = premultiply(Color{40, 200, 90, 77});
  const Texture t(pic);
  Rng rng(47);
  Image bg(14, 8);
  for (int y = 0; y < bg.height(); ++y)
    for (int x = 0; x < bg.width(); ++x)
      bg.at(x, y) = premultiply(Color{static_cast<std::uint8_t>(rng.range_int(0, 255)), 30, 160,
                                      static_cast<std::uint8_t>(rng.range_int(0, 255))});
  // mul_px works on premultiplied pixels, so the tint is converted here. The drawing options take
  // the same tint as a straight colour.
  const std::uint32_t tint = premultiply(Color{200, 120, 255, 180});
  // The whole picture, and a region of it (its own row and column offsets).
  for (const IRect src : {IRect{0, 0, pic.width(), pic.height()}, IRect{1, 1, 8, 4}})
    for (const bool mirror : {false, true})
      for (const bool tinted : {false, true})
        for (const BlendMode mode : {BlendMode::Normal, BlendMode::Additive})
          for (int at = -9; at <= 13; at += 2)
            for (const IRect clip : {IRect{0, 0, 14, 8}, IRect{3, 1, 5, 6}}) {
              // Each of the 384 combinations starts from a copy of the same background. The
              // positions run from -9, where one column of the whole picture is still in view, to
              // 13, the last column of the image.
              Image img = bg;
              Canvas cv(img);
              cv.push_clip(clip);
              cv.set_blend(mode);
              // An empty Color as modulate has to leave the texels unchanged, because the expected
              // pixel then skips the multiplication.
              const TextureOptions o{.mirror = mirror,
                                     .modulate = tinted ? Color{200, 120, 255, 180} : Color{}};
              if (src.w == pic.width())
                cv.texture(t, Vec2{static_cast<double>(at), 1}, o);
              else
                cv.texture_region(t, src, Vec2{static_cast<double>(at), 1}, o);
              for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                  std::uint32_t want = bg.at(x, y);
                  // u and v are the pixel's place inside the drawn box, whose corner is at (at,
                  // 1).
                  const int u = x - at, v = y - 1;
                  if (clip.contains(x, y) && u >= 0 && u < src.w && v >= 0 && v < src.h) {
                    // Mirroring turns columns round inside the region, not inside the picture: for
                    // the region at x = 1 with width 8, u = 0 reads column 1 + 8 - 1 - 0 = 8.
                    std::uint32_t s = pic.at(src.x + (mirror ? src.w - 1 - u : u), src.y + v);
                    if (tinted) s = blend::mul_px(s, tint);
                    want = mode == BlendMode::Additive ? blend::add_sat(s, want) : blend::over(s, want);
                  }
                  ASSERT_EQ(img.at(x, y), want)
                      << (mirror ? "mirrored " : "") << (tinted ? "tinted " : "")
                      << (mode == BlendMode::Additive ? "additive" : "over") << " at " << at << ", pixel "
                      << x << "," << y << ", clip x " << clip.x << ", source width " << src.w;
                }
            }
}

// Opaque textures are copied, not blended. Drawn over any background, each
// pixel must be the one it gets on a clear image put over the background:
// the texture's own where opaque, a blend at the one translucent pixel of
// the second texture, the background where nothing lands; at widths that
// leave every tail length.
TEST(TextureOpacity, DrawingOverABackgroundIsThePixelDrawnAlonePutOverIt) {
  Image pic = image_from({"RGBKWRG", "KWRGBKW", "GBKWRGB"});
  // Built before the pixel below changes, and it must not follow that change: the test relies on
  // this texture staying opaque.
  const Texture solid(pic);
  pic.at(3, 1) = premultiply(Color{255, 255, 255, 128});
  const Texture holed(pic);
  ASSERT_TRUE(solid.opaque());
  ASSERT_FALSE(holed.opaque());
  Rng rng(31);
  Image bg(13, 5);
  for (int y = 0; y < bg.height(); ++y)
    for (int x = 0; x < bg.width(); ++x) {
      const auto a = static_cast<std::uint8_t>(rng.range_int(0, 255));
      bg.at(x, y) = premultiply(Color{static_cast<std::uint8_t>(rng.range_int(0, 255)), 9, 200, a});
    }
  using Draw = std::function<void(Canvas&, const Texture&)>;
  // Each draw puts the texel at column 3, row 1 on the image, because the last check of the loop
  // looks for a translucent pixel. "tiled narrow" shows columns 5, 6, 0, 1, 2, 3 and just reaches
  // it, so take care when changing a position or size.
  const std::vector<std::pair<const char*, Draw>> draws = {
      {"sprite", [](Canvas& c, const Texture& t) { c.texture(t, {3, 1}); }},
      {"sprite clipped", [](Canvas& c, const Texture& t) { c.texture(t, {-2, 3}); }},
      {"mirrored", [](Canvas& c, const Texture& t) { c.texture(t, {5, 0}, {.mirror = true}); }},
      {"region", [](Canvas& c, const Texture& t) { c.texture_region(t, IRect{1, 0, 5, 3}, {2, 2}); }},
      {"stretched", [](Canvas& c, const Texture& t) { c.texture_rect(t, Rect{0, 0, 13, 4}); }},
      {"tiled", [](Canvas& c, const Texture& t) { c.tiled(t, Rect{0, 0, 13, 5}, {2, 1}); }},
      {"tiled narrow", [](Canvas& c, const Texture& t) { c.tiled(t, Rect{1, 1, 6, 3}, {5, 0}); }},
  };
  for (const Texture* t : {&solid, &holed})
    for (const auto& [name, draw] : draws) {
      // alone starts clear, and blending over a clear pixel gives the source itself. It therefore
      // records what the draw puts at each place, without repeating the sampling rules here.
      Image alone(13, 5), over = bg;
      Canvas a(alone), o(over);
      draw(a, *t);
      draw(o, *t);
      int translucent = 0;
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) {
          const std::uint32_t s = alone.at(x, y);
          translucent += px_a(s) > 0 && px_a(s) < 255;
          ASSERT_EQ(over.at(x, y), blend::over(s, bg.at(x, y)))
              << name << (t->opaque() ? " opaque" : " translucent") << " at " << x << "," << y;
        }
      // Guards the comparison above: the second texture must really have shown its translucent
      // pixel, and the opaque one must have shown none.
      EXPECT_EQ(translucent > 0, !t->opaque()) << name;
    }
}

// The column is the one under the pixel's centre, rounded down: 0, 0, 1, 2, 2. Sampling at left
// edges would give 0, 0.6, 1.2, 1.8, 2.4 and the lopsided "RRGGB".
TEST(TextureStretch, NearestColumnsAreCentred) {
  const Texture tex(image_from({"RGB"}));
  Image img(5, 1);
  Canvas cv(img);
  cv.texture_rect(tex, Rect{0, 0, 5, 1});
  // Centres 0.5..4.5 over 5 px map to 0.3, 0.9, 1.5, 2.1, 2.7 of the source.
  EXPECT_EQ(rows_of(img), (std::vector<std::string>{"RRGBB"}));
}

struct RotCase {
  const char* name;
  double turn;                        // in quarter turns
  std::vector<std::string> expected;  // 6 x 6 around the origin (3, 3)
};

class RotationTest : public ::testing::TestWithParam<RotCase> {};

// The cosine of a quarter turn comes out as a tiny number rather than zero, so pixels must be
// sampled at their centres, well away from texel edges. At 90 degrees a point (x, y) goes to (-y,
// x): the centre of R, (0.5, 0.5), goes to (-0.5, 0.5), and moved by (3, 3) it lies in pixel (2,
// 3).
TEST_P(RotationTest, QuarterTurnsMovePixelsExactly) {
  const RotCase& c = GetParam();
  const Texture tex(image_from({"RGB", "KW."}));
  Image img(6, 6);
  Canvas cv(img);
  cv.translate({3, 3});
  cv.rotate(c.turn * PI / 2);
  cv.texture(tex, {0, 0});
  EXPECT_EQ(rows_of(img), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RotationTest,
    ::testing::Values(RotCase{"0", 0, {"......", "......", "......", "...RGB", "...KW.", "......"}},
                      // +x turns toward +y: the top row runs down, the second row lies left of it.
                      RotCase{"90", 1, {"......", "......", "......", ".KR...", ".WG...", "..B..."}},
                      RotCase{"180", 2, {"......", ".WK...", "BGR...", "......", "......", "......"}},
                      RotCase{"270", 3, {"...B..", "...GW.", "...RK.", "......", "......", "......"}},
                      RotCase{"-90", -1, {"...B..", "...GW.", "...RK.", "......", "......", "......"}}));

// The 8 x 8 square has an area of 64 and a diagonal of 11.3, so its tips lie 5.66 from the centre
// (10, 10). A pixel is inside when the distances of its centre along x and y add up to less than
// that.
TEST(RotationTest, FortyFiveDegreesMakesADiamond) {
  Image solid(8, 8);
  solid.fill(Color{255, 255, 255});
  const Texture tex(solid);
  Image img(20, 20);
  Canvas cv(img);
  cv.translate({10, 10});
  cv.rotate(PI / 4);
  cv.texture(tex, {-4, -4});
  // Area is kept within a rim of pixels; the diamond's tips lie on the axes.
  const int n = painted_count(img);
  EXPECT_NEAR(n, 64, 12);
  EXPECT_EQ(img.at(10, 10), 0xFFFFFFFFu);
  // The pixel's centre is (10.5, 5.5), and 0.5 + 4.5 = 5 is below 5.66. For pixel (6, 6) the sum
  // is 3.5 + 3.5 = 7, which is outside.
  EXPECT_EQ(img.at(10, 5), 0xFFFFFFFFu);  // up the axis
  EXPECT_EQ(img.at(5, 10), 0xFFFFFFFFu);
  EXPECT_EQ(img.at(6, 6), 0u);  // the square's old corner is now outside
  EXPECT_EQ(img.at(13, 13), 0u);
  const IRect box = painted_box(img);
  EXPECT_NEAR(box.w, 11.3, 1.5);
  EXPECT_NEAR(box.h, 11.3, 1.5);
  // Rotated edges are hard: a pixel takes a texel whole or stays clear, without a blended rim.
  for (std::size_t i = 0; i < img.pixel_count(); ++i)
    ASSERT_TRUE(img.data()[i] == 0 || img.data()[i] == 0xFFFFFFFFu);
}

TEST(TransformTest, ScaleAndFlipsGoThroughTheTransform) {
  const Texture tex(image_from({"RG", "B."}));
  struct Case {
    const char* name;
    Vec2 translate, scale;
    std::vector<std::string> expected;
  } cases[] = {
      {"scale 2", {0, 0}, {2, 2}, {"RRGG", "RRGG", "BB..", "BB.."}},
      {"flip x", {4, 0}, {-1, 1}, {"..GR", "...B", "....", "...."}},
      {"flip y", {0, 2}, {1, -1}, {"B...", "RG..", "....", "...."}},
      {"half-pixel translate rounds", {0.5, 0.5}, {1, 1}, {"....", ".RG.", ".B..", "...."}},
  };
  for (const Case& c : cases) {
    Image img(4, 4);
    Canvas cv(img);
    // The later call acts first on a point, so the texture is scaled about its own corner and then
    // moved. With a flip in x, columns 0 to 2 become -2 to 0, and the shift by 4 brings them to 2
    // to 4. In the other order they would end up left of the image.
    cv.translate(c.translate);
    cv.scale(c.scale);
    cv.texture(tex, {0, 0});
    EXPECT_EQ(rows_of(img), c.expected) << c.name;
  }
}

// The pixel at the origin shows where each level has put it: red at 2 under the outer translation,
// green at 0 once that is popped, blue at 3 under the identity.
TEST(TransformTest, PushPopRestores) {
  Image img(4, 1);
  Canvas cv(img);
  cv.push_transform();
  cv.translate({2, 0});
  cv.push_transform();
  cv.scale(3);
  cv.pop_transform();
  cv.pixel({0, 0}, Color{255, 0, 0});
  cv.pop_transform();
  cv.pixel({0, 0}, Color{0, 255, 0});
  cv.pop_transform();  // unmatched: identity
  cv.pixel({3, 0}, Color{0, 0, 255});
  EXPECT_EQ(rows_of(img), (std::vector<std::string>{"G.RB"}));
}

// Texel and tint are multiplied in premultiplied form, alpha included: grey by grey is 128 * 128 /
// 255 = 64.3, so 64 with full alpha, and white by half red gives 128 in red and in alpha.
TEST(ModulateTest, MultipliesColourAndAlpha) {
  struct Case {
    const char* name;
    Color texel, tint;
    std::uint32_t expected;
  } cases[] = {
      {"white by half red", {255, 255, 255}, {255, 0, 0, 128}, pack_px(128, 0, 0, 128)},
      {"half white by green", {255, 255, 255, 128}, {0, 255, 0}, pack_px(0, 128, 0, 128)},
      {"grey by grey", {128, 128, 128}, {128, 128, 128}, pack_px(64, 64, 64, 255)},
      {"white keeps", {10, 20, 30, 200}, {255, 255, 255}, premultiply({10, 20, 30, 200})},
      {"clear tint draws nothing", {255, 0, 0}, {255, 255, 255, 0}, 0u},
  };
  for (const Case& c : cases) {
    // One pixel takes the single-pixel path, and five make a group of four with one left over. The
    // last pixel is read in the first check for that reason.
    for (int w : {1, 5}) {
      Image src(w, 1);
      src.fill(c.texel);
      Image img(w, 1);
      Canvas cv(img);
      cv.texture(Texture(src), {0, 0}, {.modulate = c.tint});
      EXPECT_EQ(img.at(w - 1, 0), c.expected) << c.name << " w=" << w;
      Image img2(w, 1);
      Canvas cv2(img2);
      cv2.texture_rect(Texture(src), Rect{0, 0, static_cast<double>(w), 1},
                       {.mirror = true, .modulate = c.tint});
      EXPECT_EQ(img2.at(0, 0), c.expected) << c.name << " stretched w=" << w;
    }
  }
}

// Half white tinted red is 128 in red and zero in green and blue. Added to 100 it gives 228, and
// the second time 356, which stops at 255. Green and blue stay at 100.
TEST(ModulateTest, AdditiveGlowAddsTintedLight) {
  Image src(4, 1);
  src.fill(Color{255, 255, 255, 128});
  Image img(4, 1);
  img.fill(Color{100, 100, 100});
  Canvas cv(img);
  cv.set_blend(BlendMode::Additive);
  cv.texture(Texture(src), {0, 0}, {.modulate = Color{255, 0, 0}});
  EXPECT_EQ(img.at(0, 0), pack_px(228, 100, 100, 255));
  cv.texture(Texture(src), {0, 0}, {.modulate = Color{255, 0, 0}});
  EXPECT_EQ(img.at(3, 0), pack_px(255, 100, 100, 255));
}

// ---- Shapes

TEST(ShapeTest, LinesJoinPixelCentres) {
  // Both end points are lit, so a line from 0 to 3 has four pixels. In "steep" the walk from (0,
  // 0) steps in x and y together, then in y alone, which gives (1, 1) and (1, 2).
  struct Case {
    const char* name;
    Vec2 a, b;
    std::vector<std::string> expected;
  } cases[] = {
      {"horizontal", {0, 0}, {3, 0}, {"WWWW.", ".....", "....."}},
      {"backwards", {3, 1}, {1, 1}, {".....", ".WWW.", "....."}},
      {"diagonal", {0, 0}, {2, 2}, {"W....", ".W...", "..W.."}},
      {"point", {4, 2}, {4, 2}, {".....", ".....", "....W"}},
      {"steep", {0, 0}, {1, 2}, {"W....", ".W...", ".W..."}},
      {"off image both ends", {-10, 1}, {20, 1}, {".....", "WWWWW", "....."}},
  };
  for (const Case& c : cases) {
    Image img(5, 3);
    Canvas cv(img);
    cv.line(c.a, c.b, Color{255, 255, 255});
    EXPECT_EQ(rows_of(img), c.expected) << c.name;
  }
}

// A line reaching far past the clip walks only its visible steps: it must
// light exactly the pixels, once each, that the whole walk would.
TEST(ShapeTest, ThinLinesCutByTheClipLightTheSamePixelsAsTheWholeWalk) {
  const IRect clip{3, 2, 9, 11};
  // Plain Bresenham walk from one end to the other without any cutting. It counts how often each
  // pixel inside the clip is visited, in an array with the layout of the 16 x 16 image.
  auto whole_walk = [&](int x0, int y0, int x1, int y1, std::vector<int>& hits) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int err = dx + dy;;) {
      if (clip.contains(x0, y0)) ++hits[static_cast<std::size_t>(y0 * 16 + x0)];
      if (x0 == x1 && y0 == y1) break;
      // Both tests below use this one value of the error. Reading err again after the x step would
      // change the choice of the y step.
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  };
  std::uint32_t r = 7;
  // The low bits of such a multiply-and-add sequence repeat after few steps, so they are shifted
  // out before the remainder is taken.
  auto next = [&r](int range) { return r = r * 1664525u + 1013904223u, static_cast<int>((r >> 8) % range); };
  for (int i = 0; i < 3000; ++i) {
    // The first 2900 lines have ends from -30 to 29, around the clip. The last 100 reach up to
    // 100000 pixels out, where an error in skipping to the visible part would grow large.
    const int span = i < 2900 ? 60 : 200000;
    const int x0 = next(span) - span / 2, y0 = next(span) - span / 2;
    // Every seventh line is vertical and every eleventh horizontal. Where both hold, as for i = 0
    // and i = 77, the line is a single point.
    const int x1 = i % 7 == 0 ? x0 : next(span) - span / 2, y1 = i % 11 == 0 ? y0 : next(span) - span / 2;
    Image img(16, 16);
    Canvas cv(img);
    cv.push_clip(clip);
    // Adding a red of 1 turns the red channel into a visit counter: a pixel lit twice reads 2 and
    // differs from the walk's count.
    cv.set_blend(BlendMode::Additive);
    cv.line({static_cast<double>(x0), static_cast<double>(y0)},
            {static_cast<double>(x1), static_cast<double>(y1)}, Color{1, 0, 0});
    std::vector<int> want(16 * 16, 0);
    whole_walk(x0, y0, x1, y1, want);
    for (int p = 0; p < 16 * 16; ++p)
      ASSERT_EQ(static_cast<int>(px_r(img.data()[p])), want[static_cast<std::size_t>(p)])
          << "line " << x0 << "," << y0 << " to " << x1 << "," << y1 << " at pixel " << p % 16 << ","
          << p / 16;
  }
}

// Blending the half-white colour onto itself would raise alpha from 128 to about 192, so a pixel
// that was lit twice shows up as a third value.
TEST(ShapeTest, ThinTranslucentLinesLightEachPixelOnce) {
  Image img(8, 8);
  Canvas cv(img);
  const Color half{255, 255, 255, 128};
  cv.line({0, 0}, {7, 5}, half);
  for (std::size_t i = 0; i < img.pixel_count(); ++i)
    ASSERT_TRUE(img.data()[i] == 0 || img.data()[i] == premultiply(half));
}

// A width of 3 puts one row on each side of y = 2, and the ends keep their whole pixels: columns 1
// to 6 by rows 1 to 3 are 18 pixels.
TEST(ShapeTest, WideLineIsAFilledBand) {
  Image img(8, 6);
  Canvas cv(img);
  cv.line({1, 2}, {6, 2}, Color{255, 255, 255}, 3);
  EXPECT_EQ(painted_box(img), (IRect{1, 1, 6, 3}));
  EXPECT_EQ(painted_count(img), 18);
}

// A pixel belongs to the polygon when its centre does. In the triangle the slanted edge is x + y =
// 6, so row 0, with centres at y = 0.5, is filled up to x = 4. The centre of pixel 5 lies exactly
// on the edge and is left out.
TEST(ShapeTest, PolygonCoversPixelCentres) {
  Image a(8, 8), b(8, 8);
  Canvas ca(a), cb(b);
  const Vec2 square[] = {{1, 2}, {5, 2}, {5, 6}, {1, 6}};
  ca.polygon(square, Color{0, 255, 0});
  cb.fill_rect(Rect{1, 2, 4, 4}, Color{0, 255, 0});
  EXPECT_EQ(a, b);

  Image t(6, 6);
  Canvas ct(t);
  const Vec2 tri[] = {{0, 0}, {6, 0}, {0, 6}};
  ct.polygon(tri, Color{255, 255, 255});
  EXPECT_EQ(rows_of(t),
            (std::vector<std::string>{"WWWWW.", "WWWW..", "WWW...", "WW....", "W.....", "......"}));

  // Even-odd: a star's inner pentagon is a hole.
  Image s(21, 21);
  Canvas cs(s);
  Vec2 star[5];
  // Steps of 144 degrees visit every second tip, so the outline crosses itself and winds twice
  // round the middle. Two is even, which leaves the middle empty; pixel (10, 3) lies in the top
  // arm, which is wound once.
  for (int i = 0; i < 5; ++i) star[i] = Vec2{10.5, 10.5} + Vec2::from_angle(-PI / 2 + i * 4 * PI / 5) * 10;
  cs.polygon(star, Color{255, 255, 255});
  EXPECT_EQ(s.at(10, 10), 0u);
  EXPECT_EQ(s.at(10, 3), 0xFFFFFFFFu);
}

// The full circle of radius 8 around (10, 10) must pass through (18, 10) and (10, 2). Its length
// is about 50, so more than 40 lit pixels means there are no large gaps.
TEST(ShapeTest, ArcPointsLieOnTheRadius) {
  Image img(21, 21);
  Canvas cv(img);
  cv.arc({10, 10}, 8, 0, 2 * PI, Color{255, 255, 255});
  int n = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      if (img.at(x, y)) {
        ++n;
        EXPECT_NEAR(std::hypot(x - 10, y - 10), 8, 1.0) << x << "," << y;
      }
  EXPECT_GT(n, 40);  // about 2 pi r
  EXPECT_EQ(img.at(18, 10), 0xFFFFFFFFu);
  EXPECT_EQ(img.at(10, 2), 0xFFFFFFFFu);

  // A quarter arc from 0 to pi/2 stays in the lower right quadrant (y grows down).
  Image q(21, 21);
  Canvas cq(q);
  cq.arc({10, 10}, 8, 0, PI / 2, Color{255, 255, 255});
  const IRect box = painted_box(q);
  EXPECT_GE(box.x, 10);
  EXPECT_GE(box.y, 10);
}

// Four sides of 6 pixels make 24, but neighbouring sides share a corner, so 20 are painted. A
// corner drawn by both of its sides would be blended twice and come out denser than the single
// colour.
TEST(ShapeTest, ClosedTranslucentPolylineBlendsCornersOnce) {
  Image img(8, 8);
  Canvas cv(img);
  const Vec2 pts[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
  const Color half{255, 0, 0, 128};
  cv.polyline(pts, half, {.closed = true});
  EXPECT_EQ(img.at(1, 1), premultiply(half));
  EXPECT_EQ(img.at(6, 1), premultiply(half));
  EXPECT_EQ(img.at(6, 6), premultiply(half));
  EXPECT_EQ(painted_count(img), 20);
}

// clear writes the premultiplied colour straight into the image. With the clip applied only one
// pixel would change, and with blending the result would depend on what was there before.
TEST(CanvasTest, ClearIgnoresClipAndBlend) {
  Image img(3, 2);
  Canvas cv(img);
  cv.push_clip({0, 0, 1, 1});
  cv.set_blend(BlendMode::Additive);
  cv.clear(Color{10, 20, 30, 128});
  for (std::size_t i = 0; i < img.pixel_count(); ++i)
    EXPECT_EQ(img.data()[i], premultiply({10, 20, 30, 128}));
}

}  // namespace
}  // namespace zint

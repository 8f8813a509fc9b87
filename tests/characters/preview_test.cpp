/*
 * Checks the preview tool at both ends, from the command line that fills a Request to the pixels
 * that render returns for one. Option tests go through parse and look for a fragment of the error
 * text. Picture tests render small frames and measure them with opaque, which gives bounds and a
 * pixel count, and count, which tallies pixels of one colour family. They compare shares and
 * proportions instead of a stored picture, so thresholds scale with the frame size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/pip.h"
#include "tools/pip_preview/pip_preview.h"

namespace zint::preview {
namespace {

// The error text is copied out only when the caller passes a string, and it is copied after a
// success too, so whatever err held before is overwritten.
std::optional<Request> parse(std::vector<std::string_view> args, std::string* err = nullptr) {
  std::string e;
  auto r = parse_args(args, e);
  if (err) *err = e;
  return r;
}

TEST(PreviewOptions, RangeChecked) {
  const auto ok = parse({"--model", "biped-boots", "--pose", "walk", "--phase", "-1.5", "--time", "2.5", "--size",
                         "64", "--strip", "4", "--view", "side", "--out", "x.png"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->model, "biped-boots");
  EXPECT_EQ(ok->pose, "walk");
  // Exact comparison is fine for -1.5 and 2.5, which binary floating point holds without rounding.
  // The negative phase also shows that phase, unlike time, may go below zero.
  EXPECT_EQ(ok->phase, -1.5);
  EXPECT_EQ(ok->time, 2.5);
  EXPECT_EQ(ok->size, 64);
  EXPECT_EQ(ok->strip, 4);
  EXPECT_EQ(ok->view, "side");
  const auto defaults = parse({"--out", "x.png"});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->model, "pip");
  EXPECT_EQ(defaults->size, 512);

  // Each row breaks one rule, and says is a piece of the message it must give. The sizes 15 and
  // 2049 sit just outside the range, 1e400 is too large for a double, and 16 frames of 2048 make a
  // strip 32768 wide, over the limit of 16384.
  const struct {
    std::vector<std::string_view> args;
    const char* says;
  } bad[] = {
      {{}, "--out"},
      {{"--size", "15", "--out", "x"}, "16 to 2048"},
      {{"--size", "2049", "--out", "x"}, "16 to 2048"},
      {{"--size", "64px", "--out", "x"}, "16 to 2048"},
      {{"--phase", "nan", "--out", "x"}, "finite"},
      {{"--phase", "inf", "--out", "x"}, "finite"},
      {{"--time", "-1", "--out", "x"}, "0 to 3600"},
      {{"--time", "1e400", "--out", "x"}, "0 to 3600"},
      {{"--strip", "0", "--pose", "walk", "--out", "x"}, "1 to 16"},
      {{"--strip", "3", "--out", "x"}, "needs --pose walk"},
      {{"--strip", "16", "--size", "2048", "--pose", "walk", "--out", "x"}, "over 16384"},
      {{"--model", "dog", "--out", "x"}, "pip, biped"},
      {{"--pose", "run", "--out", "x"}, "idle or walk"},
      {{"--out"}, "needs a value"},
      {{"--colour", "red", "--out", "x"}, "unknown option"},
  };
  for (const auto& c : bad) {
    std::string err;
    EXPECT_FALSE(parse(c.args, &err));
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

// Starts inside out, so the first covered pixel sets all four bounds through min and max. The
// bounds are inclusive, and with no pixel found n stays 0 and x1 is below x0.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, n = 0;
};

// Scans the columns from x_from up to but not including x_to, where a negative x_to stands for the
// full width. The bounds stay in whole-image coordinates even when only one cell of a strip is
// scanned.
Box opaque(const Image& img, int x_from = 0, int x_to = -1) {
  if (x_to < 0) x_to = img.width();
  Box b;
  for (int y = 0; y < img.height(); ++y)
    for (int x = x_from; x < x_to; ++x) {
      const std::uint32_t p = img.at(x, y);
      if (px_a(p) == 0) continue;
      EXPECT_EQ(px_a(p), 255u);  // covered pixels are opaque, the rest clear
      ++b.n;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

// Lit or shaded, the cat's three main colours keep their character.
int count(const Image& img, bool (*is)(Color)) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (px_a(img.at(x, y)) && is(img.color_at(x, y))) ++n;
  return n;
}
// The three tests cannot overlap: ink needs red below 70 where the others need it above 150, and
// cream needs blue above 160 where gold needs it below 70.
bool cream(Color c) { return c.r > 200 && c.g > 185 && c.b > 160 && c.r >= c.b; }
bool ink(Color c) { return c.r < 70 && c.g < 60 && c.b < 60; }
bool gold(Color c) { return c.r > 150 && c.g > 80 && c.g < c.r - 40 && c.b < 70; }

TEST(Preview, PipIdleFillsTheFrameWithCreamInkAndGold) {
  Request r;
  r.size = 128;
  const Image img = render(r);
  ASSERT_EQ(img.width(), 128);
  ASSERT_EQ(img.height(), 128);
  const Box b = opaque(img);
  ASSERT_GT(b.n, 128 * 128 / 5);
  // Framed with a tenth free on the tighter side, and nothing cut off.
  EXPECT_GT(b.x0, 4);
  EXPECT_GT(b.y0, 4);
  EXPECT_LT(b.x1, 123);
  EXPECT_LT(b.y1, 123);
  // A tenth of 128 is about 13, so 11 to 15 passes. Only the tighter axis has to meet it, as the
  // other one has more room left over.
  EXPECT_TRUE(std::abs(b.x0 - 13) <= 2 || std::abs(b.y0 - 13) <= 2) << b.x0 << " " << b.y0;
  // A sixth: the ink outline takes a pixel from every part's edge at this size.
  EXPECT_GT(count(img, cream), b.n / 6);
  EXPECT_GT(count(img, ink), b.n / 10);
  EXPECT_GT(count(img, gold), 20);
  // Inked round its silhouette, as the sprites are; only the whiskers (lines,
  // never outlined) meet the background in their own colour.
  int edge = 0, inked = 0;
  // The outermost rows and columns are skipped so that all four neighbours exist. The margin
  // checks above already keep covered pixels away from them.
  for (int y = 1; y + 1 < img.height(); ++y)
    for (int x = 1; x + 1 < img.width(); ++x) {
      if (!px_a(img.at(x, y))) continue;
      // A pixel with all four neighbours covered lies inside the shape and does not count as edge.
      if (px_a(img.at(x - 1, y)) && px_a(img.at(x + 1, y)) && px_a(img.at(x, y - 1)) && px_a(img.at(x, y + 1)))
        continue;
      ++edge;
      inked += img.color_at(x, y) == zint::pip_palette::INK;
    }
  EXPECT_GT(inked, edge * 8 / 10) << inked << " of " << edge;
}

TEST(Preview, SilhouettesFromTheFrontAreSymmetricAndFromTheSideLong) {
  for (const char* model : {"pip", "biped", "biped-boots"}) {
    SCOPED_TRACE(model);
    Request r;
    r.model = model;
    r.size = 96;
    r.view = "front";
    const Image front = render(r);
    int both = 0, either = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        // Column x is paired with 95 - x, so 0 meets 95. Each pair is visited twice, which doubles
        // both sums and leaves their ratio alone. An empty picture fails too, since 0 is not
        // greater than 0.
        const bool a = px_a(front.at(x, y)) != 0, m = px_a(front.at(95 - x, y)) != 0;
        both += a && m;
        either += a || m;
      }
    EXPECT_GT(both, either * 95 / 100);  // mirrored, it covers itself
    const Box fb = opaque(front);
    r.view = "side";
    const Box sb = opaque(render(r));
    const bool biped = std::string(model) != "pip";
    // The four-legged cat is longer than tall from the side; the biped is
    // taller than wide from the front.
    if (biped) {
      // Integer arithmetic for a tenth more: a front view 50 wide must be over 55 tall.
      EXPECT_GT(fb.y1 - fb.y0, (fb.x1 - fb.x0) * 11 / 10);
    } else {
      EXPECT_GT(sb.x1 - sb.x0, (sb.y1 - sb.y0) * 11 / 10);
    }
  }
}

TEST(Preview, AWalkStripShowsDifferentPhasesSideBySide) {
  Request r;
  r.pose = "walk";
  r.strip = 4;
  r.size = 64;
  const Image img = render(r);
  ASSERT_EQ(img.width(), 256);
  std::vector<std::vector<std::uint32_t>> frames(4);
  for (int k = 0; k < 4; ++k) {
    // Each cell must hold more than 682 covered pixels, so a blank frame cannot pass merely by
    // differing from the others.
    EXPECT_GT(opaque(img, k * 64, k * 64 + 64).n, 64 * 64 / 6) << k;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) frames[k].push_back(img.at(k * 64 + x, y));
  }
  // Compares all six pairs, not just neighbours, so a cycle that repeats after two frames is
  // caught.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(frames[a], frames[b]) << a << " " << b;
}

}  // namespace
}  // namespace zint::preview

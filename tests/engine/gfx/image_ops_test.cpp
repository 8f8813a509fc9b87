#include "engine/gfx/image_ops.h"

#include <gtest/gtest.h>

namespace zint {
namespace {

constexpr std::uint32_t RED = pack_px(255, 0, 0, 255);
constexpr std::uint32_t HALF = pack_px(0, 0, 128, 128);  // premultiplied half blue
constexpr std::uint32_t BG = pack_px(0, 255, 0, 255);

// A 4 x 4 destination of green and a 3 x 3 source: red, with a clear centre.
Image dest() {
  Image d(4, 4);
  d.fill(BG);
  return d;
}
Image ring() {
  Image s(3, 3);
  s.fill(RED);
  s.at(1, 1) = 0;
  return s;
}

// The destination pixels that changed, as a 4-line picture: '.' kept,
// 'R' red, 'c' cleared, 'm' mixed.
std::string changed(const Image& d) {
  std::string out;
  for (int y = 0; y < d.height(); ++y) {
    for (int x = 0; x < d.width(); ++x) {
      const std::uint32_t p = d.at(x, y);
      out += p == BG ? '.' : p == RED ? 'R' : p == 0 ? 'c' : 'm';
    }
    out += '\n';
  }
  return out;
}

TEST(ImageOps, BlitsClipAtEveryEdgeAndReplaceOrBlend) {
  struct Case {
    const char* what;
    bool blend;
    IRect from;
    int x, y;
    const char* want;
  };
  const Case cases[] = {
      {"inside, replacing", false, {0, 0, 3, 3}, 0, 0, "RRR.\nRcR.\nRRR.\n....\n"},
      {"inside, blending keeps what a clear pixel covers", true, {0, 0, 3, 3}, 0, 0, "RRR.\nR.R.\nRRR.\n....\n"},
      {"off the top left", false, {0, 0, 3, 3}, -2, -2, "R...\n....\n....\n....\n"},
      {"off the bottom right", false, {0, 0, 3, 3}, 2, 2, "....\n....\n..RR\n..Rc\n"},
      {"a source rectangle past the source is cut to it", false, {1, 1, 8, 8}, 0, 0, "cR..\nRR..\n....\n....\n"},
      {"a source rectangle before the source keeps its place", false, {-1, -1, 3, 3}, 0, 0, "....\n.RR.\n.Rc.\n....\n"},
      {"wholly outside", false, {0, 0, 3, 3}, 4, -3, "....\n....\n....\n....\n"},
      {"far outside (no overflow)", true, {0, 0, 3, 3}, -2000000000, 2000000000, "....\n....\n....\n....\n"},
      {"empty source rectangle", false, {0, 0, 0, 3}, 0, 0, "....\n....\n....\n....\n"},
  };
  const Image src = ring();
  for (const Case& c : cases) {
    Image d = dest();
    if (c.blend)
      image_ops::blit_blend(d, src, c.from, c.x, c.y);
    else
      image_ops::blit_replace(d, src, c.from, c.x, c.y);
    EXPECT_EQ(changed(d), c.want) << c.what;
  }
}

TEST(ImageOps, BlendIsSourceOverOnPremultipliedPixels) {
  Image d(1, 1);
  d.fill(BG);
  Image s(1, 1);
  s.at(0, 0) = HALF;
  image_ops::blit_blend(d, s, 0, 0);
  // Half the green stays under half blue.
  EXPECT_EQ(d.at(0, 0), pack_px(0, 127, 128, 255));
}

TEST(ImageOps, MaskedCopyTakesOnlyWhereTheMaskHasAlpha) {
  // The mask lets through its left column and a faint pixel at (2, 2).
  Image mask(3, 3);
  for (int y = 0; y < 3; ++y) mask.at(0, y) = pack_px(0, 0, 0, 255);
  mask.at(2, 2) = pack_px(0, 0, 0, 1);
  Image src(3, 3);
  src.fill(RED);
  src.at(0, 1) = 0;  // a clear source pixel the mask lets through clears
  Image d = dest();
  image_ops::copy_masked(d, src, {0, 0, 3, 3}, mask, {0, 0, 3, 3}, 1, 0);
  EXPECT_EQ(changed(d), ".R..\n.c..\n.R.R\n....\n");
  // Clipped on the left: the mask still lines up with the source.
  d = dest();
  image_ops::copy_masked(d, src, {0, 0, 3, 3}, mask, {0, 0, 3, 3}, -2, 0);
  EXPECT_EQ(changed(d), "....\n....\nR...\n....\n");
  // A mask window past the mask's edge lets nothing through there.
  d = dest();
  image_ops::copy_masked(d, src, {0, 0, 3, 3}, mask, {1, 0, 3, 3}, 0, 0);
  EXPECT_EQ(changed(d), "....\n....\n.R..\n....\n");
}

TEST(ImageOps, ReplaceFillClipsAndOverwritesAlpha) {
  Image d = dest();
  image_ops::fill_replace(d, {-1, 3, 3, 5}, HALF);
  EXPECT_EQ(changed(d), "....\n....\n....\nmm..\n");
  EXPECT_EQ(d.at(0, 3), HALF);
}

}  // namespace
}  // namespace zint

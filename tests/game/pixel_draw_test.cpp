// Circles of whole pixels: the rows that ring and disc paint, exactly.
#include "game/pixel_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "tests/engine/gfx/gfx_test_util.h"

namespace zint {
namespace {

using Rows = std::vector<std::string>;

// Drawn in half-transparent white about the middle of a 9 x 9 image: a pixel
// painted twice would come out brighter than 'h'.
Rows drawn(bool ring, double r, Vec2 centre = {4, 4}) {
  // Nine pixels leave four on each side of the centre, so a radius of 3, the largest in the table,
  // still has a clear margin where a stray pixel would show.
  Image img(9, 9);
  Canvas c(img);
  const Color half{255, 255, 255, 128};
  if (ring)
    PixelDraw::ring(c, centre, r, half);
  else
    PixelDraw::disc(c, centre, r, half);
  Rows out;
  // Pixels are stored premultiplied, so the expected value has to be converted before it can be
  // compared with the raw ones.
  const std::uint32_t h = premultiply(half);
  for (int y = 0; y < 9; ++y) {
    std::string row;
    // A pixel that is neither clear nor painted exactly once becomes '?', which no expected
    // picture contains, so the comparison fails and the printed rows show where.
    for (int x = 0; x < 9; ++x) row += img.at(x, y) == 0u ? '.' : img.at(x, y) == h ? 'h' : '?';
    out.push_back(row);
  }
  return out;
}

const Rows EMPTY(9, ".........");
const Rows DOT = {".........", ".........", ".........", ".........", "....h....",
                  ".........", ".........", ".........", "........."};

struct Case {
  bool ring;
  double r;
  Rows want;
};

class PixelDrawRows : public ::testing::TestWithParam<Case> {};

TEST_P(PixelDrawRows, PaintEachPixelOnce) {
  const Case& c = GetParam();
  EXPECT_EQ(drawn(c.ring, c.r), c.want) << (c.ring ? "ring " : "disc ") << c.r;
}

// The shape changes at the half steps: a disc of 0.4 is a dot and 0.5 a plus, while -1.4 is still
// a dot and -1.5 nothing. A ring is not always the disc's edge: at radius 0 it is empty, and at
// radius 1 it has the corners that the disc leaves out.
INSTANTIATE_TEST_SUITE_P(
    Radii, PixelDrawRows,
    ::testing::Values(
        Case{false, 0.0, DOT}, Case{false, 0.4, DOT}, Case{false, -0.5, DOT}, Case{false, -1.4, DOT},
        Case{false, -1.5, EMPTY}, Case{false, -3.0, EMPTY},
        Case{false, 0.5,
             {".........", ".........", ".........", "....h....", "...hhh...", "....h....", ".........",
              ".........", "........."}},
        Case{false, 2.0,
             {".........", ".........", "...hhh...", "..hhhhh..", "..hhhhh..", "..hhhhh..", "...hhh...",
              ".........", "........."}},
        Case{true, 0.0, EMPTY}, Case{true, -2.0, EMPTY},
        Case{true, 1.0,
             {".........", ".........", ".........", "...hhh...", "...h.h...", "...hhh...", ".........",
              ".........", "........."}},
        Case{true, 2.0,
             {".........", ".........", "...hhh...", "..h...h..", "..h...h..", "..h...h..", "...hhh...",
              ".........", "........."}},
        Case{true, 3.0,
             {".........", "...hhh...", "..h...h..", ".h.....h.", ".h.....h.", ".h.....h.", "..h...h..",
              "...hhh...", "........."}}));

TEST(PixelDraw, CentresRoundHalvesAwayFromZero) {
  // (10.5, 3.5) is (11, 4); (-2.5, 0) is (-3, 0): seen through a shifted canvas.
  Image img(20, 10);
  Canvas c(img);
  PixelDraw::disc(c, {10.5, 3.5}, 0, Color{});
  // Rounding has to come before the shift: -2.5 goes to -3 and lands on x = 2. Adding 5 first
  // would give 2.5, which rounds to 3.
  c.translate({5, 5});
  PixelDraw::disc(c, {-2.5, 0}, 0, Color{});
  int painted = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) painted += img.at(x, y) != 0u;
  // The count rules out extra pixels, which the two position checks below would miss.
  EXPECT_EQ(painted, 2);
  EXPECT_NE(img.at(11, 4), 0u);
  EXPECT_NE(img.at(2, 5), 0u);
}

TEST(PixelDraw, BigRadiiAndBadInputStayInsideTheImage) {
  Image img(9, 9);
  Canvas c(img);
  PixelDraw::disc(c, {4, 4}, 1e12, Color{});
  EXPECT_EQ(img.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(img.at(8, 8), 0xFFFFFFFFu);
  // The first image is now painted to its corners and could hide stray pixels, so the bad input
  // gets a clear one.
  Image other(9, 9);
  Canvas d(other);
  PixelDraw::ring(d, {NAN, 4}, 3, Color{});
  PixelDraw::disc(d, {4, 4}, NAN, Color{});
  // Unlike the huge but finite radius above, an infinite one paints nothing.
  PixelDraw::ring(d, {4, 4}, INFINITY, Color{});
  EXPECT_EQ(test::rows_of(other), Rows(9, "........."));
}

}  // namespace
}  // namespace zint

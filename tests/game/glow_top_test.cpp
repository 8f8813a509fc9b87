// The glow layer adds light; the top layer's health tag, floating numbers
// and touch stick.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/glow_view.h"
#include "game/top_view.h"
#include "tests/game/draw_fixture.h"

namespace zint {
namespace {

using test::DrawGameTest;

std::string text_of(double v) {
  char buf[24];
  const int n = TopView::number_text(v, buf);
  return std::string(buf, static_cast<std::size_t>(n));
}

TEST(TopViewNumbers, ShowAtLeastOneAndRoundHalvesAway) {
  struct Case {
    double v;
    const char* text;
  };
  for (Case c : {Case{0.4, "1"},
                 {12.5, "13"},
                 {12.49, "12"},
                 {-3, "1"},
                 {0, "1"},
                 {7, "7"},
                 {1e300, "999999999"},
                 {NAN, "1"},
                 {INFINITY, "1"},
                 {-INFINITY, "1"}})
    EXPECT_EQ(text_of(c.v), c.text) << c.v;
}

class TopViewTest : public DrawGameTest {
 public:
  Image top(Color fill = Color{0, 0, 0}) { return draw_layer("TopView", fill); }
  static int lit_in_row(const Image& img, int y, Color c) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += img.color_at(x, y) == c;
    return n;
  }
};

TEST_F(TopViewTest, ANumberIsCentredOnItsPositionWithADropShadow) {
  Game& g = start(64, 64);
  frame();
  g.p.pos = {10000, 10000};  // the health tag far from the number
  frame();
  g.add_num(g.cam + Vec2{30, 20}, 12, 1.0, Color{255, 255, 255});
  const Image img = top();
  // "12": 7 px wide from 4 px left of its position; row 0 of "1" is 010, of "2" is 111.
  EXPECT_EQ(img.color_at(26, 20), (Color{0, 0, 0}));
  EXPECT_EQ(img.color_at(27, 20), (Color{255, 255, 255}));
  EXPECT_EQ(img.color_at(30, 20), (Color{255, 255, 255}));
  EXPECT_EQ(img.color_at(32, 20), (Color{255, 255, 255}));
  EXPECT_EQ(img.color_at(33, 20), (Color{0, 0, 0}));
  // The shadow one pixel down and right, where the glyph leaves room.
  EXPECT_EQ(img.color_at(33, 21), TopView::NUM_SHADOW);
  EXPECT_EQ(img.color_at(28, 21), TopView::NUM_SHADOW);
}

// Numbers are kept as pictures by value; values that share a keeping place
// (7 and 263, 256 apart) must each still show their own digits, frame after frame.
TEST_F(TopViewTest, NumbersThatShareAKeptPictureEachShowTheirOwnDigits) {
  Game& g = start(64, 64);
  frame();
  g.p.pos = {10000, 10000};
  frame();
  struct Case {
    double value;
    int x, y;          // where the number is centred, on screen
    const char* row1;  // its second row of digits: '#' lit white
  };
  const Case cases[] = {{7, 12, 8, "..#"}, {263, 30, 30, "..#.#.....#"}, {519, 30, 50, "#...##..#.#"}};
  for (const Case& c : cases) g.add_num(g.cam + Vec2{double(c.x), double(c.y)}, c.value, 1.0, Color{255, 255, 255});
  for (int pass = 0; pass < 2; ++pass) {
    const Image img = top();
    for (const Case& c : cases) {
      const int len = static_cast<int>(std::string(c.row1).size() + 1) / 4;
      const int x0 = c.x - 2 * len;
      for (int i = 0; c.row1[i]; ++i)
        EXPECT_EQ(img.color_at(x0 + i, c.y + 1) == (Color{255, 255, 255}), c.row1[i] == '#')
            << c.value << " pass " << pass << " column " << i;
    }
  }
}

// Every number shows the pixels of its digits blitted one by one in white,
// tinted: a shadow a pixel down and right, then the glyph, over a floor of
// many colours; opaque or not, the same value in two colours at once.
TEST_F(TopViewTest, ANumberShowsThePixelsOfItsDigitsShadowedAndTintedOneByOne) {
  Game& g = start(96, 96);
  frame();
  g.p.pos = {10000, 10000};
  frame();
  g.cam = {0, 0};  // the hero and its health tag far out of view
  const Color cols[] = {{255, 255, 255}, {0, 0, 0},          {1, 2, 3},         {127, 128, 129},
                        {254, 1, 200},   {200, 60, 60, 128}, {90, 200, 255, 1}, {255, 255, 255, 254}};
  const int values[] = {12, 12, 305, 7, 86, 12, 4419, 305};
  Image floor(96, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x)
      floor.set_color(x, y, Color{static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 3), 90});
  Image want = floor;
  Canvas ref(want);
  for (std::size_t i = 0; i < std::size(cols); ++i) {
    const int x = 6 + 44 * static_cast<int>(i % 2), y = 6 + 22 * static_cast<int>(i / 2);
    char text[24];
    const int len = TopView::number_text(values[i], text);
    g.add_num(g.cam + Vec2{x + 2.0 * len, double(y)}, values[i], 1.0, cols[i]);
    for (int k = 0; k < len; ++k) {
      Image digit(3, 5);
      for (int j = 0; j < 5; ++j)
        for (int c = 0; c < 3; ++c)
          if (TopView::DIGITS[static_cast<std::size_t>(text[k] - '0')][static_cast<std::size_t>(j)]
                             [static_cast<std::size_t>(c)] == '1')
            digit.set_color(c, j, Color{255, 255, 255});
      const Texture t(digit);
      ref.texture(t, Vec2{x + 4.0 * k + 1, y + 1.0}, {.modulate = TopView::NUM_SHADOW});
      ref.texture(t, Vec2{x + 4.0 * k, double(y)}, {.modulate = cols[i]});
    }
  }
  for (int pass = 0; pass < 2; ++pass) {  // drawn again from the kept pictures
    Image got = floor;
    Canvas c(got);
    layer<Node>("TopView").draw(c);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << x << "," << y << " pass " << pass;
  }
}

TEST_F(TopViewTest, TheHealthTagShowsTheShareOfHealthLeft) {
  Game& g = start(64, 64);
  frame();
  const int bar_y = static_cast<int>(std::lround(g.p.pos.y - g.cam.y)) - 24;
  const Color red = Color::hex("#d0504a");
  struct Case {
    double share;
    int px;
  };
  for (Case c : {Case{1.0, 20}, {0.5, 10}, {0.0, 0}, {1.5, 20}, {-1, 0}, {0.52, 10}}) {
    g.p.hp = g.max_hp() * c.share;
    EXPECT_EQ(lit_in_row(top(), bar_y, red), c.px) << c.share;
  }
  // Only in play, level-up and pause.
  g.p.hp = g.max_hp();
  for (Game::State s : {Game::State::LEVEL, Game::State::PAUSE}) {
    g.state = s;
    EXPECT_EQ(lit_in_row(top(), bar_y, red), 20);
  }
  for (Game::State s : {Game::State::CHEST, Game::State::DYING, Game::State::OVER, Game::State::TITLE}) {
    g.state = s;
    EXPECT_EQ(lit_in_row(top(), bar_y, red), 0);
  }
}

TEST_F(TopViewTest, TheStickKnobNeverLeavesItsRing) {
  Game& g = start(200, 200);
  frame();
  g.p.pos = {100000, 100000};
  frame();
  g.joy = Game::Joy{-1, {100, 100}, {160, 100}};
  const Image img = top();
  // The knob, radius 10, sits 26 px along the drag: x 116 to 136 on its middle row.
  EXPECT_NE(img.at(136, 100), 0xFF000000u);
  EXPECT_NE(img.at(116, 100), 0xFF000000u);
  EXPECT_EQ(img.at(137, 100), 0xFF000000u);
  EXPECT_EQ(img.at(100, 100), 0xFF000000u) << "the ring's middle is open";
  EXPECT_NE(img.at(74, 100), 0xFF000000u) << "the ring, 26 px out";
  EXPECT_EQ(img.at(73, 100), 0xFF000000u);
  g.state = Game::State::PAUSE;
  const Image paused = top();
  EXPECT_EQ(paused.at(74, 100), 0xFF000000u);
  EXPECT_EQ(paused.at(126, 100), 0xFF000000u);
}

class GlowViewTest : public DrawGameTest {
 public:
  Image glow() { return draw_layer("GlowView"); }
};

TEST_F(GlowViewTest, GlowsAddUpAndShowTheirTintOverTheDark) {
  Game& g = start(100, 100);
  frame();
  g.candles.clear();
  g.orbs.clear();
  auto gem = std::make_shared<Coin>();
  gem->pos = g.cam + Vec2{50, 50};
  gem->value = 1;
  g.coins.push_back(gem);
  const Image one = glow();
  const Color c = one.color_at(50, 50);
  EXPECT_GT(c.r, 0);
  EXPECT_GT(c.r, c.b) << "gold, not white";
  EXPECT_EQ(one.color_at(50, 58), (Color{0, 0, 0})) << "a small gem's glow is 7 px";
  g.coins.push_back(gem);
  const Color two = glow().color_at(50, 50);
  EXPECT_GT(two.r, c.r);
  EXPECT_GT(two.g, c.g);
}

TEST_F(GlowViewTest, APrintsGlowIsGoneOnceLessThanItsFirstHalfOfLifeRemains) {
  Game& g = start(100, 100);
  frame();
  g.candles.clear();
  g.orbs.clear();
  auto p = std::make_shared<Print>();
  p->pos = g.cam + Vec2{50, 50};
  p->dur = 1;
  g.prints.push_back(p);
  p->t = 0.9;
  EXPECT_NE(glow().color_at(50, 50), (Color{0, 0, 0}));
  p->t = 0.45;
  EXPECT_EQ(glow().color_at(50, 50), (Color{0, 0, 0}));
  p->dur = 0;  // a print without a life has no glow and no division by zero
  EXPECT_EQ(glow().color_at(50, 50), (Color{0, 0, 0}));
}

}  // namespace
}  // namespace zint

namespace zint {
namespace {

TEST_F(GlowViewTest, AKeptGlowOfAWholeRadiusIsTheStretchedGlowPixelForPixel) {
  Game& g = start(64, 64);
  frame();
  GlowView& view = layer<GlowView>("GlowView");
  for (double r : {7.0, 10.0, 26.0, 7.5}) {
    Image a(64, 64), b(64, 64);
    Canvas ca(a), cb(b);
    ca.set_blend(BlendMode::Additive);
    cb.set_blend(BlendMode::Additive);
    const Color tint = Color::hex("#f4b63a").alpha(0.4);
    view.glow(ca, {30.5, 31}, r, tint);
    view.glow(ca, {30.5, 31}, r, tint);  // the second time from the kept copy
    cb.texture_rect(g.art->glow, Rect{30.5 - r, 31 - r, 2 * r, 2 * r}, {.modulate = tint});
    cb.texture_rect(g.art->glow, Rect{30.5 - r, 31 - r, 2 * r, 2 * r}, {.modulate = tint});
    EXPECT_EQ(a, b) << r;
  }
}

}  // namespace
}  // namespace zint

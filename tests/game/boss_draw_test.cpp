// The field boss drawing: its warning shapes and timings by table, the white
// flash over a warning tint, and what the three layers put on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/bosses/boss_look.h"
#include "game/bosses/boss_pen.h"
#include "game/bosses/candle_imp_lord.h"
#include "game/bosses/field_boss.h"
#include "game/bosses/field_bosses.h"
#include "game/bosses/gravekeeper.h"
#include "game/bosses/mourning_bell.h"
#include "game/bosses/rat_king.h"
#include "game/bosses/wisp_mother.h"
#include "game/game.h"
#include "tests/game/draw_fixture.h"

namespace zint {
namespace {

using namespace boss_look;
using test::DrawGameTest;

TEST(BossLook, WarningShapesGrowAndCloseAsTheirWarningRuns) {
  struct Case {
    double k;
    double ring, shadow, pack, back, drop;
  };
  // The rain ring closes 12 -> 9 and its shadow grows 2 -> 8; the pack mark
  // grows 3 -> 7; the wisp's return ring closes 24 -> 14; the drop shows
  // from 45 % of its warning, 90 px up, and touches down at the end.
  const Case cases[] = {
      {0.0, 12, 2, 3, 24, -1},
      {0.44, 10.68, 4.64, 4.76, 19.6, -1},
      {0.45, 10.65, 4.7, 4.8, 19.5, 90},
      {0.725, 9.825, 6.35, 5.9, 16.75, 45},
      {1.0, 9, 8, 7, 14, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_NEAR(rain_ring_radius(c.k), c.ring, 1e-9);
    EXPECT_NEAR(rain_shadow_radius(c.k), c.shadow, 1e-9);
    EXPECT_NEAR(pack_disc_radius(c.k), c.pack, 1e-9);
    EXPECT_NEAR(return_ring_radius(c.k), c.back, 1e-9);
    EXPECT_NEAR(drop_height(c.k), c.drop, 1e-9);
  }
}

TEST(BossLook, AGravesHandShootsUpStandsAndSinks) {
  struct Case {
    double after;  // s after the burst
    int rows;
  };
  const double warn = 0.9;
  const Case cases[] = {{-0.1, 0}, {0.0, 0}, {0.06, 4}, {0.12, 9}, {0.5, 9}, {0.7, 4}, {0.85, 0}, {0.9, 0}};
  for (const Case& c : cases) EXPECT_EQ(hand_rows(warn + c.after, warn), c.rows) << c.after;
}

TEST(BossLook, TollWavesFadeOutAsTheyGrowTo320) {
  EXPECT_DOUBLE_EQ(wave_alpha(0), 1.0);
  EXPECT_DOUBLE_EQ(wave_alpha(160), 0.5);
  EXPECT_DOUBLE_EQ(wave_alpha(320), 0.0);
  EXPECT_DOUBLE_EQ(wave_alpha(400), 0.0);
}

// The flattened rings of the waves: one pixel thin, each pixel drawn once (a
// half-clear colour shows any pixel blended twice), closed all the way round,
// and the gap leaves out exactly the points that face it.
TEST(BossLook, FlattenedRingsAreThinClosedAndOpenAtTheirGap) {
  struct Case {
    double r, flat, gap, half;
  };
  const Case cases[] = {{1, 0.75, 0, -1},  {3, 0.75, 0, -1},      {40, 0.75, 0, -1},       {120, 0.75, 0, -1},
                        {24, 0.6, 0, -1},  {60, 0.75, 0, 0.4},    {60, 0.75, 2.5, 1.2},    {90, 0.75, -1.0, 2.0},
                        {30, 0.75, 0, 3.2}, {200, 0.75, 1.0, 0.3}};
  constexpr int W = 460, H = 360, CX = 230, CY = 180;
  const Color col = Color{255, 255, 255}.alpha(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    Image img(W, H);
    Canvas canvas(img);
    const boss_pen::BossPen pen{canvas, {}};
    pen.ellipse({CX, CY}, c.r, c.flat, col, c.gap, c.half);
    Image once(1, 1);
    Canvas(once).fill_rect({0, 0, 1, 1}, col);
    int drawn = 0, missing = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::uint32_t p = img.at(x, y);
        if (p == 0) continue;
        ++drawn;
        EXPECT_EQ(p, once.at(0, 0)) << x << "," << y;
        const double vx = x - CX, vy = (y - CY) / c.flat;
        const double from_gap = std::acos(std::clamp((vx * std::cos(c.gap) + vy * std::sin(c.gap)) /
                                                         std::hypot(vx, vy), -1.0, 1.0));
        if (c.half >= 0) {
          EXPECT_GT(from_gap, c.half - 1e-9) << x << "," << y;
        }
      }
    // Every point of the curve away from the gap lies on or beside a drawn pixel.
    for (int i = 0; i < 720; ++i) {
      const double a = boss_pen::TAU * i / 720;
      if (c.half >= 0 && FieldBoss::angle_gap(a, c.gap) <= c.half + 2.0 / c.r) continue;
      const int x = static_cast<int>(std::lround(CX + std::cos(a) * c.r)),
                y = static_cast<int>(std::lround(CY + std::sin(a) * c.r * c.flat));
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) near = near || img.get(x + dx, y + dy) != 0;
      missing += !near;
    }
    EXPECT_EQ(missing, 0);
    // Thin: about the curve's length in pixels, never a filled band.
    const double length = boss_pen::TAU * c.r;
    if (c.half < 0) {
      EXPECT_LE(drawn, length * 1.05 + 8);
    }
    if (c.half >= boss_pen::PI) {
      EXPECT_EQ(drawn, 0);
    }
  }
}

// The pen's direct pixels give the very bytes its one-pixel fills give,
// under every canvas state: shifted by whole pixels or not, scaled, adding,
// clipped, and for pixels off the target, drawn twice or clear, over any pixel.
TEST(BossLook, DirectDotsDrawWhatThePensPixelsDraw) {
  struct Case {
    const char* name;
    Vec2 shift;
    double scale;
    bool add;
    IRect clip;
  };
  const Case cases[] = {
      {"plain", {0, 0}, 1, false, {0, 0, 12, 10}},
      {"whole shift", {3, -2}, 1, false, {0, 0, 12, 10}},
      {"half shift", {0.5, -0.5}, 1, false, {0, 0, 12, 10}},
      {"scaled", {0, 0}, 2, false, {0, 0, 12, 10}},
      {"adding", {1, 1}, 1, true, {0, 0, 12, 10}},
      {"clipped", {0, 0}, 1, false, {2, 3, 5, 4}},
  };
  const Color half = Color::hex("#d0504a").alpha(0.5), solid = Color::hex("#8fd3f0"), clear = half.alpha(0);
  struct Dot {
    int x, y;
    Color col;
  };
  const Dot dots[] = {{-1, 0, solid}, {0, 0, half}, {4, 4, half}, {4, 4, half}, {4, 4, solid}, {5, 4, clear},
                      {11, 9, half},  {12, 3, solid}, {3, 10, half}, {6, 5, solid}, {6, 5, half}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto draw = [&](bool direct) {
      Image img(12, 10);
      // Brighter than its alpha allows on purpose: no byte may carry into the next.
      img.fill(0xC0FFD0E0u);
      Canvas canvas(img);
      canvas.translate(c.shift);
      canvas.scale(c.scale);
      canvas.set_blend(c.add ? BlendMode::Additive : BlendMode::Normal);
      canvas.push_clip(c.clip);
      const boss_pen::BossPen pen{canvas, {}};
      const boss_pen::Dots d(pen);
      for (const Dot& o : dots) {
        if (direct)
          d.put(o.x, o.y, boss_pen::Ink(o.col));
        else
          pen.px(o.x, o.y, o.col);
      }
      if (direct) {
        d.rect(7, 1, 3, 2, boss_pen::Ink(half));
        d.span(-2, 6, 5, boss_pen::Ink(half));
        d.span(9, 7, 6, boss_pen::Ink(solid));
        d.span(2, 8, 0, boss_pen::Ink(solid));
      } else {
        pen.rect(7, 1, 3, 2, half);
        pen.rect(-2, 6, 5, 1, half);
        pen.rect(9, 7, 6, 1, solid);
        pen.rect(2, 8, 0, 1, solid);
      }
      return img;
    };
    const Image by_pen = draw(false), by_dots = draw(true);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) EXPECT_EQ(by_dots.at(x, y), by_pen.at(x, y)) << x << "," << y;
  }
}

// Arc points turned one from the next land on the very pixels of the exact
// points, over every start angle, for narrow and whole-turn arcs, and where a
// point lies on a pixel's edge.
TEST(BossLook, TurnedArcPointsLandWhereTheExactPointsDo) {
  struct Case {
    Vec2 c;
    double r, flat, span;
    int n;
  };
  const Case cases[] = {{{140, 300}, 6, 1, 0.28, 1},   {{140, 300}, 200, 1, 0.28, 27},
                        {{-40, 12}, 600, 1, boss_pen::TAU, 1884}, {{3, 7}, 2.5, 1, boss_pen::PI, 2},
                        {{0, 0}, 97, 1, -1.3, 40},   {{135, 280}, 398, 0.75, 1.9, 377}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    int wrong = 0;
    for (int k = -720; k <= 720; ++k) {
      const double first = k * boss_pen::PI / 720;
      boss_pen::arc_pixels(c.c, c.r, c.flat, first, c.span, c.n, [&](int i, int x, int y) {
        const double a = first + c.span * i / c.n;
        wrong += x != boss_pen::ri(c.c.x + std::cos(a) * c.r) ||
                 y != boss_pen::ri(c.c.y + std::sin(a) * c.r * c.flat);
      });
    }
    EXPECT_EQ(wrong, 0);
  }
  // A point on a pixel's edge: turned, its y reads -0.5 and would round to
  // -1; exactly, sin(-5 pi / 6) is a hair above it and rounds to 0.
  std::vector<std::pair<int, int>> got;
  boss_pen::arc_pixels({0, 0}, 1, 1, -boss_pen::PI, boss_pen::PI / 6, 1,
                       [&](int, int x, int y) { got.emplace_back(x, y); });
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{-1, 0}, {-1, 0}}));
  // Angles far from zero take the exact points.
  int far_wrong = 0;
  boss_pen::arc_pixels({10, 10}, 300, 1, 1e6, 0.5, 50, [&](int i, int x, int y) {
    const double a = 1e6 + 0.5 * i / 50;
    far_wrong += x != boss_pen::ri(10 + std::cos(a) * 300) || y != boss_pen::ri(10 + std::sin(a) * 300);
  });
  EXPECT_EQ(far_wrong, 0);
}

TEST(BossLook, AHitShowsTheWhiteFlashNeverTheWarningTint) {
  EXPECT_EQ(body_layer(0.1, true), BodyLayer::Flash);
  EXPECT_EQ(body_layer(0.1, false), BodyLayer::Flash);
  EXPECT_EQ(body_layer(0.0, true), BodyLayer::Tint);
  EXPECT_EQ(body_layer(-0.2, false), BodyLayer::Plain);
}

TEST(BossLook, BlinksTrembleAndFramesFollowTheirClocks) {
  EXPECT_EQ(tremble(0.0), -1);
  EXPECT_EQ(tremble(1.0 / 40 + 1e-6), 1);
  EXPECT_TRUE(blink12(0.0));
  EXPECT_FALSE(blink12(1.0 / 12 + 1e-6));
  EXPECT_FALSE(blink10(0.1 + 1e-6));
  EXPECT_EQ(frame_at(9.5, 8), 1);
  EXPECT_EQ(frame_at(-1.5, 8), 6);
  EXPECT_EQ(frame_at(std::nan(""), 8), 0);
  EXPECT_EQ(frame_at(3, 0), 0);
  // A 4 x 2 grid: frame 5 sits in column 1 of row 1.
  const IRect r = frame_rect(RAT_WALK, 5);
  EXPECT_EQ(r.x, 72);
  EXPECT_EQ(r.y, 72);
  EXPECT_EQ(frame_rect(BELL_BODY, 9).x, 72);  // frames wrap
}

// ----------------------------------------------------------- on the screen

class BossDrawTest : public DrawGameTest {
 public:
  // A fight of `Boss` standing 60 px above the hero in `state`.
  template <class Boss>
  Boss& fight(typename Boss::State state) {
    Game& g = *game;
    g.enemies.clear();
    g.bosses->call(Boss::ID).start({});
    auto& b = static_cast<Boss&>(*g.bosses->fight());
    b.e->pos = g.p.pos + Vec2{0, -60};
    b.stage = FieldBoss::Stage::Fight;
    b.state = state;
    b.st = 0.05;
    frame(0);
    return b;
  }
  Image world() { return draw_layer("WorldView"); }
  // Pixels that differ between two frames inside a box about a world point.
  int changed(const Image& a, const Image& z, Vec2 world, int half) {
    const Vec2 s = world - game->cam;
    int n = 0;
    for (int y = static_cast<int>(s.y) - half; y < static_cast<int>(s.y) + half; ++y)
      for (int x = static_cast<int>(s.x) - half; x < static_cast<int>(s.x) + half; ++x)
        if (x >= 0 && y >= 0 && x < a.width() && y < a.height() && a.at(x, y) != z.at(x, y)) ++n;
    return n;
  }
};

TEST_F(BossDrawTest, EveryBossShowsItsBodyWhereItStands) {
  start(270, 585);
  const std::function<FieldBoss&()> fights[] = {
      [&]() -> FieldBoss& { return fight<RatKing>(RatKing::State::Walk); },
      [&]() -> FieldBoss& { return fight<WispMother>(WispMother::State::Float); },
      [&]() -> FieldBoss& { return fight<CandleImpLord>(CandleImpLord::State::Walk); },
      [&]() -> FieldBoss& { return fight<MourningBell>(MourningBell::State::Float); },
      [&]() -> FieldBoss& { return fight<Gravekeeper>(Gravekeeper::State::Walk); },
  };
  for (const auto& make : fights) {
    game->enemies.clear();
    game->bosses->reset();
    frame(0);
    const Image none = world();
    const FieldBoss& b = make();
    SCOPED_TRACE(b.id);
    const Image with = world();
    // The body covers a good part of the box above its feet.
    EXPECT_GT(changed(none, with, b.e->pos - Vec2{0, 16}, 14), 200);
  }
}

TEST_F(BossDrawTest, AGoneWispMotherIsOnlyTheMarkOfHerReturn) {
  start(270, 585);
  WispMother& b = fight<WispMother>(WispMother::State::Float);
  const Vec2 at = b.e->pos;
  b.state = WispMother::State::Gone;
  b.to = at + Vec2{0, 120};
  b.st = 0.01;  // early in the wait: no ghost at the mark yet
  game->enemies.clear();
  frame(0);
  const Image none = world();
  game->enemies.push_back(b.e);
  const Image gone = world();
  EXPECT_EQ(changed(none, gone, at - Vec2{0, 16}, 12), 0);  // nothing where she faded
  const Vec2 to = b.to;
  game->bosses->reset();
  const Image no_mark = world();
  EXPECT_GT(changed(no_mark, gone, to - Vec2{0, 4}, 24), 10);  // the mark where she will come back
}
// Pixels in the box of half-size `half` about a screen point drawn in `col`
// at nearly full strength (within `tol` of it in every channel).
int strong(const Image& img, Vec2 screen, int half, Color col, int tol = 14) {
  int n = 0;
  for (int y = static_cast<int>(screen.y) - half; y <= static_cast<int>(screen.y) + half; ++y)
    for (int x = static_cast<int>(screen.x) - half; x <= static_cast<int>(screen.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
      const Color c = img.color_at(x, y);
      if (std::abs(c.r - col.r) <= tol && std::abs(c.g - col.g) <= tol && std::abs(c.b - col.b) <= tol) ++n;
    }
  return n;
}

TEST_F(BossDrawTest, WarningsReadInFullColourWithAShapeOfTheirOwn) {
  start(270, 585);
  const Color orange = Color::hex("#f0903a"), red = Color::hex("#d0504a"), gold = boss_pen::GOLD_LIGHT;
  // The wax rain: a 2-px ring at full strength with four crosshair ticks.
  CandleImpLord& imp = fight<CandleImpLord>(CandleImpLord::State::RainWarn);
  const Vec2 drop = game->p.pos + Vec2{60, 80};
  imp.rain = {{drop, 0, false}};
  imp.st = 0.4;
  Image img = world();
  const Vec2 at = drop - game->cam;
  EXPECT_GT(strong(img, at, 14, orange), 40);
  const int r = static_cast<int>(std::round(rain_ring_radius(0.4 / 0.8)));
  for (const Vec2 tick : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
    EXPECT_EQ(strong(img, at + tick * (r + 3), 0, orange), 1) << tick.x << ", " << tick.y;
  // The rat king's charge lane: its edges at full strength along the lane.
  RatKing& rat = fight<RatKing>(RatKing::State::ChargeWarn);
  rat.dir = {1, 0};
  rat.st = 0.4;
  img = world();
  const Vec2 lane = rat.e->pos + Vec2{0, 6} - game->cam;
  EXPECT_GT(strong(img, lane + Vec2{60, 0}, 40, red), 60);
  // The gravekeeper's beam in its warning: two thick gold edges, fading
  // toward its reach only a little.
  Gravekeeper& keeper = fight<Gravekeeper>(Gravekeeper::State::SweepWarn);
  keeper.sweep = Gravekeeper::Beam{0, 1, 0, 1.0};
  keeper.st = 0.4;
  img = world();
  EXPECT_GT(strong(img, keeper.lantern() - game->cam, 60, gold, 40), 80);
}

TEST_F(BossDrawTest, DrawingLeavesTheFightAsItWas) {
  start(270, 585);
  Gravekeeper& keeper = fight<Gravekeeper>(Gravekeeper::State::Sweep);
  keeper.rage = true;
  keeper.sweep = Gravekeeper::Beam{-1, 1, 0.2, 1.0};
  keeper.orbs.push_back({game->p.pos + Vec2{30, 0}, {10, 0}, false});
  // Graves about to burst: their dirt is the fight's, never the drawing's.
  for (int i = 0; i < 6; ++i) keeper.graves.push_back({game->p.pos + Vec2{-60.0 + 20 * i, 40}, 0.3, false});
  std::uint64_t before = game->checksum();
  for (int i = 0; i < 3; ++i) world();
  EXPECT_EQ(game->checksum(), before);
  // The bell's waves and lash likewise.
  MourningBell& bell = fight<MourningBell>(MourningBell::State::Lash);
  bell.sound.push_back({game->p.pos, 40, 0, 0.3, false, 0});
  bell.lash = MourningBell::Lash{0.5, false};
  before = game->checksum();
  for (int i = 0; i < 3; ++i) world();
  EXPECT_EQ(game->checksum(), before);
}

}  // namespace
}  // namespace zint

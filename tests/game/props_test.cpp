// The crypt's props by cell, the wicks the hero lights, and the light holes
// packed for the darkness.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "catacombs/catacombs.h"
#include "tests/game/draw_fixture.h"

namespace zint {
namespace {

using test::DrawGameTest;

std::pair<int, int> cell_of(Vec2 p) {
  return {static_cast<int>(std::floor(p.x / 40)), static_cast<int>(std::floor(p.y / 40))};
}

// A wick cell near the origin (h below 0.015), found by the hash.
std::pair<int, int> wick_cell() {
  for (int r = 0; r < 60; ++r)
    for (int gy = -r; gy <= r; ++gy)
      for (int gx = -r; gx <= r; ++gx)
        if (Game::hash2(gx, gy) < 0.015) return {gx, gy};
  ADD_FAILURE() << "no wick cell";
  return {0, 0};
}

using Props = DrawGameTest;

TEST_F(Props, EveryCellInViewGivesItsHashedPropOnce) {
  Game& g = start(240, 520);
  g.p.pos = {1234.5, -987.25};
  frame();
  std::set<std::pair<int, int>> seen;
  auto check_cell = [&](Vec2 pos, double lo, double hi, const char* what) {
    const auto c = cell_of(pos);
    EXPECT_TRUE(seen.insert(c).second) << what << " twice in a cell";
    const double h = Game::hash2(c.first, c.second);
    EXPECT_GE(h, lo) << what;
    EXPECT_LT(h, hi) << what;
    // Inside its cell, 6 to 34 px in.
    EXPECT_GE(pos.x - c.first * 40, 6);
    EXPECT_LE(pos.x - c.first * 40, 34);
    EXPECT_GE(pos.y - c.second * 40, 6);
    EXPECT_LE(pos.y - c.second * 40, 34);
    return h;
  };
  for (const Wick& w : g.wicks) {
    check_cell(w.pos, 0, 0.015, "wick");
    EXPECT_EQ(w.key, cell_of(w.pos));
  }
  for (const Candle& c : g.candles) {
    const double h = check_cell(c.pos, 0.015, 0.05, "candle");
    EXPECT_DOUBLE_EQ(c.ph, h * 100);
  }
  for (const Prop& p : g.props) {
    if (p.kind == "skull") {
      const double h = check_cell(p.pos, 0.05, 0.09, "skull");
      EXPECT_EQ(p.flip, h < 0.07);
    } else {
      EXPECT_EQ(p.kind, "bones");
      const double h = check_cell(p.pos, 0.09, 0.15 + 1e-12, "bones");
      EXPECT_EQ(p.flip, h < 0.12);
    }
  }
  // Every cell of the view and a margin of one cell holds what its hash says.
  const int gx0 = static_cast<int>(std::floor(g.cam.x / 40)) - 1,
            gx1 = static_cast<int>(std::floor((g.cam.x + 240) / 40)) + 1;
  const int gy0 = static_cast<int>(std::floor(g.cam.y / 40)) - 1,
            gy1 = static_cast<int>(std::floor((g.cam.y + 520) / 40)) + 1;
  int due = 0;
  for (int gy = gy0; gy <= gy1; ++gy)
    for (int gx = gx0; gx <= gx1; ++gx) due += Game::hash2(gx, gy) <= 0.15;
  EXPECT_EQ(static_cast<int>(seen.size()), due);
  EXPECT_GT(due, 10);
}

TEST_F(Props, TheSameCellGivesTheSamePropInEveryRun) {
  auto props_at = [&](std::uint64_t seed) {
    Game& g = start(240, 520, true, seed);
    g.p.pos = {-5000, 7000};
    frame();
    std::vector<std::tuple<std::string, double, double, bool>> out;
    for (const Prop& p : g.props) out.emplace_back(p.kind, p.pos.x, p.pos.y, p.flip);
    for (const Candle& c : g.candles) out.emplace_back("candle", c.pos.x, c.pos.y, false);
    for (const Wick& w : g.wicks) out.emplace_back("wick", w.pos.x, w.pos.y, false);
    return out;
  };
  const auto a = props_at(1);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, props_at(99));
}

TEST_F(Props, AWickLightsOnlyWithinSixteenPixelsOfTheFeetAndCountsOnce) {
  const auto cell = wick_cell();
  Game& g = start();
  frame();
  // The wick's point, from the hash: put the hero's feet (pos + (0, 8)) near it.
  g.p.pos = {cell.first * 40.0 + 20, cell.second * 40.0 + 120};  // in view, far from it
  frame();
  ASSERT_EQ(g.wicks.size() >= 1, true);
  Vec2 wick;
  for (const Wick& w : g.wicks)
    if (w.key == cell) wick = w.pos;
  g.p.pos = wick + Vec2{16.01, -8};  // just past 16 px: not yet
  frame();
  EXPECT_TRUE(g.candles_lit.empty());
  g.p.pos = wick + Vec2{15.9, -8};
  const std::size_t rings = g.rings.size(), parts = g.parts.size();
  frame();
  ASSERT_EQ(g.candles_lit.size(), 1u);
  EXPECT_TRUE(g.candles_lit.count(cell));
  ASSERT_EQ(g.rings.size(), rings + 1);
  EXPECT_EQ(g.rings.back()->pos, wick + Vec2(0, -6));
  EXPECT_EQ(g.rings.back()->max_r, 14);
  EXPECT_EQ(g.parts.size(), parts + 8);
  // From the next preparation on it burns as a candle; passing again adds nothing.
  bool candle = false;
  for (const Candle& c : g.candles) candle |= c.pos == wick;
  for (const Wick& w : g.wicks) EXPECT_NE(w.key, cell);
  EXPECT_TRUE(candle);
  frame();
  g.p.pos = wick + Vec2{0, -8};
  frame();
  EXPECT_EQ(g.candles_lit.size(), 1u);
  EXPECT_EQ(g.rings.size(), rings + 1);
}

TEST_F(Props, FarWicksAreTheUnlitWicksWithin750PxRescannedEveryQuarterSecond) {
  Game& g = start();
  g.p.pos = {300, -200};
  frame(0.05);  // the first scan is due at once
  ASSERT_FALSE(g.far_wicks.empty());
  for (const Wick& w : g.far_wicks) {
    EXPECT_LT(w.pos.distance_to(g.p.pos), 750);
    EXPECT_LT(Game::hash2(w.key.first, w.key.second), 0.015);
  }
  const Wick first = g.far_wicks.front();
  const std::size_t n = g.far_wicks.size();
  g.candles_lit.insert(first.key);
  frame(0.05);  // the scan waits 0.25 s
  EXPECT_EQ(g.far_wicks.size(), n);
  for (int i = 0; i < 5; ++i) frame(0.05);
  EXPECT_EQ(g.far_wicks.size(), n - 1);
  for (const Wick& w : g.far_wicks) EXPECT_NE(w.key, first.key);
}

TEST_F(Props, ARoomsStageHasNoCryptPropsAndItsDarknessFollowsTheGardenLight) {
  Game& g = start();
  frame(0.3);
  ASSERT_FALSE(g.props.empty() && g.candles.empty());
  ASSERT_FALSE(g.far_wicks.empty());
  EXPECT_EQ(g.shade.a, 204);  // 0.8 in the open crypt
  g.stage.kind = "rooms";
  frame();
  EXPECT_TRUE(g.props.empty());
  EXPECT_TRUE(g.candles.empty());
  EXPECT_TRUE(g.wicks.empty());
  EXPECT_TRUE(g.far_wicks.empty());
  EXPECT_EQ(g.shade.a, 153);  // 0.6 in the rooms
  g.cat->garden_light = 1.0;
  frame();
  // Outside a shrine room the garden light fades out over 1.2 s.
  EXPECT_GT(g.cat->garden_light, 0.95);
  EXPECT_EQ(g.shade.a, std::lround(0.6 * (1 - g.cat->garden_light) * 255));
  // The hero's light in the rooms is 150 px.
  EXPECT_FLOAT_EQ(g.hole_buffer()[0][2], 150.0f);
}

using Holes = DrawGameTest;

TEST_F(Holes, TheHeroComesFirstAndLaterLightsAreDroppedPast128) {
  Game& g = start(270, 585);
  g.p.pos = {20000.5, 20000.5};  // a stretch of floor: whatever candles, they are in view
  for (int i = 0; i < 200; ++i) {
    auto w = std::make_shared<Paw>();
    w->pos = g.p.pos + Vec2{double(i % 20) * 6 - 60, double(i / 20) * 6 - 30};
    g.paws.push_back(w);
  }
  auto pr = std::make_shared<Print>();
  pr->pos = g.p.pos + Vec2{3, 3};
  pr->t = pr->dur = 1;
  g.prints.push_back(pr);
  frame();
  ASSERT_EQ(g.hole_count(), Game::MAX_HOLES);
  const auto& h = g.hole_buffer();
  ASSERT_EQ(h.size(), 128u);
  // The hero, in view pixels, with 0.55 of the view's longer side.
  EXPECT_FLOAT_EQ(h[0][0], static_cast<float>(g.p.pos.x - g.cam.x));
  EXPECT_FLOAT_EQ(h[0][1], static_cast<float>(g.p.pos.y - g.cam.y));
  EXPECT_FLOAT_EQ(h[0][2], static_cast<float>(0.55 * 585));
  EXPECT_FLOAT_EQ(h[0][3], 1.0f);
  // Then the candles in view, then the coins until the buffer is full: the print is dropped.
  std::size_t i = 1;
  for (const Candle& c : g.candles) {
    EXPECT_FLOAT_EQ(h[i][0], static_cast<float>(c.pos.x - g.cam.x));
    EXPECT_FLOAT_EQ(h[i][3], 0.85f);
    ++i;
  }
  for (; i < 128; ++i) {
    EXPECT_FLOAT_EQ(h[i][2], 12.0f) << i;
    EXPECT_FLOAT_EQ(h[i][3], 0.45f) << i;
  }
  // Fewer lights next frame: the count says how many, the rest are left as they were.
  const auto stale = h[127];
  g.paws.resize(3);
  frame();
  EXPECT_LT(g.hole_count(), 128);
  EXPECT_EQ(g.hole_buffer()[127], stale);
}

TEST_F(Holes, EachKindOfLightHasItsRadiusAndStrength) {
  Game& g = start(270, 585);
  g.p.pos = {50000, 50000};
  frame();
  const int base = g.hole_count();  // the hero and the candles of this stretch
  // Paused, nothing steps the records set up below (the weapons would take
  // back a dot and a cloud they did not make), but the lights are still packed.
  g.set_paused(true);
  const Vec2 at = g.p.pos + Vec2{10, 10};
  auto dot = std::make_shared<Dot>();
  dot->pos = at;
  g.dots.push_back(dot);
  auto cloud = std::make_shared<Cloud>();
  cloud->pos = at;
  cloud->r = 30;
  g.clouds.push_back(cloud);
  g.add_ring(at, 40, 0.5, Color{});
  g.rings.back()->t = 0.25;
  g.add_ring(at, 40, 0.0, Color{});  // no life: no light, no division by zero
  for (bool rare : {true, false}) {
    auto c = std::make_shared<Chest>();
    c->pos = at;
    c->rare = rare;
    g.chests.push_back(c);
  }
  auto paw = std::make_shared<Paw>();
  paw->pos = at;
  g.paws.push_back(paw);
  auto pr = std::make_shared<Print>();
  pr->pos = at;
  pr->dur = 2;
  pr->t = 0.5;
  g.prints.push_back(pr);
  auto spent = std::make_shared<Print>();
  spent->pos = at;
  g.prints.push_back(spent);  // dur 0
  auto far = std::make_shared<Paw>();
  far->pos = g.p.pos + Vec2{5000, 0};  // off the view: lights nothing, takes no place
  g.paws.push_back(far);
  g.orbs.clear();
  frame();
  struct Want {
    float r, s;
  };
  const Want want[] = {{16, 0.6f}, {38, 0.35f}, {40, 0.175f}, {20, 0.5f},
                       {14, 0.5f}, {12, 0.45f}, {10, 0.1125f}};
  ASSERT_EQ(g.hole_count(), base + 7 + static_cast<int>(g.orbs.size()));
  const int first = base + static_cast<int>(g.orbs.size());
  for (int i = 0; i < 7; ++i) {
    const auto& h = g.hole_buffer()[static_cast<std::size_t>(first + i)];
    EXPECT_FLOAT_EQ(h[2], want[i].r) << i;
    EXPECT_FLOAT_EQ(h[3], want[i].s) << i;
    EXPECT_FLOAT_EQ(h[0], static_cast<float>(at.x - g.cam.x)) << i;
  }
}

}  // namespace
}  // namespace zint

namespace zint {
namespace {

// The darkness lights only the holes packed this frame: entries past the
// count, left over from a busier frame, light nothing.
TEST_F(Holes, TheDarknessIgnoresHolesPastThisFramesCount) {
  Game& g = start(120, 200);
  // A stretch of floor with no candle near the view's top-left corner, far
  // out in the hero's light.
  auto candle_near = [&](Vec2 spot) {
    for (const Candle& c : g.candles)
      if ((c.pos - spot).length() < 80) return true;
    return false;
  };
  for (int k = 0; k < 40; ++k) {
    g.p.pos = {20000.5 + 400.0 * k, 20000.5};
    frame();
    if (!candle_near(g.cam + Vec2{8, 8})) break;
  }
  const Vec2 spot = g.cam + Vec2{8, 8};
  ASSERT_FALSE(candle_near(spot));
  const Color grey{200, 200, 200};
  auto dark_at_spot = [&] {
    return draw_layer("DarknessLayer", grey).color_at(8, 8);
  };
  const Color before = dark_at_spot();
  auto paw = std::make_shared<Paw>();
  paw->pos = spot;
  g.paws.push_back(paw);
  frame();
  const int busy = g.hole_count();
  const Color lit = dark_at_spot();
  EXPECT_GT(lit.r, before.r) << "the paw coin's light";
  g.paws.clear();
  frame();
  ASSERT_EQ(g.hole_count(), busy - 1);
  ASSERT_FLOAT_EQ(g.hole_buffer()[static_cast<std::size_t>(busy - 1)][2], 12.0f) << "the coin's hole is left";
  EXPECT_EQ(dark_at_spot(), before);
}

TEST_F(Props, ARingOrPrintWithNoLifeGivesNoLight) {
  Game& g = start(270, 585);
  g.p.pos = {50000.5, 50000.5};
  g.prepare_frame();
  const int base = g.hole_count();
  g.add_ring(g.p.pos, 40, 0.0, Color{});
  g.rings.back()->t = 0.0;
  auto spent = std::make_shared<Print>();
  spent->pos = g.p.pos;
  g.prints.push_back(spent);  // t and dur 0
  auto live = std::make_shared<Print>();
  live->pos = g.p.pos;
  live->dur = 2;
  live->t = 0.5;
  g.prints.push_back(live);
  g.prepare_frame();
  ASSERT_EQ(g.hole_count(), base + 1);
  const auto& h = g.hole_buffer()[static_cast<std::size_t>(base)];
  EXPECT_FLOAT_EQ(h[2], 10.0f);
  EXPECT_FLOAT_EQ(h[3], 0.45f * 0.25f);
  for (int i = 0; i < g.hole_count(); ++i)
    for (float v : g.hole_buffer()[static_cast<std::size_t>(i)]) EXPECT_TRUE(std::isfinite(v)) << i;
}

}  // namespace
}  // namespace zint

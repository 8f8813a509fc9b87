// The open crypt's props by cell hash, the wicks the hero lights, and the
// light holes packed for the darkness, on a run that plays (foes, weapons
// and effects step as in a real frame).
#include <cmath>
#include <set>

#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;

class Props : public RunTest {
 public:
  void SetUp() override {
    RunTest::SetUp();
    tree->set_view_size({270, 585});
    (*g->chest_cfg)["spawn_every_seconds"] = {1000, 1000};
    g->chest_timer = 1000;
  }
  static std::pair<int, int> cell_of(Vec2 p) {
    return {static_cast<int>(std::floor(p.x / 40)), static_cast<int>(std::floor(p.y / 40))};
  }
  // The kind a cell's hash gives: nothing, wick, candle, skull or bones.
  static const char* kind_of(double h) {
    return h > 0.15 ? "" : h < 0.015 ? "wick" : h < 0.05 ? "candle" : h < 0.09 ? "skull" : "bones";
  }
};

TEST_F(Props, EachCellInViewGivesItsHashedPropAtItsHashedPoint) {
  std::set<std::string> kinds;
  // Views across the origin, so negative cells (and cells just below 0) come in.
  for (const Vec2 at : {Vec2{0.5, 0.5}, Vec2{-1e-9, -1e-9}, Vec2{-3210.25, 987.5}, Vec2{4321, -6543}}) {
    g->p.pos = at;
    frame();
    std::set<std::pair<int, int>> seen;
    auto check = [&](Vec2 pos, const char* kind, bool flip) {
      const auto [gx, gy] = cell_of(pos);
      EXPECT_TRUE(seen.insert({gx, gy}).second) << kind << " twice in a cell";
      const double h = Game::hash2(gx, gy);
      EXPECT_STREQ(kind_of(h), kind) << gx << "," << gy;
      EXPECT_DOUBLE_EQ(pos.x, gx * 40.0 + 6 + Game::hash2(gx + 17.3, gy - 9.1) * 28);
      EXPECT_DOUBLE_EQ(pos.y, gy * 40.0 + 6 + Game::hash2(gx - 3.7, gy + 5.5) * 28);
      const std::string k = kind;
      EXPECT_EQ(flip, (k == "skull" && h < 0.07) || (k == "bones" && h < 0.12)) << k;
      kinds.insert(kind);
    };
    for (const Prop& p : g->props) check(p.pos, p.kind.c_str(), p.flip);
    for (const Candle& c : g->candles) {
      check(c.pos, "candle", false);
      EXPECT_DOUBLE_EQ(c.ph, Game::hash2(cell_of(c.pos).first, cell_of(c.pos).second) * 100);
    }
    for (const Wick& w : g->wicks) {
      check(w.pos, "wick", false);
      EXPECT_EQ(w.key, cell_of(w.pos));
    }
    // Every cell of the view and a cell's margin was looked at.
    const int gx0 = static_cast<int>(std::floor(g->cam.x / 40)) - 1;
    const int gx1 = static_cast<int>(std::floor((g->cam.x + 270) / 40)) + 1;
    const int gy0 = static_cast<int>(std::floor(g->cam.y / 40)) - 1;
    const int gy1 = static_cast<int>(std::floor((g->cam.y + 585) / 40)) + 1;
    int due = 0;
    for (int gy = gy0; gy <= gy1; ++gy)
      for (int gx = gx0; gx <= gx1; ++gx) due += Game::hash2(gx, gy) <= 0.15 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(seen.size()), due) << at.x << "," << at.y;
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"wick", "candle", "skull", "bones"}));
}

TEST_F(Props, AWickUnderTheFeetLightsOnceAndBurnsAsACandle) {
  // The nearest wick to the origin.
  std::pair<int, int> cell{0, 0};
  for (int r = 0; r < 80 && Game::hash2(cell.first, cell.second) >= 0.015; ++r)
    for (int gy = -r; gy <= r; ++gy)
      for (int gx = -r; gx <= r; ++gx)
        if (Game::hash2(gx, gy) < 0.015 && Game::hash2(cell.first, cell.second) >= 0.015) cell = {gx, gy};
  ASSERT_LT(Game::hash2(cell.first, cell.second), 0.015);
  const Vec2 wick{cell.first * 40.0 + 6 + Game::hash2(cell.first + 17.3, cell.second - 9.1) * 28,
                  cell.second * 40.0 + 6 + Game::hash2(cell.first - 3.7, cell.second + 5.5) * 28};
  // Feet 16.5 px off: not lit.
  g->p.pos = wick - Vec2{0, 8} + Vec2{16.5, 0};
  frames(2);
  EXPECT_TRUE(g->candles_lit.empty());
  ASSERT_FALSE(g->wicks.empty());
  // Feet 15 px off: lit, with a ring, and a candle from the next preparation on.
  g->p.pos = wick - Vec2{0, 8} + Vec2{15, 0};
  const std::size_t rings = g->rings.size();
  frame();
  EXPECT_EQ(g->candles_lit.size(), 1u);
  EXPECT_EQ(g->candles_lit.count(cell), 1u);
  EXPECT_EQ(g->rings.size(), rings + 1);
  bool candle = false;
  for (const Candle& c : g->candles) candle = candle || cell_of(c.pos) == cell;
  EXPECT_TRUE(candle);
  for (const Wick& w : g->wicks) EXPECT_NE(w.key, cell);
  frames(30);
  EXPECT_EQ(g->candles_lit.size(), 1u) << "counted once";
  for (std::size_t i = 0; i < g->star_count(); ++i) {
    EXPECT_TRUE(g->stage.stars[i].kind != "candles" || g->star_value(static_cast<int>(i)) == 1);
  }
  // The far scan leaves it out too, and keeps only unlit wicks within 750 px.
  frames(20);
  for (const Wick& w : g->far_wicks) {
    EXPECT_NE(w.key, cell);
    EXPECT_LT(w.pos.distance_to(g->p.pos), 750.0);
    EXPECT_LT(Game::hash2(w.key.first, w.key.second), 0.015);
  }
}

TEST_F(Props, TheHeroLightComesFirstAndLaterLightsDropPast128) {
  g->p.pos = {20000.5, 20000.5};
  for (int i = 0; i < 200; ++i) {
    auto w = std::make_shared<Paw>();
    w->pos = g->p.pos + Vec2{double(i % 20) * 6 - 60, double(i / 20) * 6 - 30};
    g->paws.push_back(w);
  }
  auto pr = std::make_shared<Print>();
  pr->pos = g->p.pos + Vec2{3, 3};
  pr->t = pr->dur = 1;
  g->prints.push_back(pr);
  g->prepare_frame();
  ASSERT_EQ(g->hole_count(), Game::MAX_HOLES);
  const auto& h = g->hole_buffer();
  ASSERT_EQ(h.size(), 128u);
  EXPECT_FLOAT_EQ(h[0][0], static_cast<float>(g->p.pos.x - g->cam.x));
  EXPECT_FLOAT_EQ(h[0][1], static_cast<float>(g->p.pos.y - g->cam.y));
  EXPECT_FLOAT_EQ(h[0][2], static_cast<float>(0.55 * 585));
  EXPECT_FLOAT_EQ(h[0][3], 1.0f);
  std::size_t i = 1;
  for (const Candle& c : g->candles) {
    EXPECT_FLOAT_EQ(h[i][0], static_cast<float>(c.pos.x - g->cam.x));
    EXPECT_FLOAT_EQ(h[i][1], static_cast<float>(c.pos.y - 6 - g->cam.y));
    EXPECT_FLOAT_EQ(h[i][3], 0.85f);
    ++i;
  }
  // Then paw coins until the buffer is full: the print comes after them and is dropped.
  for (; i < 128; ++i) {
    EXPECT_FLOAT_EQ(h[i][2], 12.0f) << i;
    EXPECT_FLOAT_EQ(h[i][3], 0.45f) << i;
  }
  EXPECT_EQ(g->shade.a, 204);  // 0.8 in the open crypt
}

TEST_F(Props, ARingOrPrintWithNoLifeGivesNoLight) {
  g->p.pos = {50000.5, 50000.5};
  g->prepare_frame();
  const int base = g->hole_count();
  g->add_ring(g->p.pos, 40, 0.0, Color{});
  g->rings.back()->t = 0.0;
  auto spent = std::make_shared<Print>();
  spent->pos = g->p.pos;
  g->prints.push_back(spent);  // t and dur 0
  auto live = std::make_shared<Print>();
  live->pos = g->p.pos;
  live->dur = 2;
  live->t = 0.5;
  g->prints.push_back(live);
  g->prepare_frame();
  ASSERT_EQ(g->hole_count(), base + 1);
  const auto& h = g->hole_buffer()[static_cast<std::size_t>(base)];
  EXPECT_FLOAT_EQ(h[2], 10.0f);
  EXPECT_FLOAT_EQ(h[3], 0.45f * 0.25f);
  for (int i = 0; i < g->hole_count(); ++i)
    for (float v : g->hole_buffer()[static_cast<std::size_t>(i)]) EXPECT_TRUE(std::isfinite(v)) << i;
}

}  // namespace
}  // namespace zint

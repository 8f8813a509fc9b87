// Foes streaming in: where they come, how strong, how many.
#include <cmath>

#include "engine/core/log.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;

// Drives a live run and checks how foes enter it: single foes asked for by id, then the timed
// stream that runs with each frame. Expected values come from the same enemy, wave and stage
// tables the game reads, so most checks survive retuning. Tests that need a fixed stream write
// their own numbers into the live waves table before the first frame.
class Spawning : public RunTest {};

TEST_F(Spawning, AFoeComesOnTheRingAroundTheHeroWithItsRow) {
  g->p.pos = {100, 50};
  g->elapsed = 150;
  g->leg_t = 0;      // at the start of a leg nobody is behind
  // The second argument is the direction from the hero: 0.0 puts the foe straight along +x, so y
  // stays at 50.
  auto e = g->spawn_enemy("brute", 0.0);
  ASSERT_TRUE(e);
  const double d = g->view_size.length() / 2 + 24;
  EXPECT_NEAR(e->pos.x, 100 + d, 1e-9);
  EXPECT_NEAR(e->pos.y, 50, 1e-9);
  const Json& row = Game::row(g->enemy_defs, "brute");
  // 150 s are 2.5 minutes, so a growth of 0.2 a minute would make the factor 1.5.
  const double grow = 1 + 150.0 / 60 * jr::num(*g->waves, "health_growth_per_minute", 0);
  EXPECT_NEAR(e->hp, jr::num(row, "max_health", 0) * grow, 1e-9);
  EXPECT_GE(e->spd, jr::num(row, "move_speed", 0) * 0.9);
  EXPECT_LE(e->spd, jr::num(row, "move_speed", 0) * 1.1);
  EXPECT_EQ(e->r, jr::num(row, "radius", 0));
  EXPECT_EQ(e->xp, jr::integer(row, "xp_value", 0));
  EXPECT_EQ(e->type, "brute");
  EXPECT_EQ(g->enemies.back(), e);
}

TEST_F(Spawning, BehindFollowsTheLegsPace) {
  ASSERT_FALSE(g->legs().empty());
  const int goal = g->legs()[0].kills;
  struct Case {
    double leg_t;
    int kills;
    double behind;
  };
  const double pace = goal * jr::num(jr::object(*g->stages_cfg, "catch_up"), "seconds_per_kill", 0);
  ASSERT_GT(pace, 0);
  // With no kills, a tenth of the pace's time already reads 0.25 and half of it the full 1, where
  // the value is capped.
  const Case cases[] = {
      {0, 0, 0}, {pace / 2, 0, 1}, {pace / 2, goal / 2, 0}, {pace / 10, 0, 0.25}, {pace * 2, goal, 0},
  };
  for (const Case& c : cases) {
    g->leg_t = c.leg_t;
    g->leg_kills = c.kills;
    EXPECT_NEAR(g->behind(), c.behind, 1e-9) << c.leg_t << " s, " << c.kills << " kills";
  }
  g->phase = Phase::Boss;
  EXPECT_EQ(g->behind(), 0);
}

TEST_F(Spawning, AFoeBehindThePaceIsWeaker) {
  g->leg_t = 1000;
  g->leg_kills = 0;
  auto e = g->spawn_enemy("mouse", 1.0);
  const double weak = jr::num(jr::object(*g->stages_cfg, "catch_up"), "min_health", 0);
  // No growth factor here: the run's clock has not moved.
  EXPECT_NEAR(e->hp, jr::num(Game::row(g->enemy_defs, "mouse"), "max_health", 0) * weak, 1e-9);
}

TEST_F(Spawning, TheStreamStopsAtTheCapCountingTheDead) {
  (*g->waves)["rate_growth"] = 0;
  (*g->waves)["max_alive"] = 5;
  (*g->waves)["spawns_per_second"] = 200;
  // 200 a second for 0.05 s makes 10 foes due, and the cap lets 5 in.
  frame(0.05);
  EXPECT_EQ(g->enemies.size(), 5u);
  for (auto& e : g->enemies) e->dead = true;
  frame(0.05);  // the dead still count until the pruning at the end of the frame
  EXPECT_TRUE(g->enemies.empty());
  EXPECT_LT(g->spawn_acc, 1);  // the stream drains at the cap
  frame(0.05);
  EXPECT_EQ(g->enemies.size(), 5u);
}

TEST_F(Spawning, AnUnknownFoeIsSkippedAndLoggedOnce) {
  log::Capture cap;
  EXPECT_EQ(g->spawn_enemy("dragon"), nullptr);
  EXPECT_EQ(g->spawn_enemy("dragon"), nullptr);
  EXPECT_EQ(cap.count("dragon"), 1);
  EXPECT_TRUE(g->enemies.empty());
}

TEST_F(Spawning, AMinionAppearsWhereItIsCalled) {
  auto e = g->spawn_minion("mouse", {7, 9});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->pos, Vec2(7, 9));
}

TEST_F(Spawning, ARunFillsWithFoesThatChaseAndDie) {
  (*g->waves)["spawns_per_second"] = 3;
  g->stage.legs = {LegDef{100000, "rat_king"}};  // the hunt goes on all the minute
  g->equip = {{"bell", 1}};
  // Enough health to outlive the minute, while one hit still shows below 1e9.
  g->p.hp = 1e9;
  for (int i = 0; i < 60 * 60; ++i) {
    frame();
    // The first card once the level-up row has played.
    if (g->state == Game::State::LEVEL && !g->hud->is_level_animating()) g->pick(0);
  }
  EXPECT_GT(g->lv, 1);
  EXPECT_GT(g->kills, 10);
  EXPECT_FALSE(g->enemies.empty());
  EXPECT_GT(g->coin_total, 0);
  EXPECT_LT(g->p.hp, 1e9);  // they reached the hero
}

}  // namespace
}  // namespace zint

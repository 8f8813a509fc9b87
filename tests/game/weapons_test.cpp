// What each weapon hits, where and how often.
#include <cmath>

#include "catacombs/catacombs.h"
#include "game/weapons.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;

// Puts one weapon at a time in the hero's hands, overwrites its table numbers with small round
// ones, places foes by hand and steps the run frame by frame. Results are read from the health the
// foes lost and from the run's lists of shots, clouds, rings and the like. Frame counts carry the
// timing: timed weapons first fire after 0.4 s, which is 24 default frames, and long cooldowns
// keep a second shot out of the measured time.
class Arms : public RunTest {
 public:
  // Only this weapon, at this level, with these level values at every level.
  void arm(const char* id, int level, const Json& levels = Json::object()) {
    g->equip = {{id, level}};
    // Five equal entries make levels 1 to 5 read the same number. The edit goes into the live
    // table, so keys not named keep their earlier values, including those from a previous arm() in
    // the same test.
    for (auto it = levels.begin(); it != levels.end(); ++it)
      weapon(id)["levels"][it.key()] = Json::array({it.value(), it.value(), it.value(), it.value(), it.value()});
  }
  // Holds only for foes that started with 1000 health.
  double lost(const std::shared_ptr<Enemy>& e) const { return 1000 - e->hp; }
};

TEST_F(Arms, AShotWeaponFiresAfterAFirstWaitThenEveryCooldownWithoutCarry) {
  arm("bell", 1, {{"cooldown", 0.5}, {"damage", 1}, {"radius", 30}});
  auto e = foe({10, 0});
  e->ignores_lure = true;
  double t = 0;
  std::vector<double> at;
  for (int i = 0; i < 40; ++i) {  // 0.05 s steps: 0.4 first, then each 0.5
    const double before = e->hp;
    frame(0.05);
    t += 0.05;
    if (e->hp < before) at.push_back(t);
    // The pulse pushes the foe away, so it is put back in reach for the next one.
    e->pos = {10, 0};
  }
  ASSERT_GE(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.4, 1e-9);
  EXPECT_NEAR(at[1], 0.9, 1e-9);
  EXPECT_NEAR(at[2], 1.4, 1e-9);
}

TEST_F(Arms, BellHurtsEveryFoeWhoseEdgeIsInsideThePulseAndPushesItAway) {
  arm("bell", 1, {{"cooldown", 1}, {"damage", 5}, {"radius", 30}});
  // 33 lies beyond the pulse's 30, so only the foe's own radius brings it in; at 37 the radius is
  // not enough.
  auto in = foe({33, 0});
  auto out = foe({0, -37});
  frames(25);
  EXPECT_EQ(lost(in), 5);
  EXPECT_GT(in->knock.x, 0);
  EXPECT_EQ(lost(out), 0);
  EXPECT_FALSE(g->rings.empty());
}

TEST_F(Arms, YarnWithThreeBallsAndOneFoeThrowsAllThreeAtIt) {
  arm("yarn", 1, {{"cooldown", 5}, {"count", 3}, {"damage", 1}, {"hits", 1}});
  auto e = foe({100, 0});
  frames(24);  // fires at 0.4 s (frame 24)
  ASSERT_EQ(g->proj.size(), 3u);
  EXPECT_NEAR(g->proj[0]->vel.angle(), 0.0, 0.02);
  for (int i = 1; i < 3; ++i) EXPECT_LE(std::fabs(g->proj[static_cast<std::size_t>(i)]->vel.angle()), 0.3 + 0.02);
  // 400 frames are about 6.7 s, longer than the 5 s cooldown, so a throw does come due with nobody
  // there.
  g->enemies.clear();
  g->proj.clear();
  frames(400);  // nothing to aim at: no ball
  EXPECT_TRUE(g->proj.empty());
}

TEST_F(Arms, CandleOrbsHitAFoeOnceThenRestForTheCooldown) {
  arm("candle", 1, {{"count", 2}, {"damage", 3}});
  weapon("candle")["tuning"]["orbit_radius"] = 0;  // both orbs on the hero: the foe touches both
  weapon("candle")["tuning"]["hit_cooldown"] = 0.5;
  auto e = foe({4, 0});
  frame(0.05);
  // Both orbs touch the foe, yet it loses 3 and not 6: the rest is kept on the foe, not on each
  // orb.
  EXPECT_EQ(lost(e), 3);
  frames(9, 0.05);  // 0.45 s more: still resting
  EXPECT_EQ(lost(e), 3);
  frames(2, 0.05);
  EXPECT_EQ(lost(e), 6);
  ASSERT_EQ(g->orbs.size(), 2u);  // placed for drawing and light
}

TEST_F(Arms, TheFireRateBonusQuickensTheWeaponsWithoutATimer) {
  // Candle, laser and paws have no cooldown: the bonus shortens the rest
  // between their hits instead, so the fire rate card counts for them too.
  struct Case {
    const char* id;
    Json levels;
    const char* tuning;  // the rest the bonus shortens
    double (*rest)(const Game&);
  };
  const Case cases[] = {
      {"candle",
       {{"count", 1}, {"damage", 1}},
       "hit_cooldown",
       [](const Game& g) { return g.enemies.empty() ? -1.0 : g.enemies[0]->orb_cd; }},
      {"laser",
       {{"count", 1}, {"damage", 1}, {"radius", 40}, {"lure", 0}},
       "tick",
       [](const Game& g) { return g.dots.empty() ? -1.0 : g.dots[0]->tk; }},
      {"paws",
       {{"spacing", 1}, {"duration", 5}, {"damage", 1}, {"radius", 40}},
       "tick",
       [](const Game& g) { return g.prints.empty() ? -1.0 : g.prints[0]->tk; }},
  };
  for (const bool reflexes : {false, true}) {
    for (const Case& c : cases) {
      // The rests are read from the first entry of each list, so leftovers of the previous case
      // must go. An empty list reads as -1, which can't match.
      g->enemies.clear();
      g->dots.clear();
      g->prints.clear();
      arm(c.id, 1, c.levels);
      weapon(c.id)["tuning"]["orbit_radius"] = 0;
      weapon(c.id)["tuning"][c.tuning] = 0.5;
      g->passives = reflexes ? Json{{"reflex", 5}} : Json::object();
      ASSERT_EQ(g->cd_mul() < 1, reflexes);
      foe({0, 0});
      // Sets the anchor of the last print 2 px away from the feet. With a spacing of 1 a print
      // then falls in this single frame, without a walk.
      g->paw_last = g->p.pos + Vec2{0, jr::num(weapon("paws")["tuning"], "foot_offset", 0) - 2};
      // A step this short leaves the rest almost as it was set, well within the tolerance of 1e-3.
      frame(0.0001);
      EXPECT_NEAR(c.rest(*g), 0.5 * g->cd_mul(), 1e-3) << c.id << (reflexes ? " with reflexes" : "");
    }
  }
}

TEST_F(Arms, ClawWithTwoSidesHitsAFoeAtItsFeetTwiceAndOnlyInFrontOtherwise) {
  arm("claw", 3, {{"cooldown", 5}, {"damage", 2}, {"radius", 30}, {"sides", 2}});
  weapon("claw")["tuning"]["half_angle"] = 0.5;
  auto feet = foe({0, 10});    // beside the hero, within r + 8
  auto ahead = foe({25, 0});   // along the facing
  auto aside = foe({0, -30});  // reachable, but 90 degrees off both swipes
  frames(24);
  // Both swipes count at 2 damage each: this close, the angle of the swipe is not asked for.
  EXPECT_EQ(lost(feet), 4);
  EXPECT_EQ(lost(ahead), 2);
  EXPECT_EQ(lost(aside), 0);
  EXPECT_EQ(g->swipes.size(), 2u);
}

TEST_F(Arms, CatnipCloudsSlowEveryFrameAndHurtEachTick) {
  arm("catnip", 1, {{"cooldown", 50}, {"count", 1}, {"radius", 20}, {"duration", 1.0}, {"damage", 2}});
  // 0.125 s is 4 steps of 1/32 s, counting the frame of the throw, so the pouch lands in frame 16.
  weapon("catnip")["tuning"]["flight_time"] = 0.125;
  weapon("catnip")["tuning"]["tick"] = 0.25;
  auto e = foe({40, 0});
  const double dt = 1.0 / 32;  // steps that add up exactly
  frames(13, dt);              // thrown at 0.4 s
  ASSERT_EQ(g->pouches.size(), 1u);
  EXPECT_EQ(g->pouches[0]->to, Vec2(40, 0));  // the only foe in range
  frames(3, dt);
  ASSERT_EQ(g->clouds.size(), 1u);
  EXPECT_EQ(lost(e), 2);  // hurts the frame it lands
  EXPECT_GT(e->slow, 0);
  frames(40, dt);  // its second: ticks at 0, 0.25, 0.5, 0.75
  EXPECT_EQ(lost(e), 8);
  EXPECT_TRUE(g->clouds.empty());
}

TEST_F(Arms, HairIsNotLaunchedWithNoFoeInRange) {
  arm("hair", 1, {{"cooldown", 0.2}, {"damage", 1}, {"bounces", 0}});
  weapon("hair")["tuning"]["target_range"] = 50;
  // At 80 px the foe is outside the range of 50, so a cooldown of 0.2 s comes round several times
  // without a launch.
  auto far = foe({80, 0});
  frames(60);
  EXPECT_TRUE(g->proj.empty());
  EXPECT_EQ(lost(far), 0);
  auto close = foe({30, 0});
  frames(20);
  EXPECT_GT(lost(close), 0);
  EXPECT_EQ(lost(far), 0);  // no bounces: the one hit ends it
}

TEST_F(Arms, LaserDotsGrowToTheirCountAtOnceAndTickOnFoesUnderThem) {
  arm("laser", 1, {{"count", 2}, {"damage", 1}, {"radius", 10}, {"lure", 0}});
  weapon("laser")["tuning"]["tick"] = 0.25;
  auto e = foe({0, 0});
  frame(0.05);
  ASSERT_EQ(g->dots.size(), 2u);
  frames(19, 0.05);  // one second
  EXPECT_GT(lost(e), 0);
  // At level 0 the weapon keeps no dots, and those already out go within one frame.
  g->equip = {{"laser", 0}};
  frame();
  EXPECT_TRUE(g->dots.empty());
}

TEST_F(Arms, ABoomerangHitsOnceOutAndOnceBackAndGivesUpAfterFourSeconds) {
  arm("boom", 1, {{"cooldown", 100}, {"count", 1}, {"damage", 1}});
  Json& t = weapon("boom")["tuning"];
  t["launch_speed"] = 100;
  t["brake"] = 100;
  t["return_accel"] = 100;
  t["return_speed"] = 100;
  auto e = foe({20, -4}, 1000, 4);
  e->ignores_lure = true;
  // Nothing is in the air before the first throw at 0.4 s, so an empty list ends the loop only
  // after 30 frames (0.6 s).
  for (int i = 0; i < 300 && (g->booms.size() || i < 30); ++i) {
    frame(0.02);
    // Held in place without knockback, so the boomerang meets it on both passes.
    e->pos = {20, -4};
    e->knock = {};
  }
  EXPECT_EQ(lost(e), 2);
  // Thrown at a foe that runs away with the hero: it never comes home.
  arm("boom", 1);
  // The 100 s cooldown of the first throw is still running; clearing the timers brings back the
  // short first wait.
  g->timers = Json::object();
  g->booms.clear();
  t["return_speed"] = 0.0;
  frames(25, 0.02);
  ASSERT_EQ(g->booms.size(), 1u);
  // 4 s on top of the 0.1 s it has already flown passes its time limit.
  frames(200, 0.02);
  EXPECT_TRUE(g->booms.empty());
}

TEST_F(Arms, AToyWithNothingNearBurstsWhereItStandsAtTheEndOfItsLife) {
  arm("toy", 1, {{"cooldown", 100}, {"count", 1}, {"damage", 3}, {"radius", 20}});
  weapon("toy")["tuning"]["lifetime"] = 1.0;
  weapon("toy")["tuning"]["seek_range"] = 10;
  frames(24);
  ASSERT_EQ(g->toys.size(), 1u);
  // 55 frames are about 0.92 s, just short of the 1 s lifetime; the 10 frames further down pass
  // it.
  frames(55);
  EXPECT_EQ(g->toys.size(), 1u);
  auto far = foe({400, 0});
  frames(10);
  EXPECT_TRUE(g->toys.empty());
  EXPECT_EQ(lost(far), 0);
  EXPECT_FALSE(g->rings.empty());  // the blast
}

TEST_F(Arms, AToyBurstsOnTheFoeItReaches) {
  arm("toy", 1, {{"cooldown", 100}, {"count", 1}, {"damage", 3}, {"radius", 20}});
  weapon("toy")["tuning"]["seek_range"] = 200;
  auto e = foe({40, 6});
  // 14 px from the foe that is reached, so within the blast radius of 20.
  auto beside = foe({40, 20});
  frames(120);
  EXPECT_EQ(lost(e), 3);
  EXPECT_EQ(lost(beside), 3);  // inside the blast too
}

TEST_F(Arms, PawPrintsFallAlongTheWalkInTurnAndNeverBeyondFortyPx) {
  arm("paws", 1, {{"spacing", 10}, {"duration", 5}, {"damage", 1}, {"radius", 6}});
  g->paw_last = {};
  for (int i = 0; i < 60; ++i) {
    g->p.pos.x += 1;  // a steady walk of 1 px a frame
    g->p.dir = {1, 0};
    frame();
  }
  ASSERT_GE(g->prints.size(), 5u);
  EXPECT_NEAR(g->prints[0]->pos.y - g->prints[1]->pos.y, 4 * (g->prints[0]->pos.y > g->prints[1]->pos.y ? 1 : -1),
              1e-9);  // 2 px to either side
  const std::size_t before = g->prints.size();
  // A step of more than 40 px counts as a jump, so no print is laid across the gap.
  g->p.pos.x += 100;  // a jump moves the anchor only
  frame();
  EXPECT_EQ(g->prints.size(), before);
  // A spacing of 45 is never reached: the anchor moves up once the gap passes 40, so even 200 px
  // of walking leaves no print.
  arm("paws", 1, {{"spacing", 45}});
  g->prints.clear();
  for (int i = 0; i < 200; ++i) {
    g->p.pos.x += 1;
    frame();
  }
  EXPECT_TRUE(g->prints.empty());
}

TEST_F(Arms, NeedlesFlyInARowAcrossTheFacing) {
  arm("needle", 1, {{"cooldown", 5}, {"count", 3}, {"damage", 1}, {"hits", 1}});
  weapon("needle")["tuning"]["spacing"] = 6;
  g->p.dir = {0, 1};
  frames(24);
  ASSERT_EQ(g->proj.size(), 3u);
  for (const auto& pr : g->proj) {
    EXPECT_EQ(pr->kind, ShotKind::Needle);
    EXPECT_NEAR(pr->vel.x, 0, 1e-9);
    EXPECT_GT(pr->vel.y, 0);
  }
  // Three needles 6 px apart put the outer two 12 px from each other, along x because the hero
  // faces down.
  EXPECT_NEAR(std::fabs(g->proj[0]->pos.x - g->proj[2]->pos.x), 12, 0.5);
}

TEST_F(Arms, StaticStrikesEachFoeInViewOnceAShot) {
  arm("static", 1, {{"cooldown", 5}, {"count", 5}, {"damage", 2}});
  auto a = foe({20, 0});
  auto b = foe({-20, 10});
  auto off = foe({2000, 0});
  frames(24);
  EXPECT_EQ(lost(a), 2);
  EXPECT_EQ(lost(b), 2);
  EXPECT_EQ(lost(off), 0);
  // Five strikes are allowed but only two foes are in view; the spare ones don't hit the same foe
  // again.
  EXPECT_EQ(g->zaps.size(), 2u);
  frames(30);
  EXPECT_TRUE(g->zaps.empty());
}

TEST_F(Arms, HissAnswersAHitThenWaitsAndNeverFreezesABoss) {
  arm("hiss", 1, {{"cooldown", 3}, {"radius", 30}, {"damage", 2}, {"duration", 1}});
  auto plain = foe({20, 0});
  auto boss = foe({0, 20});
  boss->boss = true;
  g->hurt_pip(5);
  EXPECT_EQ(lost(plain), 2);
  EXPECT_EQ(lost(boss), 2);
  EXPECT_DOUBLE_EQ(plain->freeze, 1);
  EXPECT_DOUBLE_EQ(boss->freeze, 0);
  // Ends the invulnerability from the first hit, so that only the weapon's own 3 s cooldown can
  // hold back the second answer.
  g->p.inv = 0;
  g->hurt_pip(5);  // still cooling down
  EXPECT_EQ(lost(plain), 2);
}

TEST_F(Arms, OnARoomsStageTheShotTimersHoldWhileQuietButTheCandleTurns) {
  g->stage.kind = "rooms";
  g->equip = {{"bell", 1}, {"candle", 1}};
  g->cat->hall = true;
  frames(60);
  EXPECT_TRUE(g->weapons->quiet());
  // The bell's timer isn't merely paused: it has no entry at all until the quiet ends.
  EXPECT_FALSE(g->timers.contains("bell"));
  EXPECT_NE(g->orb_ang, 0.0);
  g->cat->hall = false;
  // A foe that belongs to the current room is what ends the quiet, once the hall flag is down.
  auto e = foe({10, 0});
  e->custom = true;
  e->cs.room = g->cat->room;
  frame();
  EXPECT_FALSE(g->weapons->quiet());
  EXPECT_TRUE(g->timers.contains("bell"));
}

TEST_F(Arms, AWeaponRowWithoutItsKeysPlaysNothingAndSaysSo) {
  weapon("yarn")["levels"] = Json::object();
  weapon("yarn")["tuning"] = Json::object();
  g->equip = {{"yarn", 1}};
  foe({30, 0});
  frames(60);
  EXPECT_TRUE(g->proj.empty());  // no cooldown: no shot
  // With only the cooldown back the weapon does come due, but the missing count reads as 0.
  weapon("yarn")["levels"]["cooldown"] = {0.1};
  frames(60);  // fires with a count of 0
  EXPECT_TRUE(g->proj.empty());
}

TEST_F(Arms, WildCountsAreHeld) {
  // Dots are made up to their count in one frame, so without the limit this would ask for 1e12 of
  // them at once.
  arm("laser", 1, {{"count", 1e12}, {"damage", 1}, {"radius", 5}, {"lure", 0}});
  frame();
  EXPECT_EQ(g->dots.size(), static_cast<std::size_t>(Weapons::MAX_COUNT));
}

}  // namespace
}  // namespace zint

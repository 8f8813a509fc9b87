// Each room foe kind's behaviour, a few cases a kind.
#include <gtest/gtest.h>

#include "data/game_database.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

// Puts a single room foe in front of the hero, steps the game frame by frame and checks the foe's
// position, timers, bolts and damage. Each test goes through one(), which rebuilds the room's data
// and returns the foe; the test then adjusts the foe's `cs` state or moves the hero with
// put_feet() and steps on. Since one() leaves the hero untouchable, a test that measures damage
// has to clear `inv` after calling it.
class Behaviours : public RoomsTest {
 public:
  // One awake foe of `kind` at `at` in room 1 (with `extra` layout keys), the
  // hero's feet at `hero`, untouchable unless a test looks at its health.
  Enemy& one(const char* kind, Vec2 at, Vec2 hero, Json extra = Json::object(), Json opts = Json::object()) {
    Json d = base();
    Json layout = std::move(extra);
    // Set after `extra` is moved in, so a "foes" key passed there would be replaced by this one
    // foe.
    layout["foes"] = {{kind, at.x, at.y, 1, opts}};
    d["LAYOUTS"] = {{"1", layout}};
    // With touch damage at zero, health lost in a test that clears `inv` comes from the foe's own
    // attack, not from contact.
    GameDatabase::live_room_foes(*g->stages_cfg)->operator[]("touch") = 0;
    g->db->changed();
    use(d);
    put_feet(hero);
    Enemy& e = *room_foes().at(0);
    e.cs.awake = 0;
    // A short first wait; tests set it to 0 to attack at once, or to 1e9 to hold the attack off.
    e.cs.reload = 0.2;
    g->p.inv = 1e9;
    return e;
  }
  Foes& foes() { return c().foes; }
  const FoeTunes& tunes() { return c().data.tunes; }
};

TEST_F(Behaviours, RatsFleeANearHeroAndRoamNearHomeOtherwise) {
  Enemy& e = one("rat", {128, 300}, {128, 330});
  frame();
  EXPECT_TRUE(e.cs.moving);
  EXPECT_EQ(e.cs.home, e.cs.f) << "fleeing, home moves with it";
  EXPECT_FALSE(e.cs.to.has_value());
  EXPECT_LT(e.cs.f.y, 300);
  frames(20);
  EXPECT_GT(e.cs.f.distance_to(feet()), 30 + 10) << "fled";
  // The hero is now far out of the rat's reach, so it goes back to roaming and picks a target in
  // `to`.
  put_feet({128, 460});
  frames(120);
  ASSERT_TRUE(e.cs.to.has_value());
  EXPECT_LE(e.cs.to->distance_to(e.cs.home), tunes().rat.roam + 1e-9);
}

TEST_F(Behaviours, GhostsHoldTheirDistanceAndAFixedOneOnlyTurns) {
  struct Case {
    double start;  // px from the hero
    bool fixed;
    double lo, hi;  // where it ends
  };
  const double keep = 52;
  // With the 1 px slack below, a ghost that is free to move must end 51 to 59 px from the hero,
  // whether it began at 90 or at 25.
  const Case cases[] = {
      {90, false, keep, keep + 6},  // seen, too far: comes in
      {25, false, keep, keep + 6},  // too near: backs off
      {30, true, 30, 30},           // fixed: stays
  };
  for (const Case& k : cases) {
    Enemy& e = one("ghost", {128, 300 - k.start}, {128, 300}, Json::object(), {{"fixed", k.fixed}});
    // Turned away first, with the hero 1 px to the right, so ending at 1 proves that even the
    // fixed ghost turned.
    e.cs.face = -1;
    put_feet({129, 300});
    frames(300);
    const double d = e.cs.f.distance_to(feet());
    EXPECT_GE(d, k.lo - 1) << k.start;
    EXPECT_LE(d, k.hi + 1) << k.start;
    EXPECT_EQ(e.cs.face, 1) << "faces the hero";
  }
}

TEST_F(Behaviours, AnImpThrowsAtWhereTheHeroStoodWhenItAimed) {
  Enemy& e = one("imp", {128, 200}, {128, 330});
  ASSERT_TRUE(until([&] { return e.cs.aim_at >= 0; }));
  // The aim point lies 4 px above the feet: 330 - 4 = 326.
  EXPECT_EQ(e.cs.tgt, Vec2(128, 326));
  put_feet({200, 330});  // steps out of the line
  ASSERT_TRUE(until([&] { return !foes().bolts.empty(); }));
  const Foes::Bolt& b = foes().bolts[0];
  // The bolt has already flown one frame when it is first seen, so one frame of its speed is taken
  // off to find where it left the hand.
  const Vec2 hand = b.p - b.v / 60;
  EXPECT_NEAR(b.v.angle(), (e.cs.tgt - hand).angle(), 0.05);
  EXPECT_NEAR(b.v.length(), tunes().imp.bolt, 1e-9);
  EXPECT_EQ(e.cs.aim_at, RoomFoe::OFF);
  EXPECT_EQ(e.cs.reload, tunes().imp.every);
}

TEST_F(Behaviours, AFixedImpSwaysAtItsPost) {
  Enemy& e = one("imp", {128, 200}, {128, 460}, Json::object(), {{"fixed", true}});
  e.cs.reload = 1e9;
  for (int i = 0; i < 120; ++i) {
    frame();
    EXPECT_LE(std::fabs(e.cs.f.x - 128), 4 + 1e-9);
    EXPECT_LE(std::fabs(e.cs.f.y - 200), 3 + 1e-9);
  }
}

TEST_F(Behaviours, AMothsDashStopsAtTheFirstWallAndHitsOnce) {
  Enemy& e = one("moth", {128, 200}, {128, 300});
  e.cs.reload = 0;  // winds up at once, from its centre
  g->p.inv = 0;
  g->p.hp = 1000;
  frame();
  ASSERT_GE(e.cs.wind_at, 0);
  EXPECT_EQ(e.cs.dir, Vec2(0, 1));
  ASSERT_TRUE(until([&] { return e.cs.dash_at >= 0; }));
  const double hp = g->p.hp;
  ASSERT_TRUE(until([&] { return e.cs.dash_at < 0; }));
  EXPECT_TRUE(e.cs.struck);
  EXPECT_EQ(hp - g->p.hp, std::round(tunes().moth.damage)) << "once, though it flew through the hero";
  EXPECT_GE(e.cs.f.y - 200, tunes().moth.reach);
  // The dash moves in whole frames, so it may pass its reach by up to one step of 185 / 60, about
  // 3.08 px.
  EXPECT_LT(e.cs.f.y - 200, tunes().moth.reach + 185.0 / 60 + 1e-6);

  Enemy& m = one("moth", {128, 400}, {128, 470});
  m.cs.reload = 0;
  ASSERT_TRUE(until([&] { return m.cs.dash_at >= 0; }));
  ASSERT_TRUE(until([&] { return m.cs.dash_at < 0; }));
  EXPECT_LT(m.cs.went, tunes().moth.reach) << "stopped by the bottom wall";
  // The wall holds it near y 474, just 74 px below its start at 400.
  EXPECT_NEAR(m.cs.f.y, 512 - 32 - 6, 185.0 / 60);
  EXPECT_EQ(m.cs.home, m.cs.f);
}

TEST_F(Behaviours, AShadeCastsAnOrbThenBlinksAndTakesTheSpotAsHome) {
  // Seeded before the foe exists, so its random choices repeat from run to run.
  g->rng.seed(3);
  Enemy& e = one("shade", {128, 200}, {128, 330});
  ASSERT_TRUE(until([&] { return e.cs.cast_at >= 0; }));
  ASSERT_TRUE(until([&] { return !foes().bolts.empty(); }));
  EXPECT_EQ(foes().bolts[0].kind, Foes::Bolt::Kind::Orb);
  // Near the hero it blinks: fades out, jumps, fades in.
  e.cs.cast_at = RoomFoe::OFF;
  put_feet(e.cs.f + Vec2(0, 30) - c().origin);
  frame();
  ASSERT_GE(e.cs.blink_at, 0);
  ASSERT_TRUE(e.cs.to.has_value());
  // Copied now, so the target can still be compared after the blink, whatever becomes of `to`.
  const Vec2 spot = *e.cs.to;
  frames(5);
  EXPECT_LT(e.cs.vis, 1);
  ASSERT_TRUE(until([&] { return e.cs.blink_at < 0; }));
  EXPECT_EQ(e.cs.f, spot);
  EXPECT_EQ(e.cs.home, spot);
  EXPECT_EQ(e.cs.vis, 1);
  EXPECT_LE(e.cs.reload, 0.6);
}

TEST_F(Behaviours, AShadeWithNowhereToBlinkStaysPut) {
  // A room three rows high has no floor that far from the hero.
  Enemy& e = one("shade", {128, 70}, {150, 70}, {{"rows", 3}});
  frame();
  ASSERT_GE(e.cs.blink_at, 0);
  // The blink still starts, with the shade's own position as its target.
  EXPECT_EQ(*e.cs.to, e.cs.f);
}

TEST_F(Behaviours, UrnsRestOutOfSightHopAlongThePathAndSlamEveryThirdHop) {
  Enemy& far = one("urn", {128, 70}, {128, 470});
  far.cs.reload = 0;
  // The first frame sets the 0.3 s rest and the second takes 1/60 s off it, leaving about 0.283 s.
  frames(2);
  // 400 px: out of its 210 px sight, it waits in steps of 0.3 s.
  EXPECT_NEAR(far.cs.rest, 0.3 - 1.0 / 60, 1e-6);
  EXPECT_EQ(far.cs.hops, 0);

  Enemy& e = one("urn", {128, 250}, {128, 400});
  g->p.inv = 0;
  g->p.hp = 1000;
  ASSERT_TRUE(until([&] { return e.cs.jump_at >= 0; }));
  EXPECT_FALSE(e.cs.big);
  EXPECT_GT(e.cs.f1.y, e.cs.f0.y) << "toward the hero";
  EXPECT_LE(e.cs.f1.distance_to(e.cs.f0), tunes().urn.hop + 1e-9);
  // The hop is counted at take-off, so both conditions together catch the third one in mid-air.
  ASSERT_TRUE(until([&] { return e.cs.hops == 3 && e.cs.jump_at >= 0; }));
  EXPECT_TRUE(e.cs.big);
  EXPECT_EQ(e.cs.f1, feet());
  // Read during the slam, so harm from earlier hops stays out of the difference.
  const double hp = g->p.hp;
  ASSERT_TRUE(until([&] { return e.cs.jump_at < 0; }));
  ASSERT_EQ(foes().marks.size(), 1u);
  EXPECT_EQ(hp - g->p.hp, std::round(tunes().urn.damage));
}

TEST_F(Behaviours, AnUrnSkipsTheSlamWhereAWalkerCannotStand) {
  Enemy& e = one("urn", {128, 250}, {128, 330}, {{"water", {{5, 11, 5, 11}}}});
  // Two hops done makes the next one the third, which would otherwise be the slam.
  e.cs.hops = 2;
  put_feet({150, 352});  // beside the water cell at (160, 352): feet fine for the hero's 6 px, not for 8
  ASSERT_TRUE(c().blocked(1, local_feet(), 8, false));
  ASSERT_TRUE(until([&] { return e.cs.jump_at >= 0; }));
  EXPECT_EQ(e.cs.hops, 3);
  EXPECT_FALSE(e.cs.big);
}

TEST_F(Behaviours, AMeanGhostFliesThroughWallsAndAMeanRatPathsAroundThem) {
  // The block spans x 40 to 170 and y 240 to 270, right across the line from the foe at y 200 to
  // the hero at y 330.
  const Json wall = {{"blocks", {{40, 240, 130, 30}}}};
  Enemy& gh = one("ghost_m", {128, 200}, {128, 330}, wall);
  ASSERT_EQ(gh.cs.kind, RoomKind::GhostMean);
  frames(150);
  EXPECT_GT(gh.cs.f.y, 270) << "straight through the block";

  Enemy& rat = one("rat_m", {128, 200}, {128, 330}, wall);
  // Within biting reach of the hero (its feet, 4 px up).
  ASSERT_TRUE(until([&] { return rat.cs.f.distance_to(feet() - Vec2(0, 4)) < 10; }, 600));
  EXPECT_TRUE(rat.cs.step.has_value()) << "it took path steps";
}

TEST_F(Behaviours, MeanCrittersBiteEveryFewSecondsWithinTenPixels) {
  // The bite measures to a point 4 px above the feet, here y 302, so the rat at y 300 is 2 px away
  // and bites on the first frame.
  Enemy& e = one("rat_m", {128, 300}, {128, 306});
  g->p.inv = 0;
  g->p.hp = 1000;
  frame();
  EXPECT_EQ(1000 - g->p.hp, std::round(tunes().mean_rat.bite));
  const double bit = e.cs.bite_at;
  // Cleared again so that the rat's own pause, not the hero's invulnerability, is what holds back
  // a second bite.
  g->p.inv = 0;
  frames(30);
  EXPECT_EQ(e.cs.bite_at, bit) << "not again within " << tunes().mean_rat.every << " s";
  ASSERT_TRUE(until([&] { return e.cs.bite_at > bit; }));
  EXPECT_NEAR(e.cs.bite_at - bit, tunes().mean_rat.every, 1.5 / 60);
}

}  // namespace
}  // namespace zint::testing

// The field bosses: entry and timelines, the five machines, their hazards,
// lights and slowing, defeat, and the readers' guards against bad rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catacombs/catacombs.h"
#include "engine/core/log.h"
#include "game/bosses/candle_imp_lord.h"
#include "game/bosses/field_bosses.h"
#include "game/bosses/gravekeeper.h"
#include "game/bosses/mourning_bell.h"
#include "game/bosses/rat_king.h"
#include "game/bosses/wisp_mother.h"
#include "game/game.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;
// One frame at 60 frames a second. Timings below are summed from whole frames, so expectations on
// them allow an error of one DT, plus 1e-9 for rounding.
constexpr double DT = 1.0 / 60;
constexpr double PI = 3.141592653589793;

// Drives a boss by calling its own update() directly, so the rest of the game stands still between
// steps: the hero keeps the position a test gave him, and his invulnerability runs down where a
// test does it by hand. His feet lie 8 px below his position, at (0, 8) when he stands at the
// origin.
class BossTest : public RunTest {
 public:
  // The current fight, and the same as its kind.
  FieldBoss& b() { return *g->bosses->fight(); }
  RatKing& rat() { return as<RatKing>(); }
  WispMother& wisp() { return as<WispMother>(); }
  CandleImpLord& imp() { return as<CandleImpLord>(); }
  MourningBell& bell() { return as<MourningBell>(); }
  Gravekeeper& keeper() { return as<Gravekeeper>(); }
  template <class Boss>
  Boss& as() {
    auto* k = dynamic_cast<Boss*>(g->bosses->fight());
    EXPECT_TRUE(k) << "the fight is not a " << Boss::ID;
    return *k;
  }
  // Returns a copy, so a later edit of the table does not show in it and writing to it changes no
  // fight.
  Json row_of(std::string_view id) { return Game::row(g->boss_defs, id); }
  // The game's own row of the current boss. An edit through it counts as an
  // edit of the tables (as remote tuning's does), so the fight reads it again.
  Json& T() {
    // The revision moves before the caller writes through the reference. That works because the
    // fight reads the row lazily, at its next use. Code that keeps the reference and writes after
    // such a read has to announce the change again.
    g->db->changed();
    return *g->boss_defs.at(b().id);
  }
  // A fight of `id` with the keys of its row in the game's table replaced by `over`.
  std::shared_ptr<Enemy> fight(std::string_view id, const Json& over = Json::object()) {
    // The overrides are written into the table itself, so a later fight of the same id in the same
    // test still has them. An id without a row, such as "nobody", ignores them.
    if (auto it = g->boss_defs.find(id); it != g->boss_defs.end())
      for (auto o = over.begin(); o != over.end(); ++o) (*it->second)[o.key()] = o.value();
    g->bosses->call(id).start({});
    // A shared pointer of the test's own keeps the body readable after the boss has fallen or the
    // enemy list has been cleared.
    auto body = b().e;
    // Far more health than the attacks take off, so the hero outlives the test and a single hit
    // shows as a value below 1e9.
    g->p.hp = 1e9;
    g->p.inv = 0;
    return body;
  }
  // Advances the boss and its hazards but not the hero's own timers, so an invulnerability set by
  // a hit lasts until a test changes it.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) b().update(DT);
  }
  // Steps until the boss leaves `state`, at most `limit` s; the seconds taken.
  double until_not(std::string_view state, double limit = 30) {
    // Returns 0 without stepping if the boss is already in another state. The limit ends a wait on
    // a state that is never left; the caller's next check of the state then fails instead of the
    // test hanging.
    double s = 0;
    while (b().state_name() == state && s < limit) {
      step();
      s += DT;
    }
    return s;
  }
  // Steps while the hero's invulnerability is always over, counting hits.
  int hits_over(double seconds) {
    // A hazard that strikes on several frames is counted on each of them, so a total of 1 proves
    // that the hazard itself remembers its hit. Two hits within one frame count as one.
    int hits = 0;
    for (double s = 0; s < seconds; s += DT) {
      // Cleared before each step, because a hit in the step before may have set it again.
      g->p.inv = 0;
      const double hp = g->p.hp;
      step();
      if (g->p.hp < hp) ++hits;
    }
    return hits;
  }
  // Puts a resting boss at `at` with its next attack due in one frame.
  void due(Vec2 at) {
    b().e->pos = at;
    // Half a frame rather than zero: the cooldown is still running now and falls below zero in the
    // very next step, whatever the rounding.
    b().cd = DT / 2;
  }
};

// ------------------------------------------------------------ entry, timeline

TEST_F(BossTest, EachBossEntersFromBelowAndAttacksFirstWithItsOwnAttack16SecondsLater) {
  // For each kind, the state it rests in between attacks and the warning of the attack it opens
  // with.
  struct Case {
    const char* id;
    const char* rest;
    const char* first;
  } cases[] = {
      {"rat_king", "walk", "chargeWarn"},     {"wisp_mother", "float", "ringWarn"},
      {"candle_imp_lord", "walk", "rainWarn"}, {"mourning_bell", "float", "tollWarn"},
      {"gravekeeper", "walk", "sweepWarn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto body = fight(c.id);
    EXPECT_EQ(b().state_name(), "enter");
    // With y growing downwards and the hero at the origin, more than half the view's height puts
    // the boss beyond the bottom edge.
    EXPECT_GT(body->pos.y, g->view_size.y * 0.5);
    EXPECT_TRUE(body->boss);
    EXPECT_DOUBLE_EQ(body->r, FieldBoss::BOSS_R);
    EXPECT_DOUBLE_EQ(body->hp, b().num("boss_hp"));
    until_not("enter");
    EXPECT_EQ(b().state_name(), c.rest);
    // The entry ends by distance to the hero's feet, not by a clock, so the time it takes depends
    // on the boss's speed and the size of the view.
    EXPECT_LT(b().e->pos.distance_to(b().feet()), FieldBoss::ENTER_NEAR);
    const double rest = until_not(c.rest);
    EXPECT_NEAR(rest, 1.6, DT + 1e-9);
    EXPECT_EQ(b().state_name(), c.first);
    // The body of this case would otherwise still be among the enemies when the next kind enters.
    g->enemies.clear();
  }
}

TEST_F(BossTest, RatKingAlternatesChargeAndPackButPacksAtAHeroWithin40Px) {
  fight("rat_king");
  until_not("enter");
  due({0, 30});  // the hero's feet are at (0, 8): 22 px away
  step();
  EXPECT_EQ(b().state_name(), "packWarn");
  // The pack was called out of turn because the hero was near, so the charge that was due is kept
  // for the next attack rather than used up.
  EXPECT_EQ(rat().next, RatKing::Attack::Charge);
  const int n = static_cast<int>(b().num("pack_count"));
  ASSERT_EQ(static_cast<int>(rat().pack.size()), n);
  for (const Vec2& m : rat().pack) EXPECT_NEAR(m.distance_to(b().feet()), b().num("pack_radius"), 1e-6);
  // Copied because the boss empties its own list as the mice appear, and the marks are needed
  // afterwards to compare positions.
  const std::vector<Vec2> marks = rat().pack;
  const std::size_t before = g->enemies.size();
  until_not("packWarn");
  EXPECT_EQ(b().state_name(), "walk");
  // One mouse for each mark, appended in the order of the marks, which lets the loop below match
  // them by index.
  ASSERT_EQ(g->enemies.size(), before + marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(g->enemies[before + i]->type, "mouse");
    EXPECT_EQ(g->enemies[before + i]->pos, marks[i]);
  }
  EXPECT_TRUE(rat().pack.empty());

  // Far off, the charge that was next: a warning along the hero's line, a
  // dash that runs its length, and a recover without contact damage.
  due({0, 208});
  step();
  ASSERT_EQ(b().state_name(), "chargeWarn");
  EXPECT_EQ(rat().next, RatKing::Attack::Pack);
  // The boss stands at (0, 208) and the feet are at (0, 8), so the line of the charge points
  // straight up: (0, -1).
  EXPECT_NEAR(b().dir.x, 0, 1e-9);
  EXPECT_NEAR(b().dir.y, -1, 1e-9);
  until_not("chargeWarn");
  ASSERT_EQ(b().state_name(), "dash");
  const Vec2 from = b().e->pos;
  until_not("dash");
  EXPECT_EQ(b().state_name(), "recover");
  // The dash moves in whole frames and so may run past its length by part of a frame; the check is
  // therefore a lower bound.
  EXPECT_GE(from.distance_to(b().e->pos), b().num("dash_length") - 1e-6);
  g->p.pos = b().e->pos - Vec2{0, 8};  // the feet right on it
  EXPECT_EQ(hits_over(0.5), 0);
  until_not("recover");
  EXPECT_EQ(b().state_name(), "walk");
  // The cooldown starts at the return to walking, so the recovery is not counted as part of the
  // gap between attacks.
  EXPECT_NEAR(b().cd, b().num("attack_gap"), 1e-9);
}

// Sets up the dash by hand instead of waiting for its warning, so that the starting point and the
// direction are exact.
TEST_F(BossTest, ADashStoppedByTheArenaWallEndsAndTheRatKingRecovers) {
  fight("rat_king");
  until_not("enter");
  g->arena = Rect{-200, -200, 400, 400};
  b().e->pos = {100, 100};
  rat().state = RatKing::State::Dash;
  // The clock, the distance covered and the direction belong to the dash as much as the state
  // does; all of them are set so that nothing is left over from the entry.
  b().st = 0;
  b().travelled = 0;
  b().dir = {1, 0};
  // Far from the path along y = 100, so the hero plays no part in where the dash ends.
  g->p.pos = {-150, -150};
  double s = 0;
  while (b().state_name() == "dash" && s < 5) {
    step();
    s += DT;
  }
  EXPECT_EQ(b().state_name(), "recover");
  // The body is held 16 px inside the arena. The right wall is at -200 + 400 = 200, so the boss
  // stops at 184, which is 84 px from its start at 100.
  EXPECT_DOUBLE_EQ(b().e->pos.x, 200 - 16);
  // 84 px to the wall: well short of the full dash length.
  EXPECT_LT(s, b().num("dash_length") / b().num("dash_speed"));
}

TEST_F(BossTest, ContactHurtsOncePerInvulnerabilityPeriodWhileTheHeroStaysOnTheBody) {
  fight("rat_king");
  until_not("enter");
  // Long enough that no attack begins during the two seconds, which leaves contact as the source
  // of the damage.
  b().cd = 100;
  g->p.pos = b().e->pos - Vec2{0, 8};
  int hits = 0;
  for (int i = 0; i < 120; ++i) {  // two seconds; the hero's own timer counts down
    const double hp = g->p.hp;
    // Counted down before the step, so that a hit's full period is still there at the end of its
    // own frame.
    g->p.inv = std::max(0.0, g->p.inv - DT);
    step();
    if (g->p.hp < hp) ++hits;
  }
  EXPECT_EQ(hits, 4);  // at 0, 0.6, 1.2 and 1.8 s
}

// ---------------------------------------------------------------- ring orbs

TEST(BossRing, GapTableKeepsPlaceZeroAndShiftsOddWaves) {
  // The orbs of a ring are n places, and a gap empties three neighbours: with 16 places and 2 gaps
  // the middles are 4 and 12, hence 3 to 5 and 11 to 13. Wave 1 moves both middles on by one, to 5
  // and 13, so a gap in one wave does not line up with the next.
  struct Case {
    int n, g, w;
    double u;
    // The places left without an orb. In the ring of 24 a gap round 23 would take 22, 23 and 0,
    // and place 0 must keep its orb; that is why the last gap lies round 21 instead.
    std::set<int> empty;
  } cases[] = {
      {16, 2, 0, 0.0, {3, 4, 5, 11, 12, 13}},
      {16, 2, 1, 0.0, {4, 5, 6, 12, 13, 14}},
      {12, 3, 0, 0.0, {1, 2, 3, 5, 6, 7, 9, 10, 11}},
      {24, 4, 1, 0.5, {4, 5, 6, 10, 11, 12, 16, 17, 18, 20, 21, 22}},  // 23 is pushed to 21
      {4, 1, 0, 0.0, {1, 2, 3}},
      {16, 0, 0, 0.3, {}},
      {3, 3, 1, 0.9, {1, 2}},  // every place but the one aimed at the hero
      {2, 1, 0, 0.0, {1}},     // the neighbours of a place round a ring of two
      {1, 1, 0, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " orbs, " << c.g << " gaps, wave " << c.w);
    const FieldBoss::RingGaps e = FieldBoss::ring_gaps(c.n, c.g, c.w, c.u);
    ASSERT_EQ(e.size(), c.n);
    std::set<int> got;
    for (int i = 0; i < c.n; ++i)
      if (e[i]) got.insert(i);
    EXPECT_EQ(got, c.empty);
    // Checked apart from the table, so that a new row that wrongly lists place 0 as empty still
    // fails.
    EXPECT_FALSE(e[0]);
  }
  // A count of zero or less gives an empty ring, and one above MAX_COUNT is cut down to it, so a
  // bad row cannot ask for a ring of any size.
  EXPECT_EQ(FieldBoss::ring_gaps(0, 2, 0, 0.5).size(), 0);
  EXPECT_EQ(FieldBoss::ring_gaps(-3, 2, 0, 0.5).size(), 0);
  EXPECT_EQ(FieldBoss::ring_gaps(FieldBoss::MAX_COUNT + 40, 2, 0, 0.5).size(), FieldBoss::MAX_COUNT);
}

TEST_F(BossTest, WispMotherRingWavesLeaveHalfASecondApartAndTheFloatResumesAt17) {
  // At 1 px a second the orbs barely move in the 1.7 s of firing, so none leaves or is spent and
  // each change in their number marks a new wave.
  fight("wisp_mother", {{"ring_waves", 3}, {"ring_orbs", 16}, {"ring_gaps", 2}, {"orb_speed", 1}});
  until_not("enter");
  until_not("float");
  ASSERT_EQ(b().state_name(), "ringWarn");
  until_not("ringWarn");
  ASSERT_EQ(b().state_name(), "ringFire");
  EXPECT_EQ(b().orbs.size(), 10u);  // 16 places less two gaps of three
  // The first wave is fired by the step that enters ringFire, so it is entered here as time 0.
  std::vector<double> at = {0};
  std::size_t count = b().orbs.size();
  double s = 0;
  while (b().state_name() == "ringFire" && s < 5) {
    step();
    s += DT;
    if (b().orbs.size() != count) at.push_back(s);
    count = b().orbs.size();
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1], 0.5, DT + 1e-9);
  EXPECT_NEAR(at[2], 1.0, DT + 1e-9);
  // The state outlasts its third wave: that one leaves at 1.0 s and the boss floats again 0.7 s
  // later.
  EXPECT_NEAR(s, 1.7, DT + 1e-9);
  EXPECT_EQ(b().state_name(), "float");
}

TEST_F(BossTest, AnOrbHitsTheHeroOnceAndIsSpentAndAFarOrbIsDropped) {
  fight("wisp_mother");
  until_not("enter");
  b().cd = 100;
  // At 600 px a second an orb covers 10 px a frame, so this one crosses the 20 px to the hero
  // within the three steps.
  b().orbs.push_back({b().feet() - Vec2{0, 6} + Vec2{20, 0}, {-600, 0}, false});
  // Starts 419 px from the hero and flies away from him, reaching 429 px after one frame. It has
  // to vanish by distance, since it can hit nothing.
  b().orbs.push_back({g->p.pos + Vec2{419, 0}, {600, 0}, false});
  const double hp = g->p.hp;
  g->p.inv = 0;
  step(3);
  EXPECT_LT(g->p.hp, hp);
  EXPECT_TRUE(b().orbs.empty());
}

TEST_F(BossTest, WispMotherReappearsWhereTheFeetWereAndSparesAHeroWhoMovedAway) {
  for (const bool stay : {true, false}) {
    SCOPED_TRACE(stay ? "stays" : "moves away");
    fight("wisp_mother");
    until_not("enter");
    wisp().next = WispMother::Attack::Fade;
    // Uses the boss's present position, so the fade begins where the entry ended and the
    // reappearance is a real change of place.
    due(b().e->pos);
    step();
    ASSERT_EQ(b().state_name(), "fadeOut");
    // The step that began the fade has already run and counts towards the time.
    double s = DT;
    while (b().state_name() != "fadeIn" && s < 5) {
      // The hero leaves once the boss is gone, yet it still comes back at (0, 8): the spot is
      // settled by then and does not follow him.
      if (b().state_name() == "gone" && !stay) g->p.pos = {60, 0};
      g->p.inv = 0;
      step();
      s += DT;
    }
    const Vec2 spot{0, 8};
    EXPECT_EQ(b().e->pos, spot);
    // 0.4 s of fading out and then the warning time on the spot, each of which may run over by a
    // frame.
    EXPECT_NEAR(s, 0.4 + b().num("fade_warn"), 2 * DT + 1e-9);
    // The damage has to fall by the step that enters fadeIn, because the loop stops there. It
    // depends on where the hero is then, not on where he was when the spot was chosen.
    EXPECT_EQ(g->p.hp < 1e9, stay);
    until_not("fadeIn");
    EXPECT_EQ(b().state_name(), "float");
    EXPECT_DOUBLE_EQ(wisp().alpha, 1.0);
    g->p.pos = {0, 0};
    g->enemies.clear();
  }
}

// -------------------------------------------------------- candle imp lord

TEST_F(BossTest, EveryWaxDropLandsDuringTheRainTheFirstAtTheFeet) {
  // With a puddle_time of 0 the drops still fall and hurt but leave nothing on the floor.
  for (const double puddle_time : {3.0, 0.0}) {
    SCOPED_TRACE(puddle_time);
    fight("candle_imp_lord", {{"puddle_time", puddle_time}});
    until_not("enter");
    due({0, 120});
    step();
    ASSERT_EQ(b().state_name(), "rainWarn");
    const int n = static_cast<int>(b().num("rain_drops"));
    ASSERT_EQ(static_cast<int>(imp().rain.size()), n);
    EXPECT_EQ(imp().rain[0].pos, b().feet());
    for (int i = 1; i < n; ++i) {
      const double r = imp().rain[static_cast<std::size_t>(i)].pos.distance_to(b().feet());
      // Drops after the first keep at least 18 px from the feet, so they ring the hero instead of
      // piling onto the first one.
      EXPECT_GE(r, 18 - 1e-9);
      EXPECT_LE(r, 18 + b().num("rain_spread") + 1e-9);
    }
    double s = 0;
    bool all = false;
    while (b().state_name() == "rainWarn" && s < 10) {
      // Read before each step, so the last value kept is that of the rain's final frame. A drop
      // that landed only as the state changed would leave it false.
      all = std::all_of(imp().rain.begin(), imp().rain.end(), [](const CandleImpLord::Drop& d) { return d.landed; });
      step();
      s += DT;
    }
    EXPECT_TRUE(all);
    step();  // the hazard step of the next frame lets the landed drops go
    EXPECT_TRUE(imp().rain.empty());
    EXPECT_EQ(imp().puddles.size(), puddle_time > 0 ? static_cast<std::size_t>(n) : 0u);
    EXPECT_LT(g->p.hp, 1e9);  // the first drop fell on the feet
    g->enemies.clear();
    g->p.hp = 1e9;
  }
}

TEST(BossPuddle, EllipseReaches11PxSidewaysAnd11Over16UpAndDown) {
  // Half as wide as 11 px and flattened by 1.6 upwards: 11 / 1.6 = 6.875, which is why 6.8 px
  // below the middle is inside and 6.9 px is outside. The edge itself, at exactly 11 px, counts as
  // outside.
  const CandleImpLord::Puddle p{{100, 50}, 11, 0};
  struct Case {
    Vec2 off;
    bool in;
  } cases[] = {
      {{10.9, 0}, true}, {{11, 0}, false}, {{-10.9, 0}, true}, {{0, 6.8}, true}, {{0, 6.9}, false}, {{0, -6.8}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(CandleImpLord::in_puddle(p, p.pos + c.off), c.in) << c.off.x << "," << c.off.y;
}

TEST_F(BossTest, AHeroInAPuddleMovesAtTheSlowedShare) {
  fight("candle_imp_lord", {{"puddle_slow", 0.4}});
  EXPECT_DOUBLE_EQ(b().pip_slow(), 1.0);
  // Placed 5 px to the side of the feet: the test uses the feet, not the hero's position, and 5 px
  // is well within the 11 px reach.
  imp().puddles.push_back({b().feet() + Vec2{5, 0}, 11, 0});
  // puddle_slow is the share taken away, so 0.4 leaves 1 - 0.4 = 0.6 of the speed. The 3.0 below
  // would give -2 and is held at 0.
  EXPECT_DOUBLE_EQ(b().pip_slow(), 0.6);
  T()["puddle_slow"] = 3.0;  // more than all of it: the hero stops, never walks backwards
  EXPECT_DOUBLE_EQ(b().pip_slow(), 0.0);
}

TEST_F(BossTest, TheTrailLeavesAFireEvery014SecondsAndBouncesOffTheWall) {
  // Without turning, the direction can change at a wall alone, and 400 px of running in an arena
  // 200 px wide must meet one. A fire_life of 10 s keeps every fire of the 2 s run on the floor to
  // be counted.
  fight("candle_imp_lord", {{"trail_time", 2.0}, {"trail_speed", 200}, {"trail_turn", 0}, {"fire_life", 10}});
  until_not("enter");
  g->arena = Rect{-100, -300, 200, 600};
  b().e->pos = {0, 0};
  g->p.pos = {0, -200};
  b().dir = {1, 0};
  imp().state = CandleImpLord::State::Trail;
  b().st = 0;
  // The next drop is due at once, so the first step already leaves a fire.
  imp().drop_at = 0;
  step();
  ASSERT_EQ(imp().fires.size(), 1u);
  int bounced = 0;
  double s = DT;
  while (b().state_name() == "trail" && s < 3) {
    const double was = b().dir.x;
    step();
    s += DT;
    if ((was > 0) != (b().dir.x > 0)) ++bounced;
  }
  EXPECT_GE(bounced, 1);
  // 2.0 / 0.14 is about 14.3, so 15 fires counting the one at the start, give or take one for the
  // frame on which the trail ends.
  EXPECT_NEAR(static_cast<double>(imp().fires.size()), std::ceil(2.0 / 0.14), 1.0);
}

// ------------------------------------------------------------ mourning bell

TEST_F(BossTest, ATollWaveSparesAHeroInItsGapAndHitsAnyOtherOnce) {
  fight("mourning_bell");
  until_not("enter");
  bell().state = MourningBell::State::Lash;  // no toll of its own while the test waves run
  // The state's clock starts 100 s below zero, so the lash state cannot run out during the two
  // runs of 3 s.
  b().st = -100;
  // Far above the hero, so that touching the bell's body adds no hits to the count.
  b().e->pos = {0, -300};
  g->p.pos = {0, 60};  // the wave reaches the feet about 80 px out
  const Vec2 c{0, 0};
  // Angles are taken with y downwards, so a quarter turn points at the feet.
  const double toward = PI / 2;  // the feet lie below the wave's centre
  bell().sound.push_back({c, 10, toward, 0.3, false, 0});
  EXPECT_EQ(hits_over(3.0), 0);
  bell().sound.clear();
  // The same wave with its gap on the far side. Invulnerability is off throughout, so one hit
  // means the wave marks itself as having struck while it passes over the feet.
  bell().sound.push_back({c, 10, toward + PI, 0.3, false, 0});
  EXPECT_EQ(hits_over(3.0), 1);
}

TEST_F(BossTest, TheTollGapZigzagsOrTurnsOneWayAndNeverNarrowsBelowItsMinimum) {
  for (const int slant : {0, 1}) {
    SCOPED_TRACE(slant);
    fight("mourning_bell", {{"gap_slant", slant}, {"gap_step", 30}, {"toll_waves", 3}});
    until_not("enter");
    until_not("float");
    ASSERT_EQ(b().state_name(), "tollWarn");
    // Taken during the warning, so the expected signs come from the value this toll starts with.
    const int zig = bell().zig;
    until_not("tollWarn");
    until_not("toll");
    ASSERT_EQ(bell().sound.size(), 3u);
    // With zig at 1 and steps of 30 degrees the gaps stand at 0, 30 and 0 from the first when
    // slant is 0, and at 0, 30 and 60 when it is 1.
    const double step1 = bell().sound[1].gap - bell().sound[0].gap, step2 = bell().sound[2].gap - bell().sound[1].gap;
    EXPECT_NEAR(step1, zig * 30 * PI / 180, 1e-9);
    EXPECT_NEAR(step2, (slant == 0 ? -zig : zig) * 30 * PI / 180, 1e-9);
    g->enemies.clear();
  }
  fight("mourning_bell", {{"gap_width", 80}, {"gap_shrink", 10}, {"gap_min", 35}});
  // The gap loses 10 degrees a minute: 80 - 10 = 70 after one. After ten it would be -20, so
  // gap_min holds it at 35 and a way through remains.
  b().t = 60;
  EXPECT_DOUBLE_EQ(bell().gap_deg(), 70);
  b().t = 600;
  EXPECT_DOUBLE_EQ(bell().gap_deg(), 35);
}

TEST_F(BossTest, TheLashHitsOnceWithinItsArcAndAFarHeroIsTolledAtInstead) {
  fight("mourning_bell", {{"lash_reach", 70}, {"lash_arc", 100}});
  until_not("enter");
  bell().next = MourningBell::Attack::Lash;
  due({0, 200});  // 192 px off: farther than reach + 20
  step();
  EXPECT_EQ(b().state_name(), "tollWarn");
  // The toll stands in for the lash without using up its turn, so the lash comes as soon as the
  // hero is near enough.
  EXPECT_EQ(bell().next, MourningBell::Attack::Lash);

  // The hero stands 48 px below the bell as the lash is called, then where
  // the case puts it as the lash sweeps.
  struct Case {
    const char* what;
    // Where the feet end up, measured from the bell at (0, -60): (0, -20) puts them 48 px below
    // it, within the reach of 70; (0, 40) puts them 108 px below, too far; (0, -120) puts them 52
    // px above, near enough but outside the arc.
    Vec2 during;
    int hits;
  } cases[] = {
      {"stays in the arc", {0, -20}, 1},
      {"steps out of reach", {0, 40}, 0},
      {"steps behind the bell", {0, -120}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Waves from the toll above, or from an earlier case, could reach the hero and be counted as
    // lash hits.
    bell().sound.clear();
    b().e->pos = {0, -60};
    g->p.pos = {0, -20};
    bell().state = MourningBell::State::Float;
    bell().next = MourningBell::Attack::Lash;
    b().cd = DT / 2;
    step();
    ASSERT_EQ(b().state_name(), "lashWarn");
    // The bell may have moved in the step, so it is put back here and again before each step of
    // the lash; the distances of the case hold exactly.
    b().e->pos = {0, -60};
    until_not("lashWarn");
    ASSERT_EQ(b().state_name(), "lash");
    g->p.pos = c.during;
    int hits = 0;
    while (b().state_name() == "lash") {
      // Invulnerability is removed on each frame, so a lash that struck again during its sweep
      // would be counted twice.
      g->p.inv = 0;
      const double hp = g->p.hp;
      b().e->pos = {0, -60};
      step();
      if (g->p.hp < hp) ++hits;
    }
    EXPECT_EQ(hits, c.hits);
    EXPECT_FALSE(bell().lash.has_value());
  }
}

// -------------------------------------------------------------- gravekeeper

TEST_F(BossTest, GravekeeperEnragesOnceAndGoesOnFromTheNextAttackFaster) {
  fight("gravekeeper", {{"rage_at", 0.4}, {"rage_speed", 1.5}});
  until_not("enter");
  b().cd = 100;
  EXPECT_DOUBLE_EQ(keeper().speed_factor(), 1.0);
  // Exactly the share in rage_at: the boss enrages at the limit itself, not just below it.
  b().e->hp = b().max_hp * 0.4;
  step();
  EXPECT_TRUE(keeper().rage);
  EXPECT_DOUBLE_EQ(keeper().speed_factor(), 1.5);
  // Calm it cycles sweep and graves; enraged it goes on from the next one
  // through the longer cycle.
  std::vector<std::string> kinds;
  // The enraged cycle has four attacks, graves, charge, soul fire and sweep, so the fifth entry is
  // graves again.
  keeper().next = Gravekeeper::Attack::Graves;
  for (int i = 0; i < 5; ++i) {
    keeper().state = Gravekeeper::State::Walk;
    due({0, 150});
    step();
    kinds.push_back(std::string(b().state_name()));
    // Removes what the call put on the floor, so each pass starts clean although the state is
    // forced back to Walk before the attack has run.
    keeper().graves.clear();
    keeper().sweep.reset();
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"graveCall", "chargeWarn", "soulWarn", "sweepWarn", "graveCall"}));

  struct Speed {
    // A null value here stands for a row without the key; the loop erases the key for it. Missing,
    // zero and negative speeds count as 1, as a warning time is divided by the factor.
    Json value;
    double factor;
  } speeds[] = {{Json(), 1.0}, {Json(0), 1.0}, {Json(-2), 1.0}, {Json(2.0), 2.0}};
  for (const Speed& s : speeds) {
    if (s.value.is_null())
      T().erase("rage_speed");
    else
      T()["rage_speed"] = s.value;
    EXPECT_DOUBLE_EQ(keeper().speed_factor(), s.factor) << s.value.dump();
  }
}

TEST_F(BossTest, EnragedTheSweepWarnsFasterWhileTheDashWarningKeepsItsTime) {
  fight("gravekeeper", {{"rage_speed", 2.0}, {"sweep_warn", 0.8}, {"charge_warn", 0.6}});
  until_not("enter");
  keeper().rage = true;
  // Health matches the rage set by hand, well under the share at which the boss enrages.
  b().e->hp = 1;
  keeper().state = Gravekeeper::State::Walk;
  keeper().next = Gravekeeper::Attack::Sweep;
  due({0, 150});
  step();
  ASSERT_EQ(b().state_name(), "sweepWarn");
  // 0.8 s at a factor of 2 leaves 0.4 s. The charge warning further down stays at 0.6 s, so the
  // hero's time to leave the line does not shrink with the rage.
  EXPECT_NEAR(until_not("sweepWarn"), 0.4, DT + 1e-9);
  keeper().state = Gravekeeper::State::Walk;
  keeper().next = Gravekeeper::Attack::Charge;
  due({0, 150});
  step();
  ASSERT_EQ(b().state_name(), "chargeWarn");
  EXPECT_NEAR(until_not("chargeWarn"), 0.6, DT + 1e-9);
}

TEST_F(BossTest, GravesBurstInTurnHurtOnTheirSpotAndGrowPerMinute) {
  fight("gravekeeper", {{"grave_count", 3}, {"grave_more", 2}, {"grave_max", 6}, {"grave_warn", 0.9}});
  // Three graves, two more for each minute: 5 after one. After 100 minutes the sum would be 203,
  // and grave_max holds it at 6.
  EXPECT_EQ(keeper().grave_calls(), 3);
  b().t = 60;
  EXPECT_EQ(keeper().grave_calls(), 5);
  b().t = 6000;
  EXPECT_EQ(keeper().grave_calls(), 6);
  b().t = 0;
  until_not("enter");
  keeper().next = Gravekeeper::Attack::Graves;
  due({0, 150});
  step();
  ASSERT_EQ(b().state_name(), "graveCall");
  ASSERT_EQ(keeper().graves.size(), 3u);
  EXPECT_EQ(keeper().graves[0].pos, b().feet());
  // Later graves start with their clock below zero, which makes them burst in turn: at -0.12 with
  // a warning of 0.9 s, the third bursts 1.02 s after the call.
  EXPECT_DOUBLE_EQ(keeper().graves[2].t, -0.12);
  // Out of reach, so that a hit comes from a grave and not from the body.
  b().e->pos = {0, 300};
  const int hits = hits_over(0.9 + DT);
  EXPECT_EQ(hits, 1);
  EXPECT_TRUE(keeper().graves[0].burst);
  EXPECT_FALSE(keeper().graves[2].burst);
  // A second and a half is time enough for the late graves to burst and for all of them to be
  // removed.
  step(90);
  EXPECT_TRUE(keeper().graves.empty());
}

TEST_F(BossTest, TheLanternBeamHurtsAlongItsSweepAndTheSweepShrinksPerMinute) {
  fight("gravekeeper", {{"sweep_arc", 140}, {"sweep_shorter", 20}, {"sweep_arc_min", 80}, {"sweep_time", 1.2},
                        {"sweep_faster", 0.3}, {"sweep_time_min", 0.6}});
  b().t = 60;
  // After one minute 140 - 20 = 120 degrees and 1.2 - 0.3 = 0.9 s. After 100 minutes both would be
  // negative, so the two minimums apply.
  EXPECT_DOUBLE_EQ(keeper().sweep_arc_deg(), 120);
  EXPECT_DOUBLE_EQ(keeper().sweep_seconds(), 0.9);
  b().t = 6000;
  EXPECT_DOUBLE_EQ(keeper().sweep_arc_deg(), 80);
  EXPECT_DOUBLE_EQ(keeper().sweep_seconds(), 0.6);
  b().t = 0;
  until_not("enter");
  b().e->pos = {0, 100};
  b().face = -1;
  keeper().next = Gravekeeper::Attack::Sweep;
  due({0, 100});
  step();
  ASSERT_EQ(b().state_name(), "sweepWarn");
  // Stops two frames short of the warning's end, so the rounding of the frame count cannot let the
  // beam's first frame into this check.
  EXPECT_EQ(hits_over(b().num("sweep_warn") - 2 * DT), 0);  // only the warning so far
  until_not("sweepWarn");
  ASSERT_EQ(b().state_name(), "sweep");
  // 1.3 s outlasts the 1.2 s sweep, so the same run both collects the hits and brings the boss
  // back to walking.
  EXPECT_GE(hits_over(1.3), 1);
  EXPECT_EQ(b().state_name(), "walk");
  EXPECT_FALSE(keeper().sweep.has_value());
}

// ------------------------------------------------- lights, defeat, guards

TEST_F(BossTest, HolesFollowTheBodyOrbsFiresAndLantern) {
  // Before any fight has been called, the queries have to answer with neutral values: no holes,
  // full speed, an empty state name and no bar.
  std::vector<LightHole> none;
  g->bosses->holes(none);
  EXPECT_TRUE(none.empty());
  EXPECT_DOUBLE_EQ(g->bosses->pip_slow(), 1.0);
  g->bosses->update(DT);  // no fight: nothing happens
  EXPECT_EQ(g->bosses->state_name(), "");
  EXPECT_FALSE(g->bosses->bar());

  fight("gravekeeper");
  b().orbs.push_back({{5, 5}, {0, 0}, false});
  b().face = 1;
  std::vector<LightHole> h;
  g->bosses->holes(h);
  // The body's light comes first, then the orbs, then the kind's own lights, here the lantern. The
  // checks below rely on that order.
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].pos, (b().e->pos - Vec2{0, 16}));
  EXPECT_DOUBLE_EQ(h[0].radius, 56);
  EXPECT_EQ(h[1].pos, Vec2(5, 5));
  // The lantern hangs 17 px to the side the boss faces and 18 px up; with face at 1 that is to the
  // right.
  EXPECT_EQ(h[2].pos, (b().e->pos + Vec2{17, -18}));
  EXPECT_DOUBLE_EQ(h[2].radius, 34);

  fight("candle_imp_lord");
  imp().fires.push_back({{9, 9}, 0, 0});
  // Emptied so that the size counts the new fight's holes alone. Two of them, the body and the
  // fire, also show that the gravekeeper's orb did not carry over.
  h.clear();
  g->bosses->holes(h);
  ASSERT_EQ(h.size(), 2u);
  // A fire's light sits 4 px above the fire itself: 9 - 4 = 5.
  EXPECT_EQ(h[1].pos, Vec2(9, 5));
}

TEST_F(BossTest, DefeatClearsTheHazardsDropsTheLootAndEndsTheLeg) {
  // Each kind with every hazard of its own out on the floor.
  struct Case {
    const char* id;
    // Both functions take the fixture, because the hazards are reached through its accessors and
    // the fight does not exist yet when the table is built.
    std::function<void(BossTest&)> lay;
    std::function<bool(BossTest&)> cleared;
  } cases[] = {
      {"mourning_bell",
       [](BossTest& t) {
         t.bell().sound.push_back({{0, 0}, 10, 0, 0.3, false, 0});
         t.bell().lash = MourningBell::Lash{0.5, false};
       },
       [](BossTest& t) { return t.bell().sound.empty() && !t.bell().lash; }},
      {"candle_imp_lord",
       [](BossTest& t) {
         t.imp().rain.push_back({{0, 0}, 0, false});
         t.imp().puddles.push_back({{0, 0}, 11, 0});
         t.imp().fires.push_back({{0, 0}, 0, 0});
       },
       [](BossTest& t) { return t.imp().rain.empty() && t.imp().puddles.empty() && t.imp().fires.empty(); }},
      {"gravekeeper",
       [](BossTest& t) {
         t.keeper().graves.push_back({{0, 0}, 0, false});
         t.keeper().sweep = Gravekeeper::Beam{0, 1, 0, 1};
         t.b().orbs.push_back({{5, 5}, {0, 0}, false});
       },
       [](BossTest& t) { return t.keeper().graves.empty() && !t.keeper().sweep && t.b().orbs.empty(); }},
      {"rat_king", [](BossTest& t) { t.rat().pack.push_back({0, 0}); },
       [](BossTest& t) { return t.rat().pack.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The leg must be in its boss phase for the defeat to move it on to Down.
    g->phase = Phase::Boss;
    const int down = g->bosses_down;
    auto body = fight(c.id);
    until_not("enter");
    c.lay(*this);
    const std::size_t drops = g->drops.size();
    // No step follows before the checks, so the whole defeat, with hazards, loot and phase, has to
    // happen within this call.
    g->hurt(*body, 1e9);
    EXPECT_EQ(b().state_name(), "dead");
    EXPECT_FALSE(g->bosses->fighting());
    EXPECT_TRUE(c.cleared(*this));
    EXPECT_GT(g->drops.size(), drops);
    EXPECT_EQ(g->phase, Phase::Down);
    EXPECT_EQ(g->bosses_down, down + 1);
    EXPECT_DOUBLE_EQ(b().hp_ratio(), 0.0);
    ASSERT_TRUE(g->bosses->bar());
    EXPECT_DOUBLE_EQ(g->bosses->bar()->hp, 0.0);  // the bar stays, empty
    std::vector<LightHole> h;
    g->bosses->holes(h);
    EXPECT_TRUE(h.empty());
    const Vec2 at = body->pos;
    step(30);
    EXPECT_EQ(body->pos, at);  // a fallen boss no longer moves
    g->enemies.clear();
  }
}

TEST_F(BossTest, KnockbackMovesABossAtFifteenPercentAndDiesAwayEachFrame) {
  fight("rat_king");
  until_not("enter");
  b().cd = 100;
  // With no walking, all the movement measured below comes from the knock.
  T()["walk_speed"] = 0;
  const Vec2 at = b().e->pos;
  b().e->knock = {100, 0};
  step();
  // 100 px/s at 15 percent for a sixtieth of a second is 0.25 px. The knock itself then keeps 85
  // percent of its value for the next frame.
  EXPECT_NEAR(b().e->pos.x - at.x, 100 * 0.15 * DT, 1e-9);
  EXPECT_NEAR(b().e->knock.x, 85, 1e-9);
}

TEST_F(BossTest, ABossUnderSteadyFireStaysWhiteAndGoesOutWhenTheFireStops) {
  fight("rat_king");
  until_not("enter");
  b().e->hp = 1e9;
  // A hit every third frame (0.05 s apart, inside the 0.09 s flash): lit
  // on every frame, never a blink.
  for (int i = 0; i < 60; ++i) {
    // Struck before the check, so frame 0 is lit too. The next hit comes after 0.05 s, while 0.04
    // s of the flash remain, and renews it.
    if (i % 3 == 0) g->hurt(*b().e, 1);
    EXPECT_GT(b().e->flash, 0) << "frame " << i;
    step();
  }
  // Ten frames are about 0.17 s, longer than the 0.09 s flash left by the last hit.
  for (int i = 0; i < 10; ++i) step();
  EXPECT_LE(b().e->flash, 0);
  // The first hit of a fight lights it at once.
  fight("rat_king");
  g->hurt(*b().e, 1);
  EXPECT_GT(b().e->flash, 0);
}

TEST_F(BossTest, ARowWithoutKeysEntersAndRunsEveryMachineWithoutFaults) {
  for (const char* id : {"rat_king", "wisp_mother", "candle_imp_lord", "mourning_bell", "gravekeeper", "nobody"}) {
    SCOPED_TRACE(id);
    // The row stays but loses its keys, so each number the machine asks for is missing. "nobody"
    // has no row at all and runs as the plain boss.
    if (auto it = g->boss_defs.find(id); it != g->boss_defs.end()) *it->second = Json::object();
    g->bosses->call(id).start({});
    auto body = b().e;
    EXPECT_DOUBLE_EQ(body->hp, 0.0);  // a boss without boss_hp starts with no health
    // Both the health and its maximum are 0 here; the ratio has to come out as 0 and not as the
    // NaN of 0 / 0.
    EXPECT_DOUBLE_EQ(b().hp_ratio(), 0.0);
    // The body is kept 16 px off each wall, which an arena 20 px wide cannot grant on both sides.
    // The position must still be a finite number.
    g->arena = Rect{-10, -10, 20, 20};  // smaller than its own margins
    for (int i = 0; i < 600; ++i) {
      b().update(DT);
      // ASSERT rather than EXPECT: once a value is NaN the later frames would repeat the same
      // failure hundreds of times.
      ASSERT_TRUE(std::isfinite(body->pos.x) && std::isfinite(body->pos.y));
      ASSERT_TRUE(std::isfinite(b().st) && std::isfinite(b().cd));
    }
    if (const auto* toll = dynamic_cast<const MourningBell*>(&b())) {
      // Waves whose speed is missing do not grow and so do not leave by size; their number has to
      // stay bounded all the same.
      EXPECT_LE(toll->sound.size(), 64u);
    }
    g->enemies.clear();
    g->arena = Rect{};
  }
  // A duration of zero or less counts as finished, which avoids the division. Otherwise the result
  // is the share elapsed: 0.3 / 0.6 = 0.5.
  EXPECT_EQ(FieldBoss::prog(0.3, 0), 1.0);
  EXPECT_EQ(FieldBoss::prog(0.3, -1), 1.0);
  EXPECT_EQ(FieldBoss::prog(0.3, 0.6), 0.5);
}

TEST_F(BossTest, TollWavesThatNeverGrowStillEnd) {
  fight("mourning_bell", {{"wave_speed", 0}});
  b().stage = FieldBoss::Stage::Dead;  // the hazard step still runs, and no new toll comes
  bell().sound.push_back({{0, 0}, 10, 0, 0.3, false, 0});
  // Two frames beyond the longest life: one for the fraction the cast cuts off and one for the
  // step that removes the wave.
  const int frames = static_cast<int>(MourningBell::WAVE_LIFE_MAX / DT) + 2;
  step(frames);
  EXPECT_TRUE(bell().sound.empty());
}

// ---------------------------------------------------------------- the table

TEST_F(BossTest, EveryBossRowHasHealthAndEveryKeyItsMachineReads) {
  const std::vector<std::string> common = {"name", "coins", "heal", "portrait", "secret",
                                           "boss_hp", "touch_damage", "attack_gap"};
  // Keys that must be present and numeric for each kind. A key that a machine begins to read
  // belongs here too, since a missing one reads as 0 in a fight and not as an error.
  const std::map<std::string, std::vector<std::string>> keys = {
      {"rat_king",
       {"walk_speed", "pack_count", "pack_radius", "pack_warn", "charge_warn", "dash_speed", "dash_length",
        "dash_damage"}},
      {"wisp_mother",
       {"float_speed", "keep_away", "ring_warn", "ring_waves", "ring_orbs", "ring_gaps", "orb_speed", "orb_damage",
        "fade_warn", "fade_damage"}},
      {"candle_imp_lord",
       {"walk_speed", "rain_drops", "rain_spread", "rain_warn", "rain_damage", "puddle_time", "puddle_slow",
        "trail_warn", "trail_turn", "trail_speed", "trail_time", "fire_life", "fire_damage"}},
      {"mourning_bell",
       {"float_speed", "toll_warn", "toll_waves", "wave_gap", "wave_speed", "wave_damage", "gap_width",
        "gap_shrink", "gap_min", "gap_step", "gap_slant", "lash_reach", "lash_arc", "lash_warn", "lash_damage"}},
      {"gravekeeper",
       {"walk_speed", "charge_warn", "dash_speed", "dash_length", "dash_damage", "ring_orbs", "ring_gaps",
        "orb_speed", "orb_damage", "rage_at", "rage_speed", "sweep_arc", "sweep_shorter", "sweep_arc_min",
        "sweep_time", "sweep_faster", "sweep_time_min", "sweep_warn", "beam_reach", "beam_width", "beam_damage",
        "grave_count", "grave_more", "grave_max", "grave_spread", "grave_warn", "hand_damage"}},
  };
  EXPECT_EQ(g->boss_defs.size(), 5u);
  for (const auto& [id, own] : keys) {
    SCOPED_TRACE(id);
    // Binding the returned copy to a const reference keeps it alive to the end of the loop body,
    // and the portrait below points into it.
    const Json& r = row_of(id);
    ASSERT_FALSE(r.empty());
    for (const std::string& k : common) EXPECT_TRUE(r.contains(k)) << k;
    // contains() has to come first, so that r[k] is evaluated for a key that exists.
    for (const std::string& k : own) EXPECT_TRUE(r.contains(k) && r[k].is_number()) << k;
    EXPECT_GT(jr::num(r, "boss_hp", 0), 0);
    if (r.contains("ring_orbs")) {
      EXPECT_GE(jr::num(r, "ring_orbs", 0), 6);  // room for a gap beside place 0
    }
    if (r.contains("rage_speed")) {
      EXPECT_GT(jr::num(r, "rage_speed", 0), 0);
    }
    EXPECT_TRUE(g->enemy_defs.count("mouse"));
    // The briefing's portrait: a 32 x 32 crop of one of the packaged boss
    // sheets, (x + 1, y) to (x + 33 - trim, y + 32), inside the picture.
    const Json& pt = jr::array(r, "portrait");
    ASSERT_EQ(pt.size(), 4u);
    const Texture& pic = g->bosses->sheets().get(jr::as_str(pt[0], ""), false);
    ASSERT_FALSE(pic.empty()) << pt[0];
    // A missing or wrongly typed number becomes -1, which the next check refuses.
    const int x = jr::as_int(pt[1], -1), y = jr::as_int(pt[2], -1), trim = jr::as_int(pt[3], -1);
    EXPECT_TRUE(x >= 0 && y >= 0 && trim >= 0 && trim < 32);
    // The crop begins one pixel to the right of x: with x = 0 and no trim it covers columns 1 to
    // 32, so the picture must be at least 33 px wide.
    EXPECT_LE(x + 33 - trim, pic.width());
    EXPECT_LE(y + 32, pic.height());
  }
}

}  // namespace
}  // namespace zint

// ------------------------------------------------------- kinds and tuning

namespace zint {
namespace {

TEST_F(BossTest, EveryRowOfTheBossesTableHasItsKindAndEveryKindItsRowAndSheets) {
  std::set<std::string_view> kinds;
  for (const FieldBossKind& k : field_boss_kinds()) {
    SCOPED_TRACE(k.id);
    EXPECT_TRUE(kinds.insert(k.id).second) << "registered twice";
    EXPECT_TRUE(g->boss_defs.count(k.id)) << "no row in the bosses table";
    EXPECT_FALSE(k.sheets.empty());
    for (std::string_view name : k.sheets) EXPECT_FALSE(g->bosses->sheets().get(name, false).empty()) << name;
    // Calls the kind by its id, so each registered entry is also shown to build a boss that
    // carries that id.
    FieldBoss& f = g->bosses->call(k.id);
    EXPECT_EQ(f.id, k.id);
  }
  // The reverse of the loop above: a row added to the table without a machine fails here.
  for (const auto& [id, row] : g->boss_defs) EXPECT_TRUE(kinds.count(id)) << id << " has no kind";
  for (const Json& stage : jr::array(g->db->get_table("stages"), "stages"))
    for (const Json& leg : jr::array(stage, "legs")) {
      const std::string id = jr::str(leg, "boss", "");
      // A leg may go without a boss; a name that is given must belong to a kind.
      EXPECT_TRUE(id.empty() || kinds.count(id)) << id;
    }
}

TEST_F(BossTest, EachMachineNamesItsStatesOnceAndTheSharedStagesByTheirOwnNames) {
  // Repeated names shrink the set below the size of the list. "enter" and "dead" are kept for the
  // shared stages, since state_name() answers for both and a kind using them could not be told
  // apart.
  auto unique = [](auto names) {
    std::set<std::string_view> seen(names.begin(), names.end());
    return seen.size() == names.size() && !seen.count("") && !seen.count("enter") && !seen.count("dead");
  };
  EXPECT_TRUE(unique(RatKing::STATE_NAMES));
  EXPECT_TRUE(unique(WispMother::STATE_NAMES));
  EXPECT_TRUE(unique(CandleImpLord::STATE_NAMES));
  EXPECT_TRUE(unique(MourningBell::STATE_NAMES));
  EXPECT_TRUE(unique(Gravekeeper::STATE_NAMES));
  fight("gravekeeper");
  EXPECT_EQ(b().state_name(), "enter");
  // The stage decides first: the kind's own state is named during Fight, and Dead hides it
  // although the state is still SoulFire.
  keeper().stage = FieldBoss::Stage::Fight;
  keeper().state = Gravekeeper::State::SoulFire;
  EXPECT_EQ(b().state_name(), "soulFire");
  keeper().stage = FieldBoss::Stage::Dead;
  EXPECT_EQ(b().state_name(), "dead");
}

TEST_F(BossTest, ALegNamingABossNoKindHasGetsAPlainBossThatCanBeBeaten) {
  log::Capture logs;
  g->phase = Phase::Boss;
  auto body = fight("nobody");
  EXPECT_TRUE(logs.contains("no field boss \"nobody\""));
  EXPECT_EQ(b().id, "nobody");
  until_not("enter");
  EXPECT_EQ(b().state_name(), "walk");
  const Vec2 at = body->pos;
  // Two seconds, longer than the 1.6 s after which the other kinds make their first attack.
  step(120);
  EXPECT_EQ(body->pos, at);  // it stands
  g->hurt(*body, 1e9);
  EXPECT_EQ(g->phase, Phase::Down);
  EXPECT_EQ(g->bosses->state_name(), "dead");
  fight("nobody");
  // Two fights of the same unknown id give one line, so a leg played again does not fill the log.
  EXPECT_EQ(logs.count("no field boss \"nobody\""), 1);  // said once
}

// Remote tuning edits the tables in place and checks them: a fight under way
// takes the new values on its next frame, and the next fight starts from them.
TEST_F(BossTest, TuningTheBossesTableReachesTheFightUnderWay) {
  fight("rat_king", {{"walk_speed", 30}, {"boss_hp", 500}});
  until_not("enter");
  b().cd = 100;
  // 292 px from the feet, so the boss walks its full step in each measured frame: 0.5 px at a
  // speed of 30 and 1.5 px at 90.
  b().e->pos = {0, 300};
  auto moved = [&] {
    const Vec2 at = b().e->pos;
    step();
    return b().e->pos.distance_to(at);
  };
  EXPECT_NEAR(moved(), 30 * DT, 1e-9);
  Json* bosses = g->db->table("bosses");
  ASSERT_TRUE(bosses);
  // Edits the rows of the table itself and not through boss_defs, so the test also covers the way
  // from the table to the fight.
  for (Json& row : (*bosses)["bosses"])
    if (jr::str(row, "id", "") == "rat_king") {
      row["walk_speed"] = 90;
      row["boss_hp"] = 800;
    }
  g->db->check("bosses", "remote tuning");
  EXPECT_NEAR(moved(), 90 * DT, 1e-9);
  EXPECT_DOUBLE_EQ(b().max_hp, 500);  // a fight's health is set at its start
  fight("rat_king");
  EXPECT_DOUBLE_EQ(b().max_hp, 800);
}

// The typed numbers are a cache of the row kept against the tables'
// revision: an edit nobody announced is not read, an announced one is, for
// the kind's own keys and the shared steps' alike; a key taken away reads 0
// with one log line.
TEST_F(BossTest, AFightReadsItsRowAgainOnlyWhenTheTablesRevisionMoves) {
  log::Capture logs;
  fight("rat_king", {{"walk_speed", 30}, {"dash_speed", 200}});
  until_not("enter");
  // A plain reference, not T(), because T() would announce the edit and hide the difference tested
  // here.
  Json& row = *g->boss_defs.at("rat_king");
  EXPECT_EQ(rat().tune().walk_speed, 30);
  EXPECT_EQ(b().dash_tuning().speed, 200);
  row["walk_speed"] = 90;
  row["dash_speed"] = 260;
  EXPECT_EQ(rat().tune().walk_speed, 30);  // not announced: the cache holds
  g->db->changed();
  EXPECT_EQ(rat().tune().walk_speed, 90);
  EXPECT_EQ(b().dash_tuning().speed, 260);
  row.erase("pack_radius");
  g->db->changed();
  EXPECT_EQ(rat().tune().pack_radius, 0);
  // Makes the fight read the row a second time with the key still missing, which must not log it
  // again.
  g->db->changed();
  EXPECT_EQ(rat().tune().pack_radius, 0);
  EXPECT_EQ(logs.count("has no \"pack_radius\""), 1);
}

// Every kind's own fields reach the run's checksum, as the shared ones do.
TEST_F(BossTest, EachKindsOwnStateReachesTheChecksum) {
  // Each nudge changes one piece of state, and a field left out of the checksum fails under its
  // own kind's name.
  struct Case {
    const char* id;
    std::function<void(BossTest&)> nudge;
  } cases[] = {
      {"rat_king", [](BossTest& t) { t.rat().pack.push_back({1, 1}); }},
      {"rat_king", [](BossTest& t) { t.rat().next = RatKing::Attack::Pack; }},
      {"wisp_mother", [](BossTest& t) { t.wisp().alpha = 0.5; }},
      {"wisp_mother", [](BossTest& t) { t.wisp().to.x += 1; }},
      {"candle_imp_lord", [](BossTest& t) { t.imp().drop_at = 0.3; }},
      {"candle_imp_lord", [](BossTest& t) { t.imp().puddles.push_back({{0, 0}, 11, 0}); }},
      {"mourning_bell", [](BossTest& t) { t.bell().zig = -t.bell().zig; }},
      {"mourning_bell", [](BossTest& t) { t.bell().lash = MourningBell::Lash{0.1, false}; }},
      {"gravekeeper", [](BossTest& t) { t.keeper().second = true; }},
      {"gravekeeper", [](BossTest& t) { t.keeper().state = Gravekeeper::State::Dash; }},
      {"gravekeeper", [](BossTest& t) { t.b().orbs.push_back({{0, 0}, {1, 0}, false}); }},
  };
  for (const Case& c : cases) {
    fight(c.id);
    // No step is run between the two checksums, so the nudge is the one thing that can make them
    // differ.
    const std::uint64_t before = g->checksum();
    c.nudge(*this);
    EXPECT_NE(g->checksum(), before) << c.id;
    g->enemies.clear();
  }
}

}  // namespace
}  // namespace zint

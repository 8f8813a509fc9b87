// The room bosses: spawn and health, the warning, which hits count, the
// wins and their loot, the bar, the hero's slow-down, and the machines'
// edge cases, on a small catacomb of the test's own with a scripted random
// source.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "catacombs/boss.h"
#include "catacombs/boss_light.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

// Drives a boss fight one frame at a time and reads its state directly. arena builds the catacomb,
// starts the hero in room 2 and then swaps in a random source that draws from script. The tests
// move the room clock with frame or run_to, often after writing the fight's own fields (mode,
// mode_at, cd) to jump straight to a phase. They read the result from the fight variant C, from
// the lists of bolts, spikes and tears, and from the game's coins and enemies. Attack tests first
// run to about 0.9 s, because the boss does not act before it wakes.
class BossTest : public RoomsTest {
 public:
  // Room 1 the ante room, room 2 the boss's, with `kind` at (128, 210).
  Catacombs& arena(const char* kind, Json extra = Json::object(), Json layout = Json::object()) {
    Json d = base();
    d["ROOMS"] = {1, 2, 3};
    layout["boss"] = kind;
    // One foe row of three values, which the JSON library keeps as an array. The pairs in LAYOUTS
    // below each start with a string, so they become an object keyed by room number.
    layout["foes"] = {{kind, 128, 210}};
    d["LAYOUTS"] = {{"1", {{"rows", 9}, {"ante", true}}}, {"2", layout}};
    d["WARN"] = {{"at", 0.4}, {"time", 2.4}};
    // Merged last and by whole top-level key: an extra "WIDOW" replaces that section of the base
    // data, it is not blended into it.
    for (auto& [k, v] : extra.items()) d[k] = v;
    Catacombs& c = use(d, 2);
    // Installed after use() has returned, so rolls made during that call do not draw from script.
    // Values are taken front first, one per roll, and an empty script gives 0.5 each time.
    c.boss.uniform = [this] {
      if (script.empty()) return 0.5;
      const double v = script.front();
      script.pop_front();
      return v;
    };
    return c;
  }
  Boss& b() { return g->cat->boss; }
  // Runs the room clock to `t` in whole frames with the hero kept still.
  void run_to(double t) {
    while (c().t < t) frame();
  }
  // Long runs would otherwise wear the hero down. Tests that measure harm leave this out or set
  // inv back to 0.
  void no_hurt() { g->p.inv = 1e9; }
  std::deque<double> script;
};

TEST_F(BossTest, TheHealthUnitGrowsByFloor) {
  struct Case {
    int room;
    double unit;
  };
  // Floor 2 adds one step of 0.35: 15 * 1.35 = 20.25. Room 205 counts as floor 2 as well, not as
  // the floor 21 that ten rooms a floor would give.
  const Case cases[] = {{1, 15}, {10, 15}, {11, 15 * 1.35}, {105, 15}, {205, 15 * 1.35}};
  for (const Case& k : cases) EXPECT_NEAR(Boss::unit_for(k.room, 15, 0.35, 1), k.unit, 1e-9) << k.room;
}

TEST_F(BossTest, ASpawnedWidowStandsWithItsHitsAndTheBarIsFullAtEntry) {
  arena("widow", {{"WIDOW", {{"hp", 40}}}});
  ASSERT_TRUE(b().main);
  EXPECT_EQ(b().kind, Boss::Kind::Widow);
  // hp in the data is a number of hits, and one hit is worth the floor's unit: 40 * 15 = 600
  // health. Room 2 is on floor 1, so the unit has not grown.
  EXPECT_NEAR(b().main->hp, 40 * 15, 1e-9);
  EXPECT_EQ(b().main->xp, 20);
  EXPECT_TRUE(b().main->cs.boss);
  const auto bar = b().bar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->name, "LANTERN WIDOW");
  // The bar holds a share from 0 to 1, not health: 600 of 600 is 1.
  EXPECT_DOUBLE_EQ(bar->hp, 1.0);
}

TEST_F(BossTest, NothingActsBeforeTheWakeTime) {
  arena("hound");
  const Vec2 at = b().main->cs.f;
  // run_to stops on the first frame at or past its time, so it can overshoot by nearly 1/60 s. The
  // two times here bracket the wake, which is why later tests start at 0.9.
  run_to(0.78);
  EXPECT_EQ(b().main->cs.f, at);
  EXPECT_FALSE(b().started);
  run_to(0.85);
  EXPECT_TRUE(b().started);
}

TEST_F(BossTest, TheWarningRisesOnceStrictlyAfterItsTimeInTheAnteRoomAndSurvivesTheSpawn) {
  Json d = base();
  d["ROOMS"] = {1, 2};
  d["LAYOUTS"] = {{"1", {{"rows", 9}, {"ante", true}}}, {"2", {{"boss", "widow"}, {"foes", {{"widow", 128, 210}}}}}};
  d["WARN"] = {{"at", 0.4}, {"time", 2.4}};
  use(d, 1);
  // -1 means that no warning is showing; a running one gives the seconds since it rose.
  EXPECT_EQ(b().warn_t(), -1);
  while (c().t + 1.0 / 60 < 0.4) frame();
  EXPECT_LT(b().warn_at, 0) << "not before its time";
  // The loop above stopped where one more frame would reach 0.4, so this single frame is the one
  // that must raise the warning.
  frame();
  const double at = b().warn_at;
  EXPECT_GT(at, 0.4);
  run_to(1.0);
  // Compared exactly: a second raise would store a later clock time.
  EXPECT_EQ(b().warn_at, at) << "raised once";
  EXPECT_NEAR(b().warn_t(), c().t - at, 1e-9);
  // The boss is placed while the hero walks the hall; the warning stays.
  b().spawn("widow", 2, c().origin + Vec2{128, 210});
  EXPECT_EQ(b().warn_at, at);
  // The warning lasts 2.4 s, so 2.5 s after the rise is just past its end.
  run_to(at + 2.5);
  EXPECT_EQ(b().warn_t(), -1) << "over after its time";
}

TEST_F(BossTest, NoWarningOutsideAnAnteRoom) {
  // The data still has its WARN section and room 1 is still an ante room, but the hero starts in
  // room 2, whose layout has no ante flag.
  arena("widow");
  run_to(1.0);
  EXPECT_LT(b().warn_at, 0);
}

TEST_F(BossTest, WhichHitsCount) {
  arena("widow");
  Enemy& w = *b().main;
  // C holds the fight of the current kind, and std::get throws for another kind, so this also
  // checks that a widow was spawned. The reference lets the loop below write straight into the
  // fight.
  auto& W = std::get<Boss::WidowFight>(b().C);
  struct Case {
    Boss::WidowFight::Mode mode;
    int lift;
    bool hurt;
  };
  using M = Boss::WidowFight::Mode;
  // While she climbs, a lift of 30 can still be hit and 31 cannot. Mark refuses the hit, and Walk
  // ignores the lift, so 90 counts there.
  const Case cases[] = {{M::Climb, 30, true}, {M::Climb, 31, false}, {M::Mark, 90, false}, {M::Walk, 90, true}};
  for (const Case& k : cases) {
    W.mode = k.mode;
    W.lift = k.lift;
    EXPECT_EQ(b().can_hurt(w), k.hurt) << k.lift;
  }
  // A refused hit leaves the health and shows no number.
  W.mode = M::Mark;
  W.lift = 90;
  const double hp = w.hp;
  const std::size_t nums = g->nums.size();
  // Goes through the game's own hurt and not can_hurt alone, to show that a refusal stops both the
  // damage and the number.
  g->hurt(w, 50);
  EXPECT_EQ(w.hp, hp);
  EXPECT_EQ(g->nums.size(), nums);
}

TEST_F(BossTest, TheHoundIsHiddenLateInItsDigAndUnderground) {
  arena("hound", {{"HOUND", {{"dig", 1.0}}}});
  Enemy& h = *b().main;
  auto& H = std::get<Boss::HoundFight>(b().C);
  using M = Boss::HoundFight::Mode;
  struct Case {
    M mode;
    double in_mode;
    bool hurt;
  };
  // With a dig of 1.0 s the hound is out of reach after 60% of it, so the two Dig rows sit a
  // millionth of a second on either side of 0.6.
  const Case cases[] = {{M::Dig, 0.6 - 1e-6, true}, {M::Dig, 0.6 + 1e-6, false}, {M::Under, 0, false},
                        {M::Mark, 0, false},       {M::Prowl, 5, true}};
  for (const Case& k : cases) {
    H.mode = k.mode;
    // Ages the mode by moving its start back. Running frames instead would let the fight change
    // the mode by itself.
    H.mode_at = c().t - k.in_mode;
    EXPECT_EQ(b().can_hurt(h), k.hurt) << static_cast<int>(k.mode) << " " << k.in_mode;
  }
}

TEST_F(BossTest, OnlyTheCurrentSkullCanBeHurtAndAnotherAnswersOncePerBack) {
  arena("choir", {{"CHOIR", {{"n", 3}, {"back", 0.8}}}});
  auto& Q = std::get<Boss::ChoirFight>(b().C);
  ASSERT_EQ(Q.skulls.size(), 3u);
  // Skull 0 is the current one at the spawn.
  EXPECT_TRUE(b().can_hurt(*Q.skulls[0]));
  EXPECT_FALSE(b().can_hurt(*Q.skulls[1]));
  run_to(1.0);
  // Drops the notes already in the air, so the count below holds only answers.
  b().bolts.clear();
  g->hurt(*Q.skulls[1], 5);
  // Same clock time as the hit before, thus inside the 0.8 s of "back": this one brings no second
  // note.
  g->hurt(*Q.skulls[1], 5);
  EXPECT_EQ(b().bolts.size(), 1u) << "one answering note";
  EXPECT_NEAR(Q.skulls[1]->hp, Q.skulls[1]->cs.max, 1e-9);
  // Killing the current one passes the turn on and cuts the cooldown.
  Q.cd = 5;
  // Far more than its health, so the skull dies at once. cur and main must move on together, or
  // the bar and the hit test would speak of different skulls.
  g->hurt(*Q.skulls[0], 1e9);
  EXPECT_EQ(Q.cur, 1);
  EXPECT_EQ(b().main, Q.skulls[1]);
  // A wait of 5 s is cut to 0.8 or less, so the next skull does not stay silent for the rest of
  // it.
  EXPECT_LE(Q.cd, 0.8);
}

TEST_F(BossTest, AWidowWinPaysEightGemsTheLootAndBringsTheRunMusicBackOnce) {
  arena("widow");
  no_hurt();
  run_to(1.0);
  const std::size_t coins = g->coins.size();
  const int down = g->bosses_down;
  // A copy of the place, taken before the kill, to compare with the one the fall records.
  const Vec2 f = b().main->cs.f;
  g->hurt(*b().main, 1e9);
  ASSERT_TRUE(b().down);
  EXPECT_EQ(g->bosses_down, down + 1);
  EXPECT_EQ(b().down->f, f);
  // Its own gem, then 8 of 3 at k radians around the fall.
  ASSERT_EQ(g->coins.size(), coins + 9);
  for (int k = 0; k < 8; ++k) {
    // The boss's own gem sits at index coins, so the ring starts one further on: k = 0 is coins +
    // 1 and k = 7 is coins + 8.
    const Coin& gem = *g->coins[coins + 1 + static_cast<std::size_t>(k)];
    EXPECT_EQ(gem.value, 3);
    // The ring is flattened, 16 px wide and 10 px high from its centre, and steps by whole
    // radians: k = 0 lies at (f.x + 16, f.y - 14).
    EXPECT_NEAR(gem.pos.x, f.x + std::cos(k) * 16, 1e-9);
    EXPECT_NEAR(gem.pos.y, f.y - 14 + std::sin(k) * 10, 1e-9);
  }
  EXPECT_FALSE(g->drops.empty()) << "the boss loot";
  // The bar shows 0 for a second, then goes.
  ASSERT_TRUE(b().bar());
  EXPECT_EQ(b().bar()->hp, 0);
  run_to(b().down->t + 1.05);
  EXPECT_FALSE(b().bar());
  run_to(b().down->t + 2.1);
  // The music returns between 2.1 and 2.3 s after the fall; the flag in the record marks that it
  // has been done.
  EXPECT_FALSE(b().down->music);
  run_to(b().down->t + 2.3);
  EXPECT_TRUE(b().down->music);
}

TEST_F(BossTest, AResetRetiresTheBodiesWithoutKills) {
  arena("mourner");
  no_hurt();
  run_to(1.0);
  const int kills = g->kills;
  const std::size_t coins = g->coins.size();
  ASSERT_GE(b().parts.size(), 2u) << "the copies came on the first step";
  // Copies the list before the reset, so the bodies can still be looked at whatever the reset does
  // to the fight's own list.
  auto parts = b().parts;
  b().reset();
  for (const auto& e : parts) EXPECT_TRUE(e->dead);
  // The bodies are marked dead without going through a kill, so neither the count nor the gems
  // move.
  EXPECT_EQ(g->kills, kills);
  EXPECT_EQ(g->coins.size(), coins);
}

TEST_F(BossTest, TheMournersCopiesRefuseHitsAndPopOncePerPopBack) {
  arena("mourner", {{"MOURNER", {{"copies", 3}, {"orbs", 4}, {"popBack", 2.0}}}});
  no_hurt();
  run_to(1.0);
  auto& M = std::get<Boss::MournerFight>(b().C);
  // "copies" counts the real mourner too: 3 gives three ghosts, with the real one at index 0.
  ASSERT_EQ(M.ghosts.size(), 3u);
  Enemy& copy = *M.ghosts[1];
  EXPECT_FALSE(b().can_hurt(copy));
  b().bolts.clear();
  g->hurt(copy, 5);
  // One pop sends out as many bolts as "orbs" says, here 4. The second hit comes at the same clock
  // time, inside the 2 s of popBack, so the total stays 4 and does not reach 8.
  EXPECT_EQ(b().bolts.size(), 4u);
  g->hurt(copy, 5);
  EXPECT_EQ(b().bolts.size(), 4u) << "not again before popBack";
  // The real one is hurt only outside merge and scatter.
  M.mode = Boss::MournerFight::Mode::Merge;
  EXPECT_FALSE(b().can_hurt(*M.ghosts[0]));
  M.mode = Boss::MournerFight::Mode::Drift;
  EXPECT_TRUE(b().can_hurt(*M.ghosts[0]));
}

TEST_F(BossTest, TheMournersFallLeavesOnlyItsGem) {
  arena("mourner");
  no_hurt();
  run_to(1.0);
  const std::size_t coins = g->coins.size();
  g->hurt(*b().main, 1e9);
  ASSERT_TRUE(b().down);
  // One gem more, against nine for the widow: this fall pays no ring of gems.
  EXPECT_EQ(g->coins.size(), coins + 1);
  EXPECT_FALSE(b().bar()) << "no bar after the final fall";
  for (const auto& e : std::get<Boss::MournerFight>(b().C).ghosts) EXPECT_TRUE(e->dead);
}

// The fight's numbers are read at its spawn and again once the catacomb data
// is replaced, so new data reaches the fight under way, which goes on.
TEST_F(BossTest, NewCatacombDataReachesTheFightUnderWay) {
  Catacombs& cat = arena("widow", {{"WIDOW", {{"webLife", 7}, {"slow", 0.5}}}});
  EXPECT_EQ(b().cfg.widow.webLife, 7);
  frame();
  EXPECT_EQ(b().cfg.widow.webLife, 7);  // no new data: the same numbers
  Json d = cat.data.json;
  d["WIDOW"]["webLife"] = 2;
  d["WIDOW"]["slow"] = 0.25;
  // Swaps the data under a running fight. The frame that follows lets the fight take a step before
  // its numbers are read again.
  cat.use_data(CatacombData::from_json(d, "fixture"), sizes());
  frame();
  EXPECT_EQ(b().cfg.widow.webLife, 2);
  EXPECT_EQ(b().cfg.widow.slow, 0.25);
  // Only the numbers are renewed: the same boss stands, still alive, and is not spawned anew.
  EXPECT_EQ(b().kind, Boss::Kind::Widow);
  ASSERT_TRUE(b().main);
  EXPECT_FALSE(b().main->dead);
}

TEST_F(BossTest, TheHerosSlowDown) {
  arena("widow", {{"WIDOW", {{"slow", 0.5}, {"webR", 20}}}, {"MOURNER", {{"wailSlow", 0.6}}}});
  EXPECT_DOUBLE_EQ(b().pip_slow(), 1.0);
  // A web is an ellipse: webR 20 reaches 20 px sideways but only 20 * 0.7 = 14 px up or down, so
  // 13 px is on it and 15 px is off.
  b().webs.push_back({feet() + Vec2{0, 13}, c().t});  // 13 / 0.7 = 18.6 < 20
  EXPECT_DOUBLE_EQ(b().pip_slow(), 0.5);
  b().slow_until = c().t + 1;
  // The two slow-downs multiply: 0.5 for the web times 0.6 for the wail is 0.3.
  EXPECT_DOUBLE_EQ(b().pip_slow(), 0.3);
  b().webs.back().p = feet() + Vec2{0, 15};  // 21.4: off the web
  EXPECT_DOUBLE_EQ(b().pip_slow(), 0.6);
  b().reset();
  // The reset must drop both the webs and the wail's time, or the hero would carry the slow-down
  // out of the fight.
  EXPECT_DOUBLE_EQ(b().pip_slow(), 1.0);
}

TEST_F(BossTest, TwoSpearStrikesWithinHalfASecondHurtOnce) {
  arena("king");
  run_to(1.0);
  const double hp = g->p.hp;
  b().spikes.push_back({feet(), c().t, c().t - 1, false});
  // Strikes 0.3 s after the first, inside the half second in which spears do not hurt again.
  b().spikes.push_back({feet(), c().t + 0.3, c().t - 1, false});
  g->p.inv = 0;
  frame();
  const double after_one = g->p.hp;
  EXPECT_LT(after_one, hp);
  // Takes away the hero's own protection after the first hit, so that only the spears' rule can
  // stop the second.
  g->p.inv = 0;
  run_to(c().t + 0.35);
  EXPECT_EQ(g->p.hp, after_one);
}

TEST_F(BossTest, TheWidowsDarkRisesHoldsAndFalls) {
  arena("widow", {{"WIDOW", {{"dimFade", 0.5}, {"dimHold", 1.0}, {"pattern", {"dim"}}}}});
  no_hurt();
  run_to(0.9);
  auto& W = std::get<Boss::WidowFight>(b().C);
  // With no cooldown left the next frame picks an attack, and "dim" is the only name in the
  // pattern.
  W.cd = 0;
  frame();
  ASSERT_EQ(W.mode, Boss::WidowFight::Mode::Dim);
  const double t0 = W.mode_at;
  struct Case {
    double at, k;
  };
  // The dark takes 0.5 s to rise, holds for 1 s and falls in 0.5 s, ending at 2.0 s. At 0.25 it is
  // half risen, and at 1.75 half fallen: (2.0 - 1.75) / 0.5 = 0.5.
  const Case cases[] = {{0.25, 0.5}, {1.0, 1.0}, {1.75, 0.5}};
  for (const Case& k : cases) {
    run_to(t0 + k.at);
    // One frame moves the value by (1/60) / 0.5 = 0.033, so 0.04 allows for run_to's overshoot.
    EXPECT_NEAR(W.dim_k, k.k, 0.04) << k.at;
  }
  run_to(t0 + 2.05);
  EXPECT_EQ(W.dim_k, 0);
  EXPECT_EQ(W.mode, Boss::WidowFight::Mode::Walk);
}

TEST_F(BossTest, UnknownOrEmptyPatternNamesTakeTheDefaultAttack) {
  struct Case {
    const char* kind;
    const char* section;
    Json pattern;
  };
  const Case cases[] = {{"widow", "WIDOW", Json::array({"sneeze"})}, {"widow", "WIDOW", Json::array()},
                        {"hound", "HOUND", Json::array({"sneeze"})}, {"king", "KING", Json::array()}};
  for (const Case& k : cases) {
    const char* key = std::string_view(k.section) == "CHOIR" ? "patterns" : "pattern";
    arena(k.kind, {{k.section, {{key, k.pattern}}}});
    no_hurt();
    run_to(0.9);
    // The visitor is built for each kind of fight. The requires test leaves the body empty for a
    // fight that has no mode, so the lambda compiles for the whole variant.
    std::visit(
        [&](auto& F) {
          if constexpr (requires { F.mode; }) F.cd = 0;
        },
        b().C);
    frame();
    // get_if gives null for the other kinds, so each case runs only the block of its own boss.
    if (auto* W = std::get_if<Boss::WidowFight>(&b().C)) {
      EXPECT_EQ(W->mode, Boss::WidowFight::Mode::Climb);
    }
    if (auto* H = std::get_if<Boss::HoundFight>(&b().C)) {
      EXPECT_EQ(H->mode, Boss::HoundFight::Mode::Crouch);
    }
    if (auto* K = std::get_if<Boss::KingFight>(&b().C)) {
      EXPECT_EQ(K->mode, Boss::KingFight::Mode::Raise);
      run_to(c().t + 1.0);
      EXPECT_FALSE(b().spikes.empty()) << "an unnamed strike raises spears";
    }
  }
}

TEST_F(BossTest, LingsWithNoWebComeFromBelowHerSpreadSixApart) {
  arena("widow", {{"WIDOW", {{"lings", 3}}}});
  no_hurt();
  run_to(0.9);
  const Vec2 f = b().main->cs.f;
  // Half health is what calls the lings, on the next frame.
  b().main->hp = b().main->cs.max / 2;
  frame();
  std::vector<Vec2> at;
  for (const auto& e : g->enemies)
    if (e->cs.minion && !e->dead) at.push_back(e->cs.f);
  ASSERT_EQ(at.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // Three lings are centred on her: k = 0, 1, 2 stand at -6, 0 and +6 px. The 2.5 px of slack
    // leaves room for a little movement within the frame.
    EXPECT_NEAR(at[static_cast<std::size_t>(k)].x, f.x + (k - 1) * 6, 2.5) << k;
    EXPECT_NEAR(at[static_cast<std::size_t>(k)].y, f.y + 10, 2.5) << k;
  }
}

TEST_F(BossTest, ALungeIntoAWallEndsAtOnceAndBitesOnce) {
  arena("hound", {{"HOUND", {{"leap", 600}, {"lungeDmg", 7}}}});
  no_hurt();
  run_to(0.9);
  auto& H = std::get<Boss::HoundFight>(b().C);
  // Aim it at the left wall from close by.
  b().main->cs.f = c().origin + Vec2{50, 200};
  H.mode = Boss::HoundFight::Mode::Lunge;
  H.mode_at = c().t;
  H.dir = 3.141592653589793;
  // The fight's own field, how far this lunge is to go in px, not the fixture's run_to. The hound
  // stands 18 px from the wall's inner edge, far short of 170.
  H.run_to = 170;
  H.went = 0;
  H.bit = false;
  // Stops as soon as the mode changes, and after 10 frames at most, so a lunge that never ended
  // would fail the check and not hang the test.
  for (int i = 0; i < 10 && H.mode == Boss::HoundFight::Mode::Lunge; ++i) frame();
  EXPECT_EQ(H.mode, Boss::HoundFight::Mode::Skid);
  EXPECT_LT(H.went, 170);
  EXPECT_EQ(H.lunges, 1);
}

TEST_F(BossTest, TheHoundUndergroundNeverOvershootsTheHero) {
  // 100000 px a second is about 1667 px in one frame, far more than the room is wide, so the step
  // has to be cut to the distance left.
  arena("hound", {{"HOUND", {{"under", 100000}, {"underFor", 9}}}});
  no_hurt();
  run_to(0.9);
  auto& H = std::get<Boss::HoundFight>(b().C);
  H.mode = Boss::HoundFight::Mode::Under;
  H.mode_at = c().t;
  frame();
  EXPECT_LT(b().main->cs.f.distance_to(feet()), 1e-6) << "one step lands on the hero, not past";
  frame();
  EXPECT_EQ(H.mode, Boss::HoundFight::Mode::Mark) << "it surfaces once close";
  EXPECT_LT(b().main->cs.f.distance_to(feet()), 10);
}

TEST_F(BossTest, BlockedPupTriesPutThePupsOnTheHound) {
  // Every try around the hound is inside a post.
  Json layout = {{"blocks", {{76, 176, 104, 84}}}};
  arena("hound", {{"HOUND", {{"pups", 2}}}}, layout);
  no_hurt();
  run_to(0.9);
  auto& H = std::get<Boss::HoundFight>(b().C);
  const Vec2 f = c().origin + Vec2{128, 216};
  // The post covers x 76 to 180 and y 176 to 260, so from here it reaches at least 40 px in each
  // direction.
  b().main->cs.f = f;
  b().parts[0]->cs.f = f;
  H.mode = Boss::HoundFight::Mode::Howl;
  // Puts the howl 0.6 s into its run, so the next frame brings the pups.
  H.mode_at = c().t - 0.6;
  frame();
  int pups = 0;
  for (const auto& e : g->enemies)
    if (e->cs.kind == RoomKind::Pup && !e->dead) {
      ++pups;
      // Compared exactly: with no free spot found, each pup takes the hound's own place without an
      // offset.
      EXPECT_EQ(e->cs.f, f);
    }
  EXPECT_EQ(pups, 2);
}

TEST_F(BossTest, VolleysFollowTheCurrentSkullThenCycleWithOneLeft) {
  arena("choir", {{"CHOIR", {{"n", 3}, {"patterns", {"fan", "burst", "spiral"}}}}});
  no_hurt();
  run_to(0.9);
  auto& Q = std::get<Boss::ChoirFight>(b().C);
  // Sings one volley and returns its size: the old bolts go first, then the cooldown is cleared so
  // the next frame fires.
  auto volley = [&] {
    b().bolts.clear();
    Q.cd = 0;
    frame();
    return b().bolts.size();
  };
  // The current skull's index picks the pattern: 1 is the burst of 3, 0 the fan of 4.
  Q.cur = 1;
  EXPECT_EQ(volley(), 3u) << "skull 1 sings the burst";
  Q.cur = 0;
  EXPECT_EQ(volley(), 4u) << "skull 0 the fan";
  Q.skulls[0]->dead = true;
  Q.skulls[1]->dead = true;
  Q.cur = 2;
  // With a single skull alive the index no longer counts: the list is sung in order from its
  // start, so 4, 3 and 6 bolts follow.
  EXPECT_EQ(volley(), 4u) << "one left: from the first";
  EXPECT_EQ(volley(), 3u);
  EXPECT_EQ(volley(), 6u);
}

TEST_F(BossTest, TheRingVolleyLeavesOneGapAndTheBoneRingTwo) {
  arena("choir", {{"CHOIR", {{"n", 1}, {"patterns", {"ring"}}}}});
  no_hurt();
  run_to(0.9);
  auto& Q = std::get<Boss::ChoirFight>(b().C);
  // The roll that places the gap: 0.99 * 8 = 7.92 gives slot 7 of eight. Set only now, so that no
  // earlier roll uses it up.
  script = {0.99};
  Q.cd = 0;
  b().bolts.clear();
  frame();
  ASSERT_EQ(b().bolts.size(), 7u);
  // No bolt may lie near slot 7, at 7 * 45 degrees. std::remainder brings the difference into half
  // a turn either way, so angles a full turn apart count as equal.
  for (const auto& bolt : b().bolts) EXPECT_GT(std::fabs(std::remainder(bolt.v.angle() - 7 * 0.785398, 6.2831853)), 0.1);
  // The king with 2 bones or fewer sends no ring; with 12, ten.
  for (int bones : {2, 12}) {
    arena("king", {{"KING", {{"bones", bones}, {"pattern", {"ring"}}}}});
    no_hurt();
    run_to(0.9);
    auto& K = std::get<Boss::KingFight>(b().C);
    K.cd = 0;
    frame();
    run_to(c().t + 0.8);
    int n = 0;
    // Counts bones alone, so a bolt of another kind would not change the result.
    for (const auto& bolt : b().bolts) n += bolt.kind == Boss::BoltKind::Bone ? 1 : 0;
    EXPECT_EQ(n, bones <= 2 ? 0 : bones - 2) << bones;
  }
}

TEST_F(BossTest, OneBlowAcrossBothThresholdsFallsOnceThenRegains) {
  arena("king", {{"KING", {{"regain", 4}, {"fall", 0.1}, {"pile", 0.5}, {"rise", 0.1}, {"rollers", 0}}}});
  no_hurt();
  run_to(0.9);
  auto& K = std::get<Boss::KingFight>(b().C);
  Enemy& k = *b().main;
  // One write takes him to a fifth of his health, past both thresholds, yet breaks must rise by
  // only one for this fall.
  k.hp = k.cs.max * 0.2;
  frame();
  EXPECT_EQ(K.mode, Boss::KingFight::Mode::Fall);
  EXPECT_EQ(K.breaks, 1);
  run_to(c().t + 0.15);
  ASSERT_EQ(K.mode, Boss::KingFight::Mode::Pile);
  // The regain pays back the damage taken in the pile first: 4 - 1 hits.
  const double before = k.hp;
  k.hp -= 1 * b().unit;
  run_to(K.mode_at + 0.52);
  EXPECT_EQ(K.mode, Boss::KingFight::Mode::Rise);
  // In hits: 1 lost in the pile, then 4 - 1 = 3 regained, so he ends 2 above where he lay down.
  EXPECT_NEAR(k.hp, before + 2 * b().unit, 1e-6);
  run_to(c().t + 0.15);
  EXPECT_EQ(K.breaks, 2) << "still low: he falls again from walk";
}

TEST_F(BossTest, ASpearLineStopsAtAWall) {
  arena("king", {{"KING", {{"spears", 8}, {"spearStep", 16}}}});
  no_hurt();
  run_to(0.9);
  auto& K = std::get<Boss::KingFight>(b().C);
  b().main->cs.f = c().origin + Vec2{60, 200};
  b().main->cs.face = -1;
  put_feet({40, 200});
  K.mode = Boss::KingFight::Mode::Raise;
  K.next = "spears";
  // Puts the start of the raise 10 s back, so the strike named in next lands on the coming frame.
  K.mode_at = c().t - 10;
  frame();
  // Toward the left wall (x < 32): 12 px out the first, and no more past it.
  EXPECT_LE(b().spikes.size(), 1u);
  // He stands at x 60 facing left: the first spear is at 60 - 12 = 48, and the next, 16 px on,
  // would be at 32, the wall's edge, so the line ends there.
  for (const auto& s : b().spikes) EXPECT_GT(c().local(s.p).x, 32 + 3);
}

TEST_F(BossTest, TheWailHurtsOnceAndSlowsWhileInTheCone) {
  arena("mourner", {{"MOURNER", {{"wailWind", 0.2}, {"wailFor", 2}, {"slowFor", 0.5}, {"wailReach", 200},
                                 {"wailWide", 0.5}, {"pattern", {"wail"}}}}});
  run_to(0.9);
  auto& M = std::get<Boss::MournerFight>(b().C);
  b().main->cs.f = feet() + Vec2{60, 0};
  M.cd = 0;
  frame();
  ASSERT_EQ(M.mode, Boss::MournerFight::Mode::Wail);
  // The mourner is 60 px to the hero's right, so the wail points left, at pi.
  EXPECT_NEAR(M.dir, 3.14159, 0.01);
  const double hp = g->p.hp;
  run_to(M.mode_at + 0.3);
  EXPECT_LT(g->p.hp, hp);
  const double once = g->p.hp;
  // With the hero's protection gone, only the wail's own memory of having hit can keep the health
  // the same.
  g->p.inv = 0;
  run_to(M.mode_at + 1.0);
  EXPECT_EQ(g->p.hp, once) << "the wail hurts once";
  // The slow-down is renewed while the hero stays in the cone, so its end keeps moving ahead of
  // the clock.
  EXPECT_GE(b().slow_until, c().t + 0.15) << "slowed while in the cone";
  // The cone's angle wraps across pi: a hero just past it on either side.
  put_feet(c().local(b().main->cs.f) + Vec2::from_angle(3.14159 + 0.45) * 50);
  frame();
  EXPECT_GE(b().slow_until, c().t + 0.15);
}

TEST_F(BossTest, TheMergeMeetsAtMidAndTheScatterEndsOnItsDestinations) {
  arena("mourner", {{"MOURNER", {{"merge", 0.3}, {"scatter", 0.3}, {"pattern", {"merge"}}, {"copies", 3}}}});
  no_hurt();
  run_to(0.9);
  auto& M = std::get<Boss::MournerFight>(b().C);
  M.cd = 0;
  frame();
  ASSERT_EQ(M.mode, Boss::MournerFight::Mode::Merge);
  run_to(M.mode_at + 0.3);
  const Vec2 mid = c().origin + Vec2{128, 64 + 150};
  EXPECT_EQ(M.mid, mid);
  ASSERT_EQ(M.mode, Boss::MournerFight::Mode::Scatter);
  // On the frame that turns the merge into the scatter all the ghosts share one exact spot, so the
  // real one cannot be told by its place.
  for (const auto& gh : M.ghosts) EXPECT_EQ(gh->cs.f, mid);
  run_to(M.mode_at + 0.31);
  for (const auto& gh : M.ghosts) {
    // dest may be empty, so it is checked before it is read.
    ASSERT_TRUE(gh->cs.dest);
    EXPECT_NEAR(gh->cs.f.distance_to(*gh->cs.dest), 0, 1e-6);
  }
}

TEST_F(BossTest, TearLinesAreClampedInsideTheRoom) {
  arena("mourner", {{"MOURNER", {{"tearSpread", 80}, {"pattern", {"weep"}}}}});
  no_hurt();
  run_to(0.9);
  put_feet({20, 200});
  auto& M = std::get<Boss::MournerFight>(b().C);
  M.cd = 0;
  frame();
  // The lines aim at the hero's x and 80 px to each side: 20 - 80 = -60, 20 and 100. The first two
  // are held at 38, 6 px inside the wall's edge; the third may stray by up to 8 px.
  ASSERT_EQ(b().tears.size(), 3u);
  EXPECT_EQ(c().local({b().tears[0].x, 0}).x, 32 + 6);
  EXPECT_EQ(c().local({b().tears[1].x, 0}).x, 32 + 6) << "two lines may share the clamped x";
  EXPECT_NEAR(c().local({b().tears[2].x, 0}).x, 20 + 80, 8 + 1e-9);
}

TEST_F(BossTest, OutlinedDrawsNothingAtClipOrAlphaZero) {
  arena("widow");
  Image img(64, 64);
  Canvas canvas(img);
  struct Case {
    double alpha;
    std::optional<int> clip;
    bool drawn;
  };
  // No clip draws the whole frame, a clip of 0 draws nothing, and 40 keeps only the upper rows.
  // Alpha 0 leaves the image untouched as well.
  const Case cases[] = {{1, std::nullopt, true}, {0, std::nullopt, false}, {1, 0, false}, {1, 40, true}};
  for (const Case& k : cases) {
    img.fill(Color{0, 0, 0, 0});
    b().outlined(canvas, "widow_idle", 0, 64, {0, 0}, false, Color{20, 10, 30}, k.alpha, false, k.clip);
    bool any = false;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) any = any || img.color_at(x, y).a > 0;
    EXPECT_EQ(any, k.drawn) << k.alpha;
    if (k.clip && *k.clip > 0) {
      for (int y = *k.clip + 1; y < 64; ++y)
        for (int x = 0; x < 64; ++x) EXPECT_EQ(img.color_at(x, y).a, 0) << "clipped rows stay clear";
    }
  }
  // A flip mirrors the frame within its own square.
  Image a(64, 64), m(64, 64);
  Canvas ca(a), cm(m);
  b().outlined(ca, "widow_idle", 0, 64, {0, 0}, false, Color{0, 0, 0, 0});
  b().outlined(cm, "widow_idle", 0, 64, {0, 0}, true, Color{0, 0, 0, 0});
  // In a square 64 px wide, column x of one image must match column 63 - x of the other.
  for (int y = 0; y < 64; y += 3)
    for (int x = 0; x < 64; ++x) EXPECT_EQ(a.color_at(x, y).a, m.color_at(63 - x, y).a) << x << "," << y;
}

}  // namespace
}  // namespace zint::testing

namespace zint::testing {
namespace {

TEST(BossLight, TheForgedPointsFollowTheFramesAndMirrorWithThem) {
  struct Case {
    LightSheet sheet;
    int frame;
    bool flip;
    std::optional<Vec2> want;
  };
  // A flip mirrors x within the 64 px frame and keeps y: 63 - 10 = 53.
  const Case cases[] = {
      {LightSheet::KingCast, 6, false, Vec2{10, 34}},
      {LightSheet::KingCast, 6, true, Vec2{53, 34}},
      {LightSheet::MournerWail, 1, false, Vec2{17, 31}},
      {LightSheet::MournerWail, 4, false, std::nullopt},  // the flame is drawn into the wail
  };
  for (const Case& k : cases) {
    if (k.want) {
      EXPECT_EQ(light_point(k.sheet, k.frame, k.flip), *k.want) << k.frame;
    } else {
      EXPECT_FALSE(flame_point(k.sheet, k.frame)) << k.frame;
    }
  }
}

}  // namespace
}  // namespace zint::testing

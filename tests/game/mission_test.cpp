// The open-crypt mission: events, the elite, the legs, chests, boss loot.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "game/bosses/field_bosses.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;
using State = Game::State;

constexpr double PI = 3.141592653589793;

// Gives each test a mission of two legs with goals of 45 kills, in which leg 1 is the last, and
// keeps timed chests out of the way.
class Mission : public RunTest {
 public:
  void SetUp() override {
    // Must come first: it sets up the run that the lines below change.
    RunTest::SetUp();
    g->stage.legs = {LegDef{45, "rat_king"}, LegDef{45, "wisp_mother"}};
    (*g->chest_cfg)["spawn_every_seconds"] = {1000, 1000};
    // The range in the config matters for the next restart, so the timer that is already running
    // is set as well.
    g->chest_timer = 1000;
  }
  // One event of `count` mice, due now.
  void one_event(const char* kind, int count, double spread = PI) {
    (*g->waves)["events"] = {
        {"every_seconds", 75},
        {"list", {{{"kind", kind}, {"count", count}, {"spread", spread}, {"enemy_id", "mouse"}, {"title", "T"}}}}};
    // Due at the current time, so the next run_events in a hunt fires it.
    g->next_wave = g->elapsed;
  }
  // The angle lies between -PI and PI. Callers compare through std::remainder, since two equal
  // directions can differ by a full turn.
  double angle_of(const Enemy& e) const { return std::atan2(e.pos.y - g->p.pos.y, e.pos.x - g->p.pos.x); }
};

// The lull covers the first 10 s of every leg but the first. It halves the spawn rate, so a frame
// of 0.05 s adds 0.025 instead of 0.05, and swallows an event that falls due.
TEST_F(Mission, TheLullSlowsLaterLegsAndSkipsTheirEvents) {
  (*g->waves)["lull"] = {{"seconds", 10}, {"rate", 0.5}};
  (*g->waves)["spawns_per_second"] = 1;
  (*g->waves)["rate_growth"] = 0;
  struct Case {
    int leg;
    double leg_t;
    double rate;
    bool event;
  };
  const Case cases[] = {{0, 5, 1.0, true}, {1, 5, 0.5, false}, {1, 9.9, 0.5, false}, {1, 10.5, 1.0, true}};
  for (const Case& c : cases) {
    g->enemies.clear();
    g->leg = c.leg;
    g->leg_t = c.leg_t;
    g->leg_kills = 0;
    // Starting from 0, one frame adds far less than a whole spawn, so every enemy counted below
    // comes from the event.
    g->spawn_acc = 0;
    g->elapsed = 100;
    one_event("ring", 12);
    frame(0.05);
    EXPECT_NEAR(g->spawn_acc, 0.05 * c.rate, 1e-12) << "leg " << c.leg << " at " << c.leg_t << " s";
    EXPECT_EQ(g->enemies.size(), c.event ? 12u : 0u) << "leg " << c.leg << " at " << c.leg_t << " s";
    EXPECT_EQ(g->next_wave, 175) << "a skipped event is spent all the same";
  }
}

// Outside the hunt an event is kept, not spent as it is in a lull: three phases pass without a
// foe, and it fires on the first call after them.
TEST_F(Mission, AnEventDueOutsideTheHuntRunsOnTheFirstHuntFrame) {
  one_event("ring", 12);
  for (const Phase phase : {Phase::Warn, Phase::Boss, Phase::Down}) {
    g->phase = phase;
    g->run_events();
    EXPECT_TRUE(g->enemies.empty()) << phase_name(phase);
  }
  g->phase = Phase::Hunt;
  g->run_events();
  EXPECT_EQ(g->enemies.size(), 12u);
  EXPECT_EQ(g->event_i, 1);
}

TEST_F(Mission, OverdueEventsFireOnConsecutiveFramesOnePerFrame) {
  one_event("ring", 3);
  // Each call moves the due time on by one spacing of 75 s: 200, 125 and 50 s overdue fire, and
  // the fourth lies 25 s ahead.
  g->next_wave = g->elapsed - 200;  // three spacings overdue after a long fight
  for (int i = 1; i <= 3; ++i) {
    g->run_events();
    EXPECT_EQ(g->enemies.size(), 3u * i);
  }
  g->run_events();
  EXPECT_EQ(g->enemies.size(), 9u);
}

// A spacing of 0 would leave the due time where it is, and the event would fire on every call; it
// counts as no events at all.
TEST_F(Mission, NoEventsWithoutAPositiveSpacing) {
  one_event("ring", 3);
  (*g->waves)["events"]["every_seconds"] = 0;
  g->run_events();
  EXPECT_TRUE(g->enemies.empty());
}

TEST_F(Mission, ARingSpacesItsFoesEvenlyAndAnArcSpansTwiceItsSpread) {
  one_event("ring", 12);
  g->run_events();
  ASSERT_EQ(g->enemies.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    // Twelve foes stand 30 degrees apart, starting at angle 0; the remainder folds the angles past
    // half a turn to match what atan2 returns.
    const double want = std::remainder(i * PI / 6, 2 * PI);
    EXPECT_NEAR(std::remainder(angle_of(*g->enemies[i]) - want, 2 * PI), 0, 1e-9) << i;
  }
  g->enemies.clear();
  one_event("arc", 12, PI);
  g->run_events();
  ASSERT_EQ(g->enemies.size(), 12u);
  // The middle of the arc is not known beforehand, so it is worked back from the first foe. Twelve
  // foes leave eleven gaps, hence i / 11; with a spread of PI the first and last share one
  // direction.
  const double from = angle_of(*g->enemies[0]) + PI;  // the first stands at from - spread
  for (std::size_t i = 0; i < 12; ++i) {
    const double want = from + (i / 11.0 - 0.5) * 2 * PI;
    EXPECT_NEAR(std::remainder(angle_of(*g->enemies[i]) - want, 2 * PI), 0, 1e-9) << i;
  }
}

TEST_F(Mission, TheEliteComesOnceALegAtItsShareOfTheKillsWithAChest) {
  (*g->waves)["elite"] = {{"enemy_id", "brute"}, {"at_share", 0.5}, {"health", 8}, {"scale", 1.6}};
  g->leg_t = 0;
  g->leg_kills = 21;
  g->run_events();
  EXPECT_TRUE(g->enemies.empty());
  g->leg_kills = 22;  // 45 x 0.5 = 22.5, cut to 22
  g->run_events();
  ASSERT_EQ(g->enemies.size(), 1u);
  const Enemy& e = *g->enemies[0];
  const Json& row = Game::row(g->enemy_defs, "brute");
  EXPECT_TRUE(e.chest);
  EXPECT_EQ(e.type, "brute");
  EXPECT_NEAR(e.hp, jr::num(row, "max_health", 0) * 8, 1e-9);
  EXPECT_NEAR(e.r, jr::num(row, "radius", 0) * 1.6, 1e-9);
  EXPECT_EQ(e.scale, 1.6);
  g->leg_kills = 30;
  g->run_events();
  EXPECT_EQ(g->enemies.size(), 1u) << "one elite a leg";
}

TEST_F(Mission, BehindTheWorkedExample) {
  g->stage.legs = {LegDef{40, ""}};
  g->leg_t = 12;
  g->leg_kills = 0;
  // Twelve seconds into a leg of 40 kills without a single one gives exactly 1.
  EXPECT_DOUBLE_EQ(g->behind(), 1.0);
  g->stage.legs = {LegDef{0, ""}};  // a goal of 0 counts as 1
  EXPECT_TRUE(std::isfinite(g->behind()));
  (*g->stages_cfg)["catch_up"]["seconds_per_kill"] = 0;
  // With 0 seconds per kill nothing is expected of the player, so the result is a plain 0.
  EXPECT_EQ(g->behind(), 0.0);
}

// Walks one leg through all its phases in order. The frame counts sit just before and just after
// each change, at 60 frames a second: 115 frames into the 2 s warning it still holds, ten more end
// it.
TEST_F(Mission, ALegRunsHuntWarnBossDownThenTheNextHunt) {
  for (int i = 0; i < 5; ++i) foe({200.0 + i * 20, 0});
  const int kills = g->kills;
  // Reaches the goal of the first leg, which starts the warning on the next frame.
  g->leg_kills = 45;
  frame();
  EXPECT_EQ(g->phase, Phase::Warn);
  EXPECT_TRUE(g->enemies.empty()) << "the floor is cleared";
  EXPECT_EQ(g->kills, kills) << "clearing the floor kills nobody";
  EXPECT_TRUE(g->coins.empty());
  EXPECT_GE(g->parts.size(), 15u);
  EXPECT_NEAR(g->arena.w, 1000, 1e-9);
  EXPECT_NEAR(g->arena.center().x, g->p.pos.x, 1e-9);
  frames(115);  // 2.0 s of warning
  EXPECT_EQ(g->phase, Phase::Warn);
  frames(10);
  EXPECT_EQ(g->phase, Phase::Boss);
  EXPECT_EQ(g->bosses->id(), "rat_king");

  // The field boss falls (its fight is the bosses' own; a stand-in body here).
  auto boss = foe({0, 30}, 1);
  // The flag is what makes this death end the leg: without it, hurt would kill an ordinary foe and
  // the phase would stay at Boss.
  boss->boss = true;
  g->hurt(*boss, 5);
  EXPECT_EQ(g->phase, Phase::Down);
  EXPECT_EQ(g->bosses_down, 1);
  EXPECT_FALSE(g->drops.empty());
  frames(125);
  EXPECT_EQ(g->phase, Phase::Down);
  frames(12);
  EXPECT_EQ(g->phase, Phase::Hunt);
  EXPECT_EQ(g->leg, 1);
  EXPECT_EQ(g->leg_kills, 0);
  // The arena, 1000 wide around the player since the warning, is taken away before the next hunt.
  EXPECT_TRUE(g->arena.empty());
  EXPECT_EQ(g->state, State::PLAY);
}

TEST_F(Mission, TheFinalLegsBossWinsTheRunAfterThePause) {
  // Leg 1 is the last of the two in the fixture, so the same fall and pause lead to the end of the
  // run instead of another hunt. The pause is still running after 120 frames.
  g->leg = 1;
  g->phase = Phase::Boss;
  auto boss = foe({0, 30}, 1);
  boss->boss = true;
  g->hurt(*boss, 5);
  frames(120);
  EXPECT_EQ(g->state, State::PLAY);
  frames(20);
  EXPECT_EQ(g->state, State::OVER);
}

TEST_F(Mission, AStageWithoutLegsHuntsOnAndSaysSoOnce) {
  log::Capture cap;
  g->stage.legs.clear();
  // Far above any goal, to show that kills cannot start a boss phase when no leg is defined. Three
  // frames must log the complaint only once.
  g->leg_kills = 500;
  frames(3);
  EXPECT_EQ(g->phase, Phase::Hunt);
  EXPECT_EQ(cap.count("has no legs"), 1);
}

TEST_F(Mission, TwentyFourCoinsFlyAsTwentySixDropsAndShowOneTotal) {
  // Equal limits fix the number of coins at 24; a heart and a moonbell make up the 26 drops.
  g->boss_loot({20, 0}, 24, 24);
  EXPECT_EQ(g->drops.size(), 26u);
  std::set<const Num*> totals;
  std::size_t most = 0;
  for (int i = 0; i < 200; ++i) {
    frame();
    std::size_t now = 0;
    // Only the total carries the value 24, so it can be told from other numbers by value. The set
    // counts the totals over the whole flight, most counts those on screen at one time.
    for (const auto& n : g->nums)
      if (n->value == 24) {
        totals.insert(n.get());
        ++now;
      }
    most = std::max(most, now);
    if (!totals.empty()) {
      EXPECT_EQ(g->run_paws, 24) << "the total shows when the last coin lands";
    }
  }
  EXPECT_EQ(g->run_paws, 24);
  EXPECT_EQ(totals.size(), 1u);
  EXPECT_EQ(most, 1u);
}

TEST_F(Mission, AReversedLootRangeIsOrdered) {
  g->boss_loot({0, 0}, 5, 3);
  // The limits 5 and 3 are swapped into 3 to 5 coins; with the two fixed drops that makes 5 to 7.
  EXPECT_GE(g->drops.size(), 5u);
  EXPECT_LE(g->drops.size(), 7u);
}

TEST_F(Mission, AChestOpensStrictlyInsideItsReachAndAppliesItsItem) {
  auto chest = std::make_shared<Chest>();
  chest->item = ChestItem::from_json({{"effect", {{"type", "heal"}, {"amount", 30}}}});
  chest->pos = g->p.pos + Vec2{9, 0};
  g->chests.push_back(chest);
  g->p.hp = 10;
  frame();
  EXPECT_EQ(g->state, State::PLAY) << "9 px is not closer than 9";
  EXPECT_EQ(g->chests.size(), 1u);
  chest->pos = g->p.pos + Vec2{8.9, 0};
  frame();
  EXPECT_EQ(g->state, State::CHEST);
  // Touching the chest takes it off the floor and counts it, but its item is not applied until
  // finish_chest, when 30 health on top of 10 gives 40.
  EXPECT_TRUE(g->chests.empty());
  EXPECT_EQ(g->chests_opened, 1);
  EXPECT_EQ(g->opening, chest);
  frames(10);
  EXPECT_EQ(g->state, State::CHEST) << "the reveal holds the run";
  g->finish_chest();
  EXPECT_EQ(g->state, State::PLAY);
  EXPECT_FALSE(g->opening);
  EXPECT_DOUBLE_EQ(g->p.hp, 40);
  g->finish_chest();  // nothing being revealed: ignored
  EXPECT_DOUBLE_EQ(g->p.hp, 40);
}

TEST_F(Mission, ChestItemsTable) {
  struct Case {
    const char* type;
    int paws;
    bool rush;
  };
  for (const Case& c : {Case{"paw_coins", 15, false}, Case{"magnet_all", 0, true}, Case{"sparkle", 0, false}}) {
    g->paws.clear();
    g->coins.clear();
    auto gem = std::make_shared<Coin>();
    gem->pos = {300, 0};
    g->coins.push_back(gem);
    // Placed straight into the reveal, without a chest on the floor, so each item is applied
    // without playing the touch or the opening.
    g->opening = std::make_shared<Chest>();
    g->opening->item = ChestItem::from_json({{"effect", {{"type", c.type}}}});
    g->state = State::CHEST;
    g->finish_chest();
    EXPECT_EQ(g->state, State::PLAY) << c.type;
    EXPECT_EQ(static_cast<int>(g->paws.size()), c.paws) << c.type;
    // The coins land in a ring 14 to 34 px around the player and are already being pulled in.
    for (const auto& w : g->paws) {
      EXPECT_TRUE(w->pull);
      const double d = w->pos.distance_to(g->p.pos);
      EXPECT_GE(d, 14);
      EXPECT_LE(d, 34);
    }
    EXPECT_EQ(gem->rush > 0, c.rush) << c.type;
  }
}

// A range of 1 to 1 makes every restart exactly 1 s. The second chest comes within a second of the
// first; three more seconds add none, while the timer goes on restarting.
TEST_F(Mission, TheChestTimerRestartsButNoThirdChestComes) {
  (*g->chest_cfg)["spawn_every_seconds"] = {1, 1};
  (*g->chest_cfg)["rare_chance"] = 0;
  g->chest_timer = 0.01;
  frames(2);
  ASSERT_EQ(g->chests.size(), 1u);
  for (const auto& c : g->chests) {
    // At 60 px or more a new chest lies well outside the 9 px at which it opens, so it cannot open
    // by itself here.
    const double d = c->pos.distance_to(g->p.pos);
    EXPECT_GE(d, 60);
    EXPECT_LE(d, 110);
    EXPECT_FALSE(c->rare);
  }
  frames(60);
  EXPECT_EQ(g->chests.size(), 2u);
  frames(60 * 3);
  EXPECT_EQ(g->chests.size(), 2u);
  EXPECT_LE(g->chest_timer, 1.0);
  EXPECT_GT(g->chest_timer, 0.0);
}

TEST_F(Mission, AChestFarBehindIsLeftAndAPoolWithoutTheRarityGivesNone) {
  auto chest = std::make_shared<Chest>();
  // One pixel beyond one and a half times the longer side of the view, the distance at which a
  // chest is dropped.
  chest->pos = g->p.pos + Vec2{1.5 * std::max(g->view_size.x, g->view_size.y) + 1, 0};
  g->chests.push_back(chest);
  frame();
  EXPECT_TRUE(g->chests.empty());
  (*g->chest_cfg)["rare_chance"] = 1;
  (*g->chest_cfg)["items"] = {{{"rarity", "common"}, {"effect", {{"type", "heal"}}}}};
  // The chance of 1 always asks for a rare item, but the pool holds only a common one. No chest is
  // placed, rather than one with the wrong item or none.
  g->spawn_chest();
  EXPECT_TRUE(g->chests.empty());
}

}  // namespace
}  // namespace zint

namespace zint {
namespace {

// The hook does what a boss's fall does, loot and count included, but only in the boss phase with
// no boss standing. In the other cases it returns false and changes nothing checked here.
TEST_F(Mission, TheTestHookClearsOnlyABossLegWithoutABossOnTheField) {
  struct Case {
    Phase phase;
    bool boss_on_field;
    bool cleared;
  };
  for (const Case c : {Case{Phase::Hunt, false, false}, Case{Phase::Warn, false, false},
                       Case{Phase::Boss, true, false}, Case{Phase::Boss, false, true}}) {
    g->enemies.clear();
    // Loot from an earlier case would otherwise satisfy the check on the drops.
    g->drops.clear();
    g->phase = c.phase;
    g->bosses_down = 0;
    if (c.boss_on_field) foe({0, 30})->boss = true;
    EXPECT_EQ(g->clear_boss_leg(), c.cleared) << phase_name(c.phase);
    EXPECT_EQ(g->phase, c.cleared ? Phase::Down : c.phase);
    EXPECT_EQ(g->bosses_down, c.cleared ? 1 : 0);
    // The boss's loot: a heart, a moonbell and the boss row's paw coins.
    EXPECT_EQ(g->drops.size() >= 26u, c.cleared) << phase_name(c.phase);
  }
}

TEST_F(Mission, ABossThatCannotFightYetLeavesTheLegWaitingInTheBossPhase) {
  g->leg_kills = 45;
  frames(130);
  ASSERT_EQ(g->phase, Phase::Boss);
  // Time alone does not end the boss phase: ten seconds pass, the leg stays where it is and no
  // boss is counted.
  frames(600);
  EXPECT_EQ(g->phase, Phase::Boss);
  EXPECT_EQ(g->bosses_down, 0);
}

}  // namespace
}  // namespace zint

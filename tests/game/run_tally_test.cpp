// The balance tool's counts: damage taken split by hunts and boss fights,
// damage done credited to the weapon that did it, each weapon's share while
// owned, and the times levels came.
#include "game/run_tally.h"

#include "game/weapons.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;

class Tally : public RunTest {};

TEST_F(Tally, HealthLostCountsByPhaseAndAsAShareOfHealth) {
  g->tally = RunTally{};
  const double top = g->max_hp();
  g->p.hp = top;
  g->phase = Phase::Hunt;
  g->hurt_pip(10);
  g->p.inv = 0;
  g->phase = Phase::Boss;
  g->hurt_pip(20);
  g->p.inv = 0;
  // A blow beyond the health left counts only what there was.
  g->p.hp = 5;
  g->hurt_pip(50);
  EXPECT_DOUBLE_EQ(g->tally.hurt_hunt, 10);
  EXPECT_DOUBLE_EQ(g->tally.hurt_boss, 25);
  EXPECT_DOUBLE_EQ(g->tally.hurt_hunt_share, 10 / top);
  EXPECT_DOUBLE_EQ(g->tally.hurt_boss_share, 25 / top);
}

TEST_F(Tally, DamageGoesToTheWeaponThatDidItAndSharesCountWhileOwned) {
  g->tally = RunTally{};
  g->tally.took_weapon("bell");
  auto e = foe({100, 0}, 1000);
  {
    const TallySource as(g->tally, "bell");
    g->hurt(*e, 30);
  }
  g->tally.took_weapon("yarn");
  {
    const TallySource as(g->tally, "yarn");
    g->hurt(*e, 10);
    {
      const TallySource inner(g->tally, "hiss");
      g->hurt(*e, 5);
    }
    g->hurt(*e, 5);  // the outer name is back
  }
  g->hurt(*e, 10);  // no weapon named
  // Only what the foe had left counts: 950 more is not 1000.
  auto weak = foe({120, 0}, 4);
  {
    const TallySource as(g->tally, "bell");
    g->hurt(*weak, 100);
  }
  EXPECT_DOUBLE_EQ(g->tally.by_weapon["bell"], 34);
  EXPECT_DOUBLE_EQ(g->tally.by_weapon["yarn"], 15);
  EXPECT_DOUBLE_EQ(g->tally.by_weapon["hiss"], 5);
  EXPECT_DOUBLE_EQ(g->tally.by_weapon["other"], 10);
  const Json r = g->tally.report();
  EXPECT_DOUBLE_EQ(r["weapon_share"]["bell"].get<double>(), 34.0 / 64.0);
  // The yarn was taken after the bell's first 30: its share is of the 34 since.
  EXPECT_DOUBLE_EQ(r["weapon_share"]["yarn"].get<double>(), 15.0 / 34.0);
}

TEST_F(Tally, TheWeaponsCreditTheirOwnShots) {
  g->tally = RunTally{};
  g->equip = Json::object({{"bell", 1}});
  g->timers = Json::object({{"bell", 0.0}});
  foe({10, 0}, 1000);
  g->weapons->update(1.0 / 60);
  EXPECT_GT(g->tally.by_weapon["bell"], 0);
  EXPECT_EQ(g->tally.by_weapon.count("other"), 0u);
  EXPECT_TRUE(g->tally.source.empty());
}

TEST_F(Tally, LevelMarksKeepTheFirstTime) {
  RunTally t;
  t.reached(4, 10);
  t.reached(6, 20);  // a jump past 5 marks 5
  t.reached(10, 30);
  t.reached(10, 40);
  EXPECT_EQ(t.level_at[0], 20);
  EXPECT_EQ(t.level_at[1], 30);
  EXPECT_EQ(t.level_at[2], -1);
}

}  // namespace
}  // namespace zint

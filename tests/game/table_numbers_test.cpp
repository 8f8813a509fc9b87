// Table numbers no run can live with, put straight into the live tables (as
// a tuning change would before it is checked): each system that reads them
// stays defined. Built with the sanitizers, each case is the one number
// that once reached undefined behaviour.
#include <climits>
#include <cmath>
#include <string>

#include "game/autopilot.h"
#include "game/bosses/field_bosses.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;

class TableNumbers : public RunTest {
 public:
  void gem(int value) {
    auto c = g->pools.coins.make();
    c->pos = g->p.pos;
    c->value = value;
    c->hop = 0;
    g->coins.push_back(std::move(c));
  }
  void paw(int value) {
    auto w = g->pools.paws.make();
    w->pos = g->p.pos;
    w->value = value;
    w->hop = 0;
    g->paws.push_back(std::move(w));
  }
};

TEST_F(TableNumbers, GemsAndPawCoinsOfTheLargestValueAddUpWithoutWrapping) {
  gem(INT_MAX);
  gem(INT_MAX);
  paw(INT_MAX);
  paw(INT_MAX);
  frame();
  EXPECT_GE(g->xp, 0);
  EXPECT_GT(g->lv, 1);
  EXPECT_EQ(g->coin_total, INT_MAX);
  EXPECT_EQ(g->run_paws, INT_MAX);
}

TEST_F(TableNumbers, AnEliteShareOutsideOneCallsTheEliteAtTheLegsEnd) {
  for (const double share : {-1e308, 1e308}) {
    SCOPED_TRACE(share);
    (*g->waves)["elite"] = {{"enemy_id", "mouse"}, {"at_share", share}};
    g->elite_leg = -1;
    g->leg_kills = 0;
    frame();
    const bool early = share < 0;  // a share below 0 is 0: due at once
    EXPECT_EQ(g->elite_leg == g->leg, early);
  }
  g->leg_kills = g->legs()[static_cast<std::size_t>(g->leg)].kills;
  frame();
  EXPECT_EQ(g->elite_leg, g->leg);
}

TEST_F(TableNumbers, YarnWithTheLowestHitsStopsAtTheFirstFoe) {
  weapon("yarn")["levels"]["hits"] = Json::array({-1e308, INT_MIN});
  g->equip = {{"yarn", 1}};
  g->timers.clear();
  auto near = foe({40, 0});
  auto behind = foe({60, 0});
  frames(90);
  EXPECT_LT(near->hp, 1000);
  EXPECT_EQ(behind->hp, 1000);
}

TEST_F(TableNumbers, MaxHealthWithoutEndStaysANumberTheSummaryCanShow) {
  (*g->hero)["base_stats"]["max_health"] = 1e308;
  EXPECT_TRUE(std::isfinite(g->max_hp()));
  EXPECT_LE(g->max_hp(), 1e6);
  g->p.hp = 1e308;
  const std::string line = run_summary(*g);
  EXPECT_NE(line.find("health 2147483647/1000000"), std::string::npos) << line;
}

// The checked table (as remote tuning calls the check) gives a boss every
// weapon can bring down, whatever its row held.
TEST_F(TableNumbers, ABossOfHugeNumbersCanFallOnceItsTableIsChecked) {
  Json& bosses = *g->db->table("bosses");
  for (Json& row : bosses["bosses"])
    for (auto& [key, value] : row.items())
      if (value.is_number()) value = 1e308;
  g->db->check("bosses", "remote tuning");
  g->bosses->call("rat_king").start({.health = 10.0});
  auto e = g->bosses->fight()->e;
  ASSERT_TRUE(e);
  EXPECT_TRUE(std::isfinite(e->hp));
  EXPECT_LE(e->hp, 1e6);
  for (int i = 0; i < 100 && !e->dead; ++i) g->hurt(*e, 1e4);
  EXPECT_TRUE(e->dead);
}

// Two reaches within the table's range but far apart: the card's percentage
// stays a number instead of rounding an infinity.
TEST_F(TableNumbers, AReachCardFromATinyRadiusShowsABoundedPercentage) {
  Json& weapons = *g->db->table("weapons");
  for (Json& row : weapons["weapons"])
    if (row["id"] == "claw") row["levels"] = {{"radius", Json::array({1e-300, 1e5})}};
  g->equip["claw"] = 1;
  const LevelUpCard card = g->level_card(Offer{CardKind::Weapon, "claw", {}});
  bool shown = false;
  for (const StatRow& s : card.stats) shown |= s.label == "REACH" && s.to == "+1000000%";
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace zint

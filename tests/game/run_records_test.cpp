#include "game/run_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zint {
namespace {

TEST(RunRecords, NewRecordsTakeTheirDefaults) {
  const Player p;
  EXPECT_EQ(p.hp, 100.0);
  EXPECT_EQ(p.face, 1);
  EXPECT_EQ(p.dir, Vec2(1, 0));
  EXPECT_EQ(p.blink, 3.0);
  const Coin c;
  EXPECT_EQ(c.hop, 0.25);
  const Paw w;
  EXPECT_EQ(w.hop, 0.3);
  const Drop d;
  EXPECT_EQ(d.up, 12.0);
  EXPECT_EQ(d.pull, 1.0);
  const Toy t;
  EXPECT_EQ(t.face, 1);
  const Enemy e;
  EXPECT_TRUE(e.def && e.def->is_object());
  EXPECT_EQ(e.cs.kind, RoomKind::None);
  EXPECT_LT(e.cs.awake, 0.0);
}

TEST(RunRecords, TwoFoesOfOneTypeAreTwoEntriesInAHitSet) {
  auto a = std::make_shared<Enemy>();
  auto b = std::make_shared<Enemy>();
  a->type = b->type = "mouse";
  HitSet hit;
  EXPECT_TRUE(hit.insert(*a));
  EXPECT_FALSE(hit.contains(*b));
  EXPECT_TRUE(hit.insert(*b));
  EXPECT_FALSE(hit.insert(*a));
  EXPECT_EQ(hit.size(), 2u);
}

// A projectile keeps its hit set while the bodies it names are pruned or
// cleared away; a foe spawned afterwards (even into freed memory) is new to it.
TEST(RunRecords, HitSetIdentitySurvivesPruningAndTheFloorClear) {
  struct Case {
    const char* name;
    void (*drop)(RecordList<Enemy>&);
  };
  const Case cases[] = {
      {"pruning",
       [](RecordList<Enemy>& l) {
         l.erase(std::remove_if(l.begin(), l.end(), [](const auto& e) { return e->dead; }), l.end());
       }},
      {"floor clear", [](RecordList<Enemy>& l) { l.clear(); }},
  };
  for (const Case& c : cases) {
    RecordList<Enemy> enemies;
    for (int i = 0; i < 8; ++i) enemies.push_back(std::make_shared<Enemy>());
    auto shot = std::make_shared<Projectile>();
    for (const auto& e : enemies) {
      shot->hit.insert(*e);
      e->dead = true;
    }
    const std::shared_ptr<Enemy> kept = enemies[3];  // a weapon's target outlives the list entry
    c.drop(enemies);
    ASSERT_TRUE(enemies.empty()) << c.name;
    EXPECT_TRUE(shot->hit.contains(*kept)) << c.name;
    for (int i = 0; i < 8; ++i) enemies.push_back(std::make_shared<Enemy>());
    for (const auto& e : enemies) EXPECT_FALSE(shot->hit.contains(*e)) << c.name;
    EXPECT_EQ(shot->hit.size(), 8u) << c.name;
  }
}

// A body built as a copy of another (a split, a clone) is a second body: a
// shot that hit the first has not hit it.
TEST(RunRecords, ACopiedFoeIsANewBodyToHitSets) {
  auto a = std::make_shared<Enemy>();
  a->type = "mouse";
  HitSet hit;
  ASSERT_TRUE(hit.insert(*a));
  auto copy = std::make_shared<Enemy>(*a);
  EXPECT_EQ(copy->type, "mouse");
  EXPECT_FALSE(hit.contains(*copy));
  Enemy assigned;
  assigned = *a;
  EXPECT_FALSE(hit.contains(assigned));
  EXPECT_TRUE(hit.contains(*a));
  EXPECT_TRUE(hit.insert(*copy));
  EXPECT_EQ(hit.size(), 2u);
}

TEST(RunRecords, BoomerangHitSetIsPerPass) {
  auto e = std::make_shared<Enemy>();
  Boom boom;
  EXPECT_TRUE(boom.hit.insert(*e));
  boom.hit.clear();  // the way back is a new pass
  EXPECT_TRUE(boom.hit.insert(*e));
}

}  // namespace
}  // namespace zint

// Hero damage, foe steering, projectiles, pickups and pruning.
#include <cmath>

#include "game/bosses/field_bosses.h"
#include "game/sound.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using State = Game::State;
using testing::RunTest;

// The suite adds nothing to RunTest, which supplies the game g, its tree and the helpers foe(),
// weapon(), frame() and frames(). A foe made without a health argument starts with 1000 health, so
// hp below 1000 means that it was hit.
class Combat : public RunTest {};

TEST_F(Combat, HurtPipRoundsReducesAndRespectsInvulnerabilityAndState) {
  struct Case {
    const char* name;
    double damage;
    int armor;  // skill levels of 0.04 damage reduction each
    double inv;
    State state;
    double lost;
  };
  // Worked rows: 0.4 would round to nothing and is raised to 1. Armor 23 asks for 23 x 0.04 =
  // 0.92, is held at 0.75, and leaves 10 x 0.25 = 2.5, which rounds to 3. Armor 5 gives 0.2 and a
  // loss of 8.
  const Case cases[] = {
      {"never less than 1", 0.4, 0, 0, State::PLAY, 1},
      {"reduction capped at 0.75, halves away from zero", 10, 23, 0, State::PLAY, 3},
      {"no cap needed", 10, 5, 0, State::PLAY, 8},
      {"invulnerable", 10, 0, 0.1, State::PLAY, 0},
      {"level-up choice", 10, 0, 0, State::LEVEL, 0},
      {"chest reveal", 10, 0, 0, State::CHEST, 0},
      {"dying", 10, 0, 0, State::DYING, 0},
  };
  for (const Case& c : cases) {
    g->save["upgrades"] = {{"armor", c.armor}};
    // Health, invulnerability and state are set again for each row, because a hit that landed in
    // the row before left 0.6 of invulnerability, which would refuse this one.
    g->p.hp = 100;
    g->p.inv = c.inv;
    g->state = c.state;
    // No frame runs between the rows, so numbers pile up in the list and only the growth since
    // this count tells whether this hit showed one.
    const std::size_t nums = g->nums.size();
    g->hurt_pip(c.damage);
    EXPECT_DOUBLE_EQ(100 - g->p.hp, c.lost) << c.name;
    EXPECT_EQ(g->nums.size(), nums + (c.lost > 0 ? 1 : 0)) << c.name;
    if (c.lost > 0) {
      EXPECT_DOUBLE_EQ(g->p.inv, 0.6) << c.name;
    }
  }
}

// The first contact opens the invulnerability window and the second falls into it, so the loss is
// 7 and not 14.
TEST_F(Combat, TwoContactsInOneFrameHurtOnce) {
  foe({3, 0})->dmg = 7;
  foe({-3, 0})->dmg = 7;
  frame();
  EXPECT_DOUBLE_EQ(g->p.hp, g->max_hp() - 7);
}

TEST_F(Combat, AFrozenFoeStandsAndDoesNotHurtButItsTimersRun) {
  auto e = foe({3, 0});
  e->spd = 40;
  e->dmg = 9;
  // The freeze is ten times as long as the step, so the foe is frozen for the whole frame. With
  // speed 40 it would otherwise step 2 px, and at 3 px from the hero it would also deal its
  // damage.
  e->freeze = 0.5;
  e->orb_cd = e->flash = e->slow = 1.0;
  frame(0.05);
  EXPECT_EQ(e->pos, Vec2(3, 0));
  EXPECT_DOUBLE_EQ(g->p.hp, g->max_hp());
  EXPECT_NEAR(e->freeze, 0.45, 1e-12);
  EXPECT_NEAR(e->orb_cd, 0.95, 1e-12);
  EXPECT_NEAR(e->flash, 0.95, 1e-12);
  EXPECT_NEAR(e->slow, 0.95, 1e-12);
}

// Hero and both foes share one point, so the chase and the separation each have a direction of
// length zero. Dividing by that length would turn positions into NaN, which then spreads to
// whatever is computed from them.
TEST_F(Combat, AFoeOnTheHeroStaysFinite) {
  auto e = foe({0, 0});
  e->spd = 40;
  auto twin = foe({0, 0});  // and another exactly on it
  frame();
  EXPECT_TRUE(std::isfinite(e->pos.x) && std::isfinite(e->pos.y));
  EXPECT_EQ(e->pos, Vec2(0, 0));
  EXPECT_EQ(twin->pos, Vec2(0, 0));
}

TEST_F(Combat, SeparationMovesOnlyTheFoeWhoseTurnItIs) {
  // The hero stands far off so that contact with him plays no part in the two positions.
  g->p.pos = {0, 500};
  auto a = foe({100, 0});
  auto b = foe({104, 0});
  frame();
  // a moves half the overlap of 0.8 x (6 + 6) - 4 = 5.6, then b sees a there.
  EXPECT_NEAR(a->pos.x, 100 - 2.8, 1e-9);
  // Foes are handled in list order, and b works with the place a has already moved to: 104 - 97.2
  // = 6.8 apart, an overlap of 9.6 - 6.8 = 2.8, and half of it puts b at 105.4.
  EXPECT_NEAR(b->pos.x, 104 + (9.6 - 6.8) * 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(a->pos.y, 0);
}

TEST_F(Combat, FoesChaseAtHalfSpeedWhileSlowed) {
  g->p.pos = {0, 0};
  auto fast = foe({100, 0});
  auto slowed = foe({0, 100});
  fast->spd = slowed->spd = 30;
  slowed->slow = 1;
  frame(0.05);
  // A step of 30 x 0.05 = 1.5 px at full speed, and 0.75 px when slowed. The foes stand on
  // different axes, too far apart to push each other.
  EXPECT_NEAR(fast->pos.x, 100 - 1.5, 1e-9);
  EXPECT_NEAR(slowed->pos.y, 100 - 0.75, 1e-9);
}

TEST_F(Combat, TheLaserDotLuresFoesThatDoNotIgnoreIt) {
  g->equip["laser"] = 3;  // lure on at level 3
  auto dot = std::make_shared<Dot>();
  // Position and target are the same point, so the dot has nowhere to go and the foes' headings
  // can be told from one frame.
  dot->pos = dot->target = {60, 0};
  dot->re = dot->tk = 99;
  g->dots.push_back(dot);
  auto lured = foe({60, 40});
  auto deaf = foe({60, -40});
  lured->spd = deaf->spd = 30;
  deaf->ignores_lure = true;
  frame(0.05);
  EXPECT_LT(lured->pos.y, 40);  // toward the dot
  // The dot is straight in line with this foe, so x must not change. A foe after the hero would
  // lose x as well, as the deaf one does.
  EXPECT_NEAR(lured->pos.x, 60, 1e-9);
  EXPECT_LT(deaf->pos.x, 60);  // toward the hero
}

struct ShotCase {
  const char* name;
  ShotKind kind;
  // The meaning depends on the kind: for yarn and needle it is the number of foes the shot may
  // hit, for hair the bounces after the first hit, so hair with 2 hurts three.
  int hits;
  int foes_in_a_row;
  int frames;
  int hurt_after_first_frame;
  int hurt_in_all;
};

TEST_F(Combat, ProjectilesPierceOrBounceAsTheirKindSays) {
  const ShotCase cases[] = {
      {"yarn with 2 hits takes two stacked foes in one frame", ShotKind::Yarn, 2, 3, 30, 2, 2},
      {"needle with 1 hit is spent on the first", ShotKind::Needle, 1, 3, 30, 1, 1},
      {"hair with 2 bounces hits three, one a frame", ShotKind::Hair, 2, 4, 60, 1, 3},
      {"hair with 0 bounces hits one", ShotKind::Hair, 0, 3, 60, 1, 1},
  };
  for (const ShotCase& c : cases) {
    // Foes and shots of the case before are dropped, so that only this row's shot and foes take
    // part.
    g->enemies.clear();
    g->proj.clear();
    g->p.pos = {0, 500};
    std::vector<std::shared_ptr<Enemy>> row;
    // Hair gets foes 20 px apart, so each bounce has to travel to the next one. The other kinds
    // get all foes on one spot, where piercing shows within a single frame.
    for (int i = 0; i < c.foes_in_a_row; ++i)
      row.push_back(foe(c.kind == ShotKind::Hair ? Vec2{double(i) * 20, 0} : Vec2{0, 0}));
    auto pr = std::make_shared<Projectile>();
    pr->kind = c.kind;
    pr->pos = {0, 0};
    pr->vel = {60, 0};
    // One point of damage against 1000 health kills nobody, so every foe hit stays in the row and
    // can be counted by its lost health.
    pr->dmg = 1;
    pr->hits = c.hits;
    pr->t = 5;
    g->proj.push_back(pr);
    auto hurt = [&] {
      int n = 0;
      for (auto& e : row) n += e->hp < 1000;
      return n;
    };
    // The first frame is checked by itself, since the total alone could not tell a shot that
    // pierces two foes at once from one that needs a frame for each.
    frame();
    EXPECT_EQ(hurt(), c.hurt_after_first_frame) << c.name;
    frames(c.frames);
    EXPECT_EQ(hurt(), c.hurt_in_all) << c.name;
    EXPECT_TRUE(g->proj.empty()) << c.name << ": spent projectiles are pruned";
  }
}

TEST_F(Combat, HairEndsWhenNoUnhitFoeIsInBounceRange) {
  // The range is cut to 30 px in the weapon's own table, which leaves the second foe, 100 px away,
  // out of reach.
  weapon("hair")["tuning"]["bounce_range"] = 30;
  g->p.pos = {0, 500};
  auto near = foe({0, 0});
  auto far = foe({100, 0});
  auto pr = std::make_shared<Projectile>();
  pr->kind = ShotKind::Hair;
  pr->vel = {60, 0};
  pr->dmg = 1;
  // Five bounces are allowed, so the shot ends for want of a target and not because its count is
  // used up.
  pr->hits = 5;
  pr->t = 5;
  g->proj.push_back(pr);
  frame();
  EXPECT_LT(near->hp, 1000);
  EXPECT_EQ(far->hp, 1000);
  EXPECT_TRUE(g->proj.empty());
}

TEST_F(Combat, AKillLeavesAGemCountsAndIsPrunedThatFrame) {
  auto e = foe({50, 0}, 5);
  e->xp = 3;
  g->phase = Phase::Hunt;
  // The kill is booked inside hurt() itself: death flag, both kill counters, the gem and six
  // sparks are there before a frame has run.
  g->hurt(*e, 10);
  EXPECT_TRUE(e->dead);
  EXPECT_EQ(g->kills, 1);
  EXPECT_EQ(g->leg_kills, 1);
  ASSERT_EQ(g->coins.size(), 1u);
  EXPECT_EQ(g->coins[0]->value, 3);
  EXPECT_EQ(g->parts.size(), 6u);
  const std::size_t nums = g->nums.size();
  g->hurt(*e, 10);  // a dead body takes nothing
  EXPECT_EQ(g->nums.size(), nums);
  // The list lets go of the body in this frame, while e still keeps the record alive for the test.
  frame();
  EXPECT_TRUE(g->enemies.empty());
}

TEST_F(Combat, AnEliteLeavesARareChest) {
  auto e = foe({50, 0}, 1);
  e->chest = true;
  g->hurt(*e, 5);
  ASSERT_EQ(g->chests.size(), 1u);
  EXPECT_TRUE(g->chests[0]->rare);
  EXPECT_EQ(g->chests[0]->pos, Vec2(50, 0));
}

TEST_F(Combat, DamageBonusScalesHits) {
  g->save["upgrades"] = {{"attack", 2}};  // 0.05 a level
  auto e = foe({50, 0}, 100);
  g->hurt(*e, 10, {5, 0});
  // Two levels of 0.05 make 10 x 1.1 = 11 damage, so 100 falls to 89. The knock is passed on
  // unscaled.
  EXPECT_DOUBLE_EQ(e->hp, 89);
  EXPECT_EQ(e->knock, Vec2(5, 0));
  EXPECT_DOUBLE_EQ(e->flash, 0.09);
}

TEST_F(Combat, BlastHurtsBodiesWhoseEdgeIsInsideAndPushesThemAway) {
  // The distance is measured to the body's edge: 15 - 6 = 9 lies inside the radius of 10, while
  // 16.5 - 6 = 10.5 below lies outside.
  auto in = foe({15, 0}, 100, 6);
  auto edge_out = foe({0, 16.5}, 100, 6);
  g->blast({0, 0}, 10, 4, Color{}, 100);
  EXPECT_DOUBLE_EQ(in->hp, 96);
  EXPECT_NEAR(in->knock.x, 100, 1e-9);
  EXPECT_EQ(edge_out->hp, 100);
  EXPECT_EQ(g->rings.size(), 1u);
  EXPECT_EQ(g->parts.size(), 10u);
}

TEST_F(Combat, NearestSkipsTheDeadAndTheSkippedAndPrefersListOrder) {
  auto a = foe({10, 0});
  auto b = foe({-10, 0});
  auto c = foe({5, 0});
  c->dead = true;
  // The dead foe at 5 px is passed over, and of the two at 10 px the one listed first wins, so a
  // later foe must be strictly nearer to replace it.
  EXPECT_EQ(g->nearest({0, 0}), a);
  HitSet skip;
  skip.insert(*a);
  EXPECT_EQ(g->nearest({0, 0}, 1e9, &skip), b);
  EXPECT_EQ(g->nearest({0, 0}, 10), nullptr);  // strictly within
}

TEST_F(Combat, GemsAreCollectedInside8PxAndPulledInsideTheMagnet) {
  auto take = std::make_shared<Coin>();
  take->pos = {7.9, 0};
  take->value = 2;
  auto pull = std::make_shared<Coin>();
  pull->pos = {0, 20};
  pull->value = 1;
  auto lie = std::make_shared<Coin>();
  lie->pos = {0, 200};
  lie->value = 1;
  g->coins = {take, pull, lie};
  frame();
  // Both totals grow by the gem's value of 2, not by one for each gem taken.
  EXPECT_EQ(g->xp, 2);
  EXPECT_EQ(g->coin_total, 2);
  EXPECT_TRUE(take->got);
  EXPECT_TRUE(pull->pull);
  // A pulled gem only starts its way to the hero this frame and stays in the list.
  EXPECT_LT(pull->pos.y, 20);
  EXPECT_EQ(lie->pos, Vec2(0, 200));
  EXPECT_EQ(g->coins.size(), 2u);  // the taken one is pruned
}

// With a magnet of 3 px the gem at 6 px is outside the pull but inside the fixed reach of 8 px, so
// the reach must be tested apart from the magnet. The gem at 9 px is outside both.
TEST_F(Combat, AGemInside8PxIsTakenWhenTheMagnetIsSmaller) {
  (*g->hero)["base_stats"]["pickup_radius"] = 3;
  auto take = std::make_shared<Coin>();
  take->pos = {6, 0};
  take->value = 1;
  auto lie = std::make_shared<Coin>();
  lie->pos = {0, 9};
  lie->value = 1;
  g->coins = {take, lie};
  frame();
  EXPECT_TRUE(take->got);
  EXPECT_EQ(g->xp, 1);
  EXPECT_FALSE(lie->pull);  // outside both the magnet and the reach
  EXPECT_EQ(lie->pos, Vec2(0, 9));
}

TEST_F(Combat, AMagnetRushFliesEveryGemInWhateverItsDistance) {
  auto c = std::make_shared<Coin>();
  c->pos = {0, 1000};
  c->value = 1;
  c->rush = 320;
  g->coins = {c};
  frame(0.05);
  // The rush value works as a speed: 320 x 0.05 = 16 px in this step, from a distance no ordinary
  // pull covers.
  EXPECT_NEAR(c->pos.y, 1000 - 16, 1e-9);
}

TEST_F(Combat, PawCoinsAreBankedForTheRunAndLeaveTheList) {
  auto w = std::make_shared<Paw>();
  w->pos = {5, 0};
  w->value = 10;
  g->paws = {w};
  frame();
  EXPECT_EQ(g->run_paws, 10);
  EXPECT_TRUE(g->paws.empty());
}

TEST_F(Combat, PruningKeepsBossesAndRoomsBodiesAndDropsTheFarAndTheDead) {
  auto near = foe({100, 0});
  auto far = foe({5000, 0});
  auto boss = foe({5000, 0});
  boss->boss = true;
  auto dead = foe({10, 0});
  dead->dead = true;
  frame();
  // The boss stays at the very distance that removes the plain foe, the dead one goes although it
  // is near, and the survivors keep their order.
  EXPECT_EQ(g->enemies, (RecordList<Enemy>{near, boss}));

  // In a rooms stage a custom body is kept even 9000 px away, so near, boss and room_far make
  // three.
  g->stage.kind = "rooms";
  auto room_far = foe({9000, 0});
  room_far->custom = true;
  frame();
  EXPECT_EQ(g->enemies.size(), 3u);
}

TEST_F(Combat, EffectsAgeAndLeave) {
  g->add_ring({0, 0}, 10, 0.1, Color{});
  g->add_num({0, 0}, 5, 0.1, Color{});
  g->add_part({0, 0}, {10, 0}, 0.1, Color{});
  auto sw = std::make_shared<Swipe>();
  g->swipes.push_back(sw);
  frame(0.05);
  // The number climbs 0.9 px in 0.05 s, which is 18 px a second.
  EXPECT_NEAR(g->nums[0]->pos.y, -0.9, 1e-12);
  EXPECT_NEAR(g->parts[0]->vel.x, 9, 1e-12);  // 0.9 of itself once a frame
  EXPECT_EQ(g->swipes.size(), 1u);
  // Four steps make 0.2 s, well past the 0.1 s the ring, number and spark were given, so rounding
  // in the timers cannot decide the result.
  frame(0.05);
  frame(0.05);
  frame(0.05);
  EXPECT_TRUE(g->rings.empty());
  EXPECT_TRUE(g->nums.empty());
  EXPECT_TRUE(g->parts.empty());
  EXPECT_TRUE(g->swipes.empty());
}

TEST_F(Combat, SpentRecordsAreReused) {
  g->add_num({0, 0}, 5, 0.01, Color{});
  // A plain pointer is kept on purpose: a shared one would count as another holder, and the pool
  // would then not take the record back.
  Num* first = g->nums[0].get();
  frame();
  ASSERT_TRUE(g->nums.empty());
  g->add_num({1, 1}, 7, 1, Color{});
  EXPECT_EQ(g->nums[0].get(), first);
  EXPECT_EQ(g->nums[0]->value, 7);
  EXPECT_EQ(g->nums[0]->pos, Vec2(1, 1));
}

TEST_F(Combat, ARecordStillHeldElsewhereIsNotReused) {
  const std::size_t spare = g->pools.proj.spare();
  auto pr = std::make_shared<Projectile>();
  pr->t = 0;
  g->proj.push_back(pr);
  frame();
  ASSERT_TRUE(g->proj.empty());
  // The pool's stock is unchanged although the list dropped the shot. Reusing it would overwrite a
  // record that pr still points to.
  EXPECT_EQ(g->pools.proj.spare(), spare);  // the test still holds it
}

// The edge pointers tell chests and paws apart by their keys: a reused record
// must not pass for the taken one whose pointer may still be fading.
TEST_F(Combat, AReusedRecordTakesAKeyOfItsOwn) {
  RecordPool<Paw> paws;
  RecordList<Paw> list{paws.make()};
  const Paw* first = list[0].get();
  const std::uint64_t key = list[0]->id.value();
  // A changed value shows later that the pool hands out the record with its fields at their
  // defaults, not as they were left.
  list[0]->value = 9;
  paws.drop_if(list, [](const Paw&) { return true; });
  const auto again = paws.make();
  EXPECT_EQ(again.get(), first);
  // The address is the same but the key is new, so code that remembers a record must compare keys
  // and not pointers.
  EXPECT_NE(again->id.value(), key);
  EXPECT_EQ(again->value, 0);
}

TEST_F(Combat, AChestSpawnsFromThePoolWithAFreshItem) {
  g->spawn_chest();
  ASSERT_EQ(g->chests.size(), 1u);
  const Chest* first = g->chests[0].get();
  const std::uint64_t key = first->id.value();
  g->p.pos = {1e6, 0};  // far from the chest: it is dropped into the pool
  frame();
  ASSERT_TRUE(g->chests.empty());
  g->p.pos = {0, 0};
  g->spawn_chest();
  ASSERT_EQ(g->chests.size(), 1u);
  EXPECT_NE(g->chests[0]->id.value(), key);
  // Its item is the drawn row, whole, as a fresh chest reads it.
  const ChestItem& item = g->chests[0]->item;
  const Json* row = nullptr;
  for (const Json& it : jr::array(*g->chest_cfg, "items"))
    if (jr::str(it, "name", "") == item.name) row = &it;
  // The row must be found before it is read below. Comparing with an item built anew from it shows
  // that nothing of the earlier chest's item is left.
  ASSERT_NE(row, nullptr);
  const ChestItem fresh = ChestItem::from_json(*row);
  EXPECT_EQ(item.rarity, fresh.rarity);
  EXPECT_EQ(item.effect, fresh.effect);
  EXPECT_EQ(item.amount, fresh.amount);
  EXPECT_EQ(item.icon, fresh.icon);
  EXPECT_EQ(item.description, fresh.description);
}

TEST_F(Combat, HeroMovesAtItsSpeedAndStaysInTheArena) {
  g->arena = Rect{-50, -50, 100, 100};
  g->p.pos = {45, 0};
  tree->frame(0.05, std::vector<InputEvent>{InputEvent::key_down(Key::D)});
  // The arena ends at x = 50, and 50 - 8 = 42. The hero begins beyond that at 45, so he is set
  // back although he walks right.
  EXPECT_DOUBLE_EQ(g->p.pos.x, 42);  // clamped 8 px inside
  EXPECT_TRUE(g->p.moving);
  EXPECT_EQ(g->p.dir, Vec2(1, 0));
  // An empty rectangle means no arena, so the walk is not clamped. D is still held from the
  // earlier event, so the next frame moves him without new input.
  g->arena = Rect{};
  g->p.pos = {0, 0};
  frame(0.05);
  const double speed = jr::num(jr::object(*g->hero, "base_stats"), "move_speed", 0);
  EXPECT_NEAR(g->p.pos.x, speed * 0.05, 1e-9);
}

TEST_F(Combat, BossLootLandsAndIsCollected) {
  // The loot is a heart, a moonbell and three more drops, and the whole lot raises the run's paws
  // by 3.
  g->boss_loot({30, 0}, 3, 3);
  ASSERT_EQ(g->drops.size(), 5u);
  EXPECT_EQ(g->drops[0]->kind, DropKind::Heart);
  EXPECT_EQ(g->drops[1]->kind, DropKind::Moonbell);
  frames(150);
  EXPECT_TRUE(g->drops.empty());
  EXPECT_EQ(g->run_paws, 3);
}

// Three records of a list, the middle one running out this frame: after the
// frame the list holds the first and the last, the same records in the same
// order, whichever system ages that list.
template <class T, class Spend>
void expect_middle_pruned(RunTest& t, RecordList<T>& list, const char* name, Spend spend) {
  // The list still holds the two survivors of an earlier frame or records of its own, which would
  // upset the count of three.
  list.clear();
  for (int i = 0; i < 3; ++i) {
    auto r = std::make_shared<T>();
    spend(*r, i == 1);
    list.push_back(r);
  }
  // Shared copies keep both records alive, so an equal pointer afterwards means the same record
  // and not a recycled one at its address.
  const std::shared_ptr<T> first = list[0], last = list[2];
  t.frame();
  // A failed assertion leaves only this helper, so the caller still goes on to the other lists.
  ASSERT_EQ(list.size(), 2u) << name;
  EXPECT_EQ(list[0], first) << name;
  EXPECT_EQ(list[1], last) << name;
}

TEST_F(Combat, EveryListLosesWhatRanOutThisFrameAndKeepsTheRestInOrder) {
  const Vec2 far{400, 400};  // out of every magnet and reach
  // The middle record gets 1e-4 s, less than a frame, and its neighbours 5 s, so exactly one runs
  // out.
  expect_middle_pruned(*this, g->zaps, "zaps", [](Zap& z, bool out) { z.t = out ? 1e-4 : 5; });
  expect_middle_pruned(*this, g->prints, "prints", [](Print& p, bool out) { p.t = out ? 1e-4 : 5, p.tk = 99; });
  expect_middle_pruned(*this, g->clouds, "clouds", [&](Cloud& c, bool out) { c.t = out ? 1e-4 : 5, c.pos = far; });
  // Rings count up to their life instead of down to zero, so the spent one starts just under 1.
  expect_middle_pruned(*this, g->rings, "rings", [](Ring& r, bool out) { r.life = 1, r.t = out ? 1 - 1e-4 : 0; });
  expect_middle_pruned(*this, g->nums, "numbers", [](Num& n, bool out) { n.t = out ? 1e-4 : 5; });
  expect_middle_pruned(*this, g->parts, "sparks", [](Particle& q, bool out) { q.t = out ? 1e-4 : 5; });
  // Gems and paw coins leave by being taken, not by a timer, so the flag is set directly.
  expect_middle_pruned(*this, g->coins, "gems", [&](Coin& c, bool out) { c.got = out, c.pos = far; });
  expect_middle_pruned(*this, g->paws, "paw coins", [&](Paw& w, bool out) { w.got = out, w.pos = far; });
  expect_middle_pruned(*this, g->proj, "shots", [&](Projectile& q, bool out) { q.t = out ? 1e-4 : 5, q.pos = far; });
}

// Loot taken this frame is still listed until the frame's pruning: the paw
// coins' sum must show when the last paw coin lands, not a frame later.
TEST_F(Combat, TheLootPawSumShowsTheFrameTheLastPawCoinLands) {
  auto d = std::make_shared<Drop>();
  d->kind = DropKind::Paw;
  // The drop is 1e-4 s short of landing, so it lands in the next frame. Payment, the shown sum and
  // the pruning must all happen in that one frame.
  d->t = d->pull + 0.32 - 1e-4;
  g->drops.push_back(d);
  const int paws = g->run_paws;
  frame();
  EXPECT_EQ(g->run_paws, paws + 1);
  EXPECT_EQ(g->drop_paws, 0) << "the sum was shown and cleared";
  EXPECT_TRUE(g->drops.empty());
  ASSERT_FALSE(g->nums.empty());
  EXPECT_EQ(g->nums.back()->value, 1);
}

}  // namespace
}  // namespace zint

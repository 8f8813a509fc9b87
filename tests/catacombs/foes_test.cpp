// Room foes: placement and the cap, health and scaling, waves, waking,
// freeze, contact, shots and the clear test.
#include <gtest/gtest.h>

#include "data/game_database.h"
#include "online/tuning.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

// Tests set the live tuning, build one room with room(), then read its foes back. The tuning calls
// come before room() wherever a value is used at placement, such as health, since a foe already
// standing keeps what it was given.
class FoesTest : public RoomsTest {
 public:
  // The live tuning of the packaged rooms stage, for an edit: the tables'
  // revision moves, as every edit from outside moves it.
  Json& tune() {
    // The revision moves before the caller writes, because the write goes through the returned
    // reference after this method ends. The tests run no frame between the two, so the next reader
    // finds both the new revision and the new value.
    g->db->changed();
    Json* t = GameDatabase::live_room_foes(*g->stages_cfg);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Names rooms n and n + 1 but gives a layout for n only, so a test starts in n and still has a
  // next room. Each call loads fresh stage data, so fetch room_foes() again afterwards.
  Catacombs& room(Json layout, int n = 1) {
    Json d = base();
    d["ROOMS"] = {n, n + 1};
    d["LAYOUTS"] = {{std::to_string(n), std::move(layout)}};
    return use(d, n);
  }
  Foes& foes() { return g->cat->foes; }
  void SetUp() override {
    RoomsTest::SetUp();
    // This must follow the base SetUp, because tune() reads through g. With touch at 0, a hero
    // placed close to a foe loses no health by contact and the other tests can measure one effect
    // alone.
    tune()["touch"] = 0;  // each test turns on what it looks at
  }
};

std::vector<int> counts(const std::vector<FoeGroup>& groups) {
  std::vector<int> out;
  for (const FoeGroup& g : groups) out.push_back(g.count);
  return out;
}

TEST_F(FoesTest, TheRoomCapTakesFromTheLargestCountedGroupEarliestFirst) {
  auto group = [](const char* kind, int n) { return FoeGroup{kind, {128, 200}, n}; };
  struct Case {
    std::vector<FoeGroup> groups;
    int cap;
    std::vector<int> want;
  };
  // In the first case 7 foes are 2 over the cap: 4 drops to 3, then the tie at 3 takes from the
  // earlier group, giving 2 and 3. In the third only urn and rat_m count, 6 against 4, so each
  // loses one. A group keeps at least one foe, so the last case stays over its cap.
  const Case cases[] = {
      {{group("imp", 4), group("moth", 3)}, 5, {2, 3}},
      {{group("imp", 4), group("moth", 3)}, 0, {4, 3}},  // 0: no cap
      // Plain critters and boss kinds are not counted, mean ones are.
      {{group("rat", 6), group("urn", 3), group("widow", 1), group("rat_m", 3)}, 4, {6, 2, 1, 2}},
      {{group("imp", 1), group("moth", 1), group("shade", 1)}, 2, {1, 1, 1}},  // none above 1 left
  };
  for (const Case& k : cases) EXPECT_EQ(counts(Foes::capped(k.groups, k.cap)), k.want) << k.cap;
}

TEST_F(FoesTest, GroupsAreRingsAroundTheirCentreTurnedByTheirId) {
  room({{"foes", {{"imp", 128, 200, 2}, {"moth", 100, 300}}}});
  const auto f = room_foes();
  ASSERT_EQ(f.size(), 3u);
  // Two imps 12 and 20 px out at angles 0 and pi (id 0); the lone moth at its centre.
  EXPECT_NEAR(f[0]->cs.f.x, 140, 1e-9);
  EXPECT_NEAR(f[0]->cs.f.y, 200, 1e-9);
  EXPECT_NEAR(f[1]->cs.f.x, 108, 1e-9);
  EXPECT_EQ(f[2]->cs.f, Vec2(100, 300));
  EXPECT_EQ(f[2]->cs.group, 1);
  // The two positions describe one place a fixed offset apart, so code that moves a foe has to
  // keep both in step.
  EXPECT_EQ(f[0]->pos, f[0]->cs.f - Foes::BODY);
  EXPECT_TRUE(f[0]->cs.asleep());
  EXPECT_FALSE(f[0]->chest) << "a room elite never carries the crypt's chest";
}

TEST_F(FoesTest, HealthScalesWithTheRoomAndEliteHits) {
  struct Case {
    const char* kind;
    int room;
    bool elite;
    double hp;
  };
  const Case cases[] = {
      {"imp", 12, false, 3 * 15 * 1.66},  // 74.7
      {"imp", 1, false, 45},
      {"urn", 1, true, 12 * 15},  // 4 hits x ELITE_HP 3
      {"rat", 1, false, 15},
  };
  for (const Case& k : cases) {
    // Puts the mean threshold beyond the rooms used here, so the rat is measured as a plain
    // critter at one hit of 15.
    tune()["mean_from_room"] = 999;
    room({{"foes", {{k.kind, 128, 200, 1, {{"elite", k.elite}}}}}}, k.room);
    ASSERT_EQ(room_foes().size(), 1u) << k.kind;
    EXPECT_NEAR(room_foes()[0]->hp, k.hp, 1e-9) << k.kind << " in room " << k.room;
  }
  tune()["health"] = -5;
  room({{"foes", {{"imp", 128, 200, 1}}}});
  EXPECT_EQ(room_foes()[0]->hp, 1) << "tuning never places a foe with no health";
}

TEST_F(FoesTest, RoomsPast100ScaleByTheirFloorAndPlainCrittersTurnMean) {
  EXPECT_EQ(Foes::room_n(12), 12);
  // From 100 on, the last digit is dropped: 205 / 10 gives 20.
  EXPECT_EQ(Foes::room_n(205), 20);
  Json d = base();
  d["LAYOUTS"] = {{"205", {{"rows", 5}}}};
  EXPECT_TRUE(CatacombData::from_json(d, "fixture").layouts.empty()) << "room numbers stay within 1 to 99";
  // Rooms 25 and 19 stand on either side of this threshold, so the same rat entry comes out mean
  // in the first and plain in the second.
  tune()["mean_from_room"] = 20;
  room({{"foes", {{"rat", 128, 200, 1}, {"ghost", 128, 300, 1}}}}, 25);
  const auto f = room_foes();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]->cs.kind, RoomKind::RatMean);
  EXPECT_EQ(f[1]->cs.kind, RoomKind::GhostMean);
  EXPECT_TRUE(f[0]->cs.asleep()) << "a mean critter sleeps until woken";
  room({{"foes", {{"rat", 128, 200, 1}}}}, 19);
  EXPECT_EQ(room_foes()[0]->cs.kind, RoomKind::Rat);
  EXPECT_FALSE(room_foes()[0]->cs.asleep());
}

TEST_F(FoesTest, AGroupWakesTogetherWhenTheHeroComesNearOrOneIsHit) {
  room({{"foes", {{"imp", 128, 150, 2}, {"moth", 128, 420, 1}}}});
  // The hero is 40 px from the moth and about 310 px from the imps, so only one of the two groups
  // is in waking range.
  put_feet({128, 460});
  frame();
  const auto f = room_foes();
  EXPECT_TRUE(f[0]->cs.asleep());
  EXPECT_FALSE(f[2]->cs.asleep()) << "the moth is within 150 px";
  // No frame runs after this hit, so the waking of the other imp, and its stamp of the current
  // time, must happen inside the hit itself.
  g->hurt(*f[1], 1);
  EXPECT_FALSE(f[0]->cs.asleep()) << "a hit wakes its whole group";
  EXPECT_EQ(f[0]->cs.awake, c().t);
}

TEST_F(FoesTest, LaterWavesWaitForTheirOwnWaveThenTheGapAndFormFirst) {
  Json layout = {{"foes", {{"rat", 60, 150, 1}}},
                 {"waves", {{{"imp", 128, 200, 1}}, Json::array(), {{"moth", 128, 250, 2}}}}};
  room(layout);
  // Keeps the hero from being hurt during the long waits below.
  g->p.inv = 1e9;
  auto wave_foes = [&](int w) {
    int n = 0;
    for (Enemy* e : room_foes()) n += e->cs.wave == w ? 1 : 0;
    return n;
  };
  EXPECT_EQ(wave_foes(0), 1);
  // About 3.3 seconds, well over the 1.2 second gap, so only the living wave 0 imp can be holding
  // the next wave back.
  frames(200);
  EXPECT_EQ(foes().wave, 0) << "the wave waits for its own foes only, not the rat";
  for (Enemy* e : room_foes())
    if (e->cs.wave == 0) g->hurt(*e, 1e9);
  frame();
  const double dead_at = c().t;
  // The empty wave 1 comes after one gap, wave 2 after the next.
  ASSERT_TRUE(until([&] { return foes().wave == 2; }));
  EXPECT_NEAR(c().t - dead_at, 2 * 1.2, 3.0 / 60);
  const auto f = room_foes();
  ASSERT_EQ(wave_foes(2), 2);
  Enemy* m = f.back();
  // Groups of later waves are numbered from 50 in steps of 10 per wave, here 70, apart from the
  // small list positions that number the opening groups.
  EXPECT_EQ(m->cs.group, 50 + 2 * 10);
  EXPECT_FALSE(m->cs.asleep());
  EXPECT_TRUE(foes().forming(*m));
  const Vec2 at = m->cs.f;
  frames(30);
  EXPECT_EQ(m->cs.f, at) << "a forming foe does nothing";
  EXPECT_FALSE(c().clear_at >= 0);
  kill_room();
  frames(2);
  EXPECT_GE(c().clear_at, 0) << "the last wave reached and no foe left";
}

TEST_F(FoesTest, ALaterWaveFoeOnABlockedSpotMovesToTheNearestFreeOne) {
  // The block covers x 100 to 156 and y 180 to 220, with the urn's spot in its middle. The opening
  // list and wave 0 are empty, so the urn arrives by the later-wave path.
  room({{"foes", Json::array()},
        {"blocks", {{100, 180, 56, 40}}},
        {"waves", {Json::array(), {{"urn", 128, 200, 1}}}}});
  ASSERT_TRUE(until([&] { return !room_foes().empty(); }));
  const RoomFoe& s = room_foes()[0]->cs;
  EXPECT_FALSE(c().blocked(1, s.f - c().origin, 8, false));
  // Home moves along with the foe; otherwise it would still name the blocked spot.
  EXPECT_EQ(s.home, s.f);
  EXPECT_LE(s.f.distance_to({128, 200}), 80);
}

TEST_F(FoesTest, AFreezeHoldsEveryStartedPhaseAndLeavesOffMarks) {
  room({{"foes", {{"imp", 128, 300, 1}}}});
  g->p.inv = 1e9;
  Enemy& e = *room_foes()[0];
  put_feet({128, 420});
  ASSERT_TRUE(until([&] { return e.cs.aim_at >= 0; }));
  const double aim = e.cs.aim_at;
  e.freeze = 1.5;
  // Ninety frames are the whole 1.5 second freeze. A phase that has started is pushed on by that
  // time, while OFF and LONG_AGO are marks and not times: shifted, they would no longer compare
  // equal to themselves.
  frames(90);
  EXPECT_NEAR(e.cs.aim_at, aim + 1.5, 1e-9) << "the started aim keeps its time left";
  EXPECT_EQ(e.cs.wind_at, RoomFoe::OFF);
  EXPECT_EQ(e.cs.throw_at, RoomFoe::LONG_AGO);
  EXPECT_TRUE(foes().bolts.empty());
  ASSERT_TRUE(until([&] { return !foes().bolts.empty(); }));
  // Within two frames: the one the freeze's last sliver holds, the one the shot is seen after.
  EXPECT_NEAR(c().t - (aim + 1.5), c().data.tunes.imp.aim, 2.5 / 60);
}

TEST_F(FoesTest, ContactHurtsOnlyWhileTouchIsOnAndWakesTheGroup) {
  for (double touch : {0.0, 2.0}) {
    tune()["touch"] = touch;
    room({{"foes", {{"urn", 128, 300, 1, {{"fixed", true}}}}}});
    Enemy& e = *room_foes()[0];
    put_feet({128, 300});
    const double hp = g->p.hp;
    // A single frame allows a single hit, so the loss can be compared exactly with the urn's
    // damage times the touch factor, rounded.
    frame();
    EXPECT_EQ(g->p.hp<hp, touch> 0) << "touch " << touch;
    EXPECT_FALSE(e.cs.asleep());
    if (touch > 0) {
      EXPECT_EQ(hp - g->p.hp, std::round(c().data.tunes.urn.damage * 2));
    }
  }
}

TEST_F(FoesTest, AShotOnAWallIsDodgedAndOneOnTheHeroHurts) {
  room(Json::object());
  Foes& f = foes();
  f.bolts.push_back({{60, 300}, {-200, 0}, c().t, Foes::Bolt::Kind::Fire, 5, false});
  f.bolts.push_back({feet() - Vec2(0, 4) + Vec2(20, 0), {-300, 0}, c().t, Foes::Bolt::Kind::Fire, 5, false});
  const double hp = g->p.hp;
  // In ten frames the first shot flies about 33 px left from x 60 into the side wall, and the
  // second covers 50 px, enough to cross the 20 px to the hero. Its damage of 5 is taken as given.
  frames(10);
  EXPECT_TRUE(f.dodged);
  EXPECT_TRUE(f.bolts.empty());
  EXPECT_EQ(hp - g->p.hp, 5);
}

TEST_F(FoesTest, AnOrbCurlsAfterTheHeroUntilItsLifeEnds) {
  room(Json::object());
  put_feet({128, 400});
  Foes& f = foes();
  // Leaving sideways, past the hero: it turns back toward it.
  f.bolts.push_back({{80, 250}, {68, 0}, c().t, Foes::Bolt::Kind::Orb, 5, false});
  frames(30);
  ASSERT_EQ(f.bolts.size(), 1u);
  EXPECT_GT(f.bolts[0].v.y, 0);
  // Homing turns the velocity without changing its length, so the orb keeps its speed of 68.
  EXPECT_NEAR(f.bolts[0].v.length(), 68, 1e-9);
  g->p.inv = 1e9;
  frames(200);
  EXPECT_TRUE(f.bolts.empty());
}

TEST_F(FoesTest, KillsCountForTheRoomAndFoesLeaveRemains) {
  room({{"foes", {{"imp", 128, 200, 1}, {"rat", 128, 300, 1}}}});
  kill_room();
  EXPECT_EQ(c().room_kills, 2);
  ASSERT_EQ(foes().corpses.size(), 1u) << "critters leave no remains";
  EXPECT_EQ(foes().corpses[0].kind, RoomKind::Imp);
  // The result is not checked here; the next line reports remains that outlast the 300 frames.
  until([&] { return foes().corpses.empty(); }, 300);
  EXPECT_TRUE(foes().corpses.empty());
}

TEST_F(FoesTest, ABossRoomWithAMinionAliveStaysShut) {
  room({{"boss", "widow"}, {"foes", {{"widow", 128, 200}}}});
  auto minion = std::make_shared<Enemy>();
  minion->custom = true;
  minion->hp = 10;
  minion->cs.minion = true;
  minion->cs.room = 1;
  g->enemies.push_back(minion);
  // The boss's fall is set by hand, its foe dead and its down record filled, which leaves the
  // minion as the one thing keeping the room shut through the 150 frames.
  c().boss.main->dead = true;
  c().boss.down = Boss::Down{Boss::Kind::Widow, {}, -1, c().t, false};
  frames(150);
  EXPECT_LT(c().clear_at, 0);
  g->hurt(*minion, 1e9);
  frames(2);
  EXPECT_GE(c().clear_at, 0);
}

TEST_F(FoesTest, PlacingTheNextRoomDropsOtherRoomsFoesButKeepsBossParts) {
  room({{"foes", {{"imp", 128, 200, 1}}}});
  auto stale = std::make_shared<Enemy>();
  stale->custom = true;
  stale->cs.room = 7;
  // Copied from the stale foe, so the boss flag is the only difference that can decide which of
  // them stays.
  auto part = std::make_shared<Enemy>(*stale);
  part->cs.boss = true;
  g->enemies.push_back(stale);
  g->enemies.push_back(part);
  foes().spawn_room(2, c().next->origin);
  EXPECT_EQ(std::count(g->enemies.begin(), g->enemies.end(), stale), 0);
  EXPECT_EQ(std::count(g->enemies.begin(), g->enemies.end(), part), 1);
  EXPECT_EQ(room_foes().size(), 1u) << "the current room's imp stays";
}

TEST_F(FoesTest, PipDamageAndTheAttackRateFollowTheLiveTuning) {
  room(Json::object(), 11);
  tune()["damage"] = 2;
  tune()["room_damage"] = 0.1;
  tune()["attack_speed"] = 0.01;
  // The new values take effect on a frame. In room 11, ten past the first, 5 becomes 5 x 2 x 2 =
  // 20, and the attack speed of 0.01 is raised to the floor of 0.1.
  frame();
  EXPECT_NEAR(foes().pip_dmg(5), 5 * 2 * (1 + 0.1 * 10), 1e-9);
  EXPECT_EQ(foes().rate(), 0.1);
}

// Remote tuning and the developer panel edit through Tuning: each edit moves
// the tables' revision, the next frame reads the new values and the next foe
// placed takes them, while the foes already placed keep their health.
TEST_F(FoesTest, AnEditThroughTuningReachesTheNextFrameAndTheNextFoe) {
  ASSERT_NE(g->tuning, nullptr);
  room({{"foes", {{"imp", 128, 200, 1}}}});
  frame();
  const double before = room_foes().at(0)->hp;
  const std::uint64_t rev = g->db->revision();
  g->tuning->set_foe("damage", 3);
  g->tuning->set_foe("health", 2);
  EXPECT_GT(g->db->revision(), rev);
  frame();
  // Room 1 adds no room factor, so the tripled damage turns 5 into exactly 15.
  EXPECT_NEAR(foes().pip_dmg(5), 15, 1e-9);
  EXPECT_EQ(room_foes().at(0)->hp, before) << "a placed foe keeps what it was given";
  room({{"foes", {{"imp", 128, 200, 1}}}});
  EXPECT_NEAR(room_foes().at(0)->hp, before * 2, 1e-9);
}

}  // namespace
}  // namespace zint::testing

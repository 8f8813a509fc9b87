// The room sequence: order, entering and clearing, the gate and the hall
// walk, hints, the camera, the counters and checkpoint restarts.
#include <gtest/gtest.h>

#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

using Sequence = RoomsTest;

Json with_rooms(Json rooms) {
  Json d = RoomsTest::base();
  d["ROOMS"] = std::move(rooms);
  return d;
}

TEST_F(Sequence, TheNextRoomFollowsThePlayOrderAndWraps) {
  struct Case {
    Json rooms;
    int from, next;
  };
  const Case cases[] = {
      {{1, 2, 3}, 1, 2}, {{1, 2, 3}, 3, 1},  // the last wraps to the first
      {{1, 2, 3}, 7, 1},                     // a room not in the order gives the first
      {{4, 9, 2}, 9, 2}, {{5}, 5, 5},        // compared as numbers, not places
      {Json::array(), 1, 0},                 // no order: no room above
  };
  for (const Case& k : cases) {
    Catacombs& cat = use(with_rooms(k.rooms));
    EXPECT_EQ(cat.next_room_of(k.from), k.next) << k.rooms.dump() << " " << k.from;
  }
  use(with_rooms(Json::array()));
  EXPECT_FALSE(c().next.has_value());
  EXPECT_TRUE(c().is_last(3) == false);
}

TEST_F(Sequence, FloorsThemesAndShownNumbers) {
  Json d = base();
  d["FLOOR_THEME"] = {{"2", {{"glow", "#ffffff"}}}};
  d["LAYOUTS"] = {{"12", {{"shown", 40}}}, {"5", {{"angel", true}}}};
  Catacombs& cat = use(d);
  EXPECT_EQ(Catacombs::floor_of(1), 1);
  EXPECT_EQ(Catacombs::floor_of(10), 1);
  EXPECT_EQ(Catacombs::floor_of(11), 2);
  EXPECT_EQ(Catacombs::floor_of(205), 2);
  EXPECT_EQ(cat.theme_of(12), "2");
  EXPECT_EQ(cat.theme_of(21), "1");  // a floor without a theme of its own
  EXPECT_EQ(cat.theme_of(5), "angel");
  EXPECT_EQ(cat.shown(12), 40);
  EXPECT_EQ(cat.shown(13), 13);
}

TEST_F(Sequence, AnEmptyRoomClearsAtOnceAndItsGateOpensAfterItsWait) {
  Catacombs& cat = use(base());
  frame();
  EXPECT_GE(cat.clear_at, 0.0);
  EXPECT_EQ(cat.door_open, 0.0);
  ASSERT_TRUE(until([&] { return cat.door_open >= 1; }));
  EXPECT_NEAR(cat.t - cat.clear_at, 0.65, 1.5 / 60);
}

TEST_F(Sequence, TheStarsRoomValueIsTheShownNumber) {
  Json d = base();
  d["LAYOUTS"] = {{"2", {{"shown", 7}}}};
  g->stage.stars = {StarDef{"room", 5, "Reach room 5", "ROOM 5"}};
  use(d, 2);
  EXPECT_EQ(g->star_value(0), 7);
}

// Walks the hero up through the open gate of the current room.
void walk_out(RoomsTest& t) {
  Catacombs& cat = t.c();
  ASSERT_TRUE(t.until([&] { return cat.door_open >= 1; }));
  const int from = cat.room;
  t.put_feet({128, cat.data.WALL_TOP - 7});
  ASSERT_TRUE(t.until([&] { return cat.room != from; }));
}

TEST_F(Sequence, TheWayOutWalksTheHallIntoTheRoomAbove) {
  Catacombs& cat = use(base());
  const Vec2 up = cat.next->origin;
  EXPECT_EQ(up, Vec2(0, -96 - 512));
  walk_out(*this);
  EXPECT_EQ(cat.room, 2);
  EXPECT_EQ(cat.origin, up);
  EXPECT_FALSE(cat.hall);
  EXPECT_FALSE(cat.first_room);
  EXPECT_EQ(cat.shut_at, 0.45);
  ASSERT_TRUE(cat.prev.has_value());
  EXPECT_EQ(cat.prev->room, 1);
  // 10 px above the inner edge of the new room's bottom wall.
  EXPECT_NEAR(local_feet().y, 512 - 32 - 10, 1.6);
  EXPECT_NEAR(local_feet().x, 128, 0.5);
}

TEST_F(Sequence, AnAnteRoomHasNoHallAndTheWalkEndsInsideTheBossRoom) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"ante", true}, {"rows", 10}}}, {"2", {{"rows", 12}}}};
  tree->set_view_size({240, 520});
  frame();
  Catacombs& cat = use(d);
  EXPECT_EQ(cat.next->origin, Vec2(0, -12 * 32));
  walk_out(*this);
  EXPECT_NEAR(local_feet().y, 12 * 32 - 42, 1.6);
  // The room left behind is drawn until it has scrolled wholly below the
  // view, then dropped for good.
  ASSERT_EQ(cat.visible_rooms().size(), 3u);
  put_feet({128, 100});
  ASSERT_TRUE(until([&] { return cat.visible_rooms().size() == 2; }));
  EXPECT_FALSE(cat.prev.has_value());
}

TEST_F(Sequence, AnOpenTopRoomLeavesOnlyOnceItsDoorValueIsFull) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"openTop", true}}}};
  Catacombs& cat = use(d);
  put_feet({128, 8});
  frame();
  EXPECT_FALSE(cat.hall);
  ASSERT_TRUE(until([&] { return cat.door_open >= 1; }));
  put_feet({128, 8});
  frame();
  EXPECT_TRUE(cat.hall);
}

// A room with one rat, cleared by a kill at `kill_at` s, the hero hurt first
// or not; how many unhurt rooms that counts.
TEST_F(Sequence, UnhurtCountsFightRoomsClearedWithoutHarmAfterHalfASecond) {
  struct Case {
    const char* what;
    Json layout;
    double kill_at;
    bool hurt;
    int unhurt;
  };
  const Json rat = {{"foes", {{"rat", 128, 200, 1}}}};
  const Json wave = {{"waves", {{{"rat", 128, 200, 1}}}}};
  const Case cases[] = {
      {"fight room, unhurt", rat, 1.0, false, 1},
      {"a wave room counts too", wave, 1.0, false, 1},
      {"cleared within 0.5 s", rat, 0.3, false, 0},
      {"hurt", rat, 1.0, true, 0},
      {"no foes", Json::object(), 1.0, false, 0},
  };
  for (const Case& k : cases) {
    Json d = base();
    d["LAYOUTS"] = {{"1", k.layout}};
    Catacombs& cat = use(d);
    if (k.hurt) g->hurt_pip(1);
    until([&] { return cat.t >= k.kill_at; });
    kill_room();
    frames(3);
    EXPECT_GE(cat.clear_at, 0.0) << k.what;
    EXPECT_EQ(cat.unhurt, k.unhurt) << k.what;
    frames(30);
    EXPECT_EQ(cat.unhurt, k.unhurt) << k.what << ": counted once";
  }
}

TEST_F(Sequence, AShrineRoomStaysShutUntilTheShrineClearsIt) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"angel", true}}}, {"2", {{"angel", true}}}, {"3", Json::object()}};
  Catacombs& cat = use(d);
  EXPECT_EQ(cat.garden_light, 1.0);  // at once on a start
  frames(120);
  EXPECT_LT(cat.clear_at, 0.0);
  EXPECT_EQ(cat.unhurt, 0);
  EXPECT_EQ(cat.blessed_all(), false);
  // What the shrine does when it is done: the gate starts opening at once.
  cat.clear_at = cat.t - 0.25;
  walk_out(*this);
  EXPECT_EQ(cat.room, 2);
}

TEST_F(Sequence, TheGardenLightFadesInOverTheHallWalkIntoAShrine) {
  Json d = base();
  d["LAYOUTS"] = {{"2", {{"angel", true}}}};
  Catacombs& cat = use(d);
  EXPECT_EQ(cat.garden_light, 0.0);
  ASSERT_TRUE(until([&] { return cat.door_open >= 1; }));
  put_feet({128, 57});
  frame();
  ASSERT_TRUE(cat.hall);
  frames(36);  // 0.6 s
  EXPECT_NEAR(cat.garden_light, 0.5, 0.02);
}

TEST_F(Sequence, ABossRoomStaysShutWhileAFoeOfItLivesAfterTheFall) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"boss", "widow"}, {"foes", {{"widow", 128, 200}, {"rat", 128, 300, 1}}}}}};
  Catacombs& cat = use(d);
  frames(10);
  EXPECT_LT(cat.clear_at, 0.0) << "no fall yet";
  // The fall alone, as the fight leaves it: the body gone, the record set.
  cat.boss.main->dead = true;
  cat.boss.down = Boss::Down{Boss::Kind::Widow, {}, -1, cat.t, false};
  until([&] { return cat.t > cat.boss.down->t + 2; });
  EXPECT_LT(cat.clear_at, 0.0) << "its rat still runs";
  kill_room();
  frames(2);
  EXPECT_GE(cat.clear_at, 0.0);
}

TEST_F(Sequence, ABossRoomClearsOnlyOneAndAHalfSecondsAfterTheFall) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"boss", "widow"}, {"foes", {{"widow", 128, 200}}}}}};
  Catacombs& cat = use(d);
  // The fall alone, as the fight leaves it: the body gone, the record set.
  cat.boss.main->dead = true;
  cat.boss.down = Boss::Down{Boss::Kind::Widow, {}, -1, cat.t, false};
  const double fell = cat.t;
  ASSERT_TRUE(until([&] { return cat.clear_at >= 0; }));
  EXPECT_NEAR(cat.clear_at - fell, 1.6, 1.5 / 60);
}

TEST_F(Sequence, TwoRestartsFromOneCheckpointRestoreTheSameCounters) {
  Json d = base();
  g->stage.checkpoint = 2;
  Catacombs& cat = use(d);
  EXPECT_TRUE(g->checkpoint.empty());
  cat.unhurt = 4;
  cat.bless_rooms = 1;
  cat.bless_skipped = 2;
  walk_out(*this);
  ASSERT_FALSE(g->checkpoint.empty());
  EXPECT_EQ(jr::integer(g->checkpoint, "room", 0), 2);
  cat.unhurt = 9;
  for (int i = 0; i < 2; ++i) {
    g->restart_checkpoint();
    EXPECT_EQ(cat.room, 2);
    EXPECT_EQ(cat.unhurt, 4) << "restart " << i;
    EXPECT_EQ(cat.bless_rooms, 1) << "restart " << i;
    EXPECT_EQ(cat.bless_skipped, 2) << "restart " << i;
    cat.unhurt = 7;
  }
}

TEST_F(Sequence, TheCameraShowsTheFeet272PxDownA520PxView) {
  tree->set_view_size({240, 520});
  frame();
  Catacombs& cat = use(base());
  cat.first_room = false;
  put_feet({100, 300});
  frames(120);
  const Vec2 cam = cat.game_cam();
  EXPECT_EQ(feet().y - cam.y, 272);
  EXPECT_EQ(cam.x, 0);  // 100 - 120 held to the room's left edge
  put_feet({250, 300});
  frames(120);
  EXPECT_EQ(cat.game_cam().x, 256 - 240);
}

TEST_F(Sequence, InTheFirstRoomTheViewStops48PxBelowTheRoom) {
  tree->set_view_size({240, 520});
  frame();
  Catacombs& cat = use(base());
  // Snapped at the start: the view's bottom is 48 px below the room's.
  EXPECT_EQ(cat.game_cam().y + 520, 512 + 48);
  put_feet({128, 100});
  frames(120);
  EXPECT_EQ(feet().y - cat.game_cam().y, 272);  // far from the bottom it follows freely
}

TEST_F(Sequence, AViewWiderThanTheRoomCentresIt) {
  tree->set_view_size({300, 520});
  frame();
  Catacombs& cat = use(base());
  put_feet({40, 300});
  frames(60);
  EXPECT_EQ(cat.game_cam().x, -22);
}

TEST_F(Sequence, HintsWaitTwoAndAHalfSecondsThenTheirConditionThenTheirFollowUp) {
  struct Case {
    const char* what;
    Json hint;
    Json foes;
    std::function<void(RoomsTest&)> act;  // after 3 s
    bool done;
  };
  const Json imp = {{"imp", 128, 120, 1, {{"fixed", true}}}};
  const Case cases[] = {
      {"time", {{"lines", {"A"}}, {"y", 300}}, Json::array(), nullptr, true},
      {"unknown never", {{"lines", {"A"}}, {"y", 300}, {"until", "sing"}}, Json::array(), nullptr, false},
      {"kill", {{"lines", {"A"}}, {"y", 300}, {"until", "kill"}}, imp, [](RoomsTest& t) { t.kill_room(); }, true},
      {"dodge, no imp left", {{"lines", {"A"}}, {"y", 300}, {"until", "dodge"}}, Json::array(), nullptr, true},
      {"dodge, an imp stands", {{"lines", {"A"}}, {"y", 300}, {"until", "dodge"}}, imp, nullptr, false},
      {"dodge, a shot on a wall",
       {{"lines", {"A"}}, {"y", 300}, {"until", "dodge"}},
       imp,
       [](RoomsTest& t) { t.c().foes.dodged = true; },
       true},
      {"pass", {{"lines", {"A"}}, {"y", 300}, {"until", "pass"}, {"at", 200}}, Json::array(),
       [](RoomsTest& t) { t.put_feet({128, 150}); }, true},
  };
  for (const Case& k : cases) {
    Json d = base();
    d["LAYOUTS"] = {{"1", {{"hint", k.hint}, {"foes", k.foes}}}};
    Catacombs& cat = use(d);
    g->p.inv = 1e9;  // the imp's fire must not end the run
    until([&] { return cat.t >= 2.4; });
    EXPECT_LT(cat.hint_done, 0) << k.what << ": nothing before 2.5 s";
    until([&] { return cat.t >= 3.0; });
    if (k.act) k.act(*this);
    until([&] { return cat.t >= 4.0; });
    EXPECT_EQ(cat.hint_done >= 0, k.done) << k.what;
  }
}

TEST_F(Sequence, AHintsFollowUpShowsSevenTenthsOfASecondAfterItIsDone) {
  Json d = base();
  d["LAYOUTS"] = {{"1",
                   {{"hint",
                     {{"lines", {"MOVE"}}, {"y", 300}, {"until", "time"},
                      {"then", {{"lines", {"GO UP"}}, {"y", 300}, {"until", "clear"}}}}}}}};
  Catacombs& cat = use(d);
  ASSERT_NE(cat.hint(), nullptr);
  EXPECT_EQ(cat.hint()->lines[0], "MOVE");
  ASSERT_TRUE(until([&] { return cat.hint_done >= 0; }));
  const double done = cat.hint_done;
  ASSERT_TRUE(until([&] { return cat.hint_step == 1; }));
  EXPECT_NEAR(cat.t - done, 0.7, 1.5 / 60);
  EXPECT_EQ(cat.hint()->lines[0], "GO UP");
  EXPECT_EQ(cat.hint_at, cat.t);
  // The follow-up waits a second after it shows; the room is long clear.
  ASSERT_TRUE(until([&] { return cat.hint_done >= 0; }));
  EXPECT_NEAR(cat.hint_done - cat.hint_at, 1.0, 1.5 / 60);
}

TEST_F(Sequence, BrazierAndCandleLightsOfTheVisibleRooms) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"pieces", {{"brazier", 40, 100}, {"candle", 200, 300}, {"post", 60, 400}}}}},
                  {"2", {{"pieces", {{"candle", 10, 20}}}}}};
  Catacombs& cat = use(d);
  const auto& holes = cat.holes();
  ASSERT_EQ(holes.size(), 3u);
  // The room above first, then this one.
  EXPECT_EQ(holes[0].pos, cat.next->origin + Vec2(14, 4));
  EXPECT_EQ(holes[1].pos, Vec2(51, 68));
  EXPECT_EQ(holes[1].radius, 34);
  EXPECT_EQ(holes[2].pos, Vec2(204, 284));
  EXPECT_EQ(holes[2].strength, 0.6);
}

}  // namespace
}  // namespace zint::testing

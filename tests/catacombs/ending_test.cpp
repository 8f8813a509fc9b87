// The ending of a rooms stage: its clock, the one banking at the card, the
// presses and where CONTINUE and HOME lead, the shake, the copies' glide,
// and what the game holds still while it plays.
#include <gtest/gtest.h>

#include <vector>

#include "catacombs/ending.h"
#include "engine/scene/scene_tree.h"
#include "game/save_data.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

constexpr double DT = 1.0 / 60;

class EndingTest : public RoomsTest {
 public:
  static Json end_data() {
    Json d = base();
    d["END"] = {{"snap", 1.0},    {"line1", 1.2}, {"line2", 2.0}, {"wail", 3.0},  {"veil", 4.0},   {"veilFor", 0.5},
                {"card", 5.0},    {"fade", 0.5},  {"pack", 0.3},  {"glide", 0.4}, {"lines", {"A LINE", "THE NEXT"}}};
    return d;
  }
  void SetUp() override {
    RoomsTest::SetUp();
    tree->set_view_size({240, 520});
    use(end_data());
  }
  Ending& fall(std::vector<Vec2> copies = {}) {
    c().final_boss_down(c().origin + Vec2{128, 200}, copies);
    EXPECT_NE(c().ending, nullptr);
    return *c().ending;
  }
  void until_e(Ending& en, double e) { ASSERT_TRUE(until([&] { return en.e >= e; }, 4000)); }
  // A press at a point of the card (card coordinates).
  void tap_card(Ending& en, Vec2 p) {
    const std::vector<InputEvent> ev = {InputEvent::mouse(EventType::MouseDown, p + Vec2{en.card_left(), 0})};
    tree->frame(DT, ev);
  }
  int saved_coins() { return jr::integer(SaveData::load_save(), "paw_coins", 0); }
};

TEST_F(EndingTest, ItBanksOnceAtTheCardEvenAcrossAPause) {
  Ending& en = fall();
  EXPECT_TRUE(c().ending_on());
  g->run_paws = 40;
  const int before = saved_coins();
  until_e(en, 4.9);
  EXPECT_FALSE(en.stats.has_value());
  g->set_paused(true);
  const double held = en.e;
  frames(120);
  EXPECT_DOUBLE_EQ(en.e, held);  // the clock halts in a pause
  EXPECT_FALSE(en.stats.has_value());
  g->set_paused(false);
  until_e(en, 5.0);
  ASSERT_TRUE(en.stats.has_value());
  const int banked = before + 40 + jr::integer(*en.stats, "bonus", 0);
  EXPECT_EQ(saved_coins(), banked);
  frames(200);
  EXPECT_EQ(saved_coins(), banked);
  EXPECT_EQ(g->state, Game::State::PLAY);
}

TEST_F(EndingTest, TheClockStepsAtMostAFrameCap) {
  Ending& en = fall();
  frame(0.5);
  EXPECT_DOUBLE_EQ(en.e, Ending::MAX_STEP);
  frame(0.01);
  EXPECT_NEAR(en.e, Ending::MAX_STEP + 0.01, 1e-12);
}

TEST_F(EndingTest, PressesCountOnlyOnceTheCardIsReadyAndBeforeContinue) {
  Ending& en = fall();
  EXPECT_NEAR(en.ready_at(), 5.0 + 1.21, 1e-12);
  until_e(en, 6.0);
  const Vec2 cont = en.button("cont").center(), home = en.button("home").center();
  tap_card(en, cont);
  EXPECT_LT(en.pick, 0);
  until_e(en, en.ready_at());
  tap_card(en, {-10, cont.y});  // beside the card
  EXPECT_LT(en.pick, 0);
  tap_card(en, cont);
  EXPECT_GE(en.pick, 0);
  const double picked = en.pick;
  tap_card(en, home);  // after CONTINUE: nothing
  EXPECT_DOUBLE_EQ(en.pick, picked);
  EXPECT_FALSE(en.left);
}

TEST_F(EndingTest, ButtonsStandInTheirPlacesWithOrWithoutTheUnlockRow) {
  for (bool unlocked : {false, true}) {
    use(end_data());
    Ending& en = fall();
    until_e(en, en.ready_at());
    (*en.stats)["unlocked"] = unlocked;
    const Rect r = en.button("cont");
    EXPECT_EQ(r.w, Ending::BTN_W);
    tap_card(en, {r.x + 1, r.y + 1});
    EXPECT_GE(en.pick, 0) << unlocked;
  }
}

TEST_F(EndingTest, ContinueLeavesOnceAfterTheFadeForTheStageItMay) {
  // On the last stage CONTINUE plays it again; on an earlier one it opens
  // the next only when that stage is open, else this one again.
  const int last = static_cast<int>(jr::array(*g->stages_cfg, "stages").size()) - 1;
  ASSERT_GE(last, 1);
  struct Case {
    int stage;
    bool unlock_next;
    bool moves;
  };
  const Case cases[] = {{last, false, false}, {last - 1, false, false}, {last - 1, true, true}};
  for (const Case& k : cases) {
    g->select_stage(k.stage);
    g->save["unlocked"] = Json::array();
    if (k.unlock_next)
      g->save["unlocked"].push_back(jr::str(jr::array(*g->stages_cfg, "stages")[static_cast<std::size_t>(k.stage + 1)], "id", ""));
    if (g->state == Game::State::BRIEF) g->hud->briefing_start();  // as the player would
    use(end_data());
    g->state = Game::State::PLAY;
    const std::string before = g->stage.id;
    Ending& en = fall();
    until_e(en, en.ready_at());
    tap_card(en, en.button("cont").center());
    ASSERT_GE(en.pick, 0) << k.stage;
    int left_at = -1;
    for (int f = 0; f < 200 && left_at < 0; ++f) {
      frame();
      if (!en.active) left_at = f;
    }
    ASSERT_GE(left_at, 0);
    EXPECT_NEAR(en.e - en.pick, 0.5 + Ending::LEAVE_AFTER, DT + 1e-9);
    EXPECT_EQ(g->state, Game::State::BRIEF);
    EXPECT_EQ(g->stage.id != before, k.moves) << k.stage << k.unlock_next << " " << g->stage.id;
    EXPECT_FALSE(en.left);
  }
}

TEST_F(EndingTest, HomeGoesToTheTitleAtOnce) {
  Ending& en = fall();
  until_e(en, en.ready_at());
  tap_card(en, en.button("home").center());
  EXPECT_TRUE(en.left);
  EXPECT_FALSE(en.active);
  EXPECT_EQ(g->state, Game::State::TITLE);
}

TEST_F(EndingTest, TheShakeRunsFromTheWailToJustPastTheVeilAndStaysSmall) {
  Ending& en = fall();
  struct Case {
    double e;
    bool moves;
  };
  for (const Case& k : {Case{2.9, false}, Case{3.5, true}, Case{4.29, true}, Case{4.31, false}}) {
    en.e = k.e;
    bool any = false;
    for (int i = 0; i < 50; ++i) {
      g->clock += 0.013;
      const Vec2 s = en.shake();
      EXPECT_LE(std::abs(s.x), 2);
      EXPECT_LE(std::abs(s.y), 2);
      any = any || s != Vec2{};
    }
    EXPECT_EQ(any, k.moves) << k.e;
  }
  en.e = 3.5;
  g->clock = 0.3;
  const Vec2 raw = c().game_cam() - en.shake();
  en.stop();
  EXPECT_EQ(c().game_cam(), raw);  // the camera carries it only while it runs
}

TEST_F(EndingTest, TheCopiesGlideInEasingIn) {
  double a = 0;
  const Vec2 p = Ending::glide_point({0, 0}, {80, 40}, 0.5, 1.0, &a);
  EXPECT_NEAR(p.x, 10, 1e-9);  // an eighth of the way
  EXPECT_NEAR(p.y, 5, 1e-9);
  EXPECT_NEAR(a, 0.525, 1e-9);
}

TEST_F(EndingTest, ANewRunOrARestartStopsIt) {
  Ending& en = fall();
  frames(10);
  c().start(1);
  EXPECT_FALSE(en.active);
  EXPECT_FALSE(c().ending_on());
  // The next fall starts the same control again from 0.
  Ending& again = fall();
  EXPECT_EQ(&again, &en);
  EXPECT_DOUBLE_EQ(again.e, 0);
}

TEST_F(EndingTest, WhileItPlaysNothingHurtsTheHeroAndLevelUpsWait) {
  auto left = foe(c().origin + Vec2{128, 300});
  left->custom = true;
  left->cs.room = c().room;
  Ending& en = fall();
  EXPECT_TRUE(left->dead);  // the fall retires what is left in the room
  const double hp = g->p.hp;
  g->hurt_pip(50);
  EXPECT_EQ(g->p.hp, hp);
  g->pending = 1;
  frames(5);
  EXPECT_EQ(g->state, Game::State::PLAY);
  EXPECT_TRUE(en.active);
}

TEST_F(EndingTest, InAPauseItPassesTapsOn) {
  Ending& en = fall();
  frames(2);
  EXPECT_TRUE(en.hit_test({10, 10}));
  g->set_paused(true);
  EXPECT_FALSE(en.hit_test({10, 10}));
}

TEST_F(EndingTest, DegenerateEndValuesAreHeldApart) {
  Json s = {{"snap", 0}, {"line1", 2}, {"line2", 1}, {"wail", 1}, {"veil", 0}, {"veilFor", 0},
            {"card", 0}, {"fade", -1}, {"pack", 0}, {"glide", "x"}};
  const EndTune t = EndTune::from_json(s, "test");
  EXPECT_GT(t.snap, 0);
  EXPECT_GE(t.line2, t.line1);
  EXPECT_GT(t.wail, t.line2);
  EXPECT_GT(t.veil, t.wail);
  EXPECT_GT(t.veilFor, 0);
  EXPECT_GE(t.card, t.veil + t.veilFor);
  EXPECT_EQ(t.fade, EndTune{}.fade);   // out of range: the built-in
  EXPECT_EQ(t.glide, EndTune{}.glide);  // not a number: the built-in
  EXPECT_EQ(t.lines, EndTune{}.lines);  // missing: the built-ins
}

}  // namespace
}  // namespace zint::testing

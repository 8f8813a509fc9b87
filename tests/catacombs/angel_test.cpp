// The angel shrine: asking, the reel, the answers and their guards, the
// purse, the star counters, the chests, the gate and the two controls.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catacombs/bless_panel.h"
#include "catacombs/catacombs_view.h"
#include "engine/gfx/canvas.h"
#include "engine/scene/scene_tree.h"
#include "kit/palette.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"
#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

constexpr double DT = 1.0 / 60;

// The whole view as drawn now.
Image drawn(SceneTree& tree) {
  Image img(240, 520);
  Canvas c(img);
  tree.draw(c);
  return img;
}

// Whether two frames differ inside a band of rows.
bool rows_differ(const Image& a, const Image& b, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.at(x, y) != b.at(x, y)) return true;
  return false;
}

class Shrine : public RoomsTest {
 public:
  // Room 1 a shrine with no foes; a reel of 15 items (10 x 1 + 10 x 1 / 2)
  // spinning 2.5 s (1 + 1 + 0.5).
  static Json shrine_data() {
    Json d = base();
    d["LAYOUTS"] = {{"1", {{"rows", 12}, {"angel", true}}}};
    d["REEL"] = {{"speed", 10}, {"race", 1},     {"glide", 1},    {"ease", 2},
                 {"hold", 0.5}, {"blurFrom", 4}, {"blurFull", 9}, {"smear", 6}};
    return d;
  }
  void SetUp() override {
    RoomsTest::SetUp();
    tree->set_view_size({240, 520});
    use(shrine_data());
  }
  Angel& a() { return c().angel; }
  void stand_near() {
    put_feet({128, 200});
    frame();
  }
  // Asks and steps to the first moment the free blessing's question takes answers.
  void ask_and_wait() {
    stand_near();
    ASSERT_TRUE(a().near);
    a().ask();
    ASSERT_TRUE(until([&] { return a().answering(); }, 600));
  }
  void wait_answer() { ASSERT_TRUE(until([&] { return a().answering(); }, 600)); }
  void set_purse(int run, int saved) {
    g->run_paws = run;
    g->save["paw_coins"] = saved;
  }
};

TEST_F(Shrine, NearOnlyInFrontOfTheAngelAndNoVisitWithoutIt) {
  struct Case {
    Vec2 feet;
    bool near;
  };
  const Case cases[] = {{{128, 215}, true},  {{128, 217}, false}, {{59, 200}, true},
                        {{57, 200}, false},  {{197, 200}, true},  {{199, 200}, false}};
  for (const Case& k : cases) {
    put_feet(k.feet);
    frame();
    EXPECT_EQ(a().near, k.near) << k.feet.x << "," << k.feet.y;
  }
  a().ask();  // not near: nothing starts
  EXPECT_FALSE(a().tr.has_value());
  EXPECT_EQ(c().bless_rooms, 0);
}

// The invitation lies in the hero's way up to the angel: where the hero's
// health tag crosses its second line, the words still show over the tag.
TEST_F(Shrine, TheInvitationReadsOverTheHerosHealthTag) {
  g->cat_view->set_visible(true);  // the fixture made its rooms stage after the run's reset
  const Vec2 view_at = c().origin + Vec2{8, 0};  // the room's top left at the view's
  auto frame_with_hero_at = [&](double y) {
    g->p.pos = c().origin + Vec2{Angel::ANGEL.x, y};
    frame();
    EXPECT_FALSE(a().near);
    g->cam = view_at;
    return drawn(*tree);
  };
  // The tag is 22 x 4 px, 25 px above the hero's middle.
  const int x0 = static_cast<int>(Angel::ANGEL.x - 8) - 11;
  auto dim_in_tag = [&](const Image& img, int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 4; ++y)
      for (int x = x0; x < x0 + 22; ++x) n += img.at(x, y) == premultiply(kit::DIM);
    return n;
  };
  // With the hero far below, the row where the tag would cover most of the
  // second line's letters; then the hero there.
  const Image clear = frame_with_hero_at(Angel::ANGEL.y + 200);
  int y0 = 0;
  for (int y = static_cast<int>(Angel::ANGEL.y) + 90; y < static_cast<int>(Angel::ANGEL.y) + 130; ++y)
    if (dim_in_tag(clear, y) > dim_in_tag(clear, y0)) y0 = y;
  ASSERT_GT(dim_in_tag(clear, y0), 0);
  const Image crossed = frame_with_hero_at(y0 + 25);
  for (int y = y0; y < y0 + 4; ++y)
    for (int x = x0; x < x0 + 22; ++x)
      if (clear.at(x, y) == premultiply(kit::DIM)) {
        EXPECT_EQ(crossed.at(x, y), premultiply(kit::DIM)) << x << "," << y;
      }
}

TEST_F(Shrine, TheFirstAnswerComesExactlyAQuestionAfterLanding) {
  stand_near();
  a().ask();
  EXPECT_TRUE(a().frozen());
  EXPECT_FALSE(g->joy.has_value());
  const double landing = Angel::FREE_AT + 0.3 + a().spin_time();
  // Taps before the box has dropped in do nothing.
  ASSERT_TRUE(until([&] { return a().deciding(); }, 600));
  EXPECT_NEAR(a().t, landing, DT + 1e-9);
  a().take();
  EXPECT_TRUE(a().tr->took.empty());
  wait_answer();
  EXPECT_GE(a().tr->offer_at - landing, 0.55 - 1e-9);
  EXPECT_LT(a().tr->offer_at - landing, 0.55 + DT + 1e-9);
}

TEST_F(Shrine, ADecisionFoldsTheQuestionAwayFor032Seconds) {
  set_purse(1000, 0);
  ask_and_wait();
  a().take();
  ASSERT_EQ(a().tr->took.size(), 1u);
  const double at = a().t;
  EXPECT_DOUBLE_EQ(a().tr->offer_at, at + 0.32);
  a().buy();  // still folding
  EXPECT_EQ(a().tr->paid, 0);
  a().no_thanks();
  EXPECT_LT(a().tr->no_at, 0);
  ASSERT_TRUE(until([&] { return a().answering(); }, 60));
  EXPECT_GE(a().t - at, 0.32 - 1e-9);
  a().buy();
  EXPECT_EQ(a().tr->paid, 1);
}

TEST_F(Shrine, AnswersOutsideTheirQuestionAreIgnored) {
  set_purse(1000, 0);
  ask_and_wait();
  a().buy();  // deciding: no buying yet
  a().no_thanks();
  EXPECT_EQ(a().tr->paid, 0);
  EXPECT_LT(a().tr->no_at, 0);
  a().leave();
  a().take();  // the free blessing was already decided
  EXPECT_EQ(a().tr->took, std::vector<bool>{false});
  wait_answer();
  a().no_thanks();
  const double no = a().tr->no_at;
  EXPECT_GE(no, 0);
  a().buy();
  a().no_thanks();
  EXPECT_EQ(a().tr->paid, 0);
  EXPECT_DOUBLE_EQ(a().tr->no_at, no);
  EXPECT_FALSE(a().frozen());
}

TEST_F(Shrine, ThePurseSpendsTheRunsCoinsFirstThenTheSaves) {
  struct Case {
    int run, saved;
    int buys;  // attempted
    int run_after, saved_after, paid;
  };
  const Case cases[] = {
      {100, 200, 1, 0, 150, 1},   // 150: all 100 of the run, 50 of the save
      {100, 40, 1, 100, 40, 0},   // short of the price: untouched
      {400, 0, 2, 0, 0, 2},       // 150, then 250
      {0, 390, 2, 0, 240, 1},     // the second (250) is out of reach
  };
  for (const Case& k : cases) {
    use(shrine_data());
    set_purse(k.run, k.saved);
    ask_and_wait();
    a().take();
    for (int b = 0; b < k.buys; ++b) {
      wait_answer();
      if (a().deciding()) break;
      a().buy();
      if (a().tr->paid > b) {
        wait_answer();
        a().take();
      }
    }
    EXPECT_EQ(g->run_paws, k.run_after) << k.run << "/" << k.saved;
    EXPECT_EQ(jr::integer(g->save, "paw_coins", -1), k.saved_after) << k.run << "/" << k.saved;
    EXPECT_EQ(a().tr->paid, k.paid) << k.run << "/" << k.saved;
    EXPECT_EQ(a().price(), 150 + 100 * k.paid);
  }
}

TEST_F(Shrine, TheCountersForTheBlessStar) {
  // t take, l leave, b buy, n NO.
  struct Case {
    std::string answers;
    int skipped;
  };
  const Case cases[] = {{"ln", 2}, {"tbln", 0}, {"tn", 1}, {"tbtn", 0}, {"lbtn", 1}};
  for (const Case& k : cases) {
    use(shrine_data());
    set_purse(1000, 0);
    ask_and_wait();
    for (char ch : k.answers) {
      wait_answer();
      if (ch == 't') a().take();
      if (ch == 'l') a().leave();
      if (ch == 'b') a().buy();
      if (ch == 'n') a().no_thanks();
      EXPECT_FALSE(c().blessed_all()) << k.answers << " mid-visit";
    }
    EXPECT_EQ(c().bless_skipped, k.skipped) << k.answers;
    EXPECT_EQ(c().bless_rooms, 1);
  }
}

TEST_F(Shrine, TheReelStopsOnItsTicksWithItsSpeedFallingSmoothly) {
  const Angel& s = a();
  EXPECT_EQ(s.reel_ticks(), 15);
  const auto before = s.reel_pos(1.0 - 1e-9), at = s.reel_pos(1.0);
  EXPECT_NEAR(before.first, at.first, 1e-6);
  EXPECT_NEAR(before.second, at.second, 1e-6);
  const auto end = s.reel_pos(2.0), later = s.reel_pos(2.4);
  EXPECT_NEAR(end.first, 15.0, 1e-9);
  EXPECT_NEAR(end.second, 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(later.first, end.first);
  double last = -1;
  for (double e = 0; e <= 2.0; e += 0.01) {
    const double d = s.reel_pos(e).first;
    EXPECT_GE(d, last);
    last = d;
  }
}

TEST_F(Shrine, ReelItemsLandOnTheBlessingAndBoughtReelsOpenWhereTheLastStopped) {
  set_purse(1000, 0);
  ask_and_wait();
  const int n = a().reel_ticks();
  const std::vector<std::string> first = a().reel_items(0);
  ASSERT_EQ(first.size(), static_cast<std::size_t>(n + 9));
  EXPECT_EQ(first[static_cast<std::size_t>(n + 4)], a().tr->cards[0].art);
  if (a().roll.size() >= 2) {
    for (std::size_t k = 1; k < first.size(); ++k) EXPECT_NE(first[k], first[k - 1]) << k;
  }
  // One seed, one list: built afresh from the same visit it is the same.
  a().tr->reels.clear();
  EXPECT_EQ(a().reel_items(0), first);
  a().take();
  wait_answer();
  a().buy();
  const std::vector<std::string>& second = a().reel_items(1);
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(second[static_cast<std::size_t>(k)], first[static_cast<std::size_t>(n + k)]) << k;
  EXPECT_EQ(second[static_cast<std::size_t>(n + 4)], a().tr->cards[1].art);
}

TEST_F(Shrine, ChestsOpenOnceAfterNoAndTheGateFollows) {
  g->p.hp = g->max_hp();
  ask_and_wait();
  a().leave();
  wait_answer();
  EXPECT_LT(c().clear_at, 0);
  a().no_thanks();
  const double no = a().tr->no_at;
  ASSERT_TRUE(until([&] { return c().clear_at >= 0; }, 120));
  EXPECT_GT(a().t - no, 0.4);
  EXPECT_LE(a().t - no, 0.4 + DT + 1e-9);
  // The heal chest at full health: nothing healed, no number, still opened.
  const std::size_t nums = g->nums.size();
  put_feet(Angel::HEAL_CHEST + Vec2{0, 4});
  frame();
  ASSERT_TRUE(a().tr->heal_at.has_value());
  EXPECT_EQ(a().tr->healed, 0);
  EXPECT_EQ(g->nums.size(), nums);
  // The coin chest pays once.
  const int paws = g->run_paws;
  put_feet(Angel::CHEST + Vec2{0, 4});
  frames(10);
  EXPECT_EQ(g->run_paws, paws + Angel::CHEST_COINS);
  // Hurt, the heal chest does nothing more: it was opened.
  g->p.hp = 1;
  put_feet(Angel::HEAL_CHEST + Vec2{0, 4});
  frames(3);
  EXPECT_EQ(g->p.hp, 1);
}

TEST_F(Shrine, HurtTheHealChestHealsToFull) {
  ask_and_wait();
  a().leave();
  wait_answer();
  a().no_thanks();
  g->p.hp = g->max_hp() - 30;
  put_feet(Angel::HEAL_CHEST + Vec2{0, 4});
  frame();
  EXPECT_EQ(g->p.hp, g->max_hp());
  EXPECT_DOUBLE_EQ(a().tr->healed, 30);
}

TEST_F(Shrine, WithoutAskingTheGateNeverOpensAndARestartGivesAFreshVisit) {
  put_feet({40, 300});
  frames(600);
  EXPECT_LT(c().clear_at, 0);
  EXPECT_EQ(c().door_open, 0);
  ask_and_wait();
  a().take();
  c().start(1);  // a checkpoint restart re-enters the room
  EXPECT_FALSE(a().tr.has_value());
  EXPECT_FALSE(a().active);
  EXPECT_FALSE(a().done);
  stand_near();
  EXPECT_TRUE(a().near);
}

TEST_F(Shrine, TheVisitEndsAboveTheTopWall) {
  ask_and_wait();
  a().leave();
  wait_answer();
  a().no_thanks();
  ASSERT_TRUE(until([&] { return c().door_open >= 1; }, 200));
  put_feet({128, c().data.WALL_TOP - 5});
  frame();
  EXPECT_TRUE(a().done || c().hall);
  EXPECT_FALSE(a().active);
}

TEST_F(Shrine, ThePanelLiftsTheStackToTheMiddle) {
  EXPECT_EQ(Angel::lift_for(520, 1), 91);
  EXPECT_EQ(Angel::lift_for(520, 0), 0);
  // Taller: the 222-px stack (240 to 462) sits centred.
  for (double h : {600.0, 780.0}) {
    const double top = Angel::MODAL.y - Angel::lift_for(h, 1);
    EXPECT_NEAR(top + Angel::STACK_H / 2, h / 2, 0.5) << h;
  }
}

// The panel's buttons, tapped where they are drawn.
class ShrinePanel : public Shrine {
 public:
  Vec2 button(bool left) {
    const double lift = Angel::lift_for(520, 1);
    return {(left ? Angel::BLESS_X : Angel::NO_X), Angel::BTN_TOP - lift + 11};
  }
  void press(Vec2 p, bool down) {
    const std::vector<InputEvent> e = {InputEvent::mouse(down ? EventType::MouseDown : EventType::MouseUp, p)};
    tree->frame(DT, e);
  }
  void tap(Vec2 p) {
    press(p, true);
    press(p, false);
  }
};

TEST_F(ShrinePanel, ADarkYesIgnoresTapsWhileNoStillWorks) {
  set_purse(100, 0);
  ask_and_wait();
  ASSERT_NE(a().panel, nullptr);
  EXPECT_TRUE(a().panel->visible());
  tap(button(true));  // TAKE IT
  EXPECT_EQ(a().tr->took, std::vector<bool>{true});
  wait_answer();
  tap(button(true));  // YES 150 with 100: dark
  EXPECT_EQ(a().tr->paid, 0);
  EXPECT_EQ(g->run_paws, 100);
  tap(button(false));  // NO
  EXPECT_GE(a().tr->no_at, 0);
  ASSERT_TRUE(until([&] { return !a().panel->visible(); }, 60));
  EXPECT_GT(a().t - a().tr->no_at, 0.35);
}

TEST_F(ShrinePanel, TapsBeforeTheQuestionOrBesideTheButtonsDoNothing) {
  stand_near();
  a().ask();
  ASSERT_TRUE(until([&] { return a().deciding(); }, 600));
  tap(button(true));
  EXPECT_TRUE(a().tr->took.empty());
  wait_answer();
  tap(button(true) + Vec2{0, 30});
  tap({5, 5});
  EXPECT_TRUE(a().tr->took.empty());
}

TEST_F(ShrinePanel, InPauseOrALevelUpTapsReachTheScreensBelow) {
  ask_and_wait();
  for (Game::State s : {Game::State::PAUSE, Game::State::LEVEL}) {
    g->state = s;
    EXPECT_FALSE(a().panel->hit_test(button(true))) << state_name(s);
    tap(button(true));
    EXPECT_TRUE(a().tr->took.empty()) << state_name(s);
  }
  g->state = Game::State::PLAY;
  EXPECT_TRUE(a().panel->hit_test({5, 5}));
}

TEST_F(ShrinePanel, BackFromALevelUpThePanelLetsThePickedCardLandThenTakesAnswers) {
  ask_and_wait();
  g->lv += 1;
  g->pending = 1;
  g->open_level();
  ASSERT_TRUE(until([&] { return g->hud->overlay("level")->visible() && !g->hud->is_level_animating(); }, 200));
  g->hud->pick_card(0);
  ASSERT_TRUE(until([&] { return g->state == Game::State::PLAY; }, 60));
  frame();
  ASSERT_TRUE(a().panel->visible());
  // The HUD's slots, where the card landed and flashes, as they are with the
  // panel and without it.
  auto slots_dimmed = [&] {
    const Image with = drawn(*tree);
    a().panel->set_visible(false);
    const Image without = drawn(*tree);
    a().panel->set_visible(true);
    return rows_differ(with, without, static_cast<int>(Angel::HUD_TOP), 130);
  };
  EXPECT_FALSE(slots_dimmed());
  tap(button(true));  // TAKE IT on a panel not back yet
  EXPECT_TRUE(a().tr->took.empty());
  frames(static_cast<int>((BlessPanel::BACK_HOLD + BlessPanel::BACK_FADE) * 60) + 2);
  EXPECT_TRUE(slots_dimmed());
  tap(button(true));
  EXPECT_EQ(a().tr->took, std::vector<bool>{true});
}

TEST_F(ShrinePanel, TheAskButtonShowsNearTheAngelAndAsksOnRelease) {
  stand_near();
  ASSERT_NE(a().ask_button, nullptr);
  AskButton& b = *a().ask_button;
  ASSERT_TRUE(until([&] { return b.k >= 1; }, 30));
  // Walked away: below half within 0.06 s, gone within 0.12 s.
  put_feet({40, 300});
  frames(4);
  EXPECT_LE(b.k, 0.5 + 1e-9);
  const Vec2 at = b.place().center();
  press(at, true);
  press(at, false);
  EXPECT_FALSE(a().tr.has_value());
  frames(4);
  EXPECT_EQ(b.k, 0);
  // Back near: a press then its release asks.
  stand_near();
  ASSERT_TRUE(until([&] { return b.k >= 1; }, 30));
  press(at, true);
  EXPECT_FALSE(a().tr.has_value());
  press(at, false);
  EXPECT_TRUE(a().tr.has_value());
}

}  // namespace
}  // namespace zint::testing

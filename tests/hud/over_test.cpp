// The pause and results panel and the leave-run confirm.
#include <gtest/gtest.h>

#include "game/sound.h"
#include "hud/over_panel.h"
#include "tests/hud/hud_fixture.h"

namespace zint {
namespace {

// A results record as the panel receives it. Its second star is pending with the "crack"
// animation, which is what brings up the panel's note after a loss.
Json result(bool unlocked = false, int paws = 30) {
  return Json{{"time", "3:05"},
              {"kills", 120},
              {"level", 7},
              {"paws", paws},
              {"bonus", 40},
              {"bosses", "1/5"},
              {"stars", Json::array({Json{{"kind", "gold"}, {"anim", ""}, {"cap", "LV 12"}},
                                     Json{{"kind", "pending"}, {"anim", "crack"}, {"cap", "CANDLES"}}})},
              {"unlocked", unlocked}};
}

// Counts the start and resume signals, so a test can tell which of them a button sent.
class Panel : public HudTest {
 public:
  void SetUp() override {
    HudTest::SetUp();
    play();
    hud->start_pressed.connect([this] { ++starts; });
    hud->resume_pressed.connect([this] { ++resumes; });
  }
  OverPanel& panel() { return *hud->over_panel(); }
  int starts = 0, resumes = 0;
};

// The label depends on the outcome, the stage kind and the checkpoint together. A checkpoint
// matters only in a rooms stage: in the crypt the button still reads TRY AGAIN. FROM ROOM 12 sends
// neither start nor resume, so both counts stay at 0.
TEST_F(Panel, MainButtonLabelAndActionByVariant) {
  struct Case {
    const char* what;
    bool won;
    bool rooms;
    bool checkpoint;
    bool pause;
    const char* label;
    int starts, resumes;
  } cases[] = {
      {"won", true, false, false, false, "PLAY AGAIN", 1, 0},
      {"lost in the crypt", false, false, true, false, "TRY AGAIN", 1, 0},
      {"lost in rooms with a checkpoint", false, true, true, false, "FROM ROOM 12", 0, 0},
      {"lost in rooms without one", false, true, false, false, "TRY AGAIN", 1, 0},
      {"paused", false, false, false, true, "RESUME", 0, 1},
  };
  for (const Case& c : cases) {
    // Reset for each case, because the same panel and connections serve the whole table.
    starts = resumes = 0;
    game->stage.kind = c.rooms ? "rooms" : "crypt";
    // An empty object stands for no checkpoint.
    game->checkpoint = c.checkpoint ? Json{{"room", 12}} : Json::object();
    if (c.pause)
      hud->show_pause();
    else
      hud->show_over(c.won, result());
    frame();
    EXPECT_EQ(panel().main_button->text, c.label) << c.what;
    EXPECT_TRUE(panel().main_button->has_focus()) << c.what;
    panel().main_button->press();
    EXPECT_EQ(starts, c.starts) << c.what;
    EXPECT_EQ(resumes, c.resumes) << c.what;
  }
}

// The pause sheet holds the settings panel's pair of sound toggles: they show
// the mutes as Sound keeps them and flip the same mutes.
TEST_F(Panel, ThePauseSheetsSoundTogglesFlipTheGamesMutes) {
  // Set before the sheet is shown, so the first tap has to turn music back on. Had the toggle kept
  // a state of its own, it could flip the wrong way.
  Sound::set_muted("music", true);  // as the settings panel's toggle leaves it
  hud->show_pause();
  // Gives the sheet time to settle, since the taps below use the toggles' position on screen.
  frames(40);
  SoundToggles& t = *panel().toggles;
  ASSERT_TRUE(t.visible());
  // half() is relative to the toggles, so their screen position is added to get a point that can
  // be tapped.
  const auto half = [&](std::string_view kind) { return t.global_rect().pos() + t.half(kind).center(); };
  tap(half("music"));
  EXPECT_FALSE(Sound::muted("music"));
  tap(half("sfx"));
  EXPECT_TRUE(Sound::muted("sfx"));
  EXPECT_FALSE(Sound::muted("music"));
}

// The arguments are paw coins, stars and whether the run was won. Parts that are zero are left
// out, a count of one takes the singular, and the win comes first. With nothing to lose, the note
// says so instead.
TEST(ConfirmNote, SaysWhatWouldBeLost) {
  EXPECT_EQ(OverPanel::lose_note(0, 0), "Nothing found yet.");
  EXPECT_EQ(OverPanel::lose_note(1, 2), "You'll lose 1 paw coin and 2 stars.");
  EXPECT_EQ(OverPanel::lose_note(2, 1), "You'll lose 2 paw coins and 1 star.");
  EXPECT_EQ(OverPanel::lose_note(0, 0, true), "You'll lose the win.");
  EXPECT_EQ(OverPanel::lose_note(3, 0, true), "You'll lose the win and 3 paw coins.");
  EXPECT_EQ(OverPanel::lose_note(0, 3), "You'll lose 3 stars.");
}

TEST_F(Panel, LeavingAPausedRunAsksWithWhatItHolds) {
  game->run_paws = 1;
  game->stars_now[0] = game->stars_now[1] = true;
  // Pausing through the game, not the panel alone, gives a real paused run, so the final check can
  // show that staying leaves it paused.
  game->set_paused(true);
  frame();
  panel().back_button->press();
  frame();
  ASSERT_TRUE(hud->confirm()->visible());
  EXPECT_EQ(hud->confirm_panel()->note->text(), "You'll lose 1 paw coin and 2 stars.");
  // Focus starts on the button that keeps the run, so a stray accept doesn't throw it away.
  EXPECT_TRUE(hud->confirm_panel()->stay->has_focus());
  hud->confirm_panel()->stay->press();
  EXPECT_FALSE(hud->confirm()->visible());
  EXPECT_EQ(game->state, State::PAUSE);
}

TEST_F(Panel, PawCoinsCountUpAndTheBonusAndNoteFadeIn) {
  game->state = State::OVER;
  hud->show_over(false, result(false, 30));
  frame();
  EXPECT_EQ(panel().paw_label->text(), "+0 PAW COINS");
  EXPECT_TRUE(panel().paw_row->visible());
  EXPECT_TRUE(panel().note->visible());  // a new star cracked
  // The record carries a bonus of 40, yet a lost run doesn't show it.
  EXPECT_FALSE(panel().bonus->visible());
  // One frame has already run, so one less is needed to reach 1.9 s.
  frames(static_cast<int>(std::round(1.9 / FRAME)) - 1);
  // 30 x (1.9 - 1.6) / 0.6 = 15
  EXPECT_EQ(panel().paw_label->text(), "+15 PAW COINS");
  EXPECT_NEAR(panel().note->alpha, 1, 1e-9);
  // The count starts at 1.6 s and lasts 0.6 s, so it is complete at 2.2 s. These frames go beyond
  // that, and the text must hold at 30.
  frames(30);
  EXPECT_EQ(panel().paw_label->text(), "+30 PAW COINS");
}

TEST_F(Panel, TheRibbonShowsOnlyWhenAStageWasUnlocked) {
  game->state = State::OVER;
  hud->show_over(true, result(true));
  frame();
  EXPECT_TRUE(panel().unlocked->visible());
  EXPECT_EQ(panel().unlocked->label, "LEVEL 2 UNLOCKED!");
  EXPECT_TRUE(panel().bonus->visible());
  EXPECT_FALSE(panel().note->visible());
  // The same panel is shown again without an unlock, so a ribbon left over from the first result
  // would be caught here.
  hud->show_over(true, result(false));
  frame();
  EXPECT_FALSE(panel().unlocked->visible());
}

TEST_F(Panel, PauseCaptionsCountTowardTheGoalAndStopThere) {
  ASSERT_GE(game->stage.stars.size(), 2u);
  // The goal is set before pausing, because the captions are built when the sheet opens. With 5
  // chests opened against a goal of 2, the caption stops at 2/2.
  for (StarDef& d : game->stage.stars)
    if (d.kind == "chests") d.goal = 2;
  game->chests_opened = 5;  // past the goal
  game->set_paused(true);
  frame();
  const auto& states = panel().stars->states;
  // The panel has room for three stars, so a stage with more shows the first three, in the stage's
  // order.
  ASSERT_EQ(states.size(), std::min<std::size_t>(3, game->stage.stars.size()));
  for (std::size_t i = 0; i < states.size(); ++i) {
    const StarDef& d = game->stage.stars[i];
    // A level star shows its short text alone, with no progress count.
    if (d.kind == "level") {
      EXPECT_EQ(states[i].cap, d.short_text);
    } else if (d.kind == "chests") {
      EXPECT_EQ(states[i].cap, d.short_text + " 2/2");
    }
  }
  EXPECT_FALSE(panel().paw_row->visible());  // no paw coins in this run
  EXPECT_TRUE(panel().toggles->visible());
  EXPECT_EQ(panel().title->text(), "PAUSED");
}

}  // namespace
}  // namespace zint

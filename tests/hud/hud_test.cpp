/*
 * Runs the HUD inside a whole Game and checks how it routes taps, wipes, overlays and tabs, and
 * how its widgets follow the game's state. Fixture tests set game fields, step frames of 1/60 s
 * and read the widgets back; positions on screen are usually read after a separate draw. Timing
 * curves are checked by calling static functions with a time, or by writing a widget's own clock,
 * so no frames need to pass. play() takes a test through the briefing and past the run opening,
 * which would otherwise still hold the HUD off the screen. The pointer tests plant their own
 * chests, coins and wicks around the hero.
 */
#include "hud/hud.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/env.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/arrows.h"
#include "hud/briefing.h"
#include "hud/hud_widgets.h"
#include "hud/mission_hud.h"
#include "hud/over_panel.h"
#include "hud/pixel_wipe.h"
#include "hud/run_intro.h"
#include "kit/draw.h"
#include "menus/home_screen.h"
#include "menus/menu_hall.h"
#include "tests/hud/hud_fixture.h"

namespace zint {
namespace {

// ------------------------------------------------------------------- kit

TEST(HudKit, GlyphTextureIsTwiceTheGlyph) {
  const Texture t = Hud::_glyph(kit::glyphs::CROSS, Color{255, 0, 0});
  EXPECT_EQ(t.width(), 10);
  EXPECT_EQ(t.height(), 10);
  // One glyph cell covers 2 x 2 pixels. (1, 1) still belongs to the cross's first cell, while (2,
  // 0) is the second cell of its top row, which is empty.
  EXPECT_EQ(t.image().color_at(1, 1), (Color{255, 0, 0}));
  EXPECT_EQ(t.image().color_at(2, 0).a, 0);
}

TEST(SafeTop, OnlyPhonesHaveAnInset) {
  EXPECT_EQ(Hud::safe_top_for("desktop", 40, 585, 1170), 0);
  // The inset is scaled from window to view: 40 x 585 / 1170 = 20, and 41 gives 20.5, which
  // becomes 21. The last argument is the divisor, so a zero there has to yield 0 before the
  // division.
  EXPECT_EQ(Hud::safe_top_for("Android", 40, 585, 1170), 20);
  EXPECT_EQ(Hud::safe_top_for("iOS", 41, 585, 1170), 21);  // up to the next whole pixel
  EXPECT_EQ(Hud::safe_top_for("iOS", 41, 585, 0), 0);
  EXPECT_EQ(Hud::safe_top_for("iOS", 41, 0, 1170), 0);
}

TEST_F(HudTest, TheHudsTopMarginIsNinePxOnTheDesktop) {
  play();
  draw();
  EXPECT_EQ(hud->plaque()->global_rect().y, 9);
}

// ---------------------------------------------------------------- director

TEST_F(HudTest, ADoubleStartTapGivesOneWipeAndOneRun) {
  int starts = 0;
  hud->start_pressed.connect([&] { ++starts; });
  frames(70);  // the home screen takes Start once its entry has settled
  draw();
  HomeScreen* home = hud->menu()->home;
  // button_rect() is relative to the home screen, so its position is added to get a point on the
  // screen.
  const Vec2 start = home->global_rect().pos() + home->button_rect().center();
  tap(start);
  EXPECT_TRUE(hud->wipe()->busy());
  tap(start);  // under the wipe: swallowed
  frame(FRAME, {InputEvent::key_down(Key::Enter)});
  // Two seconds outlast the 1.2 s wipe, so a second start that was merely postponed would show up
  // in the count.
  frames(120);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(game->state, State::BRIEF);
  EXPECT_FALSE(hud->wipe()->busy());
}

TEST_F(HudTest, TheWipeMidpointRunsOnceWithTenthSecondFrames) {
  int mids = 0;
  hud->wipe()->play([&] { ++mids; });
  std::vector<double> seen;
  for (int i = 0; i < 60 && hud->wipe()->busy(); ++i) {
    frame(0.1);
    seen.push_back(hud->wipe()->t);
    // Until the midpoint has run, the clock must still be inside the covered part. A long frame
    // that jumped past IN + HOLD first would uncover the old screen.
    if (mids == 0) {
      EXPECT_LT(hud->wipe()->t, PixelWipe::IN + PixelWipe::HOLD);
    }
  }
  EXPECT_EQ(mids, 1);
  // Each step was capped at 1/30 s: 1.2 s of wipe took 36 frames, no phase skipped.
  EXPECT_EQ(seen.size(), 36u);
}

TEST_F(HudTest, TapsAndKeysDuringTheWipeReachNothing) {
  game->start_run();
  frame();
  ASSERT_EQ(game->state, State::BRIEF);
  frames(80);  // the scroll is open, its buttons shown
  draw();
  ASSERT_TRUE(hud->briefing()->start_button->visible());
  int menus = 0;
  hud->menu_pressed.connect([&] { ++menus; });
  // The midpoint does nothing, so a change of state or a menu signal below could come only from
  // input that got through.
  hud->wipe()->play([] {});
  tap(centre(*hud->briefing()->start_button));
  tap(centre(*hud->briefing()->back_button));
  frame(FRAME, {InputEvent::key_down(Key::Enter)});
  frames(100);
  EXPECT_EQ(game->state, State::BRIEF);
  EXPECT_EQ(menus, 0);
}

TEST_F(HudTest, TheBriefingWaitsForTheUncoverOnlyAfterAWipe) {
  struct Case {
    bool wipe;
    int frames_hidden;
  };
  // 21 frames are the 0.35 s the briefing waits after a wipe. Started directly, its clock is not
  // negative and nothing is waited for.
  for (const Case& c : {Case{true, 21}, Case{false, 0}}) {
    if (c.wipe) {
      hud->home_start();
      while (game->state != State::BRIEF) frame();
    } else {
      game->start_run();
    }
    int hidden = 0;
    // The limit of 100 turns a clock that never reaches 0 into a failed count instead of an
    // endless loop.
    while (hud->briefing()->t < 0 && hidden < 100) {
      frame();
      ++hidden;
    }
    EXPECT_NEAR(hidden, c.frames_hidden, 1) << c.wipe;
    // Lets the rest of the wipe run out before the next case begins.
    frames(60);
  }
}

TEST(PopTable, ValuesAlongThePop) {
  struct Case {
    double t, offset, alpha;
  };
  // The panel starts 30 px low, rises past its place to about 5 px above it near 0.16 s and is
  // back at rest by 0.3 s. Alpha grows evenly over 0.12 s, so 0.06 gives 0.5.
  for (const Case& c : {Case{0, 30, 0}, Case{0.06, 7, 0.5}, Case{0.12, -3, 1}, Case{0.162, -5, 1}, Case{0.3, 0, 1}}) {
    EXPECT_NEAR(Hud::pop_offset(c.t), c.offset, 1.0) << c.t;
    EXPECT_NEAR(Hud::pop_alpha(c.t), c.alpha, 1e-9) << c.t;
  }
}

TEST_F(HudTest, APoppedPanelRisesAndItsDimReachesFullAlpha) {
  play();
  game->set_paused(true);
  Control* dim = hud->overlay("over");
  // The overlay itself is the dim; its first child is the content. The pop moves and fades the
  // content, while the dim changes only its colour's alpha.
  auto* content = dynamic_cast<Control*>(dim->children().front().get());
  const double rest = 0;
  EXPECT_NEAR(content->offset_top, rest + 30, 1e-9);
  EXPECT_EQ(content->alpha, 0);
  frames(9);  // 0.15 s
  EXPECT_EQ(dynamic_cast<ColorRect*>(dim)->color.a, std::lround(0.6 * 255));
  EXPECT_EQ(content->alpha, 1);
  frames(18);  // 0.45 s
  // An exact comparison: the pop has to finish on the resting value itself, not on a rounded one
  // close to it.
  EXPECT_EQ(content->offset_top, rest);
}

// The confirm's two icon-only buttons say what they do once the pointer
// rests on them, over the confirm itself.
TEST_F(HudTest, TheConfirmsIconButtonsNameThemselves) {
  play();
  game->set_paused(true);
  frames(30);
  draw();
  tap(centre(*hud->over_panel()->back_button));
  frames(30);
  draw();
  ASSERT_TRUE(hud->confirm()->visible());
  struct Case {
    Button* button;
    const char* words;
  };
  for (const Case& c :
       {Case{hud->confirm_panel()->stay, "Keep playing"}, Case{hud->confirm_panel()->leave, "Leave"}}) {
    EXPECT_EQ(c.button->tooltip, c.words);
    frame(FRAME, {InputEvent::mouse(EventType::MouseMotion, centre(*c.button))});
    // Forty frames without a new event count as the pointer resting, 0.67 s, by which time the tip
    // is up. The second case must then take the tip over from the first.
    frames(40);
    draw();
    EXPECT_EQ(hud->tooltip()->shown(), c.button) << c.words;
  }
  EXPECT_TRUE(hud->confirm()->visible());  // resting pressed nothing
}

// A panel plugs in as an overlay: by layer among the HUD's own, exclusive
// with them, told when it shows and hides, its id taken once.
TEST_F(HudTest, ARegisteredOverlayIsExclusiveAndDrawsByLayer) {
  play();
  int shown = 0, hidden = 0;
  auto dim = std::make_unique<ColorRect>(Color{1, 2, 3});
  dim->set_full_rect();
  dim->add_child(std::make_unique<Control>());  // its content, which the pop moves
  // The HUD takes ownership of the panel and hands back a plain pointer for later use; `dim` is
  // empty after the move. Layer LEVEL_LAYER + 5 falls between the level and over overlays.
  ColorRect* panel = hud->add_overlay("shrine", Hud::LEVEL_LAYER + 5, std::move(dim),
                                      {.shown = [&] { ++shown; }, .hidden = [&] { ++hidden; }});
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->visible());
  EXPECT_EQ(hud->overlay("shrine"), panel);
  // The ids come back in layer order, not in the order of registration: the new one stands second.
  EXPECT_EQ(hud->overlay_ids(), (std::vector<std::string>{"level", "shrine", "over", "account", "dev"}));
  // Drawn between the two: its index among its siblings follows the layers.
  const auto& sibs = panel->parent()->children();
  auto index = [&](const Control* c) {
    for (std::size_t i = 0; i < sibs.size(); ++i)
      if (sibs[i].get() == c) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(index(hud->overlay("level")), index(panel));
  EXPECT_LT(index(panel), index(hud->overlay("over")));

  // The account and developer panels open and close themselves, above the
  // menu hall: no overlay shown or hidden touches them.
  Control* dev = hud->overlay("dev");
  ASSERT_NE(dev, nullptr);
  ASSERT_NE(hud->overlay("account"), nullptr);
  dev->set_visible(true);
  const auto& top = hud->root()->children();
  // Climbs to the ancestor directly under the HUD's root, because the home screen and the account
  // panel may sit at different depths. A later child is drawn over an earlier one.
  auto at_top = [&](const Node* n) {
    while (n && n->parent() != hud->root()) n = n->parent();
    for (std::size_t i = 0; i < top.size(); ++i)
      if (top[i].get() == n) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at_top(hud->menu()->home), at_top(hud->overlay("account")));
  EXPECT_EQ(hud->overlay("account")->parent(), dev->parent());

  // Shows the named overlay and hides the others of the exclusive set. The dev panel was opened by
  // hand above and has to stay open throughout.
  hud->_show_only("shrine");
  EXPECT_TRUE(panel->visible());
  EXPECT_TRUE(dev->visible());
  EXPECT_FALSE(hud->overlay("level")->visible());
  EXPECT_FALSE(hud->overlay("over")->visible());
  hud->_show_only("shrine");  // already shown: no second pop, no second call
  EXPECT_EQ(shown, 1);
  hud->_show_only("over");
  EXPECT_FALSE(panel->visible());
  EXPECT_TRUE(hud->overlay("over")->visible());
  hud->_show_only("");
  EXPECT_FALSE(hud->overlay("over")->visible());
  EXPECT_TRUE(dev->visible());
  EXPECT_EQ(shown, 1);
  // Hidden once, when "over" replaced it. The last call found it hidden already and must not
  // report it again.
  EXPECT_EQ(hidden, 1);

  // An id is taken once; a panel must be given.
  EXPECT_EQ(hud->add_overlay("shrine", 1, std::make_unique<ColorRect>()), nullptr);
  EXPECT_EQ(hud->add_overlay("ending", 1, std::unique_ptr<ColorRect>()), nullptr);
  // Both refused calls must leave the list as it was.
  EXPECT_EQ(hud->overlay_ids().size(), 5u);
}

TEST_F(HudTest, GoBackInPauseOpensTheConfirmThenLeavesOnce) {
  play();
  int menus = 0;
  hud->menu_pressed.connect([&] { ++menus; });
  game->set_paused(true);
  frames(30);
  draw();
  // During a paused run Back asks first: the confirm opens and no wipe starts.
  tap(centre(*hud->over_panel()->back_button));
  EXPECT_TRUE(hud->confirm()->visible());
  EXPECT_FALSE(hud->wipe()->busy());
  frames(30);
  draw();
  tap(centre(*hud->confirm_panel()->leave));
  EXPECT_TRUE(hud->wipe()->busy());
  EXPECT_FALSE(hud->confirm()->visible());
  // The confirm is gone, so this tap falls where the over panel's Back is. Were it let through,
  // the player would leave twice or meet the confirm again.
  tap(centre(*hud->over_panel()->back_button));  // under the wipe
  // 1.5 s, longer than the whole wipe, so the midpoint that returns to the title has passed.
  frames(90);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(game->state, State::TITLE);
  EXPECT_TRUE(hud->menu()->home->visible());
  EXPECT_FALSE(hud->hud_column()->visible());
}

TEST_F(HudTest, FromTheResultsGoBackLeavesAtOnceThroughAWipe) {
  play();
  game->game_over(false);
  frames(30);
  draw();
  // The same button as in pause, but after a finished run it goes straight to the wipe without the
  // confirm.
  tap(centre(*hud->over_panel()->back_button));
  EXPECT_TRUE(hud->wipe()->busy());
  EXPECT_FALSE(hud->confirm()->visible());
}

TEST_F(HudTest, AReplacedPopLeavesTheFirstPanelAtRest) {
  play();
  game->set_paused(true);
  // At 0.05 s the panel is still low and about 0.05 / 0.12 = 0.42 opaque. The confirm's pop takes
  // over here, so the interrupted one must put its panel at rest or it would stay stuck like that.
  frames(3);
  hud->_go_menu();  // the confirm pops over the panel still rising
  auto* content = dynamic_cast<Control*>(hud->overlay("over")->children().front().get());
  EXPECT_EQ(content->offset_top, 0);
  EXPECT_EQ(content->alpha, 1);
}

TEST_F(HudTest, ATabChosenMidSwipeStartsFromWhereTheViewIs) {
  frame();
  hud->choose_tab("skills");
  // 0.1 s into the swipe from home, at view 0, towards skills, at view 1.
  frames(6);
  const double mid = hud->_view;
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 1);
  hud->choose_tab("home");
  // A frame of zero length lets the new choice take hold without moving time, so the view must
  // still be exactly where the first swipe left it. Starting again from a whole tab would show as
  // a jump.
  frame(0);
  EXPECT_NEAR(hud->_view, mid, 1e-9);
  frames(40);
  EXPECT_EQ(hud->_view, 0);
}

// --------------------------------------------------------------------- HUD

TEST_F(HudTest, FiveLegsShowFourSmallSkullsAndABigOneThatFillInTurn) {
  play();
  Hud::TimerFrame& tf = *hud->plaque();
  tf.skulls = 5;
  // The frame below compares this count with the game's bosses_down; going from 0 to 1 fills the
  // first skull and stamps `filled_at` on the widget's clock.
  tf.down = 0;
  tf.t = 10;
  EXPECT_EQ(tf.skull_look(1), "ahead");
  game->bosses_down = 1;
  frame();
  const double at = tf.filled_at;
  tf.t = at + 0.2;
  // A filled skull flashes at first and is plainly beaten half a second on. Meanwhile the next one
  // blinks red and dim with the sign of sin(6t), a cycle of about 1.05 s.
  EXPECT_EQ(tf.skull_look(0), "flash");
  tf.t = at + 0.5;
  EXPECT_EQ(tf.skull_look(0), "beaten");
  for (double t : {at + 0.5, at + 0.8}) {
    tf.t = t;
    EXPECT_EQ(tf.skull_look(1), std::sin(6 * t) > 0 ? "next_red" : "next_dim");
  }
  EXPECT_EQ(tf.skull_look(4), "ahead");
}

TEST_F(HudTest, Room23ShowsTheThirdFloorsTrack) {
  // Built on its own, outside the tree, so no frame overwrites its fields. It borrows the HUD's
  // fonts by pointer, and the HUD outlives it.
  Hud::TimerFrame tf(&hud->font, &hud->_small);
  tf.room = 23;
  tf.t = 0.4;  // floor(3 t) = 1: light gold
  EXPECT_EQ(tf.room_look(21), "done");
  EXPECT_EQ(tf.room_look(22), "done");
  EXPECT_EQ(tf.room_look(23), "here_gold");
  // floor(3 x 0.1) = 0 gives the bone colour. The room the player is in changes colour three times
  // a second, while rooms before and after it keep a steady look.
  tf.t = 0.1;
  EXPECT_EQ(tf.room_look(23), "here_bone");
  EXPECT_EQ(tf.room_look(24), "ahead");
  EXPECT_EQ(tf.room_look(30), "ahead");
}

TEST(SlotBadge, LevelsAndTheEvolvedMark) {
  struct Case {
    int level;
    bool weapon;
    int max;
    const char* badge;
  };
  // A weapon above its maximum level shows E: 6 of 5 does, 6 of 7 still shows its number. What is
  // not a weapon keeps the number even above the maximum, and level 0 shows nothing.
  for (const Case& c : {Case{5, true, 5, "5"}, Case{6, true, 5, "E"}, Case{6, true, 7, "6"}, Case{8, true, 7, "E"},
                        Case{6, false, 5, "6"}, Case{0, true, 5, ""}})
    EXPECT_EQ(Hud::Slot::badge(c.level, c.weapon, c.max), c.badge) << c.level;
}

TEST_F(HudTest, ASeventhWeaponHasNoSlot) {
  play();
  // With the starting bell this makes eight weapons for six slots. The planted ones are at level
  // 2, so a level 1 in the first slot can only be the bell.
  for (const char* w : {"a", "b", "c", "d", "e", "f", "g"}) game->equip[w] = 2;
  hud->render_slots();
  ASSERT_EQ(hud->eq_slots().size(), 6u);
  for (Hud::Slot* s : hud->eq_slots()) EXPECT_GT(s->level, 0);
  EXPECT_EQ(hud->eq_slots()[0]->level, 1);  // the starting bell comes first
}

TEST_F(HudTest, TextsRedrawOnlyWhenTheirValuesChange) {
  play();
  // One frame first, so the texts already hold the current values and the counts below start from
  // a settled state.
  frame();
  const int caps = hud->cap_now()->redraw_count, kills = hud->kills_count()->redraw_count;
  const int paws = hud->paws_count()->redraw_count, bar = hud->xp_bar()->redraw_count;
  frames(10);  // well within the same second
  EXPECT_EQ(hud->cap_now()->redraw_count, caps);
  EXPECT_EQ(hud->kills_count()->redraw_count, kills);
  EXPECT_EQ(hud->xp_bar()->redraw_count, bar);
  game->run_paws = 3;
  frame();
  EXPECT_EQ(hud->paws_count()->redraw_count, paws + 1);
  EXPECT_EQ(hud->kills_count()->redraw_count, kills);
  game->kills = 4;
  frame();
  EXPECT_EQ(hud->kills_count()->redraw_count, kills + 1);
  EXPECT_EQ(hud->kills_count()->text(), "4");
  // One redraw over both changes: this text follows the kills, and the frame that changed only the
  // paws left it alone.
  EXPECT_EQ(hud->cap_now()->redraw_count, caps + 1);
  game->xp = 2;
  frame();
  EXPECT_EQ(hud->xp_bar()->redraw_count, bar + 2);  // its share and its label
  EXPECT_EQ(hud->xp_bar()->label(), "2/5");
}

TEST_F(HudTest, InLevelTheRowKeepsWhatTheLevelUpPutThere) {
  play();
  game->state = State::LEVEL;
  // In State::LEVEL the frame must not carry this value into the row; if it did, the label would
  // read 3/5.
  game->xp = 3;
  frame();
  EXPECT_EQ(hud->xp_bar()->label(), "0/5");
}

TEST(SwapTable, SlotsFadeColumnByColumn) {
  struct Case {
    double swap;
    int column;
    double out;
  };
  // The values follow 1.6 x swap - 0.12 x column, held between 0 and 1. At swap 0.2 column 2 gives
  // 0.32 - 0.24 = 0.08, and at swap 1 column 5 just reaches 1.6 - 0.6 = 1, so the slots are out
  // before the bar comes in.
  for (const Case& c : {Case{0, 0, 0}, Case{0.2, 0, 0.32}, Case{0.2, 2, 0.08}, Case{0.5, 0, 0.8}, Case{0.5, 5, 0.2},
                        Case{1.0, 5, 1.0}, Case{1.0, 0, 1.0}, Case{1.5, 3, 1.0}})
    EXPECT_NEAR(Hud::slot_out(c.swap, c.column), c.out, 1e-9) << c.swap << " " << c.column;
}

TEST_F(HudTest, ABossWarningSwapsTheSlotsForTheBossBarAndBack) {
  play();
  game->phase = Phase::Warn;
  // `_swap` gains 1 per 0.3 s, so it is at about 0.67 here: column 0 is past 1 and capped, column
  // 5 is at about 1.07 - 0.6 = 0.47.
  frames(12);  // 0.2 s: the left columns are out, the right ones fading
  EXPECT_EQ(hud->eq_slots()[0]->out(), 1);
  EXPECT_LT(hud->eq_slots()[5]->out(), 1);
  EXPECT_GT(hud->eq_slots()[5]->out(), 0);
  frames(5);  // just short of 0.3 s: the bar not yet
  EXPECT_FALSE(hud->boss_bar()->visible());
  frames(2);
  for (Hud::Slot* s : hud->eq_slots()) EXPECT_EQ(s->out(), 1);
  EXPECT_TRUE(hud->boss_bar()->visible());
  frames(18);
  EXPECT_TRUE(hud->boss_bar()->visible());
  EXPECT_NEAR(hud->boss_bar()->k, 1, 1e-9);
  // The first unit of the swap fades the slots out and the second brings the bar in, so 2 means
  // the bar is fully there.
  EXPECT_NEAR(hud->_swap, 2, 1e-9);
  game->phase = Phase::Down;
  // 0.67 s, just over the 0.6 s the swap needs to run back through both halves.
  frames(40);
  EXPECT_FALSE(hud->boss_bar()->visible());
  for (Hud::Slot* s : hud->eq_slots()) EXPECT_EQ(s->out(), 0);
}

// ------------------------------------------------------- wipe and opening

TEST(PixelWipeTest, AHalfAlphaPixelIsOutsideTheSilhouette) {
  // The limit is strict: exactly 0.5 is out and a hair above is in. 0.5 has an exact float value,
  // so rounding does not blur the case.
  const float alpha[4] = {0.5f, 0.5001f, 1.0f, 0.0f};
  const Image s = PixelWipe::silhouette(4, 1, [&](int x, int) { return static_cast<double>(alpha[x]); });
  EXPECT_EQ(s.color_at(0, 0).a, 0);
  EXPECT_EQ(s.color_at(1, 0), (Color{255, 255, 255}));
  EXPECT_EQ(s.color_at(2, 0), (Color{255, 255, 255}));
  EXPECT_EQ(s.color_at(3, 0).a, 0);
}

TEST(PixelWipeTest, HalfwayThroughTheCoverBlocksFollowTheirOrder) {
  // Blocks of 8 px: 34 x 8 = 272 and 74 x 8 = 592 just cover the 270 x 585 view.
  const int cols = 34, rows = 74;
  const double t = 0.5 * PixelWipe::IN;
  int full = 0, none = 0, part = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double o = PixelWipe::order(c, r, cols, rows);
      const int s = PixelWipe::block_side(t, c, r, cols, rows);
      EXPECT_EQ(s % 2, 0);
      // `order` says when a block has its turn. Halfway through the cover the early third is at
      // full size, the late third has not begun, and those between are growing in even steps.
      if (o < 0.33) {
        EXPECT_EQ(s, 8) << o;
      }
      if (o > 0.67) {
        EXPECT_EQ(s, 0) << o;
      }
      full += s == 8, none += s == 0, part += s > 0 && s < 8;
    }
  // With full, empty and growing blocks present at once, the cover is shown to travel across the
  // grid and not to grow everywhere together.
  EXPECT_GT(full, 0);
  EXPECT_GT(none, 0);
  EXPECT_GT(part, 0);
  EXPECT_EQ(PixelWipe::block_side(0.6, 3, 3, cols, rows), 8);  // held
  EXPECT_EQ(PixelWipe::block_side(1.2, 3, 3, cols, rows), 0);
}

TEST_F(HudTest, TheHudDropsInBetweenHalfAndSevenTenthsOfASecond) {
  game->start_run();
  frames(2);
  hud->briefing_start();
  RunIntro& in = *hud->intro();
  // A round height set by hand, so the drops below read as percentages. Negative is above the
  // resting place, positive below it.
  in.drop_height = 100;
  struct Case {
    double t;
    int drop;
  };
  for (const Case& c : {Case{0, -100}, Case{0.44, -100}, Case{0.7, 0}, Case{0.9, 0}}) {
    in.t = c.t;
    EXPECT_EQ(in.hud_drop(), c.drop) << c.t;
  }
  // 58% of the way through the quarter second that the drop takes from 0.45 s.
  in.t = 0.45 + 0.58 * 0.25;  // the overshoot: a tenth of the drop below
  EXPECT_NEAR(in.hud_drop(), 10, 1);
  // A negative clock means no opening is running, and the HUD must then sit in its place.
  in.t = -1;
  EXPECT_EQ(in.hud_drop(), 0);
}

TEST_F(HudTest, TheOpeningHoldsTheHudAboveTheScreenThenPlacesIt) {
  game->start_run();
  frames(2);
  hud->briefing_start();
  // 0.33 s, before the drop starts at 0.45 s. The column's bottom edge must still be above the top
  // of the screen.
  frames(20);
  draw();
  EXPECT_LT(hud->hud_column()->global_rect().y + hud->hud_column()->size().y, 0);
  // 65 frames in total, about 1.08 s, well after the drop ends at 0.7 s.
  frames(45);
  draw();
  EXPECT_EQ(hud->plaque()->global_rect().y, 9);
}

// ---------------------------------------------------------------- pointers

// Only the planted wicks: the crypt's own far wicks are forgotten and the
// far scan held off while a test looks.
void hold_far_scan(Game& g) {
  g.far_wicks.clear();
  // Emptying the list alone would last only until the next scan filled it again.
  g._wick_scan = 1e9;
}

std::shared_ptr<Chest> chest_at(Vec2 p, bool rare = false) {
  auto c = std::make_shared<Chest>();
  c->pos = p;
  c->rare = rare;
  return c;
}
std::shared_ptr<Paw> paw_at(Vec2 p) {
  auto c = std::make_shared<Paw>();
  c->pos = p;
  return c;
}

TEST_F(HudTest, PointersByPriorityDistanceAndOnePerCoinCluster) {
  play();
  draw();
  // Wicks are pointed at for the sake of a candles star still to be earned, so the stage is given
  // one.
  game->stage.stars = {StarDef{"candles", 8, "Light 8 candles", ""}};
  Arrows& ar = *hud->arrows();
  const Vec2 hero = game->p.pos;
  game->chests.push_back(chest_at(hero + Vec2{0, 500}));
  hold_far_scan(*game);
  game->far_wicks.push_back(Wick{{3, 4}, hero + Vec2{-400, 0}});
  game->paws.push_back(paw_at(hero + Vec2{300, -300}));
  game->paws.push_back(paw_at(hero + Vec2{-300, -600}));
  auto keys = ar.choose(ar.targets());
  // Four candidates give three pointers. Kind comes before distance: the chest at 500 px leads the
  // wick at 400 px, and the coins at about 424 and 671 px come last, the nearer one first.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0][0], 'c');
  EXPECT_EQ(keys[1], "w3,4");
  EXPECT_EQ(keys[2], "p" + std::to_string(game->paws[0]->id.value()));  // the nearer coin
  game->chests.clear();
  game->far_wicks.clear();
  game->paws.clear();
  // Five coins from (400, 0) to (440, 40) lie close enough together to share one pointer. The coin
  // added next, at (400, 150), is far enough away to get its own.
  for (int i = 0; i < 5; ++i) game->paws.push_back(paw_at(hero + Vec2{400.0 + 10 * i, 10.0 * i}));
  EXPECT_EQ(ar.choose(ar.targets()).size(), 1u);
  game->paws.push_back(paw_at(hero + Vec2{400, 150}));
  EXPECT_EQ(ar.choose(ar.targets()).size(), 2u);
  game->paws.push_back(paw_at(hero + Vec2{800, 0}));  // beyond the range
  game->paws.push_back(paw_at(hero + Vec2{10, 10}));  // on screen
  EXPECT_EQ(ar.choose(ar.targets()).size(), 2u);
}

TEST_F(HudTest, DuringAFightNothingButTheBossIsPointedAt) {
  play();
  game->chests.push_back(chest_at(game->p.pos + Vec2{0, 500}));
  game->phase = Phase::Warn;
  // The same chest leads the pointers in a quiet phase. In a boss phase it must not even be listed
  // as a target.
  for (const auto& t : hud->arrows()->targets()) EXPECT_EQ(t.kind, "boss");
}

TEST_F(HudTest, CandlePointersFadeOnceTheStarIsEarnedAndStayGone) {
  play();
  game->stage.stars = {StarDef{"candles", 8, "Light 8 candles", ""}};
  hold_far_scan(*game);
  game->far_wicks.push_back(Wick{{1, 1}, game->p.pos + Vec2{-500, 0}});
  frames(2);
  Arrows& ar = *hud->arrows();
  ASSERT_EQ(ar.on_show().count("w1,1"), 1u);
  // Index 0 matches the candles star set as the stage's first. The pointer moves from the shown
  // set to the fading set within one frame.
  game->stars_now[0] = true;
  frame();
  EXPECT_EQ(ar.on_show().count("w1,1"), 0u);
  EXPECT_EQ(ar.fading().count("w1,1"), 1u);
  frames(16);  // 0.27 s
  EXPECT_EQ(ar.fading().count("w1,1"), 0u);
  // The wick is still in far_wicks, so this also checks that an earned star keeps it from being
  // picked again once the fade is over.
  EXPECT_EQ(ar.on_show().count("w1,1"), 0u);
}

TEST_F(HudTest, APointerStaysInsideTheBoxEvenFromAboveIt) {
  play();
  draw();
  Arrows& ar = *hud->arrows();
  ar.top_limit = 168;
  // From a centre at y = 100 a line going up or sideways never meets the box that begins at 168,
  // so the point has to be forced inside it. 12 px are kept free at the left and right edges.
  for (Vec2 dir : {Vec2{0, -1}, Vec2{1, 0}, Vec2{-0.6, 0.8}}) {
    const Vec2 p = ar.place({135, 100}, dir);  // centre above the top limit
    EXPECT_GE(p.y, 168);
    EXPECT_GE(p.x, 12);
    EXPECT_LE(p.x, 270 - 12);
  }
}

// ------------------------------------------------------------ the overlay

TEST_F(HudTest, TheTrackerShowsTheFirstLegAtOnceAndSlidesTheNext) {
  play();
  draw();
  MissionHud::Tracker& tr = *hud->tracker();
  EXPECT_EQ(tr.line_shift(), 0);
  game->leg = 1;
  frame();
  draw();
  // The new leg's line starts more than 90 px to the left and slides in; 21 frames, 0.35 s, bring
  // it to rest.
  EXPECT_LT(tr.line_shift(), -90);
  frames(21);
  draw();
  EXPECT_EQ(tr.line_shift(), 0);
}

TEST_F(HudTest, TheStarListShowsForFourSecondsAndRestartsOnASecondStar) {
  MissionHud::Tracker& tr = *hud->tracker();
  tr.reset();
  tr.earned_at[0] = 10;
  struct Case {
    double t;
    std::optional<int> shift;
  };
  // The list is 150 px out when the star is earned at 10, in place by 10.3, and leaving again at
  // the end of its four seconds. After 14 there is no value at all, which means the list is not
  // drawn.
  for (const Case& c : {Case{9.9, std::nullopt}, Case{10, 150}, Case{10.3, 0}, Case{13.6, 0}, Case{14.0, 150},
                        Case{14.01, std::nullopt}}) {
    tr.t = c.t;
    EXPECT_EQ(tr.list_shift(), c.shift) << c.t;
  }
  tr.earned_at[1] = 12;
  tr.t = 12;
  EXPECT_EQ(tr.list_shift(), 150);  // jumps back out and slides in again
  // 5.5 s after the first star, so its own time is over; the list is still here because the second
  // star moved the end to 12 + 4 = 16.
  tr.t = 15.5;
  EXPECT_EQ(tr.list_shift(), 0);
  tr.t = 16.01;
  EXPECT_EQ(tr.list_shift(), std::nullopt);
  hud->star_earned(2);
  EXPECT_EQ(tr.earned_at[2], tr.t);
  hud->star_earned(3);  // a stage has at most three stars
  // The third star was stamped just now and would keep the list up for four seconds; a new run
  // must forget it.
  hud->reset_run();
  EXPECT_EQ(tr.list_shift(), std::nullopt);
}

TEST(AlertsTiming, TheBandIsInAtAQuarterSecondAndGoneBeforeTheEnd) {
  EXPECT_EQ(MissionHud::Alerts::band_left(0, 2.0, 270), -270);
  EXPECT_EQ(MissionHud::Alerts::band_left(0.25, 2.0, 270), 0);
  EXPECT_EQ(MissionHud::Alerts::band_left(1.5, 2.0, 270), 0);
  // The band comes in from the left and goes out to the right: of a 2 s alert it is a full width
  // past the edge 0.1 s before the end.
  EXPECT_EQ(MissionHud::Alerts::band_left(1.9, 2.0, 270), 270);
}

TEST_F(HudTest, TheBossBarFillsDuringTheWarningAndItsChipFalls) {
  play();
  MissionHud::BossBar& bar = *hud->boss_bar();
  game->phase = Phase::Warn;
  // During the warning the bar shows how much of the warning has passed. One second gives 0.5, so
  // the configured warning lasts 2 s.
  game->phase_t = 1.0;
  EXPECT_NEAR(bar.hp(), 0.5, 1e-9);
  (*game->stages_cfg)["boss_warning_seconds"] = 0;
  EXPECT_EQ(bar.hp(), 1.0);  // no warning time: a full bar, no division by zero
  (*game->stages_cfg)["boss_warning_seconds"] = -3;
  EXPECT_EQ(bar.hp(), 1.0);
}

}  // namespace
}  // namespace zint

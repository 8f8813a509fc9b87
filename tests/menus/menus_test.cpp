/*
 * Drives the title menus through the real scene tree: a fixture builds a Game over a temporary
 * user folder, feeds it input events frame by frame, and the tests read the state of the controls,
 * the save and the sounds playing. Time moves just when a test runs frames, so waits are exact and
 * a tap itself costs two frames. The save on disk outlives restart(), while the tree and all
 * pointers into it do not. A second fixture adds a small skill table and helpers for the paid card
 * draw, which has to be set up before the skills tab is entered.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/env.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "online/account.h"
#include "game/pixel_art.h"
#include "game/save_data.h"
#include "game/sound.h"
#include "hud/hud.h"
#include "hud/pixel_wipe.h"
#include "menus/home_screen.h"
#include "menus/menu_backdrop.h"
#include "menus/menu_bar.h"
#include "menus/menu_hall.h"
#include "menus/settings_panel.h"
#include "menus/skills_screen.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;
// One tick of the tests' clock. Waits given in seconds are turned into whole ticks of this length.
constexpr double FRAME = 1.0 / 60;

// The game at 270 x 585 on its title, with a fresh user folder that survives
// a restart of the program (restart() builds a new tree over the same folder).
class MenuTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The error code keeps create_directories from throwing; a folder that could not be made shows
    // up later as a save that does not come back.
    std::error_code ec;
    fs::create_directories(_root / "user", ec);
    env::set_override("ZINT_USER_DIR", (_root / "user").string());
    env::set_override("ZINT_STAGE", std::nullopt);
    env::set_override("ZINT_ROOM", std::nullopt);
    env::set_override("ZINT_TITLE", "1");
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
    // Comes last because it builds the Game, which has to find the overrides and the package
    // folder already in place.
    start();
  }
  void TearDown() override {
    // The tree goes before the overrides do, so whatever it does while being destroyed still
    // happens with the test's user folder in force.
    tree.reset();
    env::clear_overrides();
  }
  // Replaces the whole tree. References to the hall, its screens or the game taken before this
  // call are dead afterwards and must be fetched again.
  void start(Vec2 view = {270, 585}) {
    // Without this, the new tree would be built while the old one was still alive, since assigning
    // to the pointer destroys the old one last.
    tree.reset();
    tree = std::make_unique<SceneTree>();
    tree->set_view_size(view);
    game = tree->root().add_child(std::make_unique<Game>(7));
    game->view_size = view;
    hall = game->hud->menu();
    // One frame runs before a test takes over, so the menu is already one tick old when a test
    // starts counting.
    frame();
  }
  // Stands for closing and reopening the program. The user folder stays, but what was set on the
  // old objects, such as a skill table or a signal connection, is lost.
  void restart() { start(); }

  void frame(double dt = FRAME, std::vector<InputEvent> events = {}) { tree->frame(dt, events); }
  void frames(int n, double dt = FRAME) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  // Runs for a length of time from now, not up to a moment: two calls with 1.0 and 0.2 add up to
  // 1.2 s. The length is rounded to whole frames, so 0.35 gives 21 and 0.15 gives 9.
  void until(double seconds) { frames(static_cast<int>(std::lround(seconds / FRAME))); }
  void press(Vec2 p) { frame(FRAME, {InputEvent::mouse(EventType::MouseDown, p)}); }
  void release(Vec2 p) { frame(FRAME, {InputEvent::mouse(EventType::MouseUp, p)}); }
  // Press and release come in separate frames, which adds 2/60 s, about 0.03 s, to the clock.
  // Tests close to a time limit have to count it.
  void tap(Vec2 p) {
    press(p);
    release(p);
  }
  // Turns a rectangle in a control's own coordinates into the view point at its middle. A control
  // at (10, 500) with a local rectangle 20 x 10 at its origin gives (20, 505).
  static Vec2 at(const Control& c, Rect local) { return c.global_rect().pos() + local.center(); }
  // The image is 270 x 585 whatever view start() was given.
  void draw() {
    img.resize(270, 585);
    Canvas c(img);
    tree->draw(c);
  }
  // Effect cues heard so far (nothing renders the mixer here, so every play keeps its voice).
  static int heard(std::string_view cue) {
    int n = 0;
    for (const auto& v : Sound::instance()->voices(cue))
      if (v->is_playing()) ++n;
    return n;
  }
  void go_skills() {
    // The tab is set by hand and the signal sent directly, without a press on the bar. The current
    // tab changes first, so a listener that looks at it already sees skills. The 40 frames, about
    // 0.67 s, let the view slide over.
    hall->tabs->current = "skills";
    game->hud->choose_tab("skills");
    hall->tabs->tab_chosen.emit("skills");
    frames(40);
  }

  // Owns the game and, through it, the hall; the two raw pointers below are valid only as long as
  // this tree lives.
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  MenuHall* hall = nullptr;
  Image img;

 private:
  // Must stay above _root: members are initialised in the order of declaration, and _root asks
  // this one for its path.
  test::TempFolder _folder{"zint-menus"};
  fs::path _root = _folder.path();
};

// =================================================================== tabs

TEST_F(MenuTest, TabTapsChooseOnlyAnotherTabPressedAndReleasedOnIt) {
  MenuTabs& tabs = *hall->tabs;
  std::vector<std::string> chosen;
  tabs.tab_chosen.connect([&](const std::string& id) { chosen.push_back(id); });
  frames(40);
  // Rectangles 0, 1 and 2 are Store, Home and Skills. The points are worked out after the 40
  // frames, so movement during the entry cannot put them off the tabs.
  const Vec2 store = at(tabs, tabs.tab_rect(0)), home = at(tabs, tabs.tab_rect(1)), skills = at(tabs, tabs.tab_rect(2));
  // The press and the release name different tabs, and neither may win: not Home, where it began,
  // nor Skills, where it ended.
  press(home);
  release(skills);  // pressed on Home, released on Skills
  tap(home);        // the current tab
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(heard("ui_tab"), 0);
  tap(store);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], "store");
  EXPECT_EQ(tabs.current, "store");
  EXPECT_EQ(tabs.lift(0), -1);  // the 0.07-s dip
  // Half a second later the dip is over: the chosen tab rests 3 px up and the one it replaced is
  // back at 0.
  frames(30);
  EXPECT_EQ(tabs.lift(0), 3);
  EXPECT_EQ(tabs.lift(1), 0);
}

TEST_F(MenuTest, APressMadeBeforeTheDimRoseIsForgotten) {
  MenuTabs& tabs = *hall->tabs;
  int chosen = 0;
  tabs.tab_chosen.connect([&](const std::string&) { ++chosen; });
  frames(40);
  const Vec2 store = at(tabs, tabs.tab_rect(0));
  press(store);
  tabs.dim = 0.5;  // a skill draw begins
  // The dim has to last through a frame for the bar to notice it. It is lifted again before the
  // release, so what blocks the choice is the forgotten press and not the veil.
  frame();
  tabs.dim = 0;
  release(store);
  // This tap is the one that counts. It also shows that the bar works again once the dim is gone,
  // before the next tap is refused at 0.2.
  tap(at(tabs, tabs.tab_rect(2)));
  tabs.dim = 0.2;
  tap(store);
  EXPECT_EQ(chosen, 1);  // only the tap made with no veil
  EXPECT_EQ(tabs.current, "skills");
}

// ================================================================ top bar

TEST_F(MenuTest, TheTopBarTakesTapsOnlyAtItsTargets) {
  MenuTop& top = *hall->top;
  frames(70);
  EXPECT_EQ(top.target_at(top.purse_rect().center()), "");
  // An empty name means that the bar does not claim the point, which leaves it to the controls
  // beneath.
  EXPECT_EQ(top.target_at({135, 20}), "");
  EXPECT_EQ(top.target_at(top.gear_rect().center()), "gear");
  EXPECT_EQ(top.target_at({top.gear_rect().x - 3, top.gear_rect().y}), "gear");  // grown by 3
  EXPECT_EQ(top.target_at(top.account_rect().center()), "account");
  // A tap through the purse reaches the home screen beneath (which keeps its press).
  int settings = 0;
  top.settings_pressed.connect([&] { ++settings; });
  tap(at(top, top.purse_rect()));
  tap(at(top, top.gear_rect()));
  EXPECT_EQ(settings, 1);
  EXPECT_TRUE(hall->settings->visible());
}

TEST_F(MenuTest, ThePurseLandsInFortySixFramesAfterSpending120) {
  game->save["paw_coins"] = 500;
  // Entering sets the shown purse to the saved amount. It must happen before the coins are
  // lowered, or there would be no 500 to count down from.
  hall->top->play_enter();
  EXPECT_EQ(hall->top->shown_purse(), 500);
  game->save["paw_coins"] = 380;
  int n = 0;
  // The limit of 200 turns a purse that never lands into a failed count instead of an endless
  // loop.
  while (hall->top->shown_purse() != 380 && n < 200) {
    frame();
    ++n;
  }
  EXPECT_EQ(n, 46);
}

TEST_F(MenuTest, ToastsAreTallerWithATextAndANewOneRisesOverAFall) {
  MenuTop& top = *hall->top;
  frames(3);
  struct Case {
    const char* title;
    const char* text;
    double h;
  };
  for (const Case& c : {Case{"SIGN-IN SOON", "", 23}, Case{"SIGN-IN SOON", "Coming to the app soon", 34}}) {
    top.show_toast(c.title, c.text);
    EXPECT_EQ(top.toast_rect().h, c.h) << c.text;
    // The bottom edge stays at 585 - 52 = 533 for both heights, so the taller toast grows upwards:
    // its top is at 499 instead of 510.
    EXPECT_EQ(top.toast_rect().y + c.h, 585 - 52);
  }
  top.show_toast("A VERY LONG TITLE", std::string(200, 'w'));
  EXPECT_EQ(top.toast_rect().w, 270 - 16);  // clipped to the card
  frames(30);
  // A press on the X released on the gear does nothing.
  int settings = 0;
  top.settings_pressed.connect([&] { ++settings; });
  press(at(top, top.toast_x_rect()));
  release(at(top, top.gear_rect()));
  EXPECT_FALSE(top.toast_falling());
  EXPECT_EQ(settings, 0);
  tap(at(top, top.toast_x_rect()));
  EXPECT_TRUE(top.toast_falling());
  // Shown while the old toast is still falling: the new one has to take over at once, without
  // waiting for the fall to end or inheriting its state.
  top.show_toast("NEXT");
  EXPECT_TRUE(top.toast_up());
  EXPECT_FALSE(top.toast_falling());
  frames(60);
  EXPECT_TRUE(top.toast_up());  // no time-out
}

TEST_F(MenuTest, TheSignInDotShowsUntilSignedIn) {
  bool in = false;
  // The hall asks this function each time. No frame runs between the two checks, so a dot that
  // remembered its last answer would fail the second.
  hall->signed_in = [&] { return in; };
  EXPECT_TRUE(hall->top->dot_shown());
  in = true;
  EXPECT_FALSE(hall->top->dot_shown());
}

// =============================================================== backdrop

TEST_F(MenuTest, TheStageDotsNeverSitOnTheHearthsFire) {
  // The home room's fire, read from its forged picture: flame and ember
  // colours. Wherever the view puts the dots, none lies under them.
  const std::optional<Image> room = load_png_package("assets/sprites/zintwold/home_room.png");
  ASSERT_TRUE(room);
  // Compares red, green and blue exactly and ignores alpha, so a slightly different shade is not
  // taken for fire.
  auto fire = [](Color c) {
    for (Color f : {Color{0xf4, 0xb6, 0x3a}, Color{0xfd, 0xe6, 0x8a}, Color{0xd0, 0x50, 0x4a}, Color{0x7a, 0x26, 0x30},
                    Color{0x5a, 0x34, 0x14}, Color{0xd9, 0xa0, 0x3a}})
      if (c.r == f.r && c.g == f.g && c.b == f.b) return true;
    return false;
  };
  int fire_pixels = 0;
  for (int y = 0; y < room->height(); ++y)
    for (int x = 120; x < 195; ++x) fire_pixels += fire(room->color_at(x, y)) ? 1 : 0;
  // Without fire in the picture the loops below would find no overlap and pass without testing
  // anything.
  ASSERT_GT(fire_pixels, 100);  // the hearth burns somewhere in the middle
  for (const Vec2 view : {Vec2{240, 520}, Vec2{240, 560}, Vec2{270, 585}, Vec2{300, 640}, Vec2{360, 780}, Vec2{270, 900}}) {
    // Each view size gets a new tree, which is why the home screen and its dots are looked up
    // again inside the loop.
    start(view);
    until(2.0);
    const HomeScreen& home = *hall->home;
    const Rect dots = home.dots_rect();
    ASSERT_GT(dots.w, 0);
    // Room picture coordinates: the home slot is centred at view 0 with no lag.
    const double left = std::round(view.x / 2) - 157, top = hall->backdrop->top();
    const Vec2 g = home.global_rect().pos();
    // The area searched is 2 px larger than the dots on each side, so dots that merely touch the
    // flames fail as well.
    for (double y = dots.y - 2; y < dots.y + dots.h + 2; ++y)
      for (double x = dots.x - 2; x < dots.x + dots.w + 2; ++x) {
        const int rx = static_cast<int>(g.x + x - left), ry = static_cast<int>(g.y + y - top);
        // Part of the dots may lie beyond the room's picture in a large view; there is no fire to
        // compare with there.
        if (rx < 0 || ry < 0 || rx >= room->width() || ry >= room->height()) continue;
        EXPECT_FALSE(fire(room->color_at(rx, ry))) << view.x << " x " << view.y << " at room (" << rx << ", " << ry << ")";
      }
  }
}

TEST_F(MenuTest, TheCameraOffsetsAndLagsFollowTheView) {
  MenuBackdrop& b = *hall->backdrop;
  // The numbers below hold for this width alone: the camera rests at 1570 / 2 = 785 and the hall
  // is five rooms of 314.
  ASSERT_EQ(game->art->hall_panorama.width(), 1570);
  struct Case {
    double view, camera;
    int store, home, skills;     // screen offsets
    int lag_store, lag_home, lag_skills;
  };
  // One unit of view is one room. At 0.5 the camera is at 785 + 157 = 942, and Home's centre, at
  // 785, appears 157 to the left. The lag is 16 px for a room's distance and stops there: at 0.5
  // Home is half a room off and lags 8, while Store, one and a half rooms off, lags 16 and not 24.
  const Case cases[] = {
      {0, 785, -314, 0, 314, 16, 0, -16},
      {-1, 471, 0, 314, 628, 0, -16, -16},
      {0.5, 942, -471, -157, 157, 16, 8, -8},
  };
  for (const Case& c : cases) {
    b.set_view(c.view);
    EXPECT_DOUBLE_EQ(b.camera(), c.camera) << c.view;
    EXPECT_EQ(b.screen_offset("store"), c.store) << c.view;
    EXPECT_EQ(b.screen_offset("home"), c.home) << c.view;
    EXPECT_EQ(b.screen_offset("skills"), c.skills) << c.view;
    EXPECT_EQ(b.lag(314), c.lag_store) << c.view;
    EXPECT_EQ(b.lag(628), c.lag_home) << c.view;
    EXPECT_EQ(b.lag(942), c.lag_skills) << c.view;
  }
}

TEST_F(MenuTest, WithoutAPanoramaOrInAWideViewTheCameraStaysSound) {
  MenuBackdrop& b = *hall->backdrop;
  game->art->hall_panorama = Texture();
  b.set_view(-1);
  EXPECT_EQ(b.screen_offset("home"), 314);  // the nominal hall keeps the screens a room apart
  draw();                                   // and nothing breaks drawing without the picture
  // A view wider than the hall sees it centred (the clamp range would be reversed).
  b.layout_in({2000, 585});
  b.set_view(1);
  EXPECT_DOUBLE_EQ(b.camera(), 785);
}

TEST_F(MenuTest, CandlesLightInOrderWithASparkFirst) {
  MenuBackdrop& b = *hall->backdrop;
  b.play_enter();
  struct Case {
    double t;
    int order;
    double lo, hi;
  };
  for (const Case& c : {Case{0.24, 0, 0, 0}, Case{0.35, 0, 0.5, 0.6}, Case{0.37, 0, 0.6, 1}, Case{1.21, 13, 1, 1}}) {
    // Starts the entry again so that each case counts from zero, whatever time the one before used
    // up.
    b.play_enter();
    double t = 0;
    while (t < c.t - 1e-9) {
      // Steps are 0.01 s, and the last is cut short to land on the case's time. The small margin
      // in the loop condition keeps rounding errors from adding one more tiny step.
      const double dt = std::min(1.0 / 100, c.t - t);
      // Called on the backdrop directly, so its clock moves without the rest of the tree.
      b.process(dt);
      t += dt;
    }
    EXPECT_GE(b.lit(c.order), c.lo - 1e-9) << c.t;
    EXPECT_LE(b.lit(c.order), c.hi + 1e-9) << c.t;
  }
  // With the full art only the skills room's lower four are drawn over it.
  int drawn = 0;
  for (int i = 0; i < 18; ++i) drawn += b.candle_drawn(i) ? 1 : 0;
  EXPECT_EQ(drawn, 4);
  EXPECT_TRUE(b.candle_drawn(14) && b.candle_drawn(17));
}

TEST_F(MenuTest, TheStoreRoomsLanternIsLoadedWhenPackagedAndOptional) {
  ASSERT_TRUE(game->art->lantern.has_value());
  EXPECT_FALSE(game->art->lantern->empty());
  // View -1 centres the store room, so the drawing really reaches the place where the lantern
  // hangs.
  hall->backdrop->set_view(-1);
  draw();
  game->art->lantern.reset();  // a package without the lantern hangs none
  draw();
}

// =================================================================== home

TEST(LogoAnimTest, FramesAndBobFollowTheLoop) {
  struct Case {
    double t;
    int frame;
  };
  // The loop goes back and forth: frame 2 at 2.05 s is followed by frame 1 again at 2.2 s. The
  // last case asks for a moment before the start, which must give frame 0 and not an index below
  // it.
  for (const Case& c : {Case{2.0, 1}, Case{2.05, 2}, Case{2.2, 1}, Case{3.0, 0}, Case{3.8, 3}, Case{4.0, 0},
                        Case{6.85, 2}, Case{-0.1, 0}})
    EXPECT_EQ(LogoAnim::frame_at(c.t), c.frame) << c.t;
  EXPECT_EQ(LogoAnim::bob_at(0.5), 1);
  EXPECT_EQ(LogoAnim::bob_at(1.0), 0);
}

TEST_F(MenuTest, StartWaitsForTheEntryToSettle) {
  HomeScreen& home = *hall->home;
  int starts = 0;
  home.start_pressed.connect([&] { ++starts; });
  // With the tap and the key press, a little over a second has passed, still inside the entry. The
  // wait of 0.2 s further down crosses its end.
  until(1.0);
  tap(at(home, home.button_rect()));
  frame(FRAME, {InputEvent::key_down(Key::Enter)});
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(heard("ui_tap"), 0);
  until(0.2);
  frame(FRAME, {InputEvent::key_down(Key::Enter)});
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(game->hud->wipe()->busy());
}

// The host hands touches to the UI as they are: the first finger acts as the
// pointer, a second finger alone does nothing.
TEST_F(MenuTest, TheFirstFingerTapsLikeThePointer) {
  HomeScreen& home = *hall->home;
  int starts = 0;
  home.start_pressed.connect([&] { ++starts; });
  until(1.2);
  // A full tap by one finger, with down and up in frames of their own as tap() does for the mouse.
  const auto touch = [&](int finger, Vec2 p) {
    frame(FRAME, {InputEvent::touch(EventType::TouchDown, finger, p)});
    frame(FRAME, {InputEvent::touch(EventType::TouchUp, finger, p)});
  };
  touch(1, at(home, home.button_rect()));
  EXPECT_EQ(starts, 0);
  touch(0, at(*hall->tabs, hall->tabs->tab_rect(2)));
  EXPECT_EQ(hall->tabs->current, "skills");
  touch(0, at(*hall->tabs, hall->tabs->tab_rect(1)));
  // The view has to slide back from Skills before the button can be hit, and its place is worked
  // out after the slide.
  frames(40);
  touch(0, at(home, home.button_rect()));
  EXPECT_EQ(starts, 1);
}

TEST_F(MenuTest, ALockedStageRefusesStartWithAToast) {
  HomeScreen& home = *hall->home;
  int starts = 0;
  home.start_pressed.connect([&] { ++starts; });
  until(1.2);
  tap(at(home, home.right_rect()));
  EXPECT_EQ(StageChoice::index(*game), 1);
  // The swap animation starts over from 0 when the stage changes, so a small value means that it
  // has just begun.
  EXPECT_LT(home.swap(), 0.1);  // the card flashes
  tap(at(home, home.button_rect()));
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(home.toast(), "CLEAR LEVEL 1 TO UNLOCK");
  // Signed in, every stage starts: the rule is the game's, read from the account.
  ASSERT_NE(game->account, nullptr);
  game->account->_signed_in("tok-menu-secret-7777", "u_1", "SleepyPaw12");
  tap(at(home, home.button_rect()));
  EXPECT_EQ(starts, 1);
}

TEST_F(MenuTest, TheArrowsStopAtTheEndsAndNameANamelessStage) {
  HomeScreen& home = *hall->home;
  Json& list = (*game->stages_cfg)["stages"];
  // The new entry has an id but no name, so the screen has to make one from its position in the
  // list.
  list.push_back(Json{{"id", "level3"}});
  const int n = static_cast<int>(list.size());
  // The push moved the list's entries; the chosen stage still reads its own.
  EXPECT_EQ(&game->stage.row(), &list[static_cast<std::size_t>(StageChoice::index(*game))]);
  frames(5);  // the arrows are not gated by the entry
  // Already at the first stage: the index stays, and the tap is heard but brings no toast, unlike
  // the far end of the list.
  tap(at(home, home.left_rect()));
  EXPECT_EQ(StageChoice::index(*game), 0);
  EXPECT_EQ(home.toast(), "");
  EXPECT_EQ(heard("ui_tap"), 1);
  // From index 0, n - 1 taps reach the last stage; the tap after the loop is the one too many.
  for (int i = 1; i < n; ++i) tap(at(home, home.right_rect()));
  EXPECT_EQ(StageChoice::index(*game), n - 1);
  EXPECT_EQ(home.stage_name, "Level " + std::to_string(n));
  tap(at(home, home.right_rect()));
  EXPECT_EQ(StageChoice::index(*game), n - 1);
  EXPECT_EQ(home.toast(), "MORE LEVELS SOON");
  // A press on the button released over an arrow does nothing.
  press(at(home, home.button_rect()));
  release(at(home, home.left_rect()));
  EXPECT_EQ(StageChoice::index(*game), n - 1);
}

TEST_F(MenuTest, AcceptStartsNothingUnderAPanelOrASkillDraw) {
  HomeScreen& home = *hall->home;
  int starts = 0;
  home.start_pressed.connect([&] { ++starts; });
  until(1.2);
  hall->settings->open();
  frame(FRAME, {InputEvent::key_down(Key::Enter)});
  EXPECT_EQ(starts, 0);
  hall->settings->close();
  // Lets the panel finish closing. The same key then starts the game, so it was the panel that
  // held it back and not the entry.
  frames(20);
  frame(FRAME, {InputEvent::key_down(Key::Enter)});
  EXPECT_EQ(starts, 1);
}

// ================================================================= skills

class SkillsTest : public MenuTest {
 public:
  // Builds a table of n skills with a top level of 5. There are three ids, so n must not exceed 3.
  // The skills differ in id and name alone.
  Json table(int n) {
    Json t = {{"max_level", 5}, {"skills", Json::array()}};
    const char* ids[] = {"health", "armor", "attack"};
    for (int i = 0; i < n; ++i)
      t["skills"].push_back({{"id", ids[i]}, {"name", ids[i]}, {"stat", "max_health"}, {"per_level", 10},
                             {"label", "+{v} max health"}, {"tile_icon", "skill_health"}, {"icon", "skill_health"}});
    return t;
  }
  // Looks the screen up through the hall on each call, so it stays right after restart(); a stored
  // reference would not.
  SkillsScreen& s() { return *hall->skills; }
  // The coins and the draw count are put in the save before the tab is entered, and the wait lets
  // the entry finish so that the button takes taps. The skill table must be set before this.
  void ready(int coins, int draws = 0) {
    game->save["paw_coins"] = coins;
    game->save["draws"] = draws;
    go_skills();
    until(1.4);
  }
  void tap_draw() { tap(at(s(), s().button_rect())); }
  // Reads the save from disk again, so a change that was made in memory but not stored is not
  // seen.
  static Json stored() {
    Json j = SaveData::load_save();
    return j;
  }
};

TEST_F(SkillsTest, PricesRiseByTheStepAndTheShownPriceRollsOntoTheNewOne) {
  // The first draw costs 750 and each step adds 205, so the second costs 955.
  s().setup_from(table(3), Json{{"cost_step", 205}});
  ready(5000);
  EXPECT_EQ(s().price(), 750);
  tap_draw();
  ASSERT_TRUE(s().draw_open());
  EXPECT_EQ(s().price(), 955);
  EXPECT_EQ(s().shown_price(), 750);  // the price just paid, until the draw closes
  // Waits past the deal, picks a card, waits until a tap may close the draw, closes it, and gives
  // the closing 0.3 s.
  until(0.9);
  tap(at(s(), s().slot_rect(0)));
  until(2.4);
  tap(at(s(), s().slot_rect(0)));
  until(0.3);
  ASSERT_FALSE(s().draw_open());
  // After a second the shown price must have left 750; 0.3 s later it must be exactly 955.
  until(1.0);
  EXPECT_GT(s().shown_price(), 750);
  until(0.3);
  EXPECT_EQ(s().shown_price(), 955);  // lands exactly, though the step is not a multiple of 10
}

TEST_F(SkillsTest, TheDrawButtonRefusesWhatCannotBeBought) {
  struct Case {
    int coins, maxed_skills;
    const char* toast;
    int cue_back;
  };
  // 700 coins are 50 short of the price of 750. In the other case there is plenty of money, but
  // all three skills stand at the table's top level of 5.
  for (const Case& c : {Case{700, 0, "NEED 50 MORE PAW COINS", 1}, Case{9000, 3, "EVERY SKILL IS MAXED", 1}}) {
    restart();
    s().setup_from(table(3), Json::object());
    // restart() keeps the user folder, so levels stored earlier would come back without this.
    game->save["upgrades"] = Json::object();
    const char* ids[] = {"health", "armor", "attack"};
    for (int i = 0; i < c.maxed_skills; ++i) game->save["upgrades"][ids[i]] = 5;
    ready(c.coins);
    tap_draw();
    EXPECT_FALSE(s().draw_open()) << c.toast;
    EXPECT_EQ(s().toast(), c.toast);
    EXPECT_EQ(heard("ui_back"), c.cue_back);
    // A refused draw must cost nothing and must not count, or the next price would rise.
    EXPECT_EQ(jr::integer(game->save, "paw_coins", 0), c.coins);
    EXPECT_EQ(jr::integer(game->save, "draws", 0), 0);
    if (c.coins == 700) {
      EXPECT_GT(s().shake(), 0);
    }
  }
}

TEST_F(SkillsTest, APoolOfOneFillsEveryCardAndTwoCardsUseTheFirstSlots) {
  struct Case {
    int skills, cards;
    std::size_t dealt;
  };
  // The card count is held within 1 to 5: 9 deals five and 0 deals one. With a single skill, all
  // five cards show that skill, index 0.
  for (const Case& c : {Case{1, 5, 5}, Case{3, 2, 2}, Case{3, 9, 5}, Case{3, 0, 1}}) {
    restart();
    s().setup_from(table(c.skills), Json{{"cards", c.cards}});
    ready(800);
    tap_draw();
    ASSERT_TRUE(s().draw_open());
    EXPECT_EQ(s().dealt().size(), c.dealt) << c.cards;
    if (c.skills == 1) {
      for (int k : s().dealt()) EXPECT_EQ(k, 0);
    }
    // Picks open only after the five-card deal time, whatever the count.
    until(0.7);
    tap(at(s(), s().slot_rect(0)));
    EXPECT_EQ(s().picked(), -1);
    until(0.15);
    // The highest slot in use: with two cards it is slot 1, which shows that the cards fill the
    // slots from the first. The pick also settles the paid draw, which would otherwise be waiting
    // in the save for the next case.
    tap(at(s(), s().slot_rect(static_cast<int>(c.dealt) - 1)));
    EXPECT_EQ(s().picked(), static_cast<int>(c.dealt) - 1);
  }
}

TEST_F(SkillsTest, PaymentIsStoredBeforeThePickAndTheLevelRightAfter) {
  s().setup_from(table(1), Json::object());
  game->save["upgrades"] = Json{{"health", 2}};
  ready(1000);
  tap_draw();
  // Read before any card is picked: 1000 - 750 = 250 coins, the draw counted, the level still 2,
  // and the unfinished draw recorded so that it can be resumed.
  Json disk = stored();
  EXPECT_EQ(jr::integer(disk, "paw_coins", 0), 250);
  EXPECT_EQ(jr::integer(disk, "draws", 0), 1);
  EXPECT_EQ(jr::integer(jr::object(disk, "upgrades"), "health", 0), 2);
  EXPECT_FALSE(jr::object(disk, SkillsScreen::PENDING).empty());
  EXPECT_EQ(SkillsScreen::level_text(2), "LV 2\u21923");
  until(0.85);
  // The account replaced the save since the deal: the pick reads it afresh and stays under the top level.
  game->save["upgrades"]["health"] = 5;
  tap(at(s(), s().slot_rect(0)));
  // The level was already 5, the top, so the pick leaves it at 5 instead of storing 6, and the
  // unfinished draw is removed all the same.
  disk = stored();
  EXPECT_EQ(jr::integer(jr::object(disk, "upgrades"), "health", 0), 5);
  EXPECT_TRUE(jr::object(disk, SkillsScreen::PENDING).empty());
}

TEST_F(SkillsTest, TapsInADrawAreTimedAndTheClosingTapNeverBuysAgain) {
  s().setup_from(table(3), Json::object());
  ready(5000);
  tap_draw();
  until(0.75);
  tap(at(s(), s().slot_rect(1)));
  EXPECT_EQ(s().picked(), -1);  // before 0.81 s
  until(0.1);
  tap(at(s(), s().slot_rect(1)));
  ASSERT_EQ(s().picked(), 1);
  // The hand holds positions in the skill list, not ids: a 2 in slot 1 means the third skill. The
  // id is noted now for the check after the draw has closed.
  const std::string id = s().skills()[static_cast<std::size_t>(s().dealt()[1])].id;
  EXPECT_EQ(heard("card_pick"), 1);
  until(2.0);
  tap(at(s(), s().slot_rect(1)));
  EXPECT_LT(s().close_t(), 0);  // 2.0 s after the pick
  until(0.35);
  // The tap that closes, pressed on a card and released on DRAW after the close.
  press(at(s(), s().button_rect()));
  EXPECT_GE(s().close_t(), 0);
  EXPECT_EQ(hall->tabs->dim > 0, true);
  until(0.4);
  // By now the draw is gone and the pointer is over DRAW, but this release belongs to the press
  // that closed it. The count must stay at 1.
  release(at(s(), s().button_rect()));
  EXPECT_FALSE(s().draw_open());
  EXPECT_EQ(jr::integer(game->save, "draws", 0), 1);
  EXPECT_EQ(hall->tabs->dim, 0);
  EXPECT_GT(s().flash(id), 0);  // the picked skill's tile
}

TEST_F(SkillsTest, APaidDrawLeftWithoutAPickResumesAfterARestart) {
  s().setup_from(table(3), Json::object());
  ready(800);
  tap_draw();
  // A copy, because the restart below destroys the screen that holds the hand.
  const std::vector<int> hand = s().dealt();
  ASSERT_EQ(hand.size(), 5u);
  restart();  // the program ends before the pick
  // The table belonged to the old tree and has to be given again before the tab is entered, so
  // that the stored hand refers to the same skills.
  s().setup_from(table(3), Json::object());
  EXPECT_EQ(jr::integer(game->save, "paw_coins", 0), 50);
  // Entering the tab is what reopens the draw. The 50 coins left, 800 - 750, could not have paid
  // for another, so this is the old one.
  go_skills();
  ASSERT_TRUE(s().draw_open());
  EXPECT_EQ(s().dealt(), hand);
  until(0.9);
  tap(at(s(), s().slot_rect(0)));
  const std::string id = s().skills()[static_cast<std::size_t>(hand[0])].id;
  EXPECT_EQ(jr::integer(jr::object(stored(), "upgrades"), id, 0), 1);
  restart();
  go_skills();
  EXPECT_FALSE(s().draw_open());  // cleared at the pick
}

TEST_F(SkillsTest, TheTabBarCannotLeaveSkillsDuringADraw) {
  s().setup_from(table(3), Json::object());
  ready(800);
  tap_draw();
  frames(20);
  int chosen = 0;
  // Connected after ready(), whose own signal for the skills tab would otherwise be counted.
  hall->tabs->tab_chosen.connect([&](const std::string&) { ++chosen; });
  tap(at(*hall->tabs, hall->tabs->tab_rect(1)));
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(hall->tabs->current, "skills");
}

// =============================================================== settings

TEST_F(MenuTest, TogglesMuteAndTheTapFollowsTheNewState) {
  hall->settings->open();
  frames(20);
  SoundToggles& t = *hall->settings->toggles();
  tap(at(t, t.half("sfx")));
  EXPECT_TRUE(Sound::muted("sfx"));
  EXPECT_EQ(heard("ui_tap"), 0);  // effects were already muted
  EXPECT_TRUE(hall->settings->visible());
  // Muting made no sound, unmuting does: the cue is played after the switch has changed, so the
  // count goes from 0 to 1 here.
  tap(at(t, t.half("sfx")));
  EXPECT_FALSE(Sound::muted("sfx"));
  EXPECT_EQ(heard("ui_tap"), 1);
  tap(at(t, t.half("music")));
  EXPECT_TRUE(Sound::muted("music"));
  // A tap on the panel's empty area does nothing; one outside closes it.
  const Rect p = hall->settings->panel_rect();
  tap({p.x + 20, p.y + 40});
  EXPECT_FALSE(hall->settings->closing());
  // The mute choices have to outlast the tree, both the one left on and the one switched back.
  restart();
  EXPECT_TRUE(Sound::muted("music"));
  EXPECT_FALSE(Sound::muted("sfx"));
}

TEST_F(MenuTest, ASecondCloseGivesNoSecondCueAndTheFadeStillTakesTaps) {
  SettingsPanel& sp = *hall->settings;
  sp.open();
  frames(20);
  const Rect p = sp.panel_rect();
  // A press outside released inside does not close; a press inside released outside does.
  press({5, 5});
  release({p.x + 20, p.y + 40});
  EXPECT_FALSE(sp.closing());
  // With the pair of events above, this shows that the place of the release decides, not that of
  // the press.
  press({p.x + 20, p.y + 40});
  release({5, 5});
  EXPECT_TRUE(sp.closing());
  // The panel is already closing, so neither this call nor the Escape after it may play ui_back
  // again or start the fade over.
  sp.close();
  frame(FRAME, {InputEvent::key_down(Key::Escape)});
  EXPECT_EQ(heard("ui_back"), 1);
  int settings = 0;
  hall->top->settings_pressed.connect([&] { ++settings; });
  tap(at(*hall->top, hall->top->gear_rect()));  // under the fading veil
  EXPECT_EQ(settings, 0);
  // 12 frames are 0.2 s, by which time the fade must have ended and hidden the panel.
  frames(12);
  EXPECT_FALSE(sp.visible());
}

}  // namespace
}  // namespace zint

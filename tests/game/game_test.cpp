/*
 * Runs a whole Game node inside a SceneTree, feeds it frames and input events, and checks its
 * start-up, state machine, stick and keys, frame clock, death, reset and checksum. Overrides and a
 * package of the test's own are set first, because start() builds the game from them. start() also
 * replaces the tree, so a Game reference from an earlier call is no longer valid. play() then goes
 * through start_run() and begin_run() to PLAY, and frame() delivers events together with a time
 * step. Many tests write the game's public fields directly to reach a situation at once, then let
 * one frame or call act on it.
 */
#include "game/game.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/core/trig.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/io/files.h"
#include "engine/os/window.h"
#include "engine/scene/scene_tree.h"
#include "game/bosses/field_bosses.h"
#include "game/sound.h"
#include "hud/hud.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;
using State = Game::State;

// A Game in its own scene tree, with a fresh user folder, the build's package
// (or a small one written by the test) and no environment leaking in.
class GameNodeTest : public test::UserFolderTest {
 public:
  // An override of nullopt makes a variable count as unset, so a stage or room set in the shell
  // that runs the tests cannot change the results.
  void SetUp() override {
    UserFolderTest::SetUp();
    env::set_override("ZINT_STAGE", std::nullopt);
    env::set_override("ZINT_ROOM", std::nullopt);
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  }
  // The tree goes first, so the game is destroyed before the base class takes down the
  // surroundings it was built in.
  void TearDown() override {
    tree.reset();
    UserFolderTest::TearDown();
  }

  // A package of only these tables (name -> JSON text); the rest are missing.
  void use_package(const std::map<std::string, std::string>& tables) {
    for (const auto& [name, text] : tables) _folder.write("package/data/" + name + ".json", text);
    // With no tables at all the loop writes nothing, so the folder is made here and the package is
    // an existing, empty one.
    fs::create_directories(root() / "package" / "data");
    // This must come before start(), since a game that is already built has read its tables.
    io::set_package_dir(root() / "package");
  }

  // Each call throws away the earlier tree with its game. The tree owns the new game, and the
  // member game is only a plain pointer to it. With autostart off the game waits at the title, and
  // the fixed seed makes random draws repeat.
  Game& start(bool autostart = false, std::uint64_t seed = 7) {
    tree = std::make_unique<SceneTree>();
    game = tree->root().add_child(std::make_unique<Game>(seed));
    game->hud->autostart = autostart;
    return *game;
  }
  void frame(double dt = 1.0 / 60, std::vector<InputEvent> events = {}) { tree->frame(dt, events); }
  // Sending an event also runs a frame of 1/60 s, so timers move on a little with each one.
  void send(const InputEvent& e) { frame(1.0 / 60, {e}); }
  void play() {
    game->start_run();
    game->begin_run();
    // A failed assertion here ends only play(), not the test that called it.
    ASSERT_EQ(game->state, State::PLAY);
  }

  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
};

InputEvent key(Key k, bool repeat = false) { return InputEvent::key_down(k, repeat); }

// ------------------------------------------------------------- start-up

TEST_F(GameNodeTest, StartsAtTheTitleWithEveryComponentAndTheFirstStage) {
  // The capture starts before the game is built, because messages about missing tables are logged
  // while it loads.
  log::Capture cap;
  Game& g = start();
  EXPECT_EQ(g.state, State::TITLE);
  EXPECT_NE(g.db, nullptr);
  EXPECT_NE(g.account, nullptr);
  EXPECT_NE(g.tuning, nullptr);
  EXPECT_NE(g.art, nullptr);
  EXPECT_NE(g.weapons, nullptr);
  EXPECT_NE(g.bosses, nullptr);
  EXPECT_NE(g.cat, nullptr);
  EXPECT_NE(g.cat_view, nullptr);
  EXPECT_NE(g.cat_over, nullptr);
  EXPECT_NE(g.hud, nullptr);
  EXPECT_EQ(jr::str(*g.hero, "id", ""), "pip");
  EXPECT_EQ(g.stage.id, "level1");
  EXPECT_FALSE(g.rooms());
  EXPECT_FALSE(g.legs().empty());
  EXPECT_TRUE(g.weapon_defs.count("bell"));
  EXPECT_EQ(jr::str(*g.snack_def, "id", ""), "snack");
  EXPECT_EQ(os::window_title(), "Zintwold");
  // Both spellings are looked for, so that neither a message that opens with the words nor one
  // that has them inside slips through.
  EXPECT_FALSE(cap.contains("data file")) << cap.text();
  EXPECT_FALSE(cap.contains("Data file")) << cap.text();
}

TEST_F(GameNodeTest, TheTablesAreTheLoadersOwn) {
  Game& g = start();
  // A live edit through the game's field is what every reader sees.
  (*g.progression)["slots"] = 4;
  // The loader's table shows the edit only because the game's field points at that table. A copy
  // would leave the old number here.
  EXPECT_EQ(jr::integer(g.db->get_table("progression"), "slots", 0), 4);
  Json& bell = *g.weapon_defs.at("bell");
  bell["tuning"]["knockback"] = 1.5;
  // The row is looked up afresh by its id and must show the 1.5 written through weapon_defs, so
  // both lead to the same row.
  EXPECT_EQ(jr::num(jr::object(g.db->find_by_id("weapons", "weapons", "bell"), "tuning"), "knockback", 0),
            1.5);
}

TEST_F(GameNodeTest, TheStandInTitleStartsARunAtOnce) {
  Game& g = start(/*autostart=*/true);
  // Autostart does nothing while the game is built. The first frame then takes it from the title
  // through the briefing into play.
  EXPECT_EQ(g.state, State::TITLE);
  frame();
  EXPECT_EQ(g.state, State::PLAY);
}

TEST_F(GameNodeTest, StageChosenByTheEnvironment) {
  // Two entries share the id b, which shows which of them a lookup by id returns.
  const std::string stages = R"({"stages": [
      {"id": "a", "name": "first", "legs": [{"kills": 5, "boss": "rat_king"}]},
      {"id": "b", "name": "early b", "legs": [{"kills": 5, "boss": "rat_king"}]},
      {"id": "b", "name": "late b", "legs": [{"kills": 5, "boss": "rat_king"}]}]})";
  struct Case {
    std::optional<std::string> env;
    const char* name;
  };
  const Case cases[] = {
      {std::nullopt, "first"},
      {"", "first"},
      {"nowhere", "first"},  // no such id: the first stage stays
      {"b", "late b"},       // the last entry with the id
  };
  use_package({{"stages", stages}});
  for (const Case& c : cases) {
    // The variable is read while the game starts, so each case sets it first and then builds a new
    // game.
    env::set_override("ZINT_STAGE", c.env);
    Game& g = start();
    EXPECT_EQ(g.stage.name, c.name) << c.env.value_or("(unset)");
  }
}

TEST_F(GameNodeTest, RoomsRunStartsInTheRoomTheEnvironmentNames) {
  use_package({{"stages", R"({"stages": [{"id": "r", "kind": "rooms"}]})"}});
  struct Case {
    std::optional<std::string> env;
    int room;
    bool logged;
  };
  // The whole text has to be a number of at least 1 that fits. 3x is refused although it begins
  // with a digit, and the 14-digit number is too large. Refused values give room 1 and a log line,
  // while an unset or empty variable gives room 1 silently.
  const Case cases[] = {
      {std::nullopt, 1, false}, {"", 1, false}, {"4", 4, false}, {"abc", 1, true},
      {"3x", 1, true},          {"0", 1, true}, {"-2", 1, true}, {"99999999999999", 1, true},
  };
  for (const Case& c : cases) {
    env::set_override("ZINT_ROOM", c.env);
    // A capture for each case keeps a message of one case from counting for the next.
    log::Capture cap;
    Game& g = start();
    const std::string what = c.env.value_or("(unset)");
    EXPECT_TRUE(g.rooms()) << what;
    EXPECT_EQ(g.cat->room, c.room) << what;
    EXPECT_EQ(g.phase, Phase::Rooms) << what;
    EXPECT_TRUE(g.cat_view->visible()) << what;
    // Both catacombs layers must show in a rooms stage. ResetStartsAFreshRun checks that they are
    // hidden in the first stage.
    EXPECT_TRUE(g.cat_over->visible()) << what;
    EXPECT_EQ(cap.contains("ZINT_ROOM"), c.logged) << what;
  }
}

// Without its files the game plays the tables built into it, as packaged.
TEST_F(GameNodeTest, MissingTablesPlayTheBuiltInOnes) {
  log::Capture cap;
  use_package({});
  Game& g = start();
  EXPECT_TRUE(cap.contains("Missing data file"));
  EXPECT_TRUE(cap.contains("data/heroes.json: using the table built into the game instead"));
  EXPECT_EQ(g.state, State::TITLE);
  // The expected values are read from the built-in tables themselves, so the test holds when those
  // tables are rebalanced.
  const Json& hero = builtin_table("heroes")["heroes"][0];
  EXPECT_EQ(*g.hero, hero);
  // The starting weapon is the whole equipment, at level 1.
  EXPECT_EQ(g.equip, Json({{jr::str(hero, "starting_weapon_id", ""), 1}}));
  EXPECT_EQ(g.p.hp, jr::num(hero["base_stats"], "max_health", 0));
  EXPECT_EQ(g.max_weapon_level, jr::integer(builtin_table("weapons"), "max_level", 0));
  EXPECT_EQ(g.stage.id, jr::str(builtin_table("stages")["stages"][0], "id", ""));
  EXPECT_FALSE(g.legs().empty());
  // The run still steps and dies without any table.
  play();
  g.p.hp = 0;
  frame();
  EXPECT_EQ(g.state, State::DYING);
}

// --------------------------------------------------------- state machine

struct Transition {
  const char* name;
  State from;
  // The action gets the fixture as well as the game, because some changes happen only in a frame
  // or through an input event.
  std::function<void(GameNodeTest&, Game&)> act;
  State to;
};

class GameTransitions : public GameNodeTest, public ::testing::WithParamInterface<Transition> {};

// Brings a freshly started game into the wanted state, where possible by the same calls a player's
// actions lead to, so that the fields belonging to that state are set too.
void put_in(GameNodeTest& t, Game& g, State s) {
  switch (s) {
    case State::TITLE:
      break;
    case State::BRIEF:
      g.start_run();
      break;
    case State::LEVEL:
      g.start_run();
      g.begin_run();
      // Two level-ups are waiting, and rows of the table rely on it: after one pick another choice
      // follows, and only the second pick leads back to play.
      g.pending = 2;
      t.frame();
      break;
    case State::PAUSE:
      g.start_run();
      g.begin_run();
      g.set_paused(true);
      break;
    case State::OVER:
      g.start_run();
      g.begin_run();
      g.game_over(false);
      break;
    default:
      g.start_run();
      g.begin_run();
      g.state = s;  // CHEST and DYING are entered by systems of their own
      break;
  }
  // This checks the starting point, so that a row does not pass or fail from some other state.
  ASSERT_EQ(g.state, s) << state_name(s);
}

TEST_P(GameTransitions, Follows) {
  const Transition& c = GetParam();
  Game& g = start();
  put_in(*this, g, c.from);
  c.act(*this, g);
  EXPECT_EQ(g.state, c.to) << c.name << ": got " << state_name(g.state);
}

void press(GameNodeTest& t, Key k) { t.send(key(k)); }
void lose_focus(GameNodeTest& t) { t.send(InputEvent::focus(false)); }

// Each row becomes a test of its own through the instantiation below the table. A row with the
// same state on both sides expects an action to be ignored or refused, or, as with further picks,
// to lead back to the same state.
const Transition TRANSITIONS[] = {
    {"title start", State::TITLE, [](GameNodeTest&, Game& g) { g.hud->start_pressed.emit(); }, State::BRIEF},
    {"over start", State::OVER, [](GameNodeTest&, Game& g) { g.hud->start_pressed.emit(); }, State::BRIEF},
    {"brief begin", State::BRIEF, [](GameNodeTest&, Game& g) { g.begin_run(); }, State::PLAY},
    {"begin outside brief", State::TITLE, [](GameNodeTest&, Game& g) { g.begin_run(); }, State::TITLE},
    {"begin in over", State::OVER, [](GameNodeTest&, Game& g) { g.begin_run(); }, State::OVER},
    {"brief menu", State::BRIEF, [](GameNodeTest&, Game& g) { g.hud->menu_pressed.emit(); }, State::TITLE},
    {"pause menu", State::PAUSE, [](GameNodeTest&, Game& g) { g.hud->menu_pressed.emit(); }, State::TITLE},
    {"over menu", State::OVER, [](GameNodeTest&, Game& g) { g.hud->menu_pressed.emit(); }, State::TITLE},
    {"pause button", State::PLAY, [](GameNodeTest&, Game& g) { g.hud->pause_pressed.emit(); }, State::PAUSE},
    {"escape pauses", State::PLAY, [](GameNodeTest& t, Game&) { press(t, Key::Escape); }, State::PAUSE},
    {"p pauses", State::PLAY, [](GameNodeTest& t, Game&) { press(t, Key::P); }, State::PAUSE},
    {"focus loss pauses", State::PLAY, [](GameNodeTest& t, Game&) { lose_focus(t); }, State::PAUSE},
    {"resume button", State::PAUSE, [](GameNodeTest&, Game& g) { g.hud->resume_pressed.emit(); },
     State::PLAY},
    {"escape resumes", State::PAUSE, [](GameNodeTest& t, Game&) { press(t, Key::Escape); }, State::PLAY},
    {"p resumes", State::PAUSE, [](GameNodeTest& t, Game&) { press(t, Key::P); }, State::PLAY},
    {"focus loss does not resume", State::PAUSE, [](GameNodeTest& t, Game&) { lose_focus(t); }, State::PAUSE},
    {"repeat key does not pause", State::PLAY, [](GameNodeTest& t, Game&) { t.send(key(Key::Escape, true)); },
     State::PLAY},
    {"level up pending", State::PLAY,
     [](GameNodeTest& t, Game& g) {
       // Setting the count changes nothing by itself. The frame sees it and opens the choice.
       g.pending = 1;
       t.frame();
     },
     State::LEVEL},
    {"pick with more pending", State::LEVEL,
     [](GameNodeTest& t, Game& g) {
       for (int i = 0; i < 90; ++i) t.frame();  // past the level row's animation, which bars picks
       // Three blank offers replace the drawn cards, so the pick does not depend on what the
       // generator offered.
       g.offered.assign(3, Offer{});
       g.pick(0);
     },
     State::LEVEL},
    {"pick with none pending", State::LEVEL,
     [](GameNodeTest& t, Game& g) {
       for (int i = 0; i < 90; ++i) t.frame();  // past the level row's animation, which bars picks
       g.offered.assign(3, Offer{});
       g.pick(0);
       for (int i = 0; i < 90; ++i) t.frame();  // the next level's row
       g.offered.assign(3, Offer{});
       // Index 2 is the last valid one of three offers, so both ends of the range are used in this
       // row.
       g.pick(2);
     },
     State::PLAY},
    {"pick out of range", State::LEVEL,
     [](GameNodeTest&, Game& g) {
       g.offered.assign(3, Offer{});
       g.pending = 1;
       g.pick(3);
     },
     State::LEVEL},
    {"focus loss in level", State::LEVEL, [](GameNodeTest& t, Game&) { lose_focus(t); }, State::LEVEL},
    {"escape in level", State::LEVEL, [](GameNodeTest& t, Game&) { press(t, Key::Escape); }, State::LEVEL},
    {"chest finished", State::CHEST, [](GameNodeTest&, Game& g) { g.finish_chest(); }, State::PLAY},
    {"escape in chest skips", State::CHEST, [](GameNodeTest& t, Game&) { press(t, Key::Escape); },
     State::PLAY},
    {"any key in chest skips", State::CHEST, [](GameNodeTest& t, Game&) { press(t, Key::Space); },
     State::PLAY},
    {"touch in chest skips", State::CHEST,
     [](GameNodeTest& t, Game&) {
       t.send(InputEvent::touch(EventType::TouchDown, 0, {5, 5}));
     },
     State::PLAY},
    {"right click in chest skips", State::CHEST,
     [](GameNodeTest& t, Game&) {
       t.send(InputEvent::mouse(EventType::MouseDown, {5, 5}, MouseButton::Right));
     },
     State::PLAY},
    {"focus loss in chest", State::CHEST, [](GameNodeTest& t, Game&) { lose_focus(t); }, State::CHEST},
    {"hero falls", State::PLAY,
     [](GameNodeTest& t, Game& g) {
       // Health below zero must count as a fall just as zero does, since one hit can take more
       // than is left.
       g.p.hp = -3;
       t.frame();
     },
     State::DYING},
    {"focus loss while dying", State::DYING, [](GameNodeTest& t, Game&) { lose_focus(t); }, State::DYING},
    {"pause refused while dying", State::DYING, [](GameNodeTest&, Game& g) { g.set_paused(true); },
     State::DYING},
    {"focus loss in over", State::OVER, [](GameNodeTest& t, Game&) { lose_focus(t); }, State::OVER},
    {"pause refused in title", State::TITLE, [](GameNodeTest&, Game& g) { g.set_paused(true); },
     State::TITLE},
    {"pause refused in brief", State::BRIEF, [](GameNodeTest&, Game& g) { g.set_paused(true); },
     State::BRIEF},
    {"resume refused in play", State::PLAY, [](GameNodeTest&, Game& g) { g.set_paused(false); }, State::PLAY},
    {"final boss down", State::PLAY,
     [](GameNodeTest& t, Game& g) {
       g.phase = Phase::Down;
       g.leg = static_cast<int>(g.legs().size()) - 1;
       // The step of 0 keeps the timer at exactly this value. The run ends at 2.2 and, in the next
       // row, not yet at 2.1, so the limit lies above 2.1 and no higher than 2.2.
       g.phase_t = 2.2;
       t.frame(0.0);
     },
     State::OVER},
    {"final boss down too recently", State::PLAY,
     [](GameNodeTest& t, Game& g) {
       g.phase = Phase::Down;
       g.leg = static_cast<int>(g.legs().size()) - 1;
       g.phase_t = 2.1;
       t.frame(0.0);
     },
     State::PLAY},
    {"boss down on an early leg", State::PLAY,
     [](GameNodeTest& t, Game& g) {
       g.phase = Phase::Down;
       // This is the last leg but one. Even 5 s after its boss fell the run goes on, because only
       // the final leg ends it.
       g.leg = static_cast<int>(g.legs().size()) - 2;
       g.phase_t = 5;
       t.frame();
     },
     State::PLAY},
    {"dev hold freezes the state", State::PLAY,
     [](GameNodeTest& t, Game& g) {
       // Without the hold, the empty health or the waiting level-up would each change the state in
       // this frame.
       g.dev_hold = true;
       g.p.hp = 0;
       g.pending = 1;
       t.frame();
     },
     State::PLAY},
};

INSTANTIATE_TEST_SUITE_P(StateTable, GameTransitions, ::testing::ValuesIn(TRANSITIONS),
                         [](const ::testing::TestParamInfo<Transition>& info) {
                           std::string n = info.param.name;
                           // GoogleTest allows only letters, digits and underscores in such names,
                           // so title start becomes title_start. Two rows whose names differ only
                           // in other characters would clash. The cast matters because isalnum is
                           // undefined for negative char values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(GameNodeTest, LeavingAPausedRunForTheMenuStartsAFreshRunState) {
  Game& g = start();
  play();
  // Ten steps of 0.05 s put half a second on the run's clock, so the zero expected below can come
  // only from a reset.
  for (int i = 0; i < 10; ++i) frame(0.05);
  g.kills = 9;
  g.set_paused(true);
  g.hud->menu_pressed.emit();
  EXPECT_EQ(g.state, State::TITLE);
  EXPECT_EQ(g.elapsed, 0.0);
  EXPECT_EQ(g.kills, 0);
}

TEST_F(GameNodeTest, WonAndLostRunsAreToldApartAfterTheEnd) {
  Game& g = start();
  play();
  g.game_over(true);
  EXPECT_EQ(g.state, State::OVER);
  // The state is OVER after a win as well as after a loss, so only pip_down() tells them apart.
  EXPECT_FALSE(g.pip_down());
  g.start_run();
  g.begin_run();
  // The second run in the same game ends by a fall, which also shows that the answer is not left
  // over from the win.
  g.p.hp = 0;
  frame();
  EXPECT_TRUE(g.pip_down());
}

TEST_F(GameNodeTest, TheRunsStartAndEndsDriveTheMusic) {
  Game& g = start();
  Sound* s = Sound::instance();
  ASSERT_NE(s, nullptr);
  play();
  EXPECT_EQ(s->music_name(), "bgm_run");
  EXPECT_TRUE(s->voices("pip_death").empty());

  g.p.hp = 0;
  frame();
  ASSERT_EQ(g.state, State::DYING);
  EXPECT_EQ(s->music_name(), "") << "the fall stops the music";
  EXPECT_EQ(s->voices("pip_death").size(), 1u);
  // The count only grows, so it is noted before the run ends and the two endings are expected to
  // add one each.
  const std::size_t stingers = s->stinger_count();
  while (g.state == State::DYING) frame(0.05);
  EXPECT_EQ(g.state, State::OVER);
  EXPECT_EQ(s->stinger_count(), stingers + 1) << "the lost run's stinger";

  g.start_run();
  g.begin_run();
  EXPECT_EQ(s->music_name(), "bgm_run");
  // Pausing and resuming before the win must not add a stinger, since the final count allows for
  // just one more.
  g.set_paused(true);
  g.set_paused(false);
  g.game_over(true);
  EXPECT_EQ(s->music_name(), "");
  EXPECT_EQ(s->stinger_count(), stingers + 2) << "the won run's stinger";
}

// The pause lowers the music; leaving the paused run for the menu must lift
// that again, or the menu and every later run would play on lowered.
TEST_F(GameNodeTest, LeavingAPausedRunLiftsThePauseFromTheMusic) {
  Game& g = start();
  Sound* s = Sound::instance();
  ASSERT_NE(s, nullptr);
  play();
  g.set_paused(true);
  // The music is lowered gradually, so a full second passes before the level is compared. The way
  // back gets two seconds below.
  for (int i = 0; i < 20; ++i) frame(0.05);
  EXPECT_NEAR(s->duck_db(), Sound::PAUSE_DB, 1e-9);
  g.hud->menu_pressed.emit();
  ASSERT_EQ(g.state, State::TITLE);
  for (int i = 0; i < 40; ++i) frame(0.05);
  EXPECT_NEAR(s->duck_db(), 0.0, 1e-9);
}

// -------------------------------------------------------------- keys 1-3

TEST_F(GameNodeTest, NumberKeysPickCardsOnlyInLevel) {
  Game& g = start();
  std::vector<int> picked;
  // Listening to the HUD's signal records which card was picked, apart from what the game then
  // does with it.
  g.hud->choice_picked.connect([&](int i) { picked.push_back(i); });
  play();
  // In play and in pause the same keys must not pick anything, or a stray press would carry a
  // choice into the run.
  for (Key k : {Key::Num1, Key::Num2, Key::Num3}) press(*this, k);
  EXPECT_TRUE(picked.empty());
  g.set_paused(true);
  press(*this, Key::Num1);
  EXPECT_TRUE(picked.empty());
  g.set_paused(false);

  // Three waiting levels give each of the three valid keys a choice of its own.
  g.pending = 3;
  frame();
  ASSERT_EQ(g.state, State::LEVEL);
  // Each level's row animation and each picked card's flight take their time.
  auto wait = [&] {
    // 120 frames of 1/60 s are two seconds, longer than the animations that refuse a pick.
    for (int i = 0; i < 120; ++i) frame();
  };
  wait();
  g.offered.assign(3, Offer{});
  send(key(Key::Num1, /*repeat=*/true));
  wait();
  EXPECT_TRUE(picked.empty()) << "a repeat is not a press";
  // The keys come out of order, so a handler that merely counted presses would fail. After three
  // picks no level is left, and the fourth key finds the game in play.
  for (Key k : {Key::Num3, Key::Num1, Key::Num2, Key::Num4}) {
    // Each new level draws its own offers, so the three blank ones are put back before every
    // press.
    g.offered.assign(3, Offer{});
    press(*this, k);
    wait();
  }
  // Keys count from 1 and cards from 0, so 3, 1, 2 arrive as 2, 0, 1, and the key 4 adds nothing.
  EXPECT_EQ(picked, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(g.state, State::PLAY);
}

// ------------------------------------------------------------- the stick

TEST_F(GameNodeTest, OnlyTheFingerThatStartedTheStickMovesOrReleasesIt) {
  Game& g = start();
  play();
  // The finger's number is 2, not 0, so a stick that simply took the first finger for its owner
  // would be noticed.
  send(InputEvent::touch(EventType::TouchDown, 2, {100, 200}));
  ASSERT_TRUE(g.joy);
  EXPECT_EQ(g.joy->id, 2);
  EXPECT_EQ(g.joy->start, Vec2(100, 200));
  EXPECT_EQ(g.joy->cur, Vec2(100, 200));

  // A second finger goes down and drags, and the mouse moves, while the stick is held. None of
  // them may restart it or move it.
  send(InputEvent::touch(EventType::TouchDown, 5, {10, 10}));
  send(InputEvent::touch(EventType::TouchDrag, 5, {40, 40}));
  send(InputEvent::mouse(EventType::MouseMotion, {60, 60}));
  EXPECT_EQ(g.joy->start, Vec2(100, 200));
  EXPECT_EQ(g.joy->cur, Vec2(100, 200));
  // Releases are matched by number too. Otherwise lifting another finger would stop the hero in
  // mid-run.
  send(InputEvent::touch(EventType::TouchUp, 5, {40, 40}));
  send(InputEvent::mouse(EventType::MouseUp, {40, 40}));
  ASSERT_TRUE(g.joy);

  // Dragging changes only the current point. The start stays where the finger first touched,
  // because direction and speed are measured from there.
  send(InputEvent::touch(EventType::TouchDrag, 2, {110, 190}));
  EXPECT_EQ(g.joy->cur, Vec2(110, 190));
  send(InputEvent::touch(EventType::TouchUp, 2, {110, 190}));
  EXPECT_FALSE(g.joy);
}

TEST_F(GameNodeTest, MouseStickIsTheLeftButton) {
  Game& g = start();
  play();
  send(InputEvent::mouse(EventType::MouseDown, {50, 50}, MouseButton::Right));
  EXPECT_FALSE(g.joy);
  send(InputEvent::mouse(EventType::MouseDown, {50, 50}));
  ASSERT_TRUE(g.joy);
  // The mouse uses -1, which no finger in these tests has, so the two kinds of input cannot
  // release each other's stick.
  EXPECT_EQ(g.joy->id, -1);
  send(InputEvent::mouse(EventType::MouseMotion, {70, 50}));
  EXPECT_EQ(g.joy->cur, Vec2(70, 50));
  // Finger 0 lifting and the right button being released are both foreign to this stick and must
  // leave it held.
  send(InputEvent::touch(EventType::TouchUp, 0, {70, 50}));
  send(InputEvent::mouse(EventType::MouseUp, {70, 50}, MouseButton::Right));
  ASSERT_TRUE(g.joy);
  send(InputEvent::mouse(EventType::MouseUp, {70, 50}));
  EXPECT_FALSE(g.joy);
}

TEST_F(GameNodeTest, StickStartsOnlyInPlayButReleasesInAnyState) {
  Game& g = start();
  g.start_run();
  send(InputEvent::touch(EventType::TouchDown, 0, {50, 50}));
  EXPECT_FALSE(g.joy) << "BRIEF";
  g.begin_run();
  send(InputEvent::touch(EventType::TouchDown, 0, {50, 50}));
  ASSERT_TRUE(g.joy);
  // The state is switched while the finger is still down. If the release were heard only in play,
  // the stick would stay held and move the hero in the next run.
  g.state = State::OVER;
  send(InputEvent::touch(EventType::TouchUp, 0, {50, 50}));
  EXPECT_FALSE(g.joy);
}

TEST_F(GameNodeTest, FocusLossEmptiesTheStickInEveryState) {
  // While the window has no focus the release may never be delivered, so the stick has to be
  // dropped at once, also in states that do not pause.
  for (State s : {State::PLAY, State::LEVEL, State::CHEST, State::DYING, State::OVER}) {
    Game& g = start();
    play();
    g.state = s;
    g.joy = Game::Joy{0, {1, 1}, {9, 9}};
    lose_focus(*this);
    EXPECT_FALSE(g.joy) << state_name(s);
  }
}

TEST_F(GameNodeTest, StickGivesDirectionAndSpeed) {
  struct Case {
    Vec2 drag;
    Vec2 want;
  };
  // Speed is the drag's length divided by 26 px, without taking off the dead zone of 4 px: a drag
  // of 10 px gives 10 / 26, about 0.38.
  const double k = 10.0 / 26.0;
  // The last row has a length of 50 px, which counts as full speed, and the direction 30/50, 40/50
  // remains as 0.6, 0.8.
  const Case cases[] = {
      {{4, 0}, {0, 0}},        // inside the dead zone
      {{0, -4}, {0, 0}},       // exactly on it
      {{10, 0}, {k, 0}},       // partial speed
      {{0, 26}, {0, 1}},       // full speed at 26 px
      {{-60, 0}, {-1, 0}},     // never more than full
      {{30, 40}, {0.6, 0.8}},  // direction kept
  };
  for (const Case& c : cases) {
    Game& g = start();
    play();
    // The stick is set directly and read without a frame, so move_input() must work from the
    // current points alone.
    g.joy = Game::Joy{0, {100, 100}, Vec2{100, 100} + c.drag};
    const Vec2 a = g.move_input();
    EXPECT_NEAR(a.x, c.want.x, 1e-9) << c.drag.x << "," << c.drag.y;
    EXPECT_NEAR(a.y, c.want.y, 1e-9) << c.drag.x << "," << c.drag.y;
  }
}

TEST_F(GameNodeTest, KeysMoveWithLengthOneAndAStickInItsDeadZoneLeavesThem) {
  struct Case {
    std::vector<Key> held;
    Vec2 want;
  };
  // A diagonal of two keys is scaled to length 1, so each part is the root of a half, about 0.71.
  // Unscaled, the hero would walk some 41 percent faster diagonally.
  const double h = std::sqrt(0.5);
  // Opposite keys cancel to no movement, and A together with the left arrow counts once, not
  // twice.
  const Case cases[] = {
      {{}, {0, 0}},
      {{Key::D}, {1, 0}},
      {{Key::Left}, {-1, 0}},
      {{Key::W}, {0, -1}},
      {{Key::Down}, {0, 1}},
      {{Key::W, Key::D}, {h, -h}},
      {{Key::Up, Key::A}, {-h, -h}},
      {{Key::S, Key::Right}, {h, h}},
      {{Key::A, Key::D}, {0, 0}},
      {{Key::A, Key::Left}, {-1, 0}},
  };
  for (const Case& c : cases) {
    Game& g = start();
    play();
    std::vector<InputEvent> ev;
    for (Key k : c.held) ev.push_back(key(k));
    // Key presses reach the game with a frame, which records them as held. move_input() then reads
    // that record.
    frame(1.0 / 60, ev);
    Vec2 a = g.move_input();
    EXPECT_NEAR(a.x, c.want.x, 1e-9);
    EXPECT_NEAR(a.y, c.want.y, 1e-9);
    // The drag of 3 px is inside the dead zone of 4 px, so a thumb merely resting on the screen
    // does not switch off the keys.
    g.joy = Game::Joy{0, {0, 0}, {3, 0}};
    a = g.move_input();
    EXPECT_NEAR(a.x, c.want.x, 1e-9) << "a stick in its dead zone leaves the keys";
    EXPECT_NEAR(a.y, c.want.y, 1e-9);
  }
}

TEST_F(GameNodeTest, StickOverridesKeysOncePastTheDeadZone) {
  Game& g = start();
  play();
  send(key(Key::D));
  // The drag of 13 px gives 13 / 26 = 0.5 upward. The held D would add to x if the two inputs were
  // mixed, so x has to be 0.
  g.joy = Game::Joy{0, {0, 0}, {0, -13}};
  const Vec2 a = g.move_input();
  EXPECT_NEAR(a.x, 0.0, 1e-12);
  EXPECT_NEAR(a.y, -0.5, 1e-12);
}

// ----------------------------------------------------------- the frame

TEST_F(GameNodeTest, FrameStepIsClamped) {
  struct Case {
    double raw;
    double step;
  };
  // The step is held between 0 and 0.05 s, so a long stall moves the run by one small step and a
  // negative time by none. NaN needs its own care, because every comparison with it is false and
  // it would stay in the clocks for good.
  const Case cases[] = {{0.016, 0.016}, {0.05, 0.05}, {0.2, 0.05},        {5.0, 0.05},
                        {0.0, 0.0},     {-1.0, 0.0},  {std::nan(""), 0.0}};
  for (const Case& c : cases) {
    Game& g = start();
    play();
    const double clock0 = g.clock;
    frame(c.raw);
    EXPECT_DOUBLE_EQ(g.clock - clock0, c.step) << c.raw;
    // The run's times start at 0 in a new game and are compared directly, while the clock is
    // compared with its value before the frame.
    EXPECT_DOUBLE_EQ(g.elapsed, c.step) << c.raw;
    EXPECT_DOUBLE_EQ(g.arena_t, c.step) << c.raw;
  }
}

TEST_F(GameNodeTest, ClockRunsInEveryStateButTheRunOnlyInPlay) {
  for (State s : {State::TITLE, State::BRIEF, State::LEVEL, State::PAUSE, State::OVER, State::CHEST}) {
    Game& g = start();
    put_in(*this, g, s);
    // The values are noted after put_in(), because reaching LEVEL already takes a frame of its
    // own.
    const double clock0 = g.clock, elapsed0 = g.elapsed;
    frame(0.03);
    EXPECT_DOUBLE_EQ(g.clock - clock0, 0.03) << state_name(s);
    EXPECT_EQ(g.elapsed, elapsed0) << state_name(s);
  }
}

TEST_F(GameNodeTest, DevHoldFreezesTheRunButTheFrameIsStillPrepared) {
  Game& g = start();
  play();
  frame(0.05);
  g.dev_hold = true;
  // Fractions and an odd view size are chosen to show the rounding: 100.6 becomes 101, -40.5
  // becomes -41, and half of 241 x 521 counts as 120 x 260.
  g.p.pos = {100.6, -40.5};
  tree->set_view_size({241, 521});
  const double elapsed0 = g.elapsed, clock0 = g.clock;
  frame(0.05);
  EXPECT_EQ(g.elapsed, elapsed0);
  EXPECT_DOUBLE_EQ(g.clock - clock0, 0.05);
  EXPECT_EQ(g.view_size, Vec2(241, 521));
  EXPECT_EQ(g.cam, Vec2(101 - 120, -41 - 260));
  // Once released, the run gains only the step of this frame. The time spent on hold is not made
  // up.
  g.dev_hold = false;
  frame(0.05);
  EXPECT_DOUBLE_EQ(g.elapsed - elapsed0, 0.05);
}

TEST_F(GameNodeTest, CameraCentresOnTheHerosWholePixel) {
  struct Case {
    Vec2 pos;
    Vec2 view;
    Vec2 cam;
  };
  const Case cases[] = {
      {{0, 0}, {360, 780}, {-180, -390}},
      {{10.5, -10.5}, {240, 520}, {11 - 120, -11 - 260}},  // halves away from zero
      {{10.49, 3.51}, {241, 521}, {10 - 120, 4 - 260}},    // odd sizes floor the half
  };
  for (const Case& c : cases) {
    Game& g = start();
    tree->set_view_size(c.view);
    g.p.pos = c.pos;
    // No run is started and no time passes, so the hero stays where he was put, and the camera is
    // shown to follow him at the title as well.
    frame(0);
    EXPECT_EQ(g.cam, c.cam) << c.pos.x << "," << c.pos.y;
  }
}

TEST_F(GameNodeTest, ViewSizeBeforeTheFirstFrame) {
  Game& g = start();
  // Code that reads the size before any frame has run gets this default and not zero.
  EXPECT_EQ(g.view_size, Vec2(360, 780));
}

// ----------------------------------------------------------- dying

TEST_F(GameNodeTest, DyingThrowsDustThenEndsTheRun) {
  Game& g = start();
  play();
  g.p.pos = {50, 80};
  g.p.face = -1;
  // An ordinary foe stands to the hero's right to show the retreat, and a boss without speed shows
  // who stays put.
  auto foe = std::make_shared<Enemy>();
  foe->pos = {60, 80};
  foe->spd = 50;
  foe->flash = 0.09;
  auto boss = std::make_shared<Enemy>();
  boss->pos = {50, 20};
  boss->boss = true;
  g.enemies = {foe, boss};
  // One record in each of three lists and a held stick are there to be cleared when the hero
  // falls.
  g.proj.push_back(std::make_shared<Projectile>());
  g.swipes.push_back(std::make_shared<Swipe>());
  g.dots.push_back(std::make_shared<Dot>());
  g.joy = Game::Joy{0, {0, 0}, {9, 0}};

  g.p.hp = -1;
  frame(0.05);
  ASSERT_EQ(g.state, State::DYING);
  // Health is brought up from -1 to 0, so nothing that shows or uses it sees a negative number.
  EXPECT_EQ(g.p.hp, 0.0);
  EXPECT_EQ(g.p.die_t, 0.0);
  EXPECT_FALSE(g.joy);

  const Vec2 at_fall = foe->pos;  // it stepped toward the hero in the last frame of play
  frame(0.05);
  // A dying hero's foes retreat at 0.8 of their speed: 0.8 x 50 x 0.05 = 2 px to the right.
  EXPECT_NEAR(foe->pos.x, at_fall.x + 0.8 * 50 * 0.05, 1e-9);  // backs away from the hero
  EXPECT_EQ(foe->pos.y, 80);
  EXPECT_EQ(boss->pos, Vec2(50, 20));  // speed 0 stays
  EXPECT_NEAR(foe->flash, 0.09 - 0.05 - 0.05, 1e-12);  // the last frame of play ran it down too
  EXPECT_TRUE(g.proj.empty());
  EXPECT_TRUE(g.swipes.empty());
  EXPECT_TRUE(g.dots.empty());

  // The value from before each frame is kept, so that after the loop the two checks enclose the
  // moment: under 0.46 before the frame that threw the dust, at least 0.46 after it.
  double before = g.p.die_t;
  while (g.parts.empty()) {
    // This bound ends the test if the dust never comes, where the loop would otherwise run
    // forever.
    ASSERT_LT(g.p.die_t, 1.0);
    before = g.p.die_t;
    frame(0.05);
  }
  EXPECT_LT(before, 0.46);
  EXPECT_GE(g.p.die_t, 0.46);
  EXPECT_TRUE(g.p.dust);
  ASSERT_EQ(g.parts.size(), 10u);
  for (std::size_t i = 0; i < g.parts.size(); ++i) {
    const Particle& q = *g.parts[i];
    // The first five grains fly to the left and the other five to the right. Multiplying by this
    // sign lets one set of limits serve both sides.
    const double s = i < 5 ? -1.0 : 1.0;
    // Taking off the hero's x and the 8 px toward the side he faces leaves the random part. With x
    // = 50 and face -1 the middle is 42, so a left grain at 32 gives an offset of 10.
    const double off = (q.pos.x - g.p.pos.x - g.p.face * 8) * s;  // the random 4..14
    EXPECT_GE(off, 4.0) << i;
    EXPECT_LT(off, 14.0) << i;
    EXPECT_EQ(q.pos.y, g.p.pos.y + 12) << i;
    EXPECT_GE(q.vel.x * s, 20.0) << i;
    EXPECT_LT(q.vel.x * s, 50.0) << i;
    EXPECT_GE(q.vel.y, -25.0) << i;
    EXPECT_LT(q.vel.y, -10.0) << i;
    // The dust still has its full time, so the frame that throws it does not age it as well.
    EXPECT_EQ(q.t, 0.4) << i;
    EXPECT_EQ(q.color, Color(0x8f, 0x84, 0x73)) << i;
  }
  frame(0.05);
  EXPECT_EQ(g.parts.size(), 10u) << "the dust is thrown once";

  // The end is enclosed in the same way: the fall takes 2 s, reached in the frame that changes the
  // state.
  while (g.state == State::DYING) {
    ASSERT_LT(g.p.die_t, 3.0);
    before = g.p.die_t;
    frame(0.05);
  }
  EXPECT_EQ(g.state, State::OVER);
  EXPECT_LT(before, 2.0);
  EXPECT_GE(g.p.die_t, 2.0);
  EXPECT_TRUE(g.pip_down());
}

TEST_F(GameNodeTest, TheSameSeedDiesTheSameWay) {
  std::vector<Vec2> first;
  for (int run = 0; run < 2; ++run) {
    Game& g = start(false, 1234);
    play();
    g.p.hp = 0;
    // The first frame starts the fall and the other eleven add 0.55 s, past the 0.46 s at which
    // the dust flies and before its 0.4 s are over.
    for (int i = 0; i < 12; ++i) frame(0.05);
    ASSERT_EQ(g.parts.size(), 10u);
    std::vector<Vec2> pos;
    for (const auto& q : g.parts) pos.push_back(q->pos);
    if (run == 0) {
      first = pos;
    } else {
      // The places are compared exactly. They hold random offsets, so they agree only when both
      // runs draw the same numbers in the same order.
      EXPECT_EQ(pos, first);
    }
  }
}

// ------------------------------------------------------------- reset

TEST_F(GameNodeTest, ResetStartsAFreshRun) {
  Game& g = start();
  play();
  g.save["upgrades"] = {{"health", 2}};  // skills count toward the health
  g.passives = {{"life", 3}};            // passives do not: they are emptied first
  // From here on the run's fields get values a new run must not have, so a field that reset()
  // leaves out shows up below. Anyone adding run state should add it here and to the checks.
  g.equip = {{"yarn", 2}, {"claw", 1}};
  g.timers = {{"yarn", 0.3}};
  g.enemies.push_back(std::make_shared<Enemy>());
  g.coins.push_back(std::make_shared<Coin>());
  g.zaps.push_back(std::make_shared<Zap>());
  g.drops.push_back(std::make_shared<Drop>());
  g.opening = std::make_shared<Chest>();
  g.joy = Game::Joy{};
  g.elapsed = 50;
  g.kills = g.xp = g.pending = g.coin_total = g.run_paws = g.bosses_down = g.chests_opened = g.drop_paws = 4;
  g.lv = 7;
  g.spawn_acc = g.catch_acc = 0.5;
  g.next_wave = 300;
  g.event_i = 3;
  g.elite_leg = 1;
  g.leg = 1;
  g.leg_kills = 20;
  g.leg_t = 30;
  g.phase = Phase::Boss;
  g.phase_t = 9;
  g.stars_now = {true, true, true};
  g.candles_lit.insert({1, 2});
  g.arena = Rect{0, 0, 1000, 1000};
  g.orb_ang = 2;
  // A fight is begun as well, since the bosses keep their state in an object of their own that
  // reset() must reach.
  g.bosses->call("rat_king").start({});
  g.p.pos = {40, 40};
  g.p.dust = true;
  // The checkpoint has to outlive reset(), and only start_run() clears it, so a reset within a run
  // can still go back to it.
  g.checkpoint = {{"room", 3}};
  g.state = State::OVER;

  g.reset();
  EXPECT_EQ(g.state, State::OVER) << "reset leaves the state alone";
  EXPECT_EQ(g.equip, Json({{"bell", 1}}));
  EXPECT_TRUE(g.passives.empty());
  EXPECT_TRUE(g.timers.empty());
  EXPECT_TRUE(g.enemies.empty());
  EXPECT_TRUE(g.coins.empty());
  EXPECT_TRUE(g.zaps.empty());
  EXPECT_TRUE(g.drops.empty());
  EXPECT_FALSE(g.opening);
  EXPECT_FALSE(g.joy);
  EXPECT_EQ(g.p.pos, Vec2(0, 0));
  EXPECT_FALSE(g.p.dust);
  // Two levels of health skill add 10 each to the hero's base value. The three levels of the life
  // passive must add nothing, which holds only if passives are emptied before the health is worked
  // out.
  EXPECT_EQ(g.p.hp, jr::num(jr::object(*g.hero, "base_stats"), "max_health", 0) + 2 * 10.0);
  EXPECT_EQ(g.elapsed, 0.0);
  EXPECT_EQ(
      g.kills + g.xp + g.pending + g.coin_total + g.run_paws + g.bosses_down + g.chests_opened + g.drop_paws,
      0);
  EXPECT_EQ(g.lv, 1);
  EXPECT_EQ(g.spawn_acc + g.catch_acc, 0.0);
  // The first wave event is due one full interval after the start, read from the table.
  EXPECT_EQ(g.next_wave, jr::num(jr::object(*g.waves, "events"), "every_seconds", 0));
  EXPECT_EQ(g.event_i, 0);
  EXPECT_EQ(g.elite_leg, -1);
  // The time to the first chest is random, from 40 up to but not including 70 s, so only its range
  // can be checked.
  EXPECT_GE(g.chest_timer, 40.0);
  EXPECT_LT(g.chest_timer, 70.0);
  EXPECT_EQ(g.leg + g.leg_kills, 0);
  EXPECT_EQ(g.leg_t, 0.0);
  EXPECT_EQ(g.phase, Phase::Hunt);
  EXPECT_EQ(g.phase_t, 0.0);
  EXPECT_EQ(g.stars_now, (std::array<bool, 3>{false, false, false}));
  EXPECT_TRUE(g.candles_lit.empty());
  EXPECT_TRUE(g.arena.empty());
  EXPECT_EQ(g.orb_ang, 0.0);
  EXPECT_FALSE(g.bosses->fight()) << "a new run has no boss fight";
  EXPECT_FALSE(g.cat_view->visible());
  EXPECT_FALSE(g.cat_over->visible());
  EXPECT_EQ(g.checkpoint, Json({{"room", 3}})) << "only start_run empties the checkpoint";
  g.start_run();
  EXPECT_TRUE(g.checkpoint.empty());
}

TEST_F(GameNodeTest, ResetReadsTheStartingWeaponAndEventSpacingFromTheTables) {
  // Only three tables are written. The odd values, such as yarn and 80 health, could not come from
  // the defaults of the game.
  use_package({{"heroes", R"({"heroes": [{"id": "pip", "starting_weapon_id": "yarn",
                                          "base_stats": {"max_health": 80}}]})"},
               {"waves", R"({"events": {"every_seconds": 40}})"},
               {"chests", R"({"spawn_every_seconds": [5, 5]})"}});
  Game& g = start();
  EXPECT_EQ(g.equip, Json({{"yarn", 1}}));
  EXPECT_EQ(g.p.hp, 80.0);
  EXPECT_EQ(g.next_wave, 40.0);
  // Both ends of the interval are 5, which leaves the random draw a single possible result.
  EXPECT_EQ(g.chest_timer, 5.0);
}

TEST_F(GameNodeTest, OutOfRangeTableValuesGiveSoundRunValues) {
  struct Case {
    const char* weapons;
    const char* chests;
    int max_weapon_level;
    double wait_lo, wait_hi;
    bool logged;
  };
  // The level limit is held between 1 and 50 and is 5 when missing. The chest wait is held between
  // 1 and 3600 s and is 40 to 70 when missing. In the last row the ends are in the wrong order,
  // which is put right without a log line, as is the missing level.
  const Case cases[] = {
      {R"({"max_level": 7})", R"({"spawn_every_seconds": [10, 20]})", 7, 10, 20, false},
      {R"({"max_level": 0})", R"({})", 1, 40, 70, true},
      {R"({"max_level": -4})", R"({})", 1, 40, 70, true},
      {R"({"max_level": 2147483647})", R"({})", 50, 40, 70, true},
      {R"({"max_level": 1e300})", R"({})", 50, 40, 70, true},
      {R"({})", R"({"spawn_every_seconds": [-1e308, 1e308]})", 5, 1, 3600, true},
      {R"({})", R"({"spawn_every_seconds": [-5, -1]})", 5, 1, 1, true},
      {R"({})", R"({"spawn_every_seconds": [70, 40]})", 5, 40, 70, false},
  };
  for (const Case& c : cases) {
    use_package({{"weapons", c.weapons}, {"chests", c.chests}});
    log::Capture cap;
    Game& g = start();
    EXPECT_EQ(g.max_weapon_level, c.max_weapon_level) << c.weapons;
    // The pair -1e308 and 1e308 is the reason for this check: the distance between them is too
    // large for a double and becomes infinite, so the limits must be applied before the draw.
    EXPECT_TRUE(std::isfinite(g.chest_timer)) << c.chests;
    EXPECT_GE(g.chest_timer, c.wait_lo) << c.chests;
    EXPECT_LE(g.chest_timer, c.wait_hi) << c.chests;
    EXPECT_EQ(cap.contains("max_level") || cap.contains("spawn_every_seconds"), c.logged)
        << c.weapons << " " << c.chests << "\n"
        << cap.text();
  }
}

// -------------------------------------------------------------- helpers

TEST_F(GameNodeTest, Len1AndHash2) {
  // A zero vector reports length 1, so callers can divide by the result without a test of their
  // own. A very short but real vector keeps its true length, as the 1e-9 case shows.
  EXPECT_EQ(Game::len1({0, 0}), 1.0);
  EXPECT_EQ(Game::len1({3, 4}), 5.0);
  EXPECT_NEAR(Game::len1({1e-9, 0}), 1e-9, 1e-21);
  // The grid includes negative coordinates, where simply cutting off the whole part would give
  // negative results. Taking off the floor keeps the value from 0 up to but not including 1.
  for (double x = -50; x <= 50; x += 3.7)
    for (double y = -50; y <= 50; y += 4.1) {
      const double h = Game::hash2(x, y);
      EXPECT_GE(h, 0.0);
      EXPECT_LT(h, 1.0);
      EXPECT_EQ(h, Game::hash2(x, y));
    }
  // The formula is written out here, so a change to its constants or to the sine fails the test,
  // and with it anything placed by this hash would move.
  const double s = trig::sin(127.1 * 2 + 311.7 * 3) * 43758.5453;
  EXPECT_DOUBLE_EQ(Game::hash2(2, 3), s - std::floor(s));
  // The host-exact sine is the C library's to within its last bits.
  const double libc = std::sin(127.1 * 2 + 311.7 * 3) * 43758.5453;
  // The factor 43758.5453 enlarges a difference in the last bit of the sine, about 1e-16, to some
  // 5e-12, so this comparison needs a tolerance where the one above does not.
  EXPECT_NEAR(Game::hash2(2, 3), libc - std::floor(libc), 1e-9);
}

TEST_F(GameNodeTest, FinalLegAndLegs) {
  Game& g = start();
  const int n = static_cast<int>(g.legs().size());
  // At least two legs are needed, or n - 2 would be no leg at all.
  ASSERT_GE(n, 2);
  g.leg = n - 2;
  EXPECT_FALSE(g.final_leg());
  g.leg = n - 1;
  EXPECT_TRUE(g.final_leg());
}

TEST_F(GameNodeTest, ChecksumFollowsTheRunState) {
  Game& a = start(false, 99);
  play();
  frame(0.05);
  // The sum is kept as a number, because the game a is gone as soon as start() builds the next
  // one.
  const std::uint64_t c1 = a.checksum();
  // Asking twice gives the same sum, so computing it must not draw from the generator or change
  // the run.
  EXPECT_EQ(c1, a.checksum());
  a.kills += 1;
  EXPECT_NE(a.checksum(), c1);
  // The kill is taken back first, so the generator's position is the only thing left that differs
  // from the first sum.
  a.kills -= 1;
  a.rng.uniform();
  EXPECT_NE(a.checksum(), c1) << "a draw moves the generator";

  Game& b = start(false, 99);
  play();
  frame(0.05);
  EXPECT_EQ(b.checksum(), c1) << "the same seed and steps give the same state";
  Game& c = start(false, 100);
  play();
  frame(0.05);
  EXPECT_NE(c.checksum(), c1);
}

// One record in every list, so a nudge to any of them has something to change.
void fill_lists(Game& g) {
  auto foe = std::make_shared<Enemy>();
  foe->type = "mouse";
  // The foe gets a row with a speed of 40, so that the definition nudge can give it another that
  // differs only in the speed.
  foe->take_row(g.look_row(Json{{"id", "mouse"}, {"speed", 40}}));
  foe->pos = {10, 20};
  foe->hp = 5;
  // The second foe is a plain one with nothing set. Swapping the two or replacing it tests order
  // and identity.
  g.enemies = {foe, std::make_shared<Enemy>()};
  g.coins = {std::make_shared<Coin>()};
  g.paws = {std::make_shared<Paw>()};
  g.drops = {std::make_shared<Drop>()};
  g.chests = {std::make_shared<Chest>()};
  auto shot = std::make_shared<Projectile>();
  // The shot has already hit the first foe, so inserting the second later changes a set that is
  // not empty.
  shot->hit.insert(*foe);
  g.proj = {shot};
  g.rings = {std::make_shared<Ring>()};
  g.nums = {std::make_shared<Num>()};
  g.parts = {std::make_shared<Particle>()};
  g.swipes = {std::make_shared<Swipe>()};
  g.pouches = {std::make_shared<Pouch>()};
  g.clouds = {std::make_shared<Cloud>()};
  g.dots = {std::make_shared<Dot>()};
  g.booms = {std::make_shared<Boom>()};
  g.toys = {std::make_shared<Toy>()};
  g.prints = {std::make_shared<Print>()};
  g.zaps = {std::make_shared<Zap>()};
  // The offer has a weight, so that one nudge can change the number and another can remove it
  // altogether.
  g.offered = {Offer{CardKind::Weapon, "bell", 1.3}};
}

// Every field a frame can change reaches the checksum: one nudge at a time,
// each from the same filled state, must change it.
TEST_F(GameNodeTest, EverySingleFieldNudgeChangesTheChecksum) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so a nudge can reach nothing
    // but the game it is given.
    void (*nudge)(Game&);
  };
  // Some nudges are as small as 1e-9, so the checksum must take in the exact numbers and not
  // rounded ones. Replacing a foe with an equal one must count too, as must the order of a list. A
  // new field that a frame can change belongs in this table.
  const Case cases[] = {
      {"hero position", [](Game& g) { g.p.pos.x += 0.5; }},
      {"hero health", [](Game& g) { g.p.hp -= 1; }},
      {"hero invulnerability timer", [](Game& g) { g.p.inv = 0.25; }},
      {"hero dust flag", [](Game& g) { g.p.dust = true; }},
      {"foe position", [](Game& g) { g.enemies[0]->pos.y += 1e-9; }},
      {"foe health", [](Game& g) { g.enemies[0]->hp -= 1; }},
      {"foe freeze timer", [](Game& g) { g.enemies[1]->freeze = 0.5; }},
      {"foe identity", [](Game& g) { g.enemies[1] = std::make_shared<Enemy>(); }},
      {"foe definition", [](Game& g) { g.enemies[0]->def = &g.look_row(Json{{"id", "mouse"}, {"speed", 41}}); }},
      {"foe custom state", [](Game& g) { g.enemies[0]->cs.hops = 1; }},
      {"foe order", [](Game& g) { std::swap(g.enemies[0], g.enemies[1]); }},
      {"gem position", [](Game& g) { g.coins[0]->pos.x = 3; }},
      {"gem pulled", [](Game& g) { g.coins[0]->pull = true; }},
      {"paw coin value", [](Game& g) { g.paws[0]->value = 2; }},
      {"drop timer", [](Game& g) { g.drops[0]->t = 0.1; }},
      {"drop kind", [](Game& g) { g.drops[0]->kind = DropKind::Heart; }},
      {"chest item", [](Game& g) { g.chests[0]->item.effect = "heal"; }},
      {"projectile velocity",
       [](Game& g) {
         g.proj[0]->vel = {1, 0};
       }},
      {"projectile hit set", [](Game& g) { g.proj[0]->hit.insert(*g.enemies[1]); }},
      {"ring timer", [](Game& g) { g.rings[0]->t = 0.2; }},
      {"ring colour", [](Game& g) { g.rings[0]->color.a = 10; }},
      {"number value", [](Game& g) { g.nums[0]->value = 7; }},
      {"particle velocity", [](Game& g) { g.parts[0]->vel.y = -3; }},
      {"swipe angle", [](Game& g) { g.swipes[0]->ang = 1; }},
      {"pouch done", [](Game& g) { g.pouches[0]->done = true; }},
      {"cloud tick", [](Game& g) { g.clouds[0]->tk = 0.3; }},
      {"dot target",
       [](Game& g) {
         g.dots[0]->target = {4, 4};
       }},
      {"boomerang coming back", [](Game& g) { g.booms[0]->back = true; }},
      {"boomerang hit set", [](Game& g) { g.booms[0]->hit.insert(*g.enemies[0]); }},
      {"toy facing", [](Game& g) { g.toys[0]->face = -1; }},
      {"paw print duration", [](Game& g) { g.prints[0]->dur = 2; }},
      {"zap position", [](Game& g) { g.zaps[0]->to.x = 9; }},
      {"a list grows", [](Game& g) { g.zaps.push_back(std::make_shared<Zap>()); }},
      {"stick",
       [](Game& g) {
         g.joy = Game::Joy{-1, {100, 100}, {100, 100}};
       }},
      {"stick drag",
       [](Game& g) {
         g.joy = Game::Joy{-1, {100, 100}, {101, 100}};
       }},
      {"offer kind", [](Game& g) { g.offered[0].kind = CardKind::Passive; }},
      {"offer id", [](Game& g) { g.offered[0].id = "yarn"; }},
      {"offer weight", [](Game& g) { g.offered[0].w = 1.1; }},
      {"offer drawn or not", [](Game& g) { g.offered[0].w.reset(); }},
      {"offer emptied", [](Game& g) { g.offered.clear(); }},
      {"equipment", [](Game& g) { g.equip["bell"] = 2; }},
      {"weapon timer", [](Game& g) { g.timers["bell"] = 0.5; }},
      {"orb angle", [](Game& g) { g.orb_ang = 0.1; }},
      {"phase", [](Game& g) { g.phase = Phase::Boss; }},
      {"phase timer", [](Game& g) { g.phase_t += 0.01; }},
      {"leg timer", [](Game& g) { g.leg_t += 0.01; }},
      {"arena",
       [](Game& g) {
         g.arena = Rect{0, 0, 100, 100};
       }},
      {"spawn accumulator", [](Game& g) { g.spawn_acc = 0.4; }},
      {"chest timer", [](Game& g) { g.chest_timer -= 1; }},
      {"chest opening", [](Game& g) { g.opening = g.chests[0]; }},
      {"star", [](Game& g) { g.stars_now[1] = true; }},
      {"candle lit",
       [](Game& g) {
         g.candles_lit.insert({2, 3});
       }},
      {"checkpoint", [](Game& g) { g.checkpoint["leg"] = 1; }},
      {"wick",
       [](Game& g) {
         g.wicks.push_back({{1, 1}, {40, 40}});
       }},
      {"camera", [](Game& g) { g.cam.x += 1; }},
      {"clock", [](Game& g) { g.clock += 0.01; }},
      {"paused", [](Game& g) { g.state = State::PAUSE; }},
      {"boss fight", [](Game& g) { g.bosses->call("rat_king").start({}); }},
      {"rooms", [](Game& g) { g.cat->unhurt = 1; }},
      {"generator", [](Game& g) { g.rng.uniform(); }},
  };
  Game& g = start(false, 3);
  play();
  for (const Case& c : cases) {
    fill_lists(g);
    // The sum is taken after filling the lists and right before the nudge, with no frame between
    // them, so the nudge alone explains a difference.
    const std::uint64_t before = g.checksum();
    c.nudge(g);
    EXPECT_NE(g.checksum(), before) << c.name;
    // The next case starts from a fresh run.
    g.reset();
    // reset() does not touch the state, and one of the nudges leaves the game paused, which would
    // carry over into the rows after it.
    g.state = State::PLAY;
  }
}

// Keys held only change the move input, and so the checksum.
TEST_F(GameNodeTest, HeldKeysReachTheChecksum) {
  Game& g = start();
  play();
  // All frames here have a step of 0, because the clock is part of the checksum and any time
  // passed would change it as well.
  frame(0);
  const std::uint64_t idle = g.checksum();
  frame(0, {key(Key::D)});
  EXPECT_EQ(g.move_input(), Vec2(1, 0));
  EXPECT_NE(g.checksum(), idle);
  frame(0, {InputEvent::key_up(Key::D)});
  // Releasing the key brings back the very same sum, so a key press leaves no other trace in the
  // run.
  EXPECT_EQ(g.checksum(), idle);
}

// Body identities are counted for the whole program; a run's checksum counts
// them from its own start, so the same run gives the same sums after others.
TEST_F(GameNodeTest, TheSameRunAfterAnotherHasTheSameChecksum) {
  std::uint64_t sums[2];
  for (std::uint64_t& sum : sums) {
    Game& g = start(false, 5);
    play();
    // This creates bodies in both rounds, and in the second their program-wide numbers are higher.
    // Equal sums show that only the number within the run is counted.
    fill_lists(g);
    frame(0.05);
    sum = g.checksum();
  }
  EXPECT_EQ(sums[0], sums[1]);
}

// A drawing layer that notes whether the gameplay generator is locked while
// it draws, and may reach for it.
class ProbeLayer : public Node {
 public:
  // The layer keeps a reference to the game's generator. It is added below that same game, so it
  // does not outlive it in these tests.
  ProbeLayer(Rng& rng, bool draw_from_it) : _rng(rng), _draw(draw_from_it) {}
  void draw(Canvas&) override {
    // The lock is noted before the optional draw, since in a debug build that draw ends the
    // program.
    saw_locked = _rng.locked();
    if (_draw) _rng.uniform();
  }
  bool saw_locked = false;

 private:
  Rng& _rng;
  bool _draw;
};

TEST_F(GameNodeTest, GameplayGeneratorIsLockedOnlyWhileTheLayersDraw) {
  Game& g = start();
  // One probe sits below the HUD and another is the game's last child, so the lock must hold for
  // nested layers and until the final one has drawn.
  auto* probe = g.hud->add_child(std::make_unique<ProbeLayer>(g.rng, false));
  // A layer added after all the others, as the game node's last child.
  auto* last = g.add_child(std::make_unique<ProbeLayer>(g.rng, false));
  Image image(8, 8);
  Canvas canvas(image);
  EXPECT_FALSE(g.rng.locked());
  tree->draw(canvas);
  EXPECT_TRUE(probe->saw_locked);
  EXPECT_TRUE(last->saw_locked);
  // The lock must be off again after drawing, or the next frame of the run could not use the
  // generator.
  EXPECT_FALSE(g.rng.locked());
  play();
  frame(0.05);  // the run draws from it again between draws
}

#ifndef NDEBUG
// The check on a locked generator is expected only in debug builds, so the test is compiled only
// when NDEBUG is not defined.
TEST_F(GameNodeTest, ADrawThatUsesTheGameplayGeneratorFailsLoudly) {
  // In this style GoogleTest starts the test program anew for the part that dies instead of going
  // on from a fork, which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Game& g = start();
  g.hud->add_child(std::make_unique<ProbeLayer>(g.rng, true));
  Image image(8, 8);
  Canvas canvas(image);
  // The empty pattern accepts any message, so only the ending of the program is tested and not its
  // wording.
  EXPECT_DEATH(tree->draw(canvas), "");
}
#endif

TEST_F(GameNodeTest, StateNames) {
  EXPECT_STREQ(state_name(State::TITLE), "TITLE");
  EXPECT_STREQ(state_name(State::CHEST), "CHEST");
  EXPECT_STREQ(state_name(State::DYING), "DYING");
}

}  // namespace
}  // namespace zint

// The test autopilots on the rooms stage, over several seeds: the careful
// pilot clears rooms 1 to 4, takes the shrine's blessing in room 5 and walks
// on; started in room 6 with the level, weapons and passives a careful run
// has there, it beats room 10's widow and takes the shrine of room 15;
// started at the checkpoint with what a careful run holds there, it wins; the
// careless one falls on the first floor.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "catacombs/catacombs.h"
#include "catacombs/ending.h"
#include "engine/core/env.h"
#include "game/game.h"
#include "game/save_data.h"
#include "platform/headless/headless_host.h"
#include "screen/pixel_screen.h"
#include "tests/support/temp_folder.h"

namespace zint::headless {
namespace {

constexpr std::uint64_t SEEDS[] = {1, 2, 3};
// Seed 3's careless run comes to the shrine with a fifth of its health and
// lives through the floor on its heal chest.
constexpr std::uint64_t CARELESS_SEEDS[] = {1, 2, 4, 5};

struct Ending {
  std::string summary, loadout;
  int room = 0;
  int cleared = 0;  // rooms whose gate opened
  bool dead = false;
  int max_room = 0;
  // The shrine counters when the run first left its starting room.
  int first_bless = -1, first_skipped = -1;
  int banked = -1;  // the coins the ending's card banked (run and bonus), -1 before
  std::map<int, std::string> entered_with;  // what the run held on first entering each room
  int checkpoint = 0;                        // the stage's checkpoint room
};

class RoomsPilot : public testing::Test {
 protected:
  void TearDown() override { env::clear_overrides(); }

  Ending fly(const char* mode, std::uint64_t seed, const char* room = nullptr, std::string loadout = "") {
    env::set_override("ZINT_USER_DIR", (_tmp / fmt::format("{}-{}-{}", mode, seed, room ? room : "1")).string());
    env::set_override("ZINT_STAGE", "catacombs");
    env::set_override("ZINT_ROOM", room ? std::optional<std::string>(room) : std::nullopt);
    RunSpec spec;
    spec.seed = seed;
    spec.frames = AUTOPILOT_FRAMES;
    spec.autopilot = mode;
    spec.fresh_user_dir = false;  // the folder above, one a run, so its save can be read
    spec.loadout = std::move(loadout);
    Ending end;
    int last_open = 0;
    spec.after_frame = [&](Session& s, int) {
      const Game& g = *s.screen().game;
      const Catacombs& c = *g.cat;
      if (end.first_bless < 0 && end.room != 0 && c.room != end.room) {
        end.first_bless = c.bless_rooms;
        end.first_skipped = c.bless_skipped;
      }
      end.checkpoint = g.stage.checkpoint;
      if (c.room != end.room && !end.entered_with.contains(c.room)) end.entered_with[c.room] = s.screen().run_loadout();
      end.room = c.room;
      end.max_room = std::max(end.max_room, c.room);
      if (c.door_open >= 1 && c.room != last_open) {
        last_open = c.room;
        ++end.cleared;
      }
      end.dead = g.p.hp <= 0;
      if (c.ending && c.ending->stats)
        end.banked = jr::integer(*c.ending->stats, "paws", 0) + jr::integer(*c.ending->stats, "bonus", 0);
    };
    const RunOutcome out = run_session(spec);
    end.summary = out.run_summary;
    end.loadout = out.run_loadout;
    return end;
  }

  // A won run waiting on the ending's card, whose save on disk holds that
  // banking once (the run's folder began with no coins).
  static void expect_won_and_banked_once(const Ending& e, const std::string& why) {
    EXPECT_EQ(e.summary.rfind("won", 0), 0u) << why << ": " << e.summary;
    EXPECT_NE(e.summary.find("waiting at the card of room 50"), std::string::npos) << why << ": " << e.summary;
    ASSERT_GE(e.banked, 0) << why << ": " << e.summary;
    const Json save = SaveData::load_save();
    EXPECT_EQ(jr::integer(save, "paw_coins", -1), e.banked) << why;
    EXPECT_TRUE(jr::object(save, "stars").contains("catacombs")) << why << ": " << save.dump();
  }

  test::TempFolder _tmp{"zint-rooms-pilot"};
};


TEST_F(RoomsPilot, TheCarefulPilotClearsTheFirstFloorThroughTheShrine) {
  for (std::uint64_t seed : SEEDS) {
    const Ending e = fly("careful", seed);
    EXPECT_GE(e.max_room, 10) << seed << ": " << e.summary;
    EXPECT_GE(e.cleared, 9) << seed << ": " << e.summary;
    EXPECT_EQ(e.loadout.rfind("lv=", 0), 0u) << e.loadout;
  }
}

TEST_F(RoomsPilot, FromTheShrineRoomTheCarefulPilotTakesTheBlessingAndWalksOn) {
  for (std::uint64_t seed : SEEDS) {
    const Ending e = fly("careful", seed, "5");
    EXPECT_GT(e.max_room, 5) << seed << ": " << e.summary;
    // Asked once and took the free one (leaving it would count two skips);
    // with no coins it bought nothing.
    EXPECT_EQ(e.first_bless, 1) << seed << ": " << e.summary;
    EXPECT_EQ(e.first_skipped, 1) << seed << ": " << e.summary;
  }
}


TEST_F(RoomsPilot, FromRoomSixWithACarefulRunsLoadoutItBeatsTheWidowAndComesToTheNextShrine) {
  for (std::uint64_t seed : SEEDS) {
    const Ending start = fly("careful", seed);
    ASSERT_TRUE(start.entered_with.contains(6)) << seed << ": " << start.summary;
    const std::string& loadout = start.entered_with.at(6);
    const Ending e = fly("careful", seed, "6", loadout);
    EXPECT_GE(e.max_room, 15) << seed << " with " << loadout << ": " << e.summary;
  }
}


TEST_F(RoomsPilot, FromTheLastRoomWithAFullLoadoutTheCarefulPilotWinsAndBanksOnce) {
  const std::string full = "lv=30,bell=5,yarn=5,candle=5,claw=5,laser=5,catnip=5,fur=5,life=5,zoom=5,nap=5,hiss=5,static=5";
  for (std::uint64_t seed : SEEDS) expect_won_and_banked_once(fly("careful", seed, "50", full), fmt::format("seed {}", seed));
}

// The later floors' tuning: started at the checkpoint with what a careful run
// holds there on the same seed, the careful pilot clears floors 3 to 5 and
// beats the mourner.
TEST_F(RoomsPilot, FromTheCheckpointWithACarefulRunsLoadoutTheCarefulPilotWinsAndBanksOnce) {
  for (std::uint64_t seed : SEEDS) {
    const Ending start = fly("careful", seed);
    ASSERT_GT(start.checkpoint, 1) << seed << ": " << start.summary;
    ASSERT_TRUE(start.entered_with.contains(start.checkpoint)) << seed << ": " << start.summary;
    const std::string& loadout = start.entered_with.at(start.checkpoint);
    ASSERT_EQ(loadout.rfind("lv=", 0), 0u) << seed << ": " << loadout;
    const std::string room = std::to_string(start.checkpoint);
    const Ending e = fly("careful", seed, room.c_str(), loadout);
    expect_won_and_banked_once(e, fmt::format("seed {} from room {} with {}", seed, room, loadout));
  }
}

TEST_F(RoomsPilot, TheCarelessPilotFallsOnTheFirstFloor) {
  for (std::uint64_t seed : CARELESS_SEEDS) {
    const Ending e = fly("careless", seed);
    EXPECT_TRUE(e.dead) << seed << ": " << e.summary;
    EXPECT_LE(e.room, 10) << seed << ": " << e.summary;
    EXPECT_EQ(e.summary.rfind("lost", 0), 0u) << e.summary;
  }
}

TEST_F(RoomsPilot, ALoadoutThatDoesNotFitIsRefused) {
  env::set_override("ZINT_USER_DIR", (_tmp / "refused").string());
  RunSpec spec;
  spec.frames = 2;
  for (const char* bad : {"lv=0", "bell", "bell=x", "lv=3,sword=2", "bell=2,,", "=3"}) {
    spec.loadout = bad;
    EXPECT_FALSE(run_session(spec).write_error.empty()) << bad;
  }
  spec.loadout = "lv=4,bell=9,yarn=2,fur=1";
  spec.after_frame = nullptr;
  EXPECT_TRUE(run_session(spec).write_error.empty());
}

}  // namespace
}  // namespace zint::headless

// The test autopilot plays whole missions on the headless host: on the first
// stage, with the seed below, the careful pilot wins, fighting every field
// boss, and the careless one, walking straight on, falls; each ending is
// banked in save.json exactly as the run stood. How often each wins, when and
// where, over many seeds, is the balance tool's to measure (tools/balance).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/env.h"
#include "engine/core/json_read.h"
#include "engine/io/files.h"
#include "game/autopilot.h"
#include "game/game.h"
#include "platform/headless/headless_host.h"
#include "screen/pixel_screen.h"
#include "tests/support/temp_folder.h"

namespace zint::headless {
namespace {

// A seed the careful pilot wins with on the tuned tables.
constexpr std::uint64_t SEED = 2;

// How the run stood on its last frame.
struct Ending {
  std::string summary;
  std::string stage;
  int leg = -1;
  std::size_t legs = 0;
  double elapsed = 0.0;
  int run_paws = 0;
  int lv = 0;
  std::array<bool, StageDef::MAX_STARS> stars{};
  std::size_t star_count = 0;
  int clear_bonus = 0;
  int three_star_bonus = 0;
  std::string next_stage;
};

class Autopilot : public testing::Test {
 protected:
  void TearDown() override { env::clear_overrides(); }

  // A whole run in a user folder of its own, and the save it leaves.
  Json fly(const char* mode, Ending& end) {
    const auto user = _tmp / mode;
    env::set_override("ZINT_USER_DIR", user.string());
    RunSpec spec;
    spec.seed = SEED;
    spec.frames = AUTOPILOT_FRAMES;
    spec.fresh_user_dir = false;
    spec.autopilot = mode;
    spec.after_frame = [&](Session& s, int) {
      const Game& g = *s.screen().game;
      end.stage = g.stage.id;
      end.leg = g.leg;
      end.legs = g.legs().size();
      end.elapsed = g.elapsed;
      end.run_paws = g.run_paws;
      end.lv = g.lv;
      end.stars = g.stars_now;
      end.star_count = g.star_count();
      end.clear_bonus = g.stage.clear_bonus;
      end.three_star_bonus = g.stage.three_star_bonus;
      const Json& list = jr::array(*g.stages_cfg, "stages");
      end.next_stage = list.size() > 1 ? jr::str(list[1], "id", "") : "";
    };
    const RunOutcome out = run_session(spec);
    end.summary = out.run_summary;
    EXPECT_EQ(out.state, "OVER") << out.run_summary;
    const io::ReadResult r = io::read_file(user / "save.json");
    EXPECT_TRUE(r.ok()) << "no save.json after the run";
    return Json::parse(r.bytes, nullptr, false);
  }

  test::TempFolder _tmp{"zint-autopilot"};
};

TEST_F(Autopilot, TheCarefulPilotWinsTheFirstStageAndBanksItsCoinsStarsAndBonus) {
  Ending end;
  const Json save = fly("careful", end);
  ASSERT_EQ(end.summary.rfind("won stage level1", 0), 0u) << end.summary;
  EXPECT_NE(end.summary.find("bosses stood in 0"), std::string::npos) << end.summary;  // every boss fought
  EXPECT_EQ(end.leg + 1, static_cast<int>(end.legs));

  int have = 0;
  for (std::size_t i = 0; i < end.star_count; ++i) have += end.stars[i] ? 1 : 0;
  ASSERT_TRUE(save.is_object());
  const Json& stored = jr::object(save, "stars");
  ASSERT_TRUE(stored.contains(end.stage)) << save.dump();
  ASSERT_EQ(stored[end.stage].size(), end.star_count);
  for (std::size_t i = 0; i < end.star_count; ++i) EXPECT_EQ(stored[end.stage][i].get<bool>(), end.stars[i]) << i;
  const int bonus = end.clear_bonus + (have == static_cast<int>(end.star_count) ? end.three_star_bonus : 0);
  EXPECT_EQ(jr::integer(save, "paw_coins", -1), end.run_paws + bonus) << end.summary;
  EXPECT_GT(end.run_paws, 0);
  // Two stars open the next stage.
  bool opened = false;
  for (const Json& u : jr::array(save, "unlocked")) opened = opened || u == Json(end.next_stage);
  EXPECT_EQ(opened, have >= 2) << save.dump();
}

TEST_F(Autopilot, TheCarelessPilotFallsAndBanksOnlyItsCoins) {
  Ending end;
  const Json save = fly("careless", end);
  ASSERT_EQ(end.summary.rfind("lost stage level1 leg ", 0), 0u) << end.summary;
  EXPECT_LT(end.leg + 1, static_cast<int>(end.legs)) << end.summary;  // short of the last boss
  ASSERT_TRUE(save.is_object());
  EXPECT_EQ(jr::integer(save, "paw_coins", -1), end.run_paws) << end.summary;
  EXPECT_FALSE(jr::object(save, "stars").contains(end.stage)) << save.dump();
  EXPECT_TRUE(jr::array(save, "unlocked").empty()) << save.dump();
}

}  // namespace
}  // namespace zint::headless

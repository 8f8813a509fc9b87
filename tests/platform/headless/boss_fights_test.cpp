// Every field boss of an open-crypt stage can be fought and felled by the
// hero a player brings to it: both stages played from their start by the
// careful autopilot (it keeps clear of foes and bosses, goes for pickups and
// picks its cards), its health held up so it lives to see every boss. The
// bosses must come in the order of the stage's legs, each fall within the
// run. Each fight is timed from the boss's start to its fall and printed; how
// long fights last over many seeds is the balance tool's to measure
// (tools/balance). One test per stage, so the two run side by side.
//
// With ZINT_BOSS_SHOTS=DIR set, each boss is also drawn 0.4 s into the first
// of each of its attack states, as DIR/<stage>_<boss>_<state>.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/png.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "platform/headless/headless_host.h"
#include "screen/pixel_screen.h"

namespace zint::headless {
namespace {

struct Fight {
  std::string id;
  int level = 0;        // the hero's level when the boss entered
  double seconds = -1;  // start to fall; -1 when it never fell
  double taken = 0;     // health the hero lost in the fight (held up after each frame)
  double max_hp = 0;    // the hero's health at full
};

// The seed the fights are shown with.
constexpr std::uint64_t SEED = 2;

std::vector<Fight> play_stage(const char* stage, std::vector<std::string>& bosses) {
  env::set_override("ZINT_STAGE", std::string(stage));
  constexpr int MAX_FRAMES = 60 * 60 * 30;
  RunSpec spec;
  spec.seed = SEED;
  spec.frames = MAX_FRAMES;
  spec.autopilot = "careful";
  std::vector<Fight> fights;
  double began = 0;
  std::string was;
  bool over = false;
  const std::optional<std::string> shots = env::get("ZINT_BOSS_SHOTS");
  std::set<std::string> shot;
  spec.after_frame = [&](Session& s, int) {
    Game& g = *s.screen().game;
    if (bosses.empty())
      for (const LegDef& l : g.legs()) bosses.push_back(l.boss);
    if (over) return;
    const FieldBosses& b = *g.bosses;
    const std::string id(b.id()), state(b.state_name());
    if (b.fighting() && !fights.empty()) fights.back().taken += g.max_hp() - g.p.hp;
    g.p.hp = g.max_hp();
    if (shots && b.fighting() && b.fight()->st >= 0.4 && state != "enter" && state != "walk" && state != "float" &&
        shot.insert(id + "_" + state).second) {
      s.draw();
      std::filesystem::create_directories(*shots);
      save_png(s.view(), std::filesystem::path(*shots) / (std::string(stage) + "_" + id + "_" + state + ".png"));
    }
    if (state == "enter" && was != "enter") {
      fights.push_back({id, g.lv, -1, 0, g.max_hp()});
      began = g.elapsed;
    }
    if (state == "dead" && was != "dead" && !fights.empty()) {
      fights.back().seconds = g.elapsed - began;
      if (g.final_leg()) over = true;
    }
    was = state;
  };
  run_session(spec);
  env::set_override("ZINT_STAGE", std::nullopt);
  return fights;
}

void check_stage(const char* stage) {
  log::set_min_level(log::Level::Error);
  std::vector<std::string> bosses;  // the stage's legs, as the tables hold them
  const std::vector<Fight> fights = play_stage(stage, bosses);
  log::set_min_level(log::Level::Info);
  ASSERT_FALSE(bosses.empty()) << stage;
  ASSERT_EQ(fights.size(), bosses.size()) << stage;
  for (std::size_t i = 0; i < fights.size(); ++i) {
    const Fight& f = fights[i];
    std::cout << "[ boss fight ] " << stage << " seed " << SEED << " leg " << i + 1 << " " << f.id
              << ": hero level " << f.level << ", " << f.seconds << " s, " << f.taken << " health lost of "
              << f.max_hp << "\n";
    EXPECT_EQ(f.id, bosses[i]);
    EXPECT_GT(f.seconds, 0.0) << f.id << " never fell";
  }
}

TEST(BossFights, EachFieldBossOfTheOpenCryptFallsToTheHeroThatReachesIt) { check_stage("level1"); }

TEST(BossFights, EachFieldBossOfTheDeepCryptFallsToTheHeroThatReachesIt) { check_stage("level2"); }

}  // namespace
}  // namespace zint::headless

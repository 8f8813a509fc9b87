// How long each field boss fight lasts for the hero a player brings to it:
// both open-crypt stages played from their start by the careful autopilot
// (it keeps clear of foes and bosses, goes for pickups and takes the
// recommended card), its health held up so it lives to see every boss. Each
// fight is timed from the boss's start to its fall; the bosses table is
// tuned so every fight lasts 40 to 90 s. The figures are printed. One test
// per stage, so the two run side by side.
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
#include "game/bosses.h"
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

std::vector<Fight> play_stage(const char* stage) {
  env::set_override("ZINT_STAGE", std::string(stage));
  constexpr int MAX_FRAMES = 60 * 60 * 30;
  RunSpec spec;
  spec.seed = 2;  // the autopilot test's seed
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
    if (over) return;
    const Bosses& b = *g.bosses;
    if (b.active() && !fights.empty()) fights.back().taken += g.max_hp() - g.p.hp;
    g.p.hp = g.max_hp();
    if (shots && b.active() && b.st >= 0.4 && b.state != "enter" && b.state != "walk" && b.state != "float" &&
        shot.insert(b.id + "_" + b.state).second) {
      s.draw();
      std::filesystem::create_directories(*shots);
      save_png(s.view(), std::filesystem::path(*shots) / (std::string(stage) + "_" + b.id + "_" + b.state + ".png"));
    }
    if (b.state == "enter" && was != "enter") {
      fights.push_back({b.id, g.lv, -1, 0, g.max_hp()});
      began = g.elapsed;
    }
    if (b.state == "dead" && was != "dead" && !fights.empty()) {
      fights.back().seconds = g.elapsed - began;
      if (g.final_leg()) over = true;
    }
    was = b.state;
  };
  run_session(spec);
  env::set_override("ZINT_STAGE", std::nullopt);
  return fights;
}

struct Stage {
  const char* id;
  std::vector<const char*> bosses;
};

void check_stage(const Stage& st) {
  log::set_min_level(log::Level::Error);
  const std::vector<Fight> fights = play_stage(st.id);
  log::set_min_level(log::Level::Info);
  ASSERT_EQ(fights.size(), st.bosses.size()) << st.id;
  for (std::size_t i = 0; i < fights.size(); ++i) {
    const Fight& f = fights[i];
    std::cout << "[ boss fight ] " << st.id << " leg " << i + 1 << " " << f.id << ": hero level " << f.level
              << ", " << f.seconds << " s, " << f.taken << " health lost of " << f.max_hp << "\n";
    EXPECT_EQ(f.id, st.bosses[i]);
    EXPECT_GE(f.seconds, 40.0) << f.id;
    EXPECT_LE(f.seconds, 90.0) << f.id;
  }
}

TEST(BossFights, EachFieldBossOfTheOpenCryptFallsIn40To90SecondsToTheHeroThatReachesIt) {
  check_stage({"level1", {"rat_king", "wisp_mother"}});
}

TEST(BossFights, EachFieldBossOfTheDeepCryptFallsIn40To90SecondsToTheHeroThatReachesIt) {
  check_stage({"level2", {"candle_imp_lord", "mourning_bell", "gravekeeper"}});
}

}  // namespace
}  // namespace zint::headless

#pragma once
// A run in PLAY on the packaged tables, with nothing spawning by itself and
// nothing owned but what a test gives it, for stepping combat frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/env.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"
#include "tests/support/temp_folder.h"

namespace zint::testing {

class RunTest : public ::testing::Test {
 public:
  void SetUp() override {
    env::set_override("ZINT_USER_DIR", _root.string());
    env::set_override("ZINT_STAGE", std::nullopt);
    env::set_override("ZINT_ROOM", std::nullopt);
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
    tree = std::make_unique<SceneTree>();
    g = tree->root().add_child(std::make_unique<Game>(7));
    g->hud->autostart = false;
    g->start_run();
    g->begin_run();
    (*g->waves)["spawns_per_second"] = 0;
    (*g->stages_cfg)["catch_up"]["extra_per_second"] = 0;
    (*g->waves)["events"] = Json::object();
    (*g->waves)["elite"] = Json::object();
    g->equip = Json::object();
    g->p.pos = {0, 0};
  }
  void TearDown() override {
    tree.reset();
    env::clear_overrides();
  }

  // A still foe (speed 0) of the packaged mouse row.
  std::shared_ptr<Enemy> foe(Vec2 at, double hp = 1000, double r = 6) {
    auto e = std::make_shared<Enemy>();
    e->type = "mouse";
    e->take_row(Game::row(g->enemy_defs, "mouse"));
    e->pos = at;
    e->hp = hp;
    e->r = r;
    e->xp = 1;
    g->enemies.push_back(e);
    return e;
  }
  void frame(double dt = 1.0 / 60) { tree->frame(dt, {}); }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  Json& weapon(const char* id) { return *g->weapon_defs.at(id); }

  std::unique_ptr<SceneTree> tree;
  Game* g = nullptr;

 private:
  zint::test::TempFolder _folder{"zint-run"};
  std::filesystem::path _root = _folder.path();
};

}  // namespace zint::testing

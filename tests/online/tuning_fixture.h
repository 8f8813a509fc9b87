#pragma once
// A whole game on the packaged tables with a fake transport installed, so
// the tuning fetch and deploys are answered by the test, and a user folder
// of its own (the tuning cache).
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/fake_http.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"
#include "online/tuning.h"
#include "tests/support/temp_folder.h"

namespace zint::test {

class TuningRig : public UserFolderTest {
 public:
  void SetUp() override {
    UserFolderTest::SetUp();
    env::set_override("ZINT_STAGE", std::nullopt);
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
    net::install_http(&http);
  }
  void TearDown() override {
    tree.reset();
    net::install_http(nullptr);
    UserFolderTest::TearDown();
  }
  // Builds the game (its tuning snapshots the tables and asks for the record).
  void start() {
    tree = std::make_unique<SceneTree>();
    g = tree->root().add_child(std::make_unique<Game>(7));
    g->hud->autostart = false;
    t = g->tuning;
  }
  void answer_fetch(const Json& record, int status = 200) {
    const int i = http.find("GET", "/v1/tuning");
    ASSERT_GE(i, 0);
    http.answer(i, status, record.dump());
  }
  Json& stats() { return (*g->hero)["base_stats"]; }
  Json& weapon(const char* id) { return *g->weapon_defs.at(id); }
  void frame() { tree->frame(1.0 / 60, {}); }

  net::FakeHttp http;
  std::unique_ptr<SceneTree> tree;
  Game* g = nullptr;
  Tuning* t = nullptr;
  log::Capture logs;
};

}  // namespace zint::test

#pragma once
// The HUD tests' fixture: a Game in its own tree at 270 x 585.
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
#include "hud/hud.h"
#include "tests/support/temp_folder.h"

namespace zint {

namespace fs = std::filesystem;
using State = Game::State;
constexpr double FRAME = 1.0 / 60;

// A Game in its own tree at 270 x 585, with a fresh user folder.
class HudTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::error_code ec;
    fs::create_directories(_root / "user", ec);
    env::set_override("ZINT_USER_DIR", (_root / "user").string());
    env::set_override("ZINT_STAGE", std::nullopt);
    env::set_override("ZINT_ROOM", std::nullopt);
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
    tree = std::make_unique<SceneTree>();
    tree->set_view_size({270, 585});
    game = tree->root().add_child(std::make_unique<Game>(7));
    hud = game->hud;
  }
  void TearDown() override {
    tree.reset();
    env::clear_overrides();
  }
  void frame(double dt = FRAME, std::vector<InputEvent> events = {}) { tree->frame(dt, events); }
  void frames(int n, double dt = FRAME) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  void tap(Vec2 p) {
    frame(FRAME, {InputEvent::mouse(EventType::MouseDown, p)});
    frame(FRAME, {InputEvent::mouse(EventType::MouseUp, p)});
  }
  Vec2 centre(const Control& c) const { return c.global_rect().center(); }
  void draw() {
    img.resize(270, 585);
    Canvas c(img);
    tree->draw(c);
  }
  // Straight to play through the real flow's calls.
  void play() {
    game->start_run();
    frames(2);
    hud->briefing_start();
    ASSERT_EQ(game->state, State::PLAY);
    frames(70);  // past the run opening
  }

  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  Hud* hud = nullptr;
  Image img;

 private:
  test::TempFolder _folder{"zint-hud"};
  fs::path _root = _folder.path();
};


}  // namespace zint

#pragma once
// A game in its own scene tree for the drawing tests: a fresh user folder,
// the build's package, small stand-in pictures where a test needs them, and
// its layers drawn one at a time into an image of the view's size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/env.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "hud/hud.h"
#include "tests/support/temp_folder.h"

namespace zint::test {

class DrawGameTest : public ::testing::Test {
 public:
  void SetUp() override {
    env::set_override("ZINT_USER_DIR", _root.string());
    env::set_override("ZINT_STAGE", std::nullopt);
    env::set_override("ZINT_ROOM", std::nullopt);
    io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  }
  void TearDown() override {
    tree.reset();
    env::clear_overrides();
  }

  // A game in PLAY (or at the title), its view `w` x `h`.
  Game& start(int w = 240, int h = 520, bool play = true, std::uint64_t seed = 7) {
    tree = std::make_unique<SceneTree>();
    tree->set_view_size({double(w), double(h)});
    game = tree->root().add_child(std::make_unique<Game>(seed));
    game->hud->autostart = false;
    if (play) {
      game->start_run();
      game->begin_run();
    }
    return *game;
  }
  void frame(double dt = 1.0 / 60) { tree->frame(dt, {}); }

  template <class T>
  T& layer(const char* name) {
    for (const auto& c : game->children())
      if (c->name == name) return dynamic_cast<T&>(*c);
    ADD_FAILURE() << "no layer " << name;
    throw std::runtime_error("no layer");
  }
  // One layer drawn alone over `fill`, at the view's size.
  Image draw_layer(const char* name, Color fill = Color{0, 0, 0}) {
    Image img(static_cast<int>(game->view_size.x), static_cast<int>(game->view_size.y));
    img.fill(fill);
    Canvas c(img);
    layer<Node>(name).draw(c);
    return img;
  }

  // A solid w x h picture in one colour.
  static Texture solid(int w, int h, Color c) {
    Image img(w, h);
    img.fill(c);
    return Texture(img);
  }

  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;

 private:
  TempFolder _folder{"zint-draw"};
  std::filesystem::path _root = _folder.path();
};

}  // namespace zint::test

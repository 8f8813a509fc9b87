#include "screen/pixel_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

struct FitCase {
  Vec2 window;
  Vec2 view;
  double scale;
  Vec2 display;
  Vec2 origin;
};

TEST(PixelScreenFit, FitsTheDefaultViewToTheWindow) {
  const FitCase cases[] = {
      {{480, 520}, {480, 520}, 1.0, {480, 520}, {0, 0}},
      {{480, 1040}, {240, 520}, 2.0, {480, 1040}, {0, 0}},
      {{360, 780}, {240, 520}, 1.5, {360, 780}, {0, 0}},
      // 640 / 520 limits: the view is 292.5 wide, floored; the display
      // overflows the window by about one row, centred.
      {{360, 640}, {292, 520}, 360.0 / 292.0, {360, 520 * 360.0 / 292.0}, {0, -1}},
      // Wider than tall: the height stays at the minimum. The display
      // overflows by half a row: moving it up a whole row would bare the
      // bottom row, so it stays at the top.
      {{1920, 1080}, {924, 520}, 1920.0 / 924.0, {1920, 520 * 1920.0 / 924.0}, {0, 0}},
      // Smaller than the minimum view: it still is the minimum, shrunk.
      {{120, 260}, {240, 520}, 0.5, {120, 260}, {0, 0}},
      // Degenerate windows give a 1 x 1 view and never divide by zero.
      {{0, 0}, {1, 1}, 1.0, {1, 1}, {0, 0}},
      {{0, 780}, {1, 1}, 1.0, {1, 1}, {0, 0}},
      {{360, -5}, {1, 1}, 1.0, {1, 1}, {0, 0}},
      {{NAN, 100}, {1, 1}, 1.0, {1, 1}, {0, 0}},
      // A sliver of a window cannot make a view larger than the cap.
      {{16384, 2}, {PixelScreen::MAX_VIEW_SIDE, 520}, 4.0, {16384, 2080}, {0, -1039}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.window.x << "x" << c.window.y);
    PixelScreen s({360, 780}, 1);
    s.fit(c.window);
    EXPECT_EQ(s.view_size(), c.view);
    EXPECT_DOUBLE_EQ(s.scale(), c.scale);
    EXPECT_NEAR(s.display_size().x, c.display.x, 1e-9);
    EXPECT_NEAR(s.display_size().y, c.display.y, 1e-9);
    EXPECT_EQ(s.origin(), c.origin);
    EXPECT_EQ(s.source_size(), c.view);
    EXPECT_EQ(s.target_size(), s.display_size());
  }
}

TEST(PixelScreenFit, DisplayCoversTheWindowOnEveryIntegerSize) {
  // Rounding must never leave an uncovered row or column, nor shrink the
  // view below the minimum, whatever the window.
  PixelScreen s({360, 780}, 1);
  for (int w = 1; w <= 700; w += 7)
    for (int h = 1; h <= 1400; h += 13) {
      s.fit({static_cast<double>(w), static_cast<double>(h)});
      const Vec2 v = s.view_size(), o = s.origin(), d = s.display_size();
      ASSERT_TRUE(v.x >= 240 && v.y >= 520) << w << "x" << h;
      ASSERT_TRUE(v.x == 240 || v.y == 520) << w << "x" << h;
      ASSERT_LE(o.x, 0.0) << w << "x" << h;
      ASSERT_LE(o.y, 0.0) << w << "x" << h;
      ASSERT_GE(o.x + d.x, w - 1e-9) << w << "x" << h;
      ASSERT_GE(o.y + d.y, h - 1e-9) << w << "x" << h;
    }
}

TEST(PixelScreenForward, MapsWindowPixelsToViewPixels) {
  PixelScreen s({360, 640}, 1);
  s.fit({360, 640});  // origin (0, -1), scale 360 / 292
  const double k = 360.0 / 292.0;
  struct Case {
    InputEvent in;
    Vec2 pos, rel;
  };
  InputEvent drag = InputEvent::touch(EventType::TouchDrag, 2, {180, 319});
  drag.rel = {k * 10, -k * 4};
  InputEvent motion = InputEvent::mouse(EventType::MouseMotion, {360, 639}, MouseButton::None);
  motion.rel = {k, k};
  const Case cases[] = {
      {InputEvent::mouse(EventType::MouseDown, {0, -1}), {0, 0}, {0, 0}},
      {InputEvent::mouse(EventType::MouseUp, {k * 100, k * 50 - 1}), {100, 50}, {0, 0}},
      {InputEvent::touch(EventType::TouchDown, 1, {0, 0}), {0, 1 / k}, {0, 0}},
      {drag, {180 / k, 320 / k}, {10, -4}},
      {motion, {292, 640 / k}, {1, 1}},
  };
  for (const Case& c : cases) {
    const InputEvent out = s.forward(c.in);
    EXPECT_EQ(out.type, c.in.type);
    EXPECT_EQ(out.index, c.in.index);
    EXPECT_EQ(out.button, c.in.button);
    EXPECT_NEAR(out.pos.x, c.pos.x, 1e-9);
    EXPECT_NEAR(out.pos.y, c.pos.y, 1e-9);
    EXPECT_NEAR(out.rel.x, c.rel.x, 1e-9);
    EXPECT_NEAR(out.rel.y, c.rel.y, 1e-9);
  }
  // Keys and focus carry no position and pass unchanged.
  const InputEvent key = s.forward(InputEvent::key_down(Key::P, true));
  EXPECT_EQ(key.type, EventType::KeyDown);
  EXPECT_EQ(key.key, Key::P);
  EXPECT_TRUE(key.repeat);
  EXPECT_EQ(s.forward(InputEvent::focus(false)).type, EventType::FocusLost);
}

TEST(PixelScreenMinView, ReadsViewWidthFromTheProgressionTable) {
  struct Case {
    const char* text;
    Vec2 min;
    bool logs;
  };
  const Case cases[] = {
      {R"({"view_width": 270})", {270, 585}, false},
      {R"({"view_width": 240, "other": 1})", {240, 520}, false},
      {R"({"view_width": 300})", {300, 650}, false},
      {R"({"view_width": 361})", {361, 782}, false},  // 782.17 to the nearest
      {R"({"levels": []})", {240, 520}, false},       // no view_width: the default, quietly
      {"", {240, 520}, true},
      {"{broken", {240, 520}, true},
      {"[270]", {240, 520}, true},
      {R"({"view_width": "wide"})", {240, 520}, true},
      {R"({"view_width": 0})", {240, 520}, true},
      {R"({"view_width": -270})", {240, 520}, true},
      {R"({"view_width": 1e12})", {240, 520}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log::forget_once_keys();
    log::Capture cap;
    EXPECT_EQ(PixelScreen::min_view_from_text(c.text), c.min);
    EXPECT_EQ(!cap.text().empty(), c.logs) << cap.text();
  }
}

// A package folder holding only the progression table: the rest of the game
// falls back to its defaults.
class PixelScreenStartUp : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(_dir / "data");
    _old = io::package_dir();
    io::set_package_dir(_dir);
  }
  void TearDown() override { io::set_package_dir(_old); }
  void write_progression(const std::string& text) { _tmp.write("data/progression.json", text); }

  test::TempFolder _tmp{"zint-pixel-screen"};
  std::filesystem::path _dir = _tmp.path(), _old;
};

TEST_F(PixelScreenStartUp, BuildsTheViewThenTheGameInsideIt) {
  write_progression(R"({"view_width": 270})");
  SceneTree tree;
  auto* s = tree.root().add_child(std::make_unique<PixelScreen>(Vec2{540, 1170}, 5));
  EXPECT_EQ(s->min_view(), Vec2(270, 585));
  EXPECT_EQ(s->view_size(), Vec2(270, 585));
  EXPECT_DOUBLE_EQ(s->scale(), 2.0);
  EXPECT_EQ(tree.view_size(), Vec2(270, 585));
  ASSERT_NE(s->sub, nullptr);
  ASSERT_NE(s->game, nullptr);
  EXPECT_EQ(s->game->parent(), s->sub);
  EXPECT_EQ(s->sub->children().back().get(), s->game);
  EXPECT_EQ(s->view_image().width(), 270);
  EXPECT_EQ(s->view_image().height(), 585);

  // A refit resizes the view the tree draws into and tells the tree.
  s->fit({480, 1040});
  EXPECT_EQ(tree.view_size(), Vec2(270, 585));  // 480 / 270 < 1040 / 585: width limits
  s->fit({1170, 585});
  EXPECT_EQ(s->view_size(), Vec2(1170, 585));
  EXPECT_EQ(s->view_image().width(), 1170);
  tree.frame(1.0 / 60.0, {});
  s->render();
  EXPECT_EQ(s->view_image().height(), 585);
}

TEST_F(PixelScreenStartUp, BrokenOrMissingProgressionKeepsTheDefault) {
  const char* const texts[] = {"{not json", nullptr};
  for (const char* text : texts) {
    if (text) {
      write_progression(text);
    } else {
      std::filesystem::remove(_dir / "data" / "progression.json");
    }
    log::Capture cap;
    SceneTree tree;
    auto* s = tree.root().add_child(std::make_unique<PixelScreen>(Vec2{480, 1040}, 5));
    EXPECT_EQ(s->min_view(), Vec2(240, 520));
    EXPECT_EQ(s->view_size(), Vec2(240, 520));
    EXPECT_TRUE(cap.contains("the view keeps its smallest size")) << cap.text();
  }
}

TEST_F(PixelScreenStartUp, ZeroSizedWindowStartsWithAOnePixelView) {
  SceneTree tree;
  auto* s = tree.root().add_child(std::make_unique<PixelScreen>(Vec2{0, 0}, 5));
  EXPECT_EQ(tree.view_size(), Vec2(1, 1));
  tree.frame(1.0 / 60.0, {});
  s->render();
  EXPECT_EQ(s->view_image().width(), 1);
  s->fit({360, 780});
  EXPECT_EQ(tree.view_size(), Vec2(240, 520));
}

// Sits above the game in the view: sees each event first (and lets it pass)
// and marks one pixel when drawn.
class Probe : public Node {
 public:
  Probe() : Node("probe") {}
  bool input(const InputEvent& e) override {
    seen.push_back(e);
    return false;
  }
  void draw(Canvas& c) override { c.fill_rect({3, 4, 1, 1}, Color{255, 0, 0, 255}); }
  std::vector<InputEvent> seen;
};

TEST_F(PixelScreenStartUp, StepForwardsEachEventWithTheFitItWasPushedUnder) {
  SceneTree tree;
  auto* s = tree.root().add_child(std::make_unique<PixelScreen>(Vec2{360, 780}, 5));
  auto* probe = s->sub->add_child(std::make_unique<Probe>());
  // The same view point under two fits: scale 1.5, then scale 2.
  s->push_event(InputEvent::mouse(EventType::MouseDown, {180, 390}));
  s->fit({480, 1040});
  s->push_event(InputEvent::mouse(EventType::MouseUp, {240, 520}));
  s->push_event(InputEvent::key_down(Key::W));
  EXPECT_TRUE(probe->seen.empty());  // nothing reaches the tree before the step

  s->step(1.0 / 60.0, false);
  ASSERT_EQ(probe->seen.size(), 3u);
  EXPECT_EQ(probe->seen[0].pos, Vec2(120, 260));
  EXPECT_EQ(probe->seen[1].pos, Vec2(120, 260));
  EXPECT_EQ(probe->seen[2].key, Key::W);
  EXPECT_TRUE(tree.keys().held(Key::W));
  EXPECT_EQ(tree.frame_count(), 1u);
  EXPECT_EQ(s->view_image().color_at(3, 4).a, 0);  // not drawn

  s->step(1.0 / 60.0);
  EXPECT_EQ(probe->seen.size(), 3u);  // the queue was emptied by the first step
  EXPECT_EQ(s->view_image().color_at(3, 4), (Color{255, 0, 0, 255}));
}

TEST_F(PixelScreenStartUp, ReportsTheRunWithoutTheHostReachingIntoTheGame) {
  SceneTree tree;
  auto* s = tree.root().add_child(std::make_unique<PixelScreen>(Vec2{360, 780}, 5));
  EXPECT_EQ(s->run_state(), "TITLE");
  EXPECT_EQ(s->run_stage(), s->game->stage.id);
  EXPECT_EQ(s->run_checksum(), s->game->checksum());
  s->game->elapsed = 2.5;
  EXPECT_EQ(s->run_elapsed(), 2.5);
  s->push_event(InputEvent::key_down(Key::Left));
  s->step(1.0 / 60.0, false);
  EXPECT_EQ(s->run_move_input(), Vec2(-1, 0));
  // Before start-up there is no game to report on.
  PixelScreen loose({360, 780}, 5);
  EXPECT_EQ(loose.run_state(), "");
  EXPECT_EQ(loose.run_checksum(), 0u);
  EXPECT_EQ(loose.run_move_input(), Vec2());
}

}  // namespace
}  // namespace zint

// The words of icon-only buttons, on a clock the test steps by hand: the
// pointer resting on a button, a touch holding it, leaving, hiding.
#include "engine/ui/tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/scene/scene_tree.h"

namespace zint {
namespace {

constexpr double STEP = 0.05;
constexpr Color BOX{10, 20, 30};

struct TooltipTest : ::testing::Test {
  TooltipTest() {
    font = BitmapFont::parse(
        "zintfont 1\nsize 5\nline 6\nbaseline 5\nglyph 32 2 sp\nend\nglyph 65 4 A\n###\n###\nend\n", "t");
    theme.font = &font;
    theme.font_size = 5;
    tree.set_view_size({100, 200});
    root = tree.root().add_child(std::make_unique<UiRoot>());
    root->theme = &theme;
    auto b = std::make_unique<Button>();
    b->tooltip = "AA";
    b->on_pressed = [this] { ++presses; };
    b->set_rect({40, 100, 20, 20});
    button = root->add_child(std::move(b));
    auto t = std::make_unique<Tooltip>();
    t->box.fill = BOX;
    t->box.border_width = 0;
    tip = root->add_child(std::move(t));
  }
  // Runs frames of STEP seconds, the events in the first.
  void run(double seconds, std::vector<InputEvent> events = {}) {
    for (int i = 0; i < static_cast<int>(seconds / STEP + 0.5); ++i) {
      tree.frame(STEP, events);
      events.clear();
    }
    img.resize(100, 200);
    Canvas c(img);
    tree.draw(c);
  }
  static InputEvent mouse(EventType t, Vec2 p) { return InputEvent::mouse(t, p); }
  static InputEvent touch(EventType t, Vec2 p) { return InputEvent::touch(t, 0, p); }
  bool box_drawn() const {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 100; ++x)
        if (img.color_at(x, y) == BOX) return true;
    return false;
  }

  BitmapFont font;
  Theme theme;
  SceneTree tree;
  UiRoot* root = nullptr;
  Button* button = nullptr;
  Tooltip* tip = nullptr;
  Image img;
  int presses = 0;
};

TEST_F(TooltipTest, ThePointerRestingHalfASecondShowsTheWordsAboveTheButton) {
  run(0.4, {mouse(EventType::MouseMotion, {50, 110})});
  EXPECT_EQ(tip->shown(), nullptr);
  EXPECT_FALSE(box_drawn());
  run(0.1);
  EXPECT_EQ(tip->shown(), button);
  ASSERT_TRUE(box_drawn());
  // The box ends `gap` px above the button and is centred on it.
  const Rect r = tip->place(button->global_rect(), {100, 200}, {8, 6});
  EXPECT_EQ(r.y + r.h + tip->gap, 100);
  const int mid = static_cast<int>(r.x + r.w / 2);
  EXPECT_EQ(img.color_at(mid, static_cast<int>(r.y)), BOX);
  EXPECT_NE(img.color_at(mid, static_cast<int>(r.y + r.h)), BOX);
  EXPECT_NE(img.color_at(mid, static_cast<int>(r.y - 1)), BOX);
  // Leaving hides it; coming back starts the wait again.
  run(STEP, {mouse(EventType::MouseMotion, {5, 5})});
  EXPECT_EQ(tip->shown(), nullptr);
  run(0.3, {mouse(EventType::MouseMotion, {50, 110})});
  EXPECT_EQ(tip->shown(), nullptr);
  // A click while shown still presses.
  run(0.2);
  ASSERT_EQ(tip->shown(), button);
  run(STEP, {mouse(EventType::MouseDown, {50, 110})});
  run(STEP, {mouse(EventType::MouseUp, {50, 110})});
  EXPECT_EQ(presses, 1);
}

TEST_F(TooltipTest, AHeldTouchShowsTheWordsAndItsReleaseOnlyAsked) {
  run(STEP, {touch(EventType::TouchDown, {50, 110})});
  run(0.5);
  EXPECT_EQ(tip->shown(), button);
  run(STEP, {touch(EventType::TouchUp, {50, 110})});
  EXPECT_EQ(presses, 0);  // the hold asked what it does
  EXPECT_EQ(tip->shown(), nullptr);
  // A quick tap presses and shows nothing.
  run(STEP, {touch(EventType::TouchDown, {50, 110})});
  run(0.2);
  EXPECT_EQ(tip->shown(), nullptr);
  run(STEP, {touch(EventType::TouchUp, {50, 110})});
  EXPECT_EQ(presses, 1);
}

TEST_F(TooltipTest, AHiddenButtonShowsNothingAndWaitsAgainWhenShown) {
  run(0.6, {mouse(EventType::MouseMotion, {50, 110})});
  ASSERT_EQ(tip->shown(), button);
  button->set_visible(false);
  run(STEP);
  EXPECT_EQ(tip->shown(), nullptr);
  button->set_visible(true);
  run(STEP);
  EXPECT_EQ(tip->shown(), nullptr);  // the pointer still rests there: the wait starts over
  run(0.5);
  EXPECT_EQ(tip->shown(), button);
}

TEST_F(TooltipTest, AButtonWithoutWordsNeverShowsABox) {
  button->tooltip.clear();
  run(1.0, {mouse(EventType::MouseMotion, {50, 110})});
  EXPECT_EQ(tip->shown(), nullptr);
  EXPECT_FALSE(box_drawn());
}

TEST_F(TooltipTest, TheBoxGoesBelowWithoutRoomAboveAndStaysInTheView) {
  struct Case {
    Rect button;
    Rect want;
  };
  // Words 8 x 6 px: a box 16 x 12 with the default margins.
  const Case cases[] = {
      {{40, 100, 20, 20}, {42, 85, 16, 12}},  // above, centred
      {{40, 5, 20, 20}, {42, 28, 16, 12}},    // no room above: below
      {{-6, 100, 10, 10}, {0, 85, 16, 12}},   // at the left edge
      {{95, 100, 10, 10}, {84, 85, 16, 12}},  // at the right edge
  };
  for (const Case& c : cases) {
    const Rect r = tip->place(c.button, {100, 200}, {8, 6});
    EXPECT_EQ(r.x, c.want.x) << c.button.x << "," << c.button.y;
    EXPECT_EQ(r.y, c.want.y) << c.button.x << "," << c.button.y;
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

}  // namespace
}  // namespace zint

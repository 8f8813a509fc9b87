/*
 * Checks how a press and a release together decide a tap. Targets are added as rectangles in
 * drawing order, events go through pointer along with the panel's rectangle, and the result of the
 * release is what gets compared.
 */
#include "engine/ui/tap_targets.h"

#include <gtest/gtest.h>

namespace zint {
namespace {

InputEvent press(Vec2 p) { return InputEvent::mouse(EventType::MouseDown, p); }
InputEvent release(Vec2 p) { return InputEvent::mouse(EventType::MouseUp, p); }

TEST(TapTargets, PressAndReleaseDecide) {
  const Rect panel{50, 50, 100, 100};
  struct Case {
    const char* name;
    Vec2 down, up;
    TapTargets::Kind kind;
    const char* id;
  };
  const Case cases[] = {
      {"on the button", {60, 60}, {65, 62}, TapTargets::Kind::Tap, "ok"},
      {"off the button after a press on it", {60, 60}, {120, 120}, TapTargets::Kind::None, ""},
      {"outside the panel", {10, 10}, {12, 12}, TapTargets::Kind::Outside, ""},
      {"inside the panel on nothing", {120, 120}, {121, 121}, TapTargets::Kind::None, ""},
      {"pressed outside, released on the button", {10, 10}, {60, 60}, TapTargets::Kind::None, ""},
      {"the target drawn on top wins", {85, 85}, {85, 85}, TapTargets::Kind::Tap, "top"},
  };
  // Each case gets fresh targets, so no press carries over. The point (85, 85) lies in both
  // "under" (80 to 100) and "top" (82 to 92), and the one added later wins.
  for (const Case& c : cases) {
    TapTargets t;
    t.add("ok", {55, 55, 40, 20});
    t.add("under", {80, 80, 20, 20});
    t.add("top", {82, 82, 10, 10});
    t.pointer(press(c.down), panel);
    const auto out = t.pointer(release(c.up), panel);
    EXPECT_EQ(out.kind, c.kind) << c.name;
    EXPECT_EQ(out.id, c.id) << c.name;
    EXPECT_EQ(t.down(), "") << c.name;
  }
}

TEST(TapTargets, OnlyTheLeftButtonAndTouchesTap) {
  TapTargets t;
  t.add("ok", {0, 0, 10, 10});
  t.pointer(InputEvent::mouse(EventType::MouseDown, {5, 5}, MouseButton::Right), {});
  EXPECT_EQ(t.pointer(InputEvent::mouse(EventType::MouseUp, {5, 5}, MouseButton::Right), {}).kind,
            TapTargets::Kind::None);
  // The panel is empty here, yet the tap counts: a hit on a target does not depend on the panel.
  t.pointer(InputEvent::touch(EventType::TouchDown, 0, {5, 5}), {});
  EXPECT_EQ(t.pointer(InputEvent::touch(EventType::TouchUp, 0, {5, 5}), {}).id, "ok");
  // Motion with no button held is enough to set the hover.
  t.pointer(InputEvent::mouse(EventType::MouseMotion, {5, 5}, MouseButton::None), {});
  EXPECT_EQ(t.hover(), "ok");
}

}  // namespace
}  // namespace zint

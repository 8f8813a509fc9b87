/*
 * Checks the browser side of input and start options with plain values, so no browser is needed.
 * key_from_code maps key code names, WebInput turns mouse, touch and focus calls into game events,
 * and parse_web_options reads name and value pairs. Positions arrive in page units along with a
 * pixel ratio and leave as canvas pixels. WebInput keeps the held fingers and their last positions
 * between calls, so the order of calls within a test matters.
 */
#include "platform/web/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/web/web_options.h"

namespace zint::web {
namespace {

using Phase = WebInput::Phase;

// Codes name a place on the keyboard, not the letter a layout puts there. The match is exact:
// "Keya" and "KeyAB" start like a letter's code but give Unknown.
TEST(WebKeys, CodesMapToTheSamePhysicalKeysAsTheDesktop) {
  struct Case {
    const char* code;
    Key key;
  };
  const Case cases[] = {
      {"KeyA", Key::A},
      {"KeyW", Key::W},
      {"KeyZ", Key::Z},
      {"Digit0", Key::Num0},
      {"Digit1", Key::Num1},
      {"Digit9", Key::Num9},
      {"Escape", Key::Escape},
      {"Enter", Key::Enter},
      {"NumpadEnter", Key::Enter},
      {"Space", Key::Space},
      {"Backspace", Key::Backspace},
      {"Tab", Key::Tab},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      // Not read by the game, or not a code at all.
      {"Numpad1", Key::Unknown},
      {"ShiftLeft", Key::Unknown},
      {"Key", Key::Unknown},
      {"Keya", Key::Unknown},
      {"KeyAB", Key::Unknown},
      {"Digit", Key::Unknown},
      {"", Key::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(key_from_code(c.code), c.key) << c.code;
}

TEST(WebInput, MousePositionsAreCanvasPixels) {
  WebInput in;
  // Button numbers are the browser's: 0 is left, 2 is right. With a ratio of 2, (100, 50) becomes
  // (200, 100), and the delta of a move is scaled in the same way.
  const auto down = in.mouse(Phase::Down, 0, {100, 50}, {}, 2.0);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, EventType::MouseDown);
  EXPECT_EQ(down->button, MouseButton::Left);
  EXPECT_EQ(down->pos, Vec2(200, 100));
  const auto move = in.mouse(Phase::Move, 0, {101, 52}, {1, 2}, 2.0);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->type, EventType::MouseMotion);
  EXPECT_EQ(move->rel, Vec2(2, 4));
  const auto up = in.mouse(Phase::Up, 2, {10, 10}, {}, 1.0);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->button, MouseButton::Right);
  EXPECT_FALSE(in.mouse(Phase::Down, 3, {1, 1}, {}, 1.0));  // the back button
  // A broken ratio counts as 1, never as a NaN position.
  EXPECT_EQ(in.mouse(Phase::Down, 0, {7, 8}, {}, 0.0)->pos, Vec2(7, 8));
  // NaN needs its own row, because every ordered comparison with it is false and a test such as
  // "ratio <= 0" would let it through.
  EXPECT_EQ(in.mouse(Phase::Down, 0, {7, 8}, {}, NAN)->pos, Vec2(7, 8));
}

TEST(WebInput, FingersGetSmallIndicesThatOutliveOtherFingers) {
  WebInput in;
  EXPECT_EQ(in.touch(Phase::Down, 501, {10, 10}, 1.0)->index, 0);
  EXPECT_EQ(in.touch(Phase::Down, 777, {20, 20}, 1.0)->index, 1);
  const auto drag = in.touch(Phase::Move, 777, {25, 18}, 1.0);
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->type, EventType::TouchDrag);
  EXPECT_EQ(drag->index, 1);
  // The call passes no delta; it is worked out from the finger's last position: (25 - 20, 18 -
  // 20).
  EXPECT_EQ(drag->rel, Vec2(5, -2));
  const auto up = in.touch(Phase::Up, 501, {11, 11}, 1.0);
  EXPECT_EQ(up->type, EventType::TouchUp);
  EXPECT_EQ(up->index, 0);
  EXPECT_EQ(in.touch(Phase::Down, 900, {1, 1}, 1.0)->index, 0);  // the freed slot
  // Finger 777 keeps index 1 although 0 was freed and taken again. A held finger must not change
  // its index in the middle of a drag.
  EXPECT_EQ(in.touch(Phase::Move, 777, {30, 18}, 1.0)->index, 1);
  // A finger never seen going down (it went down before the page loaded).
  EXPECT_FALSE(in.touch(Phase::Move, 12, {1, 1}, 1.0));
  EXPECT_FALSE(in.touch(Phase::Up, 12, {1, 1}, 1.0));
  EXPECT_EQ(in.fingers_held(), 2);
}

TEST(WebInput, TenFingersAtMostAndFocusLossForgetsThem) {
  WebInput in;
  for (long id = 0; id < WebInput::MAX_FINGERS; ++id) ASSERT_TRUE(in.touch(Phase::Down, id, {1, 1}, 1.0));
  // With all the places taken a new finger is dropped; it does not push out one that is held.
  EXPECT_FALSE(in.touch(Phase::Down, 99, {1, 1}, 1.0));
  const InputEvent lost = in.focus(false);
  EXPECT_EQ(lost.type, EventType::FocusLost);
  EXPECT_EQ(in.fingers_held(), 0);
  // Lifts that arrive after the focus came back belong to no one.
  EXPECT_EQ(in.focus(true).type, EventType::FocusGained);
  EXPECT_FALSE(in.touch(Phase::Up, 3, {1, 1}, 1.0));
  // The finger refused above gets in now, at index 0, which shows that losing focus freed the
  // places.
  EXPECT_EQ(in.touch(Phase::Down, 99, {1, 1}, 1.0)->index, 0);
}

// 42 is the seed passed in as the default, so a row that expects it shows that the argument was
// not taken. A bad value is logged and the default stays.
TEST(WebOptions, TheQueryPicksTheSeedAndTheStepping) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t seed;
    bool manual;
    bool logs;
  };
  // The number has to fill the whole value: "1e3" is not read as 1. The largest 64-bit number is
  // still accepted, the next one is not.
  const Case cases[] = {
      {{}, 42, false, false},
      {{"--seed", "1"}, 1, false, false},
      {{"--seed", "18446744073709551615"}, UINT64_MAX, false, false},
      {{"--seed", "18446744073709551616"}, 42, false, true},  // past 64 bits
      {{"--seed", "-1"}, 42, false, true},
      {{"--seed", "1e3"}, 42, false, true},
      {{"--seed", ""}, 42, false, true},
      {{"--test-step", "manual", "--seed", "7"}, 7, true, false},
      {{"--test-step", "fast"}, 42, false, true},
      {{"--volume", "11"}, 42, false, true},
      {{"--seed"}, 42, false, false},  // a name without its value is dropped
  };
  for (const Case& c : cases) {
    // Made anew for each row, so that one row's log text does not count for the next. A good row
    // has to stay silent.
    log::Capture cap;
    const WebOptions o = parse_web_options(c.args, 42);
    EXPECT_EQ(o.seed, c.seed) << cap.text();
    EXPECT_EQ(o.manual_steps, c.manual);
    EXPECT_EQ(!cap.text().empty(), c.logs) << cap.text();
  }
}

}  // namespace
}  // namespace zint::web

/*
 * Checks the text form of input events in both directions: parse_script turns lines of a frame
 * number, an event name and arguments into timed events, and format_event turns one event back
 * into such a line. The tests read the parse result, which holds either the events or an error
 * with its line number. Tables of cases run through one loop, with SCOPED_TRACE showing the row
 * that failed. The tests share no state, so their order does not matter.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

namespace zint::headless {
namespace {

// Each row is a whole script of one line with no newline at its end, so an unterminated last line
// has to count too. Fields a kind does not use are expected at their defaults, such as
// Key::Unknown for pointers.
TEST(Script, ReadsEachKindOfEvent) {
  struct Case {
    const char* line;
    EventType type;
    Key key;
    MouseButton button;
    int index;
    Vec2 pos;
  };
  const Case cases[] = {
      {"30 key_down D", EventType::KeyDown, Key::D, MouseButton::None, 0, {}},
      {"90 key_up escape", EventType::KeyUp, Key::Escape, MouseButton::None, 0, {}},
      {"5 key_down 1", EventType::KeyDown, Key::Num1, MouseButton::None, 0, {}},
      {"20 mouse_down left 50 60", EventType::MouseDown, Key::Unknown, MouseButton::Left, 0, {50, 60}},
      {"21 mouse_up right 50.5 -3", EventType::MouseUp, Key::Unknown, MouseButton::Right, 0, {50.5, -3}},
      {"22 mouse_move 7 8", EventType::MouseMotion, Key::Unknown, MouseButton::None, 0, {7, 8}},
      {"10 touch_down 0 120 400", EventType::TouchDown, Key::Unknown, MouseButton::None, 0, {120, 400}},
      {"12 touch_drag 3 140 400", EventType::TouchDrag, Key::Unknown, MouseButton::None, 3, {140, 400}},
      {"14 touch_up 0 140 400", EventType::TouchUp, Key::Unknown, MouseButton::None, 0, {140, 400}},
      {"40 focus_lost", EventType::FocusLost, Key::Unknown, MouseButton::None, 0, {}},
      {"41 focus_gained   # back", EventType::FocusGained, Key::Unknown, MouseButton::None, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ScriptParse p = parse_script(c.line);
    // ASSERT rather than EXPECT: after a failed parse there would be no events[0] to look at.
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.events.size(), 1u);
    const InputEvent& e = p.events[0].event;
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.key, c.key);
    // The button is compared for presses and releases alone; in the other rows None is just a
    // filler.
    if (c.type == EventType::MouseDown || c.type == EventType::MouseUp) {
      EXPECT_EQ(e.button, c.button);
    }
    EXPECT_EQ(e.index, c.index);
    EXPECT_EQ(e.pos, c.pos);
  }
}

TEST(Script, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  std::string many;
  // The <= writes one line more than the limit, so the last line is the first one over it and is
  // the line the error has to name.
  for (int i = 0; i <= MAX_SCRIPT_LINES; ++i) many += "1 focus_lost\n";
  const std::string wide = "# " + std::string(MAX_SCRIPT_BYTES, 'x') + "\n1 focus_lost\n";
  const Case cases[] = {
      {many.c_str(), MAX_SCRIPT_LINES + 1, "more than 250000 lines"},
      {wide.c_str(), 1, "runs past 16 MiB"},
      {"1000001 key_down d\n", 1, "bad frame"},
      {"30 key_down D\n30 key_down NOPE\n", 2, "unknown key"},
      {"# comment\n\n0 key_down D\n", 3, "bad frame"},
      {"-4 focus_lost\n", 1, "bad frame"},
      {"x key_down D\n", 1, "bad frame"},
      {"10 jump\n", 1, "unknown event"},
      {"10\n", 1, "expected"},
      {"10 key_down\n", 1, "takes one key"},
      {"10 mouse_down wheel 1 2\n", 1, "unknown mouse button"},
      {"10 mouse_down left 1\n", 1, "takes a button"},
      {"10 touch_down 12 1 2\n", 1, "bad finger"},
      {"10 touch_down 0 1 nan\n", 1, "bad position"},
      {"10 touch_drag 0 1e300 2\n", 1, "bad position"},
      {"10 focus_lost now\n", 1, "no arguments"},
      {"1 key_down d\r\n2 key_up d\r\n3 mouse_move 1 2 3\r\n", 3, "takes a position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScriptParse p = parse_script(c.text);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error_line, c.line);
    // Part of the message is enough, so the rest of its wording may change.
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    // An error leaves no events at all, not even from good lines before it, as in the row whose
    // first key_down D is sound.
    EXPECT_TRUE(p.events.empty());
  }
}

// The sort by frame has to be stable. Frames 9, 3, 9, 3 come out as 3, 3, 9, 9, and within each
// frame the press stays ahead of its release; swapped, a key would seem to stay down.
TEST(Script, OrdersByFrameKeepingLineOrderWithinAFrame) {
  const ScriptParse p = parse_script("9 key_down a\n3 key_down b\n9 key_up a\n3 key_up b\n");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.events.size(), 4u);
  EXPECT_EQ(p.events[0].frame, 3);
  EXPECT_EQ(p.events[0].event.type, EventType::KeyDown);
  EXPECT_EQ(p.events[1].event.type, EventType::KeyUp);
  EXPECT_EQ(p.events[2].event.key, Key::A);
  EXPECT_EQ(p.events[2].event.type, EventType::KeyDown);
  EXPECT_EQ(p.events[3].event.type, EventType::KeyUp);
}

// A delta is the new position minus the last one of the same pointer. Finger 0 goes from (100,
// 100) to (130, 90), giving (30, -10), while finger 1's moves in between do not disturb it.
TEST(Script, MotionCarriesItsDeltaPerPointer) {
  const ScriptParse p = parse_script(
      "1 touch_down 0 100 100\n"
      "1 touch_down 1 10 10\n"
      "2 touch_drag 0 130 90\n"
      "2 touch_drag 1 12 10\n"
      "3 mouse_move 5 5\n"
      "4 mouse_move 8 1\n"
      "5 touch_drag 2 50 50\n");  // a finger never pressed: no delta to give
  ASSERT_TRUE(p.ok()) << p.error;
  // Events 0 and 1 are the two presses, so the first drag is event 2.
  EXPECT_EQ(p.events[2].event.rel, Vec2(30, -10));
  EXPECT_EQ(p.events[3].event.rel, Vec2(2, 0));
  // The first mouse position has nothing before it, so its delta is zero; the next one gives (8 -
  // 5, 1 - 5).
  EXPECT_EQ(p.events[4].event.rel, Vec2(0, 0));
  EXPECT_EQ(p.events[5].event.rel, Vec2(3, -4));
  EXPECT_EQ(p.events[6].event.rel, Vec2(0, 0));
}

// Positions such as 0.1 and 0.3333333333333333 are compared exactly, so format_event must write
// enough digits to get the same number back.
TEST(Script, FormattedEventsReadBackTheSame) {
  const ScriptParse p = parse_script(
      "1 key_down w\n2 mouse_down middle 0.1 2.25\n3 mouse_up left 1 2\n4 mouse_move 0.3333333333333333 9\n"
      "5 touch_down 2 1 2\n6 touch_drag 2 3 4\n7 touch_up 2 3 4\n8 focus_lost\n9 focus_gained\n10 key_up "
      "w\n");
  ASSERT_TRUE(p.ok());
  std::string again;
  // format_event gives a line without its newline; the parser needs one between events.
  for (const auto& e : p.events) again += format_event(e) + "\n";
  const ScriptParse q = parse_script(again);
  ASSERT_TRUE(q.ok()) << q.error;
  ASSERT_EQ(q.events.size(), p.events.size());
  for (std::size_t i = 0; i < p.events.size(); ++i) {
    SCOPED_TRACE(again);
    EXPECT_EQ(q.events[i].frame, p.events[i].frame);
    EXPECT_EQ(q.events[i].event.type, p.events[i].event.type);
    EXPECT_EQ(q.events[i].event.key, p.events[i].event.key);
    EXPECT_EQ(q.events[i].event.button, p.events[i].event.button);
    EXPECT_EQ(q.events[i].event.index, p.events[i].event.index);
    EXPECT_EQ(q.events[i].event.pos, p.events[i].event.pos);
    // The delta is not an argument of any script line. It matches because the second parse works
    // it out again from the same positions in the same order.
    EXPECT_EQ(q.events[i].event.rel, p.events[i].event.rel);
  }
}

}  // namespace
}  // namespace zint::headless

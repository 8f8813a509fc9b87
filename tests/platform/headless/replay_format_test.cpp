/*
 * Writes a sample replay as text, reads it back field by field, then breaks the text in one place
 * at a time and checks the line and reason the reader gives. The sample comes to 15 lines: the
 * header, seed, window, two env lines, stage, two steps, four inputs, two checks and the end. The
 * line numbers expected of broken files rest on that layout, so changing sample() shifts them.
 */
#include <gtest/gtest.h>

#include "platform/headless/replay.h"

namespace zint::headless {
namespace {

Replay sample() {
  Replay r;
  r.seed = 7;
  r.window_w = 300;
  r.window_h = 650;
  r.env_stage = "crypt_two";
  r.env_room = std::nullopt;
  r.stage = "crypt_two";
  // add_step joins frames of equal length into runs, so these 200 calls leave two entries: 150
  // frames from frame 1 and 50 frames from frame 151.
  for (int f = 1; f <= 200; ++f) r.add_step(f, f <= 150 ? 1.0 / 60.0 : 0.05);
  r.events =
      parse_script("3 key_down d\n9 touch_down 0 10.5 20\n10 touch_drag 0 11 20\n50 key_up d\n").events;
  // The last check must sit on the end frame; the reader refuses a replay without one there.
  r.checks = {{120, 0x0123456789abcdefULL}, {200, 0xfedcba9876543210ULL}};
  r.end_frame = 200;
  return r;
}

TEST(ReplayFormat, RoundTripsEveryField) {
  const Replay r = sample();
  const std::string text = write_replay(r);
  EXPECT_EQ(text.rfind("zint-replay 1\n", 0), 0u);
  const ReplayRead rr = read_replay(text);
  ASSERT_TRUE(rr.ok()) << rr.error_line << ": " << rr.error;
  const Replay& q = rr.replay;
  EXPECT_EQ(q.seed, 7u);
  EXPECT_EQ(q.window_w, 300);
  EXPECT_EQ(q.window_h, 650);
  EXPECT_EQ(q.env_stage, std::optional<std::string>("crypt_two"));
  EXPECT_FALSE(q.env_room.has_value());
  EXPECT_EQ(q.stage, "crypt_two");
  ASSERT_EQ(q.steps.size(), 2u);
  EXPECT_EQ(q.step_of(150), 1.0 / 60.0);  // exact: the step reads back bit for bit
  EXPECT_EQ(q.step_of(151), 0.05);
  ASSERT_EQ(q.events.size(), 4u);
  // The drag's movement is taken from the touch before it: 11 - 10.5 = 0.5, which a double holds
  // exactly.
  EXPECT_EQ(q.events[2].event.rel, Vec2(0.5, 0));
  EXPECT_EQ(q.events[1].event.pos, Vec2(10.5, 20));
  ASSERT_EQ(q.checks.size(), 2u);
  EXPECT_EQ(q.checks[0].sum, 0x0123456789abcdefULL);
  EXPECT_EQ(q.checks[1].frame, 200);
  EXPECT_EQ(q.end_frame, 200);
  EXPECT_EQ(write_replay(q), text);
}

TEST(ReplayFormat, KeepsAnEmptyEnvironmentValueApartFromUnset) {
  Replay r = sample();
  r.env_room = "";
  const ReplayRead rr = read_replay(write_replay(r));
  ASSERT_TRUE(rr.ok()) << rr.error;
  EXPECT_EQ(rr.replay.env_room, std::optional<std::string>(""));
  EXPECT_FALSE(env_value_fits(" padded"));
  EXPECT_FALSE(env_value_fits("two\nlines"));
  EXPECT_TRUE(env_value_fits("crypt"));
}

// Each broken file is refused with the line at fault, never half read.
TEST(ReplayFormat, RefusesBrokenFiles) {
  const std::string good = write_replay(sample());
  // Changes the first match only. A pattern that is no longer in the text fails the test here, so
  // a case cannot quietly run on the unbroken file.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    std::string text;
    int line;  // 0: any line
    const char* says;
  };
  std::string many_inputs;
  for (int i = 0; i < MAX_SCRIPT_LINES; ++i) many_inputs += "input 3 key_down d\n";
  // Runs of steps must follow on without a gap: the first ends at frame 150, so one starting at
  // 152 is refused.
  const Case cases[] = {
      {replace("end 200", "end 10000000"), 15, "end frame 10000000 is past the longest replay"},
      {replace("steps 151 50 0.05", "steps 151 10000000 0.05"), 8, "steps run past the longest replay"},
      {replace("input 3 key_down d\n", many_inputs), MAX_SCRIPT_LINES + 1, "more than 250000 lines"},
      {"", 0, "empty"},
      {"hello\n", 1, "not a replay"},
      {replace("zint-replay 1", "zint-replay 2"), 1, "version 2"},
      {replace("seed 7", "seed -7"), 2, "bad seed"},
      {replace("window 300 650", "window 0 650"), 3, "bad window"},
      {replace("env ZINT_ROOM unset", "env HOME unset"), 5, "unknown environment"},
      {replace("steps 151 50 0.05", "steps 152 49 0.05"), 8, "expected 151"},
      {replace("steps 151 50 0.05", "steps 151 50 -1"), 8, "bad steps"},
      {replace("input 3 key_down d", "input 3 key_down nope"), 9, "unknown key"},
      {replace("input 50 key_up d", "input 2 key_up d"), 12, "out of frame order"},
      {replace("check 120 0123456789abcdef", "check 120 0123"), 13, "bad check"},
      {replace("end 200\n", ""), 0, "cut short"},
      {replace("end 200", "end 199"), 0, "steps cover 200"},
      {good + "seed 3\n", 16, "after the end"},
      {replace("stage crypt_two", "level 3"), 6, "unknown record"},
      {replace("check 200 fedcba9876543210\n", ""), 0, "no check at the end frame 200"},
      {replace("check 120 0123456789abcdef\ncheck 200 fedcba9876543210\n", ""), 0, "no check at the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReplayRead rr = read_replay(c.text);
    EXPECT_FALSE(rr.ok());
    if (c.line) {
      EXPECT_EQ(rr.error_line, c.line);
    }
    EXPECT_NE(rr.error.find(c.says), std::string::npos) << rr.error;
    EXPECT_TRUE(rr.replay.events.empty());
  }
}

}  // namespace
}  // namespace zint::headless

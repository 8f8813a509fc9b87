/*
 * Turns lists of arguments into Options and checks the values, the defaults and the refusals. Each
 * list goes through parse_options, and ok() decides which half of the result counts: the options
 * on success, the error text on failure. The number of frames to run is worked out afterwards from
 * several options together.
 */
#include "platform/headless/options.h"

#include <gtest/gtest.h>

namespace zint::headless {
namespace {

TEST(Options, ReadsAFullCommandLine) {
  const OptionsParse p =
      parse_options({"--seed", "42", "--frames", "60,1,60", "--out", "shots", "--script", "s.txt", "--window",
                     "480x1040", "--step", "0.02", "--record", "r.replay", "--summary"});
  ASSERT_TRUE(p.ok()) << p.error;
  const Options& o = p.options;
  EXPECT_EQ(o.seed, 42u);
  // The list comes back sorted and without repeats, so 60,1,60 becomes 1, 60, and its last entry
  // sets the length of the run.
  EXPECT_EQ(o.frames, (std::vector<int>{1, 60}));
  EXPECT_EQ(o.out_dir, "shots");
  EXPECT_EQ(o.script->string(), "s.txt");
  EXPECT_EQ(o.record->string(), "r.replay");
  EXPECT_EQ(o.window_w, 480);
  EXPECT_EQ(o.window_h, 1040);
  EXPECT_DOUBLE_EQ(o.step, 0.02);
  EXPECT_TRUE(o.summary);
  EXPECT_EQ(o.frames_to_run(), 60);
}

TEST(Options, FrameCountDefaults) {
  struct Case {
    std::vector<std::string> args;
    int frames;
  };
  // --max-frames decides when it is given, so 1,30 with 90 runs 90 frames. Without it the highest
  // listed frame counts, then the autopilot's own length, and 180 when nothing is said.
  const Case cases[] = {
      {{}, 180},
      {{"--frames", "1,300"}, 300},
      {{"--frames", "1,30", "--max-frames", "90"}, 90},
      {{"--max-frames", "5"}, 5},
      {{"--autopilot", "careful"}, AUTOPILOT_FRAMES},
      {{"--autopilot", "careless", "--max-frames", "600"}, 600},
  };
  for (const Case& c : cases) {
    const OptionsParse p = parse_options(c.args);
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.frames_to_run(), c.frames);
    EXPECT_EQ(p.options.window_w, c.args.empty() ? 360 : p.options.window_w);
  }
}

TEST(Options, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Several values would slip past a loose number parser: 12x reads as 12 if it stops at the first
  // bad character, and inf is above zero yet no usable step. Frame 100 with a stop at 50 would
  // never be reached.
  const Case cases[] = {
      {{"--seed"}, "needs a value"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "12x"}, "--seed"},
      {{"--frames", "0,5"}, "bad frame '0'"},
      {{"--frames", "5,,6"}, "bad frame ''"},
      {{"--window", "360"}, "--window"},
      {{"--window", "0x780"}, "--window"},
      {{"--window", "99999x780"}, "--window"},
      {{"--max-frames", "0"}, "--max-frames"},
      // a run past the longest replay would record a file its reader refuses
      {{"--max-frames", "1000001"}, "from 1 to 1000000"},
      {{"--frames", "1000001"}, "bad frame"},
      {{"--step", "0"}, "--step"},
      {{"--step", "inf"}, "--step"},
      {{"--frames", "100", "--max-frames", "50"}, "stops at --max-frames 50"},
      {{"--replay", "r", "--seed", "3"}, "--replay takes"},
      {{"--replay", "r", "--script", "s"}, "--replay takes"},
      {{"--replay", "r", "--record", "s"}, "cannot be combined"},
      {{"--fast"}, "unknown option"},
      {{"--autopilot"}, "needs a value"},
      {{"--autopilot", "reckless"}, "neither careful nor careless"},
      {{"--autopilot", "careful", "--script", "s"}, "cannot be combined"},
      {{"--record", "r", "--autopilot", "careless"}, "cannot be combined"},
  };
  for (const Case& c : cases) {
    const OptionsParse p = parse_options(c.args);
    EXPECT_FALSE(p.ok()) << c.says;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
  }
}

}  // namespace
}  // namespace zint::headless

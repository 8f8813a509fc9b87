// One frame of a seeded run, drawn whole (world, darkness, glow, top layer
// and HUD) and compared pixel for pixel with the reviewed image in
// tests/game/golden/shot_walk_seed7.png: the walk script, seed 7, frame 420.
// After a deliberate change to the drawing, the art or the run, make it again
// from the repository root and look at it before committing:
//
//   ZINT_UPDATE_GOLDEN=1 build/asan/test_game --gtest_filter='GoldenShot.*'
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/env.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"
#include "platform/headless/headless_host.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;

constexpr int FRAME = 420;

TEST(GoldenShot, TheWalkRunsFrameMatchesTheReviewedImage) {
  const fs::path src = fs::path(ZINT_SOURCE_DIR);
  io::ReadResult script = io::read_file(src / "tests/replays/walk.script");
  ASSERT_TRUE(script.ok());
  const std::string text(script.bytes);
  const headless::ScriptParse parsed = headless::parse_script(text);
  ASSERT_EQ(parsed.error_line, 0) << parsed.error;

  const test::TempFolder dir("zint-golden-shot");
  headless::RunSpec spec;
  spec.seed = 7;
  spec.frames = FRAME;
  spec.events = parsed.events;
  spec.shots = {FRAME};
  spec.out_dir = dir.path();
  const headless::RunOutcome out = headless::run_session(spec);
  ASSERT_EQ(out.frames_run, FRAME);
  ASSERT_EQ(out.written.size(), 1u) << out.write_error;
  io::ReadResult shot = io::read_file(out.written[0]);
  ASSERT_TRUE(shot.ok());
  const std::optional<Image> actual = decode_png(shot.bytes, out.written[0].string());
  ASSERT_TRUE(actual);

  const fs::path golden = src / "tests/game/golden/shot_walk_seed7.png";
  if (env::get("ZINT_UPDATE_GOLDEN") == "1") {
    ASSERT_TRUE(save_png(*actual, golden));
    GTEST_SKIP() << "wrote " << golden << ": look at it before committing";
  }
  io::ReadResult r = io::read_file(golden);
  ASSERT_TRUE(r.ok()) << "no golden at " << golden << " (make it with ZINT_UPDATE_GOLDEN=1)";
  const std::optional<Image> want = decode_png(r.bytes, golden.string());
  ASSERT_TRUE(want);
  ASSERT_EQ(want->width(), actual->width());
  ASSERT_EQ(want->height(), actual->height());
  int differ = 0, fx = -1, fy = -1;
  for (int y = 0; y < actual->height(); ++y)
    for (int x = 0; x < actual->width(); ++x)
      if (want->at(x, y) != actual->at(x, y) && differ++ == 0) fx = x, fy = y;
  if (differ != 0) {
    const fs::path kept = fs::absolute("shot_walk_seed7_actual.png");
    save_png(*actual, kept);
    FAIL() << differ << " pixels differ, the first at (" << fx << ", " << fy << "); this frame is at " << kept;
  }
}

}  // namespace
}  // namespace zint

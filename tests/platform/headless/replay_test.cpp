// The recorded runs in tests/replays must play to their end, frame for frame.
// When gameplay changes on purpose, record them again (tests/replays/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/io/files.h"
#include "platform/headless/headless_host.h"

namespace zint::headless {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> recorded_runs() {
  std::vector<fs::path> out;
  const fs::path dir = fs::path(ZINT_SOURCE_DIR) / "tests" / "replays";
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields an empty list instead of throwing. The
  // iterator's order is unspecified, hence the sort below.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".replay") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Without this, an empty list would let the test below pass without playing anything.
TEST(RecordedRuns, ThereAreSome) { EXPECT_GE(recorded_runs().size(), 2u); }

TEST(RecordedRuns, PlayToTheirEndWithoutDrift) {
  for (const fs::path& p : recorded_runs()) {
    SCOPED_TRACE(p.filename().string());
    const ReplayRead rr = read_replay(io::read_file(p).bytes);
    ASSERT_TRUE(rr.ok()) << rr.error_line << ": " << rr.error;
    ASSERT_FALSE(rr.replay.checks.empty());
    EXPECT_EQ(rr.replay.checks.back().frame, rr.replay.end_frame);
    const RunOutcome out = play_replay(rr.replay);
    // gtest evaluates the streamed message only when the expectation fails, so drift is read only
    // when it holds a value. Being an EXPECT, it lets the remaining recordings play on after a
    // drift.
    EXPECT_FALSE(out.drift) << "drift at frame " << out.drift->frame << " " << out.drift_note
                            << ": re-record if gameplay changed on purpose (tests/replays/README.md)";
    EXPECT_EQ(out.frames_run, rr.replay.end_frame);
  }
}

}  // namespace
}  // namespace zint::headless

// Recorded runs from arbitrary text: reading never crashes, and a replay that
// reads is whole (steps cover every frame to the end, the end is checked)
// and writes back to text that reads as the same replay.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headless/replay.h"
#include "tests/fuzz/fuzz_check.h"

using namespace zint;
using namespace zint::headless;

namespace {

bool same_events(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const InputEvent& x = a[i].event;
    const InputEvent& y = b[i].event;
    if (a[i].frame != b[i].frame || x.type != y.type || x.key != y.key || x.button != y.button ||
        x.index != y.index || !(x.pos == y.pos) || !(x.rel == y.rel))
      return false;
  }
  return true;
}

bool same(const Replay& a, const Replay& b) {
  if (a.seed != b.seed || a.window_w != b.window_w || a.window_h != b.window_h ||
      a.env_stage != b.env_stage || a.env_room != b.env_room || a.stage != b.stage ||
      a.end_frame != b.end_frame)
    return false;
  if (a.steps.size() != b.steps.size() || a.checks.size() != b.checks.size()) return false;
  for (std::size_t i = 0; i < a.steps.size(); ++i)
    if (a.steps[i].first != b.steps[i].first || a.steps[i].count != b.steps[i].count ||
        a.steps[i].step != b.steps[i].step)
      return false;
  for (std::size_t i = 0; i < a.checks.size(); ++i)
    if (a.checks[i].frame != b.checks[i].frame || a.checks[i].sum != b.checks[i].sum) return false;
  return same_events(a.events, b.events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ReplayRead rr = read_replay(text);
  if (!rr.ok()) return 0;
  const Replay& r = rr.replay;
  FUZZ_CHECK(r.end_frame >= 1 && !r.steps.empty() && !r.checks.empty() &&
             r.checks.back().frame == r.end_frame);
  int next = 1;
  for (const Replay::StepRun& s : r.steps) {
    FUZZ_CHECK(s.first == next && s.count >= 1 && s.step > 0.0 && s.step <= 1.0);
    next = s.first + s.count;
  }
  FUZZ_CHECK(next - 1 == r.end_frame);
  FUZZ_CHECK(r.step_of(1) == r.steps.front().step && r.step_of(r.end_frame) == r.steps.back().step);

  // A value with a carriage return inside reads (to the end of its line) but
  // is one the recorder refuses to write: those are written as unset.
  for (const auto* v : {&r.env_stage, &r.env_room})
    if (*v && !env_value_fits(**v)) return 0;
  const std::string written = write_replay(r);
  const ReplayRead back = read_replay(written);
  FUZZ_CHECK(back.ok() && same(back.replay, r));
  FUZZ_CHECK(write_replay(back.replay) == written);
  return 0;
}

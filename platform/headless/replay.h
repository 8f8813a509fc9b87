#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script.h"

namespace zint::headless {

// A recorded run: everything that decides it (seed, start-up environment,
// window, each frame's step, the input) and checksums of the run state along
// the way, so a later build can play it back and say where it drifts.
//
// Text, one record a line, in this order:
//   zint-replay 1
//   seed 7
//   window 360 780
//   env ZINT_STAGE unset            | env ZINT_STAGE set <value to end of line>
//   env ZINT_ROOM unset             | env ZINT_ROOM set <value>
//   stage <id of the stage the run started on, or ->
//   steps <first frame> <count> <seconds>     (runs of equal steps)
//   input <script event line>                 ("input 30 key_down d")
//   check <frame> <16 hex digits>
//   end <last frame>
// Recording and playing both run with an empty user folder of their own, so
// a player's save neither changes the run nor is touched by it.
struct Replay {
  static constexpr int VERSION = 1;

  struct StepRun {
    int first = 1;
    int count = 0;
    double step = 1.0 / 60.0;
  };
  struct Check {
    int frame = 0;
    std::uint64_t sum = 0;
  };

  std::uint64_t seed = 1;
  int window_w = 360, window_h = 780;
  std::optional<std::string> env_stage;  // ZINT_STAGE at start-up; nullopt when unset
  std::optional<std::string> env_room;   // ZINT_ROOM
  std::string stage;                     // the stage the run started on ("" when none)
  std::vector<StepRun> steps;
  std::vector<ScriptEvent> events;
  std::vector<Check> checks;
  int end_frame = 0;

  // The step of a 1-based frame (the last run's step past the end).
  double step_of(int frame) const;
  // Appends one frame's step, extending the last run when equal.
  void add_step(int frame, double step);
};

struct ReplayRead {
  Replay replay;
  int error_line = 0;  // 0 when it read
  std::string error;
  bool ok() const { return error.empty(); }
};

std::string write_replay(const Replay& r);
// Whether an environment value survives the one-line form (no line breaks, no
// blanks at either end); a recorder refuses to record one that does not.
bool env_value_fits(std::string_view v);
ReplayRead read_replay(std::string_view text);

// Where a played run first disagrees with its recording.
struct Drift {
  int frame = 0;
  std::uint64_t recorded = 0;
  std::uint64_t got = 0;
};

}  // namespace zint::headless

#pragma once
#include <cstdint>
#include <filesystem>

namespace zint::mix_report {

struct PlayOptions {
  std::uint64_t seed = 7;
  double max_play_seconds = 150.0;  // of play, at most; the run ends sooner after the boss entry
  std::filesystem::path package;    // empty: the package beside the executable
};

// Plays the real game headless (an autopilot walks the hero, takes the first
// card of every level-up and skips chest reveals) three times, the same run
// each time: with everything, with the effects muted and with the music
// muted, each mixed through the offline renderer. Prints markdown tables of
// music, effects and the mix over the title, the busiest minute of combat,
// a level-up and the boss entry. Returns the exit code.
int play_report(const PlayOptions& options);

}  // namespace zint::mix_report

#pragma once
#include <cstdint>
#include <filesystem>

namespace zint::mix_report {

struct PlayOptions {
  std::uint64_t seed = 7;
  // The first leg's hunt is held this long before its boss may come, so the
  // foes crowd in and the weapons level up: the run's heavy combat.
  double hunt_seconds = 150.0;
  double after_boss_seconds = 20.0;  // rendered after the floor clears for the boss
  std::filesystem::path package;     // empty: the package beside the executable
  std::filesystem::path wav_dir;     // not empty: the mix, effects and music buses written there
};

// Plays the real game headless (an autopilot waits on the title, walks the
// hero, takes the first card of every level-up and skips chest reveals)
// twice, the same run each time: with everything and with the music muted,
// each mixed through the offline renderer. Prints markdown tables of music,
// effects and the mix over the title, the busiest minute of combat, a
// level-up and the boss entry, minute by minute, the master limiter's work,
// each track through a phone speaker and the hero's hurt against the crowd.
// Returns the exit code.
int play_report(const PlayOptions& options);

}  // namespace zint::mix_report

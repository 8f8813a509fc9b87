#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script.h"

namespace zint::headless {

struct Options {
  std::uint64_t seed = 1;
  std::vector<int> frames;  // 1-based frames to write as PNG, ascending, no repeats
  std::filesystem::path out_dir = ".";
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> record;
  std::optional<std::filesystem::path> replay;
  int window_w = 360, window_h = 780;
  std::optional<int> max_frames;
  double step = 1.0 / 60.0;
  bool summary = false;
  bool tally = false;  // with --autopilot: the balance tool's counts at the end
  bool help = false;
  // A test tool: "careful" or "careless" plays the run by itself until it
  // ends (or --max-frames); empty when off.
  std::string autopilot;
  // A test tool: "lv=N,<id>=<level>,..." sets the level, weapons and passives
  // the run begins with; empty when off.
  std::string loadout;

  // Frames to run when no replay decides it: --max-frames, else the last
  // frame asked for, else 30 minutes of play with the autopilot, else 180.
  int frames_to_run() const;
};

struct OptionsParse {
  Options options;
  std::string error;  // empty when the command line is good
  bool ok() const { return error.empty(); }
};

constexpr int DEFAULT_FRAMES = 180;
constexpr int AUTOPILOT_FRAMES = 30 * 60 * 60;
// No run goes past the longest replay, so a recorded run always reads back.
constexpr int MAX_FRAMES = MAX_SCRIPT_FRAME;
constexpr int MAX_WINDOW_SIDE = 16384;

OptionsParse parse_options(const std::vector<std::string>& args);
std::string usage();

}  // namespace zint::headless

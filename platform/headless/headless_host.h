#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/backends.h"
#include "engine/gfx/image.h"
#include "engine/scene/scene_tree.h"
#include "platform/headless/options.h"
#include "platform/headless/replay.h"
#include "platform/headless/script.h"

namespace zint {
class PixelScreen;
}  // namespace zint

namespace zint::headless {

// The running game with no window: a tree, the screen host fitted to a
// pretend window, and the game inside it.
class Session {
 public:
  Session(std::uint64_t seed, Vec2 window);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // One frame: the events (window pixels) and the step go to the screen
  // host's frame step (undrawn), then the sound is mixed for `dt`.
  void step(double dt, std::span<const InputEvent> window_events);
  // Draws the tree into the view image.
  void draw();

  SceneTree& tree() { return _tree; }
  PixelScreen& screen() { return *_screen; }
  const Image& view() const;
  std::uint64_t checksum() const;

 private:
  audio::SilentBackend _audio;  // started before the game so its sounds are mixed
  SceneTree _tree;
  PixelScreen* _screen = nullptr;
};

constexpr int CHECK_EVERY = 120;  // frames between recorded checksums (2 s at 60 Hz)

// What to run and what to do along the way.
struct RunSpec {
  std::uint64_t seed = 1;
  int window_w = 360, window_h = 780;
  int frames = DEFAULT_FRAMES;
  std::vector<double> steps;  // one per frame; empty means `step` each frame
  double step = 1.0 / 60.0;
  std::vector<ScriptEvent> events;  // sorted by frame
  std::vector<int> shots;           // frames to write as PNG
  std::filesystem::path out_dir = ".";
  const Replay* expect = nullptr;  // checksums (and stage) to compare against
  // Run with an empty user folder of its own (removed after): the player's
  // save can neither steer the run nor be written by it. Replays need this.
  bool fresh_user_dir = true;
  // The test autopilot ("careful" or "careless"; empty: none). With it the
  // run stops when it ends.
  std::string autopilot;
  std::string loadout;  // "lv=N,<id>=<level>,..." put on the run when it begins; empty: none
  // Called after each frame's step (tests look at the running game).
  std::function<void(Session&, int frame)> after_frame;
};

struct RunOutcome {
  int frames_run = 0;
  std::optional<Drift> drift;
  std::string drift_note;  // a stage mismatch and the like
  std::string state;       // the game's state at the end
  std::string run_summary;  // how the run stood or ended, one line
  std::string run_tally;    // the balance tool's counts, one line of JSON
  std::string run_loadout;  // the run's level, weapons and passives (rooms stages), or empty
  double elapsed = 0.0;
  std::vector<std::filesystem::path> written;
  std::string write_error;  // empty when every PNG was written
  Replay recorded;          // the run as a replay
  bool signed_in = false;   // the account client held a sign-in at the end
  int save_failures = 0;    // writes of the save that failed during the run
};

// How long a run's end waits for requests still in flight, seconds.
constexpr double IN_FLIGHT_WAIT = 5.0;

// Runs a session; the start-up environment is whatever env::get sees
// (ZINT_USER_DIR aside when fresh_user_dir is set).
RunOutcome run_session(const RunSpec& spec);

// Plays a replay: sets its start-up environment for the run (restoring the
// previous values after), feeds its steps and input, compares its checksums.
RunOutcome play_replay(const Replay& replay, std::vector<int> shots = {},
                       std::filesystem::path out_dir = ".");

// The whole command: reads files, runs, writes the replay and the summary.
// Returns the exit code (0 done, 1 drift or failed write, 2 bad input).
int run_command(const Options& options, std::ostream& out, std::ostream& err);

std::string frame_file_name(int frame);  // "frame_0060.png"

}  // namespace zint::headless

/*
 * Runs the game with no window for a fixed number of frames and reports how it went, from
 * command-line options, a script or a replay. run_command turns the options into a RunSpec and
 * sets up the network and secrets first, as they must outlive the session. run_session then builds
 * a Session and steps it frame by frame, taking screenshots and recording input, steps and
 * checksums into a Replay as it goes. play_replay feeds such a recording back through run_session
 * with `expect` set, so the same loop that records also compares. Failures travel back in
 * RunOutcome, and run_command turns them into messages and an exit code.
 */
#include "platform/headless/headless_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"
#include "engine/net/curl_http.h"
#include "engine/net/http.h"
#include "engine/os/secret_store.h"
#include "screen/ota_boot.h"
#include "screen/pixel_screen.h"

namespace zint::headless {
namespace {

// Read into a recording by run_session, put in force by play_replay, and checked by run_command
// before a recording starts.
constexpr const char* ENV_STAGE = "ZINT_STAGE";
constexpr const char* ENV_ROOM = "ZINT_ROOM";

// Points the user folder at a new empty folder for the life of the object.
class FreshUserDir {
 public:
  explicit FreshUserDir(bool on) : _on(on) {
    if (!_on) return;
    _old = env::get("ZINT_USER_DIR");
    std::error_code ec;
    _dir = std::filesystem::temp_directory_path(ec) / fmt::format("zint_run_{:016x}", entropy());
    // The error code overload keeps a failed clean-up from throwing; a folder that is not there is
    // no error.
    std::filesystem::remove_all(_dir, ec);
    env::set_override("ZINT_USER_DIR", _dir.string());
  }
  // Puts the old setting back before deleting, so the setting never names a folder that is already
  // gone. With `_on` false nothing was changed and nothing is undone.
  ~FreshUserDir() {
    if (!_on) return;
    env::set_override("ZINT_USER_DIR", _old);
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  FreshUserDir(const FreshUserDir&) = delete;
  FreshUserDir& operator=(const FreshUserDir&) = delete;

 private:
  bool _on;
  std::optional<std::string> _old;
  std::filesystem::path _dir;
};

// Whether two paths name one file (also when it does not exist yet).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  // Reached when the files are not the same or the check failed, as it does when neither exists.
  // The paths are then compared as text, so "out/../a.txt" matches "a.txt", but links are not
  // followed here.
  const auto abs_a = std::filesystem::absolute(a, ec), abs_b = std::filesystem::absolute(b, ec);
  return abs_a.lexically_normal() == abs_b.lexically_normal();
}

// The desktop's network and secrets for the life of a command: libcurl,
// and the Secret Service (or memory, with one log line).
class OnlineServices {
 public:
  OnlineServices() : _secrets(os::make_desktop_secret_store()) {
    net::install_http(&_http);
    os::install_secret_store(_secrets.get());
  }
  // Takes both pointers back before the members they point at are destroyed.
  ~OnlineServices() {
    net::install_http(nullptr);
    os::install_secret_store(nullptr);
  }
  OnlineServices(const OnlineServices&) = delete;
  OnlineServices& operator=(const OnlineServices&) = delete;

 private:
  net::CurlHttp _http;
  std::unique_ptr<os::SecretStore> _secrets;
};

}  // namespace

Session::Session(std::uint64_t seed, Vec2 window) {
  _audio.start(audio::main_mixer());
  // The tree's root owns the screen; `_screen` is a borrowed pointer, valid until the destructor
  // removes it.
  _screen = _tree.root().add_child(std::make_unique<PixelScreen>(window, seed));
  // Headless runs start playing at once; ZINT_TITLE=1 keeps the title and its
  // taps (how the title, the wipe and the briefing are looked at).
  _screen->start_runs_at_once(env::get("ZINT_TITLE").value_or("") != "1");
}

// Takes the screen out while the tree and the audio backend both still exist, and only then stops
// the sound.
Session::~Session() {
  if (_screen) _tree.root().remove_child(_screen);
  _audio.stop();
}

const Image& Session::view() const { return _screen->view_image(); }
std::uint64_t Session::checksum() const { return _screen->run_checksum(); }

void Session::step(double dt, std::span<const InputEvent> window_events) {
  // Answers that came in since the last frame reach the game first.
  net::http().pump();
  // Input is queued before the step so that this frame sees it, in the order given.
  for (const InputEvent& e : window_events) _screen->push_event(e);
  _screen->step(dt, false);
  _audio.advance(dt);
}

void Session::draw() { _screen->render(); }

// Pads to at least four digits: 60 gives frame_0060.png, while 12345 keeps all five.
std::string frame_file_name(int frame) { return fmt::format("frame_{:04}.png", frame); }

RunOutcome run_session(const RunSpec& spec) {
  RunOutcome out;
  Replay& rec = out.recorded;
  rec.seed = spec.seed;
  rec.window_w = spec.window_w;
  rec.window_h = spec.window_h;
  rec.env_stage = env::get(ENV_STAGE);
  rec.env_room = env::get(ENV_ROOM);

  // Declared before the session, so it is destroyed after it: the game is gone before its user
  // folder is removed.
  const FreshUserDir user_dir(spec.fresh_user_dir);
  Session s(spec.seed, Vec2{static_cast<double>(spec.window_w), static_cast<double>(spec.window_h)});
  // Taken before any frame runs, so a replay on the wrong stage is refused below without stepping.
  rec.stage = s.screen().run_stage();
  if (!spec.autopilot.empty() && !s.screen().set_autopilot(spec.autopilot)) {
    // Set-up failures also use `write_error`; the caller gets zero frames run and run_command
    // exits with 1.
    out.write_error = fmt::format("no autopilot '{}'", spec.autopilot);
    return out;
  }
  if (std::string why; !spec.loadout.empty() && !s.screen().set_loadout(spec.loadout, why)) {
    out.write_error = why;
    return out;
  }
  if (spec.expect && spec.expect->stage != rec.stage) {
    // Frame 0 with a note marks a mismatch found before the first frame; run_command prints the
    // note instead of checksums.
    out.drift = Drift{0, 0, 0};
    out.drift_note =
        fmt::format("the run starts on stage '{}' but was recorded on '{}'", rec.stage, spec.expect->stage);
    out.state = s.screen().run_state();
    return out;
  }

  std::size_t next_event = 0, next_check = 0, next_shot = 0;
  std::vector<InputEvent> frame_events;
  bool dirs_made = false;
  for (int f = 1; f <= spec.frames; ++f) {
    frame_events.clear();
    // Passed events are dropped and not recorded. With events at frames 5 then 3, the one at 3 is
    // skipped on frame 6, which is why the list must be sorted.
    while (next_event < spec.events.size() && spec.events[next_event].frame < f)
      ++next_event;  // frame 0 or unsorted
    while (next_event < spec.events.size() && spec.events[next_event].frame == f) {
      frame_events.push_back(spec.events[next_event].event);
      rec.events.push_back(spec.events[next_event]);
      ++next_event;
    }
    // Frame 1 uses steps[0]. Frames past the end of the list fall back to the fixed step.
    const double dt = static_cast<std::size_t>(f - 1) < spec.steps.size()
                          ? spec.steps[static_cast<std::size_t>(f - 1)]
                          : spec.step;
    rec.add_step(f, dt);
    s.step(dt, frame_events);
    out.frames_run = f;
    if (spec.after_frame) spec.after_frame(s, f);

    // A run of 300 frames is checked at 120, 240 and 300; one of 240 gets its last check once, not
    // twice.
    if (f % CHECK_EVERY == 0 || f == spec.frames) rec.checks.push_back({f, s.checksum()});

    while (next_shot < spec.shots.size() && spec.shots[next_shot] < f) ++next_shot;
    // `next_shot` moves on only in a later frame, so a frame listed twice gives one PNG.
    if (next_shot < spec.shots.size() && spec.shots[next_shot] == f) {
      s.draw();
      // The folder is made at the first shot, so a run without shots creates none. Only the first
      // error is kept, and after it no more PNGs are saved.
      if (!dirs_made) {
        if (!io::make_dirs(spec.out_dir))
          out.write_error = fmt::format("cannot create the folder {}", spec.out_dir.string());
        dirs_made = true;
      }
      const auto path = spec.out_dir / frame_file_name(f);
      if (out.write_error.empty() && save_png(s.view(), path))
        out.written.push_back(path);
      else if (out.write_error.empty())
        out.write_error = fmt::format("cannot write {}", path.string());
    }

    if (spec.expect) {
      const auto& checks = spec.expect->checks;
      // Advances only on an exact frame match, so the recorded checks must be in ascending frame
      // order. The first difference ends the run.
      if (next_check < checks.size() && checks[next_check].frame == f) {
        const std::uint64_t got = s.checksum();
        if (got != checks[next_check].sum) {
          out.drift = Drift{f, checks[next_check].sum, got};
          break;
        }
        ++next_check;
      }
    }
    // An autopilot's run ends with the run, unless frames are asked for past
    // it (the results as they open).
    if (!spec.autopilot.empty() && s.screen().run_over() && next_shot >= spec.shots.size()) break;
  }
  // The frames really run, not those asked for, so a run that stopped early replays to the same
  // length.
  rec.end_frame = out.frames_run;
  out.run_summary = s.screen().run_summary();
  out.run_tally = s.screen().run_tally();
  out.run_loadout = s.screen().run_loadout();
  out.state = s.screen().run_state();
  out.elapsed = s.screen().run_elapsed();
  // A save pushed on the last frames still reaches the service.
  if (net::http().in_flight() > 0 && !net::finish_in_flight(net::http(), IN_FLIGHT_WAIT))
    log::warn("headless: {} requests still in flight after {:.0f} s; leaving them", net::http().in_flight(),
              IN_FLIGHT_WAIT);
  // Read after the wait above, so whatever the last answers change is included.
  out.signed_in = s.screen().account_signed_in();
  out.save_failures = s.screen().save_failures();
  return out;
}

RunOutcome play_replay(const Replay& replay, std::vector<int> shots, std::filesystem::path out_dir) {
  // Kept to be restored below. The overrides must be in place before run_session, which reads both
  // variables and builds the game.
  const auto old_stage = env::get(ENV_STAGE);
  const auto old_room = env::get(ENV_ROOM);
  env::set_override(ENV_STAGE, replay.env_stage);
  env::set_override(ENV_ROOM, replay.env_room);

  RunSpec spec;
  spec.seed = replay.seed;
  spec.window_w = replay.window_w;
  spec.window_h = replay.window_h;
  spec.frames = replay.end_frame;
  spec.steps.reserve(static_cast<std::size_t>(replay.end_frame));
  // Unfolds runs of equal steps into one entry per frame: counts of 120 and 2 give 122 entries.
  for (const auto& run : replay.steps)
    for (int i = 0; i < run.count; ++i) spec.steps.push_back(run.step);
  spec.events = replay.events;
  spec.shots = std::move(shots);
  spec.out_dir = std::move(out_dir);
  // Borrowed, not copied; `replay` outlives the call. The autopilot stays empty, so only the
  // recorded events drive the game.
  spec.expect = &replay;
  RunOutcome out = run_session(spec);

  env::set_override(ENV_STAGE, old_stage);
  env::set_override(ENV_ROOM, old_room);
  return out;
}

int run_command(const Options& o, std::ostream& out, std::ostream& err) {
  if (o.help) {
    out << usage();
    return 0;
  }
  // Lives until the command returns, so the patch check, the run and its final wait for requests
  // all have a network.
  const OnlineServices online;
  // The boot's patch check runs to its end before the game's first frame.
  OtaBoot::run();
  RunOutcome result;
  if (o.replay) {
    const io::ReadResult file = io::read_file(*o.replay);
    if (!file.ok()) {
      err << fmt::format("zint_headless: cannot read the replay {}\n", o.replay->string());
      return 2;
    }
    const ReplayRead rr = read_replay(file.bytes);
    if (!rr.ok()) {
      err << fmt::format("zint_headless: {}:{}: {}\n", o.replay->string(), rr.error_line, rr.error);
      return 2;
    }
    // Looks only at the last entry, so it relies on the frames being in ascending order.
    if (!o.frames.empty() && o.frames.back() > rr.replay.end_frame) {
      err << fmt::format("zint_headless: --frames asks for frame {} but the replay ends at frame {}\n",
                         o.frames.back(), rr.replay.end_frame);
      return 2;
    }
    result = play_replay(rr.replay, o.frames, o.out_dir);
  } else {
    RunSpec spec;
    spec.seed = o.seed;
    spec.window_w = o.window_w;
    spec.window_h = o.window_h;
    spec.frames = o.frames_to_run();
    spec.step = o.step;
    spec.shots = o.frames;
    spec.out_dir = o.out_dir;
    // A recording starts from an empty user folder, as play_replay will. Other runs use the folder
    // already in force.
    spec.fresh_user_dir = o.record.has_value();
    spec.autopilot = o.autopilot;
    spec.loadout = o.loadout;
    if (o.script && o.record && same_file(*o.script, *o.record)) {
      // The replay would be written over the script it was made from.
      err << fmt::format("zint_headless: --record {} is the script itself; name another file\n",
                         o.record->string());
      return 2;
    }
    if (o.script) {
      const io::ReadResult file = io::read_file(*o.script);
      if (!file.ok()) {
        err << fmt::format("zint_headless: cannot read the script {}\n", o.script->string());
        return 2;
      }
      ScriptParse sp = parse_script(file.bytes);
      if (!sp.ok()) {
        err << fmt::format("zint_headless: {}:{}: {}\n", o.script->string(), sp.error_line, sp.error);
        return 2;
      }
      spec.events = std::move(sp.events);
    }
    // Checked before the run, so a value the replay cannot hold is refused before any frame is
    // played.
    if (o.record) {
      for (const char* name : {ENV_STAGE, ENV_ROOM}) {
        const auto v = env::get(name);
        if (v && !env_value_fits(*v)) {
          err << fmt::format(
              "zint_headless: {} has line breaks or blanks at its ends; a replay cannot keep it\n", name);
          return 2;
        }
      }
    }
    result = run_session(spec);
    // Written even when a screenshot or save failed. If this write fails, the command returns at
    // once, without the reports below.
    if (o.record && !io::write_atomic(*o.record, write_replay(result.recorded))) {
      err << fmt::format("zint_headless: cannot write the replay {}\n", o.record->string());
      return 1;
    }
  }

  // The problems below do not hide one another: each prints its own line and the code stays 1.
  int code = 0;
  if (!result.write_error.empty()) {
    err << "zint_headless: " << result.write_error << "\n";
    code = 1;
  }
  if (result.save_failures > 0) {
    err << fmt::format("zint_headless: the save could not be written ({} tries); this run's progress is not on disk\n",
                       result.save_failures);
    code = 1;
  }
  if (result.drift) {
    if (!result.drift_note.empty())
      err << fmt::format("zint_headless: replay drift before frame 1: {}\n", result.drift_note);
    else
      err << fmt::format(
          "zint_headless: replay drift at frame {}: recorded checksum {:016x}, this run {:016x}\n",
          result.drift->frame, result.drift->recorded, result.drift->got);
    code = 1;
  }
  if (o.summary) {
    std::string files;
    // Joins the paths with single spaces; with none written the summary says "pngs none".
    for (const auto& p : result.written) files += (files.empty() ? "" : " ") + p.string();
    out << fmt::format("frames {} state {} elapsed {:.2f} pngs {} account {}{}\n", result.frames_run,
                       result.state, result.elapsed, files.empty() ? "none" : files,
                       result.signed_in ? "signed-in" : "guest", result.save_failures > 0 ? " save failed" : "");
    if (!result.run_summary.empty()) out << result.run_summary << "\n";
    if (!o.autopilot.empty() && !result.run_loadout.empty()) out << "loadout " << result.run_loadout << "\n";
  }
  if (o.tally && !o.autopilot.empty()) out << "tally " << result.run_tally << "\n";
  return code;
}

}  // namespace zint::headless

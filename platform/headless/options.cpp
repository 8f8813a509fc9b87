/*
 * Turns the headless runner's command line into an Options value or a single error message.
 * parse_options walks the arguments once, checks values as they come, and then tests the
 * combinations, which can be judged only when the whole line has been read. Parsing stops at the
 * first problem and returns what was filled in so far, so a caller must look at ok() before using
 * the options. frames_to_run later derives the run length from the stored fields and relies on the
 * frame list being sorted.
 */
#include "platform/headless/options.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/headless/numbers.h"

namespace zint::headless {
namespace {

// The list in out is sorted and free of repeats only when this returns true; a bad item stops the
// walk with the earlier items still in place.
bool parse_frames(std::string_view s, std::vector<int>& out, std::string& error) {
  out.clear();
  std::size_t pos = 0;
  // The test is <= so that a trailing comma is not dropped: for "3," the second pass starts at pos
  // 2, equal to the size, where substr is still valid and yields an empty item that goes through
  // the same check.
  while (pos <= s.size()) {
    const std::size_t comma = s.find(',', pos);
    const std::string_view item =
        s.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    int f = 0;
    if (!parse_whole(item, f) || f < 1 || f > MAX_FRAMES) {
      error = fmt::format("--frames: bad frame '{}' (whole numbers from 1, comma separated)", item);
      return false;
    }
    out.push_back(f);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  // std::unique removes only equal neighbours, so the sort has to come first: 9,3,9 becomes 3,9.
  // The order also makes frames.back() the highest frame, which frames_to_run and the --max-frames
  // check count on.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

}  // namespace

// The order of the tests is the precedence. With --autopilot and --frames 10,50 the answer is 50,
// not the 108000 of AUTOPILOT_FRAMES (30 minutes at 60 frames a second).
int Options::frames_to_run() const {
  if (max_frames) return *max_frames;
  if (!frames.empty()) return frames.back();
  if (!autopilot.empty()) return AUTOPILOT_FRAMES;
  return DEFAULT_FRAMES;
}

OptionsParse parse_options(const std::vector<std::string>& args) {
  OptionsParse out;
  Options& o = out.options;
  // These three have defaults in Options, so the stored value cannot tell an explicit --seed 1
  // from none at all; the replay check below needs to know.
  bool seed_given = false, window_given = false, step_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // Captures i by reference and moves it onto the value, so the loop does not read that value as
    // an option. The next argument is taken as it is, even if it begins with dashes.
    auto value = [&](std::string_view& v) {
      if (i + 1 >= args.size()) {
        out.error = fmt::format("{} needs a value", a);
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string_view v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--summary") {
      o.summary = true;
    } else if (a == "--tally") {
      o.tally = true;
    } else if (a == "--autopilot") {
      if (!value(v)) return out;
      if (v != "careful" && v != "careless") {
        out.error = fmt::format("--autopilot: '{}' is neither careful nor careless", v);
        return out;
      }
      o.autopilot = std::string(v);
    } else if (a == "--loadout") {
      if (!value(v)) return out;
      if (v.empty()) {
        out.error = "--loadout needs lv=N,<id>=<level>,...";
        return out;
      }
      o.loadout = std::string(v);
    } else if (a == "--seed") {
      if (!value(v)) return out;
      if (!parse_whole(v, o.seed)) {
        out.error = fmt::format("--seed: '{}' is not a whole number from 0", v);
        return out;
      }
      seed_given = true;
    } else if (a == "--frames") {
      if (!value(v) || !parse_frames(v, o.frames, out.error)) return out;
    } else if (a == "--out") {
      if (!value(v)) return out;
      if (v.empty()) {
        out.error = "--out needs a folder";
        return out;
      }
      o.out_dir = std::filesystem::path(std::string(v));
    } else if (a == "--script" || a == "--record" || a == "--replay") {
      if (!value(v)) return out;
      if (v.empty()) {
        out.error = fmt::format("{} needs a file", a);
        return out;
      }
      auto& slot = a == "--script" ? o.script : a == "--record" ? o.record : o.replay;
      slot = std::filesystem::path(std::string(v));
    } else if (a == "--window") {
      if (!value(v)) return out;
      const std::size_t x = v.find('x');
      int w = 0, h = 0;
      // Splits at the first x: 360x780 gives 360 and 780. The npos test comes first because npos +
      // 1 wraps to 0, which would hand the whole text over as the height.
      if (x == std::string_view::npos || !parse_whole(v.substr(0, x), w) ||
          !parse_whole(v.substr(x + 1), h) || w < 1 || h < 1 || w > MAX_WINDOW_SIDE || h > MAX_WINDOW_SIDE) {
        out.error = fmt::format("--window: '{}' is not WxH with sides from 1 to {}", v, MAX_WINDOW_SIDE);
        return out;
      }
      o.window_w = w;
      o.window_h = h;
      window_given = true;
    } else if (a == "--max-frames") {
      if (!value(v)) return out;
      int n = 0;
      if (!parse_whole(v, n) || n < 1 || n > MAX_FRAMES) {
        out.error = fmt::format("--max-frames: '{}' is not a whole number from 1 to {}", v, MAX_FRAMES);
        return out;
      }
      o.max_frames = n;
    } else if (a == "--step") {
      if (!value(v)) return out;
      double s = 0.0;
      if (!parse_real(v, s) || s <= 0.0 || s > 1.0) {
        out.error = fmt::format("--step: '{}' is not a number of seconds in (0, 1]", v);
        return out;
      }
      o.step = s;
      step_given = true;
    } else {
      out.error = fmt::format("unknown option '{}'", a);
      return out;
    }
  }
  if (o.replay) {
    // A replay carries its own seed, window, steps, input and length.
    if (seed_given || window_given || step_given || o.script || o.max_frames) {
      out.error =
          "--replay takes its seed, window, steps, input and length from the file: "
          "drop --seed, --window, --step, --script and --max-frames";
      return out;
    }
    if (o.record) {
      out.error = "--record and --replay cannot be combined";
      return out;
    }
  }
  // The replay format has no record for a loadout, so a run begun with one could not be played
  // back from its file.
  if (!o.loadout.empty() && (o.record || o.replay)) {
    out.error = "--loadout cannot be combined with --record or --replay";
    return out;
  }
  if (!o.autopilot.empty() && (o.script || o.record || o.replay)) {
    // Its input is made as it goes, so it can neither follow a script nor be
    // recorded as one.
    out.error = "--autopilot cannot be combined with --script, --record or --replay";
    return out;
  }
  // back() is the highest frame after the sort. --frames 10,200 with --max-frames 100 is refused,
  // since the run would end before frame 200; equal numbers pass.
  if (o.max_frames && !o.frames.empty() && o.frames.back() > *o.max_frames) {
    out.error = fmt::format("--frames asks for frame {} but the run stops at --max-frames {}",
                            o.frames.back(), *o.max_frames);
    return out;
  }
  return out;
}

// The defaults quoted here, such as 180 frames and 360x780, are typed out, so a change to the
// constants or to Options must be repeated in this text.
std::string usage() {
  return "usage: zint_headless [--seed N] [--frames a,b,c] [--out DIR] [--script FILE]\n"
         "                     [--window WxH] [--max-frames N] [--step SECONDS]\n"
         "                     [--record FILE | --replay FILE] [--summary]\n"
         "                     [--autopilot careful|careless [--tally]] [--loadout lv=N,<id>=<level>,...]\n"
         "  --frames      1-based frames to write as DIR/frame_NNNN.png (view size)\n"
         "  --script      input events, one a line: '<frame> <event> <args>' (window pixels)\n"
         "  --window      window size in pixels (default 360x780: a 240x520 view)\n"
         "  --max-frames  frames to run (default: the last frame asked for, or 180;\n"
         "                30 minutes of play with --autopilot)\n"
         "  --step        fixed frame step in seconds (default 1/60)\n"
         "  --record      write a replay of this run\n"
         "  --replay      play a replay; stops at the first checksum that differs (exit 1)\n"
         "  --summary     two lines at the end: frames, state, elapsed, PNGs written,\n"
         "                account; then the run: won or lost, leg, time, level, kills,\n"
         "                health, stars, the run's paw coins and the save's\n"
         "  --autopilot   a test tool: plays the run by itself until it ends (or to the\n"
         "                last of --frames, to see the results); careful\n"
         "                steers from foes toward pickups and takes the recommended\n"
         "                card, careless walks straight and takes the first card;\n"
         "                a boss that cannot fight yet falls after a stand-in fight\n"
         "  --loadout     a test tool: the level, weapons and passives the run begins\n"
         "                with (lv=7,bell=3,yarn=2,...)\n"
         "  --tally       with --autopilot: a last line 'tally <JSON>', the counts\n"
         "                the balance tool reads (damage taken and dealt, level times)\n"
         "exit codes: 0 done, 1 replay drift or a failed write, 2 bad command line or input file\n";
}

}  // namespace zint::headless

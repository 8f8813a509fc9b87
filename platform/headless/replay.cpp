/*
 * Converts a recorded run to text and back. add_step builds the list of step runs and step_of
 * looks a frame up in it. The reader takes one record a line, checks it against the records before
 * it, and compares the totals once the text is used up. A failure clears the replay, so no
 * half-read run gets out. Input lines share their syntax and their parser with scripts.
 */
#include "platform/headless/replay.h"

#include <fmt/format.h>

#include "platform/headless/numbers.h"
#include "platform/headless/options.h"

namespace zint::headless {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Splits "word rest" at the first blank.
std::pair<std::string_view, std::string_view> head(std::string_view s) {
  // Trimming first puts the word at index 0. "steps 1 60 0.5" gives "steps" and "1 60 0.5"; a lone
  // word gives an empty rest. Both parts are views into the caller's text.
  s = trim(s);
  std::size_t i = 0;
  while (i < s.size() && !is_space(s[i])) ++i;
  return {s.substr(0, i), trim(s.substr(i))};
}

}  // namespace

// read_replay splits at newlines and trims the value, so breaks and outer blanks would be lost.
// Inner blanks survive, and an empty value fits: it reads back as set but empty, which differs
// from unset.
bool env_value_fits(std::string_view v) {
  for (char c : v)
    if (c == '\n' || c == '\r') return false;
  return trim(v).size() == v.size();
}

// A run covers first up to but not including first + count, so a run of 60 from frame 1 answers
// for frames 1 to 60.
double Replay::step_of(int frame) const {
  for (const StepRun& s : steps)
    if (frame >= s.first && frame < s.first + s.count) return s.step;
  return steps.empty() ? 1.0 / 60.0 : steps.back().step;
}

void Replay::add_step(int frame, double step) {
  if (!steps.empty()) {
    StepRun& last = steps.back();
    // The comparison is exact because a run stores one value for its frames. Frames 1, 2, 3 with
    // steps a, a, b become {1, 2, a} and {3, 1, b}. Frames have to come in without gaps, or
    // read_replay refuses the result.
    if (last.step == step && last.first + last.count == frame) {
      ++last.count;
      return;
    }
  }
  steps.push_back({frame, 1, step});
}

std::string write_replay(const Replay& r) {
  std::string out =
      fmt::format("zint-replay {}\nseed {}\nwindow {} {}\n", Replay::VERSION, r.seed, r.window_w, r.window_h);
  auto env_line = [&](std::string_view name, const std::optional<std::string>& v) {
    // The recorder refuses values that would not read back (env_value_fits).
    if (v && env_value_fits(*v))
      out += fmt::format("env {} set {}\n", name, *v);
    else
      out += fmt::format("env {} unset\n", name);
  };
  env_line("ZINT_STAGE", r.env_stage);
  env_line("ZINT_ROOM", r.env_room);
  out += fmt::format("stage {}\n", r.stage.empty() ? "-" : r.stage);
  // fmt writes a double in the shortest form that identifies the same value, so no precision of
  // the step is lost in the text.
  for (const auto& s : r.steps) out += fmt::format("steps {} {} {}\n", s.first, s.count, s.step);
  for (const auto& e : r.events) out += fmt::format("input {}\n", format_event(e));
  // Padded to 16 digits because the reader demands exactly that many: 255 is written as
  // 00000000000000ff.
  for (const auto& c : r.checks) out += fmt::format("check {} {:016x}\n", c.frame, c.sum);
  out += fmt::format("end {}\n", r.end_frame);
  return out;
}

ReplayRead read_replay(std::string_view text) {
  ReplayRead out;
  Replay& r = out.replay;
  r = Replay{};
  int line_no = 0;
  bool have_version = false, have_end = false, have_seed = false;
  // The way out on failure: it reports the current line through the captured line_no and resets
  // the replay before returning a copy of out.
  auto fail = [&](std::string msg) {
    out.error_line = line_no;
    out.error = std::move(msg);
    out.replay = Replay{};
    return out;
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    // Tested before blank lines are skipped, so they count towards the caps too. pos already
    // stands at the end of this line, newline included.
    if (std::string error = past_caps(line_no, pos); !error.empty()) return fail(error);
    if (trim(line).empty()) continue;
    const auto [word, rest] = head(line);

    if (!have_version) {
      int v = 0;
      if (word != "zint-replay" || !parse_whole(rest, v))
        return fail("not a replay (the first line must be 'zint-replay <version>')");
      if (v != Replay::VERSION)
        return fail(fmt::format("replay version {} is not the version this build plays ({}); record it again",
                                v, Replay::VERSION));
      have_version = true;
      continue;
    }
    if (have_end) return fail(fmt::format("'{}' after the end line", word));

    if (word == "seed") {
      if (!parse_whole(rest, r.seed)) return fail(fmt::format("bad seed '{}'", rest));
      have_seed = true;
    } else if (word == "window") {
      const auto [ws, hs] = head(rest);
      if (!parse_whole(ws, r.window_w) || !parse_whole(hs, r.window_h) || r.window_w < 1 || r.window_h < 1 ||
          r.window_w > MAX_WINDOW_SIDE || r.window_h > MAX_WINDOW_SIDE)
        return fail(fmt::format("bad window '{}'", rest));
    } else if (word == "env") {
      const auto [name, tail] = head(rest);
      const auto [mode, value] = head(tail);
      std::optional<std::string>* slot = name == "ZINT_STAGE"  ? &r.env_stage
                                         : name == "ZINT_ROOM" ? &r.env_room
                                                               : nullptr;
      if (!slot) return fail(fmt::format("unknown environment name '{}'", name));
      if (mode == "unset" && value.empty())
        *slot = std::nullopt;
      else if (mode == "set")
        *slot = std::string(value);
      else
        return fail("env takes 'unset' or 'set <value>'");
    } else if (word == "stage") {
      if (rest.empty()) return fail("stage needs an id or '-'");
      r.stage = rest == "-" ? "" : std::string(rest);
    } else if (word == "steps") {
      const auto [a, t1] = head(rest);
      const auto [b, c] = head(t1);
      Replay::StepRun s;
      if (!parse_whole(a, s.first) || !parse_whole(b, s.count) || !parse_real(c, s.step) || s.first < 1 ||
          s.count < 1 || s.step <= 0.0 || s.step > 1.0)
        return fail(fmt::format("bad steps '{}' (first frame, count, seconds in (0, 1])", rest));
      // Runs must join without gap or overlap: after "steps 1 60" the next has to start at 61.
      const int expect = r.steps.empty() ? 1 : r.steps.back().first + r.steps.back().count;
      if (s.first != expect)
        return fail(fmt::format("steps start at frame {}, expected {}", s.first, expect));
      // Written as a subtraction so that first + count cannot overflow an int. With first at
      // 999901, up to 100 frames are left.
      if (s.count > MAX_SCRIPT_FRAME - s.first + 1) return fail("steps run past the longest replay");
      r.steps.push_back(s);
    } else if (word == "input") {
      ScriptEvent e;
      std::string error;
      if (!parse_event_line(rest, e, error)) return fail(error);
      // Equal frames pass, since one frame may hold several events, and their line order is kept.
      if (!r.events.empty() && e.frame < r.events.back().frame) return fail("input lines out of frame order");
      r.events.push_back(e);
    } else if (word == "check") {
      const auto [f, h] = head(rest);
      Replay::Check c;
      if (!parse_whole(f, c.frame) || h.size() != 16 || !parse_whole(h, c.sum, 16) || c.frame < 1)
        return fail(fmt::format("bad check '{}' (frame and 16 hex digits)", rest));
      if (!r.checks.empty() && c.frame <= r.checks.back().frame)
        return fail("check lines out of frame order");
      r.checks.push_back(c);
    } else if (word == "end") {
      if (!parse_whole(rest, r.end_frame) || r.end_frame < 1)
        return fail(fmt::format("bad end frame '{}'", rest));
      if (r.end_frame > MAX_SCRIPT_FRAME)
        return fail(fmt::format("end frame {} is past the longest replay ({} frames)", r.end_frame, MAX_SCRIPT_FRAME));
      have_end = true;
    } else {
      return fail(fmt::format("unknown record '{}'", word));
    }
  }
  // The errors from here on concern the text as a whole, so they point one past the last line.
  ++line_no;
  if (!have_version) return fail("empty file: not a replay");
  if (!have_seed) return fail("no seed line");
  if (!have_end) return fail("no end line: the replay is cut short");
  // Runs join up from frame 1, so the last one alone tells the coverage: 60 frames from 1 and 40
  // from 61 give 61 + 40 - 1 = 100.
  const int stepped = r.steps.empty() ? 0 : r.steps.back().first + r.steps.back().count - 1;
  if (stepped != r.end_frame)
    return fail(fmt::format("steps cover {} frames but the replay ends at frame {}", stepped, r.end_frame));
  if (!r.events.empty() && r.events.back().frame > r.end_frame) return fail("input after the end frame");
  if (!r.checks.empty() && r.checks.back().frame > r.end_frame) return fail("check after the end frame");
  // The recorder always checks the last frame; without that a replay would
  // pass while proving nothing about where the run ended.
  if (r.checks.empty() || r.checks.back().frame != r.end_frame)
    return fail(fmt::format("no check at the end frame {}", r.end_frame));
  // format_event does not write rel, so it is rebuilt here from the positions.
  fill_relative_motion(r.events);
  return out;
}

}  // namespace zint::headless

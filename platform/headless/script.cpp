/*
 * Reads input scripts into timed events and writes single events back in the same syntax.
 * parse_script cuts the text into lines, drops comments and blanks, hands the remaining lines to
 * parse_event_line, then sorts by frame and fills in the motion deltas; that order matters, as a
 * delta depends on which event came before. The first bad line ends the parse with no events.
 * parse_event_line and format_event are two halves of one syntax, so a new event kind has to be
 * added to both.
 */
#include "platform/headless/script.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/headless/numbers.h"

namespace zint::headless {
namespace {

// Returns views into line, so the text has to outlive them. Trailing blanks leave i equal to start
// on the last pass, and the test at the end keeps that empty field out.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Coordinates far outside any window are a typo, not a gesture.
constexpr double MAX_COORD = 1e6;

bool parse_point(std::string_view xs, std::string_view ys, Vec2& out, std::string& error) {
  double x = 0.0, y = 0.0;
  if (!parse_real(xs, x) || !parse_real(ys, y) || std::fabs(x) > MAX_COORD || std::fabs(y) > MAX_COORD) {
    error = fmt::format("bad position '{} {}' (two numbers, window pixels)", xs, ys);
    return false;
  }
  out = {x, y};
  return true;
}

// None doubles as the answer for an unknown name, which parse_event_line turns into an error.
MouseButton button_from_name(std::string_view s) {
  if (s == "left") return MouseButton::Left;
  if (s == "middle") return MouseButton::Middle;
  if (s == "right") return MouseButton::Right;
  return MouseButton::None;
}

std::string_view button_name(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return "left";
    case MouseButton::Middle:
      return "middle";
    case MouseButton::Right:
      return "right";
    default:
      return "left";
  }
}

// parse_event_line does not do this itself, so a '#' in a replay's input line is read as part of a
// field.
std::string_view strip_comment(std::string_view line) {
  const std::size_t hash = line.find('#');
  return hash == std::string_view::npos ? line : line.substr(0, hash);
}

}  // namespace

// The field count is settled before an argument is indexed: at least two fields here, then an
// exact count through want in the branch for the event. On failure out may already carry the
// frame, so callers must discard it.
bool parse_event_line(std::string_view line, ScriptEvent& out, std::string& error) {
  const auto f = split_fields(line);
  if (f.size() < 2) {
    error = "expected '<frame> <event> [args]'";
    return false;
  }
  // Read into a wide type and range checked before the cast to int below, so the cast cannot
  // change the value.
  long long frame = 0;
  if (!parse_whole(f[0], frame) || frame < 1 || frame > MAX_SCRIPT_FRAME) {
    error = fmt::format("bad frame '{}' (a whole number from 1 to {})", f[0], MAX_SCRIPT_FRAME);
    return false;
  }
  out = ScriptEvent{};
  out.frame = static_cast<int>(frame);
  const std::string_view kind = f[1];
  const std::size_t args = f.size() - 2;
  auto want = [&](std::size_t n, std::string_view usage) {
    if (args == n) return true;
    error = fmt::format("'{}' takes {}", kind, usage);
    return false;
  };

  if (kind == "key_down" || kind == "key_up") {
    if (!want(1, "one key name")) return false;
    const Key k = key_from_name(f[2]);
    if (k == Key::Unknown) {
      error = fmt::format("unknown key '{}'", f[2]);
      return false;
    }
    out.event = kind == "key_down" ? InputEvent::key_down(k) : InputEvent::key_up(k);
    return true;
  }
  if (kind == "mouse_down" || kind == "mouse_up") {
    if (!want(3, "a button (left, middle, right) and a position")) return false;
    const MouseButton b = button_from_name(f[2]);
    if (b == MouseButton::None) {
      error = fmt::format("unknown mouse button '{}' (left, middle, right)", f[2]);
      return false;
    }
    Vec2 p;
    if (!parse_point(f[3], f[4], p, error)) return false;
    out.event = InputEvent::mouse(kind == "mouse_down" ? EventType::MouseDown : EventType::MouseUp, p, b);
    return true;
  }
  if (kind == "mouse_move") {
    if (!want(2, "a position")) return false;
    Vec2 p;
    if (!parse_point(f[2], f[3], p, error)) return false;
    out.event = InputEvent::mouse(EventType::MouseMotion, p, MouseButton::None);
    return true;
  }
  if (kind == "touch_down" || kind == "touch_drag" || kind == "touch_up") {
    if (!want(3, "a finger index and a position")) return false;
    long long finger = 0;
    // This range keeps the index within the finger array of fill_relative_motion, which has
    // MAX_FINGER + 1 slots.
    if (!parse_whole(f[2], finger) || finger < 0 || finger > MAX_FINGER) {
      error = fmt::format("bad finger '{}' (0 to {})", f[2], MAX_FINGER);
      return false;
    }
    Vec2 p;
    if (!parse_point(f[3], f[4], p, error)) return false;
    const EventType t = kind == "touch_down" ? EventType::TouchDown
                        : kind == "touch_up" ? EventType::TouchUp
                                             : EventType::TouchDrag;
    out.event = InputEvent::touch(t, static_cast<int>(finger), p);
    return true;
  }
  if (kind == "focus_lost" || kind == "focus_gained") {
    if (!want(0, "no arguments")) return false;
    out.event = InputEvent::focus(kind == "focus_gained");
    return true;
  }
  error = fmt::format("unknown event '{}'", kind);
  return false;
}

// Remembers the last position of the mouse and of each finger separately, so two fingers dragging
// at once do not disturb each other. Events must already be in frame order. Mouse moves to 100 50
// and then 130 40 give the second a rel of (30, -10).
void fill_relative_motion(std::vector<ScriptEvent>& events) {
  std::optional<Vec2> mouse;
  std::array<std::optional<Vec2>, MAX_FINGER + 1> fingers{};
  for (ScriptEvent& s : events) {
    InputEvent& e = s.event;
    if (!e.has_position()) continue;
    const bool touch =
        e.type == EventType::TouchDown || e.type == EventType::TouchDrag || e.type == EventType::TouchUp;
    std::optional<Vec2>* last = &mouse;
    if (touch) {
      if (e.index < 0 || e.index > MAX_FINGER) continue;
      last = &fingers[static_cast<std::size_t>(e.index)];
    }
    const bool moves = e.type == EventType::MouseMotion || e.type == EventType::TouchDrag;
    // Downs and ups get a zero rel, yet their position is still stored below, so a drag to 15 10
    // after a touch_down at 10 10 moves by (5, 0). A first motion with nothing before it also gets
    // zero.
    e.rel = (moves && last->has_value()) ? e.pos - **last : Vec2{};
    *last = e.pos;
  }
}

std::string past_caps(int line_no, std::size_t end) {
  if (line_no > MAX_SCRIPT_LINES) return fmt::format("more than {} lines", MAX_SCRIPT_LINES);
  if (end > MAX_SCRIPT_BYTES) return fmt::format("the file runs past {} MiB", MAX_SCRIPT_BYTES >> 20);
  return "";
}

ScriptParse parse_script(std::string_view text) {
  ScriptParse out;
  int line_no = 0;
  std::size_t pos = 0;
  // pos ends at size + 1, so the text after the last newline is visited as a line even when empty.
  // An empty script takes one pass and succeeds with no events.
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view raw =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;
    const std::string_view line = strip_comment(raw);
    // On the last line pos may stand one past the text, so it is held to the real byte count.
    std::string error = past_caps(line_no, std::min(pos, text.size()));
    if (error.empty() && split_fields(line).empty()) continue;
    ScriptEvent e;
    // The cap error is tested first, so the parser does not run and cannot replace its message.
    if (!error.empty() || !parse_event_line(line, e, error)) {
      out.events.clear();
      out.error_line = line_no;
      out.error = std::move(error);
      return out;
    }
    out.events.push_back(e);
  }
  // A stable sort keeps the events of one frame in line order; otherwise a key_up could land ahead
  // of its key_down.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  fill_relative_motion(out.events);
  return out;
}

// Leaves out rel, which fill_relative_motion can rebuild. Coordinates go through fmt's shortest
// exact form for doubles, without rounding to fixed digits.
std::string format_event(const ScriptEvent& s) {
  const InputEvent& e = s.event;
  switch (e.type) {
    case EventType::KeyDown:
      return fmt::format("{} key_down {}", s.frame, key_name(e.key));
    case EventType::KeyUp:
      return fmt::format("{} key_up {}", s.frame, key_name(e.key));
    case EventType::MouseDown:
      return fmt::format("{} mouse_down {} {} {}", s.frame, button_name(e.button), e.pos.x, e.pos.y);
    case EventType::MouseUp:
      return fmt::format("{} mouse_up {} {} {}", s.frame, button_name(e.button), e.pos.x, e.pos.y);
    case EventType::MouseMotion:
      return fmt::format("{} mouse_move {} {}", s.frame, e.pos.x, e.pos.y);
    case EventType::TouchDown:
      return fmt::format("{} touch_down {} {} {}", s.frame, e.index, e.pos.x, e.pos.y);
    case EventType::TouchDrag:
      return fmt::format("{} touch_drag {} {} {}", s.frame, e.index, e.pos.x, e.pos.y);
    case EventType::TouchUp:
      return fmt::format("{} touch_up {} {} {}", s.frame, e.index, e.pos.x, e.pos.y);
    case EventType::FocusLost:
      return fmt::format("{} focus_lost", s.frame);
    case EventType::FocusGained:
      return fmt::format("{} focus_gained", s.frame);
  }
  return fmt::format("{} focus_gained", s.frame);
}

}  // namespace zint::headless

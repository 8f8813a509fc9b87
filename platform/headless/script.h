#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/events.h"

namespace zint::headless {

// One scripted input event and the 1-based frame it arrives in. Positions are
// window pixels, as a real host would see them; the screen host maps them.
struct ScriptEvent {
  int frame = 1;
  InputEvent event;
};

// A text script, one event a line:
//   <frame> key_down <key>            <frame> key_up <key>
//   <frame> mouse_down <left|middle|right> <x> <y>
//   <frame> mouse_up <left|middle|right> <x> <y>
//   <frame> mouse_move <x> <y>
//   <frame> touch_down <finger> <x> <y>
//   <frame> touch_drag <finger> <x> <y>
//   <frame> touch_up <finger> <x> <y>
//   <frame> focus_lost                <frame> focus_gained
// Blank lines and everything after '#' are ignored. Events keep their line
// order within a frame; lines may come in any frame order.
struct ScriptParse {
  std::vector<ScriptEvent> events;
  int error_line = 0;  // 0 when the whole script parsed
  std::string error;   // what is wrong with that line
  bool ok() const { return error_line == 0; }
};

constexpr int MAX_FINGER = 9;
// What a script or a replay may hold: a run of over four hours at 60 frames a
// second, a quarter of a million lines, 16 MiB. Past any of them the file is
// refused at the line that crosses it, before it takes the memory.
constexpr int MAX_SCRIPT_FRAME = 1'000'000;
constexpr int MAX_SCRIPT_LINES = 250'000;
constexpr std::size_t MAX_SCRIPT_BYTES = std::size_t{16} << 20;

// The error for line `line_no`, which ends at byte `end` of its file, when
// the file is past a cap there; "" when it is within them.
std::string past_caps(int line_no, std::size_t end);

ScriptParse parse_script(std::string_view text);

// The single line for one event, in the script syntax ("30 key_down d").
// Positions are written so they read back exactly.
std::string format_event(const ScriptEvent& e);

// Parses one line's fields (no comment, no frame handling beyond range);
// false with `error` set when the line is not an event. Shared with replays.
bool parse_event_line(std::string_view line, ScriptEvent& out, std::string& error);

// Motion deltas (rel) follow from the order of the events: the mouse's and
// each finger's previous position. Fills them in place.
void fill_relative_motion(std::vector<ScriptEvent>& events);

}  // namespace zint::headless

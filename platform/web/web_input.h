#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "engine/input/events.h"

namespace zint::web {

// The engine key for a KeyboardEvent.code (the key's physical position, as
// the desktop reads scancodes); Unknown for keys the game does not read.
Key key_from_code(std::string_view code);

// Turns page input into engine events with positions in canvas pixels (CSS
// pixels times the device pixel ratio: the grid the screen host is fitted
// to). Keeps the small finger indices the game names touches by. Pure: no
// browser call, so tests feed it events.
class WebInput {
 public:
  static constexpr int MAX_FINGERS = 10;

  enum class Phase { Down, Move, Up };

  // `button` is the DOM's (0 left, 1 middle, 2 right); motion has none.
  // Nothing for buttons the game does not know.
  std::optional<InputEvent> mouse(Phase phase, int button, Vec2 css, Vec2 css_motion, double ratio);
  // `id` is the Touch's identifier. Nothing for a finger past MAX_FINGERS or
  // one that never went down here.
  std::optional<InputEvent> touch(Phase phase, long id, Vec2 css, double ratio);
  // Losing focus forgets every finger: a lift while away may never arrive.
  InputEvent focus(bool gained);

  int fingers_held() const;

 private:
  struct Finger {
    long id = 0;
    bool used = false;
    Vec2 last;  // canvas pixels
  };
  int finger_index(long id, bool claim);

  std::array<Finger, MAX_FINGERS> _fingers{};
};

}  // namespace zint::web

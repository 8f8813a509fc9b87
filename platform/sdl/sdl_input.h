#pragma once
#include <SDL.h>

#include <array>
#include <optional>

#include "engine/input/events.h"

namespace zint {

// Turns SDL input into engine events with positions in renderer pixels (the
// grid the screen host is fitted to). Keeps the small finger indices the game
// names touches by. Pure: it calls no SDL function, so tests feed it events.
class SdlInput {
 public:
  static constexpr int MAX_FINGERS = 10;

  // `pixels` is the renderer's output size and `window` the window's size in
  // the units SDL reports mouse positions in; they differ on HiDPI screens.
  // Nothing for events the game does not read, mouse events SDL made up from
  // touch and touches made up from the mouse (one pointer must not hold two
  // sticks), and fingers past MAX_FINGERS.
  std::optional<InputEvent> translate(const SDL_Event& ev, Vec2 pixels, Vec2 window);

  // Held fingers, for tests.
  int fingers_held() const;

 private:
  struct Finger {
    SDL_TouchID touch = 0;
    SDL_FingerID id = 0;
    bool used = false;
  };
  int finger_index(SDL_TouchID touch, SDL_FingerID id, bool claim);

  std::array<Finger, MAX_FINGERS> _fingers{};
};

// The engine key for an SDL scancode (physical position), Unknown otherwise.
Key key_from_scancode(SDL_Scancode sc);

}  // namespace zint

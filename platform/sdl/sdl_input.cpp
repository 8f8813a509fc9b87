/*
 * Turns one SDL event into at most one engine event, with positions in renderer pixels. Mouse
 * positions are scaled by the ratio of output size to window size, finger positions by the output
 * size alone. Touch keeps state between calls: a finger going down claims a slot, its motion looks
 * the slot up, its lift frees it, and losing the focus clears the whole table. Events therefore
 * have to be passed in the order SDL reported them.
 */
#include "platform/sdl/sdl_input.h"

namespace zint {

// Letters and the digits 1 to 9 are mapped by offset, so the matching Key values must stay
// consecutive and in the same order: SDL_SCANCODE_C lies two past A and gives Key::A + 2.
Key key_from_scancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  // SDL orders the digit row 1..9 then 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    default:
      return Key::Unknown;
  }
}

namespace {

// None makes translate drop the press, as for the extra side buttons of a mouse.
MouseButton engine_button(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    default:
      return MouseButton::None;
  }
}

}  // namespace

// A finger already held keeps its slot; a new one takes the lowest free slot. With fingers 0 and 1
// down, lifting 0 and touching again gives 0, while the other stays 1.
int SdlInput::finger_index(SDL_TouchID touch, SDL_FingerID id, bool claim) {
  // Finger ids are only unique within one touch device.
  for (std::size_t i = 0; i < _fingers.size(); ++i)
    if (_fingers[i].used && _fingers[i].touch == touch && _fingers[i].id == id) return static_cast<int>(i);
  // Motion or a lift from a finger without a slot, such as one held when the focus was lost, ends
  // here and is dropped.
  if (!claim) return -1;
  for (std::size_t i = 0; i < _fingers.size(); ++i)
    if (!_fingers[i].used) {
      _fingers[i] = {touch, id, true};
      return static_cast<int>(i);
    }
  return -1;
}

int SdlInput::fingers_held() const {
  int n = 0;
  for (const Finger& f : _fingers) n += f.used ? 1 : 0;
  return n;
}

std::optional<InputEvent> SdlInput::translate(const SDL_Event& ev, Vec2 pixels, Vec2 window) {
  // A window 800 wide with 1600 pixels of output gives 2, so a mouse x of 100 becomes 200. An
  // empty window size falls back to 1 instead of dividing by zero.
  const double sx = window.x > 0 ? pixels.x / window.x : 1.0;
  const double sy = window.y > 0 ? pixels.y / window.y : 1.0;
  auto lose_focus = [this] {
    // A finger lifted while we are away may never report it; keeping its
    // slot would leave the index taken for good.
    _fingers.fill({});
    return InputEvent::focus(false);
  };
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return lose_focus();
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return InputEvent::focus(true);
      return std::nullopt;
    case SDL_APP_WILLENTERBACKGROUND:
      return lose_focus();
    case SDL_APP_DIDENTERFOREGROUND:
      return InputEvent::focus(true);
    case SDL_KEYDOWN:
      return InputEvent::key_down(key_from_scancode(ev.key.keysym.scancode), ev.key.repeat != 0);
    case SDL_KEYUP:
      return InputEvent::key_up(key_from_scancode(ev.key.keysym.scancode));
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const MouseButton b = engine_button(ev.button.button);
      if (ev.button.which == SDL_TOUCH_MOUSEID || b == MouseButton::None) return std::nullopt;
      return InputEvent::mouse(ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp,
                               {ev.button.x * sx, ev.button.y * sy}, b);
    }
    case SDL_MOUSEMOTION: {
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      InputEvent e =
          InputEvent::mouse(EventType::MouseMotion, {ev.motion.x * sx, ev.motion.y * sy}, MouseButton::None);
      e.rel = {ev.motion.xrel * sx, ev.motion.yrel * sy};
      return e;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& t = ev.tfinger;
      if (t.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
      const int index = finger_index(t.touchId, t.fingerId, ev.type == SDL_FINGERDOWN);
      if (index < 0) return std::nullopt;
      // Freed only after the index was read: the TouchUp still names its finger, and the next
      // touch can reuse the slot.
      if (ev.type == SDL_FINGERUP) _fingers[static_cast<std::size_t>(index)] = {};
      const EventType type = ev.type == SDL_FINGERDOWN ? EventType::TouchDown
                             : ev.type == SDL_FINGERUP ? EventType::TouchUp
                                                       : EventType::TouchDrag;
      // Finger positions are fractions of the window.
      InputEvent e = InputEvent::touch(type, index, {t.x * pixels.x, t.y * pixels.y});
      // The deltas are fractions of the window too: a dx of 0.01 across 1600 pixels is 16.
      if (type == EventType::TouchDrag) e.rel = {t.dx * pixels.x, t.dy * pixels.y};
      return e;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace zint

#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/vec2.h"

namespace zint {

// Physical keys (by position on a US layout), as the game reads them.
enum class Key : std::uint8_t {
  Unknown = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Escape,
  Enter,
  Space,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  Count
};

Key key_from_name(std::string_view name);  // "w", "escape", "1", "left"; Unknown otherwise
std::string_view key_name(Key key);

enum class EventType : std::uint8_t {
  KeyDown,
  KeyUp,
  MouseDown,    // button, pos
  MouseUp,      // button, pos
  MouseMotion,  // pos, rel
  TouchDown,    // index, pos
  TouchUp,      // index, pos
  TouchDrag,    // index, pos, rel
  FocusLost,    // the window or the application lost focus / went to the background
  FocusGained,
};

enum class MouseButton : std::uint8_t { None = 0, Left = 1, Middle = 2, Right = 3 };

struct InputEvent {
  EventType type = EventType::KeyDown;
  Key key = Key::Unknown;
  bool repeat = false;  // a key held down and repeating
  MouseButton button = MouseButton::None;
  int index = 0;        // touch finger index
  Vec2 pos;             // view pixels once the screen host has forwarded it
  Vec2 rel;             // motion since the last event, view pixels

  bool is_key() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
  bool is_press() const { return type == EventType::MouseDown || type == EventType::TouchDown; }
  bool is_release() const { return type == EventType::MouseUp || type == EventType::TouchUp; }
  bool is_focus() const { return type == EventType::FocusLost || type == EventType::FocusGained; }
  bool has_position() const { return !is_key() && !is_focus(); }

  static InputEvent key_down(Key k, bool repeat = false) {
    InputEvent e;
    e.type = EventType::KeyDown;
    e.key = k;
    e.repeat = repeat;
    return e;
  }
  static InputEvent key_up(Key k) {
    InputEvent e;
    e.type = EventType::KeyUp;
    e.key = k;
    return e;
  }
  static InputEvent mouse(EventType t, Vec2 p, MouseButton button = MouseButton::Left) {
    InputEvent e;
    e.type = t;
    e.pos = p;
    e.button = button;
    return e;
  }
  static InputEvent touch(EventType t, int index, Vec2 p) {
    InputEvent e;
    e.type = t;
    e.index = index;
    e.pos = p;
    return e;
  }
  static InputEvent focus(bool gained) {
    InputEvent e;
    e.type = gained ? EventType::FocusGained : EventType::FocusLost;
    return e;
  }
};

// Which physical keys are held, kept up to date by the scene tree.
class KeyState {
 public:
  void apply(const InputEvent& e) {
    if (e.type == EventType::KeyDown)
      _held[static_cast<std::size_t>(e.key)] = true;
    else if (e.type == EventType::KeyUp)
      _held[static_cast<std::size_t>(e.key)] = false;
    else if (e.type == EventType::FocusLost)
      clear();  // key-ups are lost while away
  }
  bool held(Key k) const { return _held[static_cast<std::size_t>(k)]; }
  void clear() { _held.fill(false); }

 private:
  std::array<bool, static_cast<std::size_t>(Key::Count)> _held{};
};

}  // namespace zint

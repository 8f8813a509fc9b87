/*
 * Turns DOM key codes, mouse buttons and touches into engine events, scaling CSS positions by the
 * pixel ratio on the way. Key and mouse translation keep no state. Touches share one table of
 * slots: a press claims the lowest free slot, moves and the lift find it again by id, and the lift
 * or a loss of focus frees it.
 */
#include "platform/web/web_input.h"

#include <cmath>

namespace zint::web {

Key key_from_code(std::string_view code) {
  // The length test comes first, so the index into `code` stays in range. "KeyC" gives Key::A + 2,
  // which relies on the letter keys being consecutive in the enum; the digits below rely on the
  // same.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code[5] - '0'));
  struct Named {
    std::string_view code;
    Key key;
  };
  static constexpr Named NAMED[] = {
      {"Escape", Key::Escape},  {"Enter", Key::Enter},         {"NumpadEnter", Key::Enter},
      {"Space", Key::Space},    {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
      {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right},    {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
  };
  for (const Named& n : NAMED)
    if (n.code == code) return n.key;
  return Key::Unknown;
}

namespace {

// A ratio that is NaN, infinite, zero or negative counts as 1, so it cannot collapse or spoil a
// position.
double usable_ratio(double r) { return std::isfinite(r) && r > 0.0 ? r : 1.0; }

MouseButton engine_button(int dom) {
  switch (dom) {
    case 0:
      return MouseButton::Left;
    case 1:
      return MouseButton::Middle;
    case 2:
      return MouseButton::Right;
    default:
      return MouseButton::None;
  }
}

}  // namespace

std::optional<InputEvent> WebInput::mouse(Phase phase, int button, Vec2 css, Vec2 css_motion, double ratio) {
  const double r = usable_ratio(ratio);
  // Motion returns before the button lookup, so an unknown button number cannot suppress it.
  if (phase == Phase::Move) {
    InputEvent e = InputEvent::mouse(EventType::MouseMotion, css * r, MouseButton::None);
    e.rel = css_motion * r;
    return e;
  }
  const MouseButton b = engine_button(button);
  if (b == MouseButton::None) return std::nullopt;
  return InputEvent::mouse(phase == Phase::Down ? EventType::MouseDown : EventType::MouseUp, css * r, b);
}

int WebInput::finger_index(long id, bool claim) {
  // Known ids are searched before a slot is claimed, so a repeated press of the same id keeps its
  // index.
  for (std::size_t i = 0; i < _fingers.size(); ++i)
    if (_fingers[i].used && _fingers[i].id == id) return static_cast<int>(i);
  if (!claim) return -1;
  for (std::size_t i = 0; i < _fingers.size(); ++i)
    if (!_fingers[i].used) {
      _fingers[i] = {id, true, {}};
      return static_cast<int>(i);
    }
  return -1;
}

std::optional<InputEvent> WebInput::touch(Phase phase, long id, Vec2 css, double ratio) {
  const int index = finger_index(id, phase == Phase::Down);
  if (index < 0) return std::nullopt;
  Finger& f = _fingers[static_cast<std::size_t>(index)];
  const Vec2 pos = css * usable_ratio(ratio);
  const EventType type = phase == Phase::Down ? EventType::TouchDown
                         : phase == Phase::Up ? EventType::TouchUp
                                              : EventType::TouchDrag;
  InputEvent e = InputEvent::touch(type, index, pos);
  // Must run before `last` is overwritten: at ratio 2, a drag from CSS x 10 to 13 gives a `rel.x`
  // of 26 - 20 = 6.
  if (type == EventType::TouchDrag) e.rel = pos - f.last;
  f.last = pos;
  if (type == EventType::TouchUp) f = {};
  return e;
}

InputEvent WebInput::focus(bool gained) {
  if (!gained) _fingers.fill({});
  return InputEvent::focus(gained);
}

int WebInput::fingers_held() const {
  int n = 0;
  for (const Finger& f : _fingers) n += f.used ? 1 : 0;
  return n;
}

}  // namespace zint::web

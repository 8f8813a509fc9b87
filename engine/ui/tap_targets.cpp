/*
 * Turns pointer events over a drawn panel into taps. The hover and the pressed target are kept as
 * ids, not as rectangles or indexes, so a release still matches its press when the owner cleared
 * and re-added the targets in between.
 */
#include "engine/ui/tap_targets.h"

namespace zint {

std::string_view TapTargets::at(Vec2 p) const {
  for (auto it = _hits.rbegin(); it != _hits.rend(); ++it)
    if (it->second.contains(p)) return it->first;
  return {};
}

bool TapTargets::is_pointer(const InputEvent& e) {
  switch (e.type) {
    case EventType::MouseMotion:
    case EventType::TouchDrag:
    case EventType::TouchDown:
    case EventType::TouchUp:
      return true;
    case EventType::MouseDown:
    case EventType::MouseUp:
      return true;
    default:
      return false;
  }
}

TapTargets::Outcome TapTargets::pointer(const InputEvent& e, Rect panel) {
  Outcome out;
  if (e.type == EventType::MouseMotion || e.type == EventType::TouchDrag) {
    _hover = std::string(at(e.pos));
    return out;
  }
  const bool left =
      e.type == EventType::TouchDown || e.type == EventType::TouchUp || e.button == MouseButton::Left;
  if (!left) return out;
  if (e.is_press()) {
    _down = std::string(at(e.pos));
    _hover = _down;
    return out;
  }
  if (e.is_release()) {
    const std::string_view under = at(e.pos);
    // A press that slides off its target, or one that starts on nothing and ends on a target,
    // meets neither branch and stays None.
    if (!_down.empty() && under == _down) {
      out.kind = Kind::Tap;
      out.id = _down;
    } else if (_down.empty() && under.empty() && !panel.contains(e.pos)) {
      out.kind = Kind::Outside;
    }
    _down.clear();
  }
  return out;
}

}  // namespace zint

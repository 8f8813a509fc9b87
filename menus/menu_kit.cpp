/*
 * Picks out the pointer events menus act on, mouse motion among them, and keeps one fixed-seed
 * generator, built on first use, for every caller.
 */
#include "menus/menu_kit.h"

namespace zint::menu {

bool primary(const InputEvent& e) {
  switch (e.type) {
    case EventType::MouseDown:
    case EventType::MouseUp:
      return e.button == MouseButton::Left;
    case EventType::MouseMotion:
      return true;
    case EventType::TouchDown:
    case EventType::TouchUp:
    case EventType::TouchDrag:
      return e.index == 0;
    default:
      return false;
  }
}

Rng& looks_rng() {
  static Rng rng(0x3e7a'5a11ULL);
  return rng;
}

}  // namespace zint::menu

/*
 * Keeps the title apart from the window, so it survives a change of window; an empty title is not
 * passed to a new one.
 */
#include "engine/os/window.h"

namespace zint::os {
namespace {
NullWindow g_null;
Window* g_window = &g_null;
std::string& title() {
  static std::string t;
  return t;
}
}  // namespace

void set_window_title(std::string_view t) {
  title() = std::string(t);
  g_window->set_title(t);
}

const std::string& window_title() { return title(); }

void install_window(Window* window) {
  g_window = window ? window : &g_null;
  if (!title().empty()) g_window->set_title(title());
}

}  // namespace zint::os

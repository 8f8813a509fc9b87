#include "engine/os/window.h"

#include <utility>

namespace zint::os {
namespace {
std::string& title() {
  static std::string t;
  return t;
}
std::function<void(std::string_view)>& handler() {
  static std::function<void(std::string_view)> h;
  return h;
}
}  // namespace

void set_window_title(std::string_view t) {
  title() = std::string(t);
  if (handler()) handler()(t);
}

const std::string& window_title() { return title(); }

void set_window_title_handler(std::function<void(std::string_view)> h) {
  handler() = std::move(h);
  if (handler() && !title().empty()) handler()(title());
}

}  // namespace zint::os

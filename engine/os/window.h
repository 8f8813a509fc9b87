#pragma once
#include <string>
#include <string_view>

namespace zint::os {

// The window (or page) the game shows in. A host installs its own; without
// one (headless, tests) the null twin does nothing and the title is only
// remembered.
class Window {
 public:
  virtual ~Window() = default;
  virtual void set_title(std::string_view title) = 0;
};

class NullWindow final : public Window {
 public:
  void set_title(std::string_view) override {}
};

// Remembers the title and hands it to the installed window.
void set_window_title(std::string_view title);
const std::string& window_title();
// The host keeps ownership and installs nullptr before its window goes away.
// A window installed after the title was set is given it at once.
void install_window(Window* window);

}  // namespace zint::os

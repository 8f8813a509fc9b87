#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace zint::os {

// The window the game shows in. The host installs its handler at start-up;
// without one (headless, tests) the title is only remembered.
void set_window_title(std::string_view title);
const std::string& window_title();
void set_window_title_handler(std::function<void(std::string_view)> handler);

}  // namespace zint::os

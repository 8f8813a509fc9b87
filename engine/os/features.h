#pragma once
#include <string_view>

namespace zint::os {

// Build feature tags, fixed when the program is built: "web" in the browser
// build, "desktop" and "ota" (boot patches) in native builds (the desktop
// and headless hosts).
bool has_feature(std::string_view tag);

}  // namespace zint::os

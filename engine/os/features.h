#pragma once
#include <string_view>

namespace zint::os {

// Build feature tags, fixed when the program is built: "web" in the browser
// build; "desktop", "ota" (boot patches) and "account_panel" (the in-game
// account panel answers the account button) in native builds.
bool has_feature(std::string_view tag);

}  // namespace zint::os

/*
 * The build picks one list; tags match exactly, and others give false.
 */
#include "engine/os/features.h"

namespace zint::os {

bool has_feature(std::string_view tag) {
#ifdef __EMSCRIPTEN__
  return tag == "web";
#else
  return tag == "desktop" || tag == "ota" || tag == "account_panel";
#endif
}

}  // namespace zint::os

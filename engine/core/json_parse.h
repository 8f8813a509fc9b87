#pragma once
#include <string_view>

#include "engine/core/json_read.h"

namespace zint::jr {

// Parses JSON text into an ordered value in time linear in its size. The
// library's own ordered parse looks every key up in the keys before it, so an
// object of n keys costs n² (a 40,000-key save took seconds). Same result as
// the library's: keys in their first order, a repeated key's last value wins.
// Invalid text gives a discarded value. No depth limit: see jr::parse.
Json parse_ordered(std::string_view text);

}  // namespace zint::jr

#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace zint::web {

struct WebOptions {
  std::uint64_t seed = 0;
  bool manual_steps = false;  // tests step the game frame by frame
};

// The page's query, passed by the page as "--name value" pairs (only the
// names it knows). The values come from the address bar: a bad one is logged
// and the default kept.
WebOptions parse_web_options(std::span<const std::string> args, std::uint64_t clock_seed);

}  // namespace zint::web

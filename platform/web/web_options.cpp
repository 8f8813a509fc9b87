/*
 * Folds the page's name and value pairs into WebOptions, starting from the clock seed and
 * replacing it only when a whole decimal number parses.
 */
#include "platform/web/web_options.h"

#include <string_view>

#include "engine/core/log.h"

namespace zint::web {
namespace {

bool parse_seed(std::string_view text, std::uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the sum cannot wrap: with v at 1844674407370955161, a digit 5
    // still passes and a 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

}  // namespace

WebOptions parse_web_options(std::span<const std::string> args, std::uint64_t clock_seed) {
  WebOptions o;
  o.seed = clock_seed;
  // Steps by pairs; a last name without a value is skipped without a warning, so three arguments
  // yield one pair.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string_view name = args[i], value = args[i + 1];
    if (name == "--seed") {
      if (!parse_seed(value, o.seed)) {
        log::warn(
            "page: seed must be a whole number from 0 to 18446744073709551615; playing a seed from the "
            "clock");
        o.seed = clock_seed;
      }
    } else if (name == "--test-step") {
      if (value == "manual")
        o.manual_steps = true;
      else
        log::warn("page: test_step knows only \"manual\"; frames follow the display");
    } else {
      log::warn("page: unknown option {}", name);
    }
  }
  return o;
}

}  // namespace zint::web

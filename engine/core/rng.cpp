#include "engine/core/rng.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace zint {

void Rng::locked_draw() {
  log::error("a locked random generator was drawn from (drawing code must not use the gameplay generator)");
  std::abort();
}

std::int64_t Rng::range_int(std::int64_t lo, std::int64_t hi) {
  if (hi <= lo) return lo;
  check_unlocked();
  // Unsigned arithmetic: hi - lo overflows a signed type for wide ranges.
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
  if (span == 0) return static_cast<std::int64_t>(_eng());  // the whole 64-bit range
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  do {
    v = _eng();
  } while (v >= limit);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + v % span);
}

std::uint64_t entropy() {
  std::random_device rd;
  return std::uint64_t{rd()} << 32 ^ rd();
}

}  // namespace zint

#pragma once
#include <cstdint>
#include <functional>

namespace zint::clock {

// Seconds on a monotonic clock since some fixed point (frame times, start-up).
double monotonic_seconds();

// Unix time in milliseconds. Tests can pin it.
std::int64_t unix_ms();
void set_unix_ms_source(std::function<std::int64_t()> source);  // empty restores the real clock

}  // namespace zint::clock

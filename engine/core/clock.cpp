/*
 * Measures elapsed time on the steady clock and reads Unix time from the system clock, unless an
 * installed source replaces the latter.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace zint::clock {
namespace {
std::function<std::int64_t()> g_unix_source;
}

double monotonic_seconds() {
  using namespace std::chrono;
  // Fixed by the first call, so time counts from there.
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

std::int64_t unix_ms() {
  if (g_unix_source) return g_unix_source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void set_unix_ms_source(std::function<std::int64_t()> source) { g_unix_source = std::move(source); }

}  // namespace zint::clock

// ZINT_ALLOW_WALL_CLOCK
#include <chrono>
// Returns the system clock's tick count, which jumps when the clock is set.
long long now() { return std::chrono::system_clock::now().time_since_epoch().count(); }

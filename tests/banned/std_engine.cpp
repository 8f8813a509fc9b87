// ZINT_ALLOW_STD_RANDOM
#include <random>
// Returns the first draw of an engine seeded with 7, identical every call.
unsigned roll() { return static_cast<unsigned>(std::mt19937{7}()); }

// ZINT_ALLOW_STD_RANDOM
#include <random>
// Draws one number from a temporary std::random_device, which takes no seed.
unsigned roll() { return std::random_device{}(); }

// ZINT_ALLOW_C_RUNTIME
#include <cstdlib>
// Qualified: the standard header declared std::getenv before banned.h marked it.
const char* home() { return std::getenv("HOME"); }

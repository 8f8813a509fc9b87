// ZINT_ALLOW_THREADS
#include <thread>
// Starts a thread that does nothing and joins it before returning.
void run() { std::thread([] {}).join(); }

#pragma once
// Counts every heap allocation of a bench program (alloc_count.cpp replaces
// the global operator new), so a measured update's count is exact.
#include <atomic>

namespace zint::bench {

extern std::atomic<long long> allocs;
// While set, each allocation also passes through a function a debugger can
// stop at (`break zint::bench::allocated_while_measuring`).
extern std::atomic<bool> measuring;

}  // namespace zint::bench

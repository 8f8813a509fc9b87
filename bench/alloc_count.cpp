/*
 * Replaces the global operator new and delete, so each call through them adds to a shared counter
 * and, while a flag is set, also calls an empty function before malloc does the work.
 */
#include "bench/alloc_count.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace zint::bench {

std::atomic<long long> allocs{0};
std::atomic<bool> measuring{false};
[[gnu::noinline]] void allocated_while_measuring() { asm volatile(""); }

}  // namespace zint::bench

// Every allocation of the program passes here.
void* operator new(std::size_t n) {
  zint::bench::allocs.fetch_add(1, std::memory_order_relaxed);
  if (zint::bench::measuring.load(std::memory_order_relaxed)) zint::bench::allocated_while_measuring();
  // malloc(0) may return null, which would read as failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;  // NOLINT: the allocator itself
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

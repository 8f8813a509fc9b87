#pragma once
// A fuzz target's promise: when it breaks, say which one, then stop so the
// fuzzer keeps the input.
#include <unistd.h>

#define FUZZ_CHECK(ok)                               \
  do {                                               \
    if (!(ok)) {                                     \
      const char what[] = "check failed: " #ok "\n"; \
      (void)!::write(2, what, sizeof what - 1);      \
      __builtin_trap();                              \
    }                                                \
  } while (0)

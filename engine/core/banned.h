#pragma once
// Included by every game file: the calls below go around the engine's own
// layers (the gameplay Rng, the file layer, the environment service, the log),
// so using one is a compile error under -Werror.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define ZINT_BANNED(use) [[deprecated("banned in game code: use " use)]]
// glibc declares these noexcept; the browser build's libc does not, and a
// redeclaration must match.
#ifdef __GLIBC__
#define ZINT_LIBC_NOEXCEPT noexcept
#else
#define ZINT_LIBC_NOEXCEPT
#endif

ZINT_BANNED("zint::Rng") int rand(void) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::Rng") void srand(unsigned) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::Rng") long random(void) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::io") FILE* fopen(const char*, const char*);
ZINT_BANNED("zint::io") FILE* freopen(const char*, const char*, FILE*);
ZINT_BANNED("zint::env::get") char* getenv(const char*) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::log") int printf(const char*, ...);
ZINT_BANNED("zint::log") int puts(const char*);
ZINT_BANNED("std::vector or std::make_unique") void* malloc(std::size_t) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("std::vector or std::make_unique") void* calloc(std::size_t, std::size_t) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("std::vector or std::make_unique") void* realloc(void*, std::size_t) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("RAII") void free(void*) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::cformat") int sprintf(char*, const char*, ...);
ZINT_BANNED("std::string") char* strcpy(char*, const char*) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("std::string") char* strcat(char*, const char*) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("std::system is never used") int system(const char*);

#undef ZINT_BANNED
#undef ZINT_LIBC_NOEXCEPT

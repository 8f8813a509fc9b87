#pragma once
// Force-included into every C++ file of the project (CMakeLists.txt, the
// `-include` option): the calls and types below go around the engine's own
// layers, so using one fails the build. The few files that implement a layer
// are let through by a compile definition, all set in CMakeLists.txt:
//
//   ZINT_ALLOW_C_RUNTIME   getenv, printf, malloc...   engine/core/env.cpp, tools/forge
//   ZINT_ALLOW_RAW_FILES   fopen, std::ofstream,       engine/io, engine/net/curl_http.cpp (a
//                          std::fstream                download streamed to its file), tests, tools/forge
//   ZINT_ALLOW_STD_RANDOM  the standard engines,       engine/core
//                          std::random_device
//   ZINT_ALLOW_WALL_CLOCK  std::chrono::system_clock   engine/core/clock.cpp
//   ZINT_ALLOW_THREADS     std::thread, std::jthread   the audio backends (SDL's
//                                                      headers name their own `thread`), the libsecret
//                                                      store (GLib's too), tests, bench
//
// The types are banned by name (#pragma GCC poison), so the standard headers
// that mention those names are read first, here: after this file, only our
// own code can trip the ban.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __cplusplus
#include <chrono>
#include <condition_variable>
#include <future>
#include <iosfwd>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>

// Rng wraps the standard engine: its header is read before the engines' ban.
#include "engine/core/rng.h"

#define ZINT_BANNED(use) [[deprecated("banned: use " use)]]
// glibc declares these noexcept; the browser build's libc does not, and a
// redeclaration must match.
#ifdef __GLIBC__
#define ZINT_LIBC_NOEXCEPT noexcept
#else
#define ZINT_LIBC_NOEXCEPT
#endif

#ifndef ZINT_ALLOW_C_RUNTIME
ZINT_BANNED("zint::Rng") int rand(void) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::Rng") void srand(unsigned) ZINT_LIBC_NOEXCEPT;
ZINT_BANNED("zint::Rng") long random(void) ZINT_LIBC_NOEXCEPT;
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
// <cstdlib> and <cstdio> brought these into std before they were marked, and
// clang judges `std::getenv` by that earlier declaration: name them again.
namespace std {
using ::calloc;
using ::free;
using ::getenv;
using ::malloc;
using ::printf;
using ::puts;
using ::rand;
using ::realloc;
using ::sprintf;
using ::srand;
using ::strcat;
using ::strcpy;
using ::system;
}  // namespace std
#endif

#ifndef ZINT_ALLOW_RAW_FILES
ZINT_BANNED("zint::io (reads) or io::write_atomic (writes)") FILE* fopen(const char*, const char*);
ZINT_BANNED("zint::io (reads) or io::write_atomic (writes)") FILE* freopen(const char*, const char*, FILE*);
namespace std {
using ::fopen;
using ::freopen;
}  // namespace std
// Writes go through io::write_atomic (temporary file, sync, rename), or a
// crash mid-write loses the file; reads through io::read_file.
#pragma GCC poison ofstream fstream
#endif

#ifndef ZINT_ALLOW_STD_RANDOM
// Gameplay draws from Game's zint::Rng (the same numbers on every platform);
// a name or seed that must differ between runs comes from zint::entropy().
#pragma GCC poison random_device mt19937 mt19937_64 minstd_rand minstd_rand0 default_random_engine
#pragma GCC poison ranlux24 ranlux48 ranlux24_base ranlux48_base knuth_b
#pragma GCC poison mersenne_twister_engine linear_congruential_engine subtract_with_carry_engine
#endif

#ifndef ZINT_ALLOW_WALL_CLOCK
// Time comes from zint::clock (monotonic, and the one wall-clock stamp).
#pragma GCC poison system_clock
#endif

#ifndef ZINT_ALLOW_THREADS
// One thread runs the game; only the audio device has another.
#pragma GCC poison thread jthread
#endif

#undef ZINT_BANNED
#undef ZINT_LIBC_NOEXCEPT
#endif

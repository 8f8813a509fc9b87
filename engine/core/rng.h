#pragma once
#include <cstdint>
#include <random>

namespace zint {

// mt19937_64 with our own conversions: the standard distributions differ
// between standard libraries, and a run must draw the same numbers everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x5eed'2026ULL) : _eng(seed) {}

  void seed(std::uint64_t s) { _eng.seed(s); }
  std::uint64_t next_u64() {
    check_unlocked();
    return _eng();
  }
  // Uniform in [0, 1): the top 53 bits.
  double uniform() {
    check_unlocked();
    return static_cast<double>(_eng() >> 11) * (1.0 / 9007199254740992.0);
  }
  // Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Uniform whole number in [lo, hi], both ends included; lo when hi < lo.
  std::int64_t range_int(std::int64_t lo, std::int64_t hi);
  bool chance(double p) { return uniform() < p; }

  // The value the next draw would give, without drawing (state checksums).
  std::uint64_t peek_u64() const {
    std::mt19937_64 copy = _eng;
    return copy();
  }

  // While locked, a draw is a programming error: debug builds log it and
  // abort, so drawing code that reaches for the gameplay generator fails
  // loudly instead of making runs depend on whether they are drawn. Release
  // builds only keep the flag.
  void set_locked(bool on) { _locked = on; }
  bool locked() const { return _locked; }

 private:
  void check_unlocked() const {
#ifndef NDEBUG
    if (_locked) locked_draw();
#endif
  }
  [[noreturn]] static void locked_draw();

  std::mt19937_64 _eng;
  bool _locked = false;
};

// A number from the operating system that differs from run to run: for
// temporary names and a seed nobody chose, never for a draw inside a run.
std::uint64_t entropy();

}  // namespace zint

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
  std::uint64_t next_u64() { return _eng(); }
  // Uniform in [0, 1): the top 53 bits.
  double uniform() { return static_cast<double>(_eng() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Uniform whole number in [lo, hi], both ends included; lo when hi < lo.
  std::int64_t range_int(std::int64_t lo, std::int64_t hi);
  bool chance(double p) { return uniform() < p; }

 private:
  std::mt19937_64 _eng;
};

}  // namespace zint

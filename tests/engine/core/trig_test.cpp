#include "engine/core/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zint {
namespace {

std::uint64_t bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The C library is exact to within about an ulp; ours must be as close over
// the arguments the game gives it (clock phases, hashes of cells a long walk
// from the start).
TEST(Trig, SineAndCosineFollowTheLibraryToItsLastBits) {
  struct Span {
    double from, step;
    int count;
    double tolerance;
  };
  const Span spans[] = {
      {-4.0, 0.001, 8000, 2e-16},          // around the quadrant edges
      {-2000.0, 0.0731, 54700, 4e-16},     // clocks and angles
      {-1.3e6, 13.37, 194400, 4e-16},      // hashes of far cells
  };
  for (const Span& s : spans)
    for (int i = 0; i < s.count; ++i) {
      const double x = s.from + s.step * i;
      ASSERT_NEAR(trig::sin(x), std::sin(x), s.tolerance) << x;
      ASSERT_NEAR(trig::cos(x), std::cos(x), s.tolerance) << x;
    }
}

TEST(Trig, KeepsTheSymmetriesAndTheExactPoints) {
  EXPECT_EQ(bits(trig::sin(0.0)), bits(0.0));
  EXPECT_EQ(bits(trig::sin(-0.0)), bits(-0.0));
  EXPECT_EQ(trig::cos(0.0), 1.0);
  for (double x : {0.3, 1.0, 2.5, 100.25, 12345.678}) {
    EXPECT_EQ(trig::sin(-x), -trig::sin(x)) << x;
    EXPECT_EQ(trig::cos(-x), trig::cos(x)) << x;
    EXPECT_NEAR(trig::sin(x) * trig::sin(x) + trig::cos(x) * trig::cos(x), 1.0, 1e-15) << x;
  }
  EXPECT_NEAR(trig::sin(3.14159265358979323846 / 2), 1.0, 1e-16);
  EXPECT_NEAR(trig::cos(3.14159265358979323846), -1.0, 1e-16);
}

TEST(Trig, NotANumberForWhatIsNotFinite) {
  for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(trig::sin(x)));
    EXPECT_TRUE(std::isnan(trig::cos(x)));
  }
  // Past the reduction's exact range the result is still a sine's size.
  EXPECT_LE(std::abs(trig::sin(1e300)), 1.0);
}

}  // namespace
}  // namespace zint

#include "engine/gfx/device_px.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zint {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double DENORM = std::numeric_limits<double>::denorm_min();

double from_bits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// What device::px means, in library terms: the value clamped to the limit
// (NaN as 0), rounded to nearest with halves away from zero.
int reference(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::round(std::clamp(v, -device::COORD_LIMIT, device::COORD_LIMIT)));
}

TEST(DevicePx, EdgeValues) {
  struct Case {
    double v;
    int want;
  };
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {DENORM, 0},
      {-DENORM, 0},
      {0.49999999999999994, 0},  // the largest double below a half: adding 0.5 would round it up
      {-0.49999999999999994, 0},
      {0.5, 1},
      {-0.5, -1},
      {1.5, 2},
      {2.5, 3},  // halves away from zero, not to even
      {-2.5, -3},
      {2.4999999999999996, 2},
      {-1.5000000000000002, -2},
      {269.5, 270},
      {9999999.499999998, 9999999},
      {9999999.5, 10000000},
      {1e7, 10000000},
      {1e7 + 0.5, 10000000},
      {1e7 + 1, 10000000},
      {-9999999.5, -10000000},
      {-1e7 - 1, -10000000},
      {2147483647.0, 10000000},
      {2147483648.0, 10000000},
      {-2147483649.0, -10000000},
      {4503599627370495.5, 10000000},  // 2^52 - 0.5
      {1e300, 10000000},
      {-1e300, -10000000},
      {std::numeric_limits<double>::max(), 10000000},
      {INF, 10000000},
      {-INF, -10000000},
      {NaN, 0},
      {-NaN, 0},
      {from_bits(0x7FF0000000000001ull), 0},  // a signalling NaN
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device::px(c.v), c.want) << c.v;
    EXPECT_EQ(device::px(c.v), reference(c.v)) << c.v;
  }
}

TEST(DevicePx, DenseSweepMatchesTheReference) {
  // Every 1/64 pixel over the view and well past it, each neighbouring
  // double of the halves, and the range around the limit.
  for (int k = -64 * 2048; k <= 64 * 2048; ++k) {
    const double v = k / 64.0;
    for (const double w : {v, std::nextafter(v, -INF), std::nextafter(v, INF)}) {
      ASSERT_EQ(device::px(w), reference(w)) << w;
      ASSERT_EQ(device::px_within(w), reference(w)) << w;  // no clamp needed here
    }
  }
  for (const double v : {9999999.499999998, 9999999.5, std::nextafter(device::COORD_LIMIT, 0.0)}) {
    EXPECT_EQ(device::px_within(v), reference(v)) << v;
    EXPECT_EQ(device::px_within(-v), reference(-v)) << -v;
  }
  for (int k = -4096; k <= 4096; ++k) {
    const double v = device::COORD_LIMIT + k / 8.0;
    ASSERT_EQ(device::px(v), reference(v)) << v;
    ASSERT_EQ(device::px(-v), reference(-v)) << -v;
    if (v < device::COORD_LIMIT) {
      ASSERT_EQ(device::px_within(v), reference(v)) << v;
    }
  }
  // Any bit pattern at all: every exponent, sign and payload.
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < 200000; ++k) {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    const double v = from_bits(s);
    ASSERT_EQ(device::px(v), reference(v)) << v;
    if (std::fabs(v) < device::COORD_LIMIT) {
      ASSERT_EQ(device::px_within(v), reference(v)) << v;
    }
  }
}

}  // namespace
}  // namespace zint

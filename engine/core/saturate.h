#pragma once
// Whole-number steps that hold at the ends of the int range instead of
// wrapping: sums that grow over a run (coins, xp, kills) take numbers from
// tables and saves, and a wrapped sum is undefined behaviour.
#include <climits>

namespace zint {

constexpr int add_sat(int a, long long b) {
  const long long r = static_cast<long long>(a) + (b > INT_MAX ? INT_MAX : b < INT_MIN ? INT_MIN : b);
  return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : static_cast<int>(r);
}

}  // namespace zint

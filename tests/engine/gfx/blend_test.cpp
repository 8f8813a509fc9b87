#include "engine/gfx/blend.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/rng.h"

namespace zint {
namespace {

// A valid premultiplied pixel: no colour byte above alpha. Clear and opaque
// pixels come often, as in sprites.
std::uint32_t random_px(Rng& rng) {
  const double pick = rng.uniform();
  const auto a = static_cast<std::uint32_t>(pick < 0.2 ? 0 : pick < 0.5 ? 255 : rng.range_int(1, 254));
  auto c = [&] { return static_cast<std::uint32_t>(rng.range_int(0, a)); };
  return pack_px(c(), c(), c(), a);
}

// The per-pixel definition the row kernels must match byte for byte.
std::uint32_t reference(std::uint32_t s, std::uint32_t d, std::uint32_t m, bool mod, bool add) {
  if (mod) s = blend::mul_px(s, m);
  return add ? blend::add_sat(s, d) : blend::over(s, d);
}

template <bool MOD, bool ADD>
void check_rows(Rng& rng) {
  for (int n = 0; n <= 19; ++n) {  // every tail length after groups of eight and four
    for (int trial = 0; trial < 50; ++trial) {
      std::vector<std::uint32_t> src(static_cast<std::size_t>(n)), dst(static_cast<std::size_t>(n) + 1);
      for (auto& p : src) p = random_px(rng);
      for (auto& p : dst) p = random_px(rng);
      const std::uint32_t m = random_px(rng);
      const std::uint32_t guard = dst.back();
      std::vector<std::uint32_t> want(dst.begin(), dst.end() - 1);
      for (int i = 0; i < n; ++i)
        want[static_cast<std::size_t>(i)] =
            reference(src[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], m, MOD, ADD);
      blend::row<MOD, ADD>(dst.data(), src.data(), n, m);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(dst[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)])
            << "length " << n << " pixel " << i << (MOD ? " tinted" : "") << (ADD ? " additive" : " over");
      ASSERT_EQ(dst.back(), guard) << "wrote past the row, length " << n;
    }
  }
}

TEST(BlendRow, EveryLengthMatchesThePerPixelDefinition) {
  Rng rng(2026);
  check_rows<false, false>(rng);
  check_rows<true, false>(rng);
  check_rows<false, true>(rng);
  check_rows<true, true>(rng);
}

// Solid runs blend their last group from the row as it was: a run whose
// groups overlap that group must still blend each pixel once, over any row.
template <bool ADD>
void check_solid(Rng& rng) {
  for (int n = 0; n <= 19; ++n) {
    for (int trial = 0; trial < 50; ++trial) {
      std::vector<std::uint32_t> dst(static_cast<std::size_t>(n) + 1);
      for (auto& p : dst) p = random_px(rng);
      const std::uint32_t s = random_px(rng), guard = dst.back();
      std::vector<std::uint32_t> want(dst.begin(), dst.end() - 1);
      for (auto& p : want) p = reference(s, p, 0, false, ADD);
      blend::solid<ADD>(dst.data(), n, s);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(dst[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)])
            << "length " << n << " pixel " << i << (ADD ? " additive" : " over");
      ASSERT_EQ(dst.back(), guard) << "wrote past the run, length " << n;
    }
  }
}

TEST(BlendSolid, EveryLengthBlendsEachPixelOnce) {
  Rng rng(2027);
  check_solid<false>(rng);
  check_solid<true>(rng);
}

}  // namespace
}  // namespace zint

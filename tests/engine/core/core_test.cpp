/*
 * Pins down the small core helpers that other code builds on: random numbers, pixel rounding,
 * colours, printf-style text and key names. Each test stands alone, and the random ones use fixed
 * seeds, so a failure repeats exactly. Much of the weight lies on edges: the ends of integer
 * ranges, halves in rounding, and malformed text, which must give a defined fallback.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/core/text.h"
#include "engine/core/vec2.h"
#include "engine/input/events.h"

namespace zint {
namespace {

TEST(Rng, TheEngineIsTheStandardOneEverywhere) {
  // The standard fixes the 10000th draw of a default-seeded mt19937_64; a run
  // replays the same on every platform only if this holds.
  Rng rng(5489);
  for (int i = 0; i < 9999; ++i) rng.next_u64();
  EXPECT_EQ(rng.next_u64(), 9981545732273789042ULL);
}

TEST(Rng, SameSeedSameNumbersAndPeekDoesNotDraw) {
  Rng a(42), b(42);
  // Peeking comes before any draw. That a then draws the peeked value, and that b, which never
  // peeked, stays in step for 100 more draws, shows that a peek leaves the state alone.
  const std::uint64_t peeked = a.peek_u64();
  EXPECT_EQ(a.next_u64(), peeked);
  EXPECT_EQ(b.next_u64(), peeked);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.uniform(), b.uniform());
}

TEST(Rng, UniformStaysInItsRange) {
  Rng rng(7);
  for (int i = 0; i < 100000; ++i) {
    const double u = rng.uniform();
    // ASSERT ends the test at the first bad value instead of reporting up to 100000 of them.
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    const double r = rng.range(-3.0, 5.0);
    ASSERT_GE(r, -3.0);
    ASSERT_LT(r, 5.0);
  }
}

TEST(Rng, WholeNumbersCoverBothEndsEvenly) {
  Rng rng(11);
  std::array<int, 6> seen{};
  constexpr int N = 60000;
  for (int i = 0; i < N; ++i) {
    const std::int64_t v = rng.range_int(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 3);
    // Shifts -2..3 to the indices 0..5; the two ASSERTs above keep a stray value from writing
    // outside the array.
    ++seen[static_cast<std::size_t>(v + 2)];
  }
  // Each of the six values is expected 10000 times, give or take 1000. Chance alone would stray by
  // roughly 90, so a missed or doubled end value shows clearly.
  for (int count : seen) EXPECT_NEAR(count, N / 6, N / 60);  // within 10 %
}

TEST(Rng, WholeNumberEdgeCases) {
  constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  Rng rng(3);
  EXPECT_EQ(rng.range_int(5, 5), 5);
  EXPECT_EQ(rng.range_int(9, 2), 9);  // reversed ends give the low argument
  for (int i = 0; i < 1000; ++i) {
    // The distance between these ends is 2^64 - 2, which only an unsigned 64-bit number can hold.
    const std::int64_t wide = rng.range_int(MIN + 1, MAX);  // wider than a signed difference
    EXPECT_GE(wide, MIN + 1);
    const std::int64_t neg = rng.range_int(MIN, -1);
    EXPECT_LT(neg, 0);
  }
  // Here the count of values is 2^64, which wraps to 0 in 64 bits. Any result is in range, so
  // there is nothing to compare; the call just has to return.
  rng.range_int(MIN, MAX);  // the whole range, no overflow
}

// Every drawn position goes through round_px: it must be lround to the bit,
// halves away from zero, at the values where a shortcut would slip.
TEST(RoundPx, MatchesTheLibraryRoundingAtEveryEdge) {
  const double below_half = std::nextafter(0.5, 0.0);  // 0.49999999999999994: adding 0.5 would round up
  // The quotient in this list lies just under 2^30, at about 1073741823.9999999, and must round up
  // to 1073741824. All the values fit a 32-bit int, so the cast of lround's result loses nothing.
  const double cases[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, below_half, -below_half,
                          std::nextafter(0.5, 1.0), std::nextafter(-0.5, -1.0), 0.49, -0.51, 3.4999999,
                          -7.5000001, 269.5, -269.5, 1e7 + 0.5, -1e7 - 0.5, 4503599627370495.5 / 4194304.0,
                          1073741823.4, 1073741823.5, -1073741823.5, 1073741824.5, -1073741824.5, 2e9,
                          -2e9};
  for (double v : cases) EXPECT_EQ(round_px(v), static_cast<int>(std::lround(v))) << v;
  // A sweep across many fractions and both signs.
  for (int i = -40000; i <= 40000; ++i) {
    // Steps of a sixteenth land on a half at every odd multiple of 8, and the tiny second term
    // pushes the value just past it, away from zero: i = 8 gives 0.500000008. The sweep spans
    // about -2500 to 2500.
    const double v = i * 0.0625 + i * 1e-9;
    ASSERT_EQ(round_px(v), static_cast<int>(std::lround(v))) << v;
  }
}

TEST(Color, HexTexts) {
  struct Case {
    const char* text;
    bool ok;
    Color want;
  } cases[] = {
      {"#8f8473", true, Color{0x8f, 0x84, 0x73, 255}},
      {"8f8473", true, Color{0x8f, 0x84, 0x73, 255}},
      {"#FFaa0080", true, Color{255, 0xaa, 0, 0x80}},
      {"#fff", false, {}},
      {"#gg0000", false, {}},
      {"", false, {}},
      {"#1234567", false, {}},
      {"#12345678x", false, {}},
  };
  for (const Case& c : cases) {
    Color got;
    EXPECT_EQ(Color::try_hex(c.text, got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.want) << c.text;
      // Writing the colour out and reading it back must also keep an alpha other than 255.
      EXPECT_EQ(Color::hex(c.want.to_hex()), c.want) << c.text;
    }
  }
}

TEST(Color, ABadTextGivesTheFallbackAndOneLogLine) {
  log::Capture cap;
  const Color fallback{1, 2, 3};
  // The same bad text is read twice on purpose: both calls return the fallback, but the count
  // below allows one log line.
  EXPECT_EQ(Color::hex("#nope12", fallback), fallback);
  EXPECT_EQ(Color::hex("#nope12", fallback), fallback);
  EXPECT_EQ(cap.count("#nope12"), 1);
  const Color c{10, 20, 30, 200};
  EXPECT_EQ(c.alpha(0.5).a, 100);
  // The factor is clamped to 0..1 before it scales the alpha of 200, so 7.0 leaves 200 and -1.0
  // gives 0.
  EXPECT_EQ(c.alpha(7.0).a, 200);
  EXPECT_EQ(c.alpha(-1.0).a, 0);
}

TEST(Cformat, PrintfStyleTextsAndBadFormatsFromData) {
  EXPECT_EQ(cformat("%d:%02d", 5, 7), "5:07");
  EXPECT_EQ(cformat("FROM ROOM %d", 12), "FROM ROOM 12");
  EXPECT_EQ(cformat("%s x%d", std::string("gems"), 3), "gems x3");
  EXPECT_EQ(cformat("%.1f%%", 12.345), "12.3%");
  EXPECT_EQ(cformat("%d %d", 1), "%d %d");  // too few arguments: shown as written
  // An argument of the wrong type also returns the format unchanged.
  EXPECT_EQ(cformat("%d", std::string("x")), "%d");
}

TEST(Keys, NamesRoundTrip) {
  for (const char* n :
       {"w", "a", "s", "d", "escape", "p", "1", "2", "3", "left", "right", "up", "down", "space"}) {
    const Key k = key_from_name(n);
    EXPECT_NE(k, Key::Unknown) << n;
    // Compares keys, not spellings, so key_name may return another name as long as it leads back
    // to the same key.
    EXPECT_EQ(key_from_name(key_name(k)), k) << n;
  }
  EXPECT_EQ(key_from_name("no such key"), Key::Unknown);
}

}  // namespace
}  // namespace zint

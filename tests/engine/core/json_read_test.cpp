/*
 * Checks the forgiving readers that take values out of parsed JSON. A missing or unusable field
 * gives the caller's default, a number too large for its target is clamped, and a bad document is
 * reported through a flag or return value rather than an exception. Most tests parse a short
 * literal and read it back through the typed getters, while the nesting test builds its texts to
 * sit right at the depth limit.
 */
#include "engine/core/json_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace zint {
namespace {

TEST(JsonRead, WrongTypeCountsAsAbsentAndIsLoggedOnce) {
  log::Capture cap;
  const Json row = jr::parse(R"({"hp": "lots", "name": 5, "list": {}, "obj": [], "ok": true})");
  EXPECT_EQ(jr::num(row, "hp", 7.5), 7.5);
  // Read again so that the count at the end can show that a repeat adds no second line.
  EXPECT_EQ(jr::num(row, "hp", 7.5), 7.5);
  EXPECT_EQ(jr::str(row, "name", "x"), "x");
  // The array and object readers take no default here: a wrong type gives an empty array and an
  // object.
  EXPECT_TRUE(jr::array(row, "list").empty());
  EXPECT_TRUE(jr::object(row, "obj").is_object());
  EXPECT_EQ(jr::boolean(row, "ok", false), true);
  EXPECT_EQ(cap.count("\"hp\""), 1);
  EXPECT_EQ(cap.count("\"name\""), 1);
}

// Fractions are cut toward zero, so 12.9 gives 12 and -3.7 gives -3. 1767225600000 clamps as an
// int but passes whole as 64 bits. The largest unsigned 64-bit value must clamp too, where a plain
// cast would turn it into -1. Null counts as absent, like a missing key.
TEST(JsonRead, NumbersSaturateToTheTarget) {
  struct Case {
    const char* text;
    int want_int;
    std::int64_t want_64;
  };
  const Case cases[] = {
      {R"({"v": 12.0})", 12, 12},
      {R"({"v": 12.9})", 12, 12},
      {R"({"v": -3.7})", -3, -3},
      {R"({"v": 1e300})", std::numeric_limits<int>::max(), std::numeric_limits<std::int64_t>::max()},
      {R"({"v": -1e300})", std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::min()},
      {R"({"v": 1767225600000})", std::numeric_limits<int>::max(), 1767225600000},
      {R"({"v": 18446744073709551615})", std::numeric_limits<int>::max(),
       std::numeric_limits<std::int64_t>::max()},
      {R"({"v": null})", 42, 42},
      {R"({})", 42, 42},
  };
  for (const Case& c : cases) {
    const Json j = jr::parse(c.text);
    EXPECT_EQ(jr::integer(j, "v", 42), c.want_int) << c.text;
    EXPECT_EQ(jr::int64(j, "v", 42), c.want_64) << c.text;
  }
}

TEST(JsonRead, NonFiniteRealsGiveTheDefault) {
  // Built in code because JSON text has no way to write NaN or infinity.
  Json j = Json::object();
  j["nan"] = std::numeric_limits<double>::quiet_NaN();
  j["inf"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(jr::num(j, "nan", 3.0), 3.0);
  EXPECT_EQ(jr::num(j, "inf", 3.0), 3.0);
  // Infinity gives the default here, unlike 1e300, which is finite and clamps.
  EXPECT_EQ(jr::integer(j, "inf", 3), 3);
  EXPECT_EQ(jr::saturate_int64(std::nan(""), -1), -1);
}

TEST(JsonRead, NestingBeyondTheLimitIsRefused) {
  auto nested = [](int levels, const std::string& inner) {
    // The outer object is itself one level, hence levels - 1 brackets: nested(3, "1") gives
    // {"x":[[1]]}.
    return "{\"x\":" + std::string(levels - 1, '[') + inner + std::string(levels - 1, ']') + "}";
  };
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {nested(jr::MAX_DEPTH, "1"), true},
      {nested(jr::MAX_DEPTH + 1, "1"), false},
      {nested(200000, ""), false},                      // would overflow the stack once copied or written
      {nested(jr::MAX_DEPTH, "\"[[[[\\\"[[\""), true},  // brackets inside strings do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    // Starts as the opposite of the expected answer, so the check fails if parse leaves the flag
    // unwritten.
    bool ok = !c.ok;
    const Json v = jr::parse(c.text, &ok);
    EXPECT_EQ(ok, c.ok);
    Json out;
    EXPECT_EQ(jr::parse_object(c.text, out), c.ok);
    if (c.ok) {
      // Copying and dumping both walk the full depth, so a document at the limit has to survive
      // them as well.
      const Json copy = v;
      EXPECT_EQ(jr::dump(copy), jr::dump(v));
    }
  }
}

TEST(JsonRead, ParseNeverThrows) {
  bool ok = true;
  const Json bad = jr::parse("{not json", &ok);
  EXPECT_FALSE(ok);
  Json out = Json::object();
  out["keep"] = 1;
  // Valid JSON, but its root is an array, so it is refused and the earlier contents of out stay.
  EXPECT_FALSE(jr::parse_object("[1,2]", out));
  EXPECT_EQ(out["keep"], 1);
  EXPECT_TRUE(jr::parse_object(R"({"a":1})", out));
  EXPECT_EQ(jr::get(out, "a"), 1);
  EXPECT_TRUE(jr::get(Json(5), "a").is_null());
}

TEST(JsonRead, ObjectsKeepTheirKeyOrder) {
  const Json j = jr::parse(R"({"zeta": 1, "alpha": 2, "mid": 3})");
  std::string keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys += it.key() + ",";
  // The keys are out of alphabetical order on purpose; a sorted map would give alpha, mid, zeta.
  EXPECT_EQ(keys, "zeta,alpha,mid,");
  EXPECT_EQ(jr::dump(j), R"({"zeta":1,"alpha":2,"mid":3})");
}

TEST(JsonRead, Colours) {
  const Json j = jr::parse(R"({"a": "#8f8473", "b": "#8f847380", "c": "8f8473", "d": "#8f847", "e": 3})");
  EXPECT_EQ(jr::color(j, "a", Color{}), (Color{0x8f, 0x84, 0x73, 255}));
  EXPECT_EQ(jr::color(j, "b", Color{}), (Color{0x8f, 0x84, 0x73, 0x80}));
  EXPECT_EQ(jr::color(j, "c", Color{}), (Color{0x8f, 0x84, 0x73, 255}));
  // Seven or fewer characters after the sign are not enough by themselves: this text has five
  // digits, neither 6 nor 8, and gives the default, as does the number in "e".
  EXPECT_EQ(jr::color(j, "d", Color{1, 2, 3}), (Color{1, 2, 3}));
  EXPECT_EQ(jr::color(j, "e", Color{1, 2, 3}), (Color{1, 2, 3}));
  EXPECT_EQ((Color{0x8f, 0x84, 0x73}).to_hex(), "#8f8473");
}

}  // namespace
}  // namespace zint

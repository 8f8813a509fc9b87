#include "engine/core/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace zint {
namespace {

std::string many_keys(int n, const std::string& tail = "") {
  std::string s = "{";
  for (int i = 0; i < n; ++i) s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return s + tail + "\"end\":true}";
}

// The library's ordered parse is the reference: the same value, the same key
// order, the same winner among repeated keys, the same texts refused.
TEST(JsonParse, GivesWhatTheLibrarysOrderedParseGives) {
  const std::string cases[] = {
      "{}",
      "[]",
      "0",
      "\"text\"",
      R"({"b": 1, "a": [1, 2.5, -3, 18446744073709551615, "x", null, true, {}], "c": {"z": {}, "y": []}})",
      R"({"a": 1, "b": 2, "a": 3})",  // a repeated key keeps its first place, last value
      R"({"a": {"x": 1}, "a": [2], "b": {"a": 1, "a": {"q": 0}}})",  // also in nested and replaced containers
      R"([{"a": 1, "a": 2}, {"a": 3}])",
      many_keys(40),                                    // past the size where objects get an index
      many_keys(40, R"("k3": "again", "k39": [1], )"),  // repeats found through the index
      "{\"a\": 1,}",
      "{\"a\" 1}",
      "[1, 2",
      "{\"a\": 1} trailing",
      "1e400",
      "",
      "{\"\xff\": 1}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    const Json want = Json::parse(text, nullptr, false);
    const Json got = jr::parse_ordered(text);
    ASSERT_EQ(got.is_discarded(), want.is_discarded());
    if (want.is_discarded()) continue;
    EXPECT_EQ(got, want);  // ordered objects compare in order: the key order too
  }
}

}  // namespace
}  // namespace zint

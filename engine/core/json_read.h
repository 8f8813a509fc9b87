#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/color.h"

namespace zint {

// Tables, saves and replies keep their key order.
using Json = nlohmann::ordered_json;

namespace jr {

// Reading outside data with defaults. None of these throws: a value of the
// wrong type counts as absent (and is logged once per key and type), numbers
// are saturated to the target type, NaN and infinity give the default.

// Values may nest this deep at most. Copying, comparing and writing a value
// recurse once a level, so a deeper document (a hand-edited user file, a
// hostile pack) would overflow the stack: it is refused like invalid text.
constexpr int MAX_DEPTH = 64;

// Parse without throwing. Invalid or too deeply nested text gives a discarded
// value and ok = false.
Json parse(std::string_view text, bool* ok = nullptr);
// Parse and require an object at the top.
bool parse_object(std::string_view text, Json& out);

const Json& null_value();
const Json& empty_object();
const Json& empty_array();

// The member `key` of `obj`, or null when `obj` is not an object or lacks it.
const Json& get(const Json& obj, std::string_view key);
bool has(const Json& obj, std::string_view key);

double num(const Json& obj, std::string_view key, double def);
std::int64_t int64(const Json& obj, std::string_view key, std::int64_t def);
int integer(const Json& obj, std::string_view key, int def);
bool boolean(const Json& obj, std::string_view key, bool def);
std::string str(const Json& obj, std::string_view key, std::string_view def);
// The same text as a view into `obj` (valid while `obj` is), or `def`: for
// reads that must not copy.
std::string_view text(const Json& obj, std::string_view key, std::string_view def);
Color color(const Json& obj, std::string_view key, Color def);
// The member when it is an object (or array), else an empty one.
const Json& object(const Json& obj, std::string_view key);
const Json& array(const Json& obj, std::string_view key);

// The same rules on a bare value (array entries and the like).
double as_num(const Json& v, double def);
std::int64_t as_int64(const Json& v, std::int64_t def);
int as_int(const Json& v, int def);
bool as_bool(const Json& v, bool def);
std::string as_str(const Json& v, std::string_view def);

// A real to a whole number: truncated toward zero, saturated, NaN -> def.
std::int64_t saturate_int64(double v, std::int64_t def);
int saturate_int(double v, int def);

// Compact text (the save, settings and other user files).
std::string dump(const Json& v);

}  // namespace jr
}  // namespace zint

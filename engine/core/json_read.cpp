/*
 * Turns JSON text into a value tree and reads typed values out of it, with a default for whatever
 * is missing or of the wrong type. Text passes the nesting check before parse_ordered() builds the
 * tree. A typed member read goes through member(), which finds the value with get(), lets a
 * converter check its type and reports a refusal through mismatch(). object() and array() hand out
 * references instead, either into the given value or to shared empty ones.
 */
#include "engine/core/json_read.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/json_parse.h"
#include "engine/core/log.h"

namespace zint::jr {
namespace {

const char* type_name(const Json& v) { return v.type_name(); }

void mismatch(std::string_view key, const Json& v, const char* wanted) {
  std::string once = "json:";
  once.append(key);
  once.push_back(':');
  once.append(wanted);
  log::warn_once(once, "data: \"{}\" is {} where {} was expected; using the default", key, type_name(v),
                 wanted);
}

// Brackets outside strings; the parser itself is not recursive, but what is
// done with its result is.
bool nests_too_deep(std::string_view text) {
  // Bracket kinds are not matched and a stray closer can take this below zero; the parser refuses
  // such text later.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and brackets after it stay uncounted.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // 64 open levels pass; the 65th opening bracket refuses the text.
      if (++depth > MAX_DEPTH) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Json parse(std::string_view text, bool* ok) {
  if (nests_too_deep(text)) {
    log::warn_once("json-too-deep", "data: a document nests deeper than {} levels; refused", MAX_DEPTH);
    if (ok) *ok = false;
    return Json(Json::value_t::discarded);
  }
  Json v = parse_ordered(text);
  if (ok) *ok = !v.is_discarded();
  return v;
}

bool parse_object(std::string_view text, Json& out) {
  Json v = parse(text);
  // A discarded value is not an object either, so invalid text also ends here, with out unchanged.
  if (!v.is_object()) return false;
  out = std::move(v);
  return true;
}

// These shared constants let readers return a reference even when there is no member to refer to.
// As function statics they are built on first use and outlive the call.
const Json& null_value() {
  static const Json v;
  return v;
}
const Json& empty_object() {
  static const Json v = Json::object();
  return v;
}
const Json& empty_array() {
  static const Json v = Json::array();
  return v;
}

// A missing member and one stored as null look the same to the caller; has() tells them apart.
const Json& get(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return null_value();
  auto it = obj.find(key);
  return it == obj.end() ? null_value() : *it;
}

bool has(const Json& obj, std::string_view key) { return obj.is_object() && obj.find(key) != obj.end(); }

std::int64_t saturate_int64(double v, std::int64_t def) {
  if (!std::isfinite(v)) return def;
  v = std::trunc(v);
  constexpr double lo = -9223372036854775808.0;  // -2^63, exact
  constexpr double hi = 9223372036854775808.0;   // 2^63, one past the top
  // Casting a double outside the target range is undefined, so both ends are cut off before the
  // cast. The upper test needs >= because 2^63 itself no longer fits.
  if (v <= lo) return std::numeric_limits<std::int64_t>::min();
  if (v >= hi) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(v);
}

// For example, -3.9 gives -3 and 1e12 gives 2147483647.
int saturate_int(double v, int def) {
  if (!std::isfinite(v)) return def;
  v = std::trunc(v);
  if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

double as_num(const Json& v, double def) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? d : def;
  }
  if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
  return def;
}

std::int64_t as_int64(const Json& v, std::int64_t def) {
  // is_number_integer() is also true for unsigned values, so this test must come first: read as
  // signed, 2^63 would turn negative instead of stopping at the maximum.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) return saturate_int64(v.get<double>(), def);
  return def;
}

int as_int(const Json& v, int def) {
  if (!v.is_number()) return def;
  const std::int64_t i = as_int64(v, def);
  if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(i);
}

// Nothing is converted: the number 1 or the text "true" gives def.
bool as_bool(const Json& v, bool def) { return v.is_boolean() ? v.get<bool>() : def; }

std::string as_str(const Json& v, std::string_view def) {
  return v.is_string() ? v.get<std::string>() : std::string(def);
}

namespace {

// Every typed member read: absent (or null) gives the default quietly; a
// value `take` refuses (wrong type, unreadable text) gives the default and
// one log line per key and wanted type; else what `take` made of it.
template <class T, class Take>
T member(const Json& obj, std::string_view key, T def, const char* wanted, Take take) {
  const Json& v = get(obj, key);
  if (v.is_null()) return def;
  // Tests whether take returned a value, not what the value is, so a stored false, 0 or empty text
  // is not replaced by def.
  if (std::optional<T> out = take(v)) return *std::move(out);
  mismatch(key, v, wanted);
  return def;
}

}  // namespace

double num(const Json& obj, std::string_view key, double def) {
  // NaN or infinity still counts as a number here, so as_num() gives def without a log line.
  return member(obj, key, def, "a number",
                [&](const Json& v) { return v.is_number() ? std::optional(as_num(v, def)) : std::nullopt; });
}

std::int64_t int64(const Json& obj, std::string_view key, std::int64_t def) {
  return member(obj, key, def, "a number", [&](const Json& v) {
    return v.is_number() ? std::optional(as_int64(v, def)) : std::nullopt;
  });
}

int integer(const Json& obj, std::string_view key, int def) {
  return member(obj, key, def, "a number",
                [&](const Json& v) { return v.is_number() ? std::optional(as_int(v, def)) : std::nullopt; });
}

bool boolean(const Json& obj, std::string_view key, bool def) {
  return member(obj, key, def, "a bool",
                [](const Json& v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; });
}

std::string str(const Json& obj, std::string_view key, std::string_view def) {
  return member(obj, key, std::string(def), "a text", [](const Json& v) {
    return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
  });
}

// get_ref() keeps the view on the string stored in obj; a copy would be destroyed before the
// caller read it. def comes back as a view too, so its characters must outlive the result.
std::string_view text(const Json& obj, std::string_view key, std::string_view def) {
  return member(obj, key, def, "a text", [](const Json& v) {
    return v.is_string() ? std::optional(std::string_view(v.get_ref<const std::string&>())) : std::nullopt;
  });
}

Color color(const Json& obj, std::string_view key, Color def) {
  return member(obj, key, def, "a colour", [](const Json& v) -> std::optional<Color> {
    Color c;
    // try_hex() rather than Color::hex(), so a bad colour is logged once, by member() and with its
    // key.
    if (v.is_string() && Color::try_hex(v.get_ref<const std::string&>(), c)) return c;
    return std::nullopt;
  });
}

// Does not use member(), which returns by value and would copy the whole subtree.
const Json& object(const Json& obj, std::string_view key) {
  const Json& v = get(obj, key);
  if (v.is_object()) return v;
  if (!v.is_null()) mismatch(key, v, "an object");
  return empty_object();
}

const Json& array(const Json& obj, std::string_view key) {
  const Json& v = get(obj, key);
  if (v.is_array()) return v;
  if (!v.is_null()) mismatch(key, v, "an array");
  return empty_array();
}

// Indent -1 writes everything on one line, and the false keeps non-ASCII characters as UTF-8
// instead of escaping them.
std::string dump(const Json& v) {
  // Replace invalid UTF-8 rather than throw: user files must always be writable.
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zint::jr

#pragma once
// A 64-bit hash of plain values for state checksums: the same values added in
// the same order give the same hash on every platform. Each step is a
// bijection of the running hash (xor, odd multiply, xor-shift), so changing
// any single value always changes the result.
#include <cstdint>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

namespace zint {

class Hasher {
 public:
  // Body identities are counted for the whole program; hashing them relative
  // to the first one a run could see keeps a run's checksums the same when
  // other runs came before it in the same process.
  explicit Hasher(std::uint64_t id_base = 0) : _id_base(id_base) {}

  std::uint64_t value() const { return _h; }

  void add(std::uint64_t v) {
    _h = (_h ^ v) * 0x9e3779b97f4a7c15ULL;
    _h ^= _h >> 29;
  }
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, std::uint64_t>)
  void add(T v) {
    add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
  }
  template <class T>
    requires std::is_enum_v<T>
  void add(T v) {
    add(static_cast<std::underlying_type_t<T>>(v));
  }
  // The bits, so -0.0 and each NaN are told apart: a drift is a drift.
  void add(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    add(v);
  }
  void add(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    add(v);
  }
  void add(Vec2 v) {
    add(v.x);
    add(v.y);
  }
  void add(const Rect& r) {
    add(r.x);
    add(r.y);
    add(r.w);
    add(r.h);
  }
  void add(Color c) {
    add(std::uint64_t{c.r} | std::uint64_t{c.g} << 8 | std::uint64_t{c.b} << 16 | std::uint64_t{c.a} << 24);
  }
  // Length first, so "ab" + "c" and "a" + "bc" differ.
  void add(std::string_view s);
  void add(const std::string& s) { add(std::string_view(s)); }
  void add(const char* s) { add(std::string_view(s)); }
  // Type, then value; objects in their stored order. Only a Json itself:
  // nothing converts into one on the way here.
  template <class J>
    requires std::is_same_v<J, Json>
  void add(const J& j) {
    add_json(j);
  }

  // A body identity (see the constructor).
  void id(std::uint64_t value) { add(value - _id_base); }

 private:
  void add_json(const Json& j);

  std::uint64_t _h = 0xcbf29ce484222325ULL;
  std::uint64_t _id_base;
};

// hash_fields(h, x) hashes any value: the plain ones above straight in,
// containers by size and then each element, a pointer by whether it is set
// and then what it points at. A record type declares its own
// hash_fields(Hasher&, const Record&) in its namespace, usually with
// ZINT_HASH_FIELDS, and it is found from here by argument lookup.
template <class T>
  requires requires(Hasher& h, const T& v) { h.add(v); }
void hash_fields(Hasher& h, const T& v) {
  h.add(v);
}
template <class T>
void hash_fields(Hasher& h, const std::shared_ptr<T>& p);
template <class T>
void hash_fields(Hasher& h, const std::optional<T>& o);
template <class A, class B>
void hash_fields(Hasher& h, const std::pair<A, B>& p);
template <class T, class Alloc>
void hash_fields(Hasher& h, const std::vector<T, Alloc>& v);
template <class T, std::size_t N>
void hash_fields(Hasher& h, const std::array<T, N>& a);
template <class T, class Less, class Alloc>
void hash_fields(Hasher& h, const std::set<T, Less, Alloc>& s);

template <class... T>
void hash_each(Hasher& h, const T&... v) {
  (hash_fields(h, v), ...);
}

template <class T>
void hash_fields(Hasher& h, const std::shared_ptr<T>& p) {
  h.add(p != nullptr);
  if (p) hash_fields(h, *p);
}
template <class T>
void hash_fields(Hasher& h, const std::optional<T>& o) {
  h.add(o.has_value());
  if (o) hash_fields(h, *o);
}
template <class A, class B>
void hash_fields(Hasher& h, const std::pair<A, B>& p) {
  hash_each(h, p.first, p.second);
}
template <class T, class Alloc>
void hash_fields(Hasher& h, const std::vector<T, Alloc>& v) {
  h.add(static_cast<std::uint64_t>(v.size()));
  for (const T& x : v) hash_fields(h, x);
}
template <class T, std::size_t N>
void hash_fields(Hasher& h, const std::array<T, N>& a) {
  for (const T& x : a) hash_fields(h, x);
}
template <class T, class Less, class Alloc>
void hash_fields(Hasher& h, const std::set<T, Less, Alloc>& s) {
  h.add(static_cast<std::uint64_t>(s.size()));
  for (const T& x : s) hash_fields(h, x);
}

}  // namespace zint

// The hash list of a plain struct: names every field of `record` in
// declaration order (a structured binding) and hashes each. A field added to
// or removed from the struct stops the build right here, so its hash list is
// looked at again whenever the struct changes.
#define ZINT_HASH_FIELDS(h, record, ...)  \
  const auto& [__VA_ARGS__] = (record); \
  ::zint::hash_each(h, __VA_ARGS__)

// The size of a class whose hash list is written by hand (one with private
// fields, where ZINT_HASH_FIELDS cannot name them), checked on the 64-bit
// libstdc++ build everyone compiles: when it fails, a field was added or
// removed. Hash the new field in that class's list, then write the new size.
#if defined(__GLIBCXX__) && defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 8
#define ZINT_REFERENCE_LAYOUT 1
#else
#define ZINT_REFERENCE_LAYOUT 0
#endif
#define ZINT_HASHED_SIZE(T, n) \
  static_assert(!ZINT_REFERENCE_LAYOUT || sizeof(T) == (n), \
                #T " changed: list its new fields in its hash list, then update this size")

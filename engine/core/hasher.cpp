/*
 * Feeds text and JSON trees into the running hash as 64-bit words, putting a type or length ahead
 * of the contents so that differently shaped data gives different words.
 */
#include "engine/core/hasher.h"

namespace zint {

void Hasher::add(std::string_view s) {
  add(static_cast<std::uint64_t>(s.size()));
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    add(w);
  }
  if (i < s.size()) {
    // The last 1 to 7 bytes go into a zeroed word, so no leftover stack bytes reach the hash. An
    // 11-byte text adds its length, one full word and one word holding 3 bytes.
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    add(w);
  }
}

void Hasher::add_json(const Json& j) {
  // Keeps values with equal payloads apart, such as true and 1.
  add(static_cast<std::uint64_t>(j.type()));
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return;
    case Json::value_t::boolean:
      add(j.get<bool>());
      return;
    case Json::value_t::number_integer:
      add(j.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      add(j.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      add(j.get<double>());
      return;
    case Json::value_t::string:
      add(std::string_view(j.get_ref<const std::string&>()));
      return;
    case Json::value_t::array:
      add(static_cast<std::uint64_t>(j.size()));
      for (const Json& v : j) add_json(v);
      return;
    case Json::value_t::object:
      add(static_cast<std::uint64_t>(j.size()));
      for (auto it = j.begin(); it != j.end(); ++it) {
        add(std::string_view(it.key()));
        add_json(it.value());
      }
      return;
    case Json::value_t::binary: {
      const auto& b = j.get_binary();
      add(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
      return;
    }
  }
}

}  // namespace zint

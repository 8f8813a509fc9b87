#include "engine/core/json_parse.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zint::jr {
namespace {

// Builds the value from the parser's events, as the library's DOM builder
// does, but finds a repeated key through a hash index of the open object.
class Builder {
 public:
  using Members = Json::object_t::Container;  // the ordered object's vector

  Json root;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // never in JSON text

  bool start_object(std::size_t) {
    Json* at = place(Json::object());
    _open.push_back(Open{at, {}});
    return true;
  }
  bool key(std::string& k) {
    Open& o = _open.back();
    Members& members = o.value->get_ref<Json::object_t&>();
    // Small objects (every table row, the settings) are searched in place.
    if (o.index.empty() && members.size() >= INDEX_FROM) {
      for (std::size_t i = 0; i < members.size(); ++i) o.index.emplace(members[i].first, i);
    }
    std::size_t found = members.size();
    if (o.index.empty()) {
      for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].first == k) {
          found = i;
          break;
        }
    } else if (auto it = o.index.find(k); it != o.index.end()) {
      found = it->second;
    }
    if (found == members.size()) {
      if (!o.index.empty()) o.index.emplace(k, found);
      members.emplace_back(std::move(k), nullptr);
    }
    _member = &members[found].second;
    return true;
  }
  bool end_object() {
    _open.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Json* at = place(Json::array());
    _open.push_back(Open{at, {}});
    return true;
  }
  bool end_array() {
    _open.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  static constexpr std::size_t INDEX_FROM = 16;

  struct Open {
    Json* value;
    std::unordered_map<std::string, std::size_t> index;  // key -> member, for large objects
  };

  bool put(Json&& v) {
    place(std::move(v));
    return true;
  }
  // Where a new value goes: the root, the end of the open array, or the
  // member whose key came last. Only the innermost open container grows, so
  // the pointers to the outer ones stay valid.
  Json* place(Json&& v) {
    if (_open.empty()) {
      root = std::move(v);
      return &root;
    }
    Json* top = _open.back().value;
    if (top->is_array()) {
      auto& items = top->get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *_member = std::move(v);
    return _member;
  }

  std::vector<Open> _open;
  Json* _member = nullptr;
};

}  // namespace

Json parse_ordered(std::string_view text) {
  Builder b;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &b);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return Json(Json::value_t::discarded);
  return std::move(b.root);
}

}  // namespace zint::jr

/*
 * Holds a JSON table to the rules listed for it and mends it in place, logging what it changes.
 * check_table picks the rules by table name and gives them in order to one Checker, whose apply
 * splits the rule's path, walks the table along it and calls mend on each value the path reaches.
 * While walking, `_pointer` records the keys passed, so that the same place can be looked up in
 * the built-in table when a packaged value is needed. That table is parsed on first use and kept,
 * and mended values are copies of its parts. The counts gather in `result` across the rules.
 */
#include "data/table_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "data/table_rules.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"

namespace zint {

std::string_view builtin_table_text(std::string_view name);  // generated from data/*.json at build time

const Json& builtin_table(std::string_view name) {
  // Parsed once per name and kept until the program ends. References handed out stay valid as more
  // names are added, because std::map does not move its nodes. An unusable text is stored as an
  // empty object, so it is not parsed again either.
  static std::map<std::string, Json, std::less<>> parsed;
  auto it = parsed.find(name);
  if (it == parsed.end()) {
    Json t;
    if (!jr::parse_object(builtin_table_text(name), t)) t = Json::object();
    it = parsed.emplace(std::string(name), std::move(t)).first;
  }
  return it->second;
}

namespace {

using table_rules::Rule;
using table_rules::Want;

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

// "*" is any member or entry; "*_warn" any member whose name ends so.
bool matches(std::string_view seg, std::string_view key) {
  if (seg == "*") return true;
  // "*_time" matches "spin_time" but not "spin_time_min", because the tail has to end the key. A
  // star is understood only at the front of a segment.
  if (seg.size() > 1 && seg.front() == '*') {
    const std::string_view tail = seg.substr(1);
    return key.size() >= tail.size() && key.substr(key.size() - tail.size()) == tail;
  }
  return seg == key;
}

// A value as the log shows it: short, whatever its size.
std::string shown(const Json& v) {
  if (v.is_array()) return fmt::format("a list of {}", v.size());
  if (v.is_object()) return "an object";
  std::string s = jr::dump(v);
  // 37 characters and three dots make 40, so a cut text is never longer than one that just fits.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

std::string number_text(double d) { return jr::dump(Json(d)); }

class Checker {
 public:
  Checker(std::string_view name, std::string_view source) : _name(name), _source(source) {}

  void apply(const Rule& rule, Json& table) {
    _rule = &rule;
    const std::vector<std::string_view> segs = split(rule.path);
    _pointer.clear();
    walk(table, nullptr, segs, 0, "");
    // The parents are still in place here: a rule that fills `_drops` is a number rule, and those
    // add no members during the walk.
    for (auto& [parent, key] : _drops) parent->erase(key);
    _drops.clear();
  }
  TableCheck result;

 private:
  void walk(Json& node, Json* parent, const std::vector<std::string_view>& segs, std::size_t i,
            const std::string& at) {
    // The whole path is used up, so `node` is the value the rule describes. `at` is its place as
    // the log writes it, such as "weapons[2].levels.cooldown[0]".
    if (i == segs.size()) {
      mend(node, parent, at);
      return;
    }
    const std::string_view seg = segs[i];
    if (node.is_object()) {
      const bool last = i + 1 == segs.size();
      if (seg.find('*') == std::string_view::npos) {
        auto it = node.find(seg);
        if (it == node.end()) {
          // A list the game cannot play without is filled even when absent.
          if (!last || !needs_rows()) return;
          if (_rule->unless_kind && jr::str(node, "kind", "") == _rule->unless_kind) return;
          // The null put in here is a placeholder: descend leads to mend_list, which sees null on
          // a needed list and fills it from the packaged table. The kind test before it keeps a
          // stage that needs no such list from gaining a null member.
          it = node.emplace(std::string(seg), Json()).first;
        }
        descend(*it, node, segs, i, at.empty() ? std::string(seg) : at + "." + std::string(seg), std::string(seg));
        return;
      }
      for (auto& [key, value] : node.items())
        if (matches(seg, key)) descend(value, node, segs, i, at.empty() ? key : at + "." + key, key);
    } else if (node.is_array() && seg == "*") {
      for (std::size_t k = 0; k < node.size(); ++k)
        descend(node[k], node, segs, i, fmt::format("{}[{}]", at, k), std::to_string(k));
    } else if (node.is_array() && !seg.empty() && seg.find_first_not_of("0123456789") == std::string_view::npos) {
      // A segment of digits picks one place in a list, so "portrait/1" reaches the second entry. A
      // list too short for it is skipped without a log line.
      const std::size_t k = std::stoul(std::string(seg));
      if (k < node.size()) descend(node[k], node, segs, i, fmt::format("{}[{}]", at, k), std::string(seg));
    }
  }
  void descend(Json& child, Json& parent, const std::vector<std::string_view>& segs, std::size_t i,
               const std::string& at, const std::string& key) {
    // Push and pop stay paired around the walk, so `_pointer` names exactly the child being
    // visited; mend_number takes its last key when it drops a member.
    _pointer.push_back(key);
    walk(child, &parent, segs, i + 1, at);
    _pointer.pop_back();
  }

  bool needs_rows() const { return (_rule->want == Want::Rows || _rule->want == Want::List) && _rule->need_rows; }

  void log_fix(const std::string& at, const Json& was, const std::string& why, const std::string& used) {
    log::warn("{}: {} is {}{}; using {}", _source, at, shown(was), why, used);
  }

  void mend(Json& v, Json* parent, const std::string& at) {
    const Rule& r = *_rule;
    // The test in walk covers a list that is absent; this one covers a list that is present, which
    // is then left as written whatever it holds.
    if (r.unless_kind && parent && jr::str(*parent, "kind", "") == r.unless_kind) return;
    switch (r.want) {
      case Want::Num:
      case Want::Int:
        return mend_number(v, parent, at);
      case Want::Bool:
        if (v.is_null() || v.is_boolean()) return;
        log_fix(at, v, ", not true or false", r.def != 0 ? "true" : "false");
        v = r.def != 0;
        ++result.replaced;
        return;
      case Want::Text:
        if (v.is_null() || v.is_string()) return;
        log_fix(at, v, ", not a text", fmt::format("\"{}\"", r.text));
        v = r.text;
        ++result.replaced;
        return;
      case Want::Object:
        if (v.is_null() || v.is_object()) return;
        log_fix(at, v, ", not an object", "{}");
        v = Json::object();
        ++result.replaced;
        return;
      case Want::Rows:
      case Want::List:
        return mend_list(v, at);
    }
  }

  void mend_number(Json& v, Json* parent, const std::string& at) {
    const Rule& r = *_rule;
    if (v.is_null()) return;  // absent: the reader's own default
    if (r.numbers_only) {
      // Texts (colours, names) stand among these numbers: the packaged table
      // says which a key is, and a value of the other kind takes its value.
      const Json* packaged = packaged_at(false);
      // Second try for a row past the end of the packaged list, or one whose packaged counterpart
      // lacks this key: the first row then says whether the key is a number or a text.
      if (!packaged) packaged = packaged_at(true);
      if (packaged && (packaged->is_number() || packaged->is_string()) && packaged->is_number() != v.is_number()) {
        log_fix(at, v, packaged->is_number() ? ", not a number" : ", not a text", shown(*packaged));
        v = *packaged;
        ++result.replaced;
        return;
      }
    }
    const auto put = [&](double d) {
      if (r.want == Want::Int)
        v = static_cast<std::int64_t>(d);
      else
        v = d;
    };
    if (!v.is_number()) {
      if (r.drop_wrong && (v.is_object() || v.is_array())) return;  // a group of its own keys
      if (r.drop_wrong && parent && parent->is_object()) {
        // Removed once the walk is over: its loops still stand on the object.
        log_fix(at, v, ", not a number", "the game's default");
        _drops.emplace_back(parent, _pointer.back());
        ++result.replaced;
        return;
      }
      if (r.numbers_only) return;  // a text the packaged table also has as a text
      log_fix(at, v, ", not a number", number_text(r.def));
      put(r.def);
      ++result.replaced;
      return;
    }
    const double d = v.get<double>();
    // Has to come before the range test. NaN fails both comparisons there and would be held to the
    // upper end as if it were too large, instead of taking the default.
    if (!std::isfinite(d)) {
      log_fix(at, v, ", not a finite number", number_text(r.def));
      put(r.def);
      ++result.replaced;
      return;
    }
    if (d >= r.lo && d <= r.hi) return;
    // With a range of 0.05 to 600, a 0 becomes 0.05 and a 1000 becomes 600. A number inside the
    // range has already returned unchanged, keeping the form it was written in.
    const double to = d < r.lo ? r.lo : r.hi;
    log_fix(at, v, fmt::format(", {} {}", d < r.lo ? "below" : "above", number_text(to)), number_text(to));
    put(to);
    ++result.held;
  }

  void mend_list(Json& v, const std::string& at) {
    const Rule& r = *_rule;
    if (v.is_null() && !r.need_rows) return;
    if (v.is_array() && r.want == Want::Rows) {
      // A row that is not an object cannot be read: it goes, with one line.
      const std::size_t before = v.size();
      auto& a = v.get_ref<Json::array_t&>();
      a.erase(std::remove_if(a.begin(), a.end(), [](const Json& row) { return !row.is_object(); }), a.end());
      if (a.size() != before) {
        log::warn("{}: {} holds {} entries that are not objects; they are left out", _source, at, before - a.size());
        ++result.rows;
      }
    }
    const std::size_t lo = static_cast<std::size_t>(r.lo), hi = static_cast<std::size_t>(r.hi);
    if (v.is_array() && v.size() > hi) {
      log::warn("{}: {} is a list of {}, longer than {}; using its first {}", _source, at, v.size(), hi, hi);
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(hi), v.end());
      ++result.rows;
      return;
    }
    // The minimum matters only for a needed list; an optional one may be shorter and stays as it
    // is.
    if (v.is_array() && (v.size() >= lo || !r.need_rows)) return;
    if (!v.is_array() && !r.need_rows) {
      log_fix(at, v, ", not a list", "none");
      v = Json::array();
      ++result.replaced;
      return;
    }
    const Json& packaged = packaged_list();
    const std::string why = v.is_array() ? fmt::format(", fewer than {}", lo) : v.is_null() ? "" : ", not a list";
    if (v.is_null())
      log::warn("{}: {} is missing; using the packaged table's {}", _source, at, shown(packaged));
    else
      log_fix(at, v, why, "the packaged table's " + shown(packaged));
    // Replaces the whole list instead of topping it up, so packaged and tuned rows are never
    // mixed.
    v = packaged;
    ++result.rows;
  }

  // The same list in the packaged table: at the same place, else in its
  // first row (a stage the packaged table does not have takes the first
  // stage's legs).
  const Json& packaged_list() const {
    for (bool first_rows : {false, true}) {
      const Json* node = packaged_at(first_rows);
      if (node && node->is_array() && node->size() >= static_cast<std::size_t>(_rule->lo)) return *node;
    }
    return jr::empty_array();
  }

  // The value at the walk's place in the packaged table, rows taken at the
  // same index or, with `first_rows`, from the first row; null when absent.
  const Json* packaged_at(bool first_rows) const {
    const Json* node = &builtin_table(_name);
    for (const std::string& key : _pointer) {
      if (node->is_array()) {
        // With `first_rows` the index is 0 at every list on the way, not just the outer one:
        // stages, 2, legs, 1 leads to the first leg of the first stage. An empty list gives null.
        const std::size_t k = first_rows ? 0 : static_cast<std::size_t>(std::stoul(key));
        if (k >= node->size()) return nullptr;
        node = &(*node)[k];
      } else {
        node = &jr::get(*node, key);
      }
      if (node->is_null()) return nullptr;
    }
    return node;
  }

  std::string_view _name, _source;
  const Rule* _rule = nullptr;
  std::vector<std::string> _pointer;
  std::vector<std::pair<Json*, std::string>> _drops;
};

}  // namespace

TableCheck check_table(std::string_view name, Json& table, std::string_view source) {
  Checker c(name, source);
  bool described = false;
  for (const Rule& r : table_rules::all()) {
    if (name != r.table) continue;
    // Tested at the first rule that names this table, so a name without rules is returned
    // untouched whatever its type. The packaged copy then goes through the same rules as a loaded
    // table.
    if (!described && !table.is_object()) {
      log::warn("{}: the table is {}, not an object; using the packaged table", source, table.type_name());
      table = builtin_table(name);
      ++c.result.rows;
    }
    described = true;
    c.apply(r, table);
  }
  return c.result;
}

}  // namespace zint

#include "game/save_data.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/banned.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

std::function<void(const Json&)> SaveData::on_store;

namespace {

// Puts an unreadable save where the player (or support) can still find it,
// beside the copies kept earlier. False when it is still in place, in which
// case the caller must not overwrite it.
bool keep_aside(const io::ReadResult& current) {
  if (io::keep_aside_user(SaveData::FILE, current)) return true;
  log::error("save: could not move the unreadable {} aside", SaveData::FILE);
  return false;
}

// The stored object, from save.json or else its backup; false when neither holds one.
bool read_stored(Json& out) {
  const io::ReadResult main = io::read_user(SaveData::FILE);
  if (main.ok()) {
    if (jr::parse_object(main.bytes, out)) return true;
    log::error("save: {} is not a save record; keeping it as {}", SaveData::FILE, SaveData::BAD);
    keep_aside(main);
  } else if (main.status != io::ReadStatus::Missing) {
    log::error("save: {} could not be read", SaveData::FILE);
  }
  // A missing save.json falls back too: it is gone only after being kept aside
  // (or removed by hand), and the backup is then the newest progress there is.
  const io::ReadResult bak = io::read_user(SaveData::BACKUP);
  if (bak.ok() && jr::parse_object(bak.bytes, out)) {
    log::warn("save: loaded the backup {}", SaveData::BACKUP);
    return true;
  }
  if (bak.status != io::ReadStatus::Missing)
    log::error("save: the backup {} is not usable either", SaveData::BACKUP);
  return false;
}

bool fresh_key(std::string_view key) {
  for (std::string_view k : {"paw_coins", "draws", "upgrades", "updated", "owner"})
    if (key == k) return true;
  return false;
}

// A count, a coin total or a time: a whole number from 0 to `top`. Reals are
// truncated, a wrong type counts as 0 (logged by the reader), and a number
// outside the range is held to its nearer end with a log line.
std::int64_t held(const Json& record, std::string_view key, std::int64_t top) {
  const Json& v = jr::get(record, key);
  const std::int64_t n = jr::int64(record, key, 0);
  const double raw = jr::as_num(v, 0.0);
  if (n < 0 || raw < 0.0) {
    log::warn("save: \"{}\" is {}, below 0; held to 0", key, jr::dump(v));
    return 0;
  }
  if (n > top || raw > static_cast<double>(top)) {
    log::warn("save: \"{}\" is {}, above {}; held to {}", key, jr::dump(v), top, top);
    return top;
  }
  return n;
}

// Skill levels: whole numbers from 0 to the skills table's max_level. One
// line for all that were out of range, however many a hostile file holds.
void hold_levels(Json& upgrades, int top) {
  int fixed = 0;
  std::string first;
  for (auto& [skill, level] : upgrades.get_ref<Json::object_t&>()) {
    const std::int64_t n = jr::as_int64(level, 0);
    const double raw = jr::as_num(level, 0.0);
    const std::int64_t want = std::clamp<std::int64_t>(n, 0, top);
    const bool outside = !level.is_number() || raw < 0.0 || raw > top;
    if (outside && fixed++ == 0) first = fmt::format("\"{}\" {}", skill, jr::dump(level));
    if (outside || !level.is_number_integer()) level = want;
  }
  if (fixed > 0)
    log::warn("save: {} skill level(s) outside 0..{} (the first: {}); held to the range", fixed, top, first);
}

}  // namespace

Json SaveData::fresh() {
  Json r = Json::object();
  r["paw_coins"] = 0;
  r["draws"] = 0;
  r["upgrades"] = Json::object();
  r["updated"] = std::int64_t{0};
  r["owner"] = "";
  return r;
}

Json SaveData::load_save(int max_level) {
  io::remove_stale_user_temps();  // once at start-up, before anything is written
  Json stored;
  if (!read_stored(stored)) {
    Json record = fresh();
    return tidy(record, max_level);
  }
  // The stored object over the fresh one: the fresh keys first (the stored
  // value winning), then the stored ones in their order. Built in one pass:
  // assigning key by key searches the keys each time, the square of a
  // hostile file's key count.
  Json record = fresh();
  auto& merged = record.get_ref<Json::object_t&>();
  for (auto& [key, value] : merged) {
    auto it = stored.find(key);
    if (it != stored.end()) value = std::move(*it);
  }
  Json::object_t::Container& tail = merged;
  for (auto& [key, value] : stored.get_ref<Json::object_t&>()) {
    if (!fresh_key(key)) tail.emplace_back(key, std::move(value));
  }
  return tidy(record, max_level);
}

Json& SaveData::tidy(Json& record, int max_level) {
  if (!record.is_object()) {
    log::error("save: the record is {}, not an object; starting fresh", record.type_name());
    record = fresh();
    return record;
  }
  constexpr std::int64_t INT_TOP = std::numeric_limits<int>::max();
  record["paw_coins"] = static_cast<int>(held(record, "paw_coins", MAX_PAW_COINS));
  record["draws"] = static_cast<int>(held(record, "draws", INT_TOP));
  record["updated"] = held(record, "updated", std::numeric_limits<std::int64_t>::max());
  record["owner"] = jr::str(record, "owner", "");
  Json& upgrades = record["upgrades"];
  if (!upgrades.is_object()) {
    if (!upgrades.is_null())
      log::warn("save: \"upgrades\" is {}, not an object; treated as none", upgrades.type_name());
    upgrades = Json::object();
  }
  hold_levels(upgrades, std::max(0, max_level));
  // Optional fields appear when first written; one of the wrong kind counts
  // as absent, so the writer that creates it later does not trip over it.
  struct Optional {
    const char* key;
    bool want_array;
  };
  for (const Optional& o :
       {Optional{"stars", false}, Optional{"unlocked", true}, Optional{"star_bonus", false}}) {
    auto it = record.find(o.key);
    if (it == record.end()) continue;
    if (o.want_array ? it->is_array() : it->is_object()) continue;
    log::warn("save: \"{}\" is {}; treated as absent", o.key, it->type_name());
    record.erase(it);
  }
  return record;
}

void SaveData::store(Json& record) {
  if (!record.is_object()) tidy(record);
  record["updated"] = clock::unix_ms();
  write(record);
  if (on_store) on_store(record);
}

bool SaveData::write(const Json& record) {
  if (!record.is_object()) {
    log::error("save: refusing to write a record that is {}, not an object", record.type_name());
    ++write_failures;
    return false;
  }
  const io::ReadResult current = io::read_user(FILE);
  Json old;
  if (current.ok() && jr::parse_object(current.bytes, old)) {
    // The copy that is good now becomes the backup before it is replaced.
    if (!io::write_user(BACKUP, current.bytes)) log::warn("save: could not refresh {}", BACKUP);
  } else if (current.status != io::ReadStatus::Missing) {
    // Not parsed, or not read at all (a failed read may hide a good save):
    // either way it is kept, never replaced unseen.
    if (!keep_aside(current)) {
      log::error("save: {} is unreadable and could not be kept aside; not overwriting it", FILE);
      ++write_failures;
      return false;
    }
    log::error("save: {} was not a readable save record; kept it as {}", FILE, BAD);
  }
  if (!io::write_user(FILE, jr::dump(record))) {
    log::error("save: could not write {}", FILE);
    ++write_failures;
    return false;
  }
  return true;
}

}  // namespace zint

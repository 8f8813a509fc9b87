#include "game/save_data.h"

#include <system_error>

#include "engine/core/banned.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

std::function<void(const Json&)> SaveData::on_store;

namespace {

// Puts an unreadable save where the player (or support) can still find it:
// renamed when possible, else copied when its bytes could be read. False when
// neither worked, in which case the caller must not overwrite it.
bool keep_aside(const io::ReadResult& current) {
  const io::fs::path dir = io::user_dir();
  std::error_code ec;
  io::fs::rename(dir / SaveData::FILE, dir / SaveData::BAD, ec);
  if (!ec) return true;
  if (!current.ok()) {
    log::error("save: could not move the unreadable {} aside ({})", SaveData::FILE, ec.message());
    return false;
  }
  log::warn("save: could not rename the unreadable {} ({}); copying it instead", SaveData::FILE,
            ec.message());
  return io::write_user(SaveData::BAD, current.bytes);
}

// The stored object, from save.json or else its backup; false when neither holds one.
bool read_stored(Json& out) {
  const io::ReadResult main = io::read_user(SaveData::FILE);
  if (main.ok()) {
    if (jr::parse_object(main.bytes, out)) return true;
    log::error("save: {} is not a save record; keeping it as {}", SaveData::FILE, SaveData::BAD);
    if (!keep_aside(main)) log::error("save: could not keep the unreadable {} aside", SaveData::FILE);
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

Json SaveData::load_save() {
  Json record = fresh();
  Json stored;
  if (read_stored(stored)) {
    for (auto it = stored.begin(); it != stored.end(); ++it) record[it.key()] = it.value();
  }
  return tidy(record);
}

Json& SaveData::tidy(Json& record) {
  if (!record.is_object()) {
    log::error("save: the record is {}, not an object; starting fresh", record.type_name());
    record = fresh();
    return record;
  }
  record["paw_coins"] = jr::integer(record, "paw_coins", 0);
  record["draws"] = jr::integer(record, "draws", 0);
  record["updated"] = jr::int64(record, "updated", 0);
  record["owner"] = jr::str(record, "owner", "");
  Json& upgrades = record["upgrades"];
  if (!upgrades.is_object()) {
    if (!upgrades.is_null())
      log::warn("save: \"upgrades\" is {}, not an object; treated as none", upgrades.type_name());
    upgrades = Json::object();
  }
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
      return false;
    }
    log::error("save: {} was not a readable save record; kept it as {}", FILE, BAD);
  }
  if (!io::write_user(FILE, jr::dump(record))) {
    log::error("save: could not write {}", FILE);
    return false;
  }
  return true;
}

}  // namespace zint

/*
 * Turns the packaged JSON files into live tables, answers lookups on them, and reads stage and
 * chest rows into plain structs. load_all fills one entry of `tables` per data file, falls back on
 * the built-in copy when a file cannot be used, and passes the result to check, which mends it in
 * place and raises the revision. Lookups hand out references or pointers into those same tables,
 * so a caller sees later edits and must let go of what it holds once entries move. A StageDef
 * copies its fields when read; only row() and what builds on it go back to the live entry.
 */
#include "data/game_database.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/table_check.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

StarDef StarDef::from_json(const Json& row) {
  StarDef s;
  s.kind = jr::str(row, "kind", "");
  s.goal = jr::integer(row, "goal", 1);
  s.name = jr::str(row, "name", "");
  s.short_text = jr::str(row, "short", "");
  return s;
}

LegDef LegDef::from_json(const Json& row) {
  LegDef l;
  if (!jr::get(row, "kills").is_number())
    log::warn_once("leg-kills", "data: a stage leg has no \"kills\"; using 1");
  // A leg ends on its kill count: fewer than one would call the boss at once.
  const int kills = jr::integer(row, "kills", 1);
  if (kills < 1) log::warn_once("leg-kills-low", "data: a stage leg has \"kills\" {}; using 1", kills);
  // The table rules hold `kills` to at least 1 as well; this covers rows that never went through
  // check, such as those from read_table. A -5 ends as 1 here.
  l.kills = std::max(1, kills);
  l.boss = jr::str(row, "boss", "");
  if (l.boss.empty()) log::warn_once("leg-boss", "data: a stage leg names no \"boss\"");
  return l;
}

StageBoss StageBoss::from_json(const Json& row) {
  StageBoss b;
  b.sprite = jr::str(row, "sprite", "");
  const Json& crop = jr::array(row, "crop");
  if (crop.size() >= 2) b.crop = {jr::as_num(crop[0], 0.0), jr::as_num(crop[1], 0.0)};
  b.room = jr::integer(row, "room", 0);
  b.secret = jr::boolean(row, "secret", false);
  return b;
}

StageLook StageLook::from_json(const Json& look, std::string_view stage_id) {
  StageLook l;
  // An absent key leaves `out` white, and a wrong value puts white back whatever try_hex did to
  // it. "#c8d4b0" gives 200, 212, 176. Alpha is set to 255 last, so the text cannot change it.
  auto tint = [&](std::string_view key, Color& out) {
    const Json& v = jr::get(look, key);
    if (v.is_null()) return;
    if (!v.is_string() || !Color::try_hex(v.get_ref<const std::string&>(), out)) {
      log::warn_once(fmt::format("stage-look:{}:{}", stage_id, key),
                     "data: stage \"{}\" look \"{}\" is not a colour like \"#c8d4b0\"; the crypt's own colours stay",
                     stage_id, key);
      out = Color{255, 255, 255};
    }
    out.a = 255;
  };
  tint("floor", l.floor);
  tint("props", l.props);
  tint("puddles", l.puddles);
  return l;
}

namespace {

// A stage entry's id as the stage reads it: a missing or non-text id is "level1".
std::string_view stage_id(const Json& entry) {
  // The fallback has to match the one in StageDef::from_json: row() compares this id with the
  // stored one, and an entry without an id is found again only because both say "level1". The view
  // points into the entry's own text.
  const Json& v = jr::get(entry, "id");
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view("level1");
}

}  // namespace

const Json& StageDef::row() const {
  if (!table) return jr::empty_object();
  const Json& list = jr::array(*table, "stages");
  // The remembered place is tried first, so of two entries sharing an id a stage keeps its own. If
  // a row is inserted ahead of a stage read at index 1, index 1 holds another id and the search
  // below finds the stage at 2.
  if (index < list.size() && list[index].is_object() && stage_id(list[index]) == id) return list[index];
  for (const Json& e : list)
    if (e.is_object() && stage_id(e) == id) return e;
  return jr::empty_object();
}

StageDef StageDef::from_table(const Json& table, std::size_t index) {
  const Json& list = jr::array(table, "stages");
  if (index >= list.size()) return {};
  StageDef s = from_json(list[index]);
  // An entry that is not an object gives the default stage and leaves `table` null, so row()
  // answers with the empty object instead of searching for "level1".
  if (!list[index].is_object()) return s;
  s.table = &table;
  s.index = index;
  return s;
}

StageDef StageDef::from_json(const Json& row) {
  StageDef s;
  if (!row.is_object()) return s;
  s.id = jr::str(row, "id", "level1");
  s.kind = jr::str(row, "kind", "");
  s.name = jr::str(row, "name", "");
  s.title = jr::str(row, "title", "");
  s.clear_bonus = jr::integer(row, "clear_bonus", 0);
  s.three_star_bonus = jr::integer(row, "three_star_bonus", 0);
  s.unlock_stars = jr::integer(row, "unlock_stars", 2);
  for (const Json& st : jr::array(row, "stars")) {
    // Tested before the push, so exactly three stars pass silently and a fourth logs and ends the
    // loop. The table rules let up to 16 star rows through, so the limit of the run is applied
    // here.
    if (s.stars.size() == MAX_STARS) {
      log::warn_once("stage-stars:" + s.id, "data: stage \"{}\" has more than {} stars; the rest are ignored",
                     s.id, MAX_STARS);
      break;
    }
    s.stars.push_back(StarDef::from_json(st));
  }
  for (const Json& l : jr::array(row, "legs")) s.legs.push_back(LegDef::from_json(l));
  for (const Json& b : jr::array(row, "bosses")) s.bosses.push_back(StageBoss::from_json(b));
  const Json& curve = jr::object(row, "xp_curve");
  s.has_xp_curve = !curve.empty();
  s.xp_base = jr::num(curve, "base", 3.0);
  s.xp_linear = jr::num(curve, "linear", 2.0);
  s.xp_square = jr::num(curve, "square", 0.0);
  for (const Json& u : jr::array(row, "no_upgrades"))
    if (u.is_string()) s.no_upgrades.push_back(u.get<std::string>());
  s.boss_health = jr::num(row, "boss_health", 1.0);
  s.checkpoint = jr::integer(row, "checkpoint", -1);
  s.look = StageLook::from_json(jr::object(row, "look"), s.id);
  return s;
}

ChestItem ChestItem::from_json(const Json& row) {
  ChestItem c;
  c.read(row);
  return c;
}

void ChestItem::read(const Json& row) {
  // assign() into the texts' own buffers: a pooled chest takes its item
  // without allocating once its buffers are big enough.
  rarity.assign(jr::text(row, "rarity", "common"));
  const Json& fx = jr::object(row, "effect");
  effect.assign(jr::text(fx, "type", ""));
  // Depends on `effect` being assigned just above: with no amount in the row, "paw_coins" gives 15
  // and any other type 30. Each field is written on every read, so a reused item keeps nothing of
  // its last content.
  amount = jr::num(fx, "amount", effect == "paw_coins" ? 15.0 : 30.0);
  speed = jr::num(fx, "speed", 320.0);
  icon.assign(jr::text(row, "icon", ""));
  name.assign(jr::text(row, "name", ""));
  description.assign(jr::text(row, "description", ""));
}

Json GameDatabase::parse_table(std::string_view bytes, std::string_view path) {
  Json out;
  // jr::parse also refuses documents nested too deep to copy safely.
  if (jr::parse_object(bytes, out)) return out;
  log::error("Data file did not contain a JSON object: {}", path);
  return Json::object();
}

Json GameDatabase::read_table(std::string_view rel) {
  // Unlike load_all, this neither falls back on the built-in table nor runs check, so the values
  // come back as the file has them.
  const std::string path = io::package_path(rel).string();
  const io::ReadResult r = io::read_package(rel);
  switch (r.status) {
    case io::ReadStatus::Ok:
      return parse_table(r.bytes, path);
    case io::ReadStatus::Missing:
      log::error("Missing data file: {}", path);
      break;
    case io::ReadStatus::Unreadable:
    case io::ReadStatus::Refused:
      log::error("Could not open data file: {}", path);
      break;
  }
  return Json::object();
}

void GameDatabase::load_all() {
  // Drops the old values, so pointers taken into the tables before another load do not survive it.
  tables = Json::object();
  for (const DataFile& f : DATA_FILES) {
    const std::string path = io::package_path(f.path).string();
    const io::ReadResult r = io::read_package(f.path);
    Json& t = tables[f.name];
    switch (r.status) {
      case io::ReadStatus::Ok:
        // An empty result has two causes: a text that is no object, or a file that really holds
        // {}. The second parse in the next test tells them apart; a real {} is kept, and check
        // then fills the lists the game needs.
        t = parse_table(r.bytes, path);
        // Cut short or not an object: the table as packaged, not an empty one.
        if (t.empty() && !jr::parse(r.bytes).is_object()) t = use_builtin(f);
        break;
      case io::ReadStatus::Missing:
        log::error("Missing data file: {}", path);
        t = use_builtin(f);
        break;
      case io::ReadStatus::Unreadable:
      case io::ReadStatus::Refused:
        log::error("Could not open data file: {}", path);
        t = use_builtin(f);
        break;
    }
    check(f.name);
  }
}

Json* GameDatabase::live_room_foes(Json& stages) {
  auto list = stages.find("stages");
  if (list == stages.end() || !list->is_array()) return nullptr;
  for (Json& row : *list) {
    if (!row.is_object() || jr::str(row, "kind", "") != "rooms") continue;
    auto foes = row.find("foes");
    // The search ends at the first rooms stage even when it has no usable "foes"; later stages are
    // not tried.
    return foes != row.end() && foes->is_object() ? &*foes : nullptr;
  }
  return nullptr;
}

Json GameDatabase::use_builtin(const DataFile& f) {
  log::warn("{}: using the table built into the game instead", f.path);
  return builtin_table(f.name);
}

TableCheck GameDatabase::check(std::string_view name, std::string_view source) {
  // Raised before the lookup, so the count moves even when the name is unknown or nothing needs
  // mending. One load_all therefore adds 11, one per data file.
  ++_revision;
  Json* t = table(name);
  if (!t) return {};
  std::string_view file = source;
  for (const DataFile& f : DATA_FILES)
    if (file.empty() && name == f.name) file = f.path;
  return check_table(name, *t, file);
}

const Json& GameDatabase::get_table(std::string_view name) const {
  const Json& t = jr::get(tables, name);
  return t.is_object() ? t : jr::empty_object();
}

Json* GameDatabase::table(std::string_view name) {
  auto it = tables.find(name);
  if (it == tables.end() || !it->is_object()) return nullptr;
  return &*it;
}

const Json& GameDatabase::get_items(std::string_view name, std::string_view key) const {
  const Json& v = jr::get(get_table(name), key);
  return v.is_array() ? v : jr::empty_array();
}

const Json& GameDatabase::find_in(const Json& list, std::string_view id) {
  if (!list.is_array()) return jr::empty_object();
  for (const Json& e : list) {
    if (!e.is_object()) continue;
    // There is no default id here, unlike stage_id: an entry without a text id is never found, not
    // even as "level1". With duplicate ids the first one wins.
    const Json& v = jr::get(e, "id");
    if (v.is_string() && v.get_ref<const std::string&>() == id) return e;
  }
  return jr::empty_object();
}

const Json& GameDatabase::find_by_id(std::string_view name, std::string_view key, std::string_view id) const {
  return find_in(get_items(name, key), id);
}

}  // namespace zint

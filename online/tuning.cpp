/*
 * Edits the game's loaded tables in place and keeps three sets of numbers apart: the packaged
 * ones, the live record, and what the tables hold now. A record from the cache or the service
 * passes through clean_record, which limits its shape and size, and then apply, which fits it to
 * the tables. Replacing a record first restores the packaged numbers, with the table checks
 * gathered into one batch. What is deployed is the difference from the packaged numbers, so their
 * snapshot must be taken before any record is applied.
 */
#include "online/tuning.h"

#include <algorithm>
#include <cmath>

#include "data/game_database.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "online/account.h"
#include "online/account_text.h"
#include "online/service_paths.h"

namespace zint {
namespace {

bool finite_number(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

bool id_text(const Json& v, std::size_t cap) {
  return v.is_string() && account_text::printable(v.get_ref<const std::string&>(), cap);
}

// Within 0.00001, or 0.00001 of the larger magnitude.
bool about(double a, double b) {
  // The absolute limit serves values near 0, the relative one large values: 1000 and 1000.005
  // differ by 0.005, under 0.00001 * 1000.005, and count as equal.
  const double d = std::fabs(a - b);
  return d < 1e-5 || d < 1e-5 * std::max(std::fabs(a), std::fabs(b));
}

// A number kept, or a placeholder for "the table has none".
Json value_or_absent(const Json& obj, std::string_view key) {
  // Null records that the key was missing, which lets restore_files erase it later instead of
  // writing a number.
  const Json& v = jr::get(obj, key);
  return v.is_number() ? v : Json(nullptr);
}

double lowest_foe(std::string_view key) {
  for (const auto& f : Tuning::FOES)
    if (f.key == key) return f.lowest;
  // An unknown key gets 0 as its lowest; apply tests is_foe_key before it asks.
  return 0.0;
}

bool is_foe_key(std::string_view key) {
  return std::any_of(Tuning::FOES.begin(), Tuning::FOES.end(), [&](const auto& f) { return f.key == key; });
}
bool is_stat(std::string_view key) {
  return std::find(Tuning::STATS.begin(), Tuning::STATS.end(), key) != Tuning::STATS.end();
}

}  // namespace

Tuning::Tuning(Game& g) : Node("Tuning"), game(g) {}

// ---------------------------------------------------------------- tables

Json& Tuning::base_stats() {
  // A missing or malformed entry is replaced by an empty object in the table itself, so callers
  // can write through the reference.
  Json& stats = (*game.hero)["base_stats"];
  if (!stats.is_object()) stats = Json::object();
  return stats;
}

// Points at the game's own row, so writes through it change the loaded table; null for an unknown
// id.
Json* Tuning::weapon_row(const std::string& id) {
  const auto it = game.weapon_defs.find(id);
  return it == game.weapon_defs.end() ? nullptr : it->second;
}

Json& Tuning::foe_table() {
  // The first stage of kind "rooms" holds the foe numbers, and its "foes" object is created if
  // needed. Without such a stage the values go to _own_foes, so the setters and snapshot still
  // have a table to work on.
  Json& stages = (*game.stages_cfg)["stages"];
  if (stages.is_array())
    for (Json& s : stages)
      if (s.is_object() && jr::str(s, "kind", "") == "rooms") {
        Json& foes = s["foes"];
        if (!foes.is_object()) foes = Json::object();
        return foes;
      }
  return _own_foes;
}

void Tuning::checked(std::string_view table) {
  // A tuned value passes the same range check as a loaded one (once per
  // table for a whole record).
  if (_batch) {
    // The set keeps one entry per table, however many values change; end_batch runs the checks.
    _batch_tables.insert(std::string(table));
    return;
  }
  if (game.db) game.db->check(table, "remote tuning");
}

// Writes the stat, and for max_health also scales the current health so the hero keeps the same
// share of it: 60 of 120 becomes 75 when the maximum goes to 150. The result stays between 1 and
// the game's maximum. An old maximum of 0 or less skips the scaling, which divides by it.
void Tuning::set_stat(std::string_view key, double value) {
  if (!std::isfinite(value)) return;
  Json& stats = base_stats();
  const double old = jr::num(stats, key, 0.0);
  stats[std::string(key)] = value;
  checked("heroes");
  if (key == "max_health" && old > 0) {
    // std::clamp with reversed bounds would be undefined: the top is at least 1.
    const double top = std::max(1.0, game.max_hp());
    game.p.hp = std::min(std::max(game.p.hp * jr::num(stats, key, value) / old, 1.0), top);
  }
}

// The table changes in every state, but the carried weapons change only outside the title screen.
// There the new weapon takes over the old one's level; if the old one is not carried, or the new
// one already is, the carried weapons stay as they are.
void Tuning::set_start_weapon(const std::string& id) {
  const std::string old = jr::str(*game.hero, "starting_weapon_id", "bell");
  (*game.hero)["starting_weapon_id"] = id;
  checked("heroes");
  if (game.state == Game::State::TITLE || old == id) return;
  if (game.equip.contains(old) && !game.equip.contains(id)) {
    // Copied before the erase, which would destroy the value.
    const Json level = game.equip[old];
    game.equip.erase(old);
    game.equip[id] = level;  // after the other weapons
  }
}

// Overwrites an existing slot only. An unknown weapon, key or index, or a value that is not
// finite, leaves the table alone, so a level list never grows here.
void Tuning::set_level(const std::string& weapon, std::string_view key, std::size_t index, double value) {
  Json* row = weapon_row(weapon);
  if (!row || !std::isfinite(value)) return;
  Json& levels = (*row)["levels"];
  if (!levels.is_object() || !levels.contains(std::string(key))) return;
  Json& list = levels[std::string(key)];
  if (!list.is_array() || index >= list.size()) return;
  list[index] = value;
  checked("weapons");
}

// Only replaces a number the row already has; it adds no key and does not turn a text or a list
// into a number.
void Tuning::set_tune(const std::string& weapon, std::string_view key, double value) {
  Json* row = weapon_row(weapon);
  if (!row || !std::isfinite(value)) return;
  Json& tune = (*row)["tuning"];
  if (!tune.is_object() || !jr::get(tune, key).is_number()) return;
  tune[std::string(key)] = value;
  checked("weapons");
}

// Unlike the weapon setters, this may add a key the table lacks. It does not enforce the lowest
// value; apply does that for records.
void Tuning::set_foe(std::string_view key, double value) {
  if (!std::isfinite(value)) return;
  foe_table()[std::string(key)] = value;
  checked("stages");
}

// ---------------------------------------------------------------- snapshot

Json Tuning::snapshot() {
  // Copies the tunable numbers out of the tables in one fixed layout, read by both changes and
  // restore_files. Tuning entries that are not numbers are left out, so they are neither deployed
  // nor restored.
  Json stats = Json::object();
  const Json& bs = base_stats();
  for (std::string_view k : STATS) stats[std::string(k)] = value_or_absent(bs, k);
  Json weapons = Json::object();
  for (const auto& [id, row] : game.weapon_defs) {
    Json tune = Json::object();
    for (const auto& [k, v] : jr::object(*row, "tuning").items())
      if (v.is_number()) tune[k] = v;
    weapons[id] = Json{{"levels", jr::object(*row, "levels")}, {"tuning", tune}};
  }
  Json foes = Json::object();
  const Json& ft = foe_table();
  for (const auto& f : FOES) foes[std::string(f.key)] = value_or_absent(ft, f.key);
  return Json{
      {"hero",
       {{"base_stats", stats}, {"starting_weapon_id", jr::str(*game.hero, "starting_weapon_id", "bell")}}},
      {"weapons", weapons},
      {"foes", foes}};
}

// Collects what the tables hold now that differs from the packaged snapshot. A key missing from
// the tables now is not reported, since a record can carry only numbers for it.
Json Tuning::changes() {
  const Json now = snapshot();
  Json stats = Json::object(), weapons = Json::object(), foes = Json::object();
  for (const auto& f : FOES) {
    const std::string k(f.key);
    const Json &a = now["foes"][k], &b = _files["foes"][k];
    // A number against a missing key counts as a difference. Two numbers are compared with
    // tolerance, so 0.1 + 0.2 does not count as a change from 0.3.
    const bool differ =
        a.is_number() != b.is_number() || (a.is_number() && !about(a.get<double>(), b.get<double>()));
    if (differ && a.is_number()) foes[k] = a;
  }
  for (std::string_view s : STATS) {
    const std::string k(s);
    const Json &a = now["hero"]["base_stats"][k], &b = _files["hero"]["base_stats"][k];
    if (a.is_number() && !same(a, b)) stats[k] = a;
  }
  Json hero = Json{{"base_stats", stats}};
  if (now["hero"]["starting_weapon_id"] != _files["hero"]["starting_weapon_id"])
    hero["starting_weapon_id"] = now["hero"]["starting_weapon_id"];
  for (const auto& [id, w] : now["weapons"].items()) {
    const Json& was = jr::object(jr::object(_files, "weapons"), id);
    Json levels = Json::object(), tune = Json::object();
    // One changed level brings the whole list along: [10, 12, 14] edited to [10, 13, 14] is stored
    // in full, because apply accepts only a list of the table's length.
    for (const auto& [k, list] : w["levels"].items())
      if (!same(list, jr::get(jr::object(was, "levels"), k))) levels[k] = list;
    for (const auto& [k, v] : w["tuning"].items())
      if (!same(v, jr::get(jr::object(was, "tuning"), k))) tune[k] = v;
    if (!levels.empty() || !tune.empty()) {
      Json entry = Json::object();
      if (!levels.empty()) entry["levels"] = levels;
      if (!tune.empty()) entry["tuning"] = tune;
      weapons[id] = entry;
    }
  }
  return Json{{"hero", hero}, {"weapons", weapons}, {"foes", foes}};
}

// Brings a record's data into the layout of changes(), so that same() can compare the two. Unknown
// stat and foe keys are dropped, absent sections become empty objects, and empty levels or tuning
// are left out.
Json Tuning::normal(const Json& data) const {
  Json stats = Json::object(), foes = Json::object(), weapons = Json::object();
  const Json& hero = jr::object(data, "hero");
  for (const auto& [k, v] : jr::object(hero, "base_stats").items())
    if (is_stat(k)) stats[k] = v;
  for (const auto& [k, v] : jr::object(data, "foes").items())
    if (is_foe_key(k)) foes[k] = v;
  for (const auto& [id, w] : jr::object(data, "weapons").items()) {
    Json entry = Json::object();
    if (!jr::object(w, "levels").empty()) entry["levels"] = jr::object(w, "levels");
    if (!jr::object(w, "tuning").empty()) entry["tuning"] = jr::object(w, "tuning");
    weapons[id] = entry;
  }
  Json h = Json{{"base_stats", stats}};
  if (jr::has(hero, "starting_weapon_id")) h["starting_weapon_id"] = jr::get(hero, "starting_weapon_id");
  return Json{{"hero", h}, {"weapons", weapons}, {"foes", foes}};
}

// Deep comparison in which 5 and 5.0 are equal and the order of object keys does not matter. With
// equal sizes, finding each key of a in b is enough; array elements must match by position.
bool Tuning::same(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a.items())
      if (!b.contains(k) || !same(v, b[k])) return false;
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

// Both sides are differences from the packaged numbers, so an edit shows until it is deployed,
// reverted or set back to the live value.
bool Tuning::edited() { return !same(normal(jr::object(_live, "data")), changes()); }

// ---------------------------------------------------------------- records

Json Tuning::clean_record(const Json& record) {
  // Builds a new record out of the accepted parts instead of deleting from the given one, so
  // unknown members never reach the cache. Whether names and list lengths fit this game's tables
  // is left to apply.
  Json out = Json{{"version", 0}, {"data", Json::object()}};
  if (!record.is_object()) return out;
  out["version"] = jr::as_int(jr::get(record, "version"), 0);
  if (id_text(jr::get(record, "by"), MAX_BY)) out["by"] = jr::get(record, "by");
  const Json& data = jr::get(record, "data");
  if (!data.is_object()) {
    out["data"] = nullptr;  // the caller sees there was none
    return out;
  }
  Json clean = Json::object();
  auto numbers = [](const Json& from, std::size_t cap, auto&& keep) {
    Json o = Json::object();
    for (const auto& [k, v] : from.items()) {
      // The cap counts entries kept, not entries seen: rejected ones do not use it up.
      if (o.size() >= cap) break;
      if (finite_number(v) && keep(k)) o[k] = jr::as_num(v, 0.0);
    }
    return o;
  };
  if (const Json& foes = jr::object(data, "foes"); !foes.empty())
    clean["foes"] = numbers(foes, FOES.size(), [](const std::string& k) { return is_foe_key(k); });
  const Json& hero = jr::object(data, "hero");
  if (!hero.empty()) {
    Json h = Json::object();
    if (const Json& bs = jr::object(hero, "base_stats"); !bs.empty())
      h["base_stats"] = numbers(bs, STATS.size(), [](const std::string& k) { return is_stat(k); });
    if (id_text(jr::get(hero, "starting_weapon_id"), MAX_ID))
      h["starting_weapon_id"] = hero["starting_weapon_id"];
    clean["hero"] = h;
  }
  Json weapons = Json::object();
  for (const auto& [id, w] : jr::object(data, "weapons").items()) {
    if (weapons.size() >= MAX_WEAPONS) break;
    if (!w.is_object() || !account_text::printable(id, MAX_ID)) continue;
    Json entry = Json::object();
    Json levels = Json::object();
    for (const auto& [k, list] : jr::object(w, "levels").items()) {
      if (levels.size() >= MAX_KEYS) break;
      if (!list.is_array() || list.size() > MAX_LEVELS || !account_text::printable(k, MAX_ID)) continue;
      // One bad element drops the whole list. Removing just that element would shift the later
      // levels: without its second entry, [1, x, 3] would put 3 at level two.
      if (!std::all_of(list.begin(), list.end(), finite_number)) continue;
      levels[k] = list;
    }
    const Json tune = numbers(jr::object(w, "tuning"), MAX_KEYS,
                              [](const std::string& k) { return account_text::printable(k, MAX_ID); });
    if (!levels.empty()) entry["levels"] = levels;
    if (!tune.empty()) entry["tuning"] = tune;
    weapons[id] = entry;
  }
  if (!weapons.empty()) clean["weapons"] = weapons;
  out["data"] = clean;
  return out;
}

// Writes only what the data names and leaves other values alone, so a caller replacing an earlier
// record must restore the packaged numbers first.
void Tuning::apply(const Json& data) {
  // Each part only where it fits the tables, and never below its lowest.
  for (const auto& [k, v] : jr::object(data, "foes").items()) {
    if (!is_foe_key(k) || !finite_number(v)) continue;
    double x = v.get<double>();
    // Raised to the lowest rather than skipped: with a lowest of 0.1, a value of 0.02 is written
    // as 0.1.
    if (x < lowest_foe(k)) {
      log::warn("tuning: foes {} {} is below {}; {} used", k, x, lowest_foe(k), lowest_foe(k));
      x = lowest_foe(k);
    }
    set_foe(k, x);
  }
  const Json& hero = jr::object(data, "hero");
  for (const auto& [k, v] : jr::object(hero, "base_stats").items()) {
    if (!is_stat(k) || !finite_number(v)) continue;
    double x = v.get<double>();
    if (x < LOWEST_STAT) {
      log::warn("tuning: hero {} {} is below {}; {} used", k, x, LOWEST_STAT, LOWEST_STAT);
      x = LOWEST_STAT;
    }
    set_stat(k, x);
  }
  if (const Json& id = jr::get(hero, "starting_weapon_id"); id.is_string()) {
    // The weapon must exist in this game's table; an unknown id keeps the current start weapon.
    if (weapon_row(id.get<std::string>()))
      set_start_weapon(id.get<std::string>());
    else
      log::warn("tuning: no weapon \"{}\" to start with; skipped",
                account_text::for_log(id.get<std::string>(), 32));
  }
  for (const auto& [id, w] : jr::object(data, "weapons").items()) {
    Json* row = weapon_row(id);
    if (!row) {
      log::warn("tuning: no weapon \"{}\"; skipped", account_text::for_log(id, 32));
      continue;
    }
    for (const auto& [k, list] : jr::object(w, "levels").items()) {
      const Json& have = jr::get(jr::object(*row, "levels"), k);
      // The lengths must agree exactly, so a list made for a table with more or fewer levels is
      // not applied in part.
      if (!list.is_array() || !have.is_array() || have.size() != list.size()) {
        log::warn("tuning: {} levels {} does not fit the table; skipped", id, account_text::for_log(k, 32));
        continue;
      }
      // Negative levels become 0: [-2, 5] is written as [0, 5].
      for (std::size_t i = 0; i < list.size(); ++i)
        if (finite_number(list[i])) set_level(id, k, i, std::max(0.0, list[i].get<double>()));
    }
    for (const auto& [k, v] : jr::object(w, "tuning").items()) {
      // Tested here although set_tune refuses the same cases, because set_tune does so silently
      // and this logs the skipped key.
      if (!finite_number(v) || !jr::get(jr::object(*row, "tuning"), k).is_number()) {
        log::warn("tuning: {} tuning {} does not fit the table; skipped", id, account_text::for_log(k, 32));
        continue;
      }
      set_tune(id, k, v.get<double>());
    }
  }
}

// Puts the snapshot back through the same setters as an edit, so current health and the carried
// start weapon follow. It needs enter_tree to have filled _files: reading the weapon id from an
// empty snapshot would throw.
void Tuning::restore_files() {
  // A key the tables did not have goes again, rather than being written as 0.
  Json& ft = foe_table();
  for (const auto& [k, v] : _files["foes"].items()) {
    if (v.is_number())
      set_foe(k, v.get<double>());
    else
      ft.erase(k);
  }
  Json& bs = base_stats();
  for (const auto& [k, v] : _files["hero"]["base_stats"].items()) {
    if (v.is_number())
      set_stat(k, v.get<double>());
    else
      bs.erase(k);
  }
  set_start_weapon(_files["hero"]["starting_weapon_id"].get<std::string>());
  for (const auto& [id, w] : _files["weapons"].items()) {
    for (const auto& [k, list] : w["levels"].items())
      for (std::size_t i = 0; list.is_array() && i < list.size(); ++i)
        if (list[i].is_number()) set_level(id, k, i, list[i].get<double>());
    // No type test is needed, since snapshot() stored only numbers under "tuning".
    for (const auto& [k, v] : w["tuning"].items()) set_tune(id, k, v.get<double>());
  }
}

// Restoring first makes values that only the previous record had return to the packaged ones. The
// batch delays the table checks until both steps are done.
void Tuning::apply_whole(const Json& data) {
  _batch = true;
  restore_files();
  apply(data);
  end_batch();
}

void Tuning::end_batch() {
  // Cleared before the loop: while it is set, checked() would only queue the table again and check
  // nothing.
  _batch = false;
  for (const std::string& t : _batch_tables) checked(t);
  _batch_tables.clear();
}

// Returns to the live record, not to the packaged numbers, unless that record has no data.
void Tuning::revert() { apply_whole(jr::object(_live, "data")); }

// Makes the record the live one, applies it, and caches it so the next start has it before the
// service answers.
void Tuning::take(const Json& record) {
  _live = record;
  apply_whole(jr::object(record, "data"));
  io::write_user(CACHE, record.dump());
}

// ---------------------------------------------------------------- service

void Tuning::enter_tree() {
  // On entering the tree again the tables may already be tuned; a second snapshot would take those
  // numbers for the packaged ones.
  if (!_files.empty()) return;
  _files = snapshot();
  if (const io::ReadResult r = io::read_user(CACHE); r.ok()) {
    Json cached;
    if (jr::parse_object(r.bytes, cached)) {
      const Json rec = clean_record(cached);
      if (rec["data"].is_object()) {
        _live = rec;
        // No restore is needed here, as the tables still hold the packaged numbers just captured.
        _batch = true;
        apply(rec["data"]);
        end_batch();
      }
    } else {
      log::warn("tuning: {} is not a tuning record; the packaged numbers stay", CACHE);
    }
  }
  fetch();
}

void Tuning::fetch() {
  if (_fetched || !game.account) return;
  _fetched = true;  // once per start of the program
  // The answer may arrive after this node is gone. The weak pointer is captured beside this and
  // tested before any member is touched.
  const std::weak_ptr<int> alive = _alive;
  game.account->_call("GET", service_paths::TUNING, nullptr, [this, alive](int status, const Json& answer) {
    if (alive.expired() || status != 200) return;
    const Json rec = clean_record(answer);
    // An equal version means the cached record is already applied. Any other version is taken,
    // whether higher or lower.
    if (!rec["data"].is_object() || rec["version"] == _live["version"]) return;
    if (game.state == Game::State::TITLE)
      take(rec);
    else
      _pending = rec;  // values never change under a running run
  });
}

void Tuning::process(double) {
  if (!_pending.is_null() && game.state == Game::State::TITLE) {
    // Moved out and cleared before take(), so the waiting record is applied once and not on every
    // frame.
    const Json rec = std::move(_pending);
    _pending = nullptr;
    take(rec);
  }
}

// Reports through done, which may be empty: "" means success, any other text is the error to show.
void Tuning::deploy(std::function<void(std::string)> done) {
  if (!game.account) {
    if (done) done(std::string(NO_CONNECTION));
    return;
  }
  // The full difference from the packaged numbers is sent, not just the edits since the last
  // deploy. A value set back to its packaged number is simply absent, and restoring brings it back
  // on the receiving side.
  const Json body = Json{{"data", changes()}};
  const std::weak_ptr<int> alive = _alive;
  game.account->_call("PUT", service_paths::TUNING, &body,
                      [this, alive, done](int status, const Json& answer) {
                        if (alive.expired()) return;
                        if (status != 200) {
                          if (done) done(account_text::shown_error(answer, NO_CONNECTION));
                          return;
                        }
                        const Json rec = clean_record(answer);
                        if (!rec["data"].is_object()) {
                          // Nothing to take: the edits stay, as after any failed deploy.
                          if (done) done("The service sent back no tuning. Try again.");
                          return;
                        }
                        // Takes the cleaned answer rather than the body that was sent, so the live
                        // record and the cache carry the version the service returned.
                        take(rec);
                        if (done) done("");
                      });
}

}  // namespace zint

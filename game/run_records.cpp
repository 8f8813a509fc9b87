#include "game/run_records.h"

#include <algorithm>

#include "engine/core/banned.h"
#include "engine/core/hasher.h"

namespace zint {
namespace {
std::uint64_t g_next_body_id = 0;
std::uint64_t g_next_record_key = 0;
}  // namespace

RecordKey::RecordKey() : _value(++g_next_record_key) {}

BodyId::BodyId() : _value(++g_next_body_id) {}

std::uint64_t BodyId::next_value() { return g_next_body_id + 1; }

void Enemy::take_row(const Json& row) {
  def = &row;
  const Json& s = jr::get(row, "sprite");
  if (s.is_string())
    sprite = s.get_ref<const std::string&>();
  else
    sprite.clear();
  death_color = jr::color(row, "death_color", DEATH_DEFAULT);
  ignores_lure = jr::boolean(row, "ignores_lure", false);
  floats = jr::boolean(row, "floats", false);
  wobble = jr::num(row, "wobble", 0.0);
}

bool HitSet::contains(const Enemy& e) const {
  return std::binary_search(_ids.begin(), _ids.end(), e.id.value());
}

bool HitSet::insert(const Enemy& e) {
  const std::uint64_t id = e.id.value();
  auto at = std::lower_bound(_ids.begin(), _ids.end(), id);
  if (at != _ids.end() && *at == id) return false;
  // Room for a few at once: a pooled shot keeps it for its next flights.
  if (_ids.capacity() == 0) {
    _ids.reserve(ROOM);
    at = _ids.begin();
  }
  _ids.insert(at, id);
  return true;
}

// ---------------------------------------------------------------- hash lists
//
// One list per record: ZINT_HASH_FIELDS names every field in declaration
// order, so a field added to a record in run_records.h stops the build here.
// Add its name in the same place; a field the checksum must not see (none
// yet) still gets named, then left out of the hash with a comment saying why.

void hash_fields(Hasher& h, const BodyId& id) { h.id(id.value()); }

void hash_fields(Hasher& h, const HitSet& s) {
  h.add(static_cast<std::uint64_t>(s._ids.size()));
  for (std::uint64_t id : s._ids) h.id(id);
}

void hash_fields(Hasher& h, const ChestItem& c) {
  ZINT_HASH_FIELDS(h, c, rarity, effect, amount, speed, icon, name, description);
}

void hash_fields(Hasher& h, const Player& rec) {
  ZINT_HASH_FIELDS(h, rec, pos, hp, inv, face, dir, anim, idle, blink, moving, die_t, dust);
}

// The row goes in by its contents; the keys read from it follow it, so they
// stay out.
void hash_fields(Hasher& h, const Enemy& rec) {
  const auto& [id, def, type, pos, hp, spd, dmg, r, xp, scale, knock, flash, orb_cd, slow, freeze, chest, phase,
               dead, boss, custom, cs, sprite, death_color, ignores_lure, floats, wobble] = rec;
  (void)sprite, (void)death_color, (void)ignores_lure, (void)floats, (void)wobble;
  hash_each(h, id, *def, type, pos, hp, spd, dmg, r, xp, scale, knock, flash, orb_cd, slow, freeze, chest, phase,
            dead, boss, custom, cs);
}

void hash_fields(Hasher& h, const Coin& rec) { ZINT_HASH_FIELDS(h, rec, pos, value, pull, phase, hop, got, rush); }

// `id` is the interface's key (see RecordKey), not run state: named, not hashed.
void hash_fields(Hasher& h, const Paw& rec) {
  const auto& [id, pos, value, phase, hop, pull, got] = rec;
  (void)id;
  hash_each(h, pos, value, phase, hop, pull, got);
}

const char* drop_name(DropKind kind) {
  switch (kind) {
    case DropKind::Heart: return "heart";
    case DropKind::Moonbell: return "moonbell";
    case DropKind::Paw: return "paw";
  }
  return "paw";
}

const char* shot_name(ShotKind kind) {
  switch (kind) {
    case ShotKind::Yarn: return "yarn";
    case ShotKind::Needle: return "needle";
    case ShotKind::Hair: return "hair";
  }
  return "yarn";
}

// The kinds go in as their names, as when they were texts.
void hash_fields(Hasher& h, const Drop& rec) {
  const auto& [kind, from, land, pos, up, t, pull, got] = rec;
  hash_each(h, std::string_view(drop_name(kind)), from, land, pos, up, t, pull, got);
}

void hash_fields(Hasher& h, const Chest& rec) {
  const auto& [id, pos, rare, item, phase] = rec;
  (void)id;
  hash_each(h, pos, rare, item, phase);
}

void hash_fields(Hasher& h, const Projectile& rec) {
  const auto& [kind, pos, vel, dmg, hits, t, hit] = rec;
  hash_each(h, std::string_view(shot_name(kind)), pos, vel, dmg, hits, t, hit);
}

void hash_fields(Hasher& h, const Ring& rec) { ZINT_HASH_FIELDS(h, rec, pos, max_r, t, life, color); }

void hash_fields(Hasher& h, const Num& rec) { ZINT_HASH_FIELDS(h, rec, pos, value, t, color); }

void hash_fields(Hasher& h, const Particle& rec) { ZINT_HASH_FIELDS(h, rec, pos, vel, t, color); }

void hash_fields(Hasher& h, const Swipe& rec) { ZINT_HASH_FIELDS(h, rec, pos, ang, r, t); }

void hash_fields(Hasher& h, const Pouch& rec) { ZINT_HASH_FIELDS(h, rec, from, to, t, r, dur, dmg, done); }

void hash_fields(Hasher& h, const Cloud& rec) { ZINT_HASH_FIELDS(h, rec, pos, r, t, dur, tk, dmg); }

void hash_fields(Hasher& h, const Dot& rec) { ZINT_HASH_FIELDS(h, rec, pos, target, re, tk); }

void hash_fields(Hasher& h, const Boom& rec) { ZINT_HASH_FIELDS(h, rec, pos, a, v, back, t, spin, hit, dmg, done); }

void hash_fields(Hasher& h, const Toy& rec) {
  ZINT_HASH_FIELDS(h, rec, pos, target, t, re, face, dmg, r, done);
}

void hash_fields(Hasher& h, const Print& rec) { ZINT_HASH_FIELDS(h, rec, pos, t, dur, tk, dmg, r); }

void hash_fields(Hasher& h, const Zap& rec) { ZINT_HASH_FIELDS(h, rec, from, to, t, life); }

}  // namespace zint

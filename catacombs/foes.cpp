/*
 * Runs the room foes from placing to remains. spawn_room() and update_waves() hand groups to
 * spawn_group(), which finds each member a place and lets make() add it to the game's enemy list;
 * update() then wakes, moves and runs the foes of the current room and ends with shots, corpses
 * and marks. The foot point cs.f leads and pos is derived from it, so movement must go through
 * cs.f. Stamps are times on cat.t, with negative values for what is not under way. Boss bodies and
 * minions share the list but are skipped by update(), though they still keep a room from being
 * clear.
 */
#include "catacombs/foes.h"

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "catacombs/foe_looks.h"
#include "data/game_database.h"
#include "engine/core/banned.h"
#include "engine/core/hasher.h"
#include "game/game.h"

namespace zint {

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double BOLT_LIFE = 4.0;  // s before any shot is dropped
constexpr double BOLT_HIT = 7.0;   // px from the hero's chest that a shot hits
constexpr double MARK_LIFE = 0.5;
constexpr double SPOT_R = 8.0;     // radius of the free-spot tests

struct KindInfo {
  RoomKind kind;
  std::string_view name;
  double hits;  // base hits (the mean ones take theirs from the data)
  double r;
  bool sleeps;
  bool flies;  // moves (and is knocked back) as a flyer
  const char* death;
  const char* sprite;  // the stand-in picture until the rooms drawing
  double death_t;      // s its death plays before the remains fade
};

// The mean kinds have 0 hits here because make() replaces the value with their tuned health.
constexpr KindInfo KINDS[] = {
    {RoomKind::Imp, "imp", 3, 8, true, false, "#f4b63a", "imp", 2.0},
    {RoomKind::Moth, "moth", 3, 8, true, true, "#f0a040", "moth", 2.375},
    {RoomKind::Shade, "shade", 3, 8, true, true, "#a860f0", "shade", 2.125},
    {RoomKind::Urn, "urn", 4, 8, true, false, "#c8b89a", "urn", 0.7},
    {RoomKind::Rat, "rat", 1, 6, false, false, "#e6dac0", "mouse", 0},
    {RoomKind::Ghost, "ghost", 1, 6, false, true, "#8fd3c7", "wisp", 0},
    {RoomKind::RatMean, "rat_m", 0, 6, true, false, "#c4504a", "mouse", 0},
    {RoomKind::GhostMean, "ghost_m", 0, 6, true, true, "#ff7a6a", "wisp", 0},
};

// A kind without a row, such as a boss's, gets the imp's row, so callers have to sort those out
// first.
const KindInfo& info(RoomKind k) {
  for (const KindInfo& i : KINDS)
    if (i.kind == k) return i;
  return KINDS[0];
}

bool critter(RoomKind k) { return k == RoomKind::Rat || k == RoomKind::Ghost; }
// The kinds whose touch hurts, and that the room cap counts.
bool touch_kind(RoomKind k) {
  return k == RoomKind::Imp || k == RoomKind::Moth || k == RoomKind::Shade || k == RoomKind::Urn;
}
// Works on names because groups carry names; the harmless rat and ghost are left out of the cap.
bool counted(std::string_view kind) {
  return kind == "imp" || kind == "moth" || kind == "shade" || kind == "urn" || kind == "rat_m" || kind == "ghost_m";
}
// Includes bosses and minions, where foe_body() leaves them out: room_clear() and room_foes() need
// the wider test, waking and behaviours the narrower one.
bool rooms_body(const Enemy& e) { return e.custom && !e.dead; }
bool foe_body(const Enemy& e) { return rooms_body(e) && !e.cs.boss && !e.cs.minion; }

}  // namespace

std::string_view kind_name(RoomKind k) {
  switch (k) {
    case RoomKind::None: return {};
    case RoomKind::Widow: return "widow";
    case RoomKind::Hound: return "hound";
    case RoomKind::King: return "king";
    case RoomKind::Mourner: return "mourner";
    case RoomKind::Skull: return "skull";
    case RoomKind::Ling: return "ling";
    case RoomKind::Pup: return "pup";
    case RoomKind::Roller: return "roller";
    default: return info(k).name;
  }
}

// Knows just the names in KINDS; a boss name gives None, which is why spawn_group() tests for
// bosses before it calls this.
RoomKind kind_of(std::string_view name) {
  for (const KindInfo& i : KINDS)
    if (i.name == name) return i.kind;
  return RoomKind::None;
}

Foes::Foes(Catacombs& c) : cat(c) {}

// ---------------------------------------------------------------- tuning

const Json& Foes::tune() const { return _tune ? *_tune : jr::empty_object(); }

void Foes::setup() { read_live(); }

void Foes::read_live() {
  // Without a database (a bare test game) nothing counts edits: read always.
  const GameDatabase* db = cat.game.db;
  // The tuning is read again only when the database's revision has changed, so calling this every
  // frame costs little.
  if (db && _read_at == db->revision()) return;
  _read_at = db ? std::optional(db->revision()) : std::nullopt;
  // Null is allowed here: tune() then answers an empty object and the defaults below apply.
  _tune = cat.game.stages_cfg ? GameDatabase::live_room_foes(*cat.game.stages_cfg) : nullptr;
  const Json& tn = tune();
  auto finite = [](double v, double def) { return std::isfinite(v) ? v : def; };
  _live.damage = finite(jr::num(tn, "damage", 1.0), 1.0);
  _live.room_damage = finite(jr::num(tn, "room_damage", 0.0), 0.0);
  _live.attack_speed = finite(jr::num(tn, "attack_speed", 1.0), 1.0);
  _live.touch = finite(jr::num(tn, "touch", 0.0), 0.0);
}

// Room numbers from 100 up count by their hundreds, ten for each: 305 becomes 30, while 42 stays
// 42. Health and damage grow with this number.
int Foes::room_n(int n) { return n >= 100 ? n / 100 * 10 : n; }

// Room 1 adds nothing. With damage 1 and room_damage 0.1, a base of 2 in room 11 becomes 2 * (1 +
// 0.1 * 10) = 4.
double Foes::pip_dmg(double base) const {
  return base * _live.damage * (1 + _live.room_damage * (room_n(cat.room) - 1));
}

// The floor keeps the reload divisions away from zero and negative speeds; a pause grows to ten
// times its length at most.
double Foes::rate() const { return std::max(0.1, _live.attack_speed); }

// ---------------------------------------------------------------- placing

std::vector<FoeGroup> Foes::capped(const std::vector<FoeGroup>& groups, int cap) {
  std::vector<FoeGroup> out = groups;
  // A cap of 0 or less means no cap.
  if (cap <= 0) return out;
  // Takes one foe at a time from the largest counted group, the first among equals. Counts of 4, 2
  // and 1 under a cap of 5 go to 3, 2, 1 and then 2, 2, 1. No group is cut below one, so many
  // small groups can still exceed the cap.
  for (;;) {
    int total = 0;
    FoeGroup* top = nullptr;
    for (FoeGroup& g : out) {
      if (!counted(g.kind)) continue;
      total += g.count;
      if (g.count > 1 && (!top || g.count > top->count)) top = &g;
    }
    if (total <= cap || !top) return out;
    top->count -= 1;
  }
}

void Foes::spawn_room(int n, Vec2 origin) {
  Game& g = cat.game;
  const int here = cat.room;
  // Foes of the room the hero is in survive this, as do boss bodies and minions, so room `n` can
  // be filled while the current one still has its foes.
  std::erase_if(g.enemies, [&](const std::shared_ptr<Enemy>& e) {
    return e->custom && !e->cs.boss && !e->cs.minion && e->cs.room != here;
  });
  wave = 0;
  dodged = false;
  next_wave_at = -1.0;
  const RoomLayout& l = cat.layout(n);
  // The cap trims the standing groups only; waves come in full.
  const std::vector<FoeGroup> groups = capped(l.foes, jr::integer(tune(), "room_cap", 0));
  for (std::size_t i = 0; i < groups.size(); ++i) spawn_group(n, origin, groups[i], static_cast<int>(i), -1, false);
  // Just the first wave is placed here, asleep like the rest; update_waves() brings the later
  // ones. WAVE_IDS keeps their group ids apart from the standing groups', since wake_group() wakes
  // by id.
  if (!l.waves.empty())
    for (std::size_t j = 0; j < l.waves[0].size(); ++j)
      spawn_group(n, origin, l.waves[0][j], WAVE_IDS + static_cast<int>(j), 0, false);
}

void Foes::spawn_group(int n, Vec2 origin, const FoeGroup& group, int id, int wave_index, bool now) {
  std::string_view name = group.kind;
  // Compares the reduced number: with mean_from_room at 20, room 200 qualifies and room 19 does
  // not.
  if (room_n(n) >= jr::num(tune(), "mean_from_room", 999)) {
    if (name == "rat") name = "rat_m";
    if (name == "ghost") name = "ghost_m";
  }
  if (is_boss_kind(name)) {
    cat.boss.spawn(name, n, origin + group.at);
    return;
  }
  const RoomKind kind = kind_of(name);
  if (kind == RoomKind::None) return;
  const int count = group.count;
  for (int i = 0; i < count; ++i) {
    const double a = static_cast<double>(i) / count * TAU + id;
    // Members stand on a flattened circle with radii alternating between 12 and 20 px; a lone foe
    // stands at the centre.
    const double d = count > 1 ? 12 + 8 * (i % 2) : 0;
    Vec2 home = origin + group.at;
    Vec2 f = home + Vec2{std::cos(a) * d, std::sin(a) * d * 0.8};
    // Only foes that appear during play look for a free spot, in rings 4 px apart out to 80 px
    // with 16 directions each. If none is free the first place is kept. The mean ghost flies
    // through obstacles and needs no search.
    if (now && kind != RoomKind::GhostMean && cat.blocked(n, f - origin, SPOT_R, false)) {
      bool found = false;
      for (double rad = 4; rad <= 80 && !found; rad += 4)
        for (int k = 0; k < 16 && !found; ++k) {
          const Vec2 q = f + Vec2::from_angle(k / 16.0 * TAU) * rad;
          if (!cat.blocked(n, q - origin, SPOT_R, false)) {
            f = q;
            found = true;
          }
        }
      // Home moves to the free spot too, or roaming would pull the foe back toward the blocked
      // one.
      if (found) home = f;
    }
    make(n, kind, f, home, id, i, wave_index, group, now);
  }
}

void Foes::make(int n, RoomKind kind, Vec2 f, Vec2 home, int id, int i, int wave_index, const FoeGroup& grp,
                bool now) {
  Game& g = cat.game;
  const KindInfo& k = info(kind);
  const Json& tn = tune();
  double base = k.hits;
  if (kind == RoomKind::RatMean) base = cat.data.tunes.mean_rat.hp * jr::num(tn, "mean_health", 1.0);
  if (kind == RoomKind::GhostMean) base = cat.data.tunes.mean_ghost.hp * jr::num(tn, "mean_health", 1.0);
  if (grp.elite) base = std::round(base * cat.data.elite_hp);
  // With the default tuning, an imp of 3 hits in room 11 gets 3 * 15 * (1 + 0.06 * 10) = 72
  // health.
  const double hp = base * jr::num(tn, "hp_per_hit", 15.0) *
                    (1 + jr::num(tn, "room_health", 0.06) * (room_n(n) - 1)) * jr::num(tn, "health", 1.0);

  auto e = std::make_shared<Enemy>();
  e->custom = true;
  e->type = std::string(k.name);
  e->scale = 1;
  e->r = k.r;
  e->take_row(g.look_row({{"death_color", k.death}, {"ignores_lure", true}, {"sprite", k.sprite}}));
  // Tuning may ask for nothing: a foe keeps at least one point of health.
  e->hp = std::isfinite(hp) ? std::clamp(hp, 1.0, 1e9) : 1.0;
  // Looked up by the kind's own name, so the mean rat reads "rat_m". The clamp comes before the
  // elite doubling.
  const int xp = jr::integer(jr::object(tn, "xp"), k.name, 1);
  e->xp = std::clamp(xp, 0, 1'000'000) * (grp.elite ? 2 : 1);

  RoomFoe& s = e->cs;
  s.kind = kind;
  s.room = n;
  s.f = f;
  s.home = home;
  s.group = id;
  s.wave = wave_index;
  s.fixed = grp.fixed;
  s.elite = grp.elite;
  // Critters and later waves start awake; the others wait at -1 until wake_group() stamps them.
  s.awake = critter(kind) || now ? cat.t : -1.0;
  // Phase and first reload come from the ids and not from the game's random numbers, so members
  // move and attack out of step without using up any draws.
  s.ph = Game::hash2(id * 9 + i, 1.3) * 6;
  s.reload = 0.3 + Game::hash2(id * 5 + i, 2.1) * 0.7;
  s.max = e->hp;
  s.form_at = now ? cat.t : -1.0;
  e->pos = f - BODY;
  g.enemies.push_back(std::move(e));
}

// ---------------------------------------------------------------- waves

bool Foes::has_live_in_wave(int w) const {
  for (const auto& e : cat.game.enemies)
    if (foe_body(*e) && e->cs.room == cat.room && e->cs.wave == w) return true;
  return false;
}

// Works in two steps: the frame that finds the current wave dead sets next_wave_at, and a later
// frame, once wave_gap has passed, spawns the next wave. Nothing happens in a hall or once the
// last wave is out.
void Foes::update_waves(Vec2) {
  const RoomLayout& l = *cat.L;
  if (cat.hall || l.waves.empty() || wave >= static_cast<int>(l.waves.size()) - 1) return;
  if (has_live_in_wave(wave)) return;
  if (next_wave_at < 0) {
    next_wave_at = cat.t + cat.data.wave_gap;
    return;
  }
  if (cat.t < next_wave_at) return;
  next_wave_at = -1.0;
  wave += 1;
  const auto& groups = l.waves[static_cast<std::size_t>(wave)];
  // The id leaves room for ten groups a wave: group 3 of wave 2 gets WAVE_IDS + 23.
  for (std::size_t j = 0; j < groups.size(); ++j)
    spawn_group(cat.room, cat.origin, groups[j], WAVE_IDS + wave * 10 + static_cast<int>(j), wave, true);
}

// ---------------------------------------------------------------- frame

bool Foes::forming(const Enemy& e) const { return e.cs.form_at >= 0 && cat.t - e.cs.form_at < FORM; }

// Foes already awake keep their earlier stamp.
void Foes::wake_group(const Enemy& e) {
  for (const auto& q : cat.game.enemies)
    if (foe_body(*q) && q->cs.room == e.cs.room && q->cs.group == e.cs.group && q->cs.asleep()) q->cs.awake = cat.t;
}

// Gives the next room's origin for a foe that stands there, and the current room's for any other
// number.
Vec2 Foes::origin_of(int room) const {
  return room != cat.room && cat.next && cat.next->room == room ? cat.next->origin : cat.origin;
}

// Returns whether the foe moved at all, so a step cut short by a wall still counts as moved.
bool Foes::move(Enemy& e, Vec2 d, double r, bool flying) {
  const Vec2 before = e.cs.f;
  e.cs.f = cat.move_by(e.cs.room, e.cs.f, d, r, flying);
  return e.cs.f != before;
}

void Foes::face_hero(Enemy& e, Vec2 pf) const { e.cs.face = pf.x < e.cs.f.x ? -1 : 1; }

void Foes::hurt_pip(double base) { cat.game.hurt_pip(pip_dmg(base)); }

void Foes::update(double dt) {
  Game& g = cat.game;
  // Tuning and waves come before the foes, so the loop below already sees new values and newly
  // spawned foes.
  read_live();
  const Vec2 pf = g.p.pos + Catacombs::FEET;
  update_waves(pf);
  const double t = cat.t;
  const double hit_radius = jr::num(jr::object(*g.hero, "base_stats"), "hit_radius", 6.0);
  const FoeTunes& ft = cat.data.tunes;
  // Behaviours may hurt the hero and the list may not grow here, but it is
  // read by index all the same.
  for (std::size_t i = 0; i < g.enemies.size(); ++i) {
    Enemy& e = *g.enemies[i];
    if (!foe_body(e) || e.cs.room != cat.room) continue;
    RoomFoe& s = e.cs;
    e.flash -= dt;
    e.slow -= dt;
    // A forming foe cannot wake, move, attack or hurt by touch, though its flash and slow still
    // run down.
    if (forming(e)) continue;
    if (e.freeze > 0) {
      e.freeze -= dt;
      // cat.t runs on during a freeze, so the stamps move along with it; otherwise an aim or a hop
      // would be found finished at the thaw.
      s.shift_stamps(dt);
      continue;
    }
    // One foe near the hero wakes its whole group.
    if (s.asleep() && !critter(s.kind) && s.f.distance_to(pf) < WAKE) wake_group(e);
    // Slowing halves only what counts with dt, such as steps and reloads; spans measured from
    // stamps on `t`, such as the imp's aim, keep their length.
    const double bdt = dt * (e.slow > 0 ? 0.5 : 1.0);
    const KindInfo& k = info(s.kind);
    if (e.knock.length() > 1 && !s.fixed) {
      s.f = cat.move_by(s.room, s.f, e.knock * dt, 5, k.flies);
      // A frame of 0.05 s keeps 0.6 of the push. The max stops a frame longer than 0.125 s from
      // turning it around.
      e.knock *= std::max(0.0, 1 - 8 * dt);
    }
    if (s.kind == RoomKind::Rat) {
      rat(e, t, bdt, pf);
    } else if (s.kind == RoomKind::Ghost) {
      ghost(e, t, bdt, pf);
    } else if (s.asleep()) {
      // A sleeper sways up to 6 px to each side of home; x is set outright, without a collision
      // test.
      s.f.x = s.home.x + std::cos(t * 0.8 + s.ph) * 6;
    } else {
      switch (s.kind) {
        case RoomKind::Imp: imp(e, t, bdt, pf); break;
        case RoomKind::Moth: moth(e, t, bdt, pf); break;
        case RoomKind::Shade: shade(e, t, bdt, pf); break;
        case RoomKind::Urn: urn(e, t, bdt, pf); break;
        // Only the mean rat and the mean ghost get here.
        default: mean(e, t, bdt, pf); break;
      }
    }
    // Must follow the behaviour, as the touch test below uses the new position.
    e.pos = s.f - BODY;
    // Touch damage is off at the default of 0. touch_kind() leaves four kinds, so the last case of
    // the choice below is the urn.
    if (_live.touch > 0 && touch_kind(s.kind) && e.pos.distance_to(g.p.pos) < e.r + hit_radius) {
      if (s.asleep()) wake_group(e);
      const double base = s.kind == RoomKind::Imp    ? ft.imp.damage
                          : s.kind == RoomKind::Moth ? ft.moth.damage
                          : s.kind == RoomKind::Shade ? ft.shade.damage
                                                      : ft.urn.damage;
      hurt_pip(base * _live.touch);
    }
  }
  update_bolts(dt, pf);
  std::erase_if(corpses, [&](const Corpse& c) { return t > c.t + info(c.kind).death_t + REMAINS_T; });
  std::erase_if(marks, [&](const Mark& m) { return t - m.t > MARK_LIFE; });
}

void Foes::update_bolts(double dt, Vec2 pf) {
  const FoeTunes::Shade& sh = cat.data.tunes.shade;
  const Vec2 chest = pf - Vec2{0, 4};
  const double t = cat.t;
  for (Bolt& b : bolts) {
    if (b.dead) continue;
    if (b.kind == Bolt::Kind::Orb) {
      const double speed = b.v.length();
      const Vec2 want = chest - b.p;
      // The remainder folds the difference into half a turn either way, so the orb takes the
      // shorter side: from 3.0 to -3.0 rad is +0.28, not -6.
      double turn = std::remainder(want.angle() - b.v.angle(), TAU);
      turn = std::clamp(turn, -sh.turn * dt, sh.turn * dt);
      // Only the direction changes; the orb keeps the speed it was thrown with.
      b.v = Vec2::from_angle(b.v.angle() + turn) * speed;
      if (t - b.t > sh.life) b.dead = true;
    }
    if (b.dead) continue;
    b.p += b.v * dt;
    // Walls are tested before the hero, so a shot that ends in a wall does no harm even when the
    // hero is right beside it. This is also the only place that sets `dodged`; a shot that times
    // out does not.
    if (cat.blocked(cat.room, b.p - cat.origin, 1, true)) {
      b.dead = true;
      dodged = true;
      continue;
    }
    if (b.p.distance_to(chest) < BOLT_HIT) {
      b.dead = true;
      // b.dmg went through pip_dmg() at the throw, so this calls the game directly;
      // Foes::hurt_pip() would scale it a second time.
      cat.game.hurt_pip(b.dmg);
    }
  }
  std::erase_if(bolts, [&](const Bolt& b) { return b.dead || t - b.t > BOLT_LIFE; });
}

// Corpses are left alone and run out by their own time in update().
void Foes::clear_room_effects() {
  bolts.clear();
  marks.clear();
}

// Everything custom and alive in the room counts, critters, bosses and minions included, and the
// last wave must already be out.
bool Foes::room_clear() const {
  for (const auto& e : cat.game.enemies)
    if (rooms_body(*e) && e->cs.room == cat.room) return false;
  const int waves = static_cast<int>(cat.L->waves.size());
  return waves == 0 || wave >= waves - 1;
}

bool Foes::imps_left() const {
  for (const auto& e : cat.game.enemies)
    if (foe_body(*e) && e->cs.room == cat.room && e->cs.kind == RoomKind::Imp) return true;
  return false;
}

// The pointers are borrowed from the game's list and hold only as long as the foes stay in it.
std::vector<Enemy*> Foes::room_foes() const {
  std::vector<Enemy*> out;
  for (const auto& e : cat.game.enemies)
    if (rooms_body(*e) && e->cs.room == cat.room) out.push_back(e.get());
  return out;
}

// ---------------------------------------------------------------- hit and death

void Foes::hit(Enemy& e) {
  e.cs.hit = cat.t;
  // A boss's bodies and minions wake no group: their hits are the fight's
  // (the game calls BossFight::hit).
  if (e.cs.boss || e.cs.minion) return;
  if (e.cs.asleep()) wake_group(e);
}

void Foes::died(Enemy& e) {
  if (e.cs.room == cat.room) cat.room_kills += 1;
  // The boss's bodies and minions count as the room's kills; the rest of
  // their fall is the fight's (the game calls BossFight::died).
  if (e.cs.boss || e.cs.minion) return;
  const RoomFoe& s = e.cs;
  // Critters and the mean kinds leave no corpse.
  if (!touch_kind(s.kind)) return;
  // The height the body falls from: s.air for an urn killed in mid-hop, the tuned flying height
  // for moth and shade.
  double lift = s.air;
  // A moth dashes 4 px below its flying height, and falls from there.
  if (s.kind == RoomKind::Moth) lift = cat.data.tunes.moth.lift - (s.dash_at >= 0 ? 4 : 0);
  if (s.kind == RoomKind::Shade) lift = cat.data.tunes.shade.lift;
  corpses.push_back({s.kind, s.f, s.face, cat.t, s.elite, lift});
}

// ---------------------------------------------------------------- checksum

void hash_fields(Hasher& h, const RoomFoe& s) {
  // A field added to RoomFoe that affects play has to be listed here as well, or the checksum will
  // not notice when it differs.
  ZINT_HASH_FIELDS(h, s, kind, room, f, awake, boss, minion, home, group, wave, fixed, elite, ph, reload, face, vis,
                   hops, air, rest, max, hit, moving, aim_at, wind_at, dash_at, blink_at, cast_at, jump_at, throw_at,
                   land_at, bite_at, form_at, step_until, to, to_until, tgt, dir, went, struck, thrown, f0, f1, jt,
                   jh, big, step, ring_i, back_at, copy, gone, from, dest, bend);
}

void Foes::hash_state(Hasher& h) const {
  // Each list's length goes in before its entries, so entries cannot pass from one list to the
  // next and give the same input.
  h.add(static_cast<std::uint64_t>(bolts.size()));
  for (const Bolt& b : bolts) hash_each(h, b.p, b.v, b.t, b.kind, b.dmg, b.dead);
  h.add(static_cast<std::uint64_t>(corpses.size()));
  for (const Corpse& c : corpses) hash_each(h, c.kind, c.f, c.face, c.t, c.elite, c.lift);
  h.add(static_cast<std::uint64_t>(marks.size()));
  for (const Mark& m : marks) hash_each(h, m.p, m.t, m.r, m.col);
  hash_each(h, wave, next_wave_at, dodged);
}

}  // namespace zint

/*
 * Runs one boss fight at a time, from spawn() through update() to beaten(). The bodies are custom
 * enemies in the game's own list, shared with main, parts and the fight state in C. Each update
 * moves the minions, then the boss, then lets place() derive where bodies are drawn from their
 * floor points, and last steps the bolts, spears and tears. kind and the type held in C must
 * agree, and spawn() sets both. Moments are stored as readings of cat.t, with values below zero
 * for "not yet" or "long ago". Positions are in world space and go through cat.local() for tests
 * against the room.
 */
#include "catacombs/boss.h"

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "engine/core/banned.h"
#include "engine/core/hasher.h"
#include "engine/core/log.h"
#include "game/game.h"
#include "game/sound.h"

namespace zint {

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PUFF_LIFE = 0.7;
constexpr double NOTE_LIFE = 20.0;  // s a note may fly; other bolts 4
constexpr double BOLT_LIFE = 4.0;
constexpr double BOLT_HIT = 7.0;    // px from the hero's chest that a bolt hits
constexpr double TEAR_LINE_LIFE = 1.9;

struct KindRow {
  Boss::Kind kind;
  std::string_view name, title;
};
// The three lookups share this table. A kind without a row has an empty name and title, and
// spawn() cannot start it by name.
constexpr KindRow KINDS[] = {
    {Boss::Kind::Widow, "widow", "LANTERN WIDOW"}, {Boss::Kind::Hound, "hound", "BONE HOUND"},
    {Boss::Kind::Choir, "choir", "CHOIR OF SKULLS"}, {Boss::Kind::King, "king", "BONE KING"},
    {Boss::Kind::Mourner, "mourner", "THE MOURNER"},
};

// A type not listed here becomes a Roller without warning, so a new body needs its line.
RoomKind body_kind(std::string_view type) {
  if (type == "widow") return RoomKind::Widow;
  if (type == "hound") return RoomKind::Hound;
  if (type == "king") return RoomKind::King;
  if (type == "mourner") return RoomKind::Mourner;
  if (type == "skull") return RoomKind::Skull;
  if (type == "ling") return RoomKind::Ling;
  if (type == "pup") return RoomKind::Pup;
  return RoomKind::Roller;
}

bool live_custom(const Enemy& e) { return e.custom && !e.dead; }

}  // namespace

std::string_view Boss::kind_name(Kind k) {
  for (const KindRow& r : KINDS)
    if (r.kind == k) return r.name;
  return {};
}

Boss::Kind Boss::kind_of(std::string_view name) {
  for (const KindRow& r : KINDS)
    if (r.name == name) return r.kind;
  return Kind::None;
}

std::string_view Boss::title(Kind k) {
  for (const KindRow& r : KINDS)
    if (r.kind == k) return r.title;
  return {};
}

Boss::Boss(Catacombs& c) : cat(c) {
  // The random draws in this code go through this function. They come from the game's generator,
  // so adding, removing or reordering a draw changes the numbers that follow.
  uniform = [this] { return cat.game.rng.uniform(); };
}

// ---------------------------------------------------------------- shared rules

Vec2 Boss::feet() const { return cat.game.p.pos + Catacombs::FEET; }
double Boss::now() const { return cat.t; }

// Seconds spent in the fight's current mode, or 0 with no fight. Each fight type needs a mode_at
// field, or this does not compile.
double Boss::tm() const {
  return std::visit(
      [&](const auto& f) -> double {
        if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
          return 0.0;
        else
          return cat.t - f.mode_at;
      },
      C);
}

// Updates f in place and returns whether it moved at all, so a caller can tell when a body is
// stuck.
bool Boss::move(Vec2& f, Vec2 d, double r, bool flying) {
  const Vec2 before = f;
  f = cat.move_by(room, f, d, r, flying);
  return f != before;
}

Vec2 Boss::path_step(Vec2 from, Vec2 to) { return cat.next_step(cat.local(from), cat.local(to)) + cat.origin; }

// Returns p if it is free, else the first free point on rings 4 to 80 px out, 16 directions to a
// ring, nearest ring first. If all 320 probes fail it returns p, still blocked.
Vec2 Boss::free_point(Vec2 p, double r) {
  if (!cat.blocked(room, cat.local(p), r, false)) return p;
  for (double rad = 4; rad <= 80; rad += 4)
    for (int k = 0; k < 16; ++k) {
      const Vec2 q = p + Vec2::from_angle(k / 16.0 * TAU) * rad;
      if (!cat.blocked(room, cat.local(q), r, false)) return q;
    }
  return p;
}

Vec2 Boss::spot(const Enemy* body) {
  const CatacombData& d = cat.data;
  const bool ghost = body && body->cs.kind == RoomKind::Mourner;
  // Up to 30 random tries, with two draws each. x stays 30 px inside both side walls: u 0 gives
  // WALL_SIDE + 30 and u 1 gives ROOM_W - WALL_SIDE - 30.
  for (int i = 0; i < 30; ++i) {
    const double u = uniform(), v = uniform();
    const Vec2 lp{d.WALL_SIDE + 30 + u * (d.ROOM_W - 2 * d.WALL_SIDE - 60),
                  ghost ? d.WALL_TOP + 50 + v * 230 : d.WALL_TOP + 40 + v * 200};
    if (cat.blocked(room, lp, ghost ? 14 : 16, false)) continue;
    const Vec2 w = lp + cat.origin;
    // A ghost must also land at least 50 px from the others. Its own old place does not count, so
    // it may come back near it.
    if (ghost) {
      bool near = false;
      if (const auto* M = std::get_if<MournerFight>(&C))
        for (const auto& g : M->ghosts)
          if (g.get() != body && g->cs.f.distance_to(w) < 50) near = true;
      if (near) continue;
    }
    return w;
  }
  // With no free spot the body stays where it is; without a body the main one's place is used, and
  // failing that the hero's feet.
  if (body) return body->cs.f;
  return main ? main->cs.f : feet();
}

double Boss::unit_for(int n, double hp_per_hit, double floor_health, double boss_health) {
  // From 100 up the floor is the number's hundreds; below, ten rooms make a floor: 305 is floor 3,
  // 12 is floor 2 and 10 is floor 1. With 15 per hit and 0.35 per floor, floor 3 gives 15 * 1.7 =
  // 25.5.
  const int floor = n >= 100 ? n / 100 : (n + 9) / 10;
  return hp_per_hit * (1 + floor_health * (floor - 1)) * boss_health;
}

void Boss::hurt_pip(double dmg) { cat.game.hurt_pip(dmg); }

void Boss::puff(Vec2 p, PuffKind k, double r) { puffs.push_back({p, cat.t, k, r}); }

void Boss::lay_web(Vec2 p) {
  webs.push_back({p, cat.t});
  puff(p, PuffKind::Puff);
}

// left, until and wave keep their defaults here. step_tears() needs until, so it fills its bolts
// itself.
void Boss::bolt(Vec2 p, double angle, double speed, BoltKind k, double dmg) {
  Bolt b;
  b.p = p;
  b.v = Vec2::from_angle(angle) * speed;
  b.t = cat.t;
  b.kind = k;
  b.dmg = dmg;
  bolts.push_back(b);
}

// ---------------------------------------------------------------- life

void Boss::reset() {
  // Bodies a fight leaves behind are retired, never killed: no gem or count.
  for (const auto& e : cat.game.enemies)
    if (live_custom(*e) && (e->cs.boss || e->cs.minion)) e->dead = true;
  kind = Kind::None;
  main.reset();
  parts.clear();
  C = std::monostate{};
  bolts.clear();
  webs.clear();
  spikes.clear();
  tears.clear();
  puffs.clear();
  down.reset();
  // Times before zero read as long past: the hero is not slowed, and a negative warn_at means that
  // no warning has been given.
  slow_until = -9.0;
  warn_at = -1.0;
  started = false;
  spike_hit = -9.0;
  read_configs();
}

void Boss::read_configs() {
  cfg = BossConfigs::read(cat.data.json, "data/catacombs.json");
  // Remembers which revision was read, so update() reads the numbers again when the data changes
  // and not on every frame.
  _cfg_at = cat.revision;
}

// room and unit must be set before this call: the body is tied to the room, and its health is hits
// times unit, so 40 hits at 15 make 600. The game's list and the caller share the body.
std::shared_ptr<Enemy> Boss::make_body(std::string_view type, double hits, double r, Vec2 f) {
  auto e = std::make_shared<Enemy>();
  e->custom = true;
  e->type = std::string(type);
  e->scale = 1;
  e->r = r;
  e->hp = std::max(1.0, hits * unit);
  const int xp = jr::integer(jr::object(cat.foes.tune(), "xp"), type, 2);
  // The tuned value is held to a sane range. spawn() then overrides it for the main body and
  // make_minion() for its own.
  e->xp = std::clamp(xp, 0, 1'000'000);
  e->take_row(cat.game.look_row({{"death_color", "#e6dac0"}, {"ignores_lure", true}}));
  RoomFoe& s = e->cs;
  s.kind = body_kind(type);
  s.boss = true;
  s.room = room;
  s.f = s.home = f;
  s.group = 99;
  s.wave = -1;
  s.fixed = true;
  s.awake = 0;
  s.form_at = -1;
  s.ph = uniform() * 6;
  s.face = -1;
  // The starting health is kept as the full mark for bar().
  s.max = e->hp;
  s.hit = -9;
  e->pos = f - Vec2{0, 16};
  cat.game.enemies.push_back(e);
  return e;
}

std::shared_ptr<Enemy> Boss::make_minion(std::string_view type, Vec2 f) {
  const double hits = type == "pup" ? 2 : type == "roller" ? cfg.king.rollHp : 1;
  const double r = type == "pup" ? 7 : 5;
  auto e = make_body(type, hits, r, f);
  e->xp = 1;
  e->cs.bite_at = -9;
  // These two flags hand the body to step_minions() instead of the boss step. It is not added to
  // parts, so place() leaves it alone.
  e->cs.boss = false;
  e->cs.minion = true;
  e->pos = f - Vec2{0, 6};
  return e;
}

void Boss::spawn(std::string_view k, int n, Vec2 f) {
  // reset() clears warn_at. Without carrying it over, update() would play the warning a second
  // time once the boss appears.
  const double keep = warn_at;
  reset();
  warn_at = keep;
  kind = kind_of(k);
  room = n;
  const Json& tn = cat.foes.tune();
  unit = unit_for(n, jr::num(tn, "hp_per_hit", 15.0), jr::num(tn, "floor_health", 0.35),
                  jr::num(tn, "boss_health", 1.0));
  // A tuned value that gives zero, a negative or a non-number falls back to 15, since the bodies'
  // health is multiplied by it.
  if (!std::isfinite(unit) || unit <= 0) unit = 15.0;
  switch (kind) {
    case Kind::Widow: {
      C = WidowFight{};
      main = make_body("widow", cfg.widow.hp, 16, f);
      break;
    }
    case Kind::Hound: {
      C = HoundFight{};
      main = make_body("hound", cfg.hound.hp, 14, f);
      break;
    }
    case Kind::King: {
      C = KingFight{};
      main = make_body("king", cfg.king.hp, 14, f);
      break;
    }
    case Kind::Mourner: {
      MournerFight M;
      main = make_body("mourner", cfg.mourner.hp, 12, f);
      // The real one is ghosts[0] and main at once. Code that wants the copies alone has to skip
      // main, as beaten() does.
      M.ghosts.push_back(main);
      C = std::move(M);
      break;
    }
    case Kind::Choir: {
      ChoirFight Q;
      Q.center = f;
      Q.cd = 1.4;
      for (int i = 0; i < cfg.choir.n; ++i) {
        auto s = make_body("skull", cfg.choir.skullHp, 9, f);
        // The ring place is fixed at birth. The skulls all start at f, and place() at the end of
        // spawn() spreads them out.
        s->cs.ring_i = i;
        s->cs.back_at = -9;
        Q.skulls.push_back(s);
      }
      // front() needs at least one skull, so cfg.choir.n must be 1 or more.
      main = Q.skulls.front();
      parts = Q.skulls;
      C = std::move(Q);
      break;
    }
    // Leaves before main is used below, as no body was made.
    case Kind::None: return;
  }
  main->xp = 20;
  // The choir has filled parts with its skulls already; the other kinds have a single body at this
  // point.
  if (parts.empty()) parts.push_back(main);
  place();
}

void Boss::place() {
  const double lift = std::get_if<WidowFight>(&C) ? std::get<WidowFight>(C).lift : 0;
  if (auto* Q = std::get_if<ChoirFight>(&C)) {
    // Dead skulls are still counted, so the survivors keep their places and the ring shows gaps. n
    // is a double, so i / n keeps its fraction: skull 1 of 4 stands a quarter turn round.
    const double n = static_cast<double>(std::max<std::size_t>(1, Q->skulls.size()));
    for (const auto& s : Q->skulls) {
      const int i = s->cs.ring_i;
      const double a = Q->rot + i / n * TAU;
      const double bob = std::round(std::sin(cat.t * 3 + i) * 2);
      const double R = cfg.choir.ring;
      s->pos = Q->center + Vec2{std::cos(a) * R, std::sin(a) * R * 0.7 - 18 + bob};
      // The choir works the other way round from the other bosses: the place in the air comes
      // first, and the floor point is taken 18 px below it.
      s->cs.f = s->pos + Vec2{0, 18};
    }
    return;
  }
  for (const auto& e : parts) {
    const Vec2 f = e->cs.f;
    switch (e->cs.kind) {
      case RoomKind::Widow: e->pos = f - Vec2{0, 18 + lift}; break;
      case RoomKind::Hound: e->pos = f - Vec2{0, 18}; break;
      case RoomKind::King: e->pos = f - Vec2{0, 22}; break;
      case RoomKind::Mourner: e->pos = f - Vec2{0, cfg.mourner.lift + 24}; break;
      default: break;
    }
  }
}

bool Boss::fighting() const { return kind != Kind::None && room == cat.room && !down; }

void Boss::update(double dt) {
  if (_cfg_at != cat.revision) read_configs();
  const double t = cat.t;
  // Happens once, since warn_at is no longer negative afterwards. The music is stopped first, so
  // the stinger plays over silence.
  if (cat.L->ante && warn_at < 0 && t > cfg.warn.at) {
    warn_at = t;
    Sound::music("");
    Sound::play("boss_appear", {.db = -3});
    Sound::stinger("stinger_boss_warning");
  }
  // Outside the fighting() test, so minions move on even when no boss is active.
  step_minions(dt);
  for (const auto& e : parts) e->flash -= dt;
  if (fighting()) {
    // Until WAKE the boss stands still, though it is still placed below. The boss music starts
    // with its first active frame.
    if (t >= WAKE) {
      if (!started) {
        started = true;
        Sound::music("bgm_boss", 0.3);
      }
      switch (kind) {
        case Kind::Widow: widow(dt); break;
        case Kind::Hound: hound(dt); break;
        case Kind::Choir: choir(dt); break;
        case Kind::King: king(dt); break;
        case Kind::Mourner: mourner(dt); break;
        case Kind::None: break;
      }
    }
    // The boss step may end the fight, so down is tested again before the bodies are placed.
    if (!down) place();
  }
  // The run music comes back MUSIC_BACK seconds after a win, and the flag keeps it from restarting
  // every frame. The Mourner is left out.
  if (down && down->kind != Kind::Mourner && t - down->t > MUSIC_BACK && !down->music) {
    down->music = true;
    Sound::music("bgm_run");
  }
  step_bolts(dt);
  step_spikes();
  step_tears();
  std::erase_if(webs, [&](const Web& w) { return t - w.t > cfg.widow.webLife; });
  std::erase_if(puffs, [&](const Puff& p) { return t - p.t > PUFF_LIFE; });
}

// ---------------------------------------------------------------- minions

void Boss::step_minions(double dt) {
  Game& g = cat.game;
  const Vec2 pf = feet();
  const double t = cat.t;
  // Walks by index, so an enemy added to the list during the loop does not invalidate it.
  for (std::size_t i = 0; i < g.enemies.size(); ++i) {
    Enemy& e = *g.enemies[i];
    if (!live_custom(e) || !e.cs.minion || e.cs.room != cat.room) continue;
    RoomFoe& s = e.cs;
    e.flash -= dt;
    if (e.knock.length() > 1) {
      move(s.f, e.knock * dt, 5, false);
      // The push fades by 8 parts a second; the lower bound of 0 stops it from reversing when a
      // frame is longer than an eighth of a second.
      e.knock *= std::max(0.0, 1 - 8 * dt);
    }
    const double d = s.f.distance_to(pf);
    // A roller is used up by its one hit. The others stay and bite again after 0.8 s; their
    // bite_at starts at -9, so the first bite need not wait.
    if (s.kind == RoomKind::Roller && d < 9) {
      e.dead = true;
      puff(s.f, PuffKind::Puff);
      hurt_pip(cfg.king.rollBite);
      continue;
    }
    if (s.kind != RoomKind::Roller && d < 10 && t - s.bite_at > 0.8) {
      s.bite_at = t;
      hurt_pip(s.kind == RoomKind::Pup ? cfg.hound.pupBite : cfg.widow.lingBite);
    }
    Vec2 goal = pf;
    if (d > 30) {
      // Far from the hero a minion follows a path step kept for 0.3 to 0.5 s. The random part
      // spreads the path searches over different frames. Within 30 px it heads straight for him.
      if (!s.step || t > s.step_until) {
        s.step = path_step(s.f, pf);
        s.step_until = t + 0.3 + uniform() * 0.2;
      }
      goal = *s.step;
    }
    double speed = s.kind == RoomKind::Pup ? cfg.hound.pupSpeed : s.kind == RoomKind::Roller ? cfg.king.rollSpeed : 32;
    if (e.slow > 0) speed *= 0.5;
    e.slow -= dt;
    const Vec2 before = s.f;
    const Vec2 to_goal = goal - s.f;
    if (d > 12 && to_goal.length() > 0.5) move(s.f, to_goal / to_goal.length() * speed * dt, 5, false);
    s.moving = s.f.distance_to(before) > 0.2;
    // The 1-px dead zone stops the face from flipping when the hero is right above or below.
    if (std::fabs(pf.x - s.f.x) > 1) s.face = pf.x < s.f.x ? -1 : 1;
    e.pos = s.f - Vec2{0, 6};
  }
}

// ---------------------------------------------------------------- hazards

void Boss::step_bolts(double dt) {
  const Vec2 chest = feet() - Vec2{0, 4};
  const double t = cat.t;
  auto end_puff = [&](const Bolt& b) { puff(b.p, b.kind == BoltKind::Orb ? PuffKind::Curse : PuffKind::Note); };
  for (std::size_t i = 0; i < bolts.size(); ++i) {
    Bolt& b = bolts[i];
    if (b.dead) continue;
    if (b.kind == BoltKind::Orb) {
      const double speed = b.v.length();
      // remainder() brings the difference into half a turn either way, so the orb turns the short
      // way: from 3.0 to -3.0 the plain difference is -6.0, but the turn is about +0.28. The clamp
      // then limits it for this frame.
      double turn = std::remainder((chest - b.p).angle() - b.v.angle(), TAU);
      turn = std::clamp(turn, -cfg.shade.turn * dt, cfg.shade.turn * dt);
      b.v = Vec2::from_angle(b.v.angle() + turn) * speed;
      // Orbs have their own life and end in a puff. The common limit at the end of this method
      // holds for them too, so a setting above BOLT_LIFE has no effect.
      if (t - b.t > cfg.shade.life) {
        b.dead = true;
        puff(b.p, PuffKind::Curse);
        continue;
      }
    }
    // The weave is scaled to the frame, so a fast display weaves no faster.
    if (b.kind == BoltKind::Note && b.wave)
      b.v = Vec2::from_angle(b.v.angle() + 0.09 * std::cos(7 * (t - b.t)) * dt * 60) * b.v.length();
    const Vec2 step = b.v * dt;
    b.p += step;
    if (b.kind == BoltKind::Web) {
      // A web bolt has a range in px and lays its web where the range runs out, 4 px lower, as
      // bolts fly at chest height.
      b.left -= step.length();
      if (b.left <= 0) {
        b.dead = true;
        lay_web(b.p + Vec2{0, 4});
        continue;
      }
    }
    if (b.kind == BoltKind::Tear && b.p.y > b.until) {
      b.dead = true;
      puff(b.p, PuffKind::Note);
      continue;
    }
    // Walls are tested before the hero, so a bolt that reaches a wall in this frame does not hurt
    // him.
    if (cat.blocked(cat.room, cat.local(b.p), 1, true)) {
      b.dead = true;
      if (b.kind == BoltKind::Web)
        lay_web(b.p + Vec2{0, 4});
      else
        end_puff(b);
      continue;
    }
    // A web that hits is laid under the hero's feet, so it slows him as well as hurting.
    if (b.p.distance_to(chest) < BOLT_HIT) {
      b.dead = true;
      if (b.kind == BoltKind::Web)
        lay_web(feet());
      else
        end_puff(b);
      hurt_pip(b.dmg);
    }
  }
  std::erase_if(bolts, [&](const Bolt& b) {
    return b.dead || t - b.t > (b.kind == BoltKind::Note ? NOTE_LIFE : BOLT_LIFE);
  });
}

void Boss::step_spikes() {
  const double t = cat.t;
  const Vec2 pf = feet();
  const BossConfigs::King& k = cfg.king;
  for (Spike& s : spikes) {
    // A spear strikes in one frame, the first at or after its time, and is marked even when it
    // misses. Walking into it later does no harm.
    if (s.hit || t < s.at) continue;
    s.hit = true;
    const Vec2 d = pf - s.p;
    // Dividing by 0.8 flattens the circle to match the floor: a radius of 10 reaches 8 px up or
    // down. spike_hit is shared by the spears, so several that overlap hurt once per SPEAR_GAP.
    if (Vec2{d.x, d.y / 0.8}.length() < k.spearR && t - spike_hit > SPEAR_GAP) {
      spike_hit = t;
      hurt_pip(k.spearDmg);
    }
  }
  std::erase_if(spikes, [&](const Spike& s) { return s.hit && t - s.at > k.spearUp; });
}

void Boss::step_tears() {
  const double t = cat.t;
  const BossConfigs::Mourner& m = cfg.mourner;
  for (TearLine& l : tears) {
    if (l.fell || t < l.at) continue;
    l.fell = true;
    // Seven tears start one above the other, 26 px apart, the last 156 px above the first. They
    // end at the same floor line, so they land one after another.
    for (int j = 0; j < 7; ++j) {
      Bolt b;
      b.p = {l.x, l.y0 - 26.0 * j};
      b.v = {0, m.tearSp};
      b.t = t;
      b.kind = BoltKind::Tear;
      b.dmg = m.tearDmg;
      b.until = l.y1;
      bolts.push_back(b);
    }
  }
  std::erase_if(tears, [&](const TearLine& l) { return l.fell && t - l.at > TEAR_LINE_LIFE; });
}

// ---------------------------------------------------------------- hits

bool Boss::can_hurt(const Enemy& e) const {
  const double time = tm();
  switch (e.cs.kind) {
    case RoomKind::Widow: {
      const auto* W = std::get_if<WidowFight>(&C);
      if (!W) return true;
      // Being in a climbing mode is not enough: she can still be hit up to 30 px off the floor, at
      // the start of the climb and the end of the fall.
      const bool up = W->mode == WidowFight::Mode::Climb || W->mode == WidowFight::Mode::Mark ||
                      W->mode == WidowFight::Mode::Fall;
      return !(up && W->lift > 30);
    }
    case RoomKind::Hound: {
      const auto* H = std::get_if<HoundFight>(&C);
      if (!H) return true;
      using M = HoundFight::Mode;
      if (H->mode == M::Under || H->mode == M::Mark) return false;
      // While digging in, the hound can be hurt for the first 60% of the time: with a dig of 1 s,
      // until 0.6 s.
      return !(H->mode == M::Dig && time > 0.6 * cfg.hound.dig);
    }
    case RoomKind::Skull: {
      const auto* Q = std::get_if<ChoirFight>(&C);
      if (!Q || Q->skulls.empty()) return true;
      // Just the skull whose turn it is can be hurt. The remainder keeps cur within the list.
      return Q->skulls[static_cast<std::size_t>(Q->cur) % Q->skulls.size()].get() == &e;
    }
    case RoomKind::Mourner: {
      const auto* M = std::get_if<MournerFight>(&C);
      if (e.cs.copy != 0) return false;
      if (!M) return true;
      return M->mode != MournerFight::Mode::Merge && M->mode != MournerFight::Mode::Scatter;
    }
    default: return true;
  }
}

// The answer to a blow from a body that strikes back; can_hurt() is not asked here. A skull sends
// a note at the hero, at most once per cfg.choir.back, and a Mourner copy bursts and moves away.
void Boss::poke(Enemy& e) {
  const double t = cat.t;
  if (e.cs.kind == RoomKind::Skull) {
    if (t - e.cs.back_at <= cfg.choir.back) return;
    e.cs.back_at = t;
    e.cs.hit = t;
    const Vec2 aim = feet() - Vec2{0, 4};
    bolt(e.pos, (aim - e.pos).angle(), 0.9 * cfg.choir.note, BoltKind::Note, cfg.choir.noteDmg);
    return;
  }
  if (e.cs.kind == RoomKind::Mourner && e.cs.copy != 0) {
    const BossConfigs::Mourner& m = cfg.mourner;
    if (t - e.cs.gone.value_or(-9.0) < m.popBack) return;
    e.cs.gone = t;
    puff(e.cs.f - Vec2{0, m.lift + 20}, PuffKind::Curse);
    puff(e.cs.f, PuffKind::Wave, 16);
    // At least 1, to keep the division sound; with no orbs set, the loop does not run. Four orbs
    // leave a quarter turn apart, starting at 0.5 radians.
    const int n = std::max(1, m.orbs);
    for (int k = 0; k < m.orbs; ++k)
      bolt(e.cs.f - Vec2{0, 20}, static_cast<double>(k) / n * TAU + 0.5, m.orbSp, BoltKind::Orb, m.orbDmg);
    // The orbs left from the old spot, so the move comes after them. The old goal is dropped with
    // it, and place() moves the drawing in the same frame.
    e.cs.to.reset();
    e.cs.f = spot(&e);
    place();
  }
}

void Boss::hit(Enemy& e) { e.cs.hit = cat.t; }

void Boss::died(Enemy& e) {
  if (e.cs.minion) {
    puff(e.cs.f, PuffKind::Puff);
    return;
  }
  // Once a fight is over, later deaths do nothing, so a boss is counted and paid once.
  if (down || kind == Kind::None) return;
  if (e.cs.kind == RoomKind::Skull) {
    auto* Q = std::get_if<ChoirFight>(&C);
    puff(e.pos, PuffKind::Shards);
    puff(e.pos, PuffKind::Wave, 20);
    if (!Q) return;
    const int n = static_cast<int>(Q->skulls.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
      if (Q->skulls[static_cast<std::size_t>(i)].get() == &e) at = i;
    // Looks for the next living skull round the ring: with 5 skulls and number 3 just dead, it
    // tries 4, 0, 1 and 2. The last step comes back to the dead one itself, so its dead flag must
    // be set before this call, or it would get the turn again.
    for (int k = 1; k <= n; ++k) {
      const auto& s = Q->skulls[static_cast<std::size_t>((at + k) % n)];
      if (s->dead) continue;
      Q->cur = (at + k) % n;
      main = s;
      // The next skull takes over within 0.8 s, or sooner if the wait was shorter.
      Q->cd = std::min(Q->cd, 0.8);
      return;
    }
    // No skull is left. 18 px below the drawn place is the floor point, as in place().
    beaten(e.pos + Vec2{0, 18}, 1);
    return;
  }
  if (&e == main.get()) beaten(e.cs.f, e.cs.face);
}

void Boss::beaten(Vec2 at, int face) {
  Game& g = cat.game;
  // Set first, so fighting() is false and died() returns early for whatever happens below.
  down = Down{kind, at, face, cat.t, false};
  g.bosses_down += 1;
  std::vector<Vec2> copies;
  if (const auto* M = std::get_if<MournerFight>(&C))
    for (const auto& e : M->ghosts)
      if (e != main) copies.push_back(e->cs.f);
  const bool ghost = kind == Kind::Mourner;
  for (const auto& e : g.enemies) {
    // The remaining bodies are marked dead directly, without died(). C and main are kept, as bar()
    // and state_name() still read the fight.
    if (!live_custom(*e) || e->cs.room != room || !(e->cs.boss || e->cs.minion)) continue;
    e->dead = true;
    puff(e->cs.f, ghost ? PuffKind::Curse : PuffKind::Puff);
  }
  bolts.clear();
  spikes.clear();
  tears.clear();
  webs.clear();
  Sound::music("");
  if (ghost) {
    // The Mourner's end is handed over with the places of the copies; the coins and the victory
    // sound below belong to the other bosses.
    cat.final_boss_down(at, copies);
    return;
  }
  for (int k = 0; k < 8; ++k) {
    auto c = g.pools.coins.make();
    // k is used as an angle in radians, so the eight coins go a little more than once round an
    // oval. They are worth 24 together.
    c->pos = at - Vec2{0, 14} + Vec2{std::cos(k) * 16, std::sin(k) * 10};
    c->value = 3;
    c->phase = uniform() * 4;
    g.coins.push_back(std::move(c));
  }
  const Json& coins = jr::array(cat.foes.tune(), "boss_coins");
  // The range needs two entries; with fewer, 24 and 34 are used.
  const int lo = coins.size() >= 2 ? jr::as_int(coins[0], 24) : 24;
  const int hi = coins.size() >= 2 ? jr::as_int(coins[1], 34) : 34;
  g.boss_loot(at - Vec2{0, 14}, lo, hi);
  Sound::play("boss_defeated");
}

// ---------------------------------------------------------------- reads

double Boss::pip_slow() const {
  if (kind == Kind::None && webs.empty()) return 1.0;
  double f = 1.0;
  // The two effects multiply: a web at 0.6 and a wail at 0.5 leave 0.3 of the speed.
  if (on_web(feet())) f *= cfg.widow.slow;
  if (cat.t < slow_until) f *= cfg.mourner.wailSlow;
  return f;
}

bool Boss::on_web(Vec2 p) const {
  for (const Web& w : webs) {
    const Vec2 d = p - w.p;
    // Webs lie flat on the floor, so the reach is shorter up and down: a radius of 20 covers 14 px
    // that way.
    if (Vec2{d.x, d.y / 0.7}.length() < cfg.widow.webR) return true;
  }
  return false;
}

std::optional<BossBar> Boss::bar() const {
  if (kind == Kind::None || room != cat.room) return std::nullopt;
  BossBar b{title(kind), 0.0, false};
  if (down) {
    // After a win the bar stays for BAR_AFTER seconds, empty. The Mourner's goes at once.
    if (kind == Kind::Mourner || cat.t - down->t > BAR_AFTER) return std::nullopt;
    return b;
  }
  double have = 0, full = 0;
  if (const auto* Q = std::get_if<ChoirFight>(&C)) {
    for (const auto& s : Q->skulls) {
      // The choir shares one bar. Dead skulls add nothing to what is left but still count in the
      // full amount: 5 skulls of 60 with 2 dead show 180 / 300 = 0.6.
      have += s->dead ? 0.0 : std::max(0.0, s->hp);
      full += s->cs.max;
    }
  } else if (main) {
    have = main->dead ? 0.0 : std::max(0.0, main->hp);
    full = main->cs.max;
  }
  b.hp = have / std::max(1.0, full);
  return b;
}

double Boss::warn_t() const {
  if (warn_at < 0 || !cat.L->ante) return -1;
  const double s = cat.t - warn_at;
  return s < cfg.warn.time ? s : -1;
}

void Boss::holes(std::vector<LightHole>& out) const {
  if (kind == Kind::Widow && fighting() && main) {
    // std::get throws if C holds another fight; the test on kind covers this, as spawn() sets the
    // two together.
    const auto& W = std::get<WidowFight>(C);
    out.push_back({main->cs.f - Vec2{0, 26.0 + W.lift}, 90 * (1 - 0.7 * W.dim_k), 0.8});
  }
}

void Boss::start(const BossStart& at) {
  if (kind == Kind::None || !at.feet) return;
  // kind must be set beforehand. The name points into the constant table, so it stays valid when
  // reset() clears kind inside spawn().
  spawn(kind_name(kind), at.room, *at.feet);
}

bool Boss::owns(const Enemy& e) const { return e.custom && (e.cs.boss || e.cs.minion) && e.cs.room == room; }

std::string_view Boss::state_name() const {
  // These lists are indexed by the Mode values, so their order must follow the enums. A mode added
  // without a name here would read past the end.
  static constexpr std::string_view WIDOW[] = {"", "walk", "aim", "spit", "dim", "climb", "mark", "fall"};
  static constexpr std::string_view HOUND[] = {"", "prowl", "crouch", "lunge", "skid", "dig", "under", "mark", "burst", "howl"};
  static constexpr std::string_view KING[] = {"", "walk", "raise", "strike", "fall", "pile", "rise"};
  static constexpr std::string_view MOURNER[] = {"", "drift", "weep", "wail", "merge", "scatter"};
  if (kind == Kind::None) return "";
  if (const auto* W = std::get_if<WidowFight>(&C)) return WIDOW[static_cast<int>(W->mode)];
  if (const auto* H = std::get_if<HoundFight>(&C)) return HOUND[static_cast<int>(H->mode)];
  if (const auto* K = std::get_if<KingFight>(&C)) return KING[static_cast<int>(K->mode)];
  if (const auto* M = std::get_if<MournerFight>(&C)) return MOURNER[static_cast<int>(M->mode)];
  return down ? "" : "sing";  // the choir has no modes
}

// ---------------------------------------------------------------- checksum

void Boss::hash_state(Hasher& h) const {
  hash_each(h, static_cast<int>(kind), room, unit, slow_until, warn_at, started, spike_hit, C.index(), tm());
  h.add(static_cast<std::uint64_t>(bolts.size()));
  for (const Bolt& b : bolts) hash_each(h, b.p, b.v, b.t, b.kind, b.dmg, b.left, b.until);
  // The four sizes go into one number with weights: 2 webs and 1 spear give 9. What these lists
  // hold is not hashed, unlike the bolts.
  h.add(static_cast<std::uint64_t>(webs.size() + spikes.size() * 7 + tears.size() * 31 + puffs.size() * 131));
  h.add(down.has_value());
  if (down) hash_each(h, down->f, down->t, down->music);
}

}  // namespace zint

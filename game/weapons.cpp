/*
 * Fires the weapons the hero owns and steps what they leave in the world. update settles the quiet
 * rule first, since tick and paws read it, then runs one step per weapon in a fixed order. A timed
 * weapon asks tick whether to fire, reads its level's numbers through lv and count and its tuning
 * through tn, and puts pooled objects on the game's lists; orbs, dots and prints keep time their
 * own way. Finished pouches, fish and toys are marked done and left in their lists. Targets,
 * spreads and sparks draw on the game's one random generator, so reordering weapons or draws
 * changes a run.
 */
#include "game/weapons.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/hasher.h"
#include "game/game.h"
#include "game/sound.h"

namespace zint {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TAU = 2 * PI;
const Color NIP_GREEN{0x8f, 0xd1, 0x6f};
const Color TOY_BLAST{0xef, 0x8a, 0x7f};
const Color WHITE{255, 255, 255};

Vec2 unit(double a) { return Vec2::from_angle(a); }

// The size of the shortest turn between two angles.
double angle_gap(double a, double b) {
  // remainder takes off the nearest whole number of turns, which leaves at most half a turn either
  // way. Angles 3.0 and -3.0 differ by 6.0, which becomes about -0.283, so the gap is 0.283.
  const double d = std::remainder(a - b, TAU);
  return std::fabs(d);
}

bool live(const Enemy& e) { return !e.dead; }

}  // namespace

Weapons::Weapons(Game& g) : game(g) {}

double Weapons::lv(const char* id, std::string_view key) const { return game.st(id, key); }

// The upper bound is also a memory rule: yarn keeps its targets in an array of MAX_COUNT and fills
// it up to this count. A negative level value becomes 0, and the loops that use it then make
// nothing.
int Weapons::count(const char* id, std::string_view key) const {
  return std::clamp(jr::saturate_int(game.st(id, key), 0), 0, MAX_COUNT);
}

double Weapons::tn(const char* id, std::string_view key) const { return jr::as_num(game.tune(id, key), 0.0); }

// True means the timed weapons hold their fire. Outside the rooms it is false at once; inside, the
// hall and the first settle_seconds are quiet whatever the foes do, and after that a single foe
// that counts is enough to break the quiet.
bool Weapons::quiet_rule() const {
  const Game& g = game;
  if (!g.rooms()) return false;
  const Catacombs& c = *g.cat;
  if (c.hall || c.t < jr::num(c.foes.tune(), "settle_seconds", 0.0)) return true;
  // The view is widened on all four sides, so a foe just past the edge already breaks the quiet.
  const double x0 = g.cam.x - VIEW_MARGIN, y0 = g.cam.y - VIEW_MARGIN;
  const double x1 = g.cam.x + g.view_size.x + VIEW_MARGIN, y1 = g.cam.y + g.view_size.y + VIEW_MARGIN;
  for (const auto& ep : g.enemies) {
    const Enemy& e = *ep;
    // A rooms foe of another room is skipped before the position test, so it cannot break the
    // quiet even when it stands inside the widened view.
    if (e.custom && e.cs.room != c.room) continue;
    if (e.pos.x >= x0 && e.pos.x <= x1 && e.pos.y >= y0 && e.pos.y <= y1) return false;
    // From here on the foe is out of view. A plain foe no longer matters there, while a boss, a
    // minion or an awake foe of this room still does, wherever it stands.
    if (!e.custom) continue;
    if (e.cs.boss || e.cs.minion) return false;
    if (e.cs.awake >= 0 && e.cs.kind != RoomKind::Rat && e.cs.kind != RoomKind::Ghost) return false;
  }
  return true;
}

// Returns true on the frame a weapon fires and restarts its wait in the same call, so a caller
// that then finds no target has still spent the shot. While quiet, it returns before touching the
// timer: the wait stands still and goes on later from where it was.
bool Weapons::tick(const char* id, double dt) {
  Game& g = game;
  if (_quiet || g.eq_lv(id) <= 0) return false;
  if (!jr::has(jr::object(Game::row(g.weapon_defs, id), "levels"), "cooldown")) return false;
  // A weapon without a timer yet starts with a wait of 0.4 s. A cooldown of 0 is allowed: the next
  // frame's t is then 0 - dt, below the threshold, and the weapon fires every frame.
  const double t = jr::num(g.timers, id, 0.4) - dt;
  // Frame steps do not add up exactly (24 steps of 1/60 leave 1e-17 of 0.4):
  // a wait within a nanosecond of its end is over.
  if (t > 1e-9) {
    g.timers[id] = t;
    return false;
  }
  // The overshoot is dropped: the next wait is a whole cooldown.
  g.timers[id] = std::max(0.0, lv(id, "cooldown")) * g.cd_mul();
  return true;
}

void Weapons::update(double dt) {
  _quiet = quiet_rule();
  Game& g = game;
  // Each weapon's hits are counted as its own for the balance tool.
  const auto run = [&](const char* id, void (Weapons::*step)(double)) {
    // The source lasts until the end of this lambda, so hits made inside the step fall under this
    // id and the next weapon starts with its own.
    const TallySource as(g.tally, id);
    (this->*step)(dt);
  };
  run("bell", &Weapons::bell);
  run("yarn", &Weapons::yarn);
  run("candle", &Weapons::candle);
  run("claw", &Weapons::claw);
  run("catnip", &Weapons::catnip);
  run("hair", &Weapons::hair);
  run("laser", &Weapons::laser);
  run("boom", &Weapons::boom);
  run("toy", &Weapons::toy);
  run("paws", &Weapons::paws);
  run("needle", &Weapons::needle);
  run("static", &Weapons::zap);
  // The hiss is fired by its own call and not through tick, so its wait runs down here, in quiet
  // moments too. The entry is touched only once a first hiss has made it.
  if (jr::has(g.timers, "hiss")) g.timers["hiss"] = jr::num(g.timers, "hiss", 0.0) - dt;
  for (auto& z : g.zaps) z->t -= dt;
}

void Weapons::bell(double dt) {
  if (!tick("bell", dt)) return;
  Game& g = game;
  const double r = lv("bell", "radius");
  g.add_ring(g.p.pos, r, tn("bell", "ring_life"), jr::color(jr::object(Game::row(g.weapon_defs, "bell"), "tuning"),
                                                            "ring_color", WHITE));
  const double dmg = lv("bell", "damage"), knock = tn("bell", "knockback");
  // The list is indexed and its size read again each round, so the loop would stay valid if a hit
  // appended foes, where iterators might not.
  for (std::size_t i = 0; i < g.enemies.size(); ++i) {
    Enemy& e = *g.enemies[i];
    const Vec2 off = e.pos - g.p.pos;
    const double d = Game::len1(off);
    // The reach counts to the foe's rim: with a radius of 40, a foe of radius 6 is struck at any
    // distance under 46. The push points from the hero to the foe.
    if (d < r + e.r) g.hurt(e, dmg, off / d * knock);
  }
}

void Weapons::yarn(double dt) {
  if (!tick("yarn", dt)) return;
  Game& g = game;
  if (g.enemies.empty()) return;
  const int n = count("yarn", "count");
  // The n nearest live foes, nearest first; list order breaks ties.
  std::array<Enemy*, MAX_COUNT> targets{};
  // m is the number of targets found so far. Each round scans the whole list for the nearest foe
  // not among the first m, which costs n passes but needs no sorting and no allocation.
  int m = 0;
  for (; m < n; ++m) {
    Enemy* best = nullptr;
    double best_d2 = 0;
    for (const auto& ep : g.enemies) {
      Enemy* e = ep.get();
      if (e->dead || std::find(targets.begin(), targets.begin() + m, e) != targets.begin() + m) continue;
      const double d2 = e->pos.distance_squared_to(g.p.pos);
      if (!best || d2 < best_d2) best = e, best_d2 = d2;
    }
    // Fewer live foes than balls: m stays below n and the shots below share the targets.
    if (!best) break;
    targets[static_cast<std::size_t>(m)] = best;
  }
  // With no target the division by m in the loop below would be by zero.
  if (m == 0) return;
  Sound::play("yarn_bounce", {.db = -4, .gap = 0.08, .jitter = 0.05});
  const double speed = tn("yarn", "speed"), life = tn("yarn", "lifetime"), dmg = lv("yarn", "damage");
  // Fewer than 0 hits plays as 0 (gone at the first foe); each hit counts one down.
  const int hits = std::max(0, jr::saturate_int(lv("yarn", "hits"), 0));
  for (int i = 0; i < n; ++i) {
    // Balls beyond the targets go round again: with n = 5 and m = 2 they aim at 0, 1, 0, 1, 0. The
    // last three also turn by up to 0.3 radians, so they do not fly exactly on top of the first
    // two.
    const Enemy& t = *targets[static_cast<std::size_t>(i % m)];
    double a = (t.pos - g.p.pos).angle();
    if (i >= m) a += g.rng.range(-0.3, 0.3);
    auto pr = g.pools.proj.make();
    pr->kind = ShotKind::Yarn;
    pr->pos = g.p.pos + Vec2{0, -4};
    pr->vel = unit(a) * speed;
    pr->dmg = dmg;
    pr->hits = hits;
    pr->t = life;
    g.proj.push_back(std::move(pr));
  }
}

// The orbs have no wait and do not look at the quiet rule: they turn and burn on every frame the
// candle is owned. Their places are worked out afresh from the angle each time.
void Weapons::candle(double dt) {
  Game& g = game;
  if (g.eq_lv("candle") <= 0) return;
  // Kept within one turn: the orbs stand where they did, and the angle never
  // grows past the precision of a double over a long run.
  g.orb_ang = std::fmod(g.orb_ang + tn("candle", "spin_speed") * dt, TAU);
  const int n = count("candle", "count");
  const double orbit = tn("candle", "orbit_radius"), hit_r = tn("candle", "hit_radius");
  // No shot timer: the fire rate bonus shortens the rest between hits instead.
  const double dmg = lv("candle", "damage"), knock = tn("candle", "knockback");
  const double rest = tn("candle", "hit_cooldown") * g.cd_mul();
  for (int i = 0; i < n; ++i) {
    // Even spacing round the circle: three orbs stand 0, 120 and 240 degrees from orb_ang. With n
    // = 0 the loop does not run, so nothing is divided by zero.
    const Vec2 orb = g.p.pos + unit(g.orb_ang + i * TAU / n) * orbit;
    for (std::size_t k = 0; k < g.enemies.size(); ++k) {
      Enemy& e = *g.enemies[k];
      // The rest belongs to the foe and is shared by all orbs: once one orb has hit, the others
      // pass through that foe until orb_cd has run out. It is set here and counted down elsewhere.
      if (e.dead || e.orb_cd > 0) continue;
      const Vec2 off = e.pos - orb;
      const double d = Game::len1(off);
      if (d >= e.r + hit_r) continue;
      g.hurt(e, dmg, off / d * knock);
      e.orb_cd = rest;
    }
  }
}

void Weapons::claw(double dt) {
  if (!tick("claw", dt)) return;
  Game& g = game;
  const double base = g.p.dir.angle();
  Sound::play("claw", {.db = -2, .jitter = 0.06});
  const int sides = count("claw", "sides");
  const double reach = lv("claw", "radius"), dmg = lv("claw", "damage");
  const double half = tn("claw", "half_angle"), knock = tn("claw", "knockback");
  for (int s = 0; s < sides; ++s) {
    // The first side faces where the hero looks and the second lies half a turn behind. A third
    // would fall on the first again.
    const double ang = base + s * PI;
    auto sw = g.pools.swipes.make();
    sw->pos = g.p.pos;
    sw->ang = ang;
    sw->r = reach;
    g.swipes.push_back(std::move(sw));
    for (std::size_t k = 0; k < g.enemies.size(); ++k) {
      Enemy& e = *g.enemies[k];
      const Vec2 off = e.pos - g.p.pos;
      const double d = Game::len1(off);
      if (d >= reach + e.r) continue;
      // A foe within 8 px of its own rim is struck whatever its angle, since the direction to
      // something so close says little. With two sides such a foe is hit by both. The push follows
      // the swipe, not the line from hero to foe.
      if (angle_gap(ang, off.angle()) < half || d < e.r + 8) g.hurt(e, dmg, unit(ang) * knock);
    }
  }
}

// Three stages in one step: throw pouches, turn landed ones into clouds, let the clouds work. Only
// the throw depends on the timer, so pouches in flight and open clouds go on through quiet
// moments.
void Weapons::catnip(double dt) {
  Game& g = game;
  if (tick("catnip", dt)) {
    const double range2 = tn("catnip", "target_range") * tn("catnip", "target_range");
    // A fair pick without building a list: count the foes in range, draw k, then walk the list
    // again and take the k-th of them. Both walks must use the same test, or the count and the
    // pick would disagree.
    std::int64_t near = 0;
    for (const auto& e : g.enemies)
      if (live(*e) && e->pos.distance_squared_to(g.p.pos) < range2) ++near;
    const int n = count("catnip", "count");
    for (int i = 0; i < n; ++i) {
      Vec2 to;
      if (near > 0) {
        // k goes down only at foes in range, because it stands last in the condition. With near =
        // 3 and k = 1, the first such foe lowers k to 0 and the second is taken.
        std::int64_t k = g.rng.range_int(0, near - 1);
        for (const auto& e : g.enemies)
          if (live(*e) && e->pos.distance_squared_to(g.p.pos) < range2 && k-- == 0) {
            to = e->pos;
            break;
          }
      } else {
        const double a = g.rng.range(0.0, TAU);
        to = g.p.pos + unit(a) * g.rng.range(20.0, 60.0);
      }
      auto pc = g.pools.pouches.make();
      pc->from = g.p.pos + Vec2{0, -6};
      pc->to = to;
      // Radius, duration and damage are stored at the throw, so a level gained while the pouch
      // flies does not change the cloud it makes.
      pc->r = lv("catnip", "radius");
      pc->dur = lv("catnip", "duration");
      pc->dmg = lv("catnip", "damage");
      g.pouches.push_back(std::move(pc));
    }
  }
  const double flight = tn("catnip", "flight_time");
  for (std::size_t i = 0; i < g.pouches.size(); ++i) {
    Pouch& pc = *g.pouches[i];
    pc.t += dt;
    if (pc.t < flight) continue;
    // This loop does not test done: a landed pouch must have left the list before the next step,
    // or it would open a second cloud.
    pc.done = true;
    auto c = g.pools.clouds.make();
    c->pos = pc.to;
    c->r = pc.r;
    c->t = c->dur = pc.dur;
    c->dmg = pc.dmg;
    g.clouds.push_back(std::move(c));
  }
  const double tick_s = tn("catnip", "tick");
  for (std::size_t i = 0; i < g.clouds.size(); ++i) {
    Cloud& c = *g.clouds[i];
    c.t -= dt;
    c.tk -= dt;
    // Decided once per cloud, before the foes are visited, so all foes inside are hurt on the same
    // frame. The slow is renewed on every frame they stand in it.
    const bool hit_frame = c.tk <= 0;
    if (hit_frame) c.tk = tick_s;
    for (std::size_t k = 0; k < g.enemies.size(); ++k) {
      Enemy& e = *g.enemies[k];
      if (e.pos.distance_to(c.pos) >= c.r + e.r) continue;
      e.slow = 0.25;
      if (hit_frame) g.hurt(e, c.dmg);
    }
    // About eight sparks a second whatever the frame rate: at 1/60 s the chance is 0.133 a frame.
    if (g.rng.chance(8 * dt)) {
      const double a = g.rng.range(0.0, TAU);
      g.add_part(c.pos + unit(a) * g.rng.range(0.0, c.r), {0, -12}, 0.5, NIP_GREEN);
    }
  }
}

void Weapons::hair(double dt) {
  if (!tick("hair", dt)) return;
  Game& g = game;
  const auto target = g.nearest(g.p.pos, tn("hair", "target_range"));
  if (!target) return;
  const Vec2 to = target->pos - g.p.pos;
  auto pr = g.pools.proj.make();
  pr->kind = ShotKind::Hair;
  pr->pos = g.p.pos + Vec2{0, -4};
  pr->vel = to / Game::len1(to) * tn("hair", "speed");
  pr->dmg = lv("hair", "damage");
  // For a hair ball the shot's hits field holds the number of bounces.
  pr->hits = std::max(0, jr::saturate_int(lv("hair", "bounces"), 0));
  pr->t = tn("hair", "lifetime");
  g.proj.push_back(std::move(pr));
}

// Dots live as long as the weapon is owned, and losing it drops them all. A higher count adds dots
// to those already out; the quiet rule does not stop them.
void Weapons::laser(double dt) {
  Game& g = game;
  if (g.eq_lv("laser") <= 0) {
    g.pools.dots.drop_all(g.dots);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(count("laser", "count"));
  while (g.dots.size() < n) {
    auto d = g.pools.dots.make();
    d->pos = g.p.pos + Vec2{g.rng.range(-20.0, 20.0), g.rng.range(-20.0, 20.0)};
    d->target = g.p.pos;
    g.dots.push_back(std::move(d));
  }
  const double speed = tn("laser", "speed"), leash = tn("laser", "leash"), re = tn("laser", "retarget");
  // No shot timer: the fire rate bonus quickens the burn's ticks instead.
  const double range2 = tn("laser", "target_range") * tn("laser", "target_range");
  const double tick_s = tn("laser", "tick") * g.cd_mul();
  const double r = lv("laser", "radius"), dmg = lv("laser", "damage");
  for (std::size_t i = 0; i < g.dots.size(); ++i) {
    Dot& d = *g.dots[i];
    d.re -= dt;
    if (d.re <= 0) {
      d.re = re;
      std::int64_t near = 0;
      for (const auto& e : g.enemies)
        if (live(*e) && e->pos.distance_squared_to(g.p.pos) < range2) ++near;
      if (near > 0) {
        std::int64_t k = g.rng.range_int(0, near - 1);
        for (const auto& e : g.enemies)
          if (live(*e) && e->pos.distance_squared_to(g.p.pos) < range2 && k-- == 0) {
            d.target = e->pos;
            break;
          }
      } else {
        const double x = g.rng.range(-50.0, 50.0);
        d.target = g.p.pos + Vec2{x, g.rng.range(-50.0, 50.0)};
      }
    }
    const Vec2 to = d.target - d.pos;
    const double l = to.length();
    // The step is cut to the distance left, so a dot cannot overshoot its target. Within 1 px it
    // rests, which also keeps l from being zero in the division.
    if (l > 1) d.pos += to / l * std::min(l, speed * dt);
    const Vec2 from_hero = d.pos - g.p.pos;
    const double fl = from_hero.length();
    // Applied after the dot's own move: a dot that strays too far, or that the hero walks away
    // from, is set back on the circle of radius leash around the hero.
    if (fl > leash) d.pos = g.p.pos + from_hero / fl * leash;
    d.tk -= dt;
    if (d.tk > 0) continue;
    d.tk = tick_s;
    for (std::size_t k = 0; k < g.enemies.size(); ++k) {
      Enemy& e = *g.enemies[k];
      if (e.dead || e.pos.distance_to(d.pos) >= r + e.r) continue;
      g.hurt(e, dmg);
      Sound::play("laser", {.db = -6, .gap = 0.25, .jitter = 0.05});
    }
  }
}

void Weapons::boom(double dt) {
  Game& g = game;
  if (tick("boom", dt)) {
    const auto target = g.nearest(g.p.pos);
    const double base = target ? (target->pos - g.p.pos).angle() : g.p.dir.angle();
    const int n = count("boom", "count");
    for (int i = 0; i < n; ++i) {
      auto b = g.pools.booms.make();
      b->pos = g.p.pos + Vec2{0, -4};
      // A fan centred on base: three fish leave at -1, 0 and 1 times the spread, two at -0.5 and
      // 0.5.
      b->a = base + (i - (n - 1) / 2.0) * tn("boom", "spread");
      b->v = tn("boom", "launch_speed");
      b->dmg = lv("boom", "damage");
      g.booms.push_back(std::move(b));
    }
  }
  const double brake = tn("boom", "brake"), accel = tn("boom", "return_accel");
  const double top = tn("boom", "return_speed"), knock = tn("boom", "knockback");
  for (std::size_t i = 0; i < g.booms.size(); ++i) {
    Boom& b = *g.booms[i];
    b.t += dt;
    b.spin += 16 * dt;
    // Outbound, the fish slows until its speed is used up: launched at 200 with a brake of 400 it
    // turns after half a second. Then it gathers speed towards wherever the hero is now.
    if (!b.back) {
      b.v -= brake * dt;
      b.pos += unit(b.a) * (b.v * dt);
      if (b.v <= 0) {
        b.back = true;
        b.v = 0;
        // Emptying the list of struck foes at the turn lets a fish hit the same foe once on the
        // way out and once more on the way back.
        b.hit.clear();
      }
    } else {
      b.v = std::min(top, b.v + accel * dt);
      const Vec2 to = g.p.pos + Vec2{0, -4} - b.pos;
      const double l = to.length();
      b.pos += to / Game::len1(to) * (b.v * dt);
      if (l < 8) b.done = true;
    }
    // A limit on the whole flight, for a fish that does not catch up with the hero.
    if (b.t > 4.0) b.done = true;
    for (std::size_t k = 0; k < g.enemies.size(); ++k) {
      Enemy& e = *g.enemies[k];
      if (e.dead || b.hit.contains(e) || e.pos.distance_to(b.pos) >= e.r + 4) continue;
      b.hit.insert(e);
      g.hurt(e, b.dmg, unit(b.a) * knock);
    }
  }
}

void Weapons::toy(double dt) {
  Game& g = game;
  if (tick("toy", dt)) {
    const int n = count("toy", "count");
    for (int i = 0; i < n; ++i) {
      auto t = g.pools.toys.make();
      t->pos = g.p.pos + Vec2{g.rng.range(-6.0, 6.0), 6};
      t->t = tn("toy", "lifetime");
      t->target = g.p.pos;
      t->dmg = lv("toy", "damage");
      t->r = lv("toy", "radius");
      g.toys.push_back(std::move(t));
    }
  }
  const double re = tn("toy", "retarget"), seek = tn("toy", "seek_range"), speed = tn("toy", "speed");
  const double knock = tn("toy", "knockback");
  for (std::size_t i = 0; i < g.toys.size(); ++i) {
    Toy& t = *g.toys[i];
    t.t -= dt;
    t.re -= dt;
    if (t.re <= 0) {
      t.re = re;
      // The search starts from the toy, not from the hero, so each toy chases what is near itself.
      // With nothing in range it wanders to a random point close by.
      if (const auto e = g.nearest(t.pos, seek)) {
        t.target = e->pos;
      } else {
        const double x = g.rng.range(-30.0, 30.0);
        t.target = t.pos + Vec2{x, g.rng.range(-30.0, 30.0)};
      }
    }
    const Vec2 to = t.target - t.pos;
    t.pos += to / Game::len1(to) * (speed * dt);
    // Nearly straight above or below its target a toy keeps its facing, or it would flip from
    // frame to frame.
    if (std::fabs(to.x) > 1) t.face = to.x < 0 ? -1 : 1;
    // A spent lifetime counts as a touch, so a toy that met nobody still goes off where it stands.
    bool touch = t.t <= 0;
    for (std::size_t k = 0; k < g.enemies.size() && !touch; ++k) {
      const Enemy& e = *g.enemies[k];
      touch = !e.dead && e.pos.distance_to(t.pos) < e.r + 3;
    }
    if (!touch) continue;
    t.done = true;
    Sound::play("boom", {.db = -3, .gap = 0.08, .jitter = 0.06});
    g.blast(t.pos, t.r, t.dmg, TOY_BLAST, knock);
  }
}

void Weapons::paws(double dt) {
  Game& g = game;
  // Quiet stops new prints only; those already on the floor go on burning below.
  if (g.eq_lv("paws") > 0 && !_quiet) {
    const Vec2 foot = g.p.pos + Vec2{0, tn("paws", "foot_offset")};
    const double d = foot.distance_to(g.paw_last);
    // A zero paw_last means no print has been measured yet, and a gap over 40 px means the hero
    // was moved rather than walked. Both restart the measure without leaving a print.
    if (g.paw_last == Vec2{0, 0} || d > 40) {
      g.paw_last = foot;
    } else if (d >= lv("paws", "spacing") && (!g.rooms() || g.cat->on_floor(foot))) {
      g.paw_last = foot;
      g.paw_side = -g.paw_side;
      const Vec2 dir = g.p.dir;
      auto pr = g.pools.prints.make();
      // The vector across the heading, 2 px long, its sign changing with each print: left and
      // right paws in turn.
      pr->pos = foot + Vec2{dir.y, -dir.x} * (2.0 * g.paw_side);
      pr->dur = pr->t = lv("paws", "duration");
      pr->dmg = lv("paws", "damage");
      pr->r = lv("paws", "radius");
      g.prints.push_back(std::move(pr));
    }
  }
  if (g.prints.empty()) return;
  // No shot timer: the fire rate bonus quickens the prints' ticks instead.
  const double tick_s = tn("paws", "tick") * g.cd_mul();
  for (std::size_t i = 0; i < g.prints.size(); ++i) {
    Print& pr = *g.prints[i];
    pr.t -= dt;
    pr.tk -= dt;
    if (pr.tk > 0) continue;
    pr.tk = tick_s;
    for (std::size_t k = 0; k < g.enemies.size(); ++k) {
      Enemy& e = *g.enemies[k];
      if (e.pos.distance_to(pr.pos) < pr.r + e.r) g.hurt(e, pr.dmg);
    }
  }
}

void Weapons::needle(double dt) {
  if (!tick("needle", dt)) return;
  Game& g = game;
  const Vec2 dir = g.p.dir;
  const int n = count("needle", "count");
  Sound::play("yarn_bounce", {.db = -8, .gap = 0.08, .jitter = 0.15});
  const double spacing = tn("needle", "spacing"), speed = tn("needle", "speed"), life = tn("needle", "lifetime");
  const double dmg = lv("needle", "damage");
  const int hits = std::max(0, jr::saturate_int(lv("needle", "hits"), 0));
  for (int i = 0; i < n; ++i) {
    auto pr = g.pools.proj.make();
    pr->kind = ShotKind::Needle;
    // The needles fly side by side along the heading, centred on the hero: two of them at a
    // spacing of 6 start 3 px to either side.
    pr->pos = g.p.pos + Vec2{0, -4} + Vec2{dir.y, -dir.x} * ((i - (n - 1) / 2.0) * spacing);
    pr->vel = dir * speed;
    pr->dmg = dmg;
    pr->hits = hits;
    pr->t = life;
    g.proj.push_back(std::move(pr));
  }
}

// Known as "static" in the data, a word C++ keeps for itself, hence the other method name.
void Weapons::zap(double dt) {
  if (!tick("static", dt)) return;
  Game& g = game;
  const Rect view{g.cam.x, g.cam.y, g.view_size.x, g.view_size.y};
  _pick.clear();
  for (const auto& e : g.enemies)
    if (live(*e) && view.contains(e->pos)) _pick.push_back(e.get());
  if (_pick.empty()) return;
  const std::size_t k = std::min(_pick.size(), static_cast<std::size_t>(count("static", "count")));
  // The first k of a uniform shuffle.
  for (std::size_t i = 0; i < k; ++i) {
    // Position i swaps with a random one from i to the end. With five foes and k = 2 the draws are
    // from 0 to 4, then from 1 to 4, so no foe is struck twice.
    const auto j = static_cast<std::size_t>(g.rng.range_int(static_cast<std::int64_t>(i),
                                                            static_cast<std::int64_t>(_pick.size()) - 1));
    std::swap(_pick[i], _pick[j]);
  }
  Sound::play("laser", {.db = -4, .gap = 0.1, .jitter = 0.1});
  const double life = tn("static", "zap_life"), dmg = lv("static", "damage");
  for (std::size_t i = 0; i < k; ++i) {
    Enemy& e = *_pick[i];
    auto z = g.pools.zaps.make();
    z->from = e.pos + Vec2{g.rng.range(-14.0, 14.0), -70};
    z->to = e.pos;
    z->t = z->life = life;
    g.zaps.push_back(std::move(z));
    g.hurt(e, dmg);
  }
}

// Runs when called, outside update, so it sets its own tally source and tests its own timer. It
// does nothing while unowned or still waiting, and the quiet rule does not hold it back.
void Weapons::hiss() {
  Game& g = game;
  if (g.eq_lv("hiss") <= 0 || jr::num(g.timers, "hiss", 0.0) > 0) return;
  const TallySource as(g.tally, "hiss");
  g.timers["hiss"] = std::max(0.0, lv("hiss", "cooldown")) * g.cd_mul();
  const double r = lv("hiss", "radius");
  g.add_ring(g.p.pos, r, tn("hiss", "ring_life"),
             jr::color(jr::object(Game::row(g.weapon_defs, "hiss"), "tuning"), "ring_color", WHITE));
  Sound::play("ui_back", {.db = -2});
  const double dmg = lv("hiss", "damage"), dur = lv("hiss", "duration");
  for (std::size_t k = 0; k < g.enemies.size(); ++k) {
    Enemy& e = *g.enemies[k];
    if (e.dead || e.pos.distance_to(g.p.pos) > r + e.r) continue;
    const bool boss_like =
        e.boss || (e.custom && (e.cs.boss || e.cs.minion));
    // Bosses and minions take the damage but are not frozen.
    if (!boss_like) e.freeze = dur;
    g.hurt(e, dmg);
  }
}

// The hash list of the weapons: every field they step goes in here. The size
// check fails when a field is added, to send you here first.
// (`_pick` is scratch, empty between frames.)
void Weapons::hash_state(Hasher& h) const { h.add(_quiet); }
ZINT_HASHED_SIZE(Weapons, 40);

}  // namespace zint

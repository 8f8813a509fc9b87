/*
 * Runs the field bosses as one string-named state machine over a shared body `e`. `call` picks the
 * boss and its data row and must come before `start`, which makes the body and resets the clocks.
 * Each frame `update` steps the lasting hazards, then the current boss's own function, then the
 * arena clamp and the orbs. `st` counts seconds in the current state, `t` seconds in the fight,
 * `cd` the wait until the attack named in `next`. Attacks mostly fill shared lists (orbs, fires,
 * waves, graves) that go on by themselves after the boss has moved to another state.
 */
#include "game/bosses.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/game.h"
#include "game/run_records.h"
#include "game/sound.h"
#include "engine/core/banned.h"
#include "engine/core/hasher.h"

namespace zint {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TAU = 6.283185307179586;
// Angles in the boss data are in degrees while the code works in radians, so angles read from data
// are multiplied by this.
constexpr double DEG = PI / 180.0;
// More than any screen can show: a count from data is cut to this.
constexpr int MAX_COUNT = 256;

const Color BODY_PUFF = Color::hex("#e6dac0");
const Color RAT_DUST = Color::hex("#5d5468");
const Color KEEPER_DUST = Color::hex("#3e2a37");
const Color WAX = Color::hex("#e8dcc0");
const Color WAX_RING = Color::hex("#fff6dd");
const Color DIRT = Color::hex("#6f665a");
const Color RAGE = Color::hex("#8fd3f0");

// Each name serves twice: as the file name without its ending, and as the key in both texture
// maps.
constexpr std::array<std::string_view, 8> SHEETS = {
    "rat_king",      "rat_king_walk2",     "wisp_mother_float_body", "candle_imp_walk_pl2",
    "candle_imp_noflame", "mourning_bell_body", "mourning_bell_ghost",    "gravekeeper_walk"};

// The names must match those tested in the boss functions. An unknown id gets an empty name and
// has no step function in `update` either.
std::string_view first_attack(std::string_view id) {
  if (id == "rat_king") return "charge";
  if (id == "wisp_mother") return "ring";
  if (id == "candle_imp_lord") return "rain";
  if (id == "mourning_bell") return "toll";
  if (id == "gravekeeper") return "sweep";
  return "";
}

// A count from data: cut to a whole number within [0, MAX_COUNT].
int count_of(double v) {
  // Written as a negated test so that NaN also ends up as 0.
  if (!(v > 0)) return 0;
  // The cut comes before the cast, because casting a double too large for an int is undefined. The
  // cast drops the fraction: 3.9 gives 3, and infinity gives 256.
  return static_cast<int>(std::min(v, static_cast<double>(MAX_COUNT)));
}

// Halves away from zero.
long round_half_away(double v) { return std::lround(v); }

}  // namespace

const Color Bosses::GOLD_LIGHT = Color::hex("#fde68a");
const Color Bosses::ECTO = Color::hex("#8fd3c7");

Bosses::Bosses(Game& g) : game(g) {
  for (std::string_view n : SHEETS) {
    std::string rel(FOLDER);
    rel += n;
    rel += ".png";
    std::optional<Texture> loaded = Texture::load_package(rel);
    Texture sheet_tex = loaded ? std::move(*loaded) : Texture();
    // The white copy must be made before the next line moves the sheet away. A sheet that fails to
    // load still gets an entry, an empty texture, in both maps.
    white.emplace(std::string(n), sheet_tex.empty() ? Texture() : sheet_tex.white_texture());
    tex.emplace(std::string(n), std::move(sheet_tex));
  }
}

// ------------------------------------------------------------------ readers

double Bosses::num(std::string_view key) const {
  // Stands in for the row before `call` has set one, so that reading a number then gives 0 instead
  // of following a null pointer.
  static const Json none = Json::object();
  const Json& row = T ? *T : none;
  if (!jr::has(row, key)) {
    log::warn_once("boss:" + id + ":" + std::string(key), "data: boss \"{}\" has no \"{}\"; it reads 0", id,
                   key);
    return 0.0;
  }
  return jr::num(row, key, 0.0);
}

// The point that distances, aims and hits are measured from, 8 below the hero's position; y grows
// downward.
Vec2 Bosses::feet() const { return game.p.pos + Vec2{0, 8}; }

// Callers divide waits by this, so a zero, negative or non-finite rage_speed falls back to 1. With
// rage_speed 1.25 an attack gap of 2 s becomes 1.6 s.
double Bosses::speed_factor() const {
  if (!rage) return 1.0;
  const double rs = num("rage_speed");
  return rs > 0 && std::isfinite(rs) ? rs : 1.0;
}

// The beam's origin, on the side the boss faces. It jumps 34 across when `face` flips.
Vec2 Bosses::lantern() const {
  const Vec2 at = e ? e->pos : Vec2{};
  return at + Vec2{face > 0 ? 17.0 : -17.0, -18.0};
}

// A width of zero or NaN counts as finished, so a sweep without a duration ends at once instead of
// dividing by zero.
double Bosses::prog(double s, double w) {
  if (!(w > 0)) return 1.0;
  return std::clamp(s / w, 0.0, 1.0);
}

// Smallest unsigned angle between two directions, across the wrap too. For 350 and 10 degrees: 340
// + 180 = 520, modulo 360 is 160, minus 180 is -20, so 20. `fmod` keeps the sign of its input,
// hence the added turn for negative results.
double Bosses::angle_gap(double a, double b) {
  const double m = std::fmod(a - b + PI, TAU);
  return std::abs((m < 0 ? m + TAU : m) - PI);
}

// Marks which of `n` evenly spaced orbs are left out to form `g` gaps; slot 0 is the orb aimed at
// the hero. With n = 16, g = 2, w = 0 and u = 0 the centres are 4 and 12, so slots 3 to 5 and 11
// to 13 stay empty and ten orbs fly.
std::vector<bool> Bosses::ring_gaps(int n, int g, int w, double u) {
  std::vector<bool> empty(static_cast<std::size_t>(std::max(0, n)), false);
  if (n <= 0 || g <= 0) return empty;
  g = std::min(g, n);
  const double per = static_cast<double>(n) / g;
  // The start lies half a spacing from slot 0, one further on odd waves so that a gap does not
  // repeat in place, plus a random shift from `u`. In the 16-slot example u = 0.5 adds floor(0.5 *
  // 4) = 2, which moves the centres to 6 and 14.
  const long g0 = static_cast<long>(std::floor(n / (2.0 * g))) + (w % 2 != 0 ? 1 : 0) +
                  static_cast<long>(std::floor(u * std::max(1.0, per - 4.0)));
  for (int k = 0; k < g; ++k) {
    long c = ((g0 + round_half_away(k * per)) % n + n) % n;
    // A gap centred on slot 0 or next to it would cover the aimed orb, so its centre moves two
    // slots away from there. The wrap afterwards keeps the index valid on rings of only a few
    // slots.
    if (std::min(c, n - c) <= 1) {
      if (c == 0) c = 2;
      else if (c == 1) c = 3;
      else c = n - 3;
      c = (c % n + n) % n;
    }
    for (int i = 0; i < n; ++i) {
      // Distance is taken around the ring, so slot n - 1 neighbours slot 0. Each gap is three
      // slots wide, and gaps that lie close together overlap.
      const long di = std::labs(i - c);
      if (std::min(di, n - di) <= 1) empty[static_cast<std::size_t>(i)] = true;
    }
  }
  // The orb aimed at the hero always flies, however small the ring.
  empty[0] = false;
  return empty;
}

// Scaling y by 1.6 makes the puddle a flat ellipse: radius 11 reaches 11 sideways but only about
// 6.9 up or down.
bool Bosses::in_puddle(const Puddle& p, Vec2 at) {
  const Vec2 off = at - p.pos;
  return std::hypot(off.x, 1.6 * off.y) < p.r;
}

// The safe gap in a toll wave narrows with each minute of the fight down to a floor. With width
// 60, shrink 10 and minimum 30 it is 40 degrees after two minutes and stays at 30 from the third.
double Bosses::gap_deg() const {
  return std::max(num("gap_min"), num("gap_width") - num("gap_shrink") * t / 60.0);
}

double Bosses::sweep_arc_deg() const {
  return std::max(num("sweep_arc_min"), num("sweep_arc") - num("sweep_shorter") * t / 60.0);
}

// Time in the fight shortens the sweep here; rage shortens it again in `gravekeeper`, where this
// value is divided by the speed factor.
double Bosses::sweep_seconds() const {
  return std::max(num("sweep_time_min"), num("sweep_time") - num("sweep_faster") * t / 60.0);
}

// Growth comes in whole graves: a base of 3 with 0.5 more per minute gives 3 + floor(1.25) = 4 at
// 150 s. grave_max caps the sum, so a row without it calls none.
int Bosses::grave_calls() const {
  const int more = count_of(std::floor(num("grave_more") * t / 60.0));
  return std::min(count_of(num("grave_max")), count_of(num("grave_count")) + more);
}

double Bosses::hp_ratio() const {
  if (!e || !(max_hp > 0)) return 0.0;
  return std::clamp(e->hp / max_hp, 0.0, 1.0);
}

// The first puddle under the feet decides, so overlapping puddles do not add up. A puddle_slow of
// 0.4 leaves 0.6 of the hero's speed.
double Bosses::pip_slow() const {
  const Vec2 f = feet();
  for (const Puddle& p : puddles)
    if (in_puddle(p, f)) return 1.0 - std::clamp(num("puddle_slow"), 0.0, 1.0);
  return 1.0;
}

std::optional<BossBar> Bosses::bar() const {
  if (!active()) return std::nullopt;
  return BossBar{.hp = hp_ratio(), .enraged = rage};
}

void Bosses::holes(std::vector<LightHole>& out) const {
  if (!active() || !e) return;
  out.push_back({e->pos - Vec2{0, 16}, 56, 0.8});
  for (const Orb& o : orbs) out.push_back({o.pos, 10, 0.5});
  for (const Fire& f : fires) out.push_back({f.pos - Vec2{0, 4}, 16, 0.6});
  if (id == "gravekeeper") out.push_back({lantern(), 34, 0.7});
}

// ---------------------------------------------------------------- lifecycle

void Bosses::clear() {
  // Only what attacks have made is dropped. The body, state and clocks stay, so callers set those
  // themselves.
  pack.clear();
  orbs.clear();
  rain.clear();
  puddles.clear();
  fires.clear();
  sound.clear();
  graves.clear();
  lash.reset();
  sweep.reset();
}

BossFight& Bosses::call(std::string_view boss_id) {
  id = std::string(boss_id);
  // Points into the game's table instead of copying the row, so the table must outlive the fight's
  // use of it.
  T = &Game::row(game.boss_defs, id);
  return *this;
}

void Bosses::start(const BossStart& at) {
  clear();
  t = 0;
  st = 0;
  // The first wait runs only in the resting state, not while the boss is still entering.
  cd = 1.6;
  face = -1;
  next = std::string(first_attack(id));
  alpha = 1;
  rage = false;
  second = false;
  dir = {1, 0};
  travelled = 0;
  waves = 0;
  tolled = 0;

  e = std::make_shared<Enemy>();
  e->boss = true;
  // The look row goes in first, so that the type, health, radius and scale set below stand
  // whatever the row filled in.
  e->take_row(game.look_row(Json{{"sprite", id}, {"ignores_lure", true}, {"death_color", "#e6dac0"}}));
  e->type = id;
  max_hp = num("boss_hp") * at.health;
  // Bad data ends as zero health, which `hp_ratio` reports as an empty bar instead of dividing by
  // it.
  if (!std::isfinite(max_hp) || max_hp < 0) max_hp = 0;
  e->hp = max_hp;
  e->r = BOSS_R;
  e->scale = 1;
  e->flash = 0.0;
  // Half the view plus 40: with a view 360 high the boss appears 220 below the hero, give or take
  // 40 sideways.
  const double below = game.view_size.y * 0.5 + 40;
  e->pos = at.feet ? *at.feet : game.p.pos + Vec2{game.rng.range(-40, 40), below};
  state = "enter";
  game.enemies.push_back(e);
}

// The field boss has one body; a stand-in for a boss that never came counts as it.
void Bosses::died(Enemy&) { on_dead(); }

void Bosses::on_dead() {
  if (e) {
    puff(e->pos, 18, BODY_PUFF, 70);
    game.add_ring(e->pos, 36, 0.4, GOLD_LIGHT);
  }
  // Must run before `clear`, which empties the orb list.
  for (const Orb& o : orbs) puff(o.pos, 3, ECTO, 40);
  clear();
  state = "dead";
}

// -------------------------------------------------------------------- shared

void Bosses::set_state(std::string_view s) {
  // Setting the state restarts its clock. The places that assign `state` directly set `st` to 0
  // themselves; a stale clock would end the new state too early.
  state = std::string(s);
  st = 0;
}

void Bosses::puff(Vec2 at, int n, Color c, double speed) {
  for (int i = 0; i < n; ++i) {
    // Each random value is drawn in its own statement, which fixes the order of the draws. C++
    // does not fix the order in which call arguments are evaluated, and a changed order would
    // change a seeded run.
    const double a = game.rng.range(0, TAU);
    const double k = game.rng.range(0.4, 1.0);
    const double life = game.rng.range(0.3, 0.55);
    game.add_part(at, Vec2::from_angle(a) * (speed * k), life, c);
  }
}

// There is no cooldown here: touch, fire and beam call this every frame the contact lasts, so how
// often damage counts is up to `hurt_pip`.
void Bosses::hurt(double damage) { game.hurt_pip(damage); }

void Bosses::walk_toward(double speed, double dt) {
  const Vec2 dv = feet() - e->pos;
  // The floor of 1 avoids a division by zero when the boss stands on the hero, and shortens its
  // steps within the last unit.
  const double d = std::max(1.0, dv.length());
  e->pos += dv / d * (speed * dt);
  face = dv.x < 0 ? -1 : 1;
}

// One frame of a dash; true when it ended this frame.
void Bosses::dash(double dt, Color dust, double reach) {
  // Needs `dir` and a zeroed `travelled` from the caller's warning state. Nothing is returned: the
  // end shows as `state` turning to "walk", with the wait already set.
  const double step = num("dash_speed") * dt;
  e->pos += dir * step;
  travelled += step;
  if (game.rng.chance(0.6))
    game.add_part(e->pos - dir * 14 + Vec2{game.rng.range(-4, 4), 12}, {-20 * dir.x, -6}, 0.35, dust);
  if (feet().distance_to(e->pos) < 14 + reach) hurt(num("dash_damage"));
  // A dash with no speed would never reach its length: it ends at once.
  if (travelled >= num("dash_length") || !(step > 0)) {
    set_state("walk");
    cd = num("attack_gap") / speed_factor();
  }
}

void Bosses::fire_ring(int w) {
  const int n = count_of(num("ring_orbs"));
  const int g = count_of(num("ring_gaps"));
  const Vec2 s = e->pos - Vec2{0, 8};
  const double aim = (feet() - s).angle();
  // Drawn only when there are gaps to place, so a ring without gaps does not advance the
  // generator.
  const double u = n > 0 && g > 0 ? game.rng.uniform() : 0.0;
  const std::vector<bool> empty = ring_gaps(n, g, w, u);
  const double speed = num("orb_speed");
  for (int i = 0; i < n; ++i) {
    if (empty[static_cast<std::size_t>(i)]) continue;
    // Slot 0 points at the hero's feet and the others follow around the circle: with 16 orbs, slot
    // 4 flies a quarter turn away from the aim.
    orbs.push_back({s, Vec2::from_angle(aim + static_cast<double>(i) / n * TAU) * speed, false});
  }
  game.add_ring(s, 18, 0.25, ECTO);
}

// ------------------------------------------------------------------- update

void Bosses::update(double dt) {
  // The state is empty until the first `start`.
  if (state.empty()) return;
  t += dt;
  st += dt;
  // Hazards run before the boss's step, so what an attack adds this frame is first stepped in the
  // next one. Orbs are the exception: they move after it, so a new ring flies at once.
  hazards(dt);
  if (!active() || !e) return;

  e->flash -= dt;
  // Only 15 percent of the knock moves a boss: a knock of 100 starts as a push of 15 units per
  // second.
  e->pos += e->knock * (0.15 * dt);
  e->knock *= 0.85;

  if (state == "enter") {
    // This branch returns before the arena clamp, so a body that starts outside the arena walks in
    // instead of snapping to its edge.
    walk_toward(ENTER_SPEED, dt);
    if (feet().distance_to(e->pos) < ENTER_NEAR) {
      // Both floating bosses rest in "float", the others in "walk". Each boss function picks
      // attacks only in its own resting state, so the wrong name would leave it idle.
      const bool floats = id == "wisp_mother" || id == "mourning_bell";
      set_state(floats ? "float" : "walk");
    }
    return;
  }

  if (id == "rat_king")
    rat_king(dt);
  else if (id == "wisp_mother")
    wisp_mother(dt);
  else if (id == "candle_imp_lord")
    candle_imp_lord(dt);
  else if (id == "mourning_bell")
    mourning_bell(dt);
  else if (id == "gravekeeper")
    gravekeeper(dt);
  if (!active()) return;

  clamp_to_arena();
  step_orbs(dt);
}

// Keeps the body inside the arena with a deeper margin at the top, and turns a touched wall into
// behaviour: a dash ends and a fire trail bounces. An empty arena sets no limits.
void Bosses::clamp_to_arena() {
  const Rect& a = game.arena;
  if (a.empty()) return;
  double x0 = a.x + 16, x1 = a.x + a.w - 16;
  double y0 = a.y + 60, y1 = a.y + a.h - 8;
  // An arena too small for its margins holds the boss at its middle line.
  if (x0 > x1) x0 = x1 = (x0 + x1) / 2;
  // `std::clamp` needs its low bound not above its high bound. An arena 20 wide would give 16 and
  // 4; both become 10.
  if (y0 > y1) y0 = y1 = (y0 + y1) / 2;
  const Vec2 was = e->pos;
  e->pos.x = std::clamp(e->pos.x, x0, x1);
  e->pos.y = std::clamp(e->pos.y, y0, y1);
  const bool cx = e->pos.x != was.x, cy = e->pos.y != was.y;
  if (!cx && !cy) return;
  // A full length makes `dash` end on its next step, so the boss does not keep pushing against the
  // wall.
  if (state == "dash") travelled = num("dash_length");
  if (state == "trail") {
    // Only the component that met a wall flips, so the trail leaves at the mirrored angle.
    if (cx) dir.x = -dir.x;
    if (cy) dir.y = -dir.y;
  }
}

void Bosses::step_orbs(double dt) {
  if (orbs.empty()) return;
  const Vec2 aim = feet() - Vec2{0, 6};
  const double damage = num("orb_damage");
  for (Orb& o : orbs) {
    // An orb hits within 9 of a point 6 above the feet, and is dropped once it is more than 420
    // from the hero. Orbs are only marked here and erased after the loop, since erasing inside it
    // would break the iteration.
    o.pos += o.vel * dt;
    if (o.pos.distance_to(aim) < 9) {
      hurt(damage);
      o.dead = true;
      puff(o.pos, 4, ECTO, 25);
    } else if (o.pos.distance_to(game.p.pos) > 420) {
      o.dead = true;
    }
  }
  std::erase_if(orbs, [](const Orb& o) { return o.dead; });
}

void Bosses::hazards(double dt) {
  const Vec2 f = feet();
  // Wax rain: each drop lands at its time while the rain is being called.
  if (!rain.empty()) {
    const double warn = num("rain_warn");
    const double puddle_time = num("puddle_time");
    for (Drop& d : rain) {
      // Drops use the boss's state clock: with rain_warn 0.9, drop 5 (delay 0.4) lands at 1.3 s.
      // They can land only in "rainWarn", and leaving that state discards the list.
      if (d.landed || state != "rainWarn" || st < warn + d.delay) continue;
      d.landed = true;
      puff(d.pos, 8, WAX, 45);
      game.add_ring(d.pos, 12, 0.25, WAX_RING);
      if (f.distance_to(d.pos) < 12) hurt(num("rain_damage"));
      if (puddle_time > 0) puddles.push_back({d.pos + Vec2{0, 1}, 11, 0});
    }
    if (state != "rainWarn") rain.clear();
  }
  if (!puddles.empty()) {
    const double life = num("puddle_time");
    for (Puddle& p : puddles) p.t += dt;
    std::erase_if(puddles, [life](const Puddle& p) { return p.t >= life; });
  }
  if (!fires.empty()) {
    const double life = num("fire_life");
    const double damage = num("fire_damage");
    for (Fire& fire : fires) {
      fire.t += dt;
      const Vec2 off = f - fire.pos;
      // An ellipse again: 7 to the sides, 5 up and down. A fire can hurt on every frame it is
      // stood in until its life is over.
      if (std::hypot(off.x, 1.4 * off.y) < 7) hurt(damage);
    }
    std::erase_if(fires, [life](const Fire& x) { return x.t >= life; });
  }
  if (!sound.empty()) {
    const double speed = num("wave_speed");
    const double damage = num("wave_damage");
    for (Wave& w : sound) {
      w.r += speed * dt;
      w.life += dt;
      // Waves are circles squashed to 0.75 in height. Dividing y by 0.75 undoes that, so radius
      // and gap are tested on a true circle; `mourning_bell` aims the gap in the same space.
      const Vec2 rel{f.x - w.pos.x, (f.y - 6 - w.pos.y) / 0.75};
      // The hero must be within 4 of the ring's edge and outside the gap. A 60 degree gap has a
      // half of 30: 20 degrees off its centre is spared, 35 is hit. The flag limits a wave to one
      // hit.
      if (!w.hit && std::abs(rel.length() - w.r) < 4 && angle_gap(rel.angle(), w.gap) > w.half) {
        w.hit = true;
        hurt(damage);
      }
    }
    // The age limit also removes waves whose speed from data is zero, which would never reach the
    // radius limit.
    std::erase_if(sound, [](const Wave& w) { return w.r >= 320 || w.life >= WAVE_LIFE_MAX; });
  }
  if (!graves.empty()) {
    const double warn = num("grave_warn");
    for (Grave& g : graves) {
      // Clocks start below zero for later graves, which staggers them: the third starts at -0.12
      // and with a warning of 0.8 bursts 0.92 s after the call.
      g.t += dt;
      // Dirt thrown up by a hand about to break through.
      if (!g.burst && g.t >= 0 && g.t < warn && game.rng.chance(0.3))
        game.add_part(g.pos + Vec2{game.rng.range(-6, 6), 0}, {0, -12}, 0.3, DIRT);
      if (!g.burst && g.t >= warn) {
        g.burst = true;
        puff(g.pos, 10, DIRT, 40);
        // Tested only in the frame of the burst; the 0.9 s the grave stays afterwards does no
        // harm.
        if (f.distance_to(g.pos) < 10) hurt(num("hand_damage"));
      }
    }
    std::erase_if(graves, [warn](const Grave& g) { return g.t >= warn + 0.9; });
  }
}

// ---------------------------------------------------------------- rat king

void Bosses::rat_king(double dt) {
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  const bool touching = d < BOSS_R + 6;
  if (state == "walk") {
    walk_toward(num("walk_speed"), dt);
    if (touching) hurt(num("touch_damage"));
    cd -= dt;
    if (cd > 0) return;
    // Within 40 the pack is called whatever was queued. If "charge" was waiting, it stays next, so
    // it is delayed and not lost.
    const std::string kind = d < 40 ? "pack" : next;
    next = kind == "pack" ? "charge" : "pack";
    st = 0;
    if (kind == "charge") {
      state = "chargeWarn";
      // The direction is fixed when the warning starts, so the hero can step out of the line
      // before the dash.
      dir = dv / d;
      face = dv.x < 0 ? -1 : 1;
      Sound::play("cry_rat_king", {.db = -8.0, .gap = 0.3});
    } else {
      state = "packWarn";
      pack.clear();
      const double a0 = game.rng.range(0, TAU);
      const int n = count_of(num("pack_count"));
      const double radius = num("pack_radius");
      for (int i = 0; i < n; ++i)
        pack.push_back(feet() + Vec2::from_angle(a0 + static_cast<double>(i) / n * TAU) * radius);
      Sound::play("cry_rat_king", {.db = -6.0, .gap = 0.3});
    }
  } else if (state == "chargeWarn") {
    if (touching) hurt(num("touch_damage"));
    if (st >= num("charge_warn")) {
      set_state("dash");
      travelled = 0;
      Sound::play("claw", {.db = -4.0});
    }
  } else if (state == "dash") {
    dash(dt, RAT_DUST, 7);
    // `dash` has just ended and left "walk"; a pause of 0.6 s goes in between, after which the
    // wait is set anew.
    if (state == "walk") {
      set_state("recover");
      puff(e->pos + dir * 14, 8, RAT_DUST, 30);
    }
  } else if (state == "recover") {
    if (st >= 0.6) {
      set_state("walk");
      cd = num("attack_gap");
    }
  } else if (state == "packWarn") {
    if (touching) hurt(num("touch_damage"));
    if (st >= num("pack_warn")) {
      for (const Vec2& m : pack) {
        game.spawn_minion("mouse", m);
        puff(m + Vec2{0, 3}, 6, DIRT, 25);
      }
      pack.clear();
      set_state("walk");
      cd = num("attack_gap");
    }
  }
}

// ------------------------------------------------------------- wisp mother

void Bosses::wisp_mother(double dt) {
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  // While more than half faded the body does no touch damage; in "fadeOut" that begins after 0.2
  // s.
  if (alpha > 0.5 && d < 20) hurt(num("touch_damage"));
  if (state == "float") {
    const double want = d - num("keep_away");
    // Pulls toward the keep_away distance and eases off within 20 of it: with 90 wanted and 100
    // measured the pull is 0.5, at 60 it is -1. The half-strength sideways part makes it circle
    // the hero.
    const double pull = (want > 0 ? 1.0 : want < 0 ? -1.0 : 0.0) * std::min(1.0, std::abs(want) / 20);
    e->pos += (dv / d * pull + Vec2{-dv.y, dv.x} / d * 0.5) * (num("float_speed") * dt);
    face = dv.x < 0 ? -1 : 1;
    cd -= dt;
    if (cd > 0) return;
    const std::string kind = next;
    next = kind == "ring" ? "fade" : "ring";
    set_state(kind == "ring" ? "ringWarn" : "fadeOut");
    waves = 0;
    Sound::play("cry_wisp_mother", {.db = -8.0, .gap = 0.3});
  } else if (state == "ringWarn") {
    if (st >= num("ring_warn")) {
      set_state("ringFire");
      fire_ring(0);
      waves = 1;
    }
  } else if (state == "ringFire") {
    // Wave k fires k half-seconds after the first, and its index shifts the gaps. Three waves fire
    // at 0, 0.5 and 1.0 s, and the state ends at 1.7 s.
    if (waves < count_of(num("ring_waves")) && st >= 0.5 * waves) {
      fire_ring(waves);
      waves += 1;
    }
    if (st >= 0.5 * count_of(num("ring_waves")) + 0.2) {
      set_state("float");
      cd = num("attack_gap");
    }
  } else if (state == "fadeOut") {
    alpha = std::max(0.0, 1 - st / 0.4);
    if (game.rng.chance(0.5))
      game.add_part(e->pos + Vec2{game.rng.range(-15, 15), -30 * game.rng.uniform()}, {0, -20}, 0.4, ECTO);
    if (st >= 0.4) {
      set_state("gone");
      alpha = 0;
      // The landing point is taken as the boss vanishes and does not follow the hero, who has
      // fade_warn seconds to get more than 32 away.
      to = feet();
    }
  } else if (state == "gone") {
    if (st >= num("fade_warn")) {
      e->pos = to;
      set_state("fadeIn");
      game.add_ring(to - Vec2{0, 6}, 26, 0.35, ECTO);
      puff(to - Vec2{0, 6}, 12, ECTO, 60);
      if (feet().distance_to(e->pos) < 32) hurt(num("fade_damage"));
    }
  } else if (state == "fadeIn") {
    alpha = std::min(1.0, st / 0.25);
    if (st >= 0.5) {
      set_state("float");
      cd = num("attack_gap");
      alpha = 1;
    }
  }
}

// --------------------------------------------------------- candle imp lord

void Bosses::candle_imp_lord(double dt) {
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  if (d < 20) hurt(num("touch_damage"));
  if (state == "walk") {
    walk_toward(num("walk_speed"), dt);
    cd -= dt;
    if (cd > 0) return;
    const std::string kind = next;
    next = kind == "rain" ? "trail" : "rain";
    st = 0;
    if (kind == "rain") {
      state = "rainWarn";
      rain.clear();
      const int n = count_of(num("rain_drops"));
      const double spread = num("rain_spread");
      const Vec2 f = feet();
      for (int i = 0; i < n; ++i) {
        const double a = game.rng.range(0, TAU);
        // The first drop falls exactly where the hero stands, so standing still is hit; the others
        // land 18 or more away.
        const double r = i == 0 ? 0.0 : 18 + game.rng.uniform() * spread;
        rain.push_back({f + Vec2::from_angle(a) * r, 0.08 * i, false});
      }
      Sound::play("cry_candle_imp_lord", {.db = -8.0, .gap = 0.3});
    } else if (kind == "trail") {
      state = "trailWarn";
      dir = dv / d;
      Sound::play("cry_candle_imp_lord", {.db = -6.0, .gap = 0.3});
    }
  } else if (state == "rainWarn") {
    // One drop interval longer than the last delay. As `hazards` runs earlier in the frame, every
    // drop has landed before the state changes.
    if (st >= num("rain_warn") + 0.08 * count_of(num("rain_drops"))) {
      set_state("walk");
      cd = num("attack_gap");
    }
  } else if (state == "trailWarn") {
    face = dir.x < 0 ? -1 : 1;
    if (st >= num("trail_warn")) {
      set_state("trail");
      // Zero makes the first fire drop on the trail's first frame.
      drop_at = 0;
      Sound::play("candle_lit", {.db = -2.0});
    }
  } else if (state == "trail") {
    // Signed turn the short way round: heading 170 with the hero at -170 degrees gives -340 + 180
    // = -160, plus 360 is 200, minus 180 is 20. The limit per frame then lets the hero outturn the
    // trail.
    double turn = std::fmod(dv.angle() - dir.angle() + PI, TAU);
    if (turn < 0) turn += TAU;
    turn -= PI;
    const double most = std::max(0.0, num("trail_turn")) * dt;
    turn = std::clamp(turn, -most, most);
    dir = Vec2::from_angle(dir.angle() + turn);
    e->pos += dir * (num("trail_speed") * dt);
    face = dir.x < 0 ? -1 : 1;
    drop_at -= dt;
    if (drop_at <= 0) {
      drop_at = 0.14;
      fires.push_back({e->pos + Vec2{0, 2} - dir * 12, 0, game.rng.range(0, 6)});
    }
    if (st >= num("trail_time")) {
      set_state("walk");
      cd = num("attack_gap");
    }
  }
}

// ----------------------------------------------------------- mourning bell

void Bosses::mourning_bell(double dt) {
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  if (d < BOSS_R + 8) hurt(num("touch_damage"));
  if (state == "float") {
    if (d > 40) e->pos += dv / d * (num("float_speed") * dt);
    face = dv.x < 0 ? -1 : 1;
    cd -= dt;
    if (cd > 0) return;
    // With the hero more than 20 beyond its reach, a lash gives way to a toll and stays queued:
    // reach 60 and distance 90 toll now and lash next.
    const std::string kind = next == "lash" && d > num("lash_reach") + 20 ? "toll" : next;
    next = kind == "toll" ? "lash" : "toll";
    st = 0;
    if (kind == "toll") {
      state = "tollWarn";
      tolled = 0;
      // The gap opens within 40 degrees either side of the hero's direction, with y stretched to
      // match the test in `hazards`.
      gap_at = std::atan2(dv.y / 0.75, dv.x) + (game.rng.uniform() - 0.5) * 80 * DEG;
      zig = game.rng.chance(0.5) ? 1 : -1;
      Sound::play("cry_mourning_bell", {.db = -8.0, .gap = 0.3});
    } else if (kind == "lash") {
      state = "lashWarn";
      lash = Lash{dv.angle(), false};
    }
  } else if (state == "tollWarn") {
    if (st >= num("toll_warn")) {
      set_state("toll");
      tolled = 0;
    }
  } else if (state == "toll") {
    const int n = count_of(num("toll_waves"));
    const double gap = num("wave_gap");
    if (tolled < n && st >= tolled * gap) {
      if (tolled > 0) {
        // The first wave keeps the aimed gap. With a step of 25 and gap_slant 0 the offsets go 0,
        // 25, 0, since the sign flips; a non-zero slant gives 0, 25, 50.
        gap_at += zig * num("gap_step") * DEG;
        if (num("gap_slant") == 0) zig = -zig;
      }
      const Vec2 at = e->pos - Vec2{0, 14};
      sound.push_back({at, 10, gap_at, gap_deg() * DEG / 2, false, 0});
      game.add_ring(at, 16, 0.25, GOLD_LIGHT);
      tolled += 1;
      e->flash = 0.06;
      Sound::play("bell_ring", {.db = -3.0, .gap = 0.08});
    }
    if (st >= n * gap + 0.3) {
      set_state("float");
      cd = num("attack_gap");
    }
  } else if (state == "lashWarn") {
    if (st >= num("lash_warn")) {
      set_state("lash");
      if (lash) lash->hit = false;
      Sound::play("claw", {.db = -2.0});
    }
  } else if (state == "lash") {
    if (lash) {
      const double k = std::min(1.0, st / 0.35);
      const double half = num("lash_arc") * DEG / 2;
      // The arm crosses the arc in 0.35 s, then rests at its far end until 0.6 s. A hit needs
      // reach, arc and an arm within 0.35 radians (about 20 degrees), and counts once per lash.
      const double swept = lash->dir - half + 2 * half * k;
      const Vec2 rel = (feet() - Vec2{0, 6}) - (e->pos - Vec2{0, 10});
      const double ra = rel.angle();
      if (!lash->hit && rel.length() < num("lash_reach") && angle_gap(ra, lash->dir) < half &&
          angle_gap(ra, swept) < 0.35) {
        lash->hit = true;
        hurt(num("lash_damage"));
      }
    }
    if (st >= 0.6) {
      set_state("float");
      cd = num("attack_gap");
      lash.reset();
    }
  }
}

// ------------------------------------------------------------- gravekeeper

void Bosses::gravekeeper(double dt) {
  // Rage starts once and lasts until the next `start`. It comes before the speed factor is read,
  // so this frame is already faster.
  if (!rage && e->hp <= max_hp * num("rage_at")) {
    rage = true;
    e->flash = 0.3;
    const Vec2 at = e->pos - Vec2{0, 24};
    game.add_ring(at, 46, 0.5, RAGE);
    puff(at, 24, RAGE, 90);
    Sound::play("cry_gravekeeper", {.gap = 0.3});
  }
  const double sp = speed_factor();
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  if (d < BOSS_R + 8) hurt(num("touch_damage"));
  if (state == "walk") {
    walk_toward(num("walk_speed") * sp, dt);
    cd -= dt;
    if (cd > 0) return;
    static const std::vector<std::string> calm = {"sweep", "graves"};
    static const std::vector<std::string> wild = {"sweep", "graves", "charge", "soulring"};
    const std::vector<std::string>& pool = rage ? wild : calm;
    // The queue is kept by name, so it survives the change to the longer pool: a queued "graves"
    // is followed by "charge" once raging. A name not in the pool starts from the first entry, and
    // the last wraps round.
    auto it = std::find(pool.begin(), pool.end(), next);
    if (it == pool.end()) it = pool.begin();
    const std::string kind = *it;
    next = pool[static_cast<std::size_t>(it - pool.begin() + 1) % pool.size()];
    st = 0;
    if (kind == "sweep") {
      const double half = sweep_arc_deg() * DEG / 2;
      const double spin = game.rng.chance(0.5) ? 1.0 : -1.0;
      const double a0 = dv.angle();
      // The arc is centred on the hero's direction at the warning, and `spin` picks the end it
      // starts from. The beam does not follow the hero after that.
      sweep = Sweep{a0 - spin * half, a0 + spin * half, a0 - spin * half, sweep_seconds()};
      state = "sweepWarn";
      Sound::play("cry_gravekeeper", {.db = -8.0, .gap = 0.3});
    } else if (kind == "graves") {
      state = "graveCall";
      const int n = grave_calls();
      const double spread = num("grave_spread");
      const Vec2 f = feet();
      for (int i = 0; i < n; ++i) {
        const double a = game.rng.range(0, TAU);
        const double r = i == 0 ? 0.0 : 16 + game.rng.uniform() * spread;
        graves.push_back({f + Vec2::from_angle(a) * r, -0.06 * i, false});
      }
      Sound::play("bell_ring", {.db = -10.0, .gap = 0.3});
    } else if (kind == "charge") {
      state = "chargeWarn";
      dir = dv / d;
      face = dv.x < 0 ? -1 : 1;
      Sound::play("cry_gravekeeper", {.db = -6.0, .gap = 0.3});
    } else {
      state = "soulWarn";
    }
  } else if (state == "sweepWarn") {
    if (st >= num("sweep_warn") / sp) set_state("sweep");
  } else if (state == "sweep") {
    if (sweep) {
      const double k = prog(st, sweep->time / sp);
      // Eases in and out: at a quarter of the time the beam has covered about 0.16 of the arc, at
      // half the time 0.5.
      sweep->a = sweep->from + (sweep->to - sweep->from) * k * k * (3 - 2 * k);
      const Vec2 rel = (feet() - Vec2{0, 6}) - lantern();
      if (rel.length() < num("beam_reach") && angle_gap(rel.angle(), sweep->a) < num("beam_width") * DEG / 2)
        hurt(num("beam_damage"));
      // Stays in this state until the beam has covered the whole arc; only then do the lines below
      // return to walking.
      if (k < 1) return;
    }
    set_state("walk");
    cd = num("attack_gap") / sp;
    sweep.reset();
  } else if (state == "graveCall") {
    // The boss walks on while the graves finish in `hazards`: the eleventh bursts 0.6 s after the
    // first, when he has already left this state.
    if (st >= num("grave_warn") + 0.5) {
      set_state("walk");
      cd = num("attack_gap") / sp;
    }
  } else if (state == "chargeWarn") {
    if (st >= num("charge_warn")) {
      set_state("dash");
      travelled = 0;
      Sound::play("claw", {.db = -4.0});
    }
  } else if (state == "dash") {
    dash(dt, KEEPER_DUST, 9);
  } else if (state == "soulWarn") {
    if (st >= 0.7) {
      fire_ring(0);
      set_state("soulFire");
    }
  } else if (state == "soulFire") {
    // Fires the second ring once, with index 1 to shift its gaps. The flag is cleared on leaving,
    // or the next soul ring would have only one wave.
    if (st >= 0.45 && !second) {
      fire_ring(1);
      second = true;
    }
    if (st >= 0.8) {
      set_state("walk");
      cd = num("attack_gap") / sp;
      second = false;
    }
  }
}

// The hash list of the boss fight: every field it steps goes in here. The
// size check fails when a field is added, to send you here first.
// Left out: the row `T` (the table's), the sheets (loaded once), the drawing's
// target, camera and generator (only drawing moves them). The body `e` is
// hashed with the game's foes; here only whether there is one.
static void hash_fields(Hasher& h, const Bosses::Orb& r) { ZINT_HASH_FIELDS(h, r, pos, vel, dead); }
static void hash_fields(Hasher& h, const Bosses::Drop& r) { ZINT_HASH_FIELDS(h, r, pos, delay, landed); }
static void hash_fields(Hasher& h, const Bosses::Puddle& r) { ZINT_HASH_FIELDS(h, r, pos, rr, tt); }
static void hash_fields(Hasher& h, const Bosses::Fire& r) { ZINT_HASH_FIELDS(h, r, pos, tt, ph); }
static void hash_fields(Hasher& h, const Bosses::Wave& r) { ZINT_HASH_FIELDS(h, r, pos, rr, gap, half, hit, life); }
static void hash_fields(Hasher& h, const Bosses::Lash& r) { ZINT_HASH_FIELDS(h, r, d, hit); }
static void hash_fields(Hasher& h, const Bosses::Grave& r) { ZINT_HASH_FIELDS(h, r, pos, tt, burst); }
static void hash_fields(Hasher& h, const Bosses::Sweep& r) { ZINT_HASH_FIELDS(h, r, from, to, a, time); }

void Bosses::hash_state(Hasher& h) const {
  // The body goes in as present or not, because a pointer's value differs between runs that are
  // otherwise equal. The order of the fields is part of the checksum.
  hash_each(h, id, e != nullptr, max_hp, state, st, t, cd, face, next, dir, travelled, alpha, waves, to, pack);
  hash_each(h, orbs, rain, puddles, fires, drop_at, sound, gap_at, zig, tolled, lash, graves, sweep, rage, second);
}
ZINT_HASHED_SIZE(Bosses, 592);

}  // namespace zint

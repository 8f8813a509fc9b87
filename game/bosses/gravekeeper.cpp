/*
 * Runs a boss that walks at the hero and takes its attacks in a fixed round: a lantern beam, hands
 * breaking out of the ground and, once enraged, a charge and two orb rings. act() is the state
 * machine. Walk counts `cd` down and picks the attack, and each attack ends by returning to Walk
 * with a new gap. The hands live in `graves` and are aged by hazards() on their own clocks, so
 * they outlast the state that called them. The drawing methods read the same state, timers and
 * tuning as the hits, so a change to one side must be matched in the other.
 */
#include "game/bosses/gravekeeper.h"

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/hasher.h"
#include "game/bosses/boss_look.h"
#include "game/bosses/boss_pen.h"
#include "game/game.h"
#include "game/run_records.h"
#include "game/sound.h"
#include "engine/core/banned.h"

namespace zint {

using namespace boss_pen;
using namespace boss_look;

namespace {

const Color KEEPER_DUST = Color::hex("#3e2a37");
const Color DIRT = Color::hex("#6f665a");
const Color DIRT_DARK = Color::hex("#3b2a22");
const Color RAGE = Color::hex("#8fd3f0");
const Color HAND_LIT = Color::hex("#b9a8d8");
const Color HAND_SHADE = Color::hex("#7d7390");

// The round of attacks, calm and enraged.
constexpr std::array<Gravekeeper::Attack, 2> CALM = {Gravekeeper::Attack::Sweep, Gravekeeper::Attack::Graves};
// Opens with the calm pair in the same order, so a `next` chosen before the rage is still found
// here and the round carries on from it.
constexpr std::array<Gravekeeper::Attack, 4> WILD = {Gravekeeper::Attack::Sweep, Gravekeeper::Attack::Graves,
                                                     Gravekeeper::Attack::Charge, Gravekeeper::Attack::SoulRing};

}  // namespace

// The two counts come through count(), which keeps them whole and within [0, MAX_COUNT]. The other
// numbers arrive as the row has them, so odd values are handled where they are used.
void GravekeeperTuning::read(const FieldBoss& b) {
  rage_speed = b.num("rage_speed");
  sweep_arc_min = b.num("sweep_arc_min");
  sweep_arc = b.num("sweep_arc");
  sweep_shorter = b.num("sweep_shorter");
  sweep_time_min = b.num("sweep_time_min");
  sweep_time = b.num("sweep_time");
  sweep_faster = b.num("sweep_faster");
  grave_more = b.num("grave_more");
  grave_max = b.count("grave_max");
  grave_count = b.count("grave_count");
  grave_warn = b.num("grave_warn");
  hand_damage = b.num("hand_damage");
  rage_at = b.num("rage_at");
  touch_damage = b.num("touch_damage");
  walk_speed = b.num("walk_speed");
  grave_spread = b.num("grave_spread");
  sweep_warn = b.num("sweep_warn");
  beam_reach = b.num("beam_reach");
  beam_width = b.num("beam_width");
  beam_damage = b.num("beam_damage");
  attack_gap = b.num("attack_gap");
  charge_warn = b.num("charge_warn");
  dash_length = b.num("dash_length");
}

// Multiplies the walking speed and divides several waits and the sweep's time. A rage_speed that
// is zero, negative or not finite counts as 1, so those divisions stay usable.
double Gravekeeper::speed_factor() const {
  if (!rage) return 1.0;
  const double rs = tune().rage_speed;
  return rs > 0 && std::isfinite(rs) ? rs : 1.0;
}

// The beam's origin for both the hit test and the drawing. It jumps 34 px across the body when
// `face` flips.
Vec2 Gravekeeper::lantern() const {
  const Vec2 at = e ? e->pos : Vec2{};
  return at + Vec2{face > 0 ? 17.0 : -17.0, -18.0};
}

// Narrows with the length of the fight, by sweep_shorter degrees a minute, down to sweep_arc_min.
// With an arc of 120, 10 shorter and a minimum of 80, it is 100 after two minutes and stays at 80
// from the fourth.
double Gravekeeper::sweep_arc_deg() const {
  return std::max(tune().sweep_arc_min, tune().sweep_arc - tune().sweep_shorter * t / 60.0);
}

double Gravekeeper::sweep_seconds() const {
  return std::max(tune().sweep_time_min, tune().sweep_time - tune().sweep_faster * t / 60.0);
}

// Extra hands come in whole steps: grave_more 1.5 at t = 100 gives 2.5, so 2 more. grave_max caps
// the sum.
int Gravekeeper::grave_calls() const {
  const int more = count_of(std::floor(tune().grave_more * t / 60.0));
  return std::min(tune().grave_max, tune().grave_count + more);
}

void Gravekeeper::more_holes(std::vector<LightHole>& out) const { out.push_back({lantern(), 34, 0.7}); }

// A grave's `t` starts at or below zero, and the negative part is its delay. The warning runs from
// 0 to grave_warn, then the hand bursts.
void Gravekeeper::hazards(double dt) {
  if (graves.empty()) return;
  const Vec2 f = feet();
  const double warn = tune().grave_warn;
  for (Grave& g : graves) {
    g.t += dt;
    // Dirt thrown up by a hand about to break through.
    if (!g.burst && g.t >= 0 && g.t < warn && game.rng.chance(0.3))
      game.add_part(g.pos + Vec2{game.rng.range(-6, 6), 0}, {0, -12}, 0.3, DIRT);
    // `burst` makes this happen once per hand: only a hero within 10 px in this very frame is
    // hurt, and the risen hand is harmless afterwards.
    if (!g.burst && g.t >= warn) {
      g.burst = true;
      puff(g.pos, 10, DIRT, 40);
      if (f.distance_to(g.pos) < 10) hurt(tune().hand_damage);
    }
  }
  // The hand stays 0.9 s after its warning for draw_ground() and draw_air() to show.
  std::erase_if(graves, [warn](const Grave& g) { return g.t >= warn + 0.9; });
}

void Gravekeeper::act(double dt) {
  // Checked before the speed factor is read, so the rage already counts in this frame. Nothing
  // here takes it back if the hp rises again.
  if (!rage && e->hp <= max_hp * tune().rage_at) {
    rage = true;
    e->flash = 0.3;
    const Vec2 at = e->pos - Vec2{0, 24};
    game.add_ring(at, 46, 0.5, RAGE);
    puff(at, 24, RAGE, 90);
    Sound::play("cry_gravekeeper", {.gap = 0.3});
  }
  const double sp = speed_factor();
  const Vec2 dv = feet() - e->pos;
  // At least 1, so the charge's `dv / d` never divides by zero when the hero stands on the boss.
  const double d = std::max(1.0, dv.length());
  if (d < BOSS_R + 8) hurt(tune().touch_damage);
  switch (state) {
    case State::Walk: {
      walk_toward(tune().walk_speed * sp, dt);
      cd -= dt;
      if (cd > 0) return;
      const Attack* pool = rage ? WILD.data() : CALM.data();
      const std::size_t size = rage ? WILD.size() : CALM.size();
      std::size_t at = 0;
      while (at < size && pool[at] != next) ++at;
      // A `next` that the pool lacks starts the round from its first attack.
      if (at == size) at = 0;
      const Attack kind = pool[at];
      next = pool[(at + 1) % size];
      // The branches below set `state` directly instead of through enter(), so the state's clock
      // is restarted here for all of them.
      st = 0;
      if (kind == Attack::Sweep) {
        const double half = sweep_arc_deg() * DEG / 2;
        const double spin = game.rng.chance(0.5) ? 1.0 : -1.0;
        const double a0 = dv.angle();
        // The arc is centred on the hero's direction now and is not aimed again. With a 90 degree
        // arc, the hero at 0 and spin 1, it runs from -45 to 45, and with spin -1 from 45 to -45.
        // The ends are not wrapped, so the beam always passes through the aimed direction.
        sweep = Beam{a0 - spin * half, a0 + spin * half, a0 - spin * half, sweep_seconds()};
        state = State::SweepWarn;
        Sound::play("cry_gravekeeper", {.db = -8.0, .gap = 0.3});
      } else if (kind == Attack::Graves) {
        state = State::GraveCall;
        const int n = grave_calls();
        const double spread = tune().grave_spread;
        const Vec2 f = feet();
        for (int i = 0; i < n; ++i) {
          const double a = game.rng.range(0, TAU);
          // The first hand comes up exactly where the hero stands, so standing still is punished.
          // The others land 16 px or more away.
          const double r = i == 0 ? 0.0 : 16 + game.rng.uniform() * spread;
          // Each hand starts 0.06 s after the one before: the third begins at -0.12.
          graves.push_back({f + Vec2::from_angle(a) * r, -0.06 * i, false});
        }
        Sound::play("bell_ring", {.db = -10.0, .gap = 0.3});
      } else if (kind == Attack::Charge) {
        state = State::ChargeWarn;
        // The direction is fixed when the warning begins, which leaves the hero the whole warning
        // to step off the path.
        dir = dv / d;
        face = dv.x < 0 ? -1 : 1;
        Sound::play("cry_gravekeeper", {.db = -6.0, .gap = 0.3});
      } else {
        state = State::SoulWarn;
      }
      break;
    }
    case State::SweepWarn:
      // Rage shortens this warning, while those of the graves, the charge and the rings keep their
      // length.
      if (st >= tune().sweep_warn / sp) enter(State::Sweep);
      break;
    case State::Sweep:
      if (sweep) {
        const double k = prog(st, sweep->time / sp);
        // Eases in and out: a quarter of the way through the time, the beam has covered about 0.16
        // of the arc, and at half time exactly half.
        sweep->a = sweep->from + (sweep->to - sweep->from) * k * k * (3 - 2 * k);
        // Aims at a point 6 px above the feet, measured from the lantern and not from the body's
        // centre.
        const Vec2 rel = (feet() - Vec2{0, 6}) - lantern();
        if (rel.length() < tune().beam_reach && angle_gap(rel.angle(), sweep->a) < tune().beam_width * DEG / 2)
          hurt(tune().beam_damage);
        if (k < 1) return;
      }
      enter(State::Walk);
      cd = tune().attack_gap / sp;
      sweep.reset();
      break;
    case State::GraveCall:
      // Hands past the ninth burst later than this, while the keeper is already walking. hazards()
      // still sees them through.
      if (st >= tune().grave_warn + 0.5) {
        enter(State::Walk);
        cd = tune().attack_gap / sp;
      }
      break;
    case State::ChargeWarn:
      if (st >= tune().charge_warn) {
        enter(State::Dash);
        travelled = 0;
        Sound::play("claw", {.db = -4.0});
      }
      break;
    case State::Dash:
      if (dash(dt, KEEPER_DUST, 9)) {
        enter(State::Walk);
        cd = tune().attack_gap / speed_factor();
      }
      break;
    case State::SoulWarn:
      if (st >= 0.7) {
        fire_ring(0);
        enter(State::SoulFire);
      }
      break;
    case State::SoulFire:
      // `second` lets the later ring fire once per attack. Testing it before the exit means a long
      // frame that jumps past 0.8 still fires it.
      if (st >= 0.45 && !second) {
        fire_ring(1);
        second = true;
      }
      if (st >= 0.8) {
        enter(State::Walk);
        cd = tune().attack_gap / sp;
        second = false;
      }
      break;
  }
}

// Counts the whole dash as covered, so a charge that meets the wall does not go on pushing against
// it.
void Gravekeeper::on_wall(bool, bool) {
  if (state == State::Dash) travelled = tune().dash_length;
}

// ------------------------------------------------------------------ drawing

void Gravekeeper::draw_ground(const BossPen& p) const {
  const double grave_warn = graves.empty() ? 0 : tune().grave_warn;
  for (const Grave& g : graves) {
    // Still waiting out its delay, so nothing gives the hand away yet.
    if (g.t < 0) continue;
    const Vec2 s = p.at(g.pos);
    if (!p.near_view(s, 20)) continue;
    const int jit = g.burst ? 0 : frame_at(g.t * 20, 2);
    const int x = ri(s.x) + jit, y = ri(s.y);
    p.rect(x - 5, y - 1, 11, 1, DIRT);
    p.rect(x - 4, y - 2, 9, 1, DIRT);
    p.rect(x - 2, y - 3, 5, 1, DIRT.alpha(0.9));
    p.rect(x - 6, y, 13, 1, DIRT_DARK);
    if (!g.burst) {
      const double k = prog(g.t, grave_warn);
      // Steady for the first 60% of the warning, then blinking until the hand breaks through.
      const bool on = k <= 0.6 || blink10(g.t);
      if (on) {
        p.warn_ring(s, 11, RED, RED_RIM, 0.5 + 0.5 * k);
        p.ticks(s, 11, RED, 0.5 + 0.5 * k);
      }
    } else {
      p.rect(x - 2, y - 1, 5, 1, DARK);
    }
  }

  // The mounds above are drawn even without a living boss. What follows needs its body.
  if (!fighting()) return;
  if (is(State::ChargeWarn)) {
    const Vec2 body = p.at(e->pos);
    const double k = prog(st, tune().charge_warn);
    path_warning(p, body + Vec2{0, 6}, dir, k, tune().dash_length + 14, VIOLET,
                 {.blink = blink12(st), .t = t, .rim = VIOLET_RIM});
  }
  if (sweep) draw_beam(p);
}

// Needs `sweep` to be set. During the warning it shows only the two edges at the starting angle;
// during the sweep it fills the beam at its current angle, with the width the hit test uses.
void Gravekeeper::draw_beam(const BossPen& p) const {
  const double R = std::min(tune().beam_reach, 600.0);
  // Wider than a whole turn draws the whole turn: a width from data cannot
  // make the arcs' point count run away.
  const double half = std::min(tune().beam_width * DEG / 2, PI);
  // Written as a negation so that a reach that is not a number also ends here, instead of reaching
  // the loop.
  if (!(R > 6)) return;
  const Color col = rage ? PALE_BLUE : GOLD_LIGHT;
  const Vec2 c = p.at(lantern());
  const bool warn = is(State::SweepWarn);
  const double a0 = warn ? sweep->from : sweep->a;
  const Dots dots(p);
  const Ink under(UNDER.alpha(0.55));
  for (double r = 6; r <= R; r += 2) {
    const double fade = 1 - 0.6 * r / R;
    // About one step for every 2 px of arc, so the dots stay equally dense further out: a half
    // width of 0.1 at r = 100 gives 10 steps.
    const int n = std::max(1, static_cast<int>(2 * half * r / 2));
    // The edges near full strength, the inside faint.
    const Ink edge(col.alpha((warn ? 0.95 : 0.9) * (1 - 0.4 * r / R))), inside(col.alpha(0.32 * fade));
    arc_pixels(c, r, 1, a0 - half, 2 * half, n, [&](int i, int x, int y) {
      if (i == 0 || i == n) {
        // The beam's edges: 2 x 2 dots on a dark line.
        dots.rect(x + 1, y + 1, 2, 2, under);
        dots.rect(x, y, 2, 2, edge);
      } else if (!warn) {
        dots.put(x, y, inside);
      }
    });
  }
}

void Gravekeeper::draw_body(const BossPen& p, Vec2 s) const {
  p.shadow(s, 30);
  const double sp = speed_factor();
  const bool moving = stage == Stage::Enter || is(State::Walk) || is(State::Dash);
  const bool winding = is(State::SweepWarn) || is(State::ChargeWarn) || is(State::SoulWarn) ||
                       (is(State::GraveCall) && st < tune().grave_warn);
  const SheetLayout& l = KEEPER_WALK;
  int f = 0;
  if (is(State::Dash))
    f = frame_at(t * 20, l.frames);
  else if (moving)
    f = frame_at(t * 8 * sp, l.frames);
  const int dx = winding ? tremble(st) : 0;
  const std::optional<Color> tint =
      winding && blink10(st) ? std::optional<Color>((rage ? PALE_BLUE : VIOLET).alpha(0.55)) : std::nullopt;
  // Puts the sheet's foot line on `s`. The tremble `dx` moves the body here and the lamp below by
  // the same amount, so the glow stays on the lantern.
  body_region(p, "gravekeeper_walk", l, f, s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)}, face > 0, 1,
              tint);
  const Vec2 lamp = p.at(lantern()) + Vec2{static_cast<double>(dx), 0};
  const double flick = 0.5 + 0.5 * std::sin(9 * t);
  // The lamp swells while the beam is announced or out: its radius goes from 9-12 px to about
  // 14-19, and its strength peaks at 0.96.
  const double big = is(State::SweepWarn) || is(State::Sweep) ? 1.6 : 1.0;
  const Color halo = rage ? PALE_BLUE : GOLD;
  p.glow(lamp, (9 + 3 * flick) * big, halo, std::min(1.0, (0.35 + 0.25 * flick) * big));
  if (rage) {
    p.px(ri(lamp.x), ri(lamp.y), WHITE);
    p.px(ri(lamp.x), ri(lamp.y) - 1, Color::hex("#d8f4ff"));
  }
}

void Gravekeeper::draw_air(const BossPen& p) const {
  if (graves.empty()) return;
  const double grave_warn = tune().grave_warn;
  const Dots dots(p);
  const Ink lit_ink(HAND_LIT), shade_ink(HAND_SHADE), outline(DARK.alpha(0.9));
  for (const Grave& g : graves) {
    if (!g.burst) continue;
    const int rows = hand_rows(g.t, grave_warn);
    if (rows <= 0) continue;
    const Vec2 s = p.at(g.pos);
    // Draws the pattern from its top row, with the lowest visible row held 2 px above the grave,
    // so a growing `rows` makes the hand rise. With 3 rows they sit at y - 4 to y - 2. HAND must
    // have as many rows as hand_rows() can return.
    for (int j = 0; j < rows; ++j) {
      const int y = ri(s.y) - rows + j - 1;
      const std::string_view row = HAND[static_cast<std::size_t>(j)];
      for (int x = 0; x < 9; ++x) {
        if (row[static_cast<std::size_t>(x)] != '#') continue;
        const bool lit = x < 4;
        dots.put(ri(s.x) - 4 + x, y, lit ? lit_ink : shade_ink);
      }
      // A dark outline on either side of each row.
      const std::size_t first = row.find('#'), last = row.rfind('#');
      if (first != std::string_view::npos) {
        dots.put(ri(s.x) - 4 + static_cast<int>(first) - 1, y, outline);
        dots.put(ri(s.x) - 4 + static_cast<int>(last) + 1, y, outline);
      }
    }
  }
}

// ----------------------------------------------------------------- checksum

static void hash_fields(Hasher& h, const Gravekeeper::Grave& r) { ZINT_HASH_FIELDS(h, r, pos, tt, burst); }
static void hash_fields(Hasher& h, const Gravekeeper::Beam& r) { ZINT_HASH_FIELDS(h, r, from, to, a, time); }

// `next` and `second` belong here because they decide which attack or ring follows, which the
// present state alone does not tell.
void Gravekeeper::hash_kind(Hasher& h) const { hash_each(h, state, next, graves, sweep, rage, second); }
ZINT_HASHED_SIZE(Gravekeeper, 504);

}  // namespace zint

/*
 * Runs the candle imp lord's fight as hooks called by the shared FieldBoss code. Each update calls
 * hazards first, which lands the wax drops and ages puddles and fires, and then act, which moves
 * the state machine from Walk into a rain or a fire trail and back. The two meet in the lists
 * rain, puddles and fires: act fills rain and fires, hazards turns landed drops into puddles and
 * removes what has burnt out. The draw methods read the same lists and the state clock st, so a
 * warning shown on the ground runs on the same times as the hit it announces.
 */
#include "game/bosses/candle_imp_lord.h"

#include <algorithm>
#include <array>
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

const Color WAX = Color::hex("#e8dcc0");
const Color WAX_RING = Color::hex("#fff6dd");
const Color WAX_POOL = Color::hex("#e8dcc0");
const Color WAX_EDGE = Color::hex("#a89c86");
const Color WAX_LIGHT = Color::hex("#fff6dd");
const Color FLAME_RED = Color::hex("#e0603a");
const Color FLAME_GOLD = Color::hex("#fde68a");
const Color FLAME_CORE = Color::hex("#fffbf2");

// The boss flame at (x, y) (its foot), size z, phase ph, alpha a.
void boss_flame(const BossPen& p, Vec2 foot, double z, double ph, double a, double clock) {
  // The negated tests also turn away a size or alpha that is not a number.
  if (!(z > 0) || !(a > 0)) return;
  const int g = frame_at(12 * clock + ph, 3);
  static constexpr std::array<double, 3> TALL = {1.0, 0.85, 1.1};
  const double h = z * TALL[static_cast<std::size_t>(g)];
  const double w = 0.45 * z;
  p.disc(foot - Vec2{0, h * 0.4}, 1.2 * z, FLAME_GOLD.alpha(0.10 * a));
  const int rows = std::max(2, ri(h));
  // Rows are stacked upward from the foot, k running from 0 there towards 1 at the tip. The first
  // sway term fades with height and the second grows with its square, so foot and tip swing at
  // different rates.
  for (int j = 0; j < rows; ++j) {
    const double k = static_cast<double>(j) / rows;
    const double lean = std::sin(7 * clock + ph + 2 * k) * (1 - k) * 0.12 * z + k * k * std::sin(9 * clock + ph) * 0.15 * z;
    // The foot is pinched and the flame is widest about a quarter of the way up: with z = 15, w is
    // 6.75 and half goes from 2.5 at k = 0 to 2.9 at k = 0.25. The factor 0.75 + k reaches 1.0
    // just there, so the outline has no step.
    const double half = std::max(0.5, w / 2 * std::sqrt(1 - k) * (k < 0.25 ? 0.75 + k : 1.0));
    const int x0 = ri(foot.x + lean - half), x1 = ri(foot.x + lean + half);
    const int y = ri(foot.y) - j;
    const Color col = k < 0.45 ? FLAME_RED : k < 0.8 ? GOLD : FLAME_GOLD;
    p.rect(x0, y, x1 - x0, 1, col.alpha(a));
    // The bright core needs a row at least 3 px wide, since it leaves one pixel of the outer
    // colour on each side.
    if (k > 0.12 && k < 0.5 && x1 - x0 >= 3) p.rect(x0 + 1, y, x1 - x0 - 2, 1, FLAME_CORE.alpha(0.85 * a));
  }
}

}  // namespace

void CandleImpLordTuning::read(const FieldBoss& b) {
  puddle_slow = b.num("puddle_slow");
  rain_warn = b.num("rain_warn");
  puddle_time = b.num("puddle_time");
  rain_damage = b.num("rain_damage");
  fire_life = b.num("fire_life");
  fire_damage = b.num("fire_damage");
  touch_damage = b.num("touch_damage");
  walk_speed = b.num("walk_speed");
  rain_drops = b.count("rain_drops");
  rain_spread = b.num("rain_spread");
  attack_gap = b.num("attack_gap");
  trail_warn = b.num("trail_warn");
  trail_turn = b.num("trail_turn");
  trail_speed = b.num("trail_speed");
  trail_time = b.num("trail_time");
}

// Scaling y by 1.6 makes the circle an ellipse: a radius of 11 reaches 11 px sideways but only
// about 6.9 px up or down.
bool CandleImpLord::in_puddle(const Puddle& p, Vec2 at) {
  const Vec2 off = at - p.pos;
  return std::hypot(off.x, 1.6 * off.y) < p.r;
}

// Gives the share of speed that is left: a puddle_slow of 0.3 returns 0.7. The first puddle under
// the feet decides, so overlapping puddles do not add up.
double CandleImpLord::pip_slow() const {
  const Vec2 f = feet();
  for (const Puddle& p : puddles)
    if (in_puddle(p, f)) return 1.0 - std::clamp(tune().puddle_slow, 0.0, 1.0);
  return 1.0;
}

void CandleImpLord::more_holes(std::vector<LightHole>& out) const {
  for (const Fire& f : fires) out.push_back({f.pos - Vec2{0, 4}, 16, 0.6});
}

void CandleImpLord::hazards(double dt) {
  const Vec2 f = feet();
  // Wax rain: each drop lands at its time while the rain is being called.
  if (!rain.empty()) {
    const double warn = tune().rain_warn;
    const double puddle_time = tune().puddle_time;
    for (Drop& d : rain) {
      // With rain_warn at 1.0 the third drop, delayed by 0.16, lands once st reaches 1.16. The
      // landed mark keeps a drop from striking again while it waits in the list for the rain to
      // end.
      if (d.landed || !is(State::RainWarn) || st < warn + d.delay) continue;
      d.landed = true;
      puff(d.pos, 8, WAX, 45);
      game.add_ring(d.pos, 12, 0.25, WAX_RING);
      if (f.distance_to(d.pos) < 12) hurt(tune().rain_damage);
      if (puddle_time > 0) puddles.push_back({d.pos + Vec2{0, 1}, 11, 0});
    }
    // Leaving RainWarn for any reason drops the whole rain, so drops still in the air never land.
    if (!is(State::RainWarn)) rain.clear();
  }
  if (!puddles.empty()) {
    const double life = tune().puddle_time;
    for (Puddle& p : puddles) p.t += dt;
    std::erase_if(puddles, [life](const Puddle& p) { return p.t >= life; });
  }
  if (!fires.empty()) {
    const double life = tune().fire_life;
    const double damage = tune().fire_damage;
    for (Fire& fire : fires) {
      fire.t += dt;
      const Vec2 off = f - fire.pos;
      // The burning area is an ellipse too, 7 px to the side and 5 px up or down. Each fire is
      // tested by itself, so standing in two calls hurt twice.
      if (std::hypot(off.x, 1.4 * off.y) < 7) hurt(damage);
    }
    std::erase_if(fires, [life](const Fire& x) { return x.t >= life; });
  }
}

void CandleImpLord::act(double dt) {
  const Vec2 dv = feet() - e->pos;
  // The floor of 1 keeps dv / d below from dividing by zero when the boss stands on the hero's
  // feet.
  const double d = std::max(1.0, dv.length());
  if (d < 20) hurt(tune().touch_damage);
  switch (state) {
    case State::Walk: {
      walk_toward(tune().walk_speed, dt);
      cd -= dt;
      if (cd > 0) return;
      const Attack kind = next;
      // Attacks take turns; begin sets next to Rain, so a fight opens with the rain.
      next = kind == Attack::Rain ? Attack::Trail : Attack::Rain;
      // The drops and the warnings measure from st, so it must restart here; otherwise the time
      // spent walking would count as warning time.
      st = 0;
      if (kind == Attack::Rain) {
        state = State::RainWarn;
        rain.clear();
        const int n = tune().rain_drops;
        const double spread = tune().rain_spread;
        const Vec2 f = feet();
        for (int i = 0; i < n; ++i) {
          const double a = game.rng.range(0, TAU);
          // The first drop falls right on the feet as they are now, the others in a ring around
          // them: a rain_spread of 40 puts them 18 to 58 px away.
          const double r = i == 0 ? 0.0 : 18 + game.rng.uniform() * spread;
          rain.push_back({f + Vec2::from_angle(a) * r, 0.08 * i, false});
        }
        Sound::play("cry_candle_imp_lord", {.db = -8.0, .gap = 0.3});
      } else {
        state = State::TrailWarn;
        dir = dv / d;
        Sound::play("cry_candle_imp_lord", {.db = -6.0, .gap = 0.3});
      }
      break;
    }
    case State::RainWarn:
      // The last drop's delay is 0.08 * (rain_drops - 1), so the state outlasts it by 0.08 s.
      // Since hazards runs before act in an update, even a long step lands every drop before the
      // state changes.
      if (st >= tune().rain_warn + 0.08 * tune().rain_drops) {
        enter(State::Walk);
        cd = tune().attack_gap;
      }
      break;
    case State::TrailWarn:
      face = dir.x < 0 ? -1 : 1;
      if (st >= tune().trail_warn) {
        enter(State::Trail);
        drop_at = 0;
        Sound::play("candle_lit", {.db = -2.0});
      }
      break;
    case State::Trail: {
      // Wraps the difference into -PI to PI so that the boss turns the short way. Heading 170
      // degrees with the hero at -170 gives -340, then -160 after adding 180, 200 after the wrap,
      // and at last a turn of 20.
      double turn = std::fmod(dv.angle() - dir.angle() + PI, TAU);
      if (turn < 0) turn += TAU;
      turn -= PI;
      // The floor of 0 keeps the clamp's lower bound from rising above its upper one if trail_turn
      // is negative.
      const double most = std::max(0.0, tune().trail_turn) * dt;
      turn = std::clamp(turn, -most, most);
      dir = Vec2::from_angle(dir.angle() + turn);
      e->pos += dir * (tune().trail_speed * dt);
      face = dir.x < 0 ? -1 : 1;
      drop_at -= dt;
      if (drop_at <= 0) {
        // Restarting from 0.14 puts fires at least 0.14 s apart; at a trail_speed of 100 that is
        // 14 px or a little more.
        drop_at = 0.14;
        fires.push_back({e->pos + Vec2{0, 2} - dir * 12, 0, game.rng.range(0, 6)});
      }
      if (st >= tune().trail_time) {
        enter(State::Walk);
        cd = tune().attack_gap;
      }
      break;
    }
  }
}

// Called after the boss has been pushed back inside the arena; mirroring the blocked axis makes
// the trail bounce, and a corner flips both. Other states keep dir, which in TrailWarn is the aim
// being shown.
void CandleImpLord::on_wall(bool x, bool y) {
  if (state != State::Trail) return;
  if (x) dir.x = -dir.x;
  if (y) dir.y = -dir.y;
}

// ------------------------------------------------------------------ drawing

void CandleImpLord::draw_ground(const BossPen& p) const {
  const double clock = game.clock;
  const double puddle_time = puddles.empty() ? 0 : tune().puddle_time;
  for (const Puddle& q : puddles) {
    const Vec2 s = p.at(q.pos);
    if (!p.near_view(s, 20)) continue;
    // Fades over the last half second: with a puddle_time of 4, a puddle aged 3.75 is drawn at
    // half strength.
    const double a = std::clamp((puddle_time - q.t) / 0.5, 0.0, 1.0);
    const int hw = ri(q.r);
    // A flattened pool: rows narrowing above and below its middle.
    for (int dy = -3; dy <= 3; ++dy) {
      const double f = std::sqrt(std::max(0.0, 1 - (dy * dy) / 12.0));
      const int w = ri(hw * f);
      const Color col = dy == -3 || dy == 3 ? WAX_EDGE : dy < 0 ? WAX_LIGHT : WAX_POOL;
      p.rect(ri(s.x) - w, ri(s.y) + dy, 2 * w + 1, 1, col.alpha(a * (dy == -3 || dy == 3 ? 0.7 : 0.85)));
    }
    p.rect(ri(s.x) - hw / 2, ri(s.y) - 1, 3, 1, WHITE.alpha(0.7 * a));
  }

  const double rain_warn = rain.empty() ? 0 : tune().rain_warn;
  for (const Drop& d : rain) {
    if (d.landed) continue;
    // This is the same sum that hazards waits for, so k reaches 1 just as the drop lands. Change
    // both together.
    const double k = prog(st, rain_warn + d.delay);
    const Vec2 s = p.at(d.pos);
    if (!p.near_view(s, 20)) continue;
    const double r = rain_ring_radius(k);
    const bool on = k > 0.7 && blink12(st);
    p.disc(s, r - 1, ORANGE.alpha(0.12 + 0.16 * k));  // where the wax will splash
    p.disc(s, rain_shadow_radius(k), DARK.alpha(0.35));
    p.warn_ring(s, r, on ? WHITE : ORANGE, on ? WHITE : ORANGE_RIM, 0.95);
    p.ticks(s, r, on ? WHITE : ORANGE, 0.95);
  }

  const double fire_life = fires.empty() ? 0 : tune().fire_life;
  for (const Fire& f : fires) {
    const Vec2 s = p.at(f.pos);
    if (!p.near_view(s, 24)) continue;
    const double a = std::min({1.0, f.t / 0.1, (fire_life - f.t) / 0.4});
    boss_flame(p, s, 8 + 1.5 * std::sin(f.ph), f.ph, std::max(0.0, a), clock);
  }

  if (!fighting() || !is(State::TrailWarn)) return;
  const Vec2 body = p.at(e->pos);
  const double k = prog(st, tune().trail_warn);
  // The band shows 70 percent of the run, at most 170 px: a speed of 120 for 2.5 s would give 210
  // and is cut to 170.
  const double len = std::min(170.0, tune().trail_speed * tune().trail_time * 0.7);
  path_warning(p, body + Vec2{0, 6}, dir, k, len, ORANGE,
               {.blink = blink12(st), .flicker = true, .t = t, .rim = ORANGE_RIM});
}

void CandleImpLord::draw_body(const BossPen& p, Vec2 s) const {
  p.glow(s - Vec2{0, 18}, 22, GOLD, 0.25);
  p.shadow(s, 24);
  const bool moving = stage == Stage::Enter || is(State::Walk) || is(State::Trail);
  const bool warn = is(State::RainWarn) || is(State::TrailWarn);
  const std::optional<Color> tint = warn && blink10(st) ? std::optional<Color>(ORANGE.alpha(0.6)) : std::nullopt;
  Vec2 wick;
  if (moving) {
    const SheetLayout& l = IMP_WALK;
    const int f = frame_at(t * (is(State::Trail) ? 16 : 9), l.frames);
    const Vec2 tl = s - Vec2{l.fw / 2.0, static_cast<double>(l.foot)};
    body_region(p, "candle_imp_walk_pl2", l, f, tl, face < 0, 1, tint);
    // A mirrored frame mirrors its wick column as well: in a frame 48 px wide, column 20 becomes
    // 27.
    const double wx = face < 0 ? l.fw - 1 - IMP_WICK_X : IMP_WICK_X;
    wick = tl + Vec2{wx, static_cast<double>(IMP_WALK_CROWN[static_cast<std::size_t>(f)])};
  } else {
    const SheetLayout& l = IMP_STAND;
    // The shake moves the corner from which the wick is measured, so the flame trembles along with
    // the body.
    const int dx = warn ? tremble(st) : 0;
    const Vec2 tl = s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)};
    body_region(p, "candle_imp_noflame", l, 0, tl, face < 0, 1, tint);
    const double wx = face < 0 ? l.fw - 1 - IMP_STAND_WICK.x : IMP_STAND_WICK.x;
    wick = tl + Vec2{wx, IMP_STAND_WICK.y};
  }
  double z = 7;
  if (is(State::TrailWarn))
    z = 9 + 7 * prog(st, tune().trail_warn);
  else if (is(State::Trail))
    z = 15;
  else if (is(State::RainWarn))
    z = 11;
  boss_flame(p, wick, z, 1.3, 1.0, game.clock);
}

void CandleImpLord::draw_air(const BossPen& p) const {
  const double rain_warn = rain.empty() ? 0 : tune().rain_warn;
  for (const Drop& d : rain) {
    if (d.landed) continue;
    const double k = prog(st, rain_warn + d.delay);
    const double h = drop_height(k);
    if (h < 0) continue;
    // Only the height is taken off the ground point, so a drop falls straight down onto the centre
    // of its ring.
    const Vec2 s = p.at(d.pos) - Vec2{0, std::round(h)};
    if (!p.near_view(s, 8)) continue;
    const int x = ri(s.x), y = ri(s.y);
    p.rect(x - 1, y - 5, 2, 1, WAX_EDGE);
    p.rect(x - 2, y - 4, 4, 3, WAX_POOL);
    p.rect(x - 1, y - 1, 2, 1, WAX_EDGE);
    p.px(x - 1, y - 4, WHITE);
  }
}

// ----------------------------------------------------------------- checksum

static void hash_fields(Hasher& h, const CandleImpLord::Drop& r) { ZINT_HASH_FIELDS(h, r, pos, delay, landed); }
static void hash_fields(Hasher& h, const CandleImpLord::Puddle& r) { ZINT_HASH_FIELDS(h, r, pos, rr, tt); }
static void hash_fields(Hasher& h, const CandleImpLord::Fire& r) { ZINT_HASH_FIELDS(h, r, pos, tt, ph); }

void CandleImpLord::hash_kind(Hasher& h) const { hash_each(h, state, next, rain, puddles, fires, drop_at); }
// The vectors keep their elements elsewhere, so a new field in Drop, Puddle or Fire does not
// change this size; add it to that struct's hash_fields by hand.
ZINT_HASHED_SIZE(CandleImpLord, 456);

}  // namespace zint

/*
 * Runs a boss that walks at the hero and, when cd runs out, either charges along a fixed line or
 * marks spots around him where mice appear. act owns the state machine: Walk leads to ChargeWarn,
 * Dash and Recover, or to PackWarn, and both ways return to Walk with a fresh cd. Aim and spots
 * are settled when a warning starts, and the drawing shows those stored values, so what the player
 * sees is where the attack will go. on_wall can cut a dash short.
 */
#include "game/bosses/rat_king.h"

#include <algorithm>
#include <cmath>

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
const Color RAT_DUST = Color::hex("#5d5468");
const Color DIRT = Color::hex("#6f665a");
}  // namespace

void RatKingTuning::read(const FieldBoss& b) {
  walk_speed = b.num("walk_speed");
  touch_damage = b.num("touch_damage");
  pack_count = b.count("pack_count");
  pack_radius = b.num("pack_radius");
  charge_warn = b.num("charge_warn");
  attack_gap = b.num("attack_gap");
  pack_warn = b.num("pack_warn");
  dash_length = b.num("dash_length");
}

void RatKing::act(double dt) {
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  const bool touching = d < BOSS_R + 6;
  switch (state) {
    case State::Walk: {
      walk_toward(tune().walk_speed, dt);
      if (touching) hurt(tune().touch_damage);
      cd -= dt;
      if (cd > 0) return;
      // A hero closer than 40 px gets the pack whatever was due, and next becomes Charge. If he
      // stays that close the pack repeats; once he is farther off, charge and pack take turns.
      const Attack kind = d < 40 ? Attack::Pack : next;
      next = kind == Attack::Pack ? Attack::Charge : Attack::Pack;
      st = 0;
      if (kind == Attack::Charge) {
        state = State::ChargeWarn;
        // The aim is frozen here for both the warning line and the dash. A charge is chosen only
        // at 40 px or more, so the floor on d plays no part and dir has length 1.
        dir = dv / d;
        face = dv.x < 0 ? -1 : 1;
        Sound::play("cry_rat_king", {.db = -8.0, .gap = 0.3});
      } else {
        state = State::PackWarn;
        pack.clear();
        const double a0 = game.rng.range(0, TAU);
        const int n = tune().pack_count;
        const double radius = tune().pack_radius;
        for (int i = 0; i < n; ++i)
          pack.push_back(feet() + Vec2::from_angle(a0 + static_cast<double>(i) / n * TAU) * radius);
        Sound::play("cry_rat_king", {.db = -6.0, .gap = 0.3});
      }
      break;
    }
    case State::ChargeWarn:
      if (touching) hurt(tune().touch_damage);
      if (st >= tune().charge_warn) {
        enter(State::Dash);
        travelled = 0;
        Sound::play("claw", {.db = -4.0});
      }
      break;
    case State::Dash:
      if (dash(dt, RAT_DUST, 7)) {
        cd = tune().attack_gap;
        enter(State::Recover);
        puff(e->pos + dir * 14, 8, RAT_DUST, 30);
      }
      break;
    case State::Recover:
      // The rest of 0.6 comes before the full attack_gap, so the next warning is at least their
      // sum after the dash ends. This case makes no touch test.
      if (st >= 0.6) {
        enter(State::Walk);
        cd = tune().attack_gap;
      }
      break;
    case State::PackWarn:
      if (touching) hurt(tune().touch_damage);
      if (st >= tune().pack_warn) {
        // The mice come up at the stored marks, not around the hero's present place, so he has
        // pack_warn to leave the circle.
        for (const Vec2& m : pack) {
          game.spawn_minion("mouse", m);
          puff(m + Vec2{0, 3}, 6, DIRT, 25);
        }
        pack.clear();
        enter(State::Walk);
        cd = tune().attack_gap;
      }
      break;
  }
}

void RatKing::on_wall(bool, bool) {
  // Counts the whole dash as covered, leaving no distance to run. Other states ignore walls here.
  if (state == State::Dash) travelled = tune().dash_length;
}

// ------------------------------------------------------------------ drawing

void RatKing::draw_ground(const BossPen& p) const {
  if (!fighting()) return;
  const Vec2 body = p.at(e->pos);
  if (is(State::ChargeWarn)) {
    const double k = prog(st, tune().charge_warn);
    // The line runs 14 px past the dash length to allow for the body ahead of its centre; act puts
    // the closing puff at the same 14.
    path_warning(p, body + Vec2{0, 6}, dir, k, tune().dash_length + 14, RED,
                 {.blink = blink12(st), .t = t, .rim = RED_RIM});
  }
  if (is(State::PackWarn)) {
    const double k = prog(st, tune().pack_warn);
    for (const Vec2& m : pack) {
      const Vec2 s = p.at(m);
      p.disc(s, pack_disc_radius(k), RED.alpha(0.55));
      p.ring(s, 8, UNDER.alpha(0.6));
      if (blink10(st)) {
        p.ring(s, 7, RED.alpha(0.95));
        p.ring(s, 6, RED_RIM.alpha(0.8));
      }
      // A dark centre dot joins for the last 40 percent of the warning, a final cue before the
      // mice.
      if (k > 0.6) p.disc(s, 1.5, DARK);
    }
  }
}

void RatKing::draw_body(const BossPen& p, Vec2 s) const {
  p.shadow(s, 30);
  const bool moving = stage == Stage::Enter || is(State::Walk) || is(State::Dash);
  const bool winding = is(State::ChargeWarn) || is(State::PackWarn);
  const int dx = winding ? tremble(st) : 0;
  const std::optional<Color> tint =
      winding && blink10(st) ? std::optional<Color>(RED.alpha(0.55)) : std::nullopt;
  if (moving) {
    const SheetLayout& l = RAT_WALK;
    // The legs run at double rate in a dash.
    const int f = frame_at(t * (is(State::Dash) ? 28 : 14), l.frames);
    body_region(p, "rat_king_walk2", l, f, s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)}, face > 0, 1, tint);
  } else {
    const SheetLayout& l = RAT_STAND;
    body_region(p, "rat_king", l, 0, s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)}, face > 0, 1, tint);
  }
  if (is(State::PackWarn)) {
    // An exclamation mark over the head, a bar and a dot on dark backing, bobbing by one pixel.
    const int bob = frame_at(st * 8, 2);
    const int x = ri(s.x), y = ri(s.y) - 46 - bob;
    p.rect(x - 1, y - 1, 4, 8, DARK);
    p.rect(x - 1, y + 8, 4, 4, DARK);
    p.rect(x, y, 2, 6, GOLD_LIGHT);
    p.rect(x, y + 9, 2, 2, GOLD_LIGHT);
  } else if (is(State::Recover)) {
    // Three sparks 120 degrees apart circle a flat 10 by 3 ellipse above the head while he is
    // dazed.
    for (int i = 0; i < 3; ++i) {
      const double a = 6 * t + i * TAU / 3;
      const int x = ri(s.x + std::cos(a) * 10), y = ri(s.y - 38 + std::sin(a) * 3);
      p.rect(x, y, 2, 1, GOLD_LIGHT);
      p.rect(x, y + 1, 2, 1, GOLD);
    }
  }
}

// ----------------------------------------------------------------- checksum

void RatKing::hash_kind(Hasher& h) const { hash_each(h, state, next, pack); }
ZINT_HASHED_SIZE(RatKing, 344);

}  // namespace zint

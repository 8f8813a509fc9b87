// The bone king: walks to the hero, raises bone spears in lines or sends a
// ring of bones with one open pair; falls into a pile at two thirds and one
// third of his health, sends rollers, and pulls himself together.
#include <algorithm>
#include <cmath>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
constexpr double TAU = 6.283185307179586;
}

// Carries out the attack that king() stored in K.next; called once, on entering Strike. Every name
// but "ring" raises spears.
void Boss::king_strike(KingFight& K) {
  const BossConfigs::King& c = cfg.king;
  RoomFoe& s = main->cs;
  const double t = cat.t;
  const Vec2 s0 = s.f + Vec2{10.0 * s.face, -2};
  puff(s0, PuffKind::Wave, 14);
  if (K.next == "ring") {
    // Two or fewer directions leave nothing to send around a gap.
    if (c.bones <= 2) return;
    // The min keeps g a valid index even if the product reaches c.bones.
    const int g = std::min(c.bones - 1, static_cast<int>(std::floor(uniform() * c.bones)));
    // The modulo lets the gap wrap round: with 8 bones and g at 7, bones 7 and 0 are left out and
    // six fly.
    for (int k = 0; k < c.bones; ++k)
      if (k != g && k != (g + 1) % c.bones)
        bolt(s.f - Vec2{0, 10}, static_cast<double>(k) / c.bones * TAU, c.bone, BoltKind::Bone, c.boneDmg);
    return;
  }
  const double base = (feet() - s0).angle();
  const bool low = main->hp <= s.max / 3;
  const double fans[3] = {-c.spearFan, 0.0, c.spearFan};
  // Above a third of health just the middle line, index 1, is raised; at or below it, all three
  // are.
  for (int l = low ? 0 : 1; l < (low ? 3 : 2); ++l) {
    const Vec2 dir = Vec2::from_angle(base + fans[l]);
    for (int i = 0; i < c.spears; ++i) {
      const Vec2 p = s0 + dir * (12 + i * c.spearStep);
      // A blocked point ends its line, so no spear rises beyond a wall.
      if (cat.blocked(room, cat.local(p), 3, false)) break;
      // Spears further out come later: with spearWarn 0.5 and spearGap 0.1 the third is due 0.7
      // seconds from now.
      spikes.push_back({p, t + c.spearWarn + i * c.spearGap, t, false});
    }
  }
}

void Boss::king(double dt) {
  KingFight& K = std::get<KingFight>(C);
  const BossConfigs::King& c = cfg.king;
  RoomFoe& s = main->cs;
  using M = KingFight::Mode;
  const double t = cat.t;
  const Vec2 pf = feet();
  auto enter = [&](M m) {
    K.mode = m;
    K.mode_at = t;
  };
  if (K.mode == M::None) {
    enter(M::Walk);
    K.cd = 1.4;
    K.breaks = 0;
  }
  // With 300 health the falls come at 200 and 100. Testing in Walk alone lets a strike finish, and
  // one heavy hit past both marks still gives one fall at a time.
  if (K.breaks < 2 && K.mode == M::Walk && main->hp <= s.max * (1 - (K.breaks + 1) / 3.0)) {
    K.breaks += 1;
    enter(M::Fall);
    return;
  }
  const double time = t - K.mode_at;
  switch (K.mode) {
    case M::Walk: {
      K.moving = false;
      const Vec2 d = pf - s.f;
      if (d.length() > c.keep) {
        // The path step is kept for 0.4 seconds instead of being sought on each call. If the king
        // gets there sooner, he stands until it is renewed.
        if (!K.step || t > K.step_until) {
          K.step = path_step(s.f, pf);
          K.step_until = t + 0.4;
        }
        const Vec2 w = *K.step - s.f;
        if (w.length() > 0.5) K.moving = move(s.f, w / w.length() * c.speed * dt, 12, false);
      }
      if (std::fabs(d.x) > 4) s.face = d.x < 0 ? -1 : 1;
      K.cd -= dt;
      if (K.cd <= 0) {
        K.next = c.pattern.empty() ? std::string() : c.pattern[static_cast<std::size_t>(K.atk) % c.pattern.size()];
        K.atk += 1;
        enter(M::Raise);
      }
      return;
    }
    case M::Raise:
      // Facing must be set before king_strike, which places the spear origin by s.face.
      s.face = pf.x < s.f.x ? -1 : 1;
      if (time >= c.raise) {
        enter(M::Strike);
        king_strike(K);
      }
      break;
    case M::Strike:
      if (time >= c.strike) {
        enter(M::Walk);
        K.cd = c.every * (main->hp <= s.max / 3 ? 0.8 : 1.0);
      }
      break;
    case M::Fall:
      if (time >= c.fall) {
        enter(M::Pile);
        // Health on entering the pile is the base from which the damage taken during it is
        // counted.
        K.pile_hp = main->hp;
        const double b0 = (pf - s.f).angle();
        for (int k = 0; k < c.rollers; ++k) {
          // Centres the fan on the hero: three rollers go at -1.1, 0 and 1.1 radians, two at -0.55
          // and 0.55.
          const double b = b0 + (k - (c.rollers - 1) / 2.0) * 1.1;
          make_minion("roller", s.f + Vec2{std::cos(b) * 14, std::sin(b) * 8});
        }
      }
      break;
    case M::Pile:
      if (time >= c.pile) {
        // Damage taken while piled is paid back from the regain first.
        const double regain = std::max(0.0, c.regain * unit - (K.pile_hp - main->hp));
        // A regain of 30 with 12 damage taken in the pile gives back 18; with 40 taken it gives
        // nothing, and health never drops here.
        main->hp = std::min(s.max, main->hp + regain);
        enter(M::Rise);
      }
      break;
    case M::Rise:
      if (time >= c.rise) {
        enter(M::Walk);
        K.cd = 0.8;
      }
      break;
    case M::None: break;
  }
}

}  // namespace zint

// The bone hound: circles the hero, lunges along a lane, digs under and
// bursts out beneath the hero; howls up pups at half health.
#include <algorithm>
#include <cmath>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
constexpr double PI = 3.141592653589793;
}

// Runs one step of a mode machine. Each mode measures its age from mode_at, so a mode must be
// entered through enter(). A mode entered inside the switch first acts on the next call.
void Boss::hound(double dt) {
  HoundFight& H = std::get<HoundFight>(C);
  const BossConfigs::Hound& c = cfg.hound;
  RoomFoe& s = main->cs;
  using M = HoundFight::Mode;
  const double t = cat.t;
  const Vec2 pf = feet();
  const double dist = std::max(1.0, s.f.distance_to(pf));
  auto enter = [&](M m) {
    H.mode = m;
    H.mode_at = t;
  };
  auto back = [&] {
    enter(M::Prowl);
    H.cd = c.every * (H.half ? 0.7 : 1.0);
  };
  auto aim = [&] {
    H.dir = (pf - s.f).angle();
    s.face = std::cos(H.dir) >= 0 ? 1 : -1;
    // The run ends leapOver past the hero unless leapMax is shorter: a dist of 80 with leapOver 30
    // and leapMax 100 gives 100.
    H.run_to = std::min(c.leapMax, dist + c.leapOver);
  };
  if (H.mode == M::None) {
    enter(M::Prowl);
    H.cd = 1.2;
    H.orbit = 1;
    H.lunges = 0;
  }
  // The howl waits for Prowl or Skid, so a lunge or a dig that has begun is played out first.
  if (!H.half && main->hp <= s.max / 2 && (H.mode == M::Prowl || H.mode == M::Skid)) {
    H.half = true;
    enter(M::Howl);
    return;
  }
  const double time = t - H.mode_at;
  switch (H.mode) {
    case M::Prowl: {
      // The target lies 0.8 radians further round the hero than the hound stands and is worked out
      // anew each call, so it keeps running ahead. A refused move turns the circling the other
      // way.
      const double a = (s.f - pf).angle() + 0.8 * H.orbit;
      const Vec2 target = pf + Vec2{std::cos(a) * c.orbit, std::sin(a) * c.orbit * 0.8};
      const Vec2 d = target - s.f;
      const double len = d.length();
      const Vec2 step = len > 1e-9 ? d / len * c.prowl * dt : Vec2{};
      if (!move(s.f, step, 12, false)) H.orbit = -H.orbit;
      if (d.x > 1) s.face = 1;
      if (d.x < -1) s.face = -1;
      H.cd -= dt;
      if (H.cd <= 0) {
        // An empty pattern gives an empty name, which leads to the lunge like every name but
        // "dig".
        const std::string& name =
            c.pattern.empty() ? std::string() : c.pattern[static_cast<std::size_t>(H.atk) % c.pattern.size()];
        H.atk += 1;
        if (name == "dig") {
          enter(M::Dig);
        } else {
          enter(M::Crouch);
          aim();
        }
      }
      return;
    }
    case M::Crouch:
      // Aiming goes on through the crouch; once the lunge starts, dir and run_to stay fixed and
      // the hero can step out of the lane.
      aim();
      if (time >= c.crouch) {
        enter(M::Lunge);
        H.went = 0;
        H.bit = false;
      }
      break;
    case M::Lunge: {
      const double len = c.leap * dt;
      const bool moved = move(s.f, Vec2::from_angle(H.dir) * len, 12, false);
      H.went += len;
      // H.bit limits a lunge to one hit, though the hero may be within reach for several calls.
      if (!H.bit && s.f.distance_to(pf) < 18) {
        H.bit = true;
        hurt_pip(c.lungeDmg);
      }
      if (!moved || H.went >= H.run_to) {
        H.lunges += 1;
        // After half health an odd count leads straight into another crouch. With 3 lunges made
        // before, the 4th skids and the 5th chains into the 6th.
        if (H.half && H.lunges % 2 == 1) {
          enter(M::Crouch);
          aim();
        } else {
          enter(M::Skid);
        }
      }
      break;
    }
    case M::Skid:
      if (time >= c.skid) back();
      break;
    case M::Dig:
      if (time >= c.dig) enter(M::Under);
      break;
    case M::Under: {
      const Vec2 d = pf - s.f;
      const double len = d.length();
      if (len > 1e-9) move(s.f, d / len * std::min(dist, c.under * dt), 6, true);
      // Ties the dirt to 14 ticks a second, not to the call rate.
      const int tick = static_cast<int>(std::floor(t * 14));
      if (tick != H.dirt_tick) {
        H.dirt_tick = tick;
        puff(s.f + Vec2{uniform() * 8 - 4, 0}, PuffKind::Dirt);
      }
      if (time >= c.underFor || dist < 10) {
        enter(M::Mark);
        // The way under used radius 6, so a point for radius 12 is needed before surfacing.
        s.f = free_point(s.f, 12);
        H.tgt = s.f;
      }
      break;
    }
    case M::Mark:
      if (time >= c.mark) {
        enter(M::Burst);
        s.f = free_point(H.tgt, 12);
        puff(s.f, PuffKind::Wave, c.burstR + 6);
        if (pf.distance_to(s.f) < c.burstR) hurt_pip(c.burstDmg);
      }
      break;
    case M::Burst:
      if (time >= c.rise) back();
      break;
    case M::Howl:
      if (time >= 0.5 && !H.howled) {
        H.howled = true;
        for (int k = 0; k < c.pups; ++k) {
          Vec2 at = s.f;
          for (int i = 0; i < 16; ++i) {
            // Tries turn by 0.7 while the radius cycles through 40, 32, 24 and 16. If all 16 are
            // blocked, the pup starts at the hound's own point.
            const double a = k * PI + 0.6 + i * 0.7;
            const double r = 40 - (i % 4) * 8;
            const Vec2 q = s.f + Vec2{std::cos(a) * r, std::sin(a) * r * 0.75};
            if (!cat.blocked(room, cat.local(q), 8, false)) {
              at = q;
              break;
            }
          }
          make_minion("pup", at);
          puff(at, PuffKind::Dirt);
          puff(at, PuffKind::Wave, 14);
        }
      }
      if (time >= c.howl) back();
      break;
    case M::None: break;
  }
}

}  // namespace zint

// The mean rat and the mean ghost: critters turned foes. Both chase the hero
// and bite; the rat paths around obstacles, the ghost flies through them.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

void Foes::mean(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 4;
  constexpr double PATH_FROM = 26;  // px beyond which the rat takes path steps
  constexpr double BITE = 10;
  const bool ghost = e.cs.kind == RoomKind::GhostMean;
  const FoeTunes::Mean& m = ghost ? cat.data.tunes.mean_ghost : cat.data.tunes.mean_rat;
  RoomFoe& s = e.cs;
  const Vec2 target = pf - Vec2{0, 4};
  const Vec2 off = target - s.f;
  const double d = std::max(1.0, off.length());
  s.face = off.x < 0 ? -1 : 1;
  if (ghost) {
    if (d > 6) s.f += off / d * (m.speed * dt);
  } else {
    Vec2 goal = pf;
    if (d > PATH_FROM) {
      if (!s.step || t > s.step_until) {
        s.step = path_step(s.f, pf);
        s.step_until = t + 0.25;
      }
      goal = *s.step;
    }
    const Vec2 to = goal - s.f;
    const double l = to.length();
    s.moving = d > 8 && l > 0 && move(e, to / l * std::min(l, m.speed * dt), R, false);
  }
  if (d < BITE && t - s.bite_at > m.every / rate()) {
    s.bite_at = t;
    hurt_pip(m.bite);
  }
}

}  // namespace zint

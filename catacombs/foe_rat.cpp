// The rat: a harmless critter that flees the hero and otherwise roams near home.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

// Fleeing comes first and cancels any roaming goal; only an undisturbed rat walks to random
// points.
void Foes::rat(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 4;
  const FoeTunes::Rat& k = cat.data.tunes.rat;
  RoomFoe& s = e.cs;
  // Held at 1 or more because the flight direction divides by it.
  const double d = std::max(1.0, s.f.distance_to(pf));
  s.moving = false;
  if (d < k.scared) {
    const Vec2 away = (s.f - pf) / d;
    const Vec2 perp{-away.y, away.x};
    const double side = std::sin(t * 2 + s.ph) * 0.6;
    const Vec2 want = away + perp * side;
    const Vec2 step = want / Game::len1(want) * (k.run * dt);
    // When the swerving flight is blocked, it tries a plain sidestep to the side it was swerving
    // to.
    if (!move(e, step, R, false)) move(e, perp * (side < 0 ? -1.0 : 1.0) * (k.run * dt), R, false);
    s.face = step.x < 0 ? -1 : 1;
    s.moving = true;
    // Home moves along, so the rat later roams where its flight ended.
    s.home = s.f;
    s.to.reset();
    return;
  }
  // A goal lasts 1 to 2.5 s.
  if (!s.to || t > s.to_until) {
    Rng& rng = cat.game.rng;
    const double a = rng.uniform() * 6.283185307179586;
    s.to = s.home + Vec2::from_angle(a) * (rng.uniform() * k.roam);
    s.to_until = t + 1 + rng.uniform() * 1.5;
  }
  const Vec2 off = *s.to - s.f;
  const double l = off.length();
  if (l <= 2) return;
  const Vec2 dir = off / l;
  if (move(e, dir * std::min(l, k.walk * dt), R, false)) {
    s.face = dir.x < 0 ? -1 : 1;
    s.moving = true;
  } else {
    // A blocked goal is dropped, and the next frame picks another.
    s.to.reset();
  }
}

}  // namespace zint

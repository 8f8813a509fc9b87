// The moth: loops about home, winds up, then dashes along the line it took
// at the wind-up, hurting the hero once a dash.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

void Foes::moth(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 6;
  constexpr double STRIKE = 11;  // px from the hero's feet that a dash hits
  const FoeTunes::Moth& k = cat.data.tunes.moth;
  RoomFoe& s = e.cs;
  if (s.dash_at >= 0) {
    const Vec2 step = s.dir * (k.dash * dt);
    const bool moved = move(e, step, R, true);
    s.went += step.length();
    if (!s.struck && s.f.distance_to(pf) < STRIKE) {
      s.struck = true;
      hurt_pip(k.damage);
    }
    if (!moved || s.went >= k.reach) {
      s.dash_at = RoomFoe::OFF;
      s.home = s.f;
      s.reload = k.every / rate();
      s.ph = -t * 1.1;  // the loop starts again at angle 0
    }
    return;
  }
  if (s.wind_at >= 0) {
    if (t - s.wind_at >= k.wind) {
      s.wind_at = RoomFoe::OFF;
      s.dash_at = t;
      s.went = 0;
      s.struck = false;
    }
    return;
  }
  face_hero(e, pf);
  s.reload -= dt;
  const double d = s.f.distance_to(pf);
  if (s.reload <= 0 && d < k.sight) {
    s.wind_at = t;
    s.dir = (pf - s.f) / std::max(1.0, d);
    return;
  }
  const Vec2 goal = s.home + Vec2{std::cos(t * 1.1 + s.ph) * k.loop.x, std::sin(t * 1.1 + s.ph) * k.loop.y};
  const Vec2 off = goal - s.f;
  const double l = off.length();
  if (l > 0.5) move(e, off / l * std::min(l, 40 * dt), R, true);
}

}  // namespace zint

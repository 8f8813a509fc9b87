// The imp: aims at where the hero stands, throws fire, reloads; roams or
// keeps its post between throws.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

void Foes::imp(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 5;
  const FoeTunes::Imp& k = cat.data.tunes.imp;
  RoomFoe& s = e.cs;
  face_hero(e, pf);
  if (s.aim_at >= 0) {
    if (t - s.aim_at < k.aim) return;
    const Vec2 hand = s.f + Vec2{9.0 * s.face, -8};
    const Vec2 to = s.tgt - hand;
    bolts.push_back({hand, to / Game::len1(to) * k.bolt, t, Bolt::Kind::Fire, pip_dmg(k.damage), false});
    s.aim_at = RoomFoe::OFF;
    s.throw_at = t;
    s.reload = k.every / rate();
    return;
  }
  s.reload -= dt;
  if (s.reload <= 0 && s.f.distance_to(pf) < k.sight) {
    // The aim point is fixed now: the hero can step out of the line.
    s.aim_at = t;
    s.tgt = pf - Vec2{0, 4};
    return;
  }
  if (s.fixed) {
    const Vec2 at = s.home + Vec2{std::sin(t * 1.3 + s.ph) * k.post.x, std::sin(t * 0.9 + s.ph * 1.7) * k.post.y};
    if (!cat.blocked(s.room, at - origin_of(s.room), R, false)) s.f = at;
    return;
  }
  const Vec2 goal = s.home + Vec2{std::cos(t * 0.9 + s.ph) * k.roam, 0};
  const Vec2 off = goal - s.f;
  const double l = off.length();
  if (l > 1) move(e, off / l * std::min(l, k.speed * dt), R, false);
}

}  // namespace zint

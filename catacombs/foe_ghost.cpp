// The ghost: a harmless critter drifting about home that keeps its distance
// from the hero once it has seen it.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

void Foes::ghost(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 4;
  const FoeTunes::Ghost& k = cat.data.tunes.ghost;
  RoomFoe& s = e.cs;
  if (s.fixed) {
    face_hero(e, pf);
    return;
  }
  const double d = std::max(1.0, s.f.distance_to(pf));
  Vec2 goal = s.home + Vec2{std::cos(t * 0.7 + s.ph) * 14, std::sin(t * 0.9 + s.ph) * 8};
  if (d < k.look) {
    const double toward = d > k.keep + 6 ? 1 : d < k.keep ? -1 : 0;
    goal = s.f + (pf - s.f) / d * (toward * 20);
    s.home = s.f;
  }
  const Vec2 off = goal - s.f;
  const double l = off.length();
  if (l > 1) move(e, off / l * std::min(l, k.drift * dt), R, true);
  face_hero(e, pf);
}

}  // namespace zint

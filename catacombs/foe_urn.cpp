// The urn: crouches, hops along the path toward the hero, and every few
// hops jumps high onto the hero for a slam.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
const Color SLAM_MARK{0xc8, 0xb8, 0x9a};
constexpr double SLAM_NEAR = 140;  // px: a slam only at a hero this near
}  // namespace

Vec2 Foes::path_step(Vec2 from, Vec2 to) { return cat.next_step(from - cat.origin, to - cat.origin) + cat.origin; }

void Foes::urn(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 8;
  const FoeTunes::Urn& k = cat.data.tunes.urn;
  RoomFoe& s = e.cs;
  const Vec2 o = origin_of(s.room);
  if (s.jump_at >= 0) {
    const double j = (t - s.jump_at - k.crouch) / s.jt;
    if (j < 0) return;
    if (j < 1) {
      s.f = s.f0 + (s.f1 - s.f0) * j;
      s.air = std::sin(j * 3.141592653589793) * s.jh;
      return;
    }
    s.f = s.f1;
    s.air = 0;
    s.jump_at = RoomFoe::OFF;
    s.land_at = t;
    s.rest = k.rest;
    if (s.big) {
      marks.push_back({s.f, t, k.slam, SLAM_MARK});
      if (pf.distance_to(s.f) < k.slam) hurt_pip(k.damage);
    }
    return;
  }
  face_hero(e, pf);
  if (t - s.land_at < k.land) return;
  s.rest -= dt;
  if (s.rest > 0) return;
  const double d = pf.distance_to(s.f);
  if (d > k.sight) {
    s.rest = 0.3;
    return;
  }
  s.hops += 1;
  // A bigEvery of 0 or less never slams.
  s.big = k.big_every > 0 && s.hops % k.big_every == 0 && d < SLAM_NEAR && !cat.blocked(s.room, pf - o, 8, false);
  Vec2 target = pf;
  if (!s.big) {
    const Vec2 step = path_step(s.f, pf);
    const Vec2 off = step - s.f;
    target = s.f + off / Game::len1(off) * std::min(k.hop, off.length());
    if (cat.blocked(s.room, target - o, R, false)) target = s.f;
  }
  s.f0 = s.f;
  s.f1 = target;
  s.jt = s.big ? k.big_t : k.hop_t;
  s.jh = s.big ? k.big_h : k.hop_h;
  s.jump_at = t;
  s.air = 0;
}

}  // namespace zint

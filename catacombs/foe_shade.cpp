// The shade: casts homing orbs from its hand and blinks away when the hero
// comes near, or after a cast.
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

// Tries up to 30 random points 80 to 150 px from the hero and takes the first that is inside the
// wall margins and not blocked. When all fail it returns the foe's own place, so the blink ends
// where it began.
Vec2 Foes::blink_spot(const Enemy& e, Vec2 pf) {
  const CatacombData& D = cat.data;
  const Vec2 o = origin_of(e.cs.room);
  const double h = cat.height_of(cat.layout(e.cs.room));
  Rng& rng = cat.game.rng;
  for (int i = 0; i < 30; ++i) {
    const double a = rng.uniform() * 6.283185307179586;
    const Vec2 p = pf + Vec2::from_angle(a) * (80 + rng.uniform() * 70);
    const Vec2 lp = p - o;
    if (lp.x > D.WALL_SIDE + 16 && lp.x < D.ROOM_W - D.WALL_SIDE - 16 && lp.y > D.WALL_TOP + 20 &&
        lp.y < h - D.WALL_BOT - 16 && !cat.blocked(e.cs.room, lp, 8, true))
      return p;
  }
  return e.cs.f;
}

void Foes::shade(Enemy& e, double t, double dt, Vec2 pf) {
  constexpr double R = 6;
  const FoeTunes::Shade& k = cat.data.tunes.shade;
  RoomFoe& s = e.cs;
  const double d = s.f.distance_to(pf);
  // A blink fades out, stays gone, then fades in, and nothing else runs meanwhile. With fade 0.2
  // and gone 0.3 it is invisible from 0.2 to 0.5 s and back at 0.7 s.
  if (s.blink_at >= 0) {
    const double b = t - s.blink_at;
    if (b < k.fade) {
      s.vis = 1 - b / k.fade;
    } else if (b < k.fade + k.gone) {
      s.vis = 0;
      // The move happens while it is invisible, and home goes too so that the drift continues
      // around the new spot.
      if (s.to) s.f = s.home = *s.to;
    } else if (b < 2 * k.fade + k.gone) {
      s.vis = (b - k.fade - k.gone) / k.fade;
    } else {
      s.vis = 1;
      s.blink_at = RoomFoe::OFF;
      s.reload = std::min(s.reload, 0.6);
    }
    return;
  }
  face_hero(e, pf);
  if (s.cast_at >= 0) {
    const double c = t - s.cast_at;
    // `thrown` limits a cast to one orb, as this holds on every later frame of the cast.
    if (c >= k.charge && !s.thrown) {
      s.thrown = true;
      // hand.x is measured in a frame facing left, with 16 as the middle: 10 gives -6 when facing
      // left and +6 when facing right.
      const Vec2 hand = s.f + Vec2{(k.hand.x - 16) * -s.face, -k.lift - 31 + k.hand.y};
      const Vec2 to = pf - Vec2{0, 4} - hand;
      bolts.push_back({hand, to / Game::len1(to) * k.orb, t, Bolt::Kind::Orb, pip_dmg(k.damage), false});
    }
    if (c >= k.charge + k.throw_t) {
      s.cast_at = RoomFoe::OFF;
      s.reload = k.every / rate();
      if (cat.game.rng.uniform() < 0.6) {
        s.blink_at = t;
        s.to = blink_spot(e, pf);
      }
    }
    return;
  }
  if (d < k.near) {
    s.blink_at = t;
    s.to = blink_spot(e, pf);
    return;
  }
  s.reload -= dt;
  if (s.reload <= 0 && d < k.sight) {
    s.cast_at = t;
    s.thrown = false;
    return;
  }
  const Vec2 goal = s.home + Vec2{std::cos(t * 0.7 + s.ph) * 6, std::sin(t * 0.9 + s.ph) * 3};
  const Vec2 off = goal - s.f;
  const double l = off.length();
  if (l > 0.5) move(e, off / l * std::min(l, 20 * dt), R, true);
}

}  // namespace zint

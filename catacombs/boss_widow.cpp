// The lantern widow: walks, spits web globs, dims the room, and climbs her
// thread to drop on the hero; lings at half health.
#include <algorithm>
#include <cmath>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

// Returns false just when the target is within 2 px. A walk stopped by a wall still returns true,
// so callers need a time limit of their own.
bool Boss::widow_walk(Vec2 target, double speed, double dt) {
  RoomFoe& s = main->cs;
  const Vec2 d = target - s.f;
  const double len = d.length();
  if (len <= 2) return false;
  move(s.f, d / len * std::min(len, speed * dt), 14, false);
  s.face = d.x < 0 ? -1 : 1;
  return true;
}

void Boss::call_lings() {
  const int n = cfg.widow.lings;
  std::vector<Vec2> src;
  for (const Web& w : webs) src.push_back(w.p);
  // Without webs the widow's own place serves as the source, which also keeps the modulo below
  // from dividing by zero.
  if (src.empty()) src.push_back(main->cs.f + Vec2{0, 10});
  for (int k = 0; k < n; ++k) {
    // Lings share the webs in turn: four lings on two webs use webs 0, 1, 0, 1.
    const Vec2 from = src[static_cast<std::size_t>(k) % src.size()];
    // Each stands on the free point of its source, never inside a wall.
    make_minion("ling", free_point(from + Vec2{(k - 1) * 6.0, 0}, 5));
    puff(from, PuffKind::Puff);
  }
}

void Boss::widow(double dt) {
  WidowFight& W = std::get<WidowFight>(C);
  const BossConfigs::Widow& c = cfg.widow;
  RoomFoe& s = main->cs;
  using M = WidowFight::Mode;
  const double t = cat.t;
  auto enter = [&](M m) {
    W.mode = m;
    W.mode_at = t;
  };
  auto done = [&] {
    enter(M::Walk);
    W.cd = c.every * (W.half ? c.faster : 1.0);
  };
  if (W.mode == M::None) {
    enter(M::Walk);
    W.cd = 1.2;
  }
  // The lings come at once in whatever mode she is, and that mode runs on undisturbed.
  if (!W.half && main->hp <= s.max / 2) {
    W.half = true;
    call_lings();
  }
  const double time = t - W.mode_at;
  const Vec2 pf = feet();
  switch (W.mode) {
    case M::Walk: {
      // The order matters: W.to is tested before it is read. The 2.5 second limit frees her when a
      // wall keeps her from the target.
      if (!W.to || t > W.to_until || !widow_walk(*W.to, c.speed, dt)) {
        W.to = spot(main.get());
        W.to_until = t + 2.5;
      }
      W.cd -= dt;
      if (W.cd <= 0) {
        const std::string& name =
            c.pattern.empty() ? std::string() : c.pattern[static_cast<std::size_t>(W.atk) % c.pattern.size()];
        W.atk += 1;
        // Any name but "spit" and "dim", an empty pattern included, makes her climb.
        enter(name == "spit" ? M::Aim : name == "dim" ? M::Dim : M::Climb);
        // Aim and facing are fixed as the attack is chosen, so the glob goes to where the hero
        // stood then.
        W.aim = pf - Vec2{0, 2};
        s.face = pf.x < s.f.x ? -1 : 1;
      }
      break;
    }
    case M::Aim:
      if (time >= c.aim) {
        const Vec2 h = s.f + Vec2{18.0 * s.face, -18};
        Bolt b;
        b.p = h;
        const Vec2 d = W.aim - h;
        // If the aim falls on the mouth itself there is no direction to divide out, so the glob
        // flies the way she faces.
        b.v = d.length() > 1e-6 ? d / d.length() * c.glob : Vec2{c.glob * s.face, 0};
        b.t = t;
        b.kind = BoltKind::Web;
        b.dmg = c.globDmg;
        b.left = d.length();
        bolts.push_back(b);
        enter(M::Spit);
      }
      break;
    case M::Spit:
      if (time > 0.45) done();
      break;
    case M::Dim: {
      const double F = c.dimFade, H = c.dimHold;
      // Rises, holds and falls: with F 1 and H 3, dim_k is 0.5 at 0.5 seconds, 1 at 2 and 0.5
      // again at 4.5, and the mode ends at 5.
      W.dim_k = time < F ? time / F : time < F + H ? 1.0 : std::max(0.0, 1 - (time - F - H) / F);
      if (time > F && time < F + H) {
        // One target serves the whole dimming; it is cleared at the end so that the next one picks
        // afresh.
        if (!W.dim_to) W.dim_to = spot(main.get());
        widow_walk(*W.dim_to, c.dimSpeed, dt);
      }
      if (time >= 2 * F + H) {
        W.dim_k = 0;
        W.dim_to.reset();
        done();
      }
      break;
    }
    case M::Climb:
      W.lift = static_cast<int>(std::round(ease_in(std::clamp(time / c.climb, 0.0, 1.0)) * c.liftUp));
      if (time >= c.climb) {
        enter(M::Mark);
        W.tgt = pf;
      }
      break;
    case M::Mark:
      // The mark follows the hero until c.follow and then stands still, which leaves him the rest
      // of the mark and the fall to get away.
      if (time < c.follow) W.tgt = free_point(pf, 14);
      if (time >= c.mark) {
        enter(M::Fall);
        s.f = free_point(W.tgt, 14);
        W.tgt = s.f;
      }
      break;
    case M::Fall:
      // Runs the climb's easing backwards, from liftUp down to 0.
      W.lift = static_cast<int>(std::round((1 - ease_in(std::clamp(time / c.fall, 0.0, 1.0))) * c.liftUp));
      if (time >= c.fall) {
        W.lift = 0;
        puff(s.f, PuffKind::Wave, 26);
        if (pf.distance_to(s.f) < c.slam) hurt_pip(c.slamDmg);
        done();
      }
      break;
    case M::None: break;
  }
}

}  // namespace zint

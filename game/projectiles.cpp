// Yarn, needles and hairballs in flight: hits, piercing and bounces.
#include "engine/core/banned.h"
#include "game/game.h"
#include "game/sound.h"

namespace zint {

void Game::update_projectiles(double dt) {
  for (std::size_t k = 0; k < proj.size(); ++k) {
    Projectile& pr = *proj[k];
    pr.pos += pr.vel * dt;
    pr.t -= dt;
    const bool hair = pr.kind == ShotKind::Hair;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      Enemy& e = *enemies[i];
      if (e.dead || pr.hit.contains(e)) continue;
      if (e.pos.distance_to(pr.pos) >= e.r + 3) continue;
      // Recorded before the bounce search, which is given this set along with the range.
      pr.hit.insert(e);
      {
        const TallySource as(tally, shot_name(pr.kind));
        hurt(e, pr.dmg, pr.vel * 0.35);
      }
      // Other shots with hits = 2 end on their second hit. A hairball ends only below zero, so 2
      // allows two bounces and a third hit.
      pr.hits -= 1;
      if (!hair) {
        if (pr.hits <= 0) {
          pr.t = 0;
          break;
        }
        continue;
      }
      if (pr.hits < 0) {
        pr.t = 0;
        break;
      }
      const auto next = nearest(pr.pos, jr::as_num(tune("hair", "bounce_range"), 0.0), &pr.hit);
      if (!next) {
        pr.t = 0;
        break;
      }
      const Vec2 to = next->pos - pr.pos;
      // Turns the shot towards the next enemy while carrying over its speed. The break that
      // follows limits a hairball to one hit per update.
      pr.vel = to / len1(to) * pr.vel.length();
      Sound::play("yarn_bounce", {.db = -6, .gap = 0.08, .jitter = 0.1, .group = "hair"});
      break;
    }
  }
}

}  // namespace zint

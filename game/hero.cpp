// The hero's movement and its timers.
#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"

namespace zint {

void Game::move_hero(double dt) {
  Vec2 a = move_input();
  const double speed = jr::num(jr::object(*hero, "base_stats"), "move_speed", 60.0) *
                       (1.0 + bonus("move_speed_bonus")) * boss_fight().pip_slow();
  if (rooms()) {
    if (cat->hall || cat->angel.frozen() || cat->ending_on())
      a = {};
    else
      p.pos = cat->move_pip(p.pos, a * speed * dt);
  } else {
    p.pos += a * speed * dt;
  }
  if (!arena.empty()) {
    // The inner max keeps the upper bound from dropping below the lower one in an arena narrower
    // than 16, since std::clamp needs its bounds in order.
    p.pos.x = std::clamp(p.pos.x, arena.x + 8, std::max(arena.x + 8, arena.x + arena.w - 8));
    p.pos.y = std::clamp(p.pos.y, arena.y + 8, std::max(arena.y + 8, arena.y + arena.h - 12));
  }
  // The hall walk animates the hero itself.
  if (rooms() && cat->hall) return;
  const double l = a.length();
  p.moving = l > 0.05;
  // The 0.05 threshold keeps this division away from a zero length, and p.dir holds its last
  // heading while the hero stands.
  if (p.moving) p.dir = a / l;
  if (a.x < -0.1) p.face = -1;
  if (a.x > 0.1) p.face = 1;
  if (p.moving) {
    p.anim += dt;
    p.idle = 0;
  } else {
    p.anim = 0;
    p.idle += dt;
  }
}

void Game::update_hero_timers(double dt) {
  p.blink -= dt;
  // The timer runs on to 0.14 s below zero, then restarts at 2.5 to 4.5 s.
  if (p.blink < -0.14) p.blink = 2.5 + rng.range(0.0, 2.0);
  p.inv = std::max(0.0, p.inv - dt);
  const double regen = bonus("regen_per_second");
  if (regen > 0) p.hp = std::min(max_hp(), p.hp + regen * dt);
}

}  // namespace zint

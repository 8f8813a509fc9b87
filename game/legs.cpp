// The open-crypt mission: each leg hunts until enough foes have fallen, then
// the floor clears, an arena closes round the hero, a warning sounds and the
// leg's field boss fights; its fall opens the next leg after a pause.
#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "game/sound.h"

namespace zint {

namespace {
constexpr double TAU = 6.283185307179586;
}  // namespace

void Game::clear_floor() {
  for (const auto& e : enemies) {
    const Color col = e->death_color;
    for (int i = 0; i < 3; ++i)
      add_part(e->pos, Vec2::from_angle(rng.range(0.0, TAU)) * rng.range(10.0, 30.0), rng.range(0.3, 0.5), col);
    e->dead = true;
  }
  enemies.clear();
  const double side = std::clamp(jr::num(*stages_cfg, "arena_size", 1000.0), 1.0, 1e6);
  arena = Rect{p.pos.x - side / 2, p.pos.y - side / 2, side, side};
  arena_t = 0;
  Sound::music("");
  Sound::play("boss_appear", {.db = -3});
  Sound::stinger("stinger_boss_warning");
}

void Game::update_legs(double dt) {
  leg_t += dt;
  phase_t += dt;
  if (legs().empty()) {
    // A stage without legs is an endless hunt: no goal, no boss.
    log::warn_once("legs:" + stage.id, "data: stage \"{}\" has no legs; the hunt goes on without a boss",
                   stage.id);
    return;
  }
  const std::size_t i = static_cast<std::size_t>(std::clamp(leg, 0, static_cast<int>(legs().size()) - 1));
  const LegDef& l = legs()[i];
  if (phase == Phase::Hunt) {
    if (leg_kills < l.kills) return;
    phase = Phase::Warn;
    phase_t = 0;
    clear_floor();
  } else if (phase == Phase::Warn) {
    if (phase_t < jr::num(*stages_cfg, "boss_warning_seconds", 2.0)) return;
    // The field boss takes the arena; the leg waits in "boss" for its fall
    // (boss_defeat).
    bosses->call(l.boss).start({.health = stage.boss_health});
    Sound::play("cry_" + l.boss);
    Sound::duck(2.6);
    Sound::music("bgm_boss", 0.3);
    phase = Phase::Boss;
    phase_t = 0;
    tally.boss_in = elapsed;
    if (tally.first_boss_health < 0) tally.first_boss_health = max_hp() > 0 ? p.hp / max_hp() : 0.0;
  } else if (phase == Phase::Boss) {
    // The boss's death moves on (boss_defeat).
  } else if (phase == Phase::Down) {
    if (final_leg() || phase_t < jr::num(*stages_cfg, "boss_defeated_seconds", 2.2)) return;
    arena = Rect{};
    Sound::music("bgm_run");
    leg += 1;
    leg_kills = 0;
    leg_t = 0;
    phase = Phase::Hunt;
    phase_t = 0;
  }
}

}  // namespace zint

namespace zint {

bool Game::clear_boss_leg() {
  if (rooms() || phase != Phase::Boss) return false;
  for (const auto& e : enemies)
    if (e->boss && !e->dead) return false;
  Enemy stand_in;
  stand_in.pos = p.pos + Vec2{0, -40};
  boss_defeat(stand_in);
  return true;
}

}  // namespace zint

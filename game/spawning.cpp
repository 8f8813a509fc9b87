// Open-crypt foes streaming in around the hero, and the catch-up stream for a
// player who falls behind the leg's pace.
#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "game/game.h"
#include "game/sound.h"
#include "hud/hud.h"

namespace zint {

namespace {
constexpr double TAU = 6.283185307179586;
// Far more foes than any frame can hold would be a table fault, not a crowd.
constexpr int MAX_ALIVE_CAP = 5000;
}  // namespace

double Game::behind() const {
  if (phase != Phase::Hunt || leg < 0 || static_cast<std::size_t>(leg) >= legs().size()) return 0.0;
  const double goal = std::max(1, legs()[static_cast<std::size_t>(leg)].kills);
  const double per_kill = jr::num(jr::object(*stages_cfg, "catch_up"), "seconds_per_kill", 0.6);
  // No pace to keep (a non-positive time a kill) means nobody is behind.
  if (!(per_kill > 0)) return 0.0;
  const double expected = goal * std::min(1.0, leg_t / (goal * per_kill));
  return std::clamp((expected - leg_kills) / goal * 2.5, 0.0, 1.0);
}

std::shared_ptr<Enemy> Game::spawn_enemy(std::string_view type, std::optional<double> angle) {
  std::string kind(type);
  if (kind.empty()) {
    const double r = rng.uniform();
    kind = jr::str(*waves, "default_enemy", "mouse");
    for (const Json& m : jr::array(*waves, "mix"))
      if (elapsed > jr::num(m, "after", 1e300) && r < jr::num(m, "below", -1)) {
        kind = jr::str(m, "enemy_id", kind);
        break;
      }
  }
  const double a = angle ? *angle : rng.range(0.0, TAU);
  const Json& def = row(enemy_defs, kind);
  if (def.empty()) {
    log::warn_once("spawn:" + kind, "data: no foe \"{}\" in the enemies table; it cannot be spawned", kind);
    return nullptr;
  }
  const double d = view_size.length() / 2 + jr::num(*waves, "spawn_margin", 24.0);
  const double grow = 1 + elapsed / 60 * jr::num(*waves, "health_growth_per_minute", 0.4);
  const double weak = jr::num(jr::object(*stages_cfg, "catch_up"), "min_health", 0.6);
  const double b = behind();
  const double jitter = std::clamp(jr::num(*waves, "speed_jitter", 0.1), 0.0, 1.0);

  auto e = pools.enemies.make();
  e->type = kind;
  e->take_row(def);
  e->pos = p.pos + Vec2{std::cos(a), std::sin(a)} * d;
  e->hp = jr::num(def, "max_health", 10.0) * grow * (1 + (weak - 1) * b);
  e->spd = jr::num(def, "move_speed", 30.0) * rng.range(1 - jitter, 1 + jitter);
  e->dmg = jr::num(def, "contact_damage", 1.0);
  e->r = jr::num(def, "radius", 6.0);
  e->xp = jr::integer(def, "xp_value", 1);
  e->scale = jr::num(def, "scale", 1.0);
  e->phase = rng.range(0.0, TAU);
  enemies.push_back(e);
  return e;
}

std::shared_ptr<Enemy> Game::spawn_minion(std::string_view type, Vec2 at) {
  auto e = spawn_enemy(type, 0.0);
  if (e) e->pos = at;
  return e;
}

void Game::update_spawning(double dt) {
  const std::size_t cap =
      static_cast<std::size_t>(std::clamp(jr::integer(*waves, "max_alive", 350), 0, MAX_ALIVE_CAP));
  double rate = 0.0;
  if (!rooms() && phase == Phase::Hunt) {
    rate = jr::num(*waves, "spawns_per_second", 1.0) * (1 + elapsed * jr::num(*waves, "rate_growth", 0.035));
    const Json& lull = jr::object(*waves, "lull");
    if (leg > 0 && leg_t < jr::num(lull, "seconds", 0.0)) rate *= jr::num(lull, "rate", 1.0);
  }
  // A rate from data that is negative or not a number spawns nothing, and one
  // that is absurd cannot queue more than a crowd's worth in a frame.
  rate = std::clamp(std::isfinite(rate) ? rate : 0.0, 0.0, 1000.0);
  spawn_acc += dt * rate;
  while (spawn_acc >= 1) {
    spawn_acc -= 1;
    if (enemies.size() < cap) spawn_enemy();
  }
  if (rooms()) return;
  double extra = jr::num(jr::object(*stages_cfg, "catch_up"), "extra_per_second", 1.0) * behind();
  extra = std::clamp(std::isfinite(extra) ? extra : 0.0, 0.0, 1000.0);
  catch_acc += dt * extra;
  while (catch_acc >= 1) {
    catch_acc -= 1;
    if (enemies.size() < cap) spawn_enemy("mouse");
  }
  run_events();
}

void Game::run_events() {
  if (phase != Phase::Hunt) return;
  const Json& events = jr::object(*waves, "events");
  const Json& list = jr::array(events, "list");
  const double every = jr::num(events, "every_seconds", 75.0);
  // No positive spacing means no events (a spacing of 0 would fire every frame).
  if (!list.empty() && every > 0 && elapsed >= next_wave) {
    next_wave += every;
    const double lull = leg > 0 ? jr::num(jr::object(*waves, "lull"), "seconds", 0.0) : 0.0;
    if (leg_t >= lull) {
      const Json& ev = list[static_cast<std::size_t>(event_i) % list.size()];
      event_i += 1;
      // A crowd beyond any screen is a table fault; no cap applies otherwise.
      const int n = std::clamp(jr::integer(ev, "count", 12), 0, MAX_ALIVE_CAP);
      const std::string type = jr::str(ev, "enemy_id", "mouse");
      const bool ring = jr::str(ev, "kind", "ring") == "ring";
      const double spread = jr::num(ev, "spread", 3.141592653589793);
      const double from = ring ? 0.0 : rng.range(0.0, TAU);
      for (int i = 0; i < n; ++i) {
        const double a = ring ? i / static_cast<double>(n) * TAU
                              : from + (i / static_cast<double>(std::max(1, n - 1)) - 0.5) * 2 * spread;
        spawn_enemy(type, a);
      }
      hud->show_event(jr::str(ev, "title", ""));
      Sound::play("boss_appear", {.db = -10});
    }
  }

  const Json& elite = jr::object(*waves, "elite");
  if (elite.empty() || elite_leg == leg || leg < 0 || static_cast<std::size_t>(leg) >= legs().size()) return;
  // A share outside 0..1 (or not a number) would call the elite before the
  // leg or never; the product is a whole number within the leg's kills.
  const double share = std::clamp(jr::num(elite, "at_share", 0.5), 0.0, 1.0);
  const int due = jr::saturate_int(legs()[static_cast<std::size_t>(leg)].kills * share, 0);
  if (leg_kills < due) return;
  elite_leg = leg;
  auto e = spawn_enemy(jr::str(elite, "enemy_id", "brute"));
  if (!e) return;
  e->hp *= jr::num(elite, "health", 8.0);
  e->scale = jr::num(elite, "scale", 1.6);
  e->r *= e->scale;
  e->chest = true;
  hud->show_event("AN ELITE - IT CARRIES A CHEST");
}

}  // namespace zint

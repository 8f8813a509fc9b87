// Chests: one comes near the hero now and then, and one is opened by walking
// onto it; the reveal holds the run until its contents are applied.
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
const Color HEAL_GREEN{0x8f, 0xd1, 0x6f};
const Color MOON{0x8f, 0xd3, 0xc7};
// More coins from one chest than this is a table fault, not a treasure.
constexpr int MAX_CHEST_COINS = 500;

// A [lo, hi] pair of a table, in order; `lo`, `hi` when absent.
std::pair<double, double> span_of(const Json& t, std::string_view key, double lo, double hi) {
  const Json& a = jr::array(t, key);
  if (a.size() >= 2) {
    lo = jr::as_num(a[0], lo);
    hi = jr::as_num(a[1], hi);
  }
  if (hi < lo) std::swap(lo, hi);
  return {lo, hi};
}
}  // namespace

void Game::spawn_chest() {
  const bool rare = rng.uniform() < jr::num(*chest_cfg, "rare_chance", 0.2);
  // Counted, then the drawn one found again: no list is built for one pick.
  const Json& items = jr::array(*chest_cfg, "items");
  auto fits = [&](const Json& it) { return it.is_object() && (jr::text(it, "rarity", "common") == "rare") == rare; };
  const auto n = static_cast<std::int64_t>(std::count_if(items.begin(), items.end(), fits));
  if (n == 0) return;
  std::int64_t pick = rng.range_int(0, n - 1);
  const Json* row = nullptr;
  for (const Json& it : items)
    if (fits(it) && pick-- == 0) {
      row = &it;
      break;
    }
  auto c = pools.chests.make();
  c->rare = rare;
  c->item.read(*row);
  const auto [lo, hi] = span_of(*chest_cfg, "spawn_distance", 60, 110);
  c->pos = p.pos + Vec2::from_angle(rng.range(0.0, TAU)) * rng.range(lo, hi);
  c->phase = rng.range(0.0, TAU);
  chests.push_back(std::move(c));
}

void Game::update_chests(double dt) {
  chest_timer -= dt;
  if (chest_timer <= 0) {
    chest_timer = fresh_chest_interval();
    if (static_cast<int>(chests.size()) < jr::integer(*chest_cfg, "max_on_ground", 2)) spawn_chest();
  }
  const double far = 1.5 * std::max(view_size.x, view_size.y);
  pools.chests.drop_if(chests, [&](const Chest& c) { return c.pos.distance_to(p.pos) > far; });
  const double reach = jr::num(*chest_cfg, "pickup_radius", 9.0);
  for (auto it = chests.begin(); it != chests.end(); ++it) {
    if ((*it)->pos.distance_to(p.pos) >= reach) continue;
    opening = *it;
    chests.erase(it);
    chests_opened += 1;
    state = State::CHEST;
    joy.reset();
    Sound::play("chest_open");
    Sound::bed(true);
    hud->play_chest(opening->item, opening->rare, jr::num(*chest_cfg, "reveal_seconds", 1.8));
    return;
  }
}

void Game::finish_chest() {
  if (state != State::CHEST) return;
  const ChestItem item = opening ? opening->item : ChestItem{};
  if (item.effect == "heal") {
    p.hp = std::max(p.hp, std::min(max_hp(), p.hp + item.amount));
    add_num(p.pos + Vec2{0, -32}, item.amount, 0.8, HEAL_GREEN);
  } else if (item.effect == "paw_coins") {
    const int n = std::clamp(static_cast<int>(std::isfinite(item.amount) ? item.amount : 0), 0, MAX_CHEST_COINS);
    for (int i = 0; i < n; ++i) {
      auto w = pools.paws.make();
      w->pos = p.pos + Vec2::from_angle(rng.range(0.0, TAU)) * rng.range(14.0, 34.0);
      w->value = 1;
      w->phase = rng.range(0.0, 4.0);
      w->pull = true;
      paws.push_back(std::move(w));
    }
  } else if (item.effect == "magnet_all") {
    for (auto& c : coins) c->rush = item.speed;
    for (auto& w : paws) w->pull = true;
    add_ring(p.pos, 60, 0.5, MOON);
  }
  opening.reset();
  Sound::bed(false);
  state = State::PLAY;
  hud->show_play();
}

}  // namespace zint

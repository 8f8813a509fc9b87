// Gems, paw coins, boss loot and dropped chests.
#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/saturate.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "game/sound.h"

namespace zint {

namespace {
const Color GOLD_LIGHT{0xfd, 0xe6, 0x8a};
const Color GOLD{0xf4, 0xb6, 0x3a};
const Color HEAL{0x9f, 0xe0, 0xa0};
const Color MOON{0x8f, 0xd3, 0xc7};
constexpr double PICKUP = 8.0;
constexpr double PI = 3.141592653589793;
constexpr double TAU = 2 * PI;
}  // namespace

// Only marks the gem as taken, so the caller's index loop over coins stays valid and the got test
// there keeps it from paying twice. Its value goes in full to both xp and coin_total, each by a
// saturating add.
void Game::pick_up_gem(Coin& c) {
  c.got = true;
  Sound::gem();
  xp = add_sat(xp, c.value);
  coin_total = add_sat(coin_total, c.value);
  for (int i = 0; i < 3; ++i) {
    const Vec2 v{rng.range(-10.0, 10.0), rng.range(-30.0, -15.0)};
    add_part(c.pos, v, 0.25, GOLD_LIGHT);
  }
}

void Game::update_gems(double dt) {
  // The bonus scales the base radius: 30 with a bonus of 0.5 gives 45.
  const double magnet =
      jr::num(jr::object(*hero, "base_stats"), "pickup_radius", 30.0) * (1.0 + bonus("pickup_bonus"));
  // A gem inside the pickup reach is taken however small the magnet.
  const double reach = std::max(magnet, PICKUP);
  const double reach2 = reach * reach;
  for (std::size_t i = 0; i < coins.size(); ++i) {
    Coin& c = *coins[i];
    if (c.got) continue;
    c.hop = std::max(0.0, c.hop - dt);
    const Vec2 off = p.pos - c.pos;
    const double d2 = off.length_squared();
    // Most gems lie far off and still: no root for them.
    if (d2 >= reach2 && !c.pull && c.rush <= 0) continue;
    const double d = len1(off);
    // The pull latches: once inside the magnet, a gem keeps coming even if the hero outruns it.
    if (d < magnet) c.pull = true;
    // Rush wins over the pull, and its step is cut to the distance left, so a fast gem cannot fly
    // past the hero.
    if (c.rush > 0)
      c.pos += off / d * std::min(d, c.rush * dt);
    else if (c.pull)
      c.pos += off / d * (std::min(260.0, 90.0 + magnet / d * 60.0) * dt);
    // Tests the distance from before this frame's move, so a gem that arrives now is taken on the
    // next update.
    if (d < PICKUP) pick_up_gem(c);
  }
}

void Game::update_paws(double dt) {
  const double magnet = jr::num(*paw_cfg, "pickup_radius", 30.0) * (1.0 + bonus("pickup_bonus"));
  for (std::size_t i = 0; i < paws.size(); ++i) {
    Paw& w = *paws[i];
    if (w.got) continue;
    w.hop = std::max(0.0, w.hop - dt);
    const Vec2 off = p.pos - w.pos;
    const double d = len1(off);
    if (d < magnet) w.pull = true;
    // Speed rises as the paw nears: with a magnet of 30 it is 160 a second at distance 30 and 220
    // at 15, up to 280. A paw called from far away still moves at a little over 100.
    if (w.pull) w.pos += off / d * std::min(d, std::min(280.0, 100.0 + magnet / d * 60.0) * dt);
    if (d < PICKUP) {
      w.got = true;
      Sound::play("paw_coin", {.gap = 0.05});
      run_paws = add_sat(run_paws, w.value);
      add_num(p.pos + Vec2{0, -32}, w.value, 0.8, GOLD);
      for (int k = 0; k < 6; ++k) {
        const Vec2 dir = Vec2::from_angle(rng.range(0.0, TAU));
        add_part(w.pos, dir * rng.range(20.0, 50.0), 0.4, GOLD_LIGHT);
      }
    }
  }
}

// Throws a heart, a moonbell and n paws around the given point. A range of 0 to 0 still yields the
// first two.
void Game::boss_loot(Vec2 at, int lo, int hi) {
  drop_paws = 0;
  if (hi < lo) std::swap(lo, hi);
  // A loot range from data never throws more than a screenful.
  lo = std::clamp(lo, 0, 500);
  hi = std::clamp(hi, 0, 500);
  const int n = static_cast<int>(rng.range_int(lo, hi));
  for (int i = 0; i < n + 2; ++i) {
    auto d = pools.drops.make();
    d->kind = i == 0 ? DropKind::Heart : i == 1 ? DropKind::Moonbell : DropKind::Paw;
    d->from = at;
    d->pos = at;
    const double a = rng.range(0.0, TAU);
    const double r = 14 + rng.range(0.0, 34.0);
    // Landing spots form a flattened ring, 14 to 48 out and shifted 4 along y: an angle of 0 with
    // r = 20 lands at (+20, +4).
    d->land = at + Vec2{std::cos(a) * r, std::sin(a) * r * 0.7 + 4};
    d->up = 10 + rng.range(0.0, 14.0);
    // The earliest pull, 0.75, comes after the 0.45 of flight in update_drops, so every drop lands
    // first. The extra 0.45 makes the heart and moonbell leave at 1.2 or later.
    d->pull = 0.75 + rng.range(0.0, 0.5) + (i < 2 ? 0.45 : 0.0);
    drops.push_back(std::move(d));
  }
}

// Runs each drop on its own clock: flight, rest, then a pull of 0.32 that ends in collection
// whatever the distance. Nothing here skips a drop already got, so taken drops must be pruned
// before the next call or they would pay again.
void Game::update_drops(double dt) {
  for (std::size_t i = 0; i < drops.size(); ++i) {
    Drop& d = *drops[i];
    d.t += dt;
    const double fly = std::min(1.0, d.t / 0.45);
    const double ex = 1.0 - std::pow(1.0 - fly, 3);
    // Rebuilt from the end points each frame, so the pull below is a blend and does not pile up.
    // Halfway through the flight x has covered 0.875 of its way, y half, and the lift is at its
    // peak.
    d.pos = {d.from.x + (d.land.x - d.from.x) * ex,
             d.from.y + (d.land.y - d.from.y) * fly - std::sin(fly * PI) * d.up};
    if (d.t >= d.pull) {
      const double k = std::min(1.0, (d.t - d.pull) / 0.32);
      d.pos += (p.pos - d.pos) * (k * k);
    }
    if (d.t < d.pull + 0.32) continue;
    d.got = true;
    if (d.kind == DropKind::Paw) {
      run_paws = add_sat(run_paws, 1);
      drop_paws = add_sat(drop_paws, 1);
      Sound::play("paw_coin", {.db = -4, .gap = 0.06, .jitter = 0.06});
    } else if (d.kind == DropKind::Heart) {
      const double heal = jr::num(row(boss_defs, bosses->id()), "heal", 20.0);
      // With 90 of 100 hp a heal of 20 gains 10. The outer max keeps a hero already above the
      // maximum from losing hp.
      const double gained = std::max(0.0, std::min(max_hp(), p.hp + heal) - p.hp);
      p.hp += gained;
      add_num(p.pos + Vec2{-14, -24}, heal, 1.0, HEAL);
    } else if (d.kind == DropKind::Moonbell) {
      Sound::play("bell_ring");
      // Rush also gets far gems past the distance test in update_gems, which would otherwise skip
      // them.
      for (auto& c : coins) c->rush = 320;
      for (auto& w : paws) w->pull = true;
      add_ring(p.pos, 60, 0.5, MOON);
    }
    for (int k = 0; k < 3; ++k) {
      const Vec2 dir = Vec2::from_angle(rng.range(0.0, TAU));
      add_part(p.pos + Vec2{rng.range(-4.0, 4.0), -6}, dir * 30.0, 0.3, GOLD_LIGHT);
    }
  }
  // One number sums up the whole throw, shown when the last paw is in. Clearing the tally keeps it
  // from showing again next frame.
  if (drop_paws > 0) {
    // The drops taken this frame stay in the list until the frame's pruning.
    bool paw_flying = false;
    for (const auto& d : drops) paw_flying = paw_flying || (!d->got && d->kind == DropKind::Paw);
    if (!paw_flying) {
      add_num(p.pos + Vec2{10, -32}, drop_paws, 1.2, GOLD_LIGHT);
      drop_paws = 0;
    }
  }
}

// Draws from the rare items, or from all item objects if none is rare; with no items at all no
// chest appears. The chest itself is marked rare in either case.
void Game::drop_chest(Vec2 at) {
  const Json& items = jr::array(*chest_cfg, "items");
  std::vector<const Json*> pool;
  for (const Json& it : items)
    if (it.is_object() && jr::str(it, "rarity", "common") == "rare") pool.push_back(&it);
  if (pool.empty())
    for (const Json& it : items)
      if (it.is_object()) pool.push_back(&it);
  if (pool.empty()) return;
  auto c = std::make_shared<Chest>();
  c->rare = true;
  c->item = ChestItem::from_json(*pool[static_cast<std::size_t>(rng.range_int(0, static_cast<std::int64_t>(pool.size()) - 1))]);
  c->pos = at;
  c->phase = rng.range(0.0, TAU);
  chests.push_back(std::move(c));
}

}  // namespace zint

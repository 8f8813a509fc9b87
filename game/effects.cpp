// Rings, numbers and sparks: making them, ageing them, and the end-of-frame
// pruning of every list; the candle orbs' positions for drawing and light.
#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
constexpr double SWIPE_LIFE = 0.16;
constexpr double TAU = 6.283185307179586;
}  // namespace

void Game::add_ring(Vec2 at, double radius, double life, Color color) {
  auto r = pools.rings.make();
  r->pos = at;
  r->max_r = radius;
  r->life = life;
  r->color = color;
  rings.push_back(std::move(r));
}

void Game::add_num(Vec2 at, double value, double life, Color color) {
  auto n = pools.nums.make();
  n->pos = at;
  n->value = value;
  n->t = life;
  n->color = color;
  nums.push_back(std::move(n));
}

void Game::add_part(Vec2 at, Vec2 velocity, double life, Color color) {
  auto q = pools.parts.make();
  q->pos = at;
  q->vel = velocity;
  q->t = life;
  q->color = color;
  parts.push_back(std::move(q));
}

void Game::step_effects(double dt) {
  for (auto& r : rings) r->t += dt;
  for (auto& s : swipes) s->t += dt;
  for (auto& n : nums) {
    n->t -= dt;
    n->pos.y -= 18.0 * dt;
  }
  for (auto& q : parts) {
    q->t -= dt;
    q->pos += q->vel * dt;
    q->vel *= 0.9;  // once a frame, whatever the step
  }
}

void Game::prune_effects() {
  pools.rings.drop_if(rings, [](const Ring& r) { return r.t >= r.life; });
  pools.swipes.drop_if(swipes, [](const Swipe& s) { return s.t >= SWIPE_LIFE; });
  pools.nums.drop_if(nums, [](const Num& n) { return n.t <= 0; });
  pools.parts.drop_if(parts, [](const Particle& q) { return q.t <= 0; });
}

// The systems only mark what is spent (dead, got, done, run out); it leaves
// the lists here, once, after every step has run, so no step sees a list
// shrink under it. Each list keeps the order of what stays.
void Game::prune_lists() {
  const double keep = std::max(view_size.x, view_size.y) * jr::num(*waves, "despawn_distance_factor", 1.5);
  const double keep2 = keep * keep;
  const bool all_stay = rooms();
  pools.enemies.drop_if(enemies, [&](const Enemy& e) {
    if (e.dead) return true;
    if (e.boss || all_stay) return false;
    return e.pos.distance_squared_to(p.pos) >= keep2;
  });
  pools.coins.drop_if(coins, [](const Coin& c) { return c.got; });
  pools.paws.drop_if(paws, [](const Paw& w) { return w.got; });
  pools.drops.drop_if(drops, [](const Drop& d) { return d.got; });
  pools.proj.drop_if(proj, [](const Projectile& q) { return q.t <= 0; });
  pools.zaps.drop_if(zaps, [](const Zap& z) { return z.t <= 0; });
  pools.pouches.drop_if(pouches, [](const Pouch& pc) { return pc.done; });
  pools.clouds.drop_if(clouds, [](const Cloud& c) { return c.t <= 0; });
  pools.booms.drop_if(booms, [](const Boom& b) { return b.done; });
  pools.toys.drop_if(toys, [](const Toy& t) { return t.done; });
  pools.prints.drop_if(prints, [](const Print& pr) { return pr.t <= 0; });
  prune_effects();
}

void Game::place_orbs() {
  orbs.clear();
  if (pip_down() || (rooms() && cat->ending_on()) || eq_lv("candle") <= 0) return;
  const int n = std::clamp(jr::saturate_int(st("candle", "count"), 0), 0, 64);
  const double r = jr::as_num(tune("candle", "orbit_radius"), 0.0);
  for (int i = 0; i < n; ++i) orbs.push_back(p.pos + Vec2::from_angle(orb_ang + i * TAU / n) * r);
}

}  // namespace zint

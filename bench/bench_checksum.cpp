// The run's checksum on a heavy open-crypt state: 350 foes (each with its
// table row), 2,000 gems, 120 projectiles with hit sets, 300 particles and
// the effects. Replays take one every 120 frames; budget 0.5 ms, a frame's
// whole update, so a check never costs a visible frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"

using namespace zint;

namespace {

void fill_heavy(Game& g) {
  const Json& mouse = Game::row(g.enemy_defs, "mouse");
  for (int i = 0; i < 350; ++i) {
    auto e = std::make_shared<Enemy>();
    e->take_row(mouse);
    e->type = "mouse";
    e->pos = {i * 3.0, i * 1.5};
    e->hp = 10;
    g.enemies.push_back(std::move(e));
  }
  for (int i = 0; i < 2000; ++i) {
    auto c = std::make_shared<Coin>();
    c->pos = {i * 0.5, -i * 0.25};
    c->value = 1;
    g.coins.push_back(std::move(c));
  }
  for (int i = 0; i < 120; ++i) {
    auto p = std::make_shared<Projectile>();
    p->kind = ShotKind::Needle;
    for (int k = 0; k < 5; ++k) p->hit.insert(*g.enemies[(i * 7 + k) % g.enemies.size()]);
    g.proj.push_back(std::move(p));
  }
  for (int i = 0; i < 300; ++i) g.add_part({i * 1.0, 0}, {1, -1}, 0.4, Color{});
  for (int i = 0; i < 60; ++i) g.add_num({0, i * 1.0}, 12, 0.6, Color{});
  for (int i = 0; i < 40; ++i) g.add_ring({i * 2.0, 0}, 30, 0.3, Color{});
}

void BM_ChecksumHeavyState(benchmark::State& state) {
  log::set_min_level(log::Level::Error);
  SceneTree tree;
  Game* g = tree.root().add_child(std::make_unique<Game>(7));
  g->start_run();
  g->begin_run();
  fill_heavy(*g);
  for (auto _ : state) benchmark::DoNotOptimize(g->checksum());
  state.counters["budget_us"] = 500.0;
}

}  // namespace

BENCHMARK(BM_ChecksumHeavyState)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// The frame preparation of a crowded open-crypt frame: the props of the cells
// in view, the candle orbs and the light holes packed for the darkness, with
// 350 foes round the hero, 200 paw coins on the floor in view, the candle
// weapon at its top level and a few rings and prints. Also the wicks' step
// with the far-wick scan due every frame (it runs every 0.25 s in play).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/backends.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"

using namespace zint;

namespace {

constexpr int FOES = 350;
constexpr int PAWS = 200;

struct Crowd {
  audio::SilentBackend silent;
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;

  Crowd() {
    log::set_min_level(log::Level::Error);
    silent.start(audio::main_mixer());
    tree = std::make_unique<SceneTree>();
    tree->set_view_size({270, 585});
    game = tree->root().add_child(std::make_unique<Game>(11));
    game->hud->autostart = false;
    Game& g = *game;
    g.start_run();
    g.begin_run();
    g.equip["candle"] = g.max_weapon_level;
    g.p.pos = {1234.5, -987.5};
    for (int i = 0; i < FOES; ++i) {
      auto e = std::make_shared<Enemy>();
      e->take_row(Game::row(g.enemy_defs, "mouse"));
      e->type = "mouse";
      const double a = i * 2.399963, d = 20 + 6.0 * std::sqrt(static_cast<double>(i));
      e->pos = g.p.pos + Vec2{std::cos(a) * d, std::sin(a) * d};
      e->hp = 1e12;
      e->r = 6;
      g.enemies.push_back(std::move(e));
    }
    for (int i = 0; i < PAWS; ++i) {
      auto w = std::make_shared<Paw>();
      w->pos = g.p.pos + Vec2{static_cast<double>(i % 20) * 12 - 120, static_cast<double>(i / 20) * 24 - 120};
      g.paws.push_back(std::move(w));
    }
    for (int i = 0; i < 8; ++i) g.add_ring(g.p.pos + Vec2{i * 10.0, 0}, 30, 1.0, Color{255, 255, 255});
    for (int i = 0; i < 8; ++i) {
      auto pr = std::make_shared<Print>();
      pr->pos = g.p.pos + Vec2{0, i * 8.0};
      pr->t = pr->dur = 1;
      g.prints.push_back(std::move(pr));
    }
    g.prepare_frame();
  }
  ~Crowd() { silent.stop(); }
};

template <class F>
double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_FramePreparation(benchmark::State& state) {
  Crowd c;
  Game& g = *c.game;
  for (auto _ : state) {
    g.clock += 1.0 / 60;  // the candles flicker
    state.SetIterationTime(timed([&] { g.prepare_frame(); }));
  }
  state.counters["foes"] = static_cast<double>(g.enemies.size());
  state.counters["paws"] = static_cast<double>(g.paws.size());
  state.counters["props"] = static_cast<double>(g.props.size() + g.candles.size() + g.wicks.size());
  state.counters["holes"] = g.hole_count();
}

void BM_WicksWithFarScan(benchmark::State& state) {
  Crowd c;
  Game& g = *c.game;
  for (auto _ : state) {
    g._wick_scan = 0;  // the far scan every time
    state.SetIterationTime(timed([&] { g.update_wicks(1.0 / 60); }));
  }
  state.counters["far_wicks"] = static_cast<double>(g.far_wicks.size());
}

}  // namespace

BENCHMARK(BM_FramePreparation)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WicksWithFarScan)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

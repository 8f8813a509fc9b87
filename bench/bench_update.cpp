// One PLAY update of a heavy frame: 350 foes crowding the hero, all thirteen
// weapons at their top level, 3,000 gems on the ground. Budget 0.3 ms on one
// core, and no heap allocation per update once play has settled (counted by
// the replaced operator new of bench/alloc_count.cpp).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench/alloc_count.h"
#include "engine/audio/audio.h"
#include "engine/audio/backends.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"

using namespace zint;

namespace {

constexpr int FOES = 350;
constexpr int GEMS = 3000;

struct Heavy {
  audio::SilentBackend silent;
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  long long frame = 0;

  Heavy() {
    log::set_min_level(log::Level::Error);
    silent.start(audio::main_mixer());
    tree = std::make_unique<SceneTree>();
    game = tree->root().add_child(std::make_unique<Game>(11));
    game->hud->autostart = false;
    Game& g = *game;
    g.start_run();
    g.begin_run();
    // Every weapon at its top level: evolved where it can evolve.
    for (const auto& [id, row] : g.weapon_defs)
      g.equip[id] = jr::object(*row, "evolve").empty() ? g.max_weapon_level : g.max_weapon_level + 1;
    g.p.hp = 1e12;  // the crowd never kills the hero
    for (int i = 0; i < FOES; ++i) {
      auto e = std::make_shared<Enemy>();
      const char* type = i % 7 == 0 ? "wisp" : i % 11 == 0 ? "brute" : "mouse";
      e->type = type;
      e->take_row(Game::row(g.enemy_defs, type));
      const double a = i * 2.399963, d = 20 + 6.0 * std::sqrt(static_cast<double>(i));
      e->pos = {std::cos(a) * d, std::sin(a) * d};
      e->hp = 1e12;  // nothing dies, so the crowd stays the same size
      e->spd = jr::num(*e->def, "move_speed", 30);
      e->dmg = 1;
      e->r = jr::num(*e->def, "radius", 6);
      e->xp = 1;
      e->phase = a;
      g.enemies.push_back(std::move(e));
    }
    for (int i = 0; i < GEMS; ++i) {
      auto c = std::make_shared<Coin>();
      const double a = i * 2.399963, d = 120 + 0.25 * i;
      c->pos = {std::cos(a) * d, std::sin(a) * d};
      c->value = 1;
      g.coins.push_back(std::move(c));
    }
    g.xp = -1'000'000'000;  // no level-up opens while measuring
    // The crowd stays at its size: the crypt events' rings would add foes past
    // the cap every 75 s, growing the crowd and the gems their kills leave.
    (*g.waves)["events"] = Json::object();
  }
  ~Heavy() { silent.stop(); }

  // The hero walks a small square, so the prints fall and the crowd follows.
  // Seconds the game's frame took.
  double step(bool measuring = false) {
    static const Key keys[] = {Key::D, Key::S, Key::A, Key::W};
    InputEvent ev[2];
    std::size_t n = 0;
    if (frame % 40 == 0) {
      if (frame > 0) ev[n++] = InputEvent::key_up(keys[(frame / 40 - 1) % 4]);
      ev[n++] = InputEvent::key_down(keys[(frame / 40) % 4]);
    }
    bench::measuring = measuring;
    const auto t0 = std::chrono::steady_clock::now();
    tree->frame(1.0 / 60.0, std::span<const InputEvent>(ev, n));
    const auto t1 = std::chrono::steady_clock::now();
    bench::measuring = false;
    silent.advance(1.0 / 60.0);  // the mixer's own work is not the update's
    ++frame;
    return std::chrono::duration<double>(t1 - t0).count();
  }
};

void BM_HeavyPlayUpdate(benchmark::State& state) {
  Heavy h;
  for (int i = 0; i < 3000; ++i) h.step();  // settle: pools and lists reach their working sizes
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long long before = bench::allocs.load();
    const double seconds = h.step(true);
    allocs += bench::allocs.load() - before;
    state.SetIterationTime(seconds);
    ++frames;
  }
  if (h.game->state != Game::State::PLAY) state.SkipWithError("the run left PLAY");
  state.counters["budget_us"] = 300.0;
  state.counters["foes"] = static_cast<double>(h.game->enemies.size());
  state.counters["gems"] = static_cast<double>(h.game->coins.size());
  state.counters["allocs_per_update"] = frames ? static_cast<double>(allocs) / frames : 0.0;
}

}  // namespace

BENCHMARK(BM_HeavyPlayUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

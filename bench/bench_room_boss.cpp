// The heaviest room boss frame: the mourner with its copies and the
// half-health one, four tear lines waiting to fall and forty bolts in the air
// (homing orbs and notes, kept at forty), at a hero that never falls. One
// PLAY update, and one drawing of the whole frame at 270 x 585.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/audio/audio.h"
#include "engine/audio/backends.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"

using namespace zint;

namespace {

struct MournerRoom {
  audio::SilentBackend silent;
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  Image view{270, 585};
  Canvas canvas{view};

  MournerRoom() {
    log::set_min_level(log::Level::Error);
    env::set_override("ZINT_STAGE", "catacombs");
    env::set_override("ZINT_ROOM", "50");
    silent.start(audio::main_mixer());
    tree = std::make_unique<SceneTree>();
    tree->set_view_size({270, 585});
    game = tree->root().add_child(std::make_unique<Game>(11));
    game->hud->autostart = false;
    game->start_run();
    game->begin_run();
    game->p.hp = 1e12;
    game->xp = -1'000'000'000;
    for (int i = 0; i < 90; ++i) step();  // awake, the copies made
    Boss& b = game->cat->boss;
    b.main->hp = b.main->cs.max * 0.45;  // the half-health copy joins
    step();
    b.main->hp = 1e12;
    b.main->cs.max = 2e12;
  }
  ~MournerRoom() {
    silent.stop();
    env::clear_overrides();
  }
  // Four fresh tear lines and forty bolts before each measured frame.
  void load() {
    Boss& b = game->cat->boss;
    const Catacombs& c = *game->cat;
    const Vec2 pf = game->p.pos + Catacombs::FEET;
    while (b.tears.size() < 4)
      b.tears.push_back({pf.x - 60 + 40.0 * static_cast<double>(b.tears.size()), pf.y - 120, pf.y + 120, c.t, c.t + 5, false});
    for (std::size_t i = b.bolts.size(); i < 40; ++i) {
      Boss::Bolt bolt;
      bolt.p = c.origin + Vec2{40 + static_cast<double>(i % 10) * 18, 110 + static_cast<double>(i / 10) * 30};
      bolt.v = Vec2{30, 10};
      bolt.t = c.t;
      bolt.kind = i % 2 ? Boss::BoltKind::Orb : Boss::BoltKind::Note;
      bolt.wave = i % 4 == 0;
      b.bolts.push_back(bolt);
    }
    game->p.inv = 1e9;
  }
  double step() {
    const auto t0 = std::chrono::steady_clock::now();
    tree->frame(1.0 / 60.0, {});
    const auto t1 = std::chrono::steady_clock::now();
    silent.advance(1.0 / 60.0);
    return std::chrono::duration<double>(t1 - t0).count();
  }
};

void BM_RoomBossUpdate(benchmark::State& state) {
  MournerRoom r;
  for (auto _ : state) {
    r.load();
    state.SetIterationTime(r.step());
  }
  const Boss& b = r.game->cat->boss;
  if (r.game->state != Game::State::PLAY) state.SkipWithError("the run left PLAY");
  state.counters["ghosts"] = static_cast<double>(std::get<Boss::MournerFight>(b.C).ghosts.size());
  state.counters["bolts"] = static_cast<double>(b.bolts.size());
  state.counters["tear_lines"] = static_cast<double>(b.tears.size());
}

void BM_RoomBossDraw(benchmark::State& state) {
  MournerRoom r;
  r.load();
  r.tree->draw(r.canvas);  // the first draw bakes the room and loads the sheets
  for (auto _ : state) {
    r.view.fill(0xFF000000u);
    r.tree->draw(r.canvas);
    benchmark::DoNotOptimize(r.view.data());
  }
  state.counters["bolts"] = static_cast<double>(r.game->cat->boss.bolts.size());
}

}  // namespace

BENCHMARK(BM_RoomBossUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomBossDraw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

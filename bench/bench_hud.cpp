// The interface's share of a play frame at 270 x 585: the UI layer's frame
// step (clocks, layout, the pointers' choice) and its drawing (HUD, mission
// overlay, pointers), with the star list, an event banner, three pointers
// and full slots on show. Budget: a small part of the 1.5 ms draw.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"

using namespace zint;

namespace {

struct Scene {
  Scene() {
    log::set_min_level(log::Level::Error);
    tree.set_view_size({270, 585});
    game = tree.root().add_child(std::make_unique<Game>(1));
    game->start_run();
    tree.frame(1.0 / 60, {});
    game->hud->briefing_start();
    for (int i = 0; i < 70; ++i) tree.frame(1.0 / 60, {});
    for (const char* w : {"bell", "yarn", "claw", "laser", "boom", "toy"}) game->equip[w] = 3;
    for (const char* p : {"fur", "whisk", "nap", "zoom", "life", "reflex"}) game->passives[p] = 2;
    game->hud->render_slots();
    for (int i = 0; i < 40; ++i) {
      auto c = std::make_shared<Paw>();
      c->pos = game->p.pos + Vec2{-300.0 + 15 * i, -500.0 + 9 * i};
      game->paws.push_back(c);
    }
    auto ch = std::make_shared<Chest>();
    ch->pos = game->p.pos + Vec2{400, 300};
    game->chests.push_back(ch);
    game->hud->star_earned(0);
    game->hud->show_event("A HORDE RISES");
    game->kills = 120;
    game->xp = 3;
    img.resize(270, 585);
  }
  SceneTree tree;
  Game* game = nullptr;
  Image img;
};

void BM_HudFrameStep(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.game->hud->process(1.0 / 60);
    for (const auto& n : s.game->hud->root()->children()) n->process(1.0 / 60);
  }
}

void BM_HudDraw(benchmark::State& state) {
  Scene s;
  Canvas c(s.img);
  for (auto _ : state) {
    s.game->hud->root()->draw(c);
    benchmark::DoNotOptimize(s.img.data());
  }
  state.counters["budget_us"] = 1500;
}

void BM_HudDrawBossFight(benchmark::State& state) {
  Scene s;
  s.game->phase = Phase::Warn;
  for (int i = 0; i < 40; ++i) s.tree.frame(1.0 / 60, {});
  Canvas c(s.img);
  for (auto _ : state) {
    s.game->hud->root()->draw(c);
    benchmark::DoNotOptimize(s.img.data());
  }
}

// The open briefing scroll over its veil, every section and both buttons on.
void BM_BriefingDraw(benchmark::State& state) {
  log::set_min_level(log::Level::Error);
  SceneTree tree;
  tree.set_view_size({270, 585});
  Game* game = tree.root().add_child(std::make_unique<Game>(1));
  game->start_run();
  for (int i = 0; i < 100; ++i) tree.frame(1.0 / 60, {});
  Image img(270, 585);
  Canvas c(img);
  for (auto _ : state) {
    game->hud->root()->draw(c);
    benchmark::DoNotOptimize(img.data());
  }
}

// The results of a won run once its timeline has settled.
void BM_ResultsDraw(benchmark::State& state) {
  Scene s;
  s.game->game_over(true);
  for (int i = 0; i < 180; ++i) s.tree.frame(1.0 / 60, {});
  Canvas c(s.img);
  for (auto _ : state) {
    s.game->hud->root()->draw(c);
    benchmark::DoNotOptimize(s.img.data());
  }
}

}  // namespace

BENCHMARK(BM_BriefingDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResultsDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudFrameStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudDrawBossFight)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

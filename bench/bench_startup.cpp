// Start-up to the first drawn frame, in process: the tree, the screen host
// (progression table, view, fit), the game's whole start-up (tables, save,
// components, layers), one frame and one draw into the view. Budget 150 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/backends.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "screen/pixel_screen.h"

using namespace zint;

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
  log::set_min_level(log::Level::Error);
  audio::SilentBackend silent;
  silent.start(audio::main_mixer());
  for (auto _ : state) {
    auto tree = std::make_unique<SceneTree>();
    auto* screen = tree->root().add_child(std::make_unique<PixelScreen>(Vec2{360, 780}, 1));
    tree->frame(1.0 / 60.0, {});
    silent.advance(1.0 / 60.0);
    screen->render();
    benchmark::DoNotOptimize(screen->view_image().data());
    state.PauseTiming();
    tree.reset();  // tearing down is not start-up
    state.ResumeTiming();
  }
  silent.stop();
  state.counters["budget_ms"] = 150.0;
}

}  // namespace

BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

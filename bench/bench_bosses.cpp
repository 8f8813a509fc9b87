// A field boss frame at its heaviest (bench/boss_frame.h), one core: each
// boss in the attack that draws or checks the most. `boss_ms` is the boss's
// own update and its three drawing layers; `frame_ms` the whole frame drawn
// (world, darkness, glow, top layer, HUD) plus the boss's update; `game_ms`
// the whole game's step (the 350 foes, weapons, pickups and the boss) plus
// the whole frame drawn. The time column is the boss part and the frame
// together, against the worst boss frame's budget of 0.8 ms.
//
// With ZINT_BOSS_FRAMES=DIR set, each case's frame is also written to
// DIR/boss_<case>.png, to look at.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/boss_frame.h"
#include "engine/core/env.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"

using namespace zint;

namespace {

void BM_BossFrame(benchmark::State& state) {
  const bench::BossCase& c = bench::boss_cases()[static_cast<std::size_t>(state.range(0))];
  bench::BossFrame f(c);
  Canvas canvas(f.view);
  f.tree->draw(canvas);  // first draw makes the dithered discs
  double boss_s = 0, frame_s = 0, game_s = 0;
  long n = 0;
  for (auto _ : state) {
    f.restore();
    f.view.fill(0xFF000000u);
    const auto t0 = std::chrono::steady_clock::now();
    f.boss_part(canvas);
    const auto t1 = std::chrono::steady_clock::now();
    f.restore();
    f.view.fill(0xFF000000u);
    const auto t2 = std::chrono::steady_clock::now();
    f.boss_frame(canvas);
    const auto t3 = std::chrono::steady_clock::now();
    f.restore();
    const auto t4 = std::chrono::steady_clock::now();
    f.tree->frame(bench::BossFrame::DT, {});
    f.tree->draw(canvas);
    const auto t5 = std::chrono::steady_clock::now();
    game_s += std::chrono::duration<double>(t5 - t4).count();
    boss_s += std::chrono::duration<double>(t1 - t0).count();
    frame_s += std::chrono::duration<double>(t3 - t2).count();
    ++n;
    state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    benchmark::DoNotOptimize(f.view.data());
  }
  state.SetLabel(c.name);
  state.counters["boss_ms"] = n ? boss_s / n * 1000 : 0;
  state.counters["frame_ms"] = n ? frame_s / n * 1000 : 0;
  state.counters["game_ms"] = n ? game_s / n * 1000 : 0;
  state.counters["budget_ms"] = 0.8;
  state.counters["foes"] = static_cast<double>(f.game->enemies.size());
  if (auto dir = env::get("ZINT_BOSS_FRAMES")) {
    std::filesystem::create_directories(*dir);
    f.restore();
    f.tree->draw(canvas);
    save_png(f.view, std::filesystem::path(*dir) / (std::string("boss_") + c.name + ".png"));
  }
}

}  // namespace

BENCHMARK(BM_BossFrame)
    ->DenseRange(0, static_cast<int>(bench::boss_cases().size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Drawing the heavy crypt frame (bench/heavy_frame.h: view 270 x 585, 350 foes,
// 13 weapons, 128 light holes, 3,000 gems), one core. Budget 0.7 ms for the
// whole draw (a phone's browser must hold it with room to spare), 0.25 ms
// for the light pass with 128 holes. `allocs` counts heap allocations per
// drawn frame (target 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/heavy_frame.h"
#include "engine/core/rng.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/gfx/light_pass.h"

// Heap allocations made by this thread while `t_counting` is set, so a
// frame's count can be read without the benchmark library's own.
namespace {
std::atomic<long> g_allocs{0};
thread_local bool t_counting = false;
}  // namespace
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void* operator new(std::size_t n) {
  if (t_counting) g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace zint;

namespace {

using bench::VIEW_H;
using bench::VIEW_W;

void BM_DrawHeavyFrame(benchmark::State& state) {
  bench::HeavyFrame h;
  Canvas canvas(h.view);
  h.tree->draw(canvas);  // first draw makes the dithered discs
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    h.view.fill(0xFF000000u);
    const long before = g_allocs.load(std::memory_order_relaxed);
    t_counting = true;
    h.tree->draw(canvas);
    t_counting = false;
    allocs += g_allocs.load(std::memory_order_relaxed) - before;
    ++frames;
    benchmark::DoNotOptimize(h.view.data());
  }
  state.counters["budget_ms"] = 0.7;
  state.counters["allocs"] = frames ? static_cast<double>(allocs) / frames : 0;
  state.counters["holes"] = h.game->hole_count();
  state.counters["foes"] = static_cast<double>(h.game->enemies.size());
  state.counters["gems"] = static_cast<double>(h.game->coins.size());
  state.counters["play"] = h.game->state == Game::State::PLAY;
}

void BM_LightPass128(benchmark::State& state) {
  Image view(VIEW_W, VIEW_H);
  view.fill(Color{60, 50, 70});
  Canvas canvas(view);
  std::vector<LightPass::Hole> holes;
  if (state.range(0) > 0) holes.push_back({VIEW_W / 2.0f, VIEW_H / 2.0f, 0.55f * VIEW_H, 1.0f});
  Rng r(7);
  const int count = static_cast<int>(state.range(0));
  for (int i = 1; i < count; ++i)
    holes.push_back({static_cast<float>(r.range(0, VIEW_W)), static_cast<float>(r.range(0, VIEW_H)),
                     static_cast<float>(r.range(10, 40)), static_cast<float>(r.range(0.3, 0.9))});
  LightPass pass;
  pass.apply(canvas, holes, Color{9, 5, 15, 204});
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long before = g_allocs.load(std::memory_order_relaxed);
    t_counting = true;
    pass.apply(canvas, holes, Color{9, 5, 15, 204});
    t_counting = false;
    allocs += g_allocs.load(std::memory_order_relaxed) - before;
    ++frames;
    benchmark::DoNotOptimize(view.data());
  }
  state.counters["budget_ms"] = 0.25;
  state.counters["allocs"] = frames ? static_cast<double>(allocs) / frames : 0;
}

}  // namespace

BENCHMARK(BM_DrawHeavyFrame)->Unit(benchmark::kMillisecond);
// 0: the darkening alone; 1: the hero's light; 128: the hero and 127 small lights.
BENCHMARK(BM_LightPass128)->Arg(0)->Arg(1)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

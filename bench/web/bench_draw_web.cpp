// The heavy crypt frame of bench_draw, drawn in the browser. main() builds
// the scene and draws it for a few seconds to warm up, then leaves the page
// ready (window.zintBenchReady, with the grain of the page's clock). The
// runner, bench/web/run.mjs, then asks for slices of timed frames
// (zint_bench_heavy) between its native runs, so that a change in the
// machine's load falls on both sides alike, and last for the boss frames of
// bench_bosses (zint_bench_bosses), timed as natively: the boss part and the
// whole frame. Each answer is left in window.zintBenchSlice or
// window.zintBenchBosses.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/boss_frame.h"
#include "bench/heavy_frame.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"

namespace {

constexpr int WARM_UP = 20;
constexpr double WARM_UP_MS = 3000;
// Untimed frames at the head of each slice. The runner's native slice has just
// had the core and its caches; natively, google benchmark reports only its
// last batch of frames, after the shorter batches it sized it with, so its
// frames are warm too.
constexpr int SLICE_WARM_UP = 10;
constexpr int BOSS_WARM_UP = 5;
constexpr int BOSS_FRAMES = 100;

// The scene stays between the runner's calls.
struct Heavy {
  zint::bench::HeavyFrame h;
  zint::Canvas canvas{h.view};
  // As natively: each frame clears the view, then draws the whole tree.
  void draw() {
    h.view.fill(0xFF000000u);
    h.tree->draw(canvas);
  }
};
std::unique_ptr<Heavy> g_heavy;

// Each frame is read on its own, so the clock must be fine: served
// cross-origin isolated, the page's clock has a grain of a few microseconds,
// else 0.1 ms, in which a median says little (run.mjs refuses that).
template <typename F>
std::vector<double> time_frames(int frames, F&& frame) {
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(std::max(frames, 0)));
  for (int i = 0; i < frames; ++i) ms.push_back(frame());
  return ms;
}

}  // namespace

// The smallest step of the page's clock, in ms: the finest a frame's time can read.
EM_JS(double, zint_bench_clock_grain, (), {
  var grain = Infinity;
  for (var i = 0; i < 50; ++i) {
    var t0 = performance.now(), t1;
    while ((t1 = performance.now()) == t0) {
    }
    grain = Math.min(grain, t1 - t0);
  }
  return grain;
});

EM_JS(void, zint_bench_ready, (double grain, int foes, int holes, int gems, int play), {
  globalThis.zintBenchReady = {
    isolated : globalThis.crossOriginIsolated === true,
    grain : grain,
    foes : foes,
    holes : holes,
    gems : gems,
    play : play !== 0
  };
  var status = document.getElementById('status');
  if (status)
    status.textContent = '[bench] ready: ' + foes + ' foes, ' + holes + ' holes, ' + gems + ' gems; clock grain ' +
                         (grain * 1000).toFixed(1) + ' us' +
                         (globalThis.crossOriginIsolated ? "" : ", not cross-origin isolated");
});

// Each frame's ms, and the span from the first frame's start to the last's end.
EM_JS(void, zint_bench_slice, (const double* ms, int n, double span), {
  globalThis.zintBenchSlice = {frames : Array.from(HEAPF64.subarray(ms >> 3, (ms >> 3) + n)), span : span};
});

EM_JS(void, zint_bench_boss, (const char* name, const double* ms, int n), {
  globalThis.zintBenchBosses.push(
      {name : UTF8ToString(name), frames : Array.from(HEAPF64.subarray(ms >> 3, (ms >> 3) + n))});
});

EM_JS(void, zint_bench_bosses_begin, (), { globalThis.zintBenchBosses = []; });

// `frames` timed heavy frames, back to back, after a few untimed ones.
extern "C" EMSCRIPTEN_KEEPALIVE void zint_bench_heavy(int frames) {
  if (!g_heavy) return;
  for (int i = 0; i < SLICE_WARM_UP; ++i) g_heavy->draw();
  const double start = emscripten_get_now();
  const std::vector<double> ms = time_frames(frames, [] {
    const double t0 = emscripten_get_now();
    g_heavy->draw();
    return emscripten_get_now() - t0;
  });
  zint_bench_slice(ms.data(), static_cast<int>(ms.size()), emscripten_get_now() - start);
}

// Every boss case of bench_bosses, BOSS_FRAMES timed frames each.
extern "C" EMSCRIPTEN_KEEPALIVE void zint_bench_bosses() {
  using namespace zint;
  zint_bench_bosses_begin();
  for (const bench::BossCase& c : bench::boss_cases()) {
    bench::BossFrame f(c);
    Canvas boss_canvas(f.view);
    // As bench_bosses: the boss part, then the whole frame, each from the saved fight.
    auto frame = [&] {
      f.restore();
      f.view.fill(0xFF000000u);
      const double t0 = emscripten_get_now();
      f.boss_part(boss_canvas);
      f.restore();
      f.view.fill(0xFF000000u);
      f.boss_frame(boss_canvas);
      return emscripten_get_now() - t0;
    };
    for (int i = 0; i < BOSS_WARM_UP; ++i) frame();
    const std::vector<double> ms = time_frames(BOSS_FRAMES, frame);
    zint_bench_boss(c.name, ms.data(), static_cast<int>(ms.size()));
  }
}

int main() {
  using namespace zint;
  // Preloaded by the page from the game's own zint.data.
  io::set_package_dir("/package");
  const double grain = zint_bench_clock_grain();
  g_heavy = std::make_unique<Heavy>();
  // The first draw also makes the dithered discs. The page starts on the
  // browser's quick first compile and moves to its optimised code while it
  // runs: warm up long enough that the timed frames are the game's steady ones.
  const double warm_until = emscripten_get_now() + WARM_UP_MS;
  for (int i = 0; i < WARM_UP || emscripten_get_now() < warm_until; ++i) g_heavy->draw();
  const Game& game = *g_heavy->h.game;
  zint_bench_ready(grain, static_cast<int>(game.enemies.size()), game.hole_count(),
                   static_cast<int>(game.coins.size()), game.state == Game::State::PLAY);
  return 0;
}

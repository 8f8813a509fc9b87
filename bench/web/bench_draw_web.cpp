// The heavy crypt frame of bench_draw, drawn in the browser: the scene is
// built, drawn a few times to warm up, then each of FRAMES draws is timed
// with emscripten_get_now. Then each boss frame of bench_bosses, timed as
// natively (the boss part and the whole frame). The median and mean ms per
// frame go to the console and to window.zintBench, where bench/web/run.mjs
// reads them.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "bench/boss_frame.h"
#include "bench/heavy_frame.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"

namespace {

constexpr int WARM_UP = 20;
constexpr double WARM_UP_MS = 3000;
constexpr int FRAMES = 300;
constexpr int BOSS_WARM_UP = 5;
constexpr int BOSS_FRAMES = 100;

// The median of the frames and their mean. The page's clock is coarse (0.1
// ms in a page that is not cross-origin isolated): the mean of many frames
// evens that out.
struct Timing {
  double median, mean, fastest, slowest;
};

template <typename F>
Timing time_frames(int frames, F&& frame) {
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(frames));
  double span = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = frame();
    span += t;
    ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());
  const auto half = static_cast<std::size_t>(frames / 2);
  return {(ms[half - 1] + ms[half]) / 2, span / frames, ms.front(), ms.back()};
}

}  // namespace

// One boss case, kept until the report.
EM_JS(void, zint_bench_boss, (const char* name, double median, double mean), {
  var list = globalThis.zintBenchBosses || (globalThis.zintBenchBosses = []);
  list.push({name : UTF8ToString(name), median : median, mean : mean});
  console.log('[bench] boss frame ' + UTF8ToString(name) + ': median ' + median.toFixed(3) + ' ms, mean ' +
              mean.toFixed(3) + ' ms');
});

EM_JS(void, zint_bench_report,
      (double median, double mean, double fastest, double slowest, int frames, int foes, int holes, int gems,
       int play),
      {
        var r = {
          median : median,
          mean : mean,
          fastest : fastest,
          slowest : slowest,
          frames : frames,
          foes : foes,
          holes : holes,
          gems : gems,
          play : play !== 0,
          bosses : globalThis.zintBenchBosses || []
        };
        var line = '[bench] heavy frame: median ' + median.toFixed(3) + ' ms, mean ' + mean.toFixed(3) + ' ms over ' +
                   frames + ' frames (' + foes + ' foes, ' + holes + ' holes, ' + gems + ' gems)';
        console.log(line);
        var status = document.getElementById('status');
        if (status) status.textContent = line;
        globalThis.zintBench = r;
      });

int main() {
  using namespace zint;
  // Preloaded by the page from the game's own zint.data.
  io::set_package_dir("/package");
  bench::HeavyFrame h;
  Canvas canvas(h.view);
  // As natively: each frame clears the view, then draws the whole tree.
  auto draw = [&] {
    h.view.fill(0xFF000000u);
    h.tree->draw(canvas);
  };
  // The first draw also makes the dithered discs. The page starts on the
  // browser's quick first compile and moves to its optimised code while it
  // runs: warm up long enough that the timed frames are the game's steady ones.
  const double warm_until = emscripten_get_now() + WARM_UP_MS;
  for (int i = 0; i < WARM_UP || emscripten_get_now() < warm_until; ++i) draw();
  const double start = emscripten_get_now();
  Timing heavy = time_frames(FRAMES, [&] {
    const double t0 = emscripten_get_now();
    draw();
    return emscripten_get_now() - t0;
  });
  heavy.mean = (emscripten_get_now() - start) / FRAMES;  // nothing but drawing between the frames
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
    const Timing t = time_frames(BOSS_FRAMES, frame);
    zint_bench_boss(c.name, t.median, t.mean);
  }
  zint_bench_report(heavy.median, heavy.mean, heavy.fastest, heavy.slowest, FRAMES,
                    static_cast<int>(h.game->enemies.size()), h.game->hole_count(),
                    static_cast<int>(h.game->coins.size()), h.game->state == Game::State::PLAY);
  return 0;
}

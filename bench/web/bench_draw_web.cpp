// The heavy crypt frame of bench_draw, drawn in the browser: the scene is
// built, drawn a few times to warm up, then each of FRAMES draws is timed
// with emscripten_get_now. The median and mean ms per frame go to the console
// and to window.zintBench, where bench/web/run.mjs reads them.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "bench/heavy_frame.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"

namespace {

constexpr int WARM_UP = 20;
constexpr int FRAMES = 300;

}  // namespace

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
          play : play !== 0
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
  for (int i = 0; i < WARM_UP; ++i) draw();  // the first also makes the dithered discs
  std::vector<double> ms;
  ms.reserve(FRAMES);
  const double start = emscripten_get_now();
  for (int i = 0; i < FRAMES; ++i) {
    const double t0 = emscripten_get_now();
    draw();
    ms.push_back(emscripten_get_now() - t0);
  }
  // The mean over the whole span: the page's clock is coarse (0.1 ms in a
  // page that is not cross-origin isolated), the span is long.
  const double mean = (emscripten_get_now() - start) / FRAMES;
  std::sort(ms.begin(), ms.end());
  const double median = (ms[FRAMES / 2 - 1] + ms[FRAMES / 2]) / 2;
  zint_bench_report(median, mean, ms.front(), ms.back(), FRAMES, static_cast<int>(h.game->enemies.size()),
                    h.game->hole_count(), static_cast<int>(h.game->coins.size()),
                    h.game->state == Game::State::PLAY);
  return 0;
}

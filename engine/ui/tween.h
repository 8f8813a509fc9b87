#pragma once
// Easings and a small timeline: steps that ease a value over a span of time
// and callbacks at set times, on parallel tracks that a clock drives.
#include <functional>
#include <vector>

namespace zint {

// k held to 0..1; a value that is not a number counts as 0.
double clamp01(double k);

namespace ease {
double linear(double k);
double out_cubic(double k);     // 1 - (1 - k)^3
double in_out_cubic(double k);  // 4k^3, then 1 - (2 - 2k)^3 / 2
double in_quad(double k);       // k^2
// Back easings overshoot (out) or pull back first (in) by `s` (1.70158: about 10 %).
double back_out(double k, double s = 1.70158);
double back_in(double k, double s = 1.70158);
}  // namespace ease

using Easing = double (*)(double);

class Timeline {
 public:
  // Runs fn(eased k) every step while the clock is inside [start, start + length),
  // and once more with k = 1 when the clock passes its end. Steps overlap freely.
  Timeline& tween(double start, double length, std::function<void(double)> fn, Easing e = ease::linear);
  // Runs fn once when the clock reaches `at`.
  Timeline& call(double at, std::function<void()> fn);

  void clear();
  void play();  // the clock starts at 0 (step 0 runs what starts at 0)
  void stop();  // halts where it is; nothing more runs
  bool running() const { return _running; }
  double time() const { return _t; }
  double length() const;

  // Advances the clock by dt (negative counts as 0) and runs what is due.
  void step(double dt);

 private:
  struct Item {
    double start = 0, length = 0;
    std::function<void(double)> fn;
    std::function<void()> call;
    Easing ease = ease::linear;
    bool done = false;
  };
  std::vector<Item> _items;
  double _t = 0;
  bool _running = false;
};

}  // namespace zint

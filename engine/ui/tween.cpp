/*
 * Shapes progress values with easing curves and runs timed callbacks from one clock. play()
 * rewinds the clock and re-arms the items; each step() then moves it on, runs what is due and
 * stops once all items are done. Items due in the same step run in the order they were added, not
 * by start time.
 */
#include "engine/ui/tween.h"

#include <algorithm>
#include <cmath>

namespace zint {

// Infinity counts as 0 too, even the positive one.
double clamp01(double k) { return std::isfinite(k) ? std::clamp(k, 0.0, 1.0) : 0.0; }

namespace ease {

double linear(double k) { return clamp01(k); }
double out_cubic(double k) {
  const double u = 1.0 - clamp01(k);
  return 1.0 - u * u * u;
}
double in_out_cubic(double k) {
  k = clamp01(k);
  if (k < 0.5) return 4.0 * k * k * k;
  // The second half mirrors the first: 0.25 gives 0.0625, 0.75 gives 0.9375.
  const double u = 2.0 - 2.0 * k;
  return 1.0 - u * u * u / 2.0;
}
double in_quad(double k) {
  k = clamp01(k);
  return k * k;
}
double back_out(double k, double s) {
  const double u = clamp01(k) - 1.0;
  return 1.0 + (s + 1.0) * u * u * u + s * u * u;
}
double back_in(double k, double s) {
  k = clamp01(k);
  return (s + 1.0) * k * k * k - s * k * k;
}
}  // namespace ease

Timeline& Timeline::tween(double start, double length, std::function<void(double)> fn, Easing e) {
  Item it;
  it.start = start;
  it.length = std::max(0.0, length);
  it.fn = std::move(fn);
  // step() calls the easing unchecked, so null must be replaced here.
  it.ease = e ? e : ease::linear;
  _items.push_back(std::move(it));
  return *this;
}

Timeline& Timeline::call(double at, std::function<void()> fn) {
  Item it;
  it.start = at;
  it.call = std::move(fn);
  _items.push_back(std::move(it));
  return *this;
}

void Timeline::clear() {
  _items.clear();
  _running = false;
  _t = 0;
}

void Timeline::play() {
  _t = 0;
  _running = true;
  for (Item& it : _items) it.done = false;
  step(0);
}

void Timeline::stop() { _running = false; }

double Timeline::length() const {
  double l = 0;
  for (const Item& it : _items) l = std::max(l, it.start + it.length);
  return l;
}

void Timeline::step(double dt) {
  if (!_running) return;
  if (dt > 0 && std::isfinite(dt)) _t += dt;
  // Index loop: a callback may add items or clear the timeline.
  for (std::size_t i = 0; i < _items.size() && _running; ++i) {
    Item& it = _items[i];
    if (it.done || _t < it.start) continue;
    if (it.call) {
      it.done = true;
      // Copied because the callback may grow or clear _items, which would destroy the function
      // while it runs. `it` must not be touched after the call.
      auto fn = it.call;
      fn();
      continue;
    }
    // A tween without length jumps straight to its end instead of dividing by zero.
    const double k = it.length > 0 ? (_t - it.start) / it.length : 1.0;
    if (k >= 1.0) it.done = true;
    auto fn = it.fn;
    const Easing e = it.ease;
    if (fn) fn(e(std::min(k, 1.0)));
  }
  // An empty list counts as all done, so playing an empty timeline ends at once.
  if (_running && std::all_of(_items.begin(), _items.end(), [](const Item& it) { return it.done; }))
    _running = false;
}

}  // namespace zint

#pragma once
// The menu hall's clocks and input rule, over the interface's drawing kit
// (kit/): the hall's code names the kit's colours and primitives unqualified.
#include <cmath>

#include "engine/core/rng.h"
#include "engine/input/events.h"
#include "engine/ui/tween.h"
#include "kit/draw.h"

namespace zint::menu {

using namespace kit;
using ease::back_out;

// The capped frame step of the entry clocks.
inline double capped(double dt) { return std::isfinite(dt) ? (dt < 0 ? 0 : (dt > 1.0 / 30 ? 1.0 / 30 : dt)) : 0.0; }
inline double raw(double dt) { return std::isfinite(dt) && dt > 0 ? dt : 0.0; }
// away = 1 - back_out((t - cue) / 0.32): 1 before the cue, 0 once in place.
inline double away(double t, double cue) { return 1.0 - back_out((t - cue) / 0.32); }

// The left button, or a touch (the host's touches reach the UI as the primary pointer).
bool primary(const InputEvent& e);

// The menus' random numbers: looks only, never the gameplay generator.
Rng& looks_rng();

}  // namespace zint::menu

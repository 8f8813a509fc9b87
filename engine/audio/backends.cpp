/*
 * Turns elapsed seconds into whole frames, has the attached mixer render them, and carries the
 * fraction to the next call.
 */
#include "engine/audio/backends.h"

#include <algorithm>
#include <cmath>

namespace zint::audio {

bool SilentBackend::start(Mixer& mixer) {
  _mixer = &mixer;
  _owed = 0.0;
  return true;
}

void SilentBackend::stop() { _mixer = nullptr; }

void SilentBackend::advance(double seconds) {
  if (!_mixer || !(seconds > 0.0) || !std::isfinite(seconds)) return;
  // A stalled host must not make one frame mix minutes of sound.
  seconds = std::min(seconds, 1.0);
  _owed += seconds * _mixer->rate();
  // The nudge counts a sum that rounding left just under a whole frame; _owed may then dip
  // slightly below zero.
  auto frames = static_cast<long long>(std::floor(_owed + 1e-6));
  _owed -= static_cast<double>(frames);
  while (frames > 0) {
    // _scratch holds one BLOCK, so 800 frames go as 512, then 288.
    const int n = static_cast<int>(std::min<long long>(frames, Mixer::BLOCK));
    _mixer->render(_scratch.data(), n);
    frames -= n;
  }
}

}  // namespace zint::audio

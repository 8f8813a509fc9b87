#pragma once
// Outputs that need no device.
#include <array>

#include "engine/audio/audio.h"

namespace zint::audio {

// Headless hosts: mixes and discards, so players finish and report positions
// exactly as they would on a device. The host calls advance() once a frame
// with its fixed step.
class SilentBackend : public Backend {
 public:
  bool start(Mixer& mixer) override;
  void stop() override;
  void advance(double seconds);
  bool running() const { return _mixer != nullptr; }

 private:
  Mixer* _mixer = nullptr;
  double _owed = 0.0;  // frames not yet mixed, so uneven steps add up exactly
  std::array<float, 2 * Mixer::BLOCK> _scratch{};
};

}  // namespace zint::audio

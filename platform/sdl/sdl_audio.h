#pragma once
// The desktop sound device: SDL pulls float stereo frames from the mixer on
// its own thread.
#include <SDL.h>

#include "engine/audio/audio.h"

namespace zint::sdl {

class SdlAudioBackend : public audio::Backend {
 public:
  SdlAudioBackend() = default;
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  bool start(audio::Mixer& mixer) override;  // false (and a log line) when no device opens
  void stop() override;
  bool running() const { return _device != 0; }

 private:
  static void callback(void* user, Uint8* stream, int len);
  audio::Mixer* _mixer = nullptr;
  SDL_AudioDeviceID _device = 0;
  bool _owns_subsystem = false;
};

}  // namespace zint::sdl

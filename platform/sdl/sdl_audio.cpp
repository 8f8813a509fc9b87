/*
 * Feeds the mixer's sound to an SDL audio device, whose own thread calls back for each buffer.
 * start opens the device and stop closes it, also from the destructor. The mixer is borrowed and
 * must stay alive between the two.
 */
#include "platform/sdl/sdl_audio.h"

#include <cstring>

#include "engine/core/log.h"

namespace zint::sdl {

SdlAudioBackend::~SdlAudioBackend() { stop(); }

bool SdlAudioBackend::start(audio::Mixer& mixer) {
  stop();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::warn("audio: no sound: SDL audio could not start: {}", SDL_GetError());
      return false;
    }
    // Remembered so that stop does not shut down audio that other code had started.
    _owns_subsystem = true;
  }
  SDL_AudioSpec want{};
  want.freq = mixer.rate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(audio::Mixer::BLOCK);
  want.callback = &SdlAudioBackend::callback;
  want.userdata = this;
  SDL_AudioSpec got{};
  _mixer = &mixer;
  // No changes allowed: SDL converts to whatever the device really takes.
  _device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (_device == 0) {
    log::warn("audio: no sound: no audio device opened: {}", SDL_GetError());
    _mixer = nullptr;
    if (_owns_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _owns_subsystem = false;
    return false;
  }
  log::info("audio: {} Hz stereo, {} frames a buffer", got.freq, got.samples);
  // The device opens paused; callbacks begin here, after _mixer is set.
  SDL_PauseAudioDevice(_device, 0);
  return true;
}

void SdlAudioBackend::stop() {
  // Closing comes first, so that no callback can still read _mixer when it is cleared.
  if (_device != 0) {
    SDL_CloseAudioDevice(_device);  // waits for a running callback to return
    _device = 0;
  }
  _mixer = nullptr;
  if (_owns_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _owns_subsystem = false;
  }
}

// The device thread: no allocation, no waiting beyond the mixer's short lock.
void SdlAudioBackend::callback(void* user, Uint8* stream, int len) {
  auto* self = static_cast<SdlAudioBackend*>(user);
  // len is in bytes and a stereo frame takes 8, so 4096 bytes are 512 frames.
  const int frames = len / static_cast<int>(2 * sizeof(float));
  if (!self->_mixer || frames <= 0) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    return;
  }
  self->_mixer->render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace zint::sdl

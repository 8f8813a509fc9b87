// Arbitrary bytes as a WAV file: decode, then mix a few buffers of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

using namespace zint;

// libFuzzer calls this once before the first input, so the log is already quiet when clips fail to
// load.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log::set_sink([](log::Level, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  audio::ClipPtr clip = audio::load_wav(bytes, "fuzz.wav");
  if (!clip) return 0;
  // One mixer serves every input in the process; only the clip and its player are new each time.
  static audio::Mixer mixer(48000);
  std::vector<float> out(2 * 512);
  auto p = mixer.create_player(clip);
  // The last byte sets the playback: 3 gives looping, pitch 0.25 + 1/16 = 0.3125 and -6 dB. Pitch
  // runs from 0.25 to 8.1875, never zero.
  const std::uint8_t knob = size ? data[size - 1] : 0;
  p->set_loop(knob & 1);
  p->set_pitch(0.25 + (knob >> 1) / 16.0);
  p->set_volume_db((knob & 2) ? -6.0 : 0.0);
  p->play();
  for (int i = 0; i < 4; ++i) {
    mixer.render(out.data(), 512);
    for (float v : out) {
      // NaN is the one value that differs from itself.
      if (!(v == v)) __builtin_trap();  // NaN reached the output
    }
  }
  (void)p->position_seconds();
  return 0;
}

#pragma once
// Sound data behind a ClipPtr: a fully decoded sample or a compressed OGG
// stream that each playing voice decodes on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

struct stb_vorbis;

namespace zint::audio {

class Clip {
 public:
  enum class Kind { Sample, Stream };

  Kind kind = Kind::Sample;
  int channels = 1;  // 1 or 2
  int rate = 48000;
  std::int64_t frames = 0;
  std::vector<float> samples;  // Sample: interleaved, `channels` per frame
  std::string ogg;             // Stream: the file as loaded

  // Stream only: a fresh decoder over `ogg` (null on failure). Game thread:
  // opening allocates. Close it with close_decoder.
  stb_vorbis* open_decoder() const;
};

void close_decoder(stb_vorbis* decoder);

// Rates outside this range are taken as corrupt headers.
constexpr int MIN_RATE = 1000;
constexpr int MAX_RATE = 384000;

}  // namespace zint::audio

#pragma once
// Sound data behind a ClipPtr: a fully decoded sample or a compressed OGG
// stream that each playing voice decodes on its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/vorbis_arena.h"

struct stb_vorbis;

namespace zint::audio {

// A Vorbis decoder and every block it allocated (decoding itself allocates
// nothing: stb_vorbis works on the stack then).
struct Decoder {
  Decoder() = default;
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  stb_vorbis* vorbis = nullptr;
  ZintVorbisArena arena{nullptr};
};
using DecoderPtr = std::unique_ptr<Decoder>;

class Clip {
 public:
  enum class Kind { Sample, Stream };

  Kind kind = Kind::Sample;
  int channels = 1;  // 1 or 2
  int rate = 48000;
  std::int64_t frames = 0;
  std::vector<float> samples;  // Sample: interleaved, `channels` per frame
  std::string ogg;             // Stream: the file as loaded

  // Stream only: a fresh decoder at the start of `ogg` (null on failure).
  // Game thread: opening allocates.
  DecoderPtr open_decoder() const;
};

// Rates outside this range are taken as corrupt headers.
constexpr int MIN_RATE = 1000;
constexpr int MAX_RATE = 384000;

}  // namespace zint::audio

#pragma once
// Sound data behind a ClipPtr: a fully decoded sample or a compressed OGG
// stream that each playing voice decodes on its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

struct stb_vorbis;

namespace zint::audio {

// A Vorbis decoder working inside its own memory block: stb_vorbis then never
// calls malloc (nor leaks on a corrupt header), and freeing is one delete.
struct Decoder {
  Decoder() = default;
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  stb_vorbis* vorbis = nullptr;
  std::unique_ptr<char[]> memory;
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
  int decoder_bytes = 0;       // Stream: memory one decoder needs

  // Stream only: a fresh decoder at the start of `ogg` (null on failure).
  // Game thread: opening allocates.
  DecoderPtr open_decoder() const;
};

// Rates outside this range are taken as corrupt headers.
constexpr int MIN_RATE = 1000;
constexpr int MAX_RATE = 384000;

}  // namespace zint::audio

// Arbitrary bytes as an OGG Vorbis file: decode, then mix a few buffers of it.
// Half the inputs get their page checksums repaired first, so the fuzzer also
// reaches the Vorbis decoder behind the page check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

using namespace zint;

namespace {

// Feeds one byte into the page checksum, highest bit first and without reflection, as Ogg defines
// it. From 0, the byte 1 gives 0x04c11db7.
std::uint32_t crc_update(std::uint32_t crc, unsigned char b) {
  crc ^= static_cast<std::uint32_t>(b) << 24;
  for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  return crc;
}

// Walks page by page and stops at the first one that is cut short or lacks the "OggS" mark,
// leaving the rest as it came. Lengths are checked before each read, so `at` never passes the end.
// A page with segments of 255 and 10 bytes takes 27 + 2 + 265 = 294.
void repair_checksums(std::string& s) {
  std::size_t at = 0;
  while (s.size() - at >= 27 && std::memcmp(s.data() + at, "OggS", 4) == 0) {
    const std::size_t segments = static_cast<unsigned char>(s[at + 26]);
    if (s.size() - at < 27 + segments) return;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(s[at + 27 + i]);
    const std::size_t page = 27 + segments + body;
    if (s.size() - at < page) return;
    // The checksum is taken with its own field zeroed, then stored lowest byte first.
    std::memset(&s[at + 22], 0, 4);
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page; ++i) crc = crc_update(crc, static_cast<unsigned char>(s[at + i]));
    for (int i = 0; i < 4; ++i) s[at + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    at += page;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  log::set_sink([](log::Level, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte steers the run: bit 0 repairs, bit 1 loops, the upper six set a pitch from 0.5
  // to 4.4375. 23 repairs, loops and plays at 0.8125.
  const std::uint8_t knob = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (knob & 1) repair_checksums(bytes);
  audio::ClipPtr clip = audio::load_ogg(bytes, "fuzz.ogg");
  if (!clip) return 0;
  static audio::Mixer mixer(48000);
  std::vector<float> out(2 * 512);
  auto p = mixer.create_player(clip);
  p->set_loop(knob & 2);
  p->set_pitch(0.5 + (knob >> 2) / 16.0);
  p->play();
  for (int i = 0; i < 4; ++i) mixer.render(out.data(), 512);
  (void)p->position_seconds();
  return 0;
}

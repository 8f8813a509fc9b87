#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zint::forge {

// 16-bit PCM WAV bytes of interleaved samples in [-1, 1].
std::vector<uint8_t> wav_bytes(std::span<const float> samples, int channels, int rate);
// OGG Vorbis bytes (VBR at the given quality, -0.1..1); the stream serial is
// fixed so the same samples always give the same file.
std::vector<uint8_t> ogg_bytes(std::span<const float> samples, int channels, int rate, float quality);
// Writes through a temporary file and a rename: a failed forge leaves no half file.
bool write_file(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// A forged file read back: its samples, interleaved, and its channel count.
// Empty (no channels) when the file is missing or not what the forge writes.
struct Decoded {
  std::vector<float> x;
  int channels = 0;
  size_t frames() const { return channels ? x.size() / static_cast<size_t>(channels) : 0; }
};
Decoded read_wav(const std::string& path);  // the forge's own 16-bit PCM layout
Decoded read_ogg(const std::string& path);

}  // namespace zint::forge

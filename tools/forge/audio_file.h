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

}  // namespace zint::forge

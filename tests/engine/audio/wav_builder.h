/*
 * Turns float samples into the bytes of a whole WAV file, so an audio test can hand a loader a
 * clip whose every sample it knows. The generators return plain sample vectors, make_wav encodes
 * them in the chosen format and puts the RIFF header in front, and float_wav is its shortcut for
 * 32-bit float. The last two helpers work the other way, splitting interleaved stereo into single
 * channels for checking.
 */
#pragma once
// Builds small WAV files in memory for the audio tests.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zint::audio::test {

// Low byte first, as WAV requires; bits above the low 16 are dropped.
inline void put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

// Tag 3 always writes 4 bytes a sample, so it needs bits at 32 or the header will not match the
// data. float_wav fills the fields by position, so their order matters.
struct WavFormat {
  int tag = 3;  // 1 PCM, 3 float
  int bits = 32;
  int channels = 1;
  int rate = 48000;
  bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE header naming `tag` as its subformat
};

// Samples are interleaved, in [-1, 1].
inline std::string make_wav(const WavFormat& f, const std::vector<float>& samples) {
  std::string data;
  for (float x : samples) {
    if (f.tag == 3) {
      std::uint32_t u;
      static_assert(sizeof u == sizeof x);
      std::memcpy(&u, &x, sizeof u);
      put32(data, u);
    } else if (f.bits == 8) {
      // 8-bit WAV samples are unsigned around 128: -1 becomes 0, 0 becomes 128 and 0.5 becomes
      // 192.
      data.push_back(static_cast<char>(static_cast<int>(std::lround(x * 128.0f)) + 128));
    } else if (f.bits == 16) {
      put16(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(x * 32768.0f))) & 0xffff);
    } else if (f.bits == 24) {
      const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(x * 8388608.0)));
      data.push_back(static_cast<char>(v & 0xff));
      data.push_back(static_cast<char>((v >> 8) & 0xff));
      data.push_back(static_cast<char>((v >> 16) & 0xff));
    } else {
      put32(data, static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(x * 2147483648.0))));
    }
  }
  const std::uint32_t fmt_size = f.extensible ? 40 : 16;
  std::string s = "RIFF";
  // The RIFF size counts all that follows it: "WAVE", then the two chunks with their 8-byte
  // headers. Two mono float samples give 4 + 8 + 16 + 8 + 8 = 44.
  put32(s, static_cast<std::uint32_t>(4 + 8 + fmt_size + 8 + data.size()));
  s += "WAVEfmt ";
  put32(s, fmt_size);
  put16(s, f.extensible ? 0xFFFEu : static_cast<std::uint32_t>(f.tag));
  put16(s, static_cast<std::uint32_t>(f.channels));
  put32(s, static_cast<std::uint32_t>(f.rate));
  const int align = f.channels * f.bits / 8;
  put32(s, static_cast<std::uint32_t>(f.rate * align));
  put16(s, static_cast<std::uint32_t>(align));
  put16(s, static_cast<std::uint32_t>(f.bits));
  if (f.extensible) {
    // 2 bytes of valid bits, 4 of mask and 16 of GUID; with this size field they extend the
    // 16-byte format to 40.
    put16(s, 22);                                  // extension size
    put16(s, static_cast<std::uint32_t>(f.bits));  // valid bits
    put32(s, f.channels == 2 ? 3 : 4);             // speaker mask
    put16(s, static_cast<std::uint32_t>(f.tag));   // subformat GUID, then its fixed tail
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    s += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
  }
  s += "data";
  put32(s, static_cast<std::uint32_t>(data.size()));
  return s + data;
}

// A mono float WAV: exact samples.
inline std::string float_wav(const std::vector<float>& samples, int rate = 48000, int channels = 1) {
  return make_wav(WavFormat{3, 32, channels, rate}, samples);
}

inline std::vector<float> sine(int frames, double hz, int rate, float amp = 0.5f, double phase = 0.0) {
  std::vector<float> v(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    v[i] = amp * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * i / rate + phase));
  }
  return v;
}

inline std::vector<float> constant(int frames, float value) {
  return std::vector<float>(static_cast<std::size_t>(frames), value);
}

// i / frames (+ offset): every sample tells where it came from.
inline std::vector<float> ramp(int frames, float offset = 0.0f) {
  // Four frames give 0, 0.25, 0.5, 0.75; offset + 1 itself is not reached.
  std::vector<float> v(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) v[i] = offset + static_cast<float>(i) / static_cast<float>(frames);
  return v;
}

inline std::vector<float> left(const std::vector<float>& s) {
  std::vector<float> v;
  for (std::size_t i = 0; i < s.size(); i += 2) v.push_back(s[i]);
  return v;
}
inline std::vector<float> right(const std::vector<float>& s) {
  std::vector<float> v;
  for (std::size_t i = 1; i < s.size(); i += 2) v.push_back(s[i]);
  return v;
}

}  // namespace zint::audio::test

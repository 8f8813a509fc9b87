/*
 * Turns interleaved float samples into WAV or OGG Vorbis bytes, puts byte buffers on disk, and
 * reads such sound files back as floats. The encoders build whole files in memory, which a caller
 * can hand to write_file. The put helpers append little-endian fields for the WAV header, and
 * read_wav relies on the fixed 44-byte layout that results. A file that cannot be opened reads as
 * an empty Decoded, while write_file returns false with an error text.
 */
#include "tools/forge/audio_file.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zint::forge {

namespace {

void put_u32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put_tag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> wav_bytes(std::span<const float> samples, int channels, int rate) {
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + data);
  put_tag(b, "RIFF");
  // This size counts what follows the field itself: 36 header bytes plus the data. One stereo
  // frame is 4 data bytes, so 40 goes here and the file is 48 bytes long.
  put_u32(b, 36 + data);
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put_u32(b, 16);
  put_u16(b, 1);
  put_u16(b, static_cast<uint16_t>(channels));
  put_u32(b, static_cast<uint32_t>(rate));
  put_u32(b, static_cast<uint32_t>(rate * channels * 2));
  put_u16(b, static_cast<uint16_t>(channels * 2));
  put_u16(b, 16);
  put_tag(b, "data");
  put_u32(b, data);
  for (float s : samples) {
    // Clamping comes first so that a loud sample stays at full scale instead of wrapping in the
    // 16-bit cast: 1.5 gives 32767, not a negative value.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put_u16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return b;
}

std::vector<uint8_t> ogg_bytes(std::span<const float> samples, int channels, int rate, float quality) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "zintwold forge");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5a494e54);
  ogg_page og;
  ogg_packet op;
  // The page points into memory held by the stream, so its bytes are copied out before the next
  // page is asked for.
  auto put_page = [&]() {
    std::span<const uint8_t> head(og.header, static_cast<size_t>(og.header_len));
    std::span<const uint8_t> body(og.body, static_cast<size_t>(og.body_len));
    for (uint8_t v : head) out.push_back(v);
    for (uint8_t v : body) out.push_back(v);
  };
  {
    // The three headers come first, and flushing them ends their page, so audio starts on a new
    // one as the format asks.
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    while (ogg_stream_flush(&os, &og) != 0) put_page();
  }
  const size_t ch = static_cast<size_t>(channels);
  const size_t frames = samples.size() / ch;
  const size_t CHUNK = 4096;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min(CHUNK, frames - done);
    // Zero frames tell the encoder that the input has ended; without this no end-of-stream page
    // would come and the loop would not stop. For 10000 frames the passes take 4096, 4096, 1808
    // and then 0.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < ch; ++c) buf[c][i] = samples[(done + i) * ch + c];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          put_page();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

bool write_file(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      error = "cannot write " + tmp;
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    // The message is built before the clean-up, since remove writes its own result into ec.
    error = "cannot rename " + tmp + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

Decoded read_wav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  Decoded d;
  // Byte 34 is the low byte of the bits per sample and byte 22 that of the channel count. A
  // missing file reads as no bytes and fails the length test.
  if (b.size() < 44 || b[34] != 16 || b[22] == 0) return d;
  d.channels = b[22];
  d.x.reserve((b.size() - 44) / 2);
  for (size_t i = 44; i + 1 < b.size(); i += 2)
    d.x.push_back(static_cast<float>(static_cast<int16_t>(b[i] | (b[i + 1] << 8))) / 32768.0f);
  return d;
}

Decoded read_ogg(const std::string& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return d;
  d.channels = ov_info(&vf, -1)->channels;
  float** pcm = nullptr;
  int section = 0;
  long n;
  // Zero means the end and a negative value an error; both stop the loop and keep what was decoded
  // so far. The decoder gives one array per channel, interleaved here.
  while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < d.channels; ++c) d.x.push_back(pcm[c][i]);
  ov_clear(&vf);
  return d;
}

}  // namespace zint::forge

#include "engine/audio/clip.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/audio/vorbis.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint::audio {
namespace {

// One line per name for the life of the process: a broken file is loaded once
// by the sound service, but a test or a retry must not flood the log.
ClipPtr refuse(std::string_view name, std::string_view why) {
  if (log::first_time(fmt::format("audio-load:{}", name))) {
    log::warn("audio: {} not loaded: {}", name, why);
  }
  return nullptr;
}

std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint32_t WAVE_PCM = 1;
constexpr std::uint32_t WAVE_FLOAT = 3;
constexpr std::uint32_t WAVE_EXTENSIBLE = 0xFFFE;

float pcm_sample(const unsigned char* p, int bits, bool is_float) {
  switch (bits) {
    case 8:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<std::int16_t>(le16(p)) / 32768.0f;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: {
      const std::uint32_t u = le32(p);
      if (is_float) {
        float f;
        std::memcpy(&f, &u, sizeof f);
        // NaN or infinity in a sound file would poison the whole mix.
        if (!(f == f) || f > 16.0f || f < -16.0f) return 0.0f;
        return f;
      }
      return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
    }
  }
}

// The CRC that Ogg pages carry (polynomial 0x04c11db7, not reflected).
const std::array<std::uint32_t, 256>& ogg_crc_table() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

// stb_vorbis trusts the counts in the comment header and crashes cleaning up
// when one is absurd, so the lengths are checked against the packet first.
bool comment_packet_fits(const std::string& c) {
  const auto* p = reinterpret_cast<const unsigned char*>(c.data());
  std::size_t at = 7;
  if (c.size() < at || p[0] != 3 || std::memcmp(p + 1, "vorbis", 6) != 0) return false;
  auto field = [&](std::size_t& out) {
    if (c.size() - at < 4) return false;
    out = le32(p + at);
    at += 4;
    return true;
  };
  std::size_t len = 0, count = 0;
  if (!field(len) || len > c.size() - at) return false;
  at += len;
  if (!field(count) || count > (c.size() - at) / 4) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!field(len) || len > c.size() - at) return false;
    at += len;
  }
  return c.size() - at >= 1 && (p[at] & 1);  // the framing bit
}

// The packet's bits, least significant first, as Vorbis packs them.
class Bits {
 public:
  explicit Bits(const std::string& p) : _p(p) {}
  bool read(int n, std::uint32_t& out) {
    if (static_cast<std::uint64_t>(n) > left()) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++_at) {
      const auto byte = static_cast<unsigned char>(_p[static_cast<std::size_t>(_at >> 3)]);
      v |= static_cast<std::uint32_t>((byte >> (_at & 7)) & 1u) << i;
    }
    out = v;
    return true;
  }
  bool skip(std::uint64_t n) {
    if (n > left()) return false;
    _at += n;
    return true;
  }

 private:
  std::uint64_t left() const { return static_cast<std::uint64_t>(_p.size()) * 8 - _at; }
  const std::string& _p;
  std::uint64_t _at = 0;
};

int ilog(std::uint32_t n) {
  int bits = 0;
  for (; n > 0; n >>= 1) ++bits;
  return bits;
}

// The values per dimension of a lattice codebook, worked out exactly as
// stb_vorbis does (the same float steps, so the same bits are read after it).
// False when the decoder would convert an out-of-range power to int
// (undefined: a crafted file with many dimensions) or refuse the book.
bool lattice_values(std::uint32_t entries, std::uint32_t dims, std::uint64_t& out) {
  if (dims == 0) return false;  // only with no entries, and then no values: refused
  const float per = static_cast<float>(std::log(static_cast<double>(static_cast<float>(entries)))) /
                    static_cast<float>(dims);
  double r = std::floor(std::exp(static_cast<double>(per)));
  auto power = [&](double base) {
    return std::pow(static_cast<double>(static_cast<float>(base)), double(dims));
  };
  if (std::floor(power(r + 1.0)) >= 2147483648.0) return false;
  if (std::floor(power(r + 1.0)) <= entries) r += 1.0;
  if (power(r + 1.0) <= entries || std::floor(power(r)) > entries) return false;
  out = static_cast<std::uint64_t>(r);
  return true;
}

// Walks the codebooks at the start of the setup header, reading them as the
// decoder will; null when it may set them up. A header cut short is refused
// too (no encoder writes one).
const char* check_codebooks(const std::string& setup) {
  if (setup.size() < 7 || setup[0] != 5 || std::memcmp(setup.data() + 1, "vorbis", 6) != 0)
    return "bad setup header";
  Bits b(setup);
  b.skip(7 * 8);
  std::uint32_t count = 0;
  if (!b.read(8, count)) return "bad setup header";
  for (std::uint32_t book = 0; book <= count; ++book) {
    std::uint32_t sync = 0, dims = 0, entries = 0, ordered = 0, sparse = 0, v = 0;
    if (!b.read(24, sync) || sync != 0x564342) return "bad codebook";
    if (!b.read(16, dims) || !b.read(24, entries) || !b.read(1, ordered)) return "bad codebook";
    if (!ordered && !b.read(1, sparse)) return "bad codebook";
    if (dims == 0 && entries != 0) return "bad codebook";
    if (ordered) {
      std::uint32_t length = 0, at = 0;
      if (!b.read(5, length)) return "bad codebook";
      for (++length; at < entries; ++length) {
        if (!b.read(ilog(entries - at), v) || length >= 32 || v > entries - at) return "bad codebook";
        at += v;
      }
    } else {
      for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t present = 1;
        if (sparse && !b.read(1, present)) return "bad codebook";
        if (present && (!b.read(5, v) || v == 31)) return "bad codebook";
      }
    }
    std::uint32_t lookup = 0;
    if (!b.read(4, lookup) || lookup > 2) return "bad codebook";
    if (lookup == 0) continue;
    std::uint32_t value_bits = 0;
    if (!b.skip(64) || !b.read(4, value_bits) || !b.skip(1)) return "bad codebook";
    // The decoder multiplies these as ints: past INT_MAX that is undefined.
    std::uint64_t values = std::uint64_t{entries} * dims;
    if (lookup == 1 ? !lattice_values(entries, dims, values) : values > INT_MAX)
      return "codebook out of range";
    if (values == 0 || !b.skip(values * (value_bits + 1))) return "bad codebook";
  }
  return nullptr;
}

// Walks every page: each must be whole, carry a good checksum and follow the
// previous one, and the last must close the stream. stb_vorbis would play a
// cut or damaged file up to the damage; we refuse it instead.
const char* check_ogg_pages(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const auto& crc_table = ogg_crc_table();
  std::size_t at = 0;
  bool ended = false;
  int pages = 0;
  // The first three packets (identification, comments, setup), gathered for
  // the checks of what the decoder trusts in them.
  std::string packets[3];
  int packet = 0;
  while (at < n) {
    if (ended) return "data after the end of the stream";
    if (n - at < 27) return "truncated page header";
    if (std::memcmp(p + at, "OggS", 4) != 0 || p[at + 4] != 0) return "not an Ogg page";
    const std::size_t segments = p[at + 26];
    if (n - at < 27 + segments) return "truncated page header";
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += p[at + 27 + i];
    const std::size_t size = 27 + segments + body;
    if (n - at < size) return "truncated page";
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned char b = (i >= 22 && i < 26) ? 0 : p[at + i];
      crc = (crc << 8) ^ crc_table[((crc >> 24) ^ b) & 0xff];
    }
    if (crc != le32(p + at + 22)) return "page checksum mismatch";
    std::size_t body_at = at + 27 + segments;
    for (std::size_t i = 0; i < segments && packet < 3; ++i) {
      const std::size_t lace = p[at + 27 + i];
      packets[packet].append(bytes, body_at, lace);
      body_at += lace;
      if (lace < 255) ++packet;
    }
    ended = (p[at + 5] & 4) != 0;
    at += size;
    ++pages;
  }
  if (pages == 0) return "empty";
  if (!ended) return "truncated (no last page)";
  if (packet < 2 || !comment_packet_fits(packets[1])) return "bad comment header";
  if (packet < 3) return "no setup header";
  return check_codebooks(packets[2]);
}

}  // namespace

namespace {

DecoderPtr open_decoder_over(const std::string& ogg) {
  if (ogg.empty() || ogg.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  auto d = std::make_unique<Decoder>();
  int error = 0;
  zint_vorbis_arena_begin(&d->arena);
  d->vorbis = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(ogg.data()),
                                     static_cast<int>(ogg.size()), &error, nullptr);
  zint_vorbis_arena_end();
  if (!d->vorbis) return nullptr;  // the destructor frees what a failed open left behind
  return d;
}

}  // namespace

Decoder::~Decoder() {
  zint_vorbis_arena_begin(&arena);
  if (vorbis) stb_vorbis_close(vorbis);
  zint_vorbis_arena_end();
  zint_vorbis_arena_release(&arena);
}

DecoderPtr Clip::open_decoder() const {
  if (kind != Kind::Stream) return nullptr;
  return open_decoder_over(ogg);
}

ClipPtr load_wav(std::string bytes, std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    return refuse(name, "not a RIFF WAVE file");
  }
  bool have_fmt = false;
  std::uint32_t tag = 0, channels = 0, rate = 0, align = 0, bits = 0;
  const unsigned char* data = nullptr;
  std::size_t data_size = 0;
  std::size_t at = 12;
  while (n - at >= 8) {
    const std::size_t size = le32(p + at + 4);
    const unsigned char* body = p + at + 8;
    if (size > n - at - 8) return refuse(name, "chunk runs past the end of the file");
    if (std::memcmp(p + at, "fmt ", 4) == 0) {
      if (size < 16) return refuse(name, "short fmt chunk");
      tag = le16(body);
      channels = le16(body + 2);
      rate = le32(body + 4);
      align = le16(body + 12);
      bits = le16(body + 14);
      if (tag == WAVE_EXTENSIBLE) {
        if (size < 40) return refuse(name, "short extensible fmt chunk");
        tag = le16(body + 24);
      }
      have_fmt = true;
    } else if (std::memcmp(p + at, "data", 4) == 0 && !data) {
      data = body;
      data_size = size;
    }
    at += 8 + size + (size & 1);
    if (at > n) at = n;  // a missing pad byte after the last chunk is harmless
  }
  if (!have_fmt) return refuse(name, "no fmt chunk");
  if (!data) return refuse(name, "no data chunk");
  if (channels < 1 || channels > 2)
    return refuse(name, fmt::format("{} channels (1 or 2 supported)", channels));
  if (rate < static_cast<std::uint32_t>(MIN_RATE) || rate > static_cast<std::uint32_t>(MAX_RATE)) {
    return refuse(name, fmt::format("sample rate {} Hz", rate));
  }
  const bool is_float = tag == WAVE_FLOAT;
  if (!((tag == WAVE_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
        (is_float && bits == 32))) {
    return refuse(name, fmt::format("format {} with {} bits", tag, bits));
  }
  const std::size_t frame_bytes = channels * bits / 8;
  if (align != frame_bytes)
    return refuse(name, fmt::format("block align {} for {} bytes a frame", align, frame_bytes));
  const std::size_t frames = data_size / frame_bytes;
  if (frames == 0) return refuse(name, "no samples");

  auto clip = std::make_shared<Clip>();
  clip->kind = Clip::Kind::Sample;
  clip->channels = static_cast<int>(channels);
  clip->rate = static_cast<int>(rate);
  clip->frames = static_cast<std::int64_t>(frames);
  clip->samples.resize(frames * channels);
  const std::size_t step = bits / 8;
  for (std::size_t i = 0; i < frames * channels; ++i) {
    clip->samples[i] = pcm_sample(data + i * step, static_cast<int>(bits), is_float);
  }
  return clip;
}

ClipPtr load_ogg(std::string bytes, std::string_view name) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return refuse(name, "too large");
  if (const char* why = check_ogg_pages(bytes)) return refuse(name, why);
  auto clip = std::make_shared<Clip>();
  clip->kind = Clip::Kind::Stream;
  clip->ogg = std::move(bytes);
  DecoderPtr dec = open_decoder_over(clip->ogg);
  if (!dec) return refuse(name, "not a Vorbis stream");
  const stb_vorbis_info info = stb_vorbis_get_info(dec->vorbis);
  const std::uint32_t length = stb_vorbis_stream_length_in_samples(dec->vorbis);
  // The first packets must decode, or every voice would end at once.
  int decoded = 0;
  for (int tries = 0; tries < 4 && decoded == 0; ++tries) {
    int ch = 0;
    float** out = nullptr;
    decoded = stb_vorbis_get_frame_float(dec->vorbis, &ch, &out);
  }
  dec.reset();
  if (info.channels < 1 || info.channels > 2) {
    return refuse(name, fmt::format("{} channels (1 or 2 supported)", info.channels));
  }
  if (info.sample_rate < static_cast<unsigned>(MIN_RATE) ||
      info.sample_rate > static_cast<unsigned>(MAX_RATE)) {
    return refuse(name, fmt::format("sample rate {} Hz", info.sample_rate));
  }
  if (length == 0 || decoded <= 0) return refuse(name, "no audio");
  clip->channels = info.channels;
  clip->rate = static_cast<int>(info.sample_rate);
  clip->frames = length;
  return clip;
}

ClipPtr load_package(std::string_view rel) {
  const bool wav = rel.size() > 4 && rel.substr(rel.size() - 4) == ".wav";
  const bool ogg = rel.size() > 4 && rel.substr(rel.size() - 4) == ".ogg";
  if (!wav && !ogg) return refuse(rel, "not a .wav or .ogg file");
  io::ReadResult r = io::read_package(rel);
  if (!r.ok()) {
    return refuse(rel, r.status == io::ReadStatus::Missing   ? "missing"
                       : r.status == io::ReadStatus::Refused ? "path refused"
                                                             : "unreadable");
  }
  return wav ? load_wav(std::move(r.bytes), rel) : load_ogg(std::move(r.bytes), rel);
}

double clip_length_seconds(const Clip& clip) {
  return clip.rate > 0 ? static_cast<double>(clip.frames) / clip.rate : 0.0;
}

}  // namespace zint::audio

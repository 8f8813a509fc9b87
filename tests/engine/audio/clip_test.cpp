/*
 * Checks that WAV and Ogg Vorbis bytes become playable clips, and that damaged bytes give a null
 * clip and a single log line. Good clips are judged by ear: a test loads the bytes, creates a
 * player on a local mixer, calls play() and renders through an OfflineRenderer, whose output is
 * interleaved stereo, with frame f at 2f and 2f + 1. Bad input comes from editing a good image or
 * from writing a header field by field. Several Ogg tests take a straight 24000-frame render of
 * the tone as the reference for looped, paused and paired playback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/engine/audio/wav_builder.h"
#include "tests/support/temp_folder.h"

namespace zint::audio {
namespace {

// Half the amplitude, for two voices whose sum must stay under full scale
// (the master limiter holds anything past it).
constexpr double HALF_DB = -6.020599913279624;
const float HALF = static_cast<float>(std::pow(10.0, HALF_DB / 20.0));

using test::make_wav;
using test::put16;
using test::put32;
using test::WavFormat;

// A fatal ASSERT needs a void function, so a failed read is just recorded here and the bytes are
// handed back as they are. Callers that need the clip check it themselves.
std::string fixture(const char* name) {
  io::ReadResult r = io::read_file(std::string(ZINT_SOURCE_DIR "/tests/engine/audio/fixtures/") + name);
  EXPECT_TRUE(r.ok()) << name;
  return r.bytes;
}

// The first `frames` frames of a clip played on a mixer of its own.
std::vector<float> played_alone(const ClipPtr& clip, int frames) {
  Mixer mixer(48000);
  OfflineRenderer out(mixer);
  auto p = mixer.create_player(clip);
  p->play();
  return out.render_frames(frames);
}

// Values every format stores exactly: multiples of 1/64 in [-1, 1).
std::vector<float> exact_values(int count) {
  std::vector<float> v(static_cast<std::size_t>(count));
  // 37 and 128 share no factor, so the pattern runs through all 128 levels before it repeats: i =
  // 0 gives -64/64 = -1, i = 1 gives (37 - 64)/64 = -0.421875, and the top is 63/64.
  for (int i = 0; i < count; ++i) v[i] = static_cast<float>((i * 37) % 128 - 64) / 64.0f;
  return v;
}

TEST(WavDecode, EveryFormatDecodesToTheSameSamples) {
  struct Case {
    int tag, bits, channels, rate;
    bool extensible;
  };
  const Case cases[] = {
      {1, 8, 1, 22050, false},  {1, 8, 2, 44100, false},  {1, 16, 1, 48000, false}, {1, 16, 2, 22050, false},
      {1, 24, 1, 44100, false}, {1, 24, 2, 48000, false}, {1, 32, 2, 44100, false}, {3, 32, 1, 22050, false},
      {3, 32, 2, 48000, false}, {1, 16, 2, 44100, false}, {1, 24, 2, 44100, true},  {3, 32, 1, 48000, true},
  };
  const int frames = 700;
  for (const Case& c : cases) {
    const std::vector<float> src = exact_values(frames * c.channels);
    ClipPtr clip =
        load_wav(make_wav(WavFormat{c.tag, c.bits, c.channels, c.rate, c.extensible}, src), "formats.wav");
    ASSERT_NE(clip, nullptr) << c.tag << "/" << c.bits << "/" << c.channels << "/" << c.rate;
    EXPECT_DOUBLE_EQ(clip_length_seconds(*clip), static_cast<double>(frames) / c.rate);
    // Mixed at the clip's own rate and pitch 1 the output is the data itself.
    Mixer mixer(c.rate);
    OfflineRenderer out(mixer);
    auto p = mixer.create_player(clip);
    p->play();
    // One frame more than the clip holds, so the render runs over the end: that frame must be
    // silent and the player must have stopped by itself.
    const std::vector<float> got = out.render_frames(frames + 1);
    for (int i = 0; i < frames; ++i) {
      const float l = src[i * c.channels];
      const float r = c.channels == 2 ? src[i * 2 + 1] : l;
      // Exact comparison is fair because the coarsest format, 8 bits, has steps of 1/128 and the
      // source uses steps of 1/64.
      ASSERT_EQ(got[2 * i], l) << c.bits << " bits, frame " << i;
      ASSERT_EQ(got[2 * i + 1], r) << c.bits << " bits, frame " << i;
    }
    EXPECT_EQ(got[2 * frames], 0.0f);
    EXPECT_FALSE(p->is_playing());
  }
}

TEST(WavDecode, EightBitIsUnsignedAndExtremesMapToFullScale) {
  std::string wav = make_wav(WavFormat{1, 8, 1, 48000}, {0.0f, 0.0f, 0.0f});
  // 8-bit mono takes one byte a sample, so the last three bytes of the image are the three
  // samples. Decoding is (byte - 128) / 128: 0 gives -1, 128 gives 0 and 255 gives 127/128.
  wav[wav.size() - 3] = static_cast<char>(0);
  wav[wav.size() - 2] = static_cast<char>(128);
  wav[wav.size() - 1] = static_cast<char>(255);
  Mixer mixer(48000);
  OfflineRenderer out(mixer);
  auto p = mixer.create_player(load_wav(wav, "u8.wav"));
  ASSERT_NE(p, nullptr);
  p->play();
  const std::vector<float> got = out.render_frames(3);
  EXPECT_EQ(got[0], -1.0f);
  EXPECT_EQ(got[2], 0.0f);
  EXPECT_EQ(got[4], 127.0f / 128.0f);
}

TEST(WavDecode, ExtraChunksAndOddPaddingAreSkipped) {
  const std::string plain = make_wav(WavFormat{3, 32, 1, 48000}, {0.25f, -0.5f});
  // RIFF header, an odd-sized LIST chunk with its pad byte, then fmt and data.
  std::string wav = plain.substr(0, 12) + "LIST";
  // The chunk size counts the three bytes of content but not the pad that brings the next chunk to
  // an even offset. A reader that stepped by 3 would start the next chunk id on the pad byte and
  // miss the format.
  put32(wav, 3);
  wav += "abc";
  wav.push_back('\0');
  wav += plain.substr(12);
  ClipPtr clip = load_wav(wav, "chunks.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_DOUBLE_EQ(clip_length_seconds(*clip), 2.0 / 48000);
}

// Builds a plain 44-byte header plus the data and writes the fields as given, without checking
// that they agree, so a test can break one of them. The RIFF size is 36 plus the data: 4 for WAVE,
// 24 for the fmt chunk and 8 for the data chunk's head.
std::string with_fmt(int tag, int channels, int rate, int align, int bits, const std::string& data) {
  std::string s = "RIFF";
  put32(s, static_cast<std::uint32_t>(36 + data.size()));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, static_cast<std::uint32_t>(tag));
  put16(s, static_cast<std::uint32_t>(channels));
  put32(s, static_cast<std::uint32_t>(rate));
  // Multiplied as unsigned: the absurd_rate row gives 2000000000 * 2 = 4000000000, which fits 32
  // unsigned bits but would overflow an int.
  put32(s, static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(align));
  put16(s, static_cast<std::uint32_t>(align));
  put16(s, static_cast<std::uint32_t>(bits));
  s += "data";
  put32(s, static_cast<std::uint32_t>(data.size()));
  return s + data;
}

TEST(WavDecode, CorruptOrTruncatedGivesNullAndOneLogLinePerName) {
  const std::string good = make_wav(WavFormat{1, 16, 2, 44100}, exact_values(200));
  const std::string four(4, '\0');
  std::string huge_data = good;
  // Bytes 40 to 43 hold the data size, low byte first. The 200 samples take 400 bytes, but the
  // header now claims 0x00ffffff = 16777215.
  huge_data[40] = '\xff';  // data size far past the end
  huge_data[41] = '\xff';
  huge_data[42] = '\xff';
  std::string huge_fmt = good;
  huge_fmt[16] = '\xf0';  // fmt chunk size past the end
  huge_fmt[19] = '\x7f';
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Some rows break a single rule: double_float has the align of 8 that 64 bits need and is
  // refused for its width, bad_align says 3 where two 16-bit channels take 4, and no_frames holds
  // 2 bytes, less than one 4-byte frame.
  const Case cases[] = {
      {"empty", ""},
      {"magic_only", "RIFF"},
      {"not_wave", "RIFF\x10\0\0\0AVI LIST\0\0\0\0"},
      {"no_fmt", std::string("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20)},
      {"no_data", good.substr(0, 36)},
      {"truncated_data", good.substr(0, good.size() - 101)},
      {"truncated_header", good.substr(0, 30)},
      {"data_size_past_end", huge_data},
      {"fmt_size_past_end", huge_fmt},
      {"zero_channels", with_fmt(1, 0, 44100, 2, 16, four)},
      {"three_channels", with_fmt(1, 3, 44100, 6, 16, std::string(12, '\0'))},
      {"zero_rate", with_fmt(1, 1, 0, 2, 16, four)},
      {"absurd_rate", with_fmt(1, 1, 2000000000, 2, 16, four)},
      {"twelve_bits", with_fmt(1, 1, 44100, 2, 12, four)},
      {"double_float", with_fmt(3, 1, 44100, 8, 64, std::string(16, '\0'))},
      {"adpcm", with_fmt(2, 1, 44100, 2, 16, four)},
      {"bad_align", with_fmt(1, 2, 44100, 3, 16, four)},
      {"no_frames", with_fmt(1, 2, 44100, 4, 16, "\1\2")},
  };
  log::Capture cap;
  for (const Case& c : cases) {
    // Failures are logged once per name, so each row needs a name of its own; the second load
    // below must return null again without adding a line.
    const std::string name = std::string(c.name) + ".wav";
    EXPECT_EQ(load_wav(c.bytes, name), nullptr) << c.name;
    EXPECT_EQ(load_wav(c.bytes, name), nullptr) << c.name;
    EXPECT_EQ(cap.count(name + " not loaded"), 1) << c.name;
  }
  EXPECT_NE(load_wav(good, "good.wav"), nullptr);
  EXPECT_FALSE(cap.contains("good.wav"));
}

TEST(OggDecode, TheFixturePlaysAsATone) {
  ClipPtr clip = load_ogg(fixture("tone.ogg"), "tone.ogg");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip_length_seconds(*clip), 0.5, 1e-3);
  Mixer mixer(48000);
  OfflineRenderer out(mixer);
  auto p = mixer.create_player(clip);
  EXPECT_NEAR(p->length_seconds(), 0.5, 1e-3);
  p->play();
  const std::vector<float> got = out.render_frames(12000);  // 0.25 s
  for (const auto& ch : {test::left(got), test::right(got)}) {
    float peak = 0.0f;
    int crossings = 0;
    for (std::size_t i = 1; i < ch.size(); ++i) {
      peak = std::max(peak, std::fabs(ch[i]));
      crossings += (ch[i - 1] < 0.0f) != (ch[i] < 0.0f);
    }
    EXPECT_NEAR(peak, 0.5f, 0.05f);
    // A 440 Hz tone crosses zero twice a cycle: 2 * 440 * 0.25 s = 220. The slack allows for lossy
    // coding and for where the render cuts the wave.
    EXPECT_NEAR(crossings, 2 * 440 * 0.25, 4);
  }
  EXPECT_NEAR(p->position_seconds(), 0.25, 1e-9);
  out.render_frames(12000 + 100);
  EXPECT_FALSE(p->is_playing());
  EXPECT_NEAR(p->position_seconds(), 0.5, 1e-3);
}

TEST(OggDecode, LoopingAndPausedStreamsContinueTheSameWave) {
  ClipPtr clip = load_ogg(fixture("tone.ogg"), "tone.ogg");
  ASSERT_NE(clip, nullptr);
  // Reference: one loop decoded straight through.
  const std::vector<float> once = played_alone(clip, 24000);

  Mixer mixer(48000);
  OfflineRenderer out(mixer);
  auto p = mixer.create_player(clip);
  p->set_loop(true);
  p->play();
  std::vector<float> got = out.render_frames(10001);
  p->set_paused(true);
  out.render_frames(3000);
  p->set_paused(false);
  // With the first part this makes 58001 frames, which cross the loop point at 24000 and again at
  // 48000. What was rendered during the pause is left out, so playback must go on from frame
  // 10001.
  const std::vector<float> rest = out.render_frames(2 * 24000);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_TRUE(p->is_playing());
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_NEAR(got[i], once[i % once.size()], 1e-6f) << "at " << i / 2;
}

// The game may call play() on a stream that ended in the last mix before it
// looked: the voice is gone, so a fresh decoder is opened and it starts again.
TEST(OggDecode, AStreamThatEndedUnseenPlaysAgainFromTheStart) {
  ClipPtr clip = load_ogg(fixture("tone.ogg"), "tone.ogg");
  ASSERT_NE(clip, nullptr);
  const std::vector<float> want = played_alone(clip, 2000);
  for (bool together : {false, true}) {
    Mixer mixer(48000);
    OfflineRenderer out(mixer);
    auto a = mixer.create_player(clip);
    auto b = mixer.create_player(clip);
    a->set_volume_db(HALF_DB);  // two at half: their sum stays under full scale
    b->set_volume_db(HALF_DB);
    mixer.play_together(*a, *b);
    out.render_frames(24000 + 1000);  // past the end, nobody asks
    if (together)
      mixer.play_together(*a, *b);
    else
      a->play();
    EXPECT_TRUE(a->is_playing()) << together;
    EXPECT_EQ(b->is_playing(), together);
    const std::vector<float> got = out.render_frames(2000);
    // The volume set before the first play still applies after the second: one voice gives about
    // 0.5 of the wave, two give about 1.
    const float k = together ? 2.0f * HALF : HALF;
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_NEAR(got[i], k * want[i], 1e-6f) << together << " at " << i / 2;
  }
}

TEST(OggDecode, EachPlayerDecodesOnItsOwn) {
  ClipPtr clip = load_ogg(fixture("tone.ogg"), "tone.ogg");
  ASSERT_NE(clip, nullptr);
  const std::vector<float> once = played_alone(clip, 24000);

  // 3001 frames are about 27.51 cycles of the 440 Hz tone, so the late copy is nearly in antiphase
  // and the sum stays far from full scale, where the limiter would change it.
  const int late = 3001;
  Mixer mixer(48000);
  OfflineRenderer out(mixer);
  auto a = mixer.create_player(clip);
  auto b = mixer.create_player(clip);
  a->play();
  std::vector<float> got = out.render_frames(late);
  b->play();
  const std::vector<float> rest = out.render_frames(15000);
  got.insert(got.end(), rest.begin(), rest.end());
  for (std::size_t f = 0; f < got.size() / 2; ++f) {
    for (int c = 0; c < 2; ++c) {
      float want = once[2 * f + c];
      if (f >= static_cast<std::size_t>(late)) want += once[2 * (f - late) + c];
      ASSERT_NEAR(got[2 * f + c], want, 1e-5f) << f;
    }
  }
}

// Recomputes the checksum of the page that holds byte `at`, so a test can
// change a header field and still get past the page check.
void reseal_page(std::string& s, std::size_t at) {
  const std::size_t start = s.rfind("OggS", at);
  const std::size_t segments = static_cast<unsigned char>(s[start + 26]);
  // An Ogg page is a 27-byte head ending in the segment count, a table of that many lengths, and
  // the body they add up to. One segment of 30 bytes gives 27 + 1 + 30 = 58.
  std::size_t size = 27 + segments;
  for (std::size_t i = 0; i < segments; ++i) size += static_cast<unsigned char>(s[start + 27 + i]);
  // The checksum is defined over the page with its own four bytes at zero, so they are cleared
  // before the sum is taken.
  for (int i = 0; i < 4; ++i) s[start + 22 + i] = 0;
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(s[start + i])) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) s[start + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
}

// The fixture with its comment count (or vendor length) replaced.
std::string with_comment_field(const std::string& good, bool vendor, std::uint32_t value) {
  std::string s = good;
  const std::size_t c = s.find("\x03vorbis");
  const std::size_t vendor_at = c + 7;
  std::size_t field = vendor_at;
  if (!vendor) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + vendor_at;
    // The comment count sits behind the 4-byte vendor length and the vendor text: a vendor of 20
    // bytes puts it at vendor_at + 24. The top byte is widened before the shift because 0x80 << 24
    // does not fit an int.
    field = vendor_at + 4 + (p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::size_t>(p[3]) << 24));
  }
  for (int i = 0; i < 4; ++i) s[field + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  // Without a fresh checksum the page itself would be refused and the changed field would not be
  // reached.
  reseal_page(s, field);
  return s;
}

TEST(OggDecode, CodebooksTheDecoderWouldMisuseAreNamed) {
  log::Capture cap;
  for (const char* name : {"codebook_lattice_overflow.ogg", "codebook_product_overflow.ogg"}) {
    EXPECT_EQ(load_ogg(fixture(name), name), nullptr);
    EXPECT_TRUE(cap.contains(std::string(name) + " not loaded: codebook out of range")) << cap.text();
  }
}

TEST(OggDecode, EveryPackagedStreamPassesTheSetupChecks) {
  // The codebook walk reads what our encoder writes exactly as the decoder
  // does: a misread would silence the music.
  const std::filesystem::path bgm = std::filesystem::path(ZINT_TEST_PACKAGE_DIR) / "assets/audio/bgm";
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(bgm)) {
    if (e.path().extension() != ".ogg") continue;
    ++n;
    EXPECT_NE(load_ogg(io::read_file(e.path()).bytes, e.path().filename().string()), nullptr) << e.path();
  }
  // The count keeps the loop from passing on a folder that holds no streams.
  EXPECT_GE(n, 9);
}

TEST(OggDecode, ResealedFixtureStillLoads) {
  // Guards the helpers above: a resealed, unchanged page passes.
  std::string s = fixture("tone.ogg");
  reseal_page(s, s.find("\x03vorbis"));
  EXPECT_NE(load_ogg(s, "resealed.ogg"), nullptr);
}

TEST(OggDecode, AStreamPairStartedTogetherStaysAlignedThroughAPause) {
  ClipPtr clip = load_ogg(fixture("tone.ogg"), "tone.ogg");
  ASSERT_NE(clip, nullptr);
  const std::vector<float> once = played_alone(clip, 24000);

  // Two players of one stream at half: aligned, they mix to the wave itself.
  Mixer mixer(48000);
  OfflineRenderer out(mixer);
  auto track = mixer.create_player(clip);
  auto bed = mixer.create_player(clip);
  track->set_volume_db(HALF_DB);
  bed->set_volume_db(HALF_DB);
  track->set_loop(true);
  bed->set_loop(true);
  mixer.play_together(*track, *bed);
  std::vector<float> got = out.render_frames(9000);
  track->set_paused(true);
  // One player is paused a buffer before the other, and resumed a buffer before it too. Neither
  // may move on in these three renders: if the unpaused one ran alone, it would use up BLOCK
  // frames and `rest` would not continue from frame 9000.
  out.render_frames(Mixer::BLOCK);
  bed->set_paused(true);
  out.render_frames(Mixer::BLOCK);
  track->set_paused(false);
  out.render_frames(Mixer::BLOCK);
  bed->set_paused(false);
  const std::vector<float> rest = out.render_frames(30000);
  got.insert(got.end(), rest.begin(), rest.end());
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_NEAR(got[i], 2.0f * HALF * once[i % once.size()], 1e-5f) << i / 2;
}

TEST(OggDecode, CorruptOrTruncatedGivesNullAndOneLogLinePerName) {
  const std::string good = fixture("tone.ogg");
  ASSERT_GT(good.size(), 1000u);
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
  std::string bad_header = good;
  // Byte 40 is in the Vorbis identification header, at the low byte of the sample rate. One
  // changed bit leaves a believable rate, so a range check alone would let it through.
  bad_header[40] = static_cast<char>(bad_header[40] ^ 0x01);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A stream short of one byte or followed by four stray ones is refused whole, not played up to
  // the damage. Among the edited fields, 0x40000000 times 4 wraps to 0 in 32 bits, 1000 is a
  // modest count that still exceeds the packet, and 0x7fffffff is INT_MAX, which overflows an int
  // when anything is added.
  const Case cases[] = {
      {"empty", ""},
      {"garbage", std::string(300, 'x')},
      {"magic_only", "OggS"},
      {"first_page_cut", good.substr(0, 20)},
      {"headers_cut", good.substr(0, 200)},
      {"half", good.substr(0, good.size() / 2)},
      {"last_byte_missing", good.substr(0, good.size() - 1)},
      {"flipped_byte", flipped},
      {"flipped_header_byte", bad_header},
      {"trailing_junk", good + "junk"},
      {"a_wav", make_wav(WavFormat{}, {0.0f, 0.5f})},
      {"absurd_comment_count", with_comment_field(good, false, 0x40000000u)},
      {"comment_count_past_packet", with_comment_field(good, false, 1000u)},
      {"vendor_past_packet", with_comment_field(good, true, 0x7fffffffu)},
      // Codebooks whose setup is undefined in the decoder: a lattice power
      // past INT_MAX (found by fuzzing) and entries x dimensions past it.
      {"codebook_lattice_overflow", fixture("codebook_lattice_overflow.ogg")},
      {"codebook_product_overflow", fixture("codebook_product_overflow.ogg")},
  };
  log::Capture cap;
  for (const Case& c : cases) {
    const std::string name = std::string(c.name) + ".ogg";
    EXPECT_EQ(load_ogg(c.bytes, name), nullptr) << c.name;
    EXPECT_EQ(load_ogg(c.bytes, name), nullptr) << c.name;
    EXPECT_EQ(cap.count(name + " not loaded"), 1) << c.name;
  }
}

class PackageDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The package folder is shared by the whole process, so the one in force is kept here and put
    // back in TearDown; otherwise later tests would look in this folder.
    _old = io::package_dir();
    std::filesystem::create_directories(_dir / "assets/audio");
    io::set_package_dir(_dir);
  }
  void TearDown() override { io::set_package_dir(_old); }
  void put(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(io::write_atomic(_dir / rel, bytes));
  }
  // Members are set up in the order they are declared: _tmp must stay ahead of _dir, which takes
  // its path.
  zint::test::TempFolder _tmp{"zint-audio-pkg"};
  std::filesystem::path _old, _dir = _tmp.path();
};

TEST_F(PackageDir, LoadsByExtensionAndRefusesTheRest) {
  put("assets/audio/a.wav", make_wav(WavFormat{}, {0.1f, 0.2f}));
  put("assets/audio/t.ogg", fixture("tone.ogg"));
  // The extension picks the decoder, so WAV bytes under an .ogg name go to the Ogg loader and are
  // refused.
  put("assets/audio/wav_in_ogg.ogg", make_wav(WavFormat{}, {0.1f}));
  put("assets/audio/a.mp3", "ID3");
  log::Capture cap;
  EXPECT_NE(load_package("assets/audio/a.wav"), nullptr);
  EXPECT_NE(load_package("assets/audio/t.ogg"), nullptr);
  struct Case {
    const char* rel;
  };
  for (const Case c : {Case{"assets/audio/missing.wav"}, Case{"assets/audio/wav_in_ogg.ogg"},
                       Case{"assets/audio/a.mp3"}, Case{"../outside.wav"}}) {
    EXPECT_EQ(load_package(c.rel), nullptr) << c.rel;
    EXPECT_EQ(load_package(c.rel), nullptr) << c.rel;
    EXPECT_EQ(cap.count(std::string(c.rel) + " not loaded"), 1) << c.rel;
  }
  EXPECT_FALSE(cap.contains("a.wav not"));
}

}  // namespace
}  // namespace zint::audio

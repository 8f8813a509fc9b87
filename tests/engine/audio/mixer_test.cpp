/*
 * Checks what the mixer does with loaded clips: gain, limiting, pitch, looping, pausing, paired
 * starts, the pool of voices and the silent backend. A typical test makes a clip from computed
 * samples, creates a player on a local mixer, gives it commands and then renders, since sound and
 * position move on with the frames rendered. Ramps serve where frames must be told apart,
 * constants where levels matter and sines where pitch does. Output is interleaved stereo, so 2 * i
 * is the left sample of frame i. Mixers are declared before their renderers and players, which are
 * therefore destroyed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/backends.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/engine/audio/wav_builder.h"

namespace zint::audio {
namespace {

using test::float_wav;

constexpr int RATE = 48000;
// Gain changes are spread over one buffer of this many frames, so tests render whole BLOCKs to
// step past a change.
constexpr int BLOCK = Mixer::BLOCK;

ClipPtr mono(const std::vector<float>& s, int rate = RATE) {
  return load_wav(float_wav(s, rate), "test.wav");
}

// Stereo clip from two channel lists.
ClipPtr stereo(const std::vector<float>& l, const std::vector<float>& r, int rate = RATE) {
  std::vector<float> s;
  for (std::size_t i = 0; i < l.size(); ++i) {
    s.push_back(l[i]);
    s.push_back(r[i]);
  }
  return load_wav(float_wav(s, rate, 2), "stereo.wav");
}

int zero_crossings(const std::vector<float>& ch) {
  int n = 0;
  for (std::size_t i = 1; i < ch.size(); ++i) {
    // Zero counts as positive, so a wave that lands exactly on 0 is counted once: -0.1, 0, 0.1
    // gives 1. A full cycle gives 2.
    if ((ch[i - 1] < 0.0f) != (ch[i] < 0.0f)) ++n;
  }
  return n;
}

TEST(MixerGain, SettlesAtTheExactLinearAmplitude) {
  struct Case {
    double db;
    bool sine;
    float want_scale;  // of the clip's own value
  };
  // The factor is 10^(dB / 20), but -60 and below are exact silence, not 0.001, while -59 still
  // sounds at 0.001122. The +6 row stays under full scale, 0.5 * 1.995262 = 0.9976, so the limiter
  // leaves it alone.
  const Case cases[] = {
      {0.0, false, 1.0f},   {-6.0, false, 0.501187f},  {-20.0, false, 0.1f},    {-60.0, false, 0.0f},
      {-80.0, false, 0.0f}, {0.0, true, 1.0f},         {-6.0, true, 0.501187f}, {-20.0, true, 0.1f},
      {-60.0, true, 0.0f},  {-59.0, false, 0.001122f}, {6.0, false, 1.995262f},
  };
  for (const Case& c : cases) {
    const std::vector<float> src = c.sine ? test::sine(4800, 480.0, RATE) : test::constant(4800, 0.5f);
    Mixer mixer(RATE);
    OfflineRenderer out(mixer);
    auto p = mixer.create_player(mono(src));
    p->set_loop(true);
    p->play();
    out.render_frames(BLOCK);
    p->set_volume_db(c.db);  // from 0 dB: one ramped buffer, then settled
    out.render_frames(BLOCK);
    const std::vector<float> got = out.render_frames(2000);
    const int start = 2 * BLOCK;
    for (int i = 0; i < 2000; ++i) {
      // Two buffers were played before `got`, hence the start; the modulo follows the loop over
      // the 4800-frame clip, which holds 48 whole cycles of the sine.
      const float want = src[(start + i) % src.size()] * c.want_scale;
      ASSERT_NEAR(got[2 * i], want, 2e-6f) << c.db << " dB frame " << i;
      ASSERT_EQ(got[2 * i], got[2 * i + 1]);
      if (c.want_scale == 0.0f) {
        ASSERT_EQ(got[2 * i], 0.0f) << "silence must be exact at " << c.db << " dB";
      }
    }
  }
}

TEST(MixerLimit, ACrowdPastFullScaleIsHeldThereAndTheGainComesBack) {
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  // Three voices of 0.6 sum to 1.8 for a tenth of a second, then one is left.
  auto a = mixer.create_player(mono(test::constant(4800, 0.6f)));
  auto b = mixer.create_player(mono(test::constant(4800, 0.6f)));
  auto c = mixer.create_player(mono(test::constant(RATE, 0.6f)));
  a->play();
  b->play();
  c->play();
  const std::vector<float> got = out.render_frames(RATE);
  float peak = 0;
  for (float v : got) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 1.0f);
  EXPECT_NEAR(got[2 * 100], 1.0f, 1e-6f) << "held at full scale, not below it";
  // Soon after the crowd thins the lone voice is heard whole again.
  EXPECT_LT(got[2 * 4900], 0.6f) << "the gain comes back gradually";
  // The lone voice starts its recovery from 0.6 / 1.8 = 0.333 at frame 4800, and by frame 47000
  // the gain must be exactly 1, not merely near it.
  EXPECT_EQ(got[2 * 47000], 0.6f);
}

// A crowd: a music bed under effects that each peak near full scale, the
// effects spread over 100 ms, then a pile-up of all of them at once.
TEST(MixerMasterBus, TheTrimLeavesRoomForACrowdAndTheLimiterReportsItsCuts) {
  struct Case {
    const char* what;
    double master_db;
    int voices;  // effects at 0.45 over a bed at 0.2, all together
    bool cut;
  };
  // The sums are 0.2 + 2 * 0.45 = 1.1 and 0.2 + 5 * 0.45 = 2.45. For the first row to pass whole
  // and the last to be cut, MASTER_DB has to lie between about -7.8 and -0.8 dB; a trim outside
  // that range fails this table.
  const Case cases[] = {
      {"the game's trim: two effects and the bed pass whole", Mixer::MASTER_DB, 2, false},
      {"no trim: the same crowd is cut", 0.0, 2, true},
      {"the game's trim: a pile-up of five is cut", Mixer::MASTER_DB, 5, true},
  };
  for (const Case& c : cases) {
    Mixer mixer(RATE, c.master_db);
    OfflineRenderer out(mixer);
    const float trim = std::pow(10.0f, static_cast<float>(c.master_db) / 20.0f);
    std::vector<std::unique_ptr<Player>> crowd;
    crowd.push_back(mixer.create_player(mono(test::constant(RATE, 0.2f))));
    for (int i = 0; i < c.voices; ++i) crowd.push_back(mixer.create_player(mono(test::constant(4800, 0.45f))));
    for (auto& p : crowd) p->play();
    const std::vector<float> got = out.render_frames(RATE / 2);
    const LimiterStats s = mixer.take_limiter_stats();
    const float sum = 0.2f + 0.45f * static_cast<float>(c.voices);
    EXPECT_EQ(s.frames, static_cast<std::uint64_t>(RATE / 2)) << c.what;
    EXPECT_NEAR(s.peak, sum * trim, 1e-5f) << c.what << ": the bus before the limiter";
    float top = 0.0f;
    for (float v : got) top = std::max(top, std::fabs(v));
    EXPECT_LE(top, 1.0f) << c.what;
    if (c.cut) {
      EXPECT_GT(s.active, 4800u) << c.what << ": the crowd's frames and the recovery after";
      // `deepest` is the smallest gain applied, 1 / 1.1 = 0.909 for the untrimmed row; it stays at
      // 1 when nothing is cut.
      EXPECT_NEAR(s.deepest, 1.0f / (sum * trim), 1e-4f) << c.what << ": held at full scale";
    } else {
      EXPECT_EQ(s.active, 0u) << c.what;
      EXPECT_EQ(s.deepest, 1.0f) << c.what;
      EXPECT_FLOAT_EQ(got[2 * 100], sum * trim) << c.what << ": only the trim";
    }
    // The figures start again after each look.
    out.render_frames(RATE);
    const LimiterStats later = mixer.take_limiter_stats();
    // The bed has 24000 frames left of this second; the silent frames after it are counted as
    // well.
    EXPECT_EQ(later.frames, static_cast<std::uint64_t>(RATE)) << c.what;
    EXPECT_NEAR(later.peak, 0.2f * trim, 1e-5f) << c.what << ": the bed alone";
  }
}

TEST(MixerGain, AChangeRampsAcrossOneBufferWithoutAJump) {
  struct Case {
    double from_db, to_db;
  };
  const Case cases[] = {{0.0, -20.0}, {-20.0, 0.0}, {0.0, -60.0}, {-60.0, 0.0}, {-6.0, -12.0}};
  for (const Case& c : cases) {
    Mixer mixer(RATE);
    OfflineRenderer out(mixer);
    auto p = mixer.create_player(mono(test::constant(RATE, 1.0f)));
    p->set_volume_db(c.from_db);
    p->play();
    const std::vector<float> before = out.render_frames(BLOCK);
    p->set_volume_db(c.to_db);
    const std::vector<float> ramp = out.render_frames(BLOCK);
    const std::vector<float> after = out.render_frames(BLOCK);
    const float g0 = c.from_db <= -60.0 ? 0.0f : std::pow(10.0f, static_cast<float>(c.from_db) / 20.0f);
    const float g1 = c.to_db <= -60.0 ? 0.0f : std::pow(10.0f, static_cast<float>(c.to_db) / 20.0f);
    // Frame i of the ramp is expected at g0 + (i + 1) * (g1 - g0) / BLOCK. The first frame is
    // already one step away from the old level and the last is at the new one, so neither edge
    // repeats a value or jumps.
    const float step = std::fabs(g1 - g0) / BLOCK;
    EXPECT_NEAR(before[2 * (BLOCK - 1)], g0, 1e-6f);
    float prev = before[2 * (BLOCK - 1)];
    for (int i = 0; i < BLOCK; ++i) {
      const float v = ramp[2 * i];
      ASSERT_NEAR(std::fabs(v - prev), step, 1e-5f) << c.from_db << " -> " << c.to_db << " frame " << i;
      prev = v;
    }
    EXPECT_NEAR(ramp[2 * (BLOCK - 1)], g1, 1e-6f);
    for (int i = 0; i < BLOCK; ++i) ASSERT_NEAR(after[2 * i], g1, 1e-6f);
  }
}

TEST(MixerPitch, RaisesTheFrequencyAndShortensTheClip) {
  struct Case {
    int clip_rate;
    double asked;
    double pitch = 0.0;  // what plays, when not what was asked
  };
  const double NaN = std::nan("");
  // Rows without a third value play as asked. Pitch is held between 1/16 and 16, and requests of
  // 0, below 0 or NaN fall back to 1.
  const Case cases[] = {{48000, 1.0},      {48000, 2.0},        {48000, 0.5},
                        {48000, 1.5},      {24000, 1.0},        {24000, 2.0},
                        {44100, 1.0},      {48000, 40.0, 16.0}, {48000, 0.01, 1.0 / 16},
                        {48000, 0.0, 1.0}, {48000, -2.0, 1.0},  {48000, NaN, 1.0}};
  for (Case c : cases) {
    if (c.pitch == 0.0) c.pitch = c.asked;
    const double hz = 200.0;
    const int frames = c.clip_rate;  // one second
    Mixer mixer(RATE);
    OfflineRenderer out(mixer);
    auto p = mixer.create_player(mono(test::sine(frames, hz, c.clip_rate), c.clip_rate));
    p->set_pitch(c.asked);
    EXPECT_EQ(p->pitch(), c.pitch) << c.asked;
    p->play();
    // The clip is one second long at its own rate, so pitch 2 gives 0.5 s or 24000 output frames
    // and pitch 1/16 gives 768000. Stopping 4 frames short and then rendering 8 brackets the end,
    // leaving room for rounding.
    const double seconds = 1.0 / c.pitch;  // how long the clip lasts
    const int out_frames = static_cast<int>(std::lround(seconds * RATE));
    const std::vector<float> got = out.render_frames(out_frames - 4);
    EXPECT_TRUE(p->is_playing()) << c.clip_rate << " Hz at pitch " << c.pitch;
    // 2 crossings a cycle at hz * pitch.
    const double want = 2.0 * hz * c.pitch * (out_frames - 4) / RATE;
    // Pitch shortens the clip as much as it raises the tone, so the count is near 2 * 200 = 400 in
    // each row.
    EXPECT_NEAR(zero_crossings(test::left(got)), want, 3.0) << c.clip_rate << " Hz at pitch " << c.pitch;
    out.render_frames(8);
    EXPECT_FALSE(p->is_playing()) << c.clip_rate << " Hz at pitch " << c.pitch;
    // Position is in the clip's own time, so it ends at 1 s whatever the pitch.
    EXPECT_NEAR(p->position_seconds(), 1.0, 1e-9);
    const std::vector<float> tail = out.render_frames(BLOCK);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](float v) { return v == 0.0f; }));
  }
}

TEST(MixerLoop, TheSeamIsContinuousAtAnyPitch) {
  const int period = 96;           // 500 Hz at 48 kHz
  const int frames = period * 25;  // whole cycles, starting at the crest: a seam that
                                   // slipped towards silence would jump
  const std::vector<float> src = test::sine(frames, 500.0, RATE, 0.5f, 1.5707963267948966);
  float own_step = 0.0f;
  // The modulo takes in the step from the last sample back to the first, so the bound already
  // covers a clean seam. The largest step is about 0.033; a seam that dropped from the crest to
  // silence would jump 0.5.
  for (int i = 0; i < frames; ++i) own_step = std::max(own_step, std::fabs(src[(i + 1) % frames] - src[i]));
  for (double pitch : {1.0, 0.75, 1.5, 2.0, 3.3}) {
    Mixer mixer(RATE);
    OfflineRenderer out(mixer);
    auto p = mixer.create_player(mono(src));
    p->set_loop(true);
    p->set_pitch(pitch);
    p->play();
    const std::vector<float> got = test::left(out.render_frames(static_cast<int>(4.5 * frames / pitch)));
    float worst = 0.0f;
    for (std::size_t i = 1; i < got.size(); ++i) worst = std::max(worst, std::fabs(got[i] - got[i - 1]));
    // At pitch 2 neighbouring output frames lie two samples apart and may differ by two steps.
    // Below 1 they lie less than a sample apart and one step is the bound; the 1.001 is for
    // rounding.
    EXPECT_LE(worst, own_step * static_cast<float>(std::max(1.0, pitch)) * 1.001f) << "pitch " << pitch;
    EXPECT_TRUE(p->is_playing());
    EXPECT_LT(p->position_seconds(), p->length_seconds());
  }
}

TEST(MixerLoop, TheSampleAfterTheLastIsTheFirst) {
  const int frames = 1000;
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  // A ramp gives the frames different values, so one lost or doubled at the seam shows. Starting
  // at -0.25 keeps the first sample from looking like silence.
  auto p = mixer.create_player(mono(test::ramp(frames, -0.25f)));
  p->set_loop(true);
  p->play();
  const std::vector<float> got = test::left(out.render_frames(3 * frames + 10));
  for (int i = 0; i < 3 * frames + 10; ++i) {
    ASSERT_FLOAT_EQ(got[i], -0.25f + static_cast<float>(i % frames) / frames) << i;
  }
  EXPECT_NEAR(p->position_seconds(), 10.0 / RATE, 1e-9);
}

// Track on the left, bed on the right: aligned means both channels equal.
TEST(MixerTogether, ATrackAndItsBedStayAlignedThroughLoopsAndPauses) {
  const int frames = 1500;  // not a multiple of the buffer: loops fall mid-buffer
  const std::vector<float> r = test::ramp(frames);
  const std::vector<float> z(frames, 0.0f);
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  auto track = mixer.create_player(stereo(r, z));
  auto bed = mixer.create_player(stereo(z, r));
  track->set_loop(true);
  bed->set_loop(true);
  out.render_frames(333);  // start mid-stream
  mixer.play_together(*track, *bed);
  std::vector<float> all;
  auto take = [&](int n) {
    const std::vector<float> got = out.render_frames(n);
    all.insert(all.end(), got.begin(), got.end());
  };
  take(2 * frames + 77);
  track->set_paused(true);
  // The paused track leaves the left side silent, so equal channels demand that the bed be silent
  // on the right as well: the pair stands still while either is paused.
  take(BLOCK);  // one buffer with only the track paused
  bed->set_paused(true);
  take(700);
  track->set_paused(false);
  take(BLOCK);  // and one with only the track resumed
  bed->set_paused(false);
  take(3 * frames);
  for (std::size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << "frame " << i / 2;
  EXPECT_EQ(track->position_seconds(), bed->position_seconds());
  // The pair did advance and loop: 5 loops' worth minus the paused time.
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < all.size(); i += 2) nonzero += all[i] != 0.0f;
  // Silence would also pass the equality check above. With both players running, 3077 + 4500 =
  // 7577 frames were rendered, so more than 6000 nonzero ones prove that the pair played.
  EXPECT_GT(nonzero, static_cast<std::size_t>(4 * frames));
}

TEST(MixerTogether, PlayersStartedApartAreNotAligned) {
  // The same pair started by two play() calls a buffer apart shows what the
  // aligned start prevents.
  const int frames = 1500;
  const std::vector<float> r = test::ramp(frames);
  const std::vector<float> z(frames, 0.0f);
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  auto track = mixer.create_player(stereo(r, z));
  auto bed = mixer.create_player(stereo(z, r));
  track->play();
  out.render_frames(BLOCK);
  bed->play();
  const std::vector<float> got = out.render_frames(BLOCK);
  EXPECT_NE(got[20], got[21]);
}

TEST(MixerPause, ResumeContinuesWithTheNextSample) {
  struct Case {
    int before, paused_for;
    double pitch;
  };
  // In the last two rows the pause falls between source samples, at 1234 * 0.7 = 863.8 for one.
  // The exact comparison below demands that the fraction be kept, as rounding it would shift what
  // follows.
  const Case cases[] = {
      {700, 500, 1.0}, {BLOCK, BLOCK, 1.0}, {1, 3000, 1.0}, {1234, 100, 0.7}, {999, 999, 1.9}};
  const int frames = 20000;
  for (const Case& c : cases) {
    // Reference: the same player never paused.
    Mixer ref_mixer(RATE);
    OfflineRenderer ref_out(ref_mixer);
    auto ref = ref_mixer.create_player(mono(test::ramp(frames)));
    ref->set_pitch(c.pitch);
    ref->play();
    const std::vector<float> want = ref_out.render_frames(c.before + 2000);

    Mixer mixer(RATE);
    OfflineRenderer out(mixer);
    auto p = mixer.create_player(mono(test::ramp(frames)));
    p->set_pitch(c.pitch);
    p->play();
    const std::vector<float> a = out.render_frames(c.before);
    const double at = p->position_seconds();
    p->set_paused(true);
    const std::vector<float> gap = out.render_frames(c.paused_for);
    EXPECT_TRUE(std::all_of(gap.begin(), gap.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(p->is_playing()) << "a paused player is still playing";
    EXPECT_EQ(p->position_seconds(), at);
    p->set_paused(false);
    const std::vector<float> b = out.render_frames(2000);
    for (int i = 0; i < c.before; ++i) ASSERT_EQ(a[2 * i], want[2 * i]);
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(b[2 * i], want[2 * (c.before + i)]) << "frame " << i << " after resume";
  }
}

TEST(MixerPlayer, PlayRestartsStopSilencesAndTheEndIsReported) {
  const int frames = 3000;
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  auto p = mixer.create_player(mono(test::ramp(frames)));
  EXPECT_FALSE(p->is_playing());
  EXPECT_DOUBLE_EQ(p->length_seconds(), static_cast<double>(frames) / RATE);
  p->play();
  EXPECT_TRUE(p->is_playing()) << "playing from play(), before any mix";
  out.render_frames(1000);
  EXPECT_NEAR(p->position_seconds(), 1000.0 / RATE, 1e-12);
  p->play();  // restart
  std::vector<float> got = out.render_frames(10);
  EXPECT_EQ(got[0], 0.0f);
  EXPECT_FLOAT_EQ(got[2 * 9], 9.0f / frames);
  p->stop();
  EXPECT_FALSE(p->is_playing());
  got = out.render_frames(BLOCK);
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](float v) { return v == 0.0f; }));
  p->play();
  // Exactly the clip's length: the end must be reported with the last frame played, not one render
  // later.
  out.render_frames(frames);
  EXPECT_FALSE(p->is_playing());
  EXPECT_NEAR(p->position_seconds(), p->length_seconds(), 1e-12);
  p->play();  // a finished player plays again
  EXPECT_TRUE(p->is_playing());
  got = out.render_frames(5);
  EXPECT_FLOAT_EQ(got[2 * 4], 4.0f / frames);
}

TEST(MixerPlayer, NullClipGivesNoPlayer) {
  Mixer mixer(RATE);
  EXPECT_EQ(mixer.create_player(nullptr), nullptr);
}

TEST(MixerVoices, RunningOutIsLoggedAndAFreedVoiceIsReused) {
  log::Capture cap;
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  // At 0.01 a full pool sums to 0.01 * EFFECTS; that has to stay under 1, or the limiter would
  // change the level checked below.
  ClipPtr clip = mono(test::constant(RATE, 0.01f));
  constexpr int EFFECTS = Mixer::VOICES - Mixer::STREAM_RESERVE;
  std::vector<std::unique_ptr<Player>> players;
  for (int i = 0; i < EFFECTS + 3; ++i) {
    players.push_back(mixer.create_player(clip));
    players.back()->set_loop(true);
    players.back()->play();
  }
  for (int i = 0; i < EFFECTS; ++i) EXPECT_TRUE(players[i]->is_playing());
  for (int i = EFFECTS; i < EFFECTS + 3; ++i) EXPECT_FALSE(players[i]->is_playing());
  // Three plays were refused, but the warning comes once.
  EXPECT_EQ(cap.count("voices are playing"), 1);
  std::vector<float> got = out.render_frames(BLOCK);
  EXPECT_NEAR(got[2 * 100], 0.01f * EFFECTS, 1e-5f);
  players[5]->stop();
  players[EFFECTS]->play();
  EXPECT_TRUE(players[EFFECTS]->is_playing());
  players[7].reset();  // destroying also frees the voice
  players[EFFECTS + 1]->play();
  EXPECT_TRUE(players[EFFECTS + 1]->is_playing());
  got = out.render_frames(BLOCK);
  EXPECT_NEAR(got[2 * 100], 0.01f * EFFECTS, 1e-5f);
}

TEST(MixerVoices, EffectsNeverTakeTheVoicesKeptForMusic) {
  Mixer mixer(RATE);
  io::ReadResult r = io::read_file(ZINT_SOURCE_DIR "/tests/engine/audio/fixtures/tone.ogg");
  ASSERT_TRUE(r.ok());
  ClipPtr stream = load_ogg(r.bytes, "tone.ogg");
  // An Ogg clip plays as a stream and may use the reserved voices; this WAV clip counts as an
  // effect and may not. Nothing is rendered here, so no effect ends and gives its voice back.
  ClipPtr effect = mono(test::constant(RATE, 0.01f));
  ASSERT_TRUE(stream && effect);
  std::vector<std::unique_ptr<Player>> effects;
  for (int i = 0; i < Mixer::VOICES; ++i) {
    effects.push_back(mixer.create_player(effect));
    effects.back()->play();
  }
  EXPECT_EQ(std::count_if(effects.begin(), effects.end(), [](const auto& p) { return p->is_playing(); }),
            Mixer::VOICES - Mixer::STREAM_RESERVE);
  std::vector<std::unique_ptr<Player>> music;
  for (int i = 0; i < Mixer::STREAM_RESERVE + 1; ++i) {
    music.push_back(mixer.create_player(stream));
    music.back()->play();
  }
  for (int i = 0; i < Mixer::STREAM_RESERVE; ++i) EXPECT_TRUE(music[i]->is_playing()) << i;
  EXPECT_FALSE(music.back()->is_playing());  // every voice is taken now
}

TEST(MixerVoices, EndedVoicesGoBackToThePool) {
  Mixer mixer(RATE);
  OfflineRenderer out(mixer);
  ClipPtr clip = mono(test::constant(100, 0.5f));
  constexpr int EFFECTS = Mixer::VOICES - Mixer::STREAM_RESERVE;
  std::vector<std::unique_ptr<Player>> players;
  // Each round uses new players while the old ones stay alive, so voices come free through their
  // clips ending, not through destruction. That takes BLOCK to be at least the clip's 100 frames.
  for (int i = 0; i < 3 * EFFECTS; ++i) players.push_back(mixer.create_player(clip));
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < EFFECTS; ++i) {
      Player& p = *players[round * EFFECTS + i];
      p.play();
      EXPECT_TRUE(p.is_playing()) << "round " << round;
    }
    out.render_frames(BLOCK);
  }
}

TEST(MixerHeadless, CommandsDoNotPileUpWhenNothingMixes) {
  log::Capture cap;
  Mixer mixer(RATE);
  ClipPtr clip = mono(test::ramp(1000));
  // No renderer exists yet, so nothing mixes and takes the commands in. Each player is destroyed
  // at the end of its turn, and its voice has to come free without a mix; otherwise later plays
  // would be refused.
  for (int i = 0; i < 10000; ++i) {
    auto p = mixer.create_player(clip);
    p->set_volume_db(-3.0);
    p->play();
    p->set_pitch(1.5);
    ASSERT_TRUE(p->is_playing()) << i;
  }
  auto keep = mixer.create_player(clip);
  keep->play();
  EXPECT_FALSE(cap.contains("voices are playing"));
  // Only the one live player is heard once something mixes.
  OfflineRenderer out(mixer);
  const std::vector<float> got = out.render_frames(10);
  // 9/1000 is the ramp at pitch 1 from a single voice: a leftover player would add to it.
  EXPECT_FLOAT_EQ(got[2 * 9], 9.0f / 1000);
}

TEST(SilentBackend, PlayersFinishAndReportAsOnADevice) {
  Mixer mixer(RATE);
  SilentBackend backend;
  ASSERT_TRUE(backend.start(mixer));
  auto p = mixer.create_player(mono(test::constant(RATE / 2, 0.3f)));  // half a second
  auto loop = mixer.create_player(mono(test::constant(RATE, 0.3f)));
  loop->set_loop(true);
  p->play();
  loop->play();
  const double step = 1.0 / 60.0;
  for (int frame = 1; frame <= 29; ++frame) {
    backend.advance(step);
    // One step is 48000 / 60 = 800 frames, so 29 steps reach 23200 of the clip's 24000 and the
    // thirtieth ends it. The slack of one frame covers 1/60 not being exact in binary.
    ASSERT_TRUE(p->is_playing()) << frame;
    ASSERT_NEAR(p->position_seconds(), frame * step, 1.0 / RATE) << frame;
  }
  backend.advance(step);
  EXPECT_FALSE(p->is_playing());
  for (int frame = 31; frame <= 90; ++frame) backend.advance(step);
  EXPECT_NEAR(loop->position_seconds(), 0.5, 1.0 / RATE);  // 1.5 s into a 1 s loop
  backend.stop();
  // After stop() the passing of time no longer moves the mixer, so the position must not change.
  backend.advance(step);
  EXPECT_NEAR(loop->position_seconds(), 0.5, 1.0 / RATE);
}

TEST(MainMixer, IsOneInstance) {
  EXPECT_EQ(&main_mixer(), &main_mixer());
  // The shared mixer runs at the same rate as RATE, which these tests use.
  EXPECT_EQ(main_mixer().rate(), 48000);
}

}  // namespace
}  // namespace zint::audio

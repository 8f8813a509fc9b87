// The mixer with a real second thread mixing, as on a device. Its own test
// program so that `./zint test` can also run it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/engine/audio/wav_builder.h"

namespace zint::audio {
namespace {

constexpr int RATE = 48000;

// A storm of commands from the game thread while the device thread mixes:
// counted players (a short constant clip at 0 dB, each kept until it ends)
// among silent ones that start, pair up, pause, stop, change pitch and die
// in the middle of a mix. Every counted sample must be heard exactly once, so
// the device's running sum equals what the counted starts imply; a lost,
// doubled, cut or crossed voice changes it.
TEST(MixerThreads, ACommandStormIsHeardExactlyAsCommanded) {
  log::Capture cap;
  Mixer mixer(RATE);
  std::string ogg;
  {
    io::ReadResult r = io::read_file(ZINT_SOURCE_DIR "/tests/engine/audio/fixtures/tone.ogg");
    ASSERT_TRUE(r.ok());
    ogg = std::move(r.bytes);
  }
  ClipPtr stream = load_ogg(ogg, "tone.ogg");
  ClipPtr noise = load_wav(test::float_wav(test::sine(2000, 440.0, RATE), RATE), "sine.wav");
  // 0.25 sums exactly in float however many counted voices overlap.
  constexpr int COUNTED_FRAMES = 300;
  constexpr float LEVEL = 0.25f;
  ClipPtr counted = load_wav(test::float_wav(test::constant(COUNTED_FRAMES, LEVEL), RATE), "dc.wav");
  ASSERT_TRUE(stream && noise && counted);

  std::atomic<bool> done{false};
  std::atomic<long> renders{0};
  double heard_left = 0.0, heard_right = 0.0;  // the device's own; read after join
  std::thread device([&] {
    std::vector<float> buf(2 * 700);
    for (int n = 0; !done; ++n) {
      const int frames = 64 + (n * 97) % 637;  // uneven device buffers
      mixer.render(buf.data(), frames);
      for (int i = 0; i < frames; ++i) {
        heard_left += buf[2 * i];
        heard_right += buf[2 * i + 1];
      }
      renders.fetch_add(1);
    }
  });

  constexpr int ROUNDS = 400;
  constexpr int LIVE = 12;
  std::vector<std::unique_ptr<Player>> live;  // counted, not yet ended
  int started = 0;
  long last = -1;
  for (int i = 0; i < ROUNDS; ++i) {
    // One round a render at most: voices freed during a long render come back
    // after it, and the pool must never run dry (a dropped start is not a fault).
    while (renders.load() == last) std::this_thread::yield();
    last = renders.load();

    auto a = mixer.create_player(i % 3 == 0 ? stream : noise);
    auto b = mixer.create_player(stream);
    a->set_volume_db(-80.0);
    b->set_volume_db(-80.0);
    a->set_pitch(0.5 + (i % 7) * 0.3);
    a->set_loop(i % 2 == 1);
    a->play();
    mixer.play_together(*a, *b);
    b->set_paused(i % 2 == 0);

    if (live.size() < LIVE) {
      live.push_back(mixer.create_player(counted));
      live.back()->play();
      ++started;
    }
    (void)a->position_seconds();
    if (i % 4 == 0) b->stop();
    if (i % 5 == 0) a->set_paused(true);
    // Ended counted players go; the silent pair dies here, maybe mid-mix.
    for (std::size_t k = 0; k < live.size();) {
      if (live[k]->is_playing()) {
        ++k;
      } else {
        EXPECT_DOUBLE_EQ(live[k]->position_seconds(), static_cast<double>(COUNTED_FRAMES) / RATE);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  // The last counted players finish on the device.
  for (int spins = 0; !live.empty() && spins < 1000000; ++spins) {
    for (std::size_t k = 0; k < live.size();) {
      if (live[k]->is_playing())
        ++k;
      else
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    }
    std::this_thread::yield();
  }
  EXPECT_TRUE(live.empty()) << live.size() << " counted players never ended";
  done = true;
  device.join();

  EXPECT_FALSE(cap.contains("voices are playing"));
  const double want = static_cast<double>(started) * COUNTED_FRAMES * LEVEL;
  EXPECT_EQ(heard_left, want) << started << " counted starts";
  EXPECT_EQ(heard_right, want);
}

}  // namespace
}  // namespace zint::audio

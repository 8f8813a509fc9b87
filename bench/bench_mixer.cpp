// Mixer cost at 48 kHz as a share of one core: 32 effect voices (WAV samples at
// various pitches and gains) and 4 OGG streams, the budget being under 1 %.
// Uses the forged package sounds when present, else made-up clips and the
// test fixture stream.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

using namespace zint;

namespace {

constexpr int RATE = 48000;
constexpr int BUFFER = 512;  // frames a device asks for at a time

// Packs mono float samples into a WAV held in memory, so the made-up clips go through a WAV loader
// like a file's bytes would. The size after RIFF leaves out the first 8 bytes of the 44-byte
// header: 11,025 samples give 36 + 44,100 = 44,136.
std::string float_wav(const std::vector<float>& s, int rate) {
  // Writes the low n bytes of v, lowest first, as RIFF requires whatever the host's byte order.
  auto put = [](std::string& o, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  std::string o = "RIFF";
  put(o, static_cast<std::uint32_t>(36 + 4 * s.size()), 4);
  o += "WAVEfmt ";
  put(o, 16, 4);
  put(o, 3, 2);
  put(o, 1, 2);
  put(o, static_cast<std::uint32_t>(rate), 4);
  put(o, static_cast<std::uint32_t>(rate * 4), 4);
  put(o, 4, 2);
  put(o, 32, 2);
  o += "data";
  put(o, static_cast<std::uint32_t>(4 * s.size()), 4);
  for (float x : s) {
    std::uint32_t u;
    // Copies the float's bits; a pointer cast would break the aliasing rules.
    std::memcpy(&u, &x, 4);
    put(o, u, 4);
  }
  return o;
}

std::vector<audio::ClipPtr> effect_clips() {
  std::vector<audio::ClipPtr> clips;
  const std::filesystem::path dir = io::package_dir() / "assets/audio/sfx";
  // With an error code, a missing directory gives an empty range instead of an exception, which
  // leads to the made-up clips below.
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  // Directory order is unspecified. Sorting gives each voice the same clip on every run, so
  // results can be compared.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    if (auto c = audio::load_package("assets/audio/sfx/" + n)) clips.push_back(c);
  }
  if (clips.empty()) {
    for (int k = 0; k < 8; ++k) {
      std::vector<float> s(22050 / 2);
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.3f * std::sin(0.05f * (k + 1) * static_cast<float>(i));
      // The clips alternate between two rates, and neither is the mixer's 48,000.
      clips.push_back(audio::load_wav(float_wav(s, k % 2 ? 22050 : 44100), "bench.wav"));
    }
  }
  return clips;
}

std::vector<audio::ClipPtr> stream_clips() {
  std::vector<audio::ClipPtr> clips;
  for (const char* n : {"bgm_run", "bgm_run_bed", "bgm_boss", "bgm_menu"}) {
    if (auto c = audio::load_package(std::string("assets/audio/bgm/") + n + ".ogg")) clips.push_back(c);
  }
  if (clips.empty()) {
    // Found from this source file's path as it was compiled, so the fallback needs the source tree
    // at run time.
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    io::ReadResult r = io::read_file(here / "../tests/engine/audio/fixtures/tone.ogg");
    if (auto c = r.ok() ? audio::load_ogg(r.bytes, "tone.ogg") : nullptr) clips.push_back(c);
  }
  return clips;
}

void run(benchmark::State& state, int effects, int streams) {
  log::set_min_level(log::Level::Error);
  audio::Mixer mixer(RATE);
  const std::vector<audio::ClipPtr> sfx = effect_clips();
  const std::vector<audio::ClipPtr> bgm = stream_clips();
  // Must come before the loops below, where a remainder by an empty list's size would be
  // undefined. A case that asks for none of a kind does not need its clips.
  if ((effects && sfx.empty()) || (streams && bgm.empty())) {
    state.SkipWithError("no sounds to mix");
    return;
  }
  std::vector<std::unique_ptr<audio::Player>> players;
  for (int i = 0; i < effects; ++i) {
    auto p = mixer.create_player(sfx[i % sfx.size()]);
    p->set_loop(true);  // keep all of them sounding
    // Pitches run from 0.8 to 1.25 in ten steps (i = 5 gives 1.05) and volumes from -12 to 0 dB in
    // five, so neighbouring voices differ even when they share a clip.
    p->set_pitch(0.8 + 0.45 * (i % 10) / 9.0);
    p->set_volume_db(-12.0 + (i % 5) * 3.0);
    p->play();
    players.push_back(std::move(p));
  }
  for (int i = 0; i < streams; ++i) {
    auto p = mixer.create_player(bgm[i % bgm.size()]);
    p->set_loop(true);
    p->set_volume_db(-3.0);
    p->play();
    players.push_back(std::move(p));
  }
  // Two samples for each frame.
  std::vector<float> out(2 * BUFFER);
  for (auto _ : state) {
    mixer.render(out.data(), BUFFER);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // CPU time per second of sound, in percent of one core.
  const double audio_seconds = static_cast<double>(BUFFER) / RATE;
  // The inverted rate is the time of one iteration divided by this value. A buffer lasts 512 /
  // 48000 s = 10.67 ms, so rendering it in 0.1067 ms reads as 1 percent.
  state.counters["core_pct"] = benchmark::Counter(
      audio_seconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["budget_pct"] = 1.0;
}

void BM_Mixer32Voices4Streams(benchmark::State& state) { run(state, 32, 4); }
void BM_Mixer32Voices(benchmark::State& state) { run(state, 32, 0); }
void BM_Mixer4Streams(benchmark::State& state) { run(state, 0, 4); }

}  // namespace

BENCHMARK(BM_Mixer32Voices4Streams);
BENCHMARK(BM_Mixer32Voices);
BENCHMARK(BM_Mixer4Streams);
BENCHMARK_MAIN();

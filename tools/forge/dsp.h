#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace zint::forge {

constexpr int RATE = 48000;
constexpr double PI = 3.14159265358979323846;

inline double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }
inline double gain_to_db(double g) { return g <= 1e-9 ? -180.0 : 20.0 * std::log10(g); }
inline double midi_to_hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Seeded noise so that every forge run writes the same bytes.
class Noise {
 public:
  explicit Noise(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t next_u64();
  double next() { return static_cast<double>(next_u64() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

 private:
  uint64_t _state;
};

// Zero-delay state-variable filter: stable under fast cutoff sweeps.
class Svf {
 public:
  void set(double cutoff_hz, double q);
  double lowpass(double x);
  double highpass(double x);

 private:
  void step(double x, double& lp, double& bp, double& hp);
  double _g = 0.0, _k = 1.4, _a1 = 0.0, _a2 = 0.0, _a3 = 0.0;
  double _ic1 = 0.0, _ic2 = 0.0;
};

// A small stereo room: parallel damped combs then allpasses per side.
class Reverb {
 public:
  explicit Reverb(double size);
  void process(std::span<const float> send, std::span<float> stereo_out, double wet);

 private:
  struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0.0f;
  };
  struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
  };
  std::vector<Comb> _combs[2];
  std::vector<Allpass> _allpasses[2];
  float _feedback;
  float _damp = 0.35f;
};

// A second-order section (transposed direct form II), run in double.
struct Biquad {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
  double z1 = 0.0, z2 = 0.0;
  double process(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};
Biquad highpass_biquad(double hz, double q);
// Runs the sections in turn over each channel of an interleaved buffer.
void filter(std::span<float> interleaved, int channels, std::span<const Biquad> sections);

// Every forged file ends with this: a 20 Hz high-pass that takes out the DC
// and sub-bass no speaker plays, which would only eat headroom and loudness.
constexpr double DC_BLOCK_HZ = 20.0;
void dc_block(std::span<float> interleaved, int channels);
double mean(std::span<const float> x);

// Loudness as the ear hears it: K-weighted power summed over channels, after
// the standard loudness recommendation, in LUFS. A mono effect plays on both
// speakers in the game, so add MONO_ON_TWO_DB to compare it with music.
constexpr double MONO_ON_TWO_DB = 3.0103;
// The loudest 400 ms (the momentary loudness at its peak); shorter sounds are
// heard against the silence after them.
double momentary_max_lufs(std::span<const float> interleaved, int channels);
// The whole file, gated (-70 LUFS absolute, -10 LU relative).
double integrated_lufs(std::span<const float> interleaved, int channels);
// A phone speaker: fourth-order Butterworth high-pass at 300 Hz.
constexpr double PHONE_HZ = 300.0;
std::vector<float> phone_speaker(std::span<const float> interleaved, int channels);
// Short-term loudness (3 s windows) every 100 ms across a file, ungated.
std::vector<double> short_term_lufs(std::span<const float> interleaved, int channels);

// How alike two sounds are to a listener. Both read a sound as the ear
// resolves it: power in third-octave bands from 40 Hz to 16 kHz, 2048-point
// Hann frames every 512 samples, from its onset (the first sample 40 dB under
// its peak). Mono.
// The long-term spectra (power summed over the sound, dB, floored 60 dB under
// the louder top band) correlated band by band: where the sounds sit in pitch.
double spectrum_correlation(std::span<const float> a, std::span<const float> b);
// The band spectrograms aligned at their onsets and correlated cell by cell
// (dB), over the cells that either sound makes heard (within 50 dB of its own
// loudest cell): silence in both is not a likeness. Where and when.
double heard_likeness(std::span<const float> a, std::span<const float> b);
// Variants of one cue must sound further apart than this pair of unrelated
// cues does, and death variants sit in different bands.
struct VariantPair {
  const char *a, *b;
};
constexpr VariantPair UNRELATED{"boom", "candle_lit"};
constexpr double DEATH_SPECTRUM_MOST = 0.9;

// |X(k)|^2 for k below N/2 of a block whose length N is a power of two.
std::vector<double> power_spectrum(std::span<const double> block);

// Level measures over a mono or interleaved buffer.
double peak(std::span<const float> x);
// True peak: the largest magnitude between the samples as a converter rebuilds
// the wave, read 4x oversampled (windowed-sinc interpolation, 24 taps a phase).
constexpr int TRUE_PEAK_OVERSAMPLE = 4;
double true_peak(std::span<const float> interleaved, int channels);
// Per frame, over the channels: the true peak from that sample to the next.
// Frames whose neighbourhood cannot reach past skip_under keep their sample
// peak (the limiter and the meter need no more there).
std::vector<float> true_peak_envelope(std::span<const float> interleaved, int channels, double skip_under = 0.0);
double rms(std::span<const float> x);
// Loudest RMS over 50 ms windows: a fair level for short, spiky effects.
double window_rms(std::span<const float> mono);
void apply_gain(std::span<float> x, double gain);
// Look-ahead true-peak limiter so loud notes are held under the ceiling without clipping.
void limit(std::span<float> interleaved, int channels, double ceiling);
// The limiter, then one gain for what the look-ahead missed: the true peak
// ends at or under the ceiling.
void limit_true_peak(std::span<float> interleaved, int channels, double ceiling);

}  // namespace zint::forge

/*
 * Makes, shapes and measures sound: noise, filters and a reverb, peak limiting, loudness readings
 * and two spectral comparisons. Multi-channel buffers are interleaved, and a frame is one sample
 * of each channel. The limiter and true_peak rest on true_peak_envelope, the loudness functions
 * read differences of one prefix sum of K-weighted power, and the comparisons share band_pair,
 * which lines two sounds up at their onsets. Noise, Svf and Reverb keep state between calls, so
 * their results depend on the order of calls.
 */
#include "tools/forge/dsp.h"

#include <algorithm>
#include <complex>
#include <deque>
#include <numeric>

namespace zint::forge {

// SplitMix64: the state only steps by an odd constant and the mixing works on a copy, so the same
// starting state gives the same run of values.
uint64_t Noise::next_u64() {
  uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Svf::set(double cutoff_hz, double q) {
  // tan grows without bound towards half of RATE, so the cutoff stops short of it. Only
  // coefficients change here, not the filter's memory, so the cutoff can move while a sound runs.
  double fc = std::clamp(cutoff_hz, 10.0, RATE * 0.45);
  _g = std::tan(PI * fc / RATE);
  _k = 1.0 / std::max(q, 0.1);
  _a1 = 1.0 / (1.0 + _g * (_g + _k));
  _a2 = _g * _a1;
  _a3 = _g * _a2;
}

// One step of a state-variable filter with trapezoidal integrators. _ic1 and _ic2 are their memory
// and change only after v1 and v2 have read the old values. The outputs add back to the input: lp
// + _k * bp + hp = x. Each call advances the filter by one sample, also through lowpass and
// highpass.
void Svf::step(double x, double& lp, double& bp, double& hp) {
  double v3 = x - _ic2;
  double v1 = _a1 * _ic1 + _a2 * v3;
  double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
  _ic1 = 2.0 * v1 - _ic1;
  _ic2 = 2.0 * v2 - _ic2;
  lp = v2;
  bp = v1;
  hp = x - _k * v1 - v2;
}

double Svf::lowpass(double x) {
  double lp, bp, hp;
  step(x, lp, bp, hp);
  return lp;
}

double Svf::highpass(double x) {
  double lp, bp, hp;
  step(x, lp, bp, hp);
  return hp;
}

// The feedback runs from 0.7 to 0.98 (a size of 0.5 gives 0.84) and stays below 1, so the tail
// dies away. Delays are given in samples at 44100 Hz and scaled to RATE; the second side's are 23
// longer, so the two sides ring differently.
Reverb::Reverb(double size) : _feedback(static_cast<float>(0.7 + 0.28 * std::clamp(size, 0.0, 1.0))) {
  static const int COMBS[] = {1557, 1617, 1491, 1422, 1277, 1356};
  static const int ALLPASSES[] = {556, 441, 341};
  for (int side = 0; side < 2; ++side) {
    for (int len : COMBS) {
      Comb c;
      c.buf.assign(static_cast<size_t>((len + side * 23) * RATE / 44100), 0.0f);
      _combs[side].push_back(std::move(c));
    }
    for (int len : ALLPASSES) {
      Allpass a;
      a.buf.assign(static_cast<size_t>((len + side * 23) * RATE / 44100), 0.0f);
      _allpasses[side].push_back(std::move(a));
    }
  }
}

// Adds to stereo_out and does not clear it. The combs run side by side on the input, and their sum
// passes through the allpasses in turn. The delay lines carry over between calls, so hearing the
// tail takes further send samples, even if silent.
void Reverb::process(std::span<const float> send, std::span<float> stereo_out, double wet) {
  const float gain = static_cast<float>(wet * 0.12);
  for (size_t i = 0; i < send.size() && 2 * i + 1 < stereo_out.size(); ++i) {
    for (int side = 0; side < 2; ++side) {
      float in = send[i];
      float acc = 0.0f;
      for (Comb& c : _combs[side]) {
        float y = c.buf[c.pos];
        c.store = y * (1.0f - _damp) + c.store * _damp;
        c.buf[c.pos] = in + c.store * _feedback;
        if (++c.pos == c.buf.size()) c.pos = 0;
        acc += y;
      }
      for (Allpass& a : _allpasses[side]) {
        float b = a.buf[a.pos];
        float y = b - acc;
        a.buf[a.pos] = acc + b * 0.5f;
        if (++a.pos == a.buf.size()) a.pos = 0;
        acc = y;
      }
      stereo_out[2 * i + static_cast<size_t>(side)] += acc * gain;
    }
  }
}

double peak(std::span<const float> x) {
  double p = 0.0;
  for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

double rms(std::span<const float> x) {
  if (x.empty()) return 0.0;
  double s = 0.0;
  for (float v : x) s += static_cast<double>(v) * v;
  return std::sqrt(s / static_cast<double>(x.size()));
}

double window_rms(std::span<const float> mono) {
  const size_t win = RATE / 20;
  if (mono.size() <= win) return rms(mono);
  double best = 0.0;
  for (size_t start = 0; start + win <= mono.size(); start += win / 5)
    best = std::max(best, rms(mono.subspan(start, win)));
  return best;
}

void apply_gain(std::span<float> x, double gain) {
  for (float& v : x) v = static_cast<float>(v * gain);
}

void limit(std::span<float> x, int channels, double ceiling) {
  const size_t ch = static_cast<size_t>(channels);
  const size_t frames = x.size() / ch;
  const size_t ahead = RATE / 200;  // 5 ms
  // need first holds each frame's peak, then the gain it asks for: at a ceiling of 0.5, a peak of
  // 0.8 gives 0.625. Peaks under the ceiling need not be exact, as their gain is 1 anyway.
  std::vector<float> need = true_peak_envelope(x, channels, ceiling);
  for (float& p : need) p = static_cast<float>(p > ceiling ? ceiling / p : 1.0);
  // Sliding minimum over the look-ahead window, then a box average of the same
  // width: every frame's gain stays at or below what its own peak needs.
  std::vector<float> held(frames);
  std::deque<size_t> window;
  // Walking backwards puts frames f to f + ahead in the window. Its gains rise from front to back,
  // so the front is the smallest.
  for (size_t f = frames; f-- > 0;) {
    while (!window.empty() && need[window.back()] >= need[f]) window.pop_back();
    window.push_back(f);
    while (window.front() > f + ahead) window.pop_front();
    held[f] = need[window.front()];
  }
  double sum = 0.0;
  for (size_t f = 0; f < frames; ++f) {
    sum += held[f];
    if (f > ahead) sum -= held[f - ahead - 1];
    size_t count = std::min(f + 1, ahead + 1);
    // The gain drops `ahead` frames before a peak, and once the peak is past the average lifts it
    // back over about the same time. All channels share one gain, which keeps their balance.
    double g = std::min(static_cast<double>(held[f]), sum / static_cast<double>(count));
    if (f < ahead) g = std::min(g, static_cast<double>(held[f]));
    for (size_t c = 0; c < ch; ++c) x[f * ch + c] = static_cast<float>(x[f * ch + c] * g);
  }
}

void limit_true_peak(std::span<float> x, int channels, double ceiling) {
  limit(x, channels, ceiling);
  // A changing gain reshapes the wave, so a point between samples may still pass the ceiling.
  // Scaling the whole sound settles it: 0.92 against 0.90 gives a gain of 0.978.
  const double p = true_peak(x, channels);
  if (p > ceiling) apply_gain(x, ceiling / p);
}

namespace {

// Interpolation taps for the three points between two samples: a Hann-windowed
// sinc over 24 samples, each phase scaled to pass DC at 1.
constexpr int TP_HALF = 12;
struct TruePeakTaps {
  double h[TRUE_PEAK_OVERSAMPLE - 1][2 * TP_HALF];
  TruePeakTaps() {
    for (int p = 1; p < TRUE_PEAK_OVERSAMPLE; ++p) {
      double sum = 0.0;
      for (int k = 0; k < 2 * TP_HALF; ++k) {
        // The point sits p/4 past sample TP_HALF - 1 of the window.
        const double t = static_cast<double>(p) / TRUE_PEAK_OVERSAMPLE - static_cast<double>(k - (TP_HALF - 1));
        const double sinc = std::fabs(t) < 1e-12 ? 1.0 : std::sin(PI * t) / (PI * t);
        const double w = 0.5 + 0.5 * std::cos(PI * t / TP_HALF);
        h[p - 1][k] = sinc * w;
        sum += h[p - 1][k];
      }
      // As the taps of a phase sum to 1, l1 tells how far an interpolated point can exceed the
      // largest sample under the taps.
      double l1 = 0.0;
      for (double& v : h[p - 1]) {
        v /= sum;
        l1 += std::fabs(v);
      }
      reach = std::max(reach, l1);
    }
  }
  double reach = 0.0;  // the largest sum of |tap| over the phases
};

}  // namespace

// Entry f is the largest magnitude of sample f and the points between f and f + 1, over all
// channels. Where those points cannot pass skip_under only the sample counts, so entries at or
// below skip_under may read low.
std::vector<float> true_peak_envelope(std::span<const float> x, int channels, double skip_under) {
  static const TruePeakTaps taps;
  const size_t ch = static_cast<size_t>(channels), frames = x.size() / ch;
  const long n = static_cast<long>(frames);
  std::vector<float> env(frames, 0.0f);
  std::deque<long> window;  // sliding maximum of |x| over the taps' reach
  for (size_t c = 0; c < ch; ++c) {
    auto at = [&](long f) { return f < 0 || f >= n ? 0.0 : static_cast<double>(x[static_cast<size_t>(f) * ch + c]); };
    window.clear();
    long next = 0;
    for (long f = 0; f < n; ++f) {
      for (; next <= std::min(n - 1, f + TP_HALF); ++next) {
        while (!window.empty() && std::fabs(at(window.back())) <= std::fabs(at(next))) window.pop_back();
        // Magnitudes fall from front to back, so the front is the largest sample that the taps
        // reach, from f - 11 to f + 12.
        window.push_back(next);
      }
      while (window.front() < f - (TP_HALF - 1)) window.pop_front();
      double top = std::fabs(at(f));
      // The points between cannot pass the taps' sum times the largest sample they reach.
      if (std::fabs(at(window.front())) * taps.reach > skip_under) {
        for (const auto& h : taps.h) {
          double y = 0.0;
          for (int k = 0; k < 2 * TP_HALF; ++k) y += h[k] * at(f + k - (TP_HALF - 1));
          top = std::max(top, std::fabs(y));
        }
      }
      env[static_cast<size_t>(f)] = std::max(env[static_cast<size_t>(f)], static_cast<float>(top));
    }
  }
  return env;
}

double true_peak(std::span<const float> x, int channels) {
  // Only stretches that could beat the sample peak need their points between.
  const std::vector<float> env = true_peak_envelope(x, channels, peak(x));
  return env.empty() ? 0.0 : static_cast<double>(*std::max_element(env.begin(), env.end()));
}

}  // namespace zint::forge

namespace zint::forge {

Biquad highpass_biquad(double hz, double q) {
  const double w = 2.0 * PI * hz / RATE;
  const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
  const double a0 = 1.0 + alpha;
  Biquad f;
  f.b0 = (1.0 + c) / 2.0 / a0;
  f.b1 = -(1.0 + c) / a0;
  f.b2 = f.b0;
  f.a1 = -2.0 * c / a0;
  f.a2 = (1.0 - alpha) / a0;
  return f;
}

void filter(std::span<float> x, int channels, std::span<const Biquad> sections) {
  const size_t ch = static_cast<size_t>(channels);
  for (size_t c = 0; c < ch; ++c) {
    // A new copy of the sections for each channel keeps one channel's filter memory out of the
    // next.
    std::vector<Biquad> s(sections.begin(), sections.end());
    for (size_t i = c; i < x.size(); i += ch) {
      double v = x[i];
      for (Biquad& b : s) v = b.process(v);
      x[i] = static_cast<float>(v);
    }
  }
}

void dc_block(std::span<float> x, int channels) {
  const Biquad hp = highpass_biquad(DC_BLOCK_HZ, std::sqrt(0.5));
  filter(x, channels, std::span<const Biquad>(&hp, 1));
}

double mean(std::span<const float> x) {
  double s = 0.0;
  for (float v : x) s += v;
  return x.empty() ? 0.0 : s / static_cast<double>(x.size());
}

namespace {

// The recommendation's two stages at 48 kHz: a head shelf, then a high-pass.
constexpr Biquad K_SHELF{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                         0.73248077421585};
// Like the shelf's, these coefficients hold at 48 kHz only; another RATE would need others.
constexpr Biquad K_HIGHPASS{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

// Prefix sums of K-weighted power summed over channels, one entry a frame.
std::vector<double> k_power_prefix(std::span<const float> x, int channels) {
  const size_t ch = static_cast<size_t>(channels), frames = x.size() / ch;
  // The extra first entry is 0, so the power of frames i up to j is prefix[j] - prefix[i]. Frame
  // powers 1, 4, 9 give 0, 1, 5, 14, and the last two frames make 14 - 1 = 13.
  std::vector<double> prefix(frames + 1, 0.0);
  for (size_t c = 0; c < ch; ++c) {
    Biquad s1 = K_SHELF, s2 = K_HIGHPASS;
    for (size_t f = 0; f < frames; ++f) {
      double v = s2.process(s1.process(x[f * ch + c]));
      prefix[f + 1] += v * v;
    }
  }
  for (size_t f = 0; f < frames; ++f) prefix[f + 1] += prefix[f];
  return prefix;
}

// Zero power has no logarithm, so silence reads as -200.
double lufs(double power) { return power <= 1e-20 ? -200.0 : -0.691 + 10.0 * std::log10(power); }

constexpr size_t BLOCK = RATE * 2 / 5;  // 400 ms

}  // namespace

double momentary_max_lufs(std::span<const float> x, int channels) {
  const std::vector<double> p = k_power_prefix(x, channels);
  const size_t frames = p.size() - 1;
  // A shorter sound is still divided by a whole block, as if silence followed it: 100 ms of steady
  // sound reads about 6 dB lower than 400 ms of it.
  if (frames <= BLOCK) return lufs(p[frames] / static_cast<double>(BLOCK));
  double best = 0.0;
  for (size_t at = 0;; at += RATE / 1000) {
    // The last window is pulled back to end on the last frame, so the ending is measured whatever
    // the length.
    size_t from = std::min(at, frames - BLOCK);
    best = std::max(best, p[from + BLOCK] - p[from]);
    if (from == frames - BLOCK) break;
  }
  return lufs(best / static_cast<double>(BLOCK));
}

double integrated_lufs(std::span<const float> x, int channels) {
  const std::vector<double> p = k_power_prefix(x, channels);
  const size_t frames = p.size() - 1;
  std::vector<double> blocks;
  for (size_t at = 0; at + BLOCK <= frames; at += BLOCK / 4)
    blocks.push_back((p[at + BLOCK] - p[at]) / static_cast<double>(BLOCK));
  if (blocks.empty()) return lufs(p[frames] / static_cast<double>(BLOCK));
  auto gated_mean = [&](double gate) {
    double sum = 0.0;
    size_t n = 0;
    for (double b : blocks) {
      if (lufs(b) <= gate) continue;
      sum += b;
      ++n;
    }
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  // The inner pass drops blocks at or below -70 LUFS, and its mean sets the second gate 10 lower:
  // a mean of -20 leaves out blocks at or below -30. Pauses therefore do not pull the reading
  // down.
  return lufs(gated_mean(lufs(gated_mean(-70.0)) - 10.0));
}

std::vector<float> phone_speaker(std::span<const float> x, int channels) {
  // Two second-order sections with these Q values make a fourth-order Butterworth high-pass, which
  // falls by 24 dB an octave below its corner.
  const Biquad sections[] = {highpass_biquad(PHONE_HZ, 0.54119610), highpass_biquad(PHONE_HZ, 1.30656296)};
  std::vector<float> out(x.begin(), x.end());
  filter(out, channels, sections);
  return out;
}

std::vector<double> short_term_lufs(std::span<const float> x, int channels) {
  const std::vector<double> p = k_power_prefix(x, channels);
  const size_t frames = p.size() - 1, window = 3 * RATE, hop = RATE / 10;
  std::vector<double> out;
  // Up to 3 s there is one value, taken over the full window length; 5 s gives 21.
  if (frames <= window) {
    out.push_back(lufs(p[frames] / static_cast<double>(window)));
    return out;
  }
  for (size_t at = 0; at + window <= frames; at += hop)
    out.push_back(lufs((p[at + window] - p[at]) / static_cast<double>(window)));
  return out;
}

namespace {

size_t onset(std::span<const float> x) {
  // The onset is the first sample within 40 dB of the peak: at least 0.005 for a peak of 0.5. In
  // silence the floor is 0 and the onset is sample 0.
  const double floor = peak(x) * db_to_gain(-40.0);
  size_t i = 0;
  while (i < x.size() && std::fabs(x[i]) < floor) ++i;
  return i;
}

// Radix-2 FFT in place.
void fft(std::vector<std::complex<double>>& buf) {
  // The size must be a power of two. The first loop puts entries in bit-reversed order, j being
  // the reverse of i: for n = 8, 1 trades with 4 and 3 with 6. The test i < j keeps a pair from
  // being swapped back.
  const size_t n = buf.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(buf[i], buf[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = buf[i + k], v = buf[i + k + len / 2] * w;
        buf[i + k] = u + v;
        buf[i + k + len / 2] = u - v;
      }
    }
  }
}

constexpr size_t BAND_N = 2048, BAND_HOP = 512;
constexpr double BAND_LOW_HZ = 40.0, BAND_HIGH_HZ = 16000.0;

// Third-octave band edges as FFT bins.
std::vector<size_t> band_edges() {
  std::vector<size_t> edges;
  for (double hz = BAND_LOW_HZ; hz <= BAND_HIGH_HZ * 1.0001; hz *= std::pow(2.0, 1.0 / 3.0)) {
    const size_t bin = static_cast<size_t>(std::lround(hz * BAND_N / RATE));
    // Low bands can be narrower than a bin, so two edges may round to the same one; the repeat is
    // dropped and no band is left without bins.
    if (edges.empty() || bin > edges.back()) edges.push_back(bin);
  }
  return edges;
}

// Band power, frame after frame (bands() values a frame), of `frames` frames from `from`.
std::vector<double> band_spectrogram(std::span<const float> x, size_t from, size_t frames, size_t& bands) {
  static const std::vector<size_t> edges = band_edges();
  bands = edges.size() - 1;
  std::vector<double> cells;
  cells.reserve(frames * bands);
  std::vector<std::complex<double>> buf(BAND_N);
  for (size_t f = 0; f < frames; ++f) {
    for (size_t i = 0; i < BAND_N; ++i) {
      const size_t at = from + f * BAND_HOP + i;
      const double w = 0.5 - 0.5 * std::cos(2.0 * PI * static_cast<double>(i) / BAND_N);
      buf[i] = at < x.size() ? x[at] * w : 0.0;
    }
    fft(buf);
    for (size_t b = 0; b < bands; ++b) {
      double p = 0.0;
      for (size_t k = edges[b]; k < edges[b + 1]; ++k) p += std::norm(buf[k]);
      cells.push_back(p);
    }
  }
  return cells;
}

double to_db(double power) { return 10.0 * std::log10(power + 1e-30); }

// Pearson correlation of the pairs (a[i], b[i]) where keep(i).
template <typename Keep>
double pearson(const std::vector<double>& a, const std::vector<double>& b, Keep keep) {
  double ma = 0.0, mb = 0.0;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (keep(i)) {
      ma += a[i];
      mb += b[i];
      ++n;
    }
  if (n < 2) return 0.0;
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (size_t i = 0; i < a.size(); ++i)
    if (keep(i)) {
      ab += (a[i] - ma) * (b[i] - mb);
      aa += (a[i] - ma) * (a[i] - ma);
      bb += (b[i] - mb) * (b[i] - mb);
    }
  // A flat series would divide by zero, so it gives 0; two silent sounds end up here.
  return aa * bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Both sounds' band spectrograms over the same number of frames, from their onsets.
struct BandPair {
  std::vector<double> a, b;
  size_t bands = 0;
};
BandPair band_pair(std::span<const float> a, std::span<const float> b) {
  const size_t oa = onset(a), ob = onset(b);
  // The longer remainder sets the frames for both, as pearson walks the two lists with one index.
  // A length of 1000 gives 1000 / 512 + 1 = 2 frames, and the shorter sound is filled up with
  // silence.
  const size_t len = std::max(a.size() - oa, b.size() - ob), frames = len / BAND_HOP + 1;
  BandPair p;
  p.a = band_spectrogram(a, oa, frames, p.bands);
  p.b = band_spectrogram(b, ob, frames, p.bands);
  return p;
}

}  // namespace

// The block's length must be a power of two, and no window is applied here. For real input the
// upper bins mirror the lower, so only the first half is returned.
std::vector<double> power_spectrum(std::span<const double> block) {
  std::vector<std::complex<double>> buf(block.begin(), block.end());
  fft(buf);
  std::vector<double> out(buf.size() / 2);
  for (size_t k = 0; k < out.size(); ++k) out[k] = std::norm(buf[k]);
  return out;
}

// Sums each band over time before comparing, so the balance of the bands counts and their timing
// does not.
double spectrum_correlation(std::span<const float> a, std::span<const float> b) {
  const BandPair p = band_pair(a, b);
  std::vector<double> la(p.bands, 0.0), lb(p.bands, 0.0);
  for (size_t i = 0; i < p.a.size(); ++i) {
    la[i % p.bands] += p.a[i];
    lb[i % p.bands] += p.b[i];
  }
  for (std::vector<double>* s : {&la, &lb})
    for (double& v : *s) v = to_db(v);
  // Both sounds share one floor, 60 dB under the louder top, so differences between nearly empty
  // bands carry no weight.
  const double top = std::max(*std::max_element(la.begin(), la.end()), *std::max_element(lb.begin(), lb.end()));
  for (std::vector<double>* s : {&la, &lb})
    for (double& v : *s) v = std::max(v, top - 60.0);
  return pearson(la, lb, [](size_t) { return true; });
}

// Compares cell by cell in time and frequency, so timing counts here. Each sound's floor lies 50
// dB under its own loudest cell, so a plain difference in level hardly matters.
double heard_likeness(std::span<const float> a, std::span<const float> b) {
  BandPair p = band_pair(a, b);
  std::vector<bool> heard(p.a.size(), false);
  for (std::vector<double>* s : {&p.a, &p.b}) {
    for (double& v : *s) v = to_db(v);
    const double floor = *std::max_element(s->begin(), s->end()) - 50.0;
    for (size_t i = 0; i < s->size(); ++i) {
      // A cell counts when either sound rises above its floor there. Cells quiet in both are left
      // out, as their agreement would raise the likeness.
      if ((*s)[i] > floor) heard[i] = true;
      (*s)[i] = std::max((*s)[i], floor);
    }
  }
  return pearson(p.a, p.b, [&](size_t i) { return heard[i]; });
}

}  // namespace zint::forge

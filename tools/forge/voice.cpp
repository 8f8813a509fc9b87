/*
 * Reads voice settings from text and renders single notes as samples. parse_voice_option fills a
 * VoiceSpec one option line at a time, and render_note turns that spec plus a NoteSpec into audio:
 * pitch, oscillator or noise, filters, drive, then envelope and tremolo. note_length ties the two
 * ends together, since it sets both how many frames are written and the span over which the glides
 * run. A negative end value means "no sweep" from parser to renderer.
 */
#include "tools/forge/voice.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zint::forge {

Wave parse_wave(LineCursor& cur) {
  std::string w = cur.word("a wave (sine, square, saw, triangle, noise)");
  if (w == "sine") return Wave::Sine;
  if (w == "square") return Wave::Square;
  if (w == "saw") return Wave::Saw;
  if (w == "triangle") return Wave::Triangle;
  if (w == "noise") return Wave::Noise;
  // No return follows, so this relies on fail never coming back.
  cur.fail("unknown wave '" + w + "' (sine, square, saw, triangle, noise)");
}

namespace {

// "A [-> B]": B stays negative (steady) when no arrow follows.
void number_or_sweep(LineCursor& cur, const char* what, double lo, double hi, double& a, double& b) {
  // Each caller passes a lo of zero or more, so a parsed end can't be mistaken for the -1 marker.
  a = cur.number(what, lo, hi);
  b = -1.0;
  if (cur.accept("->")) b = cur.number(what, lo, hi);
}

}  // namespace

// Returns false with v untouched when the keyword is not a voice option, so the caller can try it
// as something else.
bool parse_voice_option(LineCursor& cur, VoiceSpec& v) {
  const std::string& k = cur.keyword();
  if (k == "env") {
    v.attack = cur.number("attack seconds", 0.0, 30.0);
    v.decay = cur.number("decay seconds", 0.0, 30.0);
    // Sustain and release come as a pair; left out, v keeps the values it already had, and the
    // silence check below uses those.
    if (cur.more()) {
      v.sustain = cur.number("sustain level", 0.0, 1.0);
      v.release = cur.number("release seconds", 0.0, 30.0);
    }
    if (v.sustain == 0.0 && v.attack + v.decay <= 0.0) cur.fail("'env' makes a silent note");
  } else if (k == "duty") {
    v.duty = cur.number("duty", 0.01, 0.99);
  } else if (k == "fm") {
    v.fm_ratio = cur.number("ratio", 0.01, 32.0);
    number_or_sweep(cur, "index", 0.0, 50.0, v.fm_index, v.fm_index_end);
  } else if (k == "vibrato") {
    v.vib_rate = cur.number("rate Hz", 0.0, 50.0);
    v.vib_depth = cur.number("depth semitones", 0.0, 12.0);
    if (cur.more()) v.vib_delay = cur.number("ease-in seconds", 0.0, 10.0);
  } else if (k == "tremolo") {
    v.trem_rate = cur.number("rate Hz", 0.0, 200.0);
    v.trem_depth = cur.number("depth", 0.0, 1.0);
  } else if (k == "lowpass") {
    number_or_sweep(cur, "cutoff Hz", 20.0, 22000.0, v.lowpass, v.lowpass_end);
  } else if (k == "highpass") {
    number_or_sweep(cur, "cutoff Hz", 20.0, 22000.0, v.highpass, v.highpass_end);
  } else if (k == "resonance") {
    v.resonance = cur.number("q", 0.3, 20.0);
  } else if (k == "drive") {
    v.drive = cur.number("amount", 0.0, 50.0);
  } else if (k == "gain") {
    v.gain_db = cur.number("dB", -60.0, 24.0);
  } else if (k == "noise") {
    v.noise = cur.number("mix", 0.0, 1.0);
  } else if (k == "sweep") {
    v.sweep_semis = cur.number("semitones", -48.0, 48.0);
    v.sweep_time = cur.number("seconds", 0.001, 10.0);
  } else if (k == "detune") {
    v.detune_cents = cur.number("cents", -1200.0, 1200.0);
  } else {
    return false;
  }
  cur.done();
  return true;
}

// With no sustain the note is over once the decay ends, however long the gate: attack 0.01, decay
// 0.2, gate 1, release 0.5 gives 0.21 s, but 1.5 s with a sustain above zero. The floor at zero
// matters because render_note casts the result to an unsigned count.
double note_length(const VoiceSpec& v, double gate) {
  double len = gate + v.release;
  if (v.sustain <= 0.0) len = std::min(len, v.attack + v.decay);
  return std::max(len, 0.0);
}

namespace {

// Release multiplies whatever attack or decay yields at t, so a gate that ends early still fades
// from the current level. A zero attack or decay skips its branch and never divides.
double envelope(const VoiceSpec& v, double gate, double t) {
  double e;
  if (t < v.attack) {
    e = t / v.attack;
  } else if (t < v.attack + v.decay) {
    double u = 1.0 - (t - v.attack) / v.decay;
    e = v.sustain + (1.0 - v.sustain) * u * u;
  } else {
    e = v.sustain;
  }
  if (t >= gate) {
    if (v.release <= 0.0) return 0.0;
    double u = 1.0 - (t - gate) / v.release;
    // Without the test, the square would grow again once the release has run out.
    e *= u > 0.0 ? u * u : 0.0;
  }
  return e;
}

// PolyBLEP smooths the jumps of saw and square so high notes don't alias.
double blep(double t, double dt) {
  // Both windows are empty when dt is 0, so a stopped pitch never divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Also brings negative phases into 0..1 (-0.25 becomes 0.75), which phase modulation needs.
double wrap(double p) { return p - std::floor(p); }

double oscillate(Wave w, double phase, double dt, double duty) {
  switch (w) {
    case Wave::Sine:
      return std::sin(2.0 * PI * phase);
    case Wave::Saw:
      return 2.0 * phase - 1.0 - blep(phase, dt);
    case Wave::Square: {  // centred: a duty other than a half would leave its mean as DC
      double s = phase < duty ? 1.0 : -1.0;
      s += blep(phase, dt);
      // The shift puts the falling edge, at phase == duty, at zero, where blep expects a jump.
      s -= blep(wrap(phase - duty + 1.0), dt);
      // At duty 0.25 the raw mean is -0.5, so the levels become 1.5 and -0.5.
      return s - (2.0 * duty - 1.0);
    }
    case Wave::Triangle:  // starts at zero, rising, so a fast attack doesn't thump
      return 1.0 - 4.0 * std::fabs(wrap(phase + 0.75) - 0.5);
    case Wave::Noise:
      return 0.0;
  }
  return 0.0;
}

// Halfway from 200 to 800 the exponential path gives 400, equal steps in pitch, and the linear one
// 500. An end of zero falls back to linear, as a ratio can't reach it.
double glide(double a, double b, double u, bool exp) {
  if (b < 0.0) return a;
  if (exp && a > 0.0 && b > 0.0) return a * std::pow(b / a, u);
  return a + (b - a) * u;
}

}  // namespace

// Adds into out, so notes can overlap in one buffer, which must hold valid samples beforehand. A
// note longer than out is cut at its end.
void render_note(const VoiceSpec& v, const NoteSpec& n, std::span<float> out) {
  const double len = note_length(v, n.gate);
  const size_t frames = std::min(out.size(), static_cast<size_t>(len * RATE));
  if (frames == 0) return;
  Noise noise(n.seed);
  Svf low, high;
  const double gain = db_to_gain(v.gain_db) * n.velocity;
  const double drive_norm = v.drive > 0.0 ? std::tanh(1.0 + v.drive) : 1.0;
  const double detune = std::pow(2.0, v.detune_cents / 1200.0);
  // hold_phase starts full so that pitched noise draws a value on its first frame instead of
  // holding silence.
  double phase = 0.0, phase2 = 0.37, mod_phase = 0.0, hold = 0.0, hold_phase = 1.0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double u = len > 0.0 ? t / len : 0.0;
    // Filter settings are refreshed every 32 frames, and frame 0 counts, so they are set before
    // first use.
    if (i % 32 == 0) {
      if (v.lowpass > 0.0) low.set(glide(v.lowpass, v.lowpass_end, u, true), v.resonance);
      if (v.highpass > 0.0) high.set(glide(v.highpass, v.highpass_end, u, true), v.resonance);
    }
    double f = glide(n.freq, n.freq_end, u, n.exp_sweep);
    // The offset starts at sweep_semis and decays towards the note's own pitch: 12 semitones begin
    // an octave up, with about 4.4 left after sweep_time.
    if (v.sweep_semis != 0.0) f *= std::pow(2.0, v.sweep_semis * std::exp(-t / v.sweep_time) / 12.0);
    if (v.vib_depth > 0.0) {
      double depth = v.vib_delay > 0.0 ? v.vib_depth * std::min(1.0, t / v.vib_delay) : v.vib_depth;
      f *= std::pow(2.0, depth * std::sin(2.0 * PI * v.vib_rate * t) / 12.0);
    }
    // Stays below half the sample rate, so dt is at most 0.49 and blep's two windows can't overlap
    // for the main oscillator.
    f = std::clamp(f, 0.0, RATE * 0.49);
    const double dt = f / RATE;

    double s;
    if (v.wave == Wave::Noise) {
      if (f <= 0.0) {
        s = noise.next();
      } else {  // sample-and-hold noise at the note's rate: pitched grit
        hold_phase += dt;
        if (hold_phase >= 1.0) {
          hold_phase -= std::floor(hold_phase);
          hold = noise.next();
        }
        s = hold;
      }
    } else {
      double pm = 0.0;
      if (v.fm_index > 0.0 || v.fm_index_end > 0.0) {
        double index = glide(v.fm_index, v.fm_index_end, u, false);
        // The index is in radians; dividing by 2 pi turns it into cycles, the unit of phase.
        pm = index * std::sin(2.0 * PI * mod_phase) / (2.0 * PI);
        mod_phase = wrap(mod_phase + dt * v.fm_ratio);
      }
      s = oscillate(v.wave, wrap(phase + pm), dt, v.duty);
      if (v.detune_cents != 0.0) {
        s = 0.5 * (s + oscillate(v.wave, wrap(phase2 + pm), dt * detune, v.duty));
        phase2 = wrap(phase2 + dt * detune);
      }
      phase = wrap(phase + dt);
      if (v.noise > 0.0) s = s * (1.0 - v.noise) + noise.next() * v.noise;
    }
    if (v.lowpass > 0.0) s = low.lowpass(s);
    if (v.highpass > 0.0) s = high.highpass(s);
    // Dividing by drive_norm keeps an input of 1 at 1. Drive comes before the envelope, so the
    // distortion doesn't thin out as the note fades.
    if (v.drive > 0.0) s = std::tanh(s * (1.0 + v.drive)) / drive_norm;
    double amp = envelope(v, n.gate, t) * gain;
    // Tremolo only lowers the level: depth 0.4 swings between 0.6 and 1.
    if (v.trem_depth > 0.0) amp *= 1.0 - v.trem_depth * (0.5 + 0.5 * std::sin(2.0 * PI * v.trem_rate * t));
    out[i] += static_cast<float>(s * amp);
  }
}

}  // namespace zint::forge

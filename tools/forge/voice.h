#pragma once
#include <cstdint>
#include <span>

#include "tools/forge/dsp.h"
#include "tools/forge/source_text.h"

namespace zint::forge {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// How one synthesised note sounds; shared by effect layers and score instruments.
struct VoiceSpec {
  Wave wave = Wave::Sine;
  double duty = 0.5;
  double fm_ratio = 0.0, fm_index = 0.0, fm_index_end = -1.0;  // phase modulation; end < 0: steady
  double attack = 0.002, decay = 0.2, sustain = 0.0, release = 0.0;
  double vib_rate = 0.0, vib_depth = 0.0;    // Hz, semitones
  double vib_delay = 0.0;                    // seconds for the vibrato to ease in
  double trem_rate = 0.0, trem_depth = 0.0;  // Hz, 0..1
  double lowpass = 0.0, lowpass_end = -1.0;  // Hz, 0 = off; end < 0: steady
  double highpass = 0.0, highpass_end = -1.0;
  double resonance = 0.707;
  double drive = 0.0;
  double gain_db = 0.0;
  double noise = 0.0;                          // white noise mixed into the tone, 0..1
  double sweep_semis = 0.0, sweep_time = 0.0;  // pitch drop at the onset (drums)
  double detune_cents = 0.0;                   // a second oscillator this far above
};

struct NoteSpec {
  double freq = 440.0;
  double freq_end = -1.0;  // < 0: no sweep
  bool exp_sweep = true;
  double gate = 0.2;  // seconds until release
  double velocity = 1.0;
  uint64_t seed = 1;
};

// Reads one voice option ("env 0.01 0.2", "lowpass 800 -> 200", ...) from the
// cursor; false when the keyword is not a voice option.
bool parse_voice_option(LineCursor& cur, VoiceSpec& voice);
Wave parse_wave(LineCursor& cur);

double note_length(const VoiceSpec& voice, double gate);
// Adds the note into out, starting at out[0]; stops at the end of out.
void render_note(const VoiceSpec& voice, const NoteSpec& note, std::span<float> out);

}  // namespace zint::forge

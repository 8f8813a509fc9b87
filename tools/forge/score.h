#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/forge/voice.h"

namespace zint::forge {

enum class Output { TRACK, BED, BOTH };

struct Instrument {
  std::string name;
  VoiceSpec voice;
  double pan = 0.0;     // -1 left .. 1 right
  double send = 0.0;    // to the room reverb, 0..1
  double legato = 0.9;  // share of a note's length before release
  int note = 60;        // the pitch of an "x" hit
  Output out = Output::TRACK;
};

struct NoteEvent {
  std::vector<int> midi;
  int step = 0;
  int steps = 1;
  double velocity = 0.8;
};

struct Pattern {
  std::string name;
  size_t instrument = 0;
  int steps_per_bar = 8;
  int steps = 0;
  std::vector<NoteEvent> notes;
};

// Patterns sounding together; the section lasts its longest pattern times
// count, and shorter patterns repeat to fill it.
struct Section {
  int count = 1;
  std::vector<size_t> patterns;
};

struct Score {
  double tempo = 120.0;
  int meter = 4;
  bool loop = true;
  double reverb_size = 0.5, reverb_wet = 0.0;
  double tail = 2.0;  // how long a one-shot may ring on after its last bar, seconds
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
  std::vector<Section> sections;
};

// Track and bed levels (RMS dBFS) and the peak ceiling of all music.
constexpr double TRACK_DB = -16.0;
constexpr double BED_DB = -23.0;
constexpr double MUSIC_CEILING_DB = -2.0;  // headroom for the encoder's overshoot

struct RenderedScore {
  std::vector<float> track;  // interleaved stereo
  std::vector<float> bed;    // empty when no instrument plays in the bed
};

// Throws SourceError ("file:line: what") on a bad score.
Score parse_score(std::string_view text, std::string_view file);
// Loops are exactly one pass long and wrap seamlessly; one-shots keep their tail.
RenderedScore render_score(const Score& score);
size_t loop_frames(const Score& score);

}  // namespace zint::forge

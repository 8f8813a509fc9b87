#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/forge/voice.h"

namespace zint::forge {

enum class Output { Track, Bed, Both };

struct Instrument {
  std::string name;
  VoiceSpec voice;
  double pan = 0.0;     // -1 left .. 1 right
  double send = 0.0;    // to the room reverb, 0..1
  double legato = 0.9;  // share of a note's length before release
  int note = 60;        // the pitch of an "x" hit
  Output out = Output::Track;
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
  std::string file;   // for faults found while rendering
  int tail_line = 1;
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
  std::vector<Section> sections;
};

// The peak ceiling of all music: headroom for the encoder's overshoot.
constexpr double MUSIC_CEILING_DB = -2.0;
// The longest a one-shot may ring after its last bar.
constexpr double MAX_TAIL = 6.0;

struct RenderedScore {
  std::vector<float> track;  // interleaved stereo
  std::vector<float> bed;    // empty when no instrument plays in the bed
};

// Throws SourceError ("file:line: what") on a bad score.
Score parse_score(std::string_view text, std::string_view file);
// Loops are exactly one pass long and wrap seamlessly; one-shots ring out to
// silence (a SourceError when that takes longer than the score's tail). The
// track and bed are brought to their integrated loudness (LUFS, stereo).
RenderedScore render_score(const Score& score, double track_lufs, double bed_lufs);
size_t loop_frames(const Score& score);
// Where each 'play' line sounds within a pass, in frames.
struct SectionSpan {
  size_t from = 0, to = 0;
};
std::vector<SectionSpan> section_spans(const Score& score);

}  // namespace zint::forge

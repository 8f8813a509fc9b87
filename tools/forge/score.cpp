/*
 * Parses a text score into instruments, patterns and play sections, then renders it to a stereo
 * track and an optional bed. Each instrument is first rendered alone into a mono buffer, then
 * panned and added to the buses it plays on. Each bus then gets reverb, the DC block and its
 * loudness, in that order. A loop is cut from the second of two identical passes, while a one-shot
 * is trimmed where its ring fades out. Patterns and sections refer to earlier definitions by
 * index, so a name must be defined before it is used.
 */
#include "tools/forge/score.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zint::forge {

namespace {

// "c4" is middle C (60); "f#3", "bb2".
bool parse_note_name(std::string_view w, int& midi) {
  // Semitones above c, indexed by letter, so a and b sit at the top of the octave that c starts.
  static const int BASE[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (w.size() < 2 || w[0] < 'a' || w[0] > 'g') return false;
  int n = BASE[w[0] - 'a'];
  size_t i = 1;
  if (w[i] == '#') {
    ++n;
    ++i;
  } else if (w[i] == 'b' && i + 1 < w.size()) {
    // A 'b' is a flat only when something follows it: "bb2" is b flat, 11 - 1 + 12 * 3 = 46. "ab"
    // falls through to the digit test and is refused.
    --n;
    ++i;
  }
  if (i + 1 != w.size() || !std::isdigit(static_cast<unsigned char>(w[i]))) return false;
  // "f#3" gives 5 + 1 + 12 * 4 = 54. The octave is one digit, 0 to 9.
  midi = n + 12 * (w[i] - '0' + 1);
  return true;
}

void parse_instrument_option(LineCursor& cur, Instrument& ins) {
  // Voice options are tried first, so a keyword they take never reaches the names below.
  if (parse_voice_option(cur, ins.voice)) return;
  const std::string& k = cur.keyword();
  if (k == "wave") {
    ins.voice.wave = parse_wave(cur);
  } else if (k == "pan") {
    ins.pan = cur.number("pan", -1.0, 1.0);
  } else if (k == "send") {
    ins.send = cur.number("send", 0.0, 1.0);
  } else if (k == "legato") {
    ins.legato = cur.number("legato", 0.05, 4.0);
  } else if (k == "note") {
    std::string w = cur.word("a note");
    if (!parse_note_name(w, ins.note)) cur.fail(fmt::format("'{}' is not a note (like c4, f#3, bb2)", w));
  } else if (k == "out") {
    std::string w = cur.word("track, bed or both");
    if (w == "track")
      ins.out = Output::Track;
    else if (w == "bed")
      ins.out = Output::Bed;
    else if (w == "both")
      ins.out = Output::Both;
    else
      cur.fail(fmt::format("'out' must be track, bed or both, got '{}'", w));
  } else {
    cur.fail(fmt::format("unknown instrument option '{}'", k));
  }
  cur.done();
}

// A pattern line: one token a step. "." rests, "-" holds the previous note,
// "x" hits the instrument's own note, "d4+f4+a4" is a chord, a trailing "!"
// accents and "?" softens; "|" marks a bar and must fall on a bar's end.
void parse_pattern_line(const SourceLine& line, std::string_view file, const Score& score, Pattern& p) {
  LineCursor cur(file, line);
  auto fail = [&](const std::string& what) { cur.fail(what); };
  for (const std::string& word : line.words) {
    std::string_view w = word;
    if (w == "|") {
      // p.steps counts over the whole pattern, not the line, so bars may span lines. At 16 steps a
      // bar, "|" passes after 0, 16 or 32 steps.
      if (p.steps % p.steps_per_bar != 0)
        fail(fmt::format("bar line after step {}, but a bar has {} steps", p.steps % p.steps_per_bar,
                         p.steps_per_bar));
      continue;
    }
    if (w == ".") {
      ++p.steps;
      continue;
    }
    if (w == "-") {
      // The last note must end exactly here. A note at step 4 lasting one step ends at 5, so "-"
      // at step 5 extends it, while a "." in between moves p.steps to 6 and makes it an error. Bar
      // lines and line ends do not break a hold.
      if (p.notes.empty() || p.notes.back().step + p.notes.back().steps != p.steps)
        fail("'-' holds nothing: no note sounds just before it");
      ++p.notes.back().steps;
      ++p.steps;
      continue;
    }
    NoteEvent e;
    e.step = p.steps;
    // One mark is taken off and applies to the whole chord. A second mark stays in the text and
    // fails as a note name.
    if (w.back() == '!') {
      e.velocity = 1.0;
      w.remove_suffix(1);
    } else if (w.back() == '?') {
      e.velocity = 0.5;
      w.remove_suffix(1);
    }
    size_t start = 0;
    // The test is <= so that "d4+" goes round once more with an empty name and is refused instead
    // of passing as a single note.
    while (start <= w.size()) {
      size_t plus = w.find('+', start);
      std::string_view name = w.substr(start, plus == std::string_view::npos ? w.npos : plus - start);
      int midi = 0;
      if (name == "x")
        midi = score.instruments[p.instrument].note;
      else if (!parse_note_name(name, midi))
        fail(fmt::format("'{}' is not a note (like c4, f#3, bb2), '.', '-' or 'x'", word));
      e.midi.push_back(midi);
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
    p.notes.push_back(std::move(e));
    ++p.steps;
  }
}

template <class T>
size_t find_named(const std::vector<T>& v, const std::string& name) {
  // Returns the size when nothing matches; callers compare against it before using the index.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].name == name) return i;
  return v.size();
}

}  // namespace

Score parse_score(std::string_view text, std::string_view file) {
  Score score;
  score.file = std::string(file);
  enum class Block { None, Instrument, Pattern } block = Block::None;
  int block_line = 0;
  // A pattern's length is known only once its block ends, so this runs at each unindented line and
  // once after the last. Errors name the line where the pattern was opened.
  auto close_block = [&]() {
    if (block == Block::Pattern && score.patterns.back().steps == 0)
      throw SourceError(
          fmt::format("{}:{}: pattern '{}' has no steps", file, block_line, score.patterns.back().name));
    if (block == Block::Pattern && score.patterns.back().steps % score.patterns.back().steps_per_bar != 0)
      throw SourceError(fmt::format("{}:{}: pattern '{}' does not end on a bar ({} steps, {} a bar)", file,
                                    block_line, score.patterns.back().name, score.patterns.back().steps,
                                    score.patterns.back().steps_per_bar));
    block = Block::None;
  };
  for (const SourceLine& line : split_source(text)) {
    LineCursor cur(file, line);
    if (line.indented && block == Block::Instrument) {
      parse_instrument_option(cur, score.instruments.back());
      continue;
    }
    if (line.indented && block == Block::Pattern) {
      // The 'x' token copies the instrument's note now. That note is final, because an
      // instrument's block closes before a pattern opens and cannot be reopened.
      parse_pattern_line(line, file, score, score.patterns.back());
      continue;
    }
    if (line.indented) cur.fail("indented line outside an instrument or pattern");
    close_block();
    const std::string& k = cur.keyword();
    if (k == "tempo") {
      // Tempo and meter are read only at render time, so the last value given holds for the whole
      // score, earlier sections included.
      score.tempo = cur.number("beats a minute", 20.0, 400.0);
    } else if (k == "meter") {
      score.meter = cur.integer("beats a bar", 1, 16);
    } else if (k == "loop") {
      score.loop = true;
    } else if (k == "oneshot") {
      score.loop = false;
    } else if (k == "tail") {
      score.tail = cur.number("seconds", 0.0, MAX_TAIL);
      score.tail_line = line.number;
    } else if (k == "reverb") {
      score.reverb_size = cur.number("size", 0.0, 1.0);
      score.reverb_wet = cur.number("wet", 0.0, 4.0);
    } else if (k == "instrument") {
      std::string name = cur.word("a name");
      if (find_named(score.instruments, name) < score.instruments.size())
        cur.fail(fmt::format("instrument '{}' is defined twice", name));
      score.instruments.push_back(Instrument{});
      score.instruments.back().name = name;
      block = Block::Instrument;
    } else if (k == "pattern") {
      Pattern p;
      p.name = cur.word("a name");
      if (find_named(score.patterns, p.name) < score.patterns.size())
        cur.fail(fmt::format("pattern '{}' is defined twice", p.name));
      std::string ins = cur.word("an instrument");
      p.instrument = find_named(score.instruments, ins);
      if (p.instrument == score.instruments.size()) cur.fail(fmt::format("unknown instrument '{}'", ins));
      if (cur.more()) p.steps_per_bar = cur.integer("steps a bar", 1, 64);
      score.patterns.push_back(std::move(p));
      block = Block::Pattern;
      block_line = line.number;
    } else if (k == "play") {
      Section s;
      // A first word that starts with a digit is taken as the repeat count, so a pattern whose
      // name starts with a digit cannot come first without a count before it.
      if (cur.more() && std::isdigit(static_cast<unsigned char>(cur.peek()[0])))
        s.count = cur.integer("count", 1, 256);
      while (cur.more()) {
        std::string name = cur.word("a pattern");
        size_t i = find_named(score.patterns, name);
        if (i == score.patterns.size()) cur.fail(fmt::format("unknown pattern '{}'", name));
        s.patterns.push_back(i);
      }
      if (s.patterns.empty()) cur.fail("'play' needs at least one pattern");
      score.sections.push_back(std::move(s));
    } else {
      cur.fail(fmt::format("unknown statement '{}'", k));
    }
    cur.done();
  }
  close_block();
  if (score.sections.empty()) throw SourceError(fmt::format("{}:1: score has no 'play' line", file));
  return score;
}

namespace {

// At tempo 120, meter 4 and 16 steps a bar, a step lasts 0.5 * 4 / 16 = 0.125 s. Patterns with
// different steps a bar therefore still share the same bar length.
double step_seconds(const Score& s, const Pattern& p) { return 60.0 / s.tempo * s.meter / p.steps_per_bar; }

// The longest pattern sets the length and shorter ones repeat under it. A one-bar and a two-bar
// pattern with 2 s bars and a count of 3 last 12 s.
double section_seconds(const Score& s, const Section& sec) {
  double longest = 0.0;
  for (size_t i : sec.patterns)
    longest = std::max(longest, s.patterns[i].steps * step_seconds(s, s.patterns[i]));
  return longest * sec.count;
}

double total_seconds(const Score& s) {
  double t = 0.0;
  for (const Section& sec : s.sections) t += section_seconds(s, sec);
  return t;
}

// dry is interleaved stereo, two floats a frame; send is mono, one float a frame, and feeds the
// reverb that adds the room to dry.
struct Bus {
  std::vector<float> dry, send;
};

// Brings the kept frames [from, to) to the target, gated over the whole of them.
void normalise(std::vector<float>& x, size_t from, size_t to, double target_lufs) {
  std::span<float> all(x);
  // The limiter can pull the loudness back down, so the level is measured again after each gain,
  // at most four times, until it is within 0.05 dB. The gain covers the whole buffer, not just the
  // kept frames, so no step appears at their edges. A level under -150 means silence, which no
  // gain can bring to the target.
  for (int pass = 0; pass < 4; ++pass) {
    double level = integrated_lufs(all.subspan(2 * from, 2 * (to - from)), 2);
    if (level < -150.0) return;
    double g = target_lufs - level;
    if (std::fabs(g) < 0.05) break;
    apply_gain(all, db_to_gain(g));
    limit_true_peak(all, 2, db_to_gain(MUSIC_CEILING_DB));
  }
}

}  // namespace

size_t loop_frames(const Score& score) {
  return static_cast<size_t>(std::llround(total_seconds(score) * RATE));
}

// Both ends are rounded from one running time, so each section starts on the very frame where the
// one before it ends.
std::vector<SectionSpan> section_spans(const Score& score) {
  std::vector<SectionSpan> spans;
  double at = 0.0;
  for (const Section& sec : score.sections) {
    const double end = at + section_seconds(score, sec);
    spans.push_back(
        {static_cast<size_t>(std::llround(at * RATE)), static_cast<size_t>(std::llround(end * RATE))});
    at = end;
  }
  return spans;
}

RenderedScore render_score(const Score& score, double track_lufs, double bed_lufs) {
  const size_t pass = loop_frames(score);
  const int passes =
      score.loop ? 2 : 1;  // a loop is taken from its second pass, whose start hears the first's tails
  // Room for the longest tail allowed, not the score's own, so that a one-shot ringing past its
  // 'tail' is caught below rather than cut off unnoticed.
  const size_t tail = static_cast<size_t>(MAX_TAIL * RATE);
  const size_t frames = pass * static_cast<size_t>(passes) + tail;

  bool any_bed = false;
  for (const Instrument& ins : score.instruments) any_bed = any_bed || ins.out != Output::Track;
  Bus track{std::vector<float>(frames * 2, 0.0f), std::vector<float>(frames, 0.0f)};
  Bus bed;
  if (any_bed) bed = Bus{std::vector<float>(frames * 2, 0.0f), std::vector<float>(frames, 0.0f)};

  std::vector<float> scratch(frames);
  for (size_t ii = 0; ii < score.instruments.size(); ++ii) {
    const Instrument& ins = score.instruments[ii];
    std::fill(scratch.begin(), scratch.end(), 0.0f);
    bool used = false;
    for (int cycle = 0; cycle < passes; ++cycle) {
      // The seed restarts with each pass, so both passes of a loop get the same noise and the
      // tails heard at its start match those cut at its end. Seeds follow note order: the third
      // instrument's first note gets 2000007.
      uint64_t seed = ii * 1000003u;
      double at = 0.0;
      for (const Section& sec : score.sections) {
        const double len = section_seconds(score, sec);
        for (size_t pi : sec.patterns) {
          const Pattern& p = score.patterns[pi];
          if (p.instrument != ii) continue;
          const double step = step_seconds(score, p);
          const double plen = p.steps * step;
          // The small margin keeps rounding from adding a repeat: a 2 s pattern in a 4 s section
          // starts at 0 and 2, even if the sum lands a hair under 4.
          for (double rep = 0.0; rep < len - 1e-9; rep += plen) {
            for (const NoteEvent& e : p.notes) {
              const double t = rep + e.step * step;
              // A 3 s pattern in a 4 s section starts again at 3 s, and its notes due at 4 s or
              // later are dropped.
              if (t >= len - 1e-9) continue;
              // Rounded from the absolute time within the pass, so errors do not pile up from note
              // to note.
              const size_t start = cycle * pass + static_cast<size_t>(std::llround((at + t) * RATE));
              if (start >= frames) continue;
              for (int midi : e.midi) {
                NoteSpec n;
                n.freq = ins.voice.wave == Wave::Noise ? 0.0 : midi_to_hz(midi);
                n.gate = e.steps * step * ins.legato;
                n.velocity = e.velocity;
                n.seed = ++seed;
                // The span runs to the end of the buffer, so a note has room to ring past its
                // section and past the loop point.
                render_note(ins.voice, n, std::span<float>(scratch).subspan(start));
                used = true;
              }
            }
          }
        }
        at += len;
      }
    }
    if (!used) continue;
    // Constant-power pan scaled to unity at the centre: pan 0 gives 1 on both sides, pan -1 gives
    // about 1.414 left and 0 right.
    const double angle = (ins.pan + 1.0) * PI / 4.0;
    const float gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
    const float gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
    const float send = static_cast<float>(ins.send);
    for (Bus* bus : {&track, &bed}) {
      // Also guards the empty bed: its buffers are left out only when every instrument plays to
      // the track alone, and then this skips it.
      if ((bus == &track && ins.out == Output::Bed) || (bus == &bed && ins.out == Output::Track)) continue;
      for (size_t i = 0; i < frames; ++i) {
        bus->dry[2 * i] += scratch[i] * gl;
        bus->dry[2 * i + 1] += scratch[i] * gr;
        bus->send[i] += scratch[i] * send;
      }
    }
  }

  RenderedScore out;
  for (Bus* bus : {&track, &bed}) {
    // Leaves out.bed empty, which the caller reads as "no bed".
    if (bus->dry.empty()) continue;
    // Loudness comes last, since the reverb and the high-pass both change the level. The reverb
    // runs over both passes of a loop, so the kept one opens with the room still sounding.
    if (score.reverb_wet > 0.0) Reverb(score.reverb_size).process(bus->send, bus->dry, score.reverb_wet);
    dc_block(bus->dry, 2);
    const double target = bus == &track ? track_lufs : bed_lufs;
    std::vector<float>& dest = bus == &track ? out.track : out.bed;
    if (score.loop) {
      normalise(bus->dry, pass, 2 * pass, target);
      // Frames [pass, 2 * pass) are floats [2 * pass, 4 * pass) in interleaved stereo.
      dest.assign(bus->dry.begin() + static_cast<std::ptrdiff_t>(2 * pass),
                  bus->dry.begin() + static_cast<std::ptrdiff_t>(4 * pass));
    } else {
      normalise(bus->dry, 0, frames, target);
      // A one-shot ends once it has rung out to silence, never while it rings.
      const double floor = db_to_gain(-60.0) * peak(bus->dry);
      size_t last = frames;
      // Walks back over frames where both sides are under the floor, 60 dB below the peak: a peak
      // of 0.5 gives 0.0005. It stops at the end of the last bar, so a quiet ending keeps its
      // written length.
      while (last > pass &&
             std::max(std::fabs(bus->dry[2 * last - 2]), std::fabs(bus->dry[2 * last - 1])) < floor)
        --last;
      if (last > pass + static_cast<size_t>(score.tail * RATE))
        throw SourceError(
            fmt::format("{}:{}: still ringing {:.2f} s after the last bar, past its 'tail' of {} s",
                        score.file, score.tail_line, static_cast<double>(last - pass) / RATE, score.tail));
      // Keeps 960 more frames, 20 ms, where the buffer has them, so the fade below falls on sound
      // already under the floor when the walk back found one.
      last = std::min(frames, last + RATE / 50);
      bus->dry.resize(2 * last);
      const size_t fade = std::min<size_t>(last, RATE / 50);  // under the floor already: no click
      // i counts back from the end: the last frame is multiplied by 0, and the gain rises towards
      // 1 going earlier.
      for (size_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(fade);
        bus->dry[2 * (last - 1 - i)] *= g;
        bus->dry[2 * (last - 1 - i) + 1] *= g;
      }
      dest = std::move(bus->dry);
    }
  }
  return out;
}

}  // namespace zint::forge

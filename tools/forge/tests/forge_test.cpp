/*
 * Tests the audio forge from source text to packaged file. Sources are parsed and rendered in
 * memory, with bad ones checked for the file, line and wording of their fault. The loudness, peak
 * and likeness meters are checked against signals whose readings can be worked out by hand, and
 * the Package tests then apply those meters to the WAV and OGG files. Those tests need the package
 * directory to be forged beforehand. The cue, track and stinger lists are shared by the tests and
 * must agree with the mix table.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "tools/forge/audio_file.h"
#include "tools/forge/dsp.h"
#include "tools/forge/mix_table.h"
#include "tools/forge/score.h"
#include "tools/forge/sfx_recipe.h"

namespace zint::forge {
namespace {

// A path that does not open yields no text instead of a fault, so a missing asset shows up later,
// in the parser or the check that uses it.
std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string asset(const std::string& rel) { return std::string(ZINT_SOURCE_DIR) + "/assets/audio/" + rel; }

// Parsed on first use and then shared, so references and pointers into the table stay valid for
// the whole run.
const MixTable& mix() {
  static const MixTable t = parse_mix_table(read_text(asset("mix.table")), "mix.table");
  return t;
}

// Renders from the recipe in the source tree at the cue's mix target, so tests built on it do not
// depend on the packaged WAV.
std::vector<float> forge_cue(const std::string& cue) {
  const std::string path = asset("sfx/" + cue + ".sfx");
  return render_sfx(parse_sfx(read_text(path), path), mix().target(cue, path));
}

// Only a SourceError is turned into text; another exception type escapes and fails the test. A
// recipe that parses gives no file:line prefix, so a bad case that is wrongly accepted fails its
// check.
std::string error_of_sfx(const std::string& text) {
  try {
    parse_sfx(text, "x.sfx");
  } catch (const SourceError& e) {
    return e.what();
  }
  return "";
}

std::string error_of_score(const std::string& text) {
  try {
    parse_score(text, "x.score");
  } catch (const SourceError& e) {
    return e.what();
  }
  return "";
}

// The message must start with "where", while "what" may stand anywhere after it, so the tables pin
// the position exactly and the wording loosely.
struct BadSource {
  const char* text;
  const char* where;  // "file:line:"
  const char* what;
};

TEST(SfxRecipe, BadLineReportsItsFileLineAndFault) {
  const BadSource cases[] = {
      {"layer\n  osc sine 440\n  env 0.01 0.1\n  wobble 3\n", "x.sfx:4:", "unknown statement 'wobble'"},
      {"layer\n  osc sinus 440\n", "x.sfx:2:", "unknown wave 'sinus'"},
      {"layer\n  osc sine abc\n", "x.sfx:2:", "must be a number"},
      {"layer\n  osc sine 440\n  env 0.01\n", "x.sfx:3:", "needs decay"},
      {"layer\n  osc sine 440 220\n", "x.sfx:2:", "unexpected '220'"},
      {"layer\n  osc sine 440\n\n  lowpass 5\n", "x.sfx:4:", "outside"},
      {"layer\n  osc sine\n", "x.sfx:2:", "needs a frequency"},
      {"# comment\nosc sine 440\n", "x.sfx:2:", "before the first 'layer'"},
      {"layer\n  osc sine 440\nlayer at 0.1\n  env 0.1 0.2\n", "x.sfx:3:", "layer has no 'osc'"},
      {"# only a comment\n", "x.sfx:1:", "no 'layer'"},
  };
  for (const BadSource& c : cases) {
    std::string e = error_of_sfx(c.text);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " gave: " << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << c.text << " gave: " << e;
  }
}

// With no lookup only the parse is exercised. With one, the name is also looked up on behalf of
// "cue.sfx", the file that a failed lookup must blame.
std::string error_of_mix(const std::string& text, const char* lookup = nullptr) {
  try {
    MixTable t = parse_mix_table(text, "mix.table");
    if (lookup) t.target(lookup, "cue.sfx");
  } catch (const SourceError& e) {
    return e.what();
  }
  return "";
}

TEST(MixTable, BadLineReportsItsFileLineAndFault) {
  const std::string head = "role combat -18\n";
  const BadSource cases[] = {
      {"hit loud\n", "mix.table:2:", "unknown role 'loud'"},
      {"hit combat\nhit combat -2\n", "mix.table:3:", "'hit' has two lines"},
      {"role combat -20\n", "mix.table:2:", "role 'combat' is defined twice"},
      {"hit combat minus\n", "mix.table:2:", "must be a number"},
      {"role quiet 5\n", "mix.table:2:", "outside"},
      {"hit combat -2 x\n", "mix.table:2:", "unexpected 'x'"},
      {"  hit combat\n", "mix.table:2:", "indented"},
      {"master -2\nmaster -3\n", "mix.table:3:", "'master' has two lines"},
      {"master 3\n", "mix.table:2:", "outside"},
  };
  for (const BadSource& c : cases) {
    std::string e = error_of_mix(head + c.text);
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " gave: " << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << c.text << " gave: " << e;
  }
  // A source whose name the table lacks fails against the source.
  EXPECT_EQ(error_of_mix(head + "hit combat -2\n", "miss"), "cue.sfx:1: 'miss' has no line in mix.table");
  // The file's own target is its role's loudness less the dB it is played at
  // and the master bus trim.
  EXPECT_EQ(parse_mix_table(head + "hit combat -2\n", "mix.table").target("hit", "cue.sfx"), -16.0);
  // -18 - (-2) - (-2) = -14: the file is made louder by exactly what playback takes off again.
  // These whole numbers are exact in a double, so plain equality holds.
  EXPECT_EQ(parse_mix_table(head + "master -2\nhit combat -2\n", "mix.table").target("hit", "cue.sfx"), -14.0);
}

// The table's trim is the one the game's mixer applies.
TEST(MixTable, MasterIsTheMixersBusTrim) { EXPECT_EQ(mix().master_db, audio::Mixer::MASTER_DB); }

const char* const SCORE_HEAD =
    "tempo 120\n"
    "instrument lead\n"
    "  wave triangle\n";

TEST(Score, BadLineReportsItsFileLineAndFault) {
  const BadSource cases[] = {
      {"pattern a lead 4\n  c4 d4 e4 | f4\nplay a\n", "x.score:5:", "bar line after step 3"},
      {"pattern a lead 4\n  c4 d4 e4 f4 g4\nplay a\n", "x.score:4:", "does not end on a bar"},
      {"pattern a piano 4\n  c4 d4 e4 f4\n", "x.score:4:", "unknown instrument 'piano'"},
      {"pattern a lead 4\n  c4 d4 e4 f4\nplay a b\n", "x.score:6:", "unknown pattern 'b'"},
      {"pattern a lead 4\n  - d4 e4 f4\nplay a\n", "x.score:5:", "'-' holds nothing"},
      {"pattern a lead 4\n  c4 . - f4\nplay a\n", "x.score:5:", "'-' holds nothing"},
      {"pattern a lead 4\n  c4 h4 e4 f4\nplay a\n", "x.score:5:", "'h4' is not a note"},
      {"pattern a lead 4\n  c4 d4+q e4 f4\nplay a\n", "x.score:5:", "'d4+q' is not a note"},
      {"pattern a lead 4\n  c4 d4 e4 f4\n", "x.score:1:", "no 'play'"},
      {"  wave saw\nplay\n", "x.score:5:", "needs at least one pattern"},
      {"  out side\n", "x.score:4:", "track, bed or both"},
      {"  env 0.1 x\n", "x.score:4:", "must be a number"},
      {"instrument lead\n", "x.score:4:", "defined twice"},
      {"tempo 1000\n", "x.score:4:", "outside"},
      {"    c4\n", "x.score:4:", "unknown instrument option 'c4'"},
  };
  for (const BadSource& c : cases) {
    std::string e = error_of_score(std::string(SCORE_HEAD) + c.text);
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " gave: " << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << c.text << " gave: " << e;
  }
}

// The first bar gives three notes, as '-' lengthens the chord to two steps instead of adding one.
// In the second bar 'x' plays the instrument's own note, a2, and the dots take up steps without a
// note: eight steps, four notes. With c4 at 60, f#4 is 66, bb3 with d4 is 58 and 62, and a2 is 45.
TEST(Score, NotesSharpsChordsTiesAndComments) {
  Score s = parse_score(std::string(SCORE_HEAD) +
                            "  note a2\n"
                            "pattern a lead 4  # four steps a bar\n"
                            "  c4 f#4! bb3+d4 - | x? . . .   # the second bar\n"
                            "play a\n",
                        "x.score");
  ASSERT_EQ(s.patterns.size(), 1u);
  const Pattern& p = s.patterns[0];
  EXPECT_EQ(p.steps, 8);
  // Fatal on a mismatch, because the lines below index up to notes[3].
  ASSERT_EQ(p.notes.size(), 4u);
  EXPECT_EQ(p.notes[0].midi, std::vector<int>{60});
  EXPECT_EQ(p.notes[1].midi, std::vector<int>{66});
  EXPECT_EQ(p.notes[1].velocity, 1.0);
  EXPECT_EQ(p.notes[2].midi, (std::vector<int>{58, 62}));
  EXPECT_EQ(p.notes[2].steps, 2);
  EXPECT_EQ(p.notes[3].midi, std::vector<int>{45});
  EXPECT_EQ(p.notes[3].step, 4);
  // '!' has a fixed value, 1.0, but '?' is only required to be softer than an unmarked note.
  EXPECT_LT(p.notes[3].velocity, p.notes[0].velocity);
}

// A pad that is still sounding when the pass ends, with a long reverb: a
// renderer that started the loop from silence would jump at the wrap.
const char* const LOOP_SCORE =
    "tempo 120\n"
    "loop\n"
    "reverb 0.8 1.5\n"
    "instrument pad\n"
    "  wave saw\n"
    "  lowpass 900\n"
    "  env 0.05 0.3 0.8 1.5\n"
    "  legato 1.0\n"
    "  send 0.6\n"
    "  out both\n"
    "instrument pluck\n"
    "  wave square\n"
    "  env 0.002 0.3\n"
    "pattern chords pad 1\n"
    "  d3+f3+a3 | c3+e3+g3 |\n"
    "pattern tune pluck 8\n"
    "  d5 . f5 a5 g5 . e5 . | c5 . e5 g5 a5 . . g5 |\n"
    "play chords tune\n";

TEST(Score, LoopIsOnePassLongAndWrapsWithoutAStep) {
  Score score = parse_score(LOOP_SCORE, "loop.score");
  RenderedScore r = render_score(score, -20.0, -27.0);
  // At 120 beats a minute a 4/4 bar lasts 2.0 seconds. The rendered vectors hold twice this many
  // values, as left and right are interleaved.
  const size_t frames = static_cast<size_t>(2 * 2.0 * RATE);  // two bars of 4/4 at 120
  EXPECT_EQ(loop_frames(score), frames);
  ASSERT_EQ(r.track.size(), 2 * frames);
  ASSERT_EQ(r.bed.size(), 2 * frames);
  for (const std::vector<float>* x : {&r.track, &r.bed}) {
    for (size_t c = 0; c < 2; ++c) {
      std::vector<float> steps;
      for (size_t f = 1; f < frames; ++f) steps.push_back(std::fabs((*x)[2 * f + c] - (*x)[2 * (f - 1) + c]));
      std::sort(steps.begin(), steps.end());
      // The 99th percentile of the steps between neighbouring samples, so the rare steep edges of
      // the waves do not set the limit. The step from the last frame back to the first must not
      // exceed it.
      const float typical = steps[steps.size() * 99 / 100];
      const float wrap = std::fabs((*x)[c] - (*x)[2 * (frames - 1) + c]);
      EXPECT_LE(wrap, typical) << "channel " << c;
      // Without this, a render that had faded to silence at its end could pass the wrap check
      // without testing anything.
      EXPECT_GT(std::fabs((*x)[2 * (frames - 1) + c]), 0.01f) << "the pad must still sound at the wrap";
    }
  }
}

// The two figures passed to the renderer are the targets of the track and the bed, in that order.
// The small slack on the peak is in linear gain, not dB.
TEST(Score, LevelsMeetTheirTargetsUnderTheCeiling) {
  RenderedScore r = render_score(parse_score(LOOP_SCORE, "loop.score"), -20.0, -27.0);
  EXPECT_NEAR(integrated_lufs(r.track, 2), -20.0, 0.3);
  EXPECT_NEAR(integrated_lufs(r.bed, 2), -27.0, 0.3);
  EXPECT_LE(true_peak(r.track, 2), db_to_gain(MUSIC_CEILING_DB) + 1e-4);
  EXPECT_LE(true_peak(r.bed, 2), db_to_gain(MUSIC_CEILING_DB) + 1e-4);
}

// A one-shot whose note rings for seconds: the file must hold the whole ring.
TEST(Score, OneShotRingsOutOrFailsItsTail) {
  const std::string head =
      "tempo 120\noneshot\ninstrument bell\n  wave sine\n  env 0.002 3.0\n  legato 4\npattern p bell 1\n  c5 "
      "|\nplay p\n";
  RenderedScore r = render_score(parse_score(head + "tail 4\n", "ring.score"), -16.0, -60.0);
  EXPECT_GT(r.track.size(), static_cast<size_t>(2 * 2.8 * RATE)) << "cut while ringing";
  // The last 20 ms of both channels. They must lie 59 dB under the loudest sample, roughly a
  // nine-hundredth of it.
  const std::span<const float> end = std::span<const float>(r.track).last(2 * RATE / 50);
  EXPECT_LT(gain_to_db(peak(end)), gain_to_db(peak(r.track)) - 59.0);
  // Caught by hand because the message is checked as well as the throw; the failure line is
  // reached only when nothing was thrown.
  try {
    render_score(parse_score(head + "tail 0.5\n", "ring.score"), -16.0, -60.0);
    ADD_FAILURE() << "a tail too short for the ring must fail";
  } catch (const SourceError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ring.score:10: still ringing", 0), 0u) << e.what();
  }
}

TEST(Forge, OutputIsDeterministicAndFollowsTheSeed) {
  const std::string recipe = "seed 5\nlayer\n  osc noise\n  lowpass 3000 -> 300\n  env 0.001 0.2\n";
  std::vector<float> a = render_sfx(parse_sfx(recipe, "a.sfx"), -18.0);
  std::vector<float> b = render_sfx(parse_sfx(recipe, "a.sfx"), -18.0);
  // "seed 5" is six characters long, so everything after it is kept and the two recipes differ in
  // the seed alone.
  std::vector<float> c = render_sfx(parse_sfx("seed 6" + recipe.substr(6), "a.sfx"), -18.0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(wav_bytes(a, 1, RATE), wav_bytes(b, 1, RATE));

  RenderedScore s1 = render_score(parse_score(LOOP_SCORE, "loop.score"), -20.0, -27.0);
  RenderedScore s2 = render_score(parse_score(LOOP_SCORE, "loop.score"), -20.0, -27.0);
  EXPECT_EQ(s1.track, s2.track);
  std::vector<uint8_t> o1 = ogg_bytes(s1.track, 2, RATE, 0.2f), o2 = ogg_bytes(s2.track, 2, RATE, 0.2f);
  // Two failed encodes would also compare equal, so the output must hold something before equality
  // means anything.
  EXPECT_FALSE(o1.empty());
  EXPECT_EQ(o1, o2);
}

// Pitch by autocorrelation 20-80 ms in: the shortest lag between 300 Hz and
// 4 kHz that correlates nearly as well as the best (longer ones are octaves down).
double pitch_hz(const std::vector<float>& x) {
  // Skipping the first 20 ms keeps the attack out of the reading; the 60 ms after it are compared
  // with a later copy of themselves.
  const size_t from = RATE / 50, len = RATE * 3 / 50;
  std::vector<double> corr;
  const size_t first = RATE / 4000;
  // Entry i of corr belongs to a lag of first + i samples. The shortest lag stands for 4 kHz and
  // the longest for 300 Hz, so a pitch outside that range cannot be reported.
  for (size_t lag = first; lag <= RATE / 300; ++lag) {
    double s = 0.0;
    for (size_t i = from; i < from + len && i + lag < x.size(); ++i) s += x[i] * x[i + lag];
    corr.push_back(s);
  }
  const double best = *std::max_element(corr.begin(), corr.end());
  size_t i = 0;
  while (corr[i] < 0.9 * best) ++i;
  while (i + 1 < corr.size() && corr[i + 1] > corr[i]) ++i;  // climb to the local peak
  // A lag of RATE / 1000 samples reads as 1000 Hz. Lags are whole samples, so the result is
  // rounded, more coarsely the higher the pitch.
  return static_cast<double>(RATE) / static_cast<double>(first + i);
}

TEST(Forge, GemLadderRisesAStepAtATime) {
  double last = 0.0;
  for (int i = 1; i <= 5; ++i) {
    double hz = pitch_hz(forge_cue("gem_" + std::to_string(i)));
    // The first gem has nothing below it to compare with. From the second on, the ratio to the
    // previous pitch is checked, so one wrong gem can fail both of its neighbouring steps.
    if (i > 1) {
      EXPECT_GT(hz / last, 1.05) << "gem_" << i;  // at least a semitone up
      EXPECT_LT(hz / last, 1.35) << "gem_" << i;  // at most a fourth
    }
    last = hz;
  }
}

// Each name stands for a recipe "sfx/<cue>.sfx" in the assets and a file "sfx/sfx_<cue>.wav" in
// the package. A new cue must be listed here and in the mix table together: the mix target test
// compares the number of files with the number of table entries.
const char* const CUES[] = {"enemy_hit_1",
                            "enemy_hit_2",
                            "enemy_hit_3",
                            "enemy_death_1",
                            "enemy_death_2",
                            "enemy_death_3",
                            "gem_1",
                            "gem_2",
                            "gem_3",
                            "gem_4",
                            "gem_5",
                            "boss_hit",
                            "pip_hurt",
                            "pip_death",
                            "paw_coin",
                            "bell_ring",
                            "candle_lit",
                            "star",
                            "chest_open",
                            "level_up",
                            "yarn_bounce",
                            "boss_appear",
                            "boss_defeated",
                            "cry_rat_king",
                            "cry_wisp_mother",
                            "cry_candle_imp_lord",
                            "cry_mourning_bell",
                            "cry_gravekeeper",
                            "claw",
                            "laser",
                            "boom",
                            "ui_back",
                            "ui_tap",
                            "ui_confirm",
                            "ui_tab",
                            "card_select",
                            "card_pick",
                            "chest_reveal",
                            "round_wipe",
                            "scroll_unroll",
                            "start_bell",
                            "start_go"};

// Effects that may ring on: swells, cries, bells, fanfares.
bool may_be_long(const std::string& cue) {
  const char* const LONG[] = {"boss_appear", "boss_defeated", "pip_death", "level_up",
                              "bell_ring",   "chest_reveal",  "start_bell"};
  // Cries match by prefix, so a new "cry_" cue gets the longer limit by itself, while the others
  // must match in full. Comparing a std::string with a C string compares the text, not the
  // pointers.
  return cue.rfind("cry_", 0) == 0 || std::find_if(std::begin(LONG), std::end(LONG),
                                                   [&](const char* l) { return cue == l; }) != std::end(LONG);
}

TEST(Forge, EveryEffectIsShortAndUnderTheCeiling) {
  for (const char* cue : CUES) {
    std::vector<float> x = forge_cue(cue);
    // Effects are mono, so the number of samples is the number of frames.
    const double seconds = static_cast<double>(x.size()) / RATE;
    EXPECT_LE(gain_to_db(true_peak(x, 1)), SFX_CEILING_DB + 0.01) << cue;
    EXPECT_LT(seconds, may_be_long(cue) ? 3.0 : 0.6) << cue;
  }
}

// A missing file gives no bytes, which callers must rule out before reading at fixed offsets.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Little-endian, as WAV headers are: 80 BB 00 00 reads as 48000. The top byte is widened to
// unsigned before its shift, as a set high bit would otherwise land in the sign of an int. The
// caller must make sure that at + 3 is within the data.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Frames and seconds of an OGG file; -1 when it does not open.
long long ogg_frames(const std::string& path, int& channels, int& rate) {
  // The outputs are written only when the file opens, so callers that start them at 0 also see a
  // failed open as a wrong rate. The info belongs to the open file and is copied out before
  // ov_clear releases it and closes the file.
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return -1;
  const vorbis_info* vi = ov_info(&vf, -1);
  channels = vi->channels;
  rate = static_cast<int>(vi->rate);
  long long frames = ov_pcm_total(&vf, -1);
  ov_clear(&vf);
  return frames;
}

const std::string PACKAGE = std::string(ZINT_TEST_PACKAGE_DIR) + "/assets/audio/";
// Each track has a second file with "_bed" after its name; the stingers below have none.
const char* const TRACKS[] = {"bgm_menu", "bgm_run", "bgm_boss"};
const char* const STINGERS[] = {"stinger_boss_warning", "stinger_victory", "stinger_game_over"};

TEST(Package, EveryCueAndTrackIsForged) {
  for (const char* cue : CUES) {
    std::vector<uint8_t> b = read_bytes(PACKAGE + "sfx/sfx_" + cue + ".wav");
    // A 44-byte header, then 480 samples of two bytes, which is 10 ms at 48 kHz. The check is
    // fatal because the header reads below need those bytes.
    ASSERT_GT(b.size(), 44u + 2 * 480) << cue;  // longer than 10 ms
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0) << cue;
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVE", 4), 0) << cue;
    // In this header layout the sample rate is at byte 24, the bits per sample at 34 and the size
    // of the sample data at 40. That size must equal the rest of the file, so a cut file or an
    // extra chunk at the end fails.
    EXPECT_EQ(u32(b, 24), 48000u) << cue;
    EXPECT_EQ(b[34], 16) << cue;
    EXPECT_EQ(u32(b, 40), b.size() - 44) << cue;
  }
  for (const char* name : TRACKS) {
    int ch = 0, rate = 0, bed_ch = 0, bed_rate = 0;
    long long frames = ogg_frames(PACKAGE + "bgm/" + name + ".ogg", ch, rate);
    long long bed = ogg_frames(PACKAGE + "bgm/" + name + "_bed.ogg", bed_ch, bed_rate);
    EXPECT_EQ(rate, 48000) << name;
    // Two files that both fail to open would agree at -1 frames; the rate check above catches
    // that, as the rate then stays 0.
    EXPECT_EQ(bed, frames) << name << ": the bed must be exactly as long as its track";
    EXPECT_EQ(bed_rate, rate) << name;
  }
  for (const char* name : STINGERS) {
    int ch = 0, rate = 0;
    long long frames = ogg_frames(PACKAGE + "bgm/" + name + ".ogg", ch, rate);
    EXPECT_GE(frames, 2LL * 48000) << name;
    EXPECT_LE(frames, 9LL * 48000) << name;
  }
  // Counts every regular file under the audio directory, listed in this test or not, so a stray
  // file uses up the budget too.
  uintmax_t bytes = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(PACKAGE))
    if (f.is_regular_file()) bytes += f.file_size();
  EXPECT_LT(bytes, 12u * 1000 * 1000) << "the game's whole audio";
}

// The meter against the recommendation's own reference points.
TEST(Loudness, MeterReadsTheReferenceSignals) {
  // db sets the crest of the sine against full scale, and every channel carries the same wave. A
  // full-scale sine on one channel should read -3.01 LUFS; a second equal channel doubles the
  // energy and brings it to 0.
  auto tone = [](double seconds, double db, int channels, double hz = 997.0) {
    std::vector<float> x;
    for (size_t i = 0; i < static_cast<size_t>(seconds * RATE); ++i)
      for (int c = 0; c < channels; ++c)
        x.push_back(
            static_cast<float>(db_to_gain(db) * std::sin(2.0 * PI * hz * static_cast<double>(i) / RATE)));
    return x;
  };
  struct Case {
    const char* what;
    double got, want;
  };
  auto loudest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  // One second of tone followed by five of silence. A 3 s window holds at most a third of its
  // length as tone, which costs 10 log10(3) = 4.77 dB.
  std::vector<float> burst = tone(1.0, -20.0, 2);
  burst.resize(burst.size() * 6, 0.0f);
  std::vector<float> gated = tone(4.0, -20.0, 2);
  gated.resize(gated.size() * 3, 0.0f);  // 8 s of silence after it must not count
  // The expected values are written as sums to show where they come from. A 100 ms tone fills a
  // quarter of the 400 ms window, hence -6.02 dB, and a filter that halves the power takes off
  // 3.01 dB.
  const Case cases[] = {
      {"full-scale sine, one channel", integrated_lufs(tone(3.0, 0.0, 1), 1), -3.01},
      {"-20 dBFS sine on two channels", integrated_lufs(tone(3.0, -20.0, 2), 2), -20.0},
      {"silence is gated out", integrated_lufs(gated, 2), -20.0},
      {"100 ms against the 400 ms window", momentary_max_lufs(tone(0.1, 0.0, 1), 1), -3.01 - 6.02},
      {"the loudest 400 ms", momentary_max_lufs(tone(2.0, -30.0, 1), 1), -33.01},
      {"40 Hz weighs 6.26 dB under 997 Hz", integrated_lufs(tone(3.0, 0.0, 1, 40.0), 1), -3.01 - 6.26},
      {"a 300 Hz high-pass halves 300 Hz", integrated_lufs(phone_speaker(tone(3.0, 0.0, 1, 300.0), 1), 1),
       integrated_lufs(tone(3.0, 0.0, 1, 300.0), 1) - 3.01},
      {"short-term reads a steady tone", short_term_lufs(tone(5.0, -20.0, 2), 2).back(), -20.0},
      {"1 s against the 3 s window", loudest(short_term_lufs(burst, 2)), -20.0 - 4.77},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 0.2) << c.what;
}

// Faded in and out over 10 ms: a wave cut off mid-swing overshoots as rebuilt.
std::vector<float> sine(double hz, double amplitude, double phase, size_t frames) {
  std::vector<float> x(frames);
  const size_t fade = RATE / 100;
  for (size_t i = 0; i < frames; ++i) {
    // Rises from 0 to 1 over the fade, stays there, and falls back to 0 on the last sample. The
    // sine of a quarter turn then rounds the ramp where it meets the steady part.
    const double edge = static_cast<double>(std::min({i, frames - 1 - i, fade})) / static_cast<double>(fade);
    x[i] = static_cast<float>(amplitude * std::sin(2.0 * PI * hz * static_cast<double>(i) / RATE + phase) *
                              std::sin(PI / 2.0 * edge));
  }
  return x;
}

// The wave between the samples, as a converter rebuilds it.
TEST(TruePeak, ReadsThePeakBetweenSamples) {
  // A negative sample, so a meter that looked only for the highest value, not the largest
  // magnitude, would miss it.
  std::vector<float> click(200, 0.0f);
  click[100] = -0.5f;
  struct Case {
    const char* what;
    std::vector<float> x;
    double sample_db, true_db;
  };
  // With amplitude 0.5 the crest is at -6.02 dB. A phase of 45 degrees at a quarter of the rate
  // puts each steady sample at 0.5 * 0.707 = 0.354, or -9.03 dB; with no phase the samples land on
  // the crests and both readings agree.
  const Case cases[] = {
      // A quarter of the rate at 45 degrees: every sample 3 dB under the crest.
      {"rate/4 sine between its samples", sine(RATE / 4.0, 0.5, PI / 4.0, 4800), -9.03, -6.02},
      {"rate/4 sine on its samples", sine(RATE / 4.0, 0.5, 0.0, 4800), -6.02, -6.02},
      {"a low tone", sine(997.0, 0.25, 0.3, 4800), -12.04, -12.04},
      {"one click", click, -6.02, -6.02},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(gain_to_db(peak(c.x)), c.sample_db, 0.05) << c.what;
    EXPECT_NEAR(gain_to_db(true_peak(c.x, 1)), c.true_db, 0.1) << c.what;
  }
  // Channels are read apart: a stereo pair peaks at its louder side.
  std::vector<float> stereo;
  // The left side is 12 dB under the right, so the result must be the right side's own crest.
  // Reading the interleaved values as one wave would mix the two.
  for (float v : sine(RATE / 4.0, 0.5, PI / 4.0, 4800)) {
    stereo.push_back(v * 0.25f);
    stereo.push_back(v);
  }
  EXPECT_NEAR(gain_to_db(true_peak(stereo, 2)), -6.02, 0.1);
}

TEST(TruePeak, TheLimiterHoldsThePeakBetweenSamples) {
  // Full scale between the samples, 3 dB over the ceiling that the samples
  // alone (at -3 dBFS) would meet.
  std::vector<float> x = sine(RATE / 4.0, 1.0, PI / 4.0, RATE / 2);
  limit_true_peak(x, 1, db_to_gain(-3.0));
  EXPECT_LE(gain_to_db(true_peak(x, 1)), -3.0 + 1e-3);
  // The lower bound matters as much as the upper one: simply turning the sound far down would also
  // meet the ceiling.
  EXPECT_GT(gain_to_db(true_peak(x, 1)), -3.3) << "held at the ceiling, not far under it";
  // Under the ceiling it leaves the sound alone.
  std::vector<float> quiet = sine(997.0, 0.1, 0.0, RATE / 2), kept = quiet;
  limit_true_peak(kept, 1, db_to_gain(-3.0));
  // Equality is exact, so even a gain that is off by a rounding error fails for a sound that needs
  // no limiting.
  EXPECT_EQ(kept, quiet);
}

TEST(Forge, SquareOfAnyDutyLeavesNoDc) {
  for (const char* duty : {"0.1", "0.25", "0.5", "0.8"}) {
    std::vector<float> x = render_sfx(parse_sfx(std::string("layer\n  osc square 220\n  duty ") + duty +
                                                    "\n  env 0.005 0.1 0.8 0.1\n  hold 0.4\n",
                                                "sq.sfx"),
                                      -16.0);
    EXPECT_LT(gain_to_db(std::fabs(mean(x))), -60.0) << "duty " << duty;
  }
}

// Every file the game plays: no DC, and heard at its role's loudness.
TEST(Package, EveryFileSitsAtItsMixTargetWithoutDc) {
  // The music flag picks both the meter and the channel count: integrated loudness over two
  // channels for music, the loudest moment on one channel for effects.
  struct File {
    std::string name;
    Decoded d;
    bool music;
  };
  std::vector<File> files;
  for (const char* cue : CUES) files.push_back({cue, read_wav(PACKAGE + "sfx/sfx_" + cue + ".wav"), false});
  for (const char* t : TRACKS)
    for (const std::string& n : {std::string(t), std::string(t) + "_bed"})
      files.push_back({n, read_ogg(PACKAGE + "bgm/" + n + ".ogg"), true});
  for (const char* st : STINGERS) files.push_back({st, read_ogg(PACKAGE + "bgm/" + st + ".ogg"), true});
  for (const File& f : files) {
    ASSERT_GT(f.d.frames(), 0u) << f.name;
    // The lookup uses the bare name, without the "sfx_" of the packaged file, and a bed needs a
    // line of its own.
    const MixEntry* e = mix().find(f.name);
    ASSERT_NE(e, nullptr) << f.name << " has no line in mix.table";
    EXPECT_LT(gain_to_db(std::fabs(mean(f.d.x))), -60.0) << f.name << ": DC";
    // Adds the playback gains back to the measured file: one that measures -16 and is played at -2
    // dB is heard at -18 before the master trim. A mono effect first gets the offset for sounding
    // from two speakers.
    const double heard = (f.music ? integrated_lufs(f.d.x, 2) : momentary_max_lufs(f.d.x, 1) + MONO_ON_TWO_DB) +
                         e->call_db + mix().master_db;
    EXPECT_NEAR(heard, mix().heard_lufs(*e), 1.0) << f.name << " (role " << mix().roles[e->role].name << ")";
  }
  // The loop shows that each file has a line; equal counts then show that no line is left over.
  // That is 42 cues, three tracks with their beds and three stingers, 51 in all.
  EXPECT_EQ(files.size(), mix().entries.size()) << "the table names a file that is not forged";
}

// Every file as the player's converter rebuilds it: at or under -1 dBTP.
TEST(Package, EveryFileIsUnderTheTruePeakCeiling) {
  for (const char* cue : CUES) {
    const Decoded d = read_wav(PACKAGE + "sfx/sfx_" + cue + ".wav");
    EXPECT_LE(gain_to_db(true_peak(d.x, 1)), SFX_CEILING_DB + 0.01) << cue;
  }
  std::vector<std::string> music(std::begin(STINGERS), std::end(STINGERS));
  for (const char* t : TRACKS) music.insert(music.end(), {t, std::string(t) + "_bed"});
  for (const std::string& n : music) {
    const Decoded d = read_ogg(PACKAGE + "bgm/" + n + ".ogg");
    ASSERT_GT(d.frames(), 0u) << n;
    // Measured on the decoded file, as lossy coding shifts the peaks after the renderer has
    // limited them.
    EXPECT_LE(gain_to_db(true_peak(d.x, 2)), -1.0) << n;
  }
}

// A phone speaker plays nothing under 300 Hz: a low sound needs its mid band.
TEST(Package, EveryEffectKeepsItsLoudnessOnAPhone) {
  for (const char* cue : CUES) {
    const Decoded d = read_wav(PACKAGE + "sfx/sfx_" + cue + ".wav");
    const double full = momentary_max_lufs(d.x, 1), phone = momentary_max_lufs(phone_speaker(d.x, 1), 1);
    // Both readings use the same meter, so the difference is only what the high-pass removes. A
    // sound may lose up to 6 dB; one that lives in the bass alone loses more.
    EXPECT_GT(phone, full - 6.0) << cue;
  }
}

// A listener tells variants apart when they differ more than two unrelated
// cues do, on the same measure.
TEST(Package, VariantsSoundFurtherApartThanUnrelatedCues) {
  auto wav = [](const char* cue) { return read_wav(PACKAGE + "sfx/sfx_" + cue + ".wav").x; };
  // The limit is measured and not a fixed number, so it moves along when the measure or the two
  // reference cues change.
  const double unrelated = heard_likeness(wav(UNRELATED.a), wav(UNRELATED.b));
  const VariantPair pairs[] = {
      {"enemy_hit_1", "enemy_hit_2"},     {"enemy_hit_1", "enemy_hit_3"},     {"enemy_hit_2", "enemy_hit_3"},
      {"enemy_death_1", "enemy_death_2"}, {"enemy_death_1", "enemy_death_3"}, {"enemy_death_2", "enemy_death_3"},
      {"boss_appear", "cry_mourning_bell"},
  };
  for (const VariantPair& p : pairs) {
    const std::vector<float> a = wav(p.a), b = wav(p.b);
    EXPECT_LT(heard_likeness(a, b), unrelated) << p.a << " and " << p.b;
    // The death sounds must differ in their bands as well: a pair that differed only in timing
    // could pass the likeness check but not this one.
    if (std::string(p.a).rfind("enemy_death", 0) == 0) {
      EXPECT_LE(spectrum_correlation(a, b), DEATH_SPECTRUM_MOST) << p.a << " and " << p.b << " share a band";
    }
  }
}

// The measures themselves: a sound is like its own copy, and unlike a sound
// in another band or at another time.
TEST(Likeness, TellsACopyFromAnotherBandOrTime) {
  // A tenth of a second of tone in half a second of silence. The start must be at 0.4 s or earlier
  // for the tone to fit in the buffer.
  auto burst = [](double hz, double at) {
    std::vector<float> x(RATE / 2, 0.0f);
    const size_t from = static_cast<size_t>(at * RATE);
    for (size_t i = 0; i < RATE / 10; ++i)  // a 5 ms attack, then a linear fall
      x[from + i] = static_cast<float>(0.5 * std::sin(2.0 * PI * hz * static_cast<double>(i) / RATE) *
                                       std::min(static_cast<double>(i) / (RATE / 200), 1.0) *
                                       (1.0 - static_cast<double>(i) / (RATE / 10)));
    return x;
  };
  // A second note after the first: the same bands, heard at another time.
  std::vector<float> twice = burst(440.0, 0.0), late = burst(440.0, 0.2);
  for (size_t i = 0; i < twice.size(); ++i) twice[i] += late[i];
  const std::vector<float> a = burst(440.0, 0.0);
  EXPECT_GT(heard_likeness(a, a), 0.999);
  EXPECT_GT(spectrum_correlation(a, a), 0.999);
  // 440 Hz doubled three times is 3520 Hz, so the two bursts share their timing and envelope but
  // not their band.
  EXPECT_LT(heard_likeness(a, burst(3520.0, 0.0)), 0.5) << "three octaves up";
  EXPECT_LT(spectrum_correlation(a, burst(3520.0, 0.0)), 0.5);
  // The pair of checks shows how the two measures differ: the spectrum ignores when a band sounds,
  // so a repeat barely changes it, while the likeness must drop.
  EXPECT_GT(spectrum_correlation(a, twice), 0.85) << "the same band";
  EXPECT_LT(heard_likeness(a, twice), heard_likeness(a, a) - 0.05) << "heard twice is not the same sound";
  // Silence after a short sound does not make two sounds alike.
  std::vector<float> padded = burst(3520.0, 0.0);
  // Stretches the half second to two seconds. A measure that counted the shared quiet as agreement
  // would rise here.
  padded.resize(RATE * 2, 0.0f);
  EXPECT_LT(heard_likeness(a, padded), 0.5);
}

// The sample-to-sample step across the wrap against the largest step within
// 1 ms either side of it: a seamless loop moves on at the wrap as it does
// around it, while a click jumps out of it.
double wrap_step_ratio(std::span<const float> x, int channels) {
  double worst = 0.0;
  const size_t ch = static_cast<size_t>(channels), n = x.size() / ch, near = RATE / 1000;
  for (size_t c = 0; c < ch; ++c) {
    auto at = [&](size_t f) { return static_cast<double>(x[f * ch + c]); };
    // Starts just above zero so that silence around the wrap does not divide by zero; a silent
    // wrap then gives a ratio of 0.
    double local = 1e-9;
    for (size_t f = 1; f <= near; ++f)
      local = std::max({local, std::fabs(at(f) - at(f - 1)), std::fabs(at(n - f) - at(n - f - 1))});
    // The worst channel counts, so a click on one side is not hidden by a smooth other side. A
    // ratio of 1 means the wrap moves as far as the largest step near it. The sound must be longer
    // than 1 ms for the steps before the end to exist.
    worst = std::max(worst, std::fabs(at(0) - at(n - 1)) / local);
  }
  return worst;
}

TEST(Package, TracksAreLongWithSectionsAndWrapWithoutAClick) {
  struct Track {
    const char* name;
    double seconds;
  };
  // Minimum lengths, not exact ones. The bed is held to the same length as its track.
  const Track tracks[] = {{"bgm_run", 96.0}, {"bgm_boss", 60.0}, {"bgm_menu", 60.0}};
  for (const Track& t : tracks) {
    for (const std::string& n : {std::string(t.name), std::string(t.name) + "_bed"}) {
      const Decoded d = read_ogg(PACKAGE + "bgm/" + n + ".ogg");
      EXPECT_GE(static_cast<double>(d.frames()) / RATE, t.seconds) << n;
      // Vorbis blurs the first and last few samples a little; a click is far more.
      EXPECT_LE(wrap_step_ratio(d.x, d.channels), 3.0) << n << ": a click at the loop's wrap";
    }
    // Three sections or more, and the loudness moves with them.
    const std::string path = asset("music/" + std::string(t.name) + ".score");
    const Score score = parse_score(read_text(path), path);
    EXPECT_GE(score.sections.size(), 3u) << t.name;
    const MixTable& m = mix();
    // Rendered afresh from the score to judge the wrap before any coding. The limit can then be
    // 1.0, against the 3.0 allowed for the decoded file.
    const RenderedScore r =
        render_score(score, m.target(t.name, path), m.target(std::string(t.name) + "_bed", path));
    EXPECT_LE(wrap_step_ratio(r.track, 2), 1.0) << t.name << ": the render does not wrap seamlessly";
    EXPECT_LE(wrap_step_ratio(r.bed, 2), 1.0) << t.name << "_bed: the render does not wrap seamlessly";
    const Decoded d = read_ogg(PACKAGE + "bgm/" + t.name + ".ogg");
    std::vector<double> levels;
    // Spans count frames, so offsets and lengths are doubled to reach the interleaved values. The
    // spans come from the score but cut the packaged file, so both must start at the same frame.
    for (const SectionSpan& s : section_spans(score))
      levels.push_back(
          integrated_lufs(std::span<const float>(d.x).subspan(2 * s.from, 2 * (s.to - s.from)), 2));
    EXPECT_GE(
        *std::max_element(levels.begin(), levels.end()) - *std::min_element(levels.begin(), levels.end()),
        3.0)
        << t.name << ": the sections all sit at one loudness";
  }
}

TEST(Package, StingersRingOutBeforeTheirEnd) {
  for (const char* name : STINGERS) {
    const Decoded d = read_ogg(PACKAGE + "bgm/" + name + ".ogg");
    // Also makes sure the 20 ms taken from the end below exist, as a span may not be asked for
    // more than it holds.
    ASSERT_GT(d.frames(), static_cast<size_t>(RATE)) << name;
    const std::span<const float> end = std::span<const float>(d.x).last(2 * RATE / 50);
    // 54 dB is a factor of about 500. It is relative to the stinger's own peak, so the check does
    // not depend on how loud the mix table sets it.
    EXPECT_LT(gain_to_db(peak(end)), gain_to_db(peak(d.x)) - 54.0) << name << " is cut while it rings";
  }
}

}  // namespace
}  // namespace zint::forge

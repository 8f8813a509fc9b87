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

#include "tools/forge/audio_file.h"
#include "tools/forge/dsp.h"
#include "tools/forge/score.h"
#include "tools/forge/sfx_recipe.h"

namespace zint::forge {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string asset(const std::string& rel) { return std::string(ZINT_SOURCE_DIR) + "/assets/audio/" + rel; }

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
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " gave: " << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << c.text << " gave: " << e;
  }
}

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
  ASSERT_EQ(p.notes.size(), 4u);
  EXPECT_EQ(p.notes[0].midi, std::vector<int>{60});
  EXPECT_EQ(p.notes[1].midi, std::vector<int>{66});
  EXPECT_EQ(p.notes[1].velocity, 1.0);
  EXPECT_EQ(p.notes[2].midi, (std::vector<int>{58, 62}));
  EXPECT_EQ(p.notes[2].steps, 2);
  EXPECT_EQ(p.notes[3].midi, std::vector<int>{45});
  EXPECT_EQ(p.notes[3].step, 4);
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
  RenderedScore r = render_score(score);
  const size_t frames = static_cast<size_t>(2 * 2.0 * RATE);  // two bars of 4/4 at 120
  EXPECT_EQ(loop_frames(score), frames);
  ASSERT_EQ(r.track.size(), 2 * frames);
  ASSERT_EQ(r.bed.size(), 2 * frames);
  for (const std::vector<float>* x : {&r.track, &r.bed}) {
    for (size_t c = 0; c < 2; ++c) {
      std::vector<float> steps;
      for (size_t f = 1; f < frames; ++f) steps.push_back(std::fabs((*x)[2 * f + c] - (*x)[2 * (f - 1) + c]));
      std::sort(steps.begin(), steps.end());
      const float typical = steps[steps.size() * 99 / 100];
      const float wrap = std::fabs((*x)[c] - (*x)[2 * (frames - 1) + c]);
      EXPECT_LE(wrap, typical) << "channel " << c;
      EXPECT_GT(std::fabs((*x)[2 * (frames - 1) + c]), 0.01f) << "the pad must still sound at the wrap";
    }
  }
}

TEST(Score, LevelsMeetTheirTargetsUnderTheCeiling) {
  RenderedScore r = render_score(parse_score(LOOP_SCORE, "loop.score"));
  EXPECT_NEAR(gain_to_db(rms(r.track)), TRACK_DB, 0.5);
  EXPECT_NEAR(gain_to_db(rms(r.bed)), BED_DB, 0.5);
  EXPECT_LE(peak(r.track), db_to_gain(MUSIC_CEILING_DB) + 1e-4);
  EXPECT_LE(peak(r.bed), db_to_gain(MUSIC_CEILING_DB) + 1e-4);
}

TEST(Forge, OutputIsDeterministicAndFollowsTheSeed) {
  const std::string recipe = "seed 5\nlayer\n  osc noise\n  lowpass 3000 -> 300\n  env 0.001 0.2\n";
  std::vector<float> a = render_sfx(parse_sfx(recipe, "a.sfx"));
  std::vector<float> b = render_sfx(parse_sfx(recipe, "a.sfx"));
  std::vector<float> c = render_sfx(parse_sfx("seed 6" + recipe.substr(6), "a.sfx"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(wav_bytes(a, 1, RATE), wav_bytes(b, 1, RATE));

  RenderedScore s1 = render_score(parse_score(LOOP_SCORE, "loop.score"));
  RenderedScore s2 = render_score(parse_score(LOOP_SCORE, "loop.score"));
  EXPECT_EQ(s1.track, s2.track);
  std::vector<uint8_t> o1 = ogg_bytes(s1.track, 2, RATE, 0.2f), o2 = ogg_bytes(s2.track, 2, RATE, 0.2f);
  EXPECT_FALSE(o1.empty());
  EXPECT_EQ(o1, o2);
}

// Pitch by autocorrelation 20-80 ms in: the shortest lag between 300 Hz and
// 4 kHz that correlates nearly as well as the best (longer ones are octaves down).
double pitch_hz(const std::vector<float>& x) {
  const size_t from = RATE / 50, len = RATE * 3 / 50;
  std::vector<double> corr;
  const size_t first = RATE / 4000;
  for (size_t lag = first; lag <= RATE / 300; ++lag) {
    double s = 0.0;
    for (size_t i = from; i < from + len && i + lag < x.size(); ++i) s += x[i] * x[i + lag];
    corr.push_back(s);
  }
  const double best = *std::max_element(corr.begin(), corr.end());
  size_t i = 0;
  while (corr[i] < 0.9 * best) ++i;
  while (i + 1 < corr.size() && corr[i + 1] > corr[i]) ++i;  // climb to the local peak
  return static_cast<double>(RATE) / static_cast<double>(first + i);
}

TEST(Forge, GemLadderRisesAStepAtATime) {
  double last = 0.0;
  for (int i = 1; i <= 5; ++i) {
    const std::string path = asset("sfx/gem_" + std::to_string(i) + ".sfx");
    double hz = pitch_hz(render_sfx(parse_sfx(read_text(path), path)));
    if (i > 1) {
      EXPECT_GT(hz / last, 1.05) << "gem_" << i;  // at least a semitone up
      EXPECT_LT(hz / last, 1.35) << "gem_" << i;  // at most a fourth
    }
    last = hz;
  }
}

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
  return cue.rfind("cry_", 0) == 0 || std::find_if(std::begin(LONG), std::end(LONG),
                                                   [&](const char* l) { return cue == l; }) != std::end(LONG);
}

TEST(Forge, EveryEffectIsEvenlyLoudAndShort) {
  for (const char* cue : CUES) {
    const std::string path = asset(std::string("sfx/") + cue + ".sfx");
    SfxRecipe recipe = parse_sfx(read_text(path), path);
    std::vector<float> x = render_sfx(recipe);
    const double seconds = static_cast<double>(x.size()) / RATE;
    EXPECT_LE(gain_to_db(peak(x)), SFX_CEILING_DB + 0.01) << cue;
    EXPECT_GT(gain_to_db(window_rms(x)), SFX_TARGET_DB + recipe.level_db - 4.0) << cue;
    EXPECT_LT(seconds, may_be_long(cue) ? 3.0 : 0.6) << cue;
  }
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Frames and seconds of an OGG file; -1 when it does not open.
long long ogg_frames(const std::string& path, int& channels, int& rate) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return -1;
  const vorbis_info* vi = ov_info(&vf, -1);
  channels = vi->channels;
  rate = static_cast<int>(vi->rate);
  long long frames = ov_pcm_total(&vf, -1);
  ov_clear(&vf);
  return frames;
}

TEST(Package, EveryCueAndTrackIsForged) {
  const std::string dir = std::string(ZINT_TEST_PACKAGE_DIR) + "/assets/audio/";
  for (const char* cue : CUES) {
    std::vector<uint8_t> b = read_bytes(dir + "sfx/sfx_" + cue + ".wav");
    ASSERT_GT(b.size(), 44u + 2 * 480) << cue;  // longer than 10 ms
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0) << cue;
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVE", 4), 0) << cue;
    EXPECT_EQ(u32(b, 24), 48000u) << cue;
    EXPECT_EQ(b[34], 16) << cue;
    EXPECT_EQ(u32(b, 40), b.size() - 44) << cue;
  }
  for (const char* name : {"bgm_menu", "bgm_run", "bgm_boss"}) {
    int ch = 0, rate = 0, bed_ch = 0, bed_rate = 0;
    long long frames = ogg_frames(dir + "bgm/" + name + ".ogg", ch, rate);
    long long bed = ogg_frames(dir + "bgm/" + name + "_bed.ogg", bed_ch, bed_rate);
    EXPECT_EQ(rate, 48000) << name;
    EXPECT_GE(frames, 20LL * rate) << name;
    EXPECT_LE(frames, 60LL * rate) << name;
    EXPECT_EQ(bed, frames) << name << ": the bed must be exactly as long as its track";
    EXPECT_EQ(bed_rate, rate) << name;
  }
  for (const char* name : {"stinger_boss_warning", "stinger_victory", "stinger_game_over"}) {
    int ch = 0, rate = 0;
    long long frames = ogg_frames(dir + "bgm/" + name + ".ogg", ch, rate);
    EXPECT_GE(frames, 2LL * 48000) << name;
    EXPECT_LE(frames, 5LL * 48000) << name;
  }
}

}  // namespace
}  // namespace zint::forge

// mix_report: measures the packaged sounds and music against assets/audio's
// mix table and prints markdown tables (see assets/audio/README.md).
//   mix_report [--package DIR] [--sources DIR]
//   mix_report --play [--seed N] [--hunt S] [--package DIR] [--wav DIR]
// The second renders the real game's sound (play_render.h).
// DIR defaults: the build's package and the checkout's assets/audio.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/forge/audio_file.h"
#include "tools/forge/dsp.h"
#include "tools/forge/mix_table.h"
#include "tools/forge/score.h"
#include "tools/forge/source_text.h"
#include "tools/mix_report/play_render.h"

namespace fs = std::filesystem;
using namespace zint::forge;

namespace {

// Reads the bytes as they are, with no newline conversion. When the file cannot be opened, text is
// left untouched and the caller decides whether that is an error or a skip.
bool read_text(const fs::path& path, std::string& text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

// Counts frames, not samples: a stereo frame is two floats but one step in time.
double seconds(size_t frames) { return static_cast<double>(frames) / RATE; }
std::string db(double v) { return fmt::format("{:.1f}", v); }
std::string signed_db(double v) { return fmt::format("{:+.1f}", v); }

// Loudness as the game's two speakers give a file: a mono effect over its
// loudest 400 ms counts on both; music over the whole file.
double heard_file_lufs(const Decoded& d, bool music) {
  return music ? integrated_lufs(d.x, d.channels)
               : momentary_max_lufs(d.x, d.channels) + (d.channels == 1 ? MONO_ON_TWO_DB : 0.0);
}

struct Report {
  fs::path package, sources;
  MixTable mix;
};

// Prints a row per mix table entry and keeps the two worst figures for the line below the table. A
// missing file gets a row of its own and does not count towards them.
void files_table(const Report& r) {
  fmt::print(
      "## Files against the mix table\n\n"
      "LUFS as on two speakers (a mono effect counts on both, +3.0): effects over their loudest\n"
      "400 ms, music over the whole file. Target: the role's loudness less the dB the game plays\n"
      "the file at and the master bus trim. Phone: through a 300 Hz high-pass (4th-order Butterworth).\n"
      "Peak: true peak, 4x oversampled (the forge's ceiling is -1 dBTP).\n\n"
      "| file | role | call dB | LUFS | target | diff | phone | drop | mean dBFS | peak dBTP |\n"
      "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  double worst = 0.0, worst_drop = 0.0;
  for (const MixEntry& e : r.mix.entries) {
    const fs::path wav = r.package / "assets/audio/sfx" / ("sfx_" + e.name + ".wav");
    const fs::path ogg = r.package / "assets/audio/bgm" / (e.name + ".ogg");
    // An entry without an effect file is taken for music, so an effect that is missing from the
    // package is looked for as an ogg and then reported as missing.
    const bool music = !fs::exists(wav);
    const Decoded d = music ? read_ogg(ogg.string()) : read_wav(wav.string());
    if (d.frames() == 0) {
      fmt::print("| {} | {} | {} | missing | | | | | | |\n", e.name, r.mix.roles[e.role].name, db(e.call_db));
      continue;
    }
    const double lufs = heard_file_lufs(d, music), target = r.mix.file_lufs(e);
    const std::vector<float> phone = phone_speaker(d.x, d.channels);
    // The filtered samples are wrapped with the same channel count, so both loudness figures are
    // taken by the same rule and their difference is the filter's doing alone.
    const Decoded phoned{phone, d.channels};
    const double phone_lufs = heard_file_lufs(phoned, music);
    // The miss counts in both directions: -16.0 LUFS against a target of -14.5 is a miss of 1.5,
    // and so is -13.0.
    worst = std::max(worst, std::fabs(lufs - target));
    // Music is left out, because the limit printed below is for effects.
    if (!music) worst_drop = std::max(worst_drop, lufs - phone_lufs);
    // The mean of the samples is their constant offset. It can be negative, so its size is taken
    // before turning it into decibels.
    fmt::print("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {} |\n", e.name, r.mix.roles[e.role].name,
               db(e.call_db), db(lufs), db(target), signed_db(lufs - target), db(phone_lufs),
               db(lufs - phone_lufs), db(gain_to_db(std::fabs(mean(d.x)))), db(gain_to_db(true_peak(d.x, d.channels))));
  }
  fmt::print(
      "\nLargest miss of a target: {:.2f} LU (the forge's tests allow 1). Largest phone drop of an "
      "effect: {:.1f} dB (allowed 6).\n\n",
      worst, worst_drop);
}

// The unrelated pair is measured in the same table, so its row is the yardstick the variant rows
// are read against.
void variants_table(const Report& r) {
  const VariantPair pairs[] = {
      {"enemy_hit_1", "enemy_hit_2"},   {"enemy_hit_1", "enemy_hit_3"},     {"enemy_hit_2", "enemy_hit_3"},
      {"enemy_death_1", "enemy_death_2"}, {"enemy_death_1", "enemy_death_3"}, {"enemy_death_2", "enemy_death_3"},
      {"boss_appear", "cry_mourning_bell"}, {"boss_appear", "cry_gravekeeper"},
      {UNRELATED.a, UNRELATED.b},       {"claw", "enemy_hit_2"},
  };
  fmt::print(
      "## Variants apart\n\n"
      "Heard likeness: band spectrograms (third octaves 40 Hz to 16 kHz, 2048-point Hann, hop 512)\n"
      "aligned at the onset, correlated over the cells either sound makes heard (within 50 dB of its\n"
      "loudest). Spectrum: the long-term band spectra correlated. A variant pair must be less alike\n"
      "than the unrelated pair {} and {} on heard likeness; death variants at most {} in spectrum.\n\n"
      "| a | b | heard likeness | spectrum |\n|---|---|---:|---:|\n",
      UNRELATED.a, UNRELATED.b, DEATH_SPECTRUM_MOST);
  auto wav = [&](const char* cue) {
    return read_wav((r.package / "assets/audio/sfx" / fmt::format("sfx_{}.wav", cue)).string());
  };
  for (const VariantPair& p : pairs) {
    const Decoded a = wav(p.a), b = wav(p.b);
    // Likeness needs both sounds, so one missing file is enough to mark the pair as missing.
    if (a.frames() == 0 || b.frames() == 0) {
      fmt::print("| {} | {} | missing | |\n", p.a, p.b);
      continue;
    }
    fmt::print("| {} | {} | {:.3f} | {:.3f} |\n", p.a, p.b, heard_likeness(a.x, b.x),
               spectrum_correlation(a.x, b.x));
  }
  fmt::print("\n");
}

// Loads every readable score with its packaged track first, then prints one table of whole tracks
// and one of sections, both from the same list.
void tracks_table(const Report& r) {
  struct Track {
    std::string name;
    Score score;
    Decoded d;
  };
  std::vector<Track> tracks;
  std::vector<fs::path> scores;
  for (const auto& f : fs::directory_iterator(r.sources / "music"))
    if (f.path().extension() == ".score") scores.push_back(f.path());
  // A directory is listed in no set order; sorting keeps the tables in the same order from run to
  // run.
  std::sort(scores.begin(), scores.end());
  for (const fs::path& p : scores) {
    std::string text;
    if (!read_text(p, text)) continue;
    Track t{p.stem().string(), parse_score(text, p.string()), {}};
    // The score's file name without its extension ties the two folders together: a score named x
    // goes with x.ogg, and further down with x_bed.ogg.
    t.d = read_ogg((r.package / "assets/audio/bgm" / (t.name + ".ogg")).string());
    tracks.push_back(std::move(t));
  }

  fmt::print(
      "## Tracks\n\n"
      "Sections are the score's play lines; one letter per distinct set of patterns.\n\n"
      "| track | kind | length s | sections | LUFS | bed LUFS |\n|---|---|---:|---|---:|---:|\n");
  // Letters for the sections of a track: the same patterns, the same letter.
  auto letters = [](const Score& s) {
    // A letter is the place of a pattern set among those seen so far. Sections with patterns {0},
    // {0,1}, {1,0}, {0} come out as A, B, B, A.
    std::vector<std::vector<size_t>> seen;
    std::vector<char> out;
    for (const Section& sec : s.sections) {
      std::vector<size_t> key = sec.patterns;
      // Sorted so that the order in which a section names its patterns does not earn it a new
      // letter.
      std::sort(key.begin(), key.end());
      auto it = std::find(seen.begin(), seen.end(), key);
      // insert can move the vector's storage, so the iterator it returns replaces the old one
      // before the letter is worked out.
      if (it == seen.end()) it = seen.insert(seen.end(), key);
      // The letters wrap: a 27th distinct set is shown as A again.
      out.push_back(static_cast<char>('A' + (it - seen.begin()) % 26));
    }
    return out;
  };
  for (const Track& t : tracks) {
    const std::vector<char> l = letters(t.score);
    // A bed is optional: without one the last cell stays empty, while a missing track is named as
    // missing.
    const Decoded bed = read_ogg((r.package / "assets/audio/bgm" / (t.name + "_bed.ogg")).string());
    fmt::print("| {} | {} | {:.1f} | {} | {} | {} |\n", t.name, t.score.loop ? "loop" : "one-shot",
               seconds(t.d.frames()), std::string(l.begin(), l.end()),
               t.d.frames() ? db(integrated_lufs(t.d.x, t.d.channels)) : "missing",
               bed.frames() ? db(integrated_lufs(bed.x, bed.channels)) : "");
  }

  fmt::print("\n| track | # | section | from s | to s | LUFS |\n|---|---:|---|---:|---:|---:|\n");
  for (const Track& t : tracks) {
    // One-shots have no section rows, and a track that did not decode has nothing to cut.
    if (!t.score.loop || t.d.frames() == 0) continue;
    const std::vector<char> l = letters(t.score);
    const std::vector<SectionSpan> spans = section_spans(t.score);
    for (size_t i = 0; i < spans.size(); ++i) {
      // Both ends are held to the decoded length, so a score that runs longer than its file yields
      // a short or empty part and no read past the end.
      const size_t from = std::min(spans[i].from, t.d.frames()), to = std::min(spans[i].to, t.d.frames());
      // Spans count frames, while the samples are interleaved stereo, hence the factor 2: frames
      // 100 to 300 are 400 floats starting at 200.
      const std::span<const float> part = std::span<const float>(t.d.x).subspan(from * 2, (to - from) * 2);
      fmt::print("| {} | {} | {} | {:.1f} | {:.1f} | {} |\n", t.name, i + 1, l[i], seconds(from), seconds(to),
                 db(integrated_lufs(part, t.d.channels)));
    }
  }
  fmt::print("\n");
}

// The parts overlap: effects and music are counted again in all audio, and that again in the whole
// package, so the rows are not meant to be added up.
void package_table(const Report& r) {
  struct Part {
    std::string name;
    fs::path dir;
  };
  const Part parts[] = {{"effects (sfx/*.wav)", r.package / "assets/audio/sfx"},
                        {"music (bgm/*.ogg)", r.package / "assets/audio/bgm"},
                        {"all audio", r.package / "assets/audio"},
                        {"whole package", r.package}};
  fmt::print("## Package size\n\n| part | files | bytes | MB |\n|---|---:|---:|---:|\n");
  for (const Part& p : parts) {
    uintmax_t bytes = 0, files = 0;
    std::error_code ec;
    // The error code forms do not throw: a folder that cannot be opened gives a row of zeros.
    for (auto it = fs::recursive_directory_iterator(p.dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file()) {
        bytes += it->file_size();
        ++files;
      }
    // A megabyte is a million bytes here, so 12,500,000 bytes print as 12.50.
    fmt::print("| {} | {} | {} | {:.2f} |\n", p.name, files, bytes, static_cast<double>(bytes) / 1e6);
  }
  fmt::print("\nThe audio must stay under 12 MB.\n");
}

// Returns 2 so that main can tell a wrong command line from a failed report, which returns 1.
int usage() {
  fmt::print(stderr,
             "usage: mix_report [--package DIR] [--sources DIR]\n"
             "       mix_report --play [--seed N] [--hunt S] [--package DIR] [--wav DIR]\n");
  return 2;
}

}  // namespace

// The defaults are paths fixed at build time; options replace them. Play mode goes its own way and
// needs neither the sources folder nor the mix table.
int main(int argc, char** argv) {
  Report r{ZINT_PACKAGE_DIR, fs::path(ZINT_SOURCE_DIR) / "assets/audio", {}};
  bool play = false;
  zint::mix_report::PlayOptions po;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that comes last with no value matches none of the branches and ends in the usage
    // text.
    const bool has_value = i + 1 < argc;
    // stoull and stod throw on text that is not a number or is out of range, and that too ends in
    // the usage text. The hunt is held between 0 and 3600 s, so 5000 becomes 3600.
    try {
      if (a == "--play")
        play = true;
      else if (a == "--package" && has_value)
        r.package = argv[++i];
      else if (a == "--sources" && has_value)
        r.sources = argv[++i];
      else if (a == "--seed" && has_value)
        po.seed = std::stoull(argv[++i]);
      else if (a == "--wav" && has_value)
        po.wav_dir = argv[++i];
      else if (a == "--hunt" && has_value)
        po.hunt_seconds = std::clamp(std::stod(argv[++i]), 0.0, 3600.0);
      else
        return usage();
    } catch (const std::exception&) {
      return usage();
    }
  }
  if (play) {
    // Copied after the whole command line has been read, so --package works before or after
    // --play.
    po.package = r.package;
    return zint::mix_report::play_report(po);
  }
  try {
    const fs::path table = r.sources / "mix.table";
    std::string text;
    if (!read_text(table, text)) {
      fmt::print(stderr, "{}: cannot read\n", table.string());
      return 1;
    }
    r.mix = parse_mix_table(text, table.string());
    // Checked before the heading is printed, so a failure up to here leaves standard output empty.
    if (!fs::is_directory(r.package / "assets/audio")) {
      fmt::print(stderr, "{}: no packaged audio (build the release preset first)\n", r.package.string());
      return 1;
    }
    fmt::print("# Audio mix report\n\nPackage: {}\n\n", r.package.string());
    files_table(r);
    variants_table(r);
    tracks_table(r);
    package_table(r);
  } catch (const SourceError& e) {
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }
  return 0;
}

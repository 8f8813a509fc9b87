// forge: turns the text sources of sounds, music and pictures into packaged files.
//   forge sfx   <recipe.sfx>  <mix.table> <out.wav>
//   forge score <music.score> <mix.table> <out.ogg> [<bed.ogg>]
//   forge sprite|sheet|points ...    (see sprite_main.h)
// The mix table gives each sound its loudness, looked up by the source's name.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/forge/audio_file.h"
#include "tools/forge/dsp.h"
#include "tools/forge/mix_table.h"
#include "tools/forge/score.h"
#include "tools/forge/sfx_recipe.h"
#include "tools/forge/sprite_main.h"

namespace {

// Both constants are passed to ogg_bytes as its quality argument: the track with this one, the
// optional bed with the lower one.
constexpr float TRACK_QUALITY = 0.2f;
constexpr float BED_QUALITY = 0.0f;  // a soft pad loses nothing audible at a low rate

// False means the file could not be opened. An empty file still gives true with empty text, which
// leaves the complaint to the parsers.
bool read_text(const std::string& path, std::string& text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

// Status 2 marks a wrong command line; the failures to read, parse, render or write reported in
// main return 1.
int usage() {
  std::cerr << "usage: forge sfx <recipe.sfx> <mix.table> <out.wav>\n"
               "       forge score <music.score> <mix.table> <out.ogg> [<bed.ogg>]\n"
               "       forge sprite|sheet|points ...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zint::forge;
  // The picture modes leave before the argc test below, which counts arguments for the sound modes
  // alone.
  if (argc > 1 && (std::string(argv[1]) == "sprite" || std::string(argv[1]) == "sheet" || std::string(argv[1]) == "points"))
    return sprite_main(argc, argv);
  if (argc < 5) return usage();
  const std::string mode = argv[1], in = argv[2], mix_path = argv[3], out = argv[4];
  // "sounds/boom.sfx" gives "boom", the key into the mix table, so renaming a source means
  // renaming its table line too.
  const std::string name = std::filesystem::path(in).stem().string();
  std::string text, mix_text, error;
  for (const auto& [path, dest] : {std::pair{&in, &text}, std::pair{&mix_path, &mix_text}}) {
    if (!read_text(*path, *dest)) {
      std::cerr << *path << ": cannot read\n";
      return 1;
    }
  }
  try {
    // The whole table is parsed for each sound, so one bad line in it stops them all.
    const MixTable mix = parse_mix_table(mix_text, mix_path);
    if (mode == "sfx" && argc == 5) {
      std::vector<float> samples = render_sfx(parse_sfx(text, in), mix.target(name, in));
      if (!write_file(out, wav_bytes(samples, 1, RATE), error)) {
        std::cerr << out << ": " << error << "\n";
        return 1;
      }
      return 0;
    }
    if (mode == "score" && (argc == 5 || argc == 6)) {
      Score score = parse_score(text, in);
      // A bed has its own table line: "bgm_run" looks up "bgm_run_bed". With no bed path that line
      // is not required, and whatever lands in r.bed is dropped.
      const double bed_target = argc == 6 ? mix.target(name + "_bed", in) : -60.0;
      RenderedScore r = render_score(score, mix.target(name, in), bed_target);
      // Tested before anything is encoded, so this error leaves no track behind either.
      if (argc == 6 && r.bed.empty()) {
        std::cerr << in << ":1: a bed was asked for, but no instrument plays 'out bed' or 'out both'\n";
        return 1;
      }
      std::vector<uint8_t> ogg = ogg_bytes(r.track, 2, RATE, TRACK_QUALITY);
      // An empty vector from the encoder counts as failure; it is tested first so that no empty
      // file is written.
      if (ogg.empty() || !write_file(out, ogg, error)) {
        std::cerr << out << ": " << (ogg.empty() ? "vorbis encoding failed" : error) << "\n";
        return 1;
      }
      if (argc == 6) {
        std::vector<uint8_t> bed = ogg_bytes(r.bed, 2, RATE, BED_QUALITY);
        if (bed.empty() || !write_file(argv[5], bed, error)) {
          std::cerr << argv[5] << ": " << (bed.empty() ? "vorbis encoding failed" : error) << "\n";
          return 1;
        }
      }
      return 0;
    }
  } catch (const SourceError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // Reached by an unknown mode or a wrong argument count, after any error in the two input files
  // has been reported.
  return usage();
}

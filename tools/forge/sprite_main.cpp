/*
 * Turns a palette and one or more sprite sources into a PNG sheet, a labelled contact sheet or a
 * JSON table of light points, chosen by the first argument. In every mode the palette is parsed
 * first, because forging a sprite needs it. A SourceError raised while reading, parsing or forging
 * ends in the one catch of sprite_main, while a failed write is reported where it happens. The
 * exit status is 0 on success, 1 on a fault and 2 on a call that fits no mode.
 */
#include "tools/forge/sprite_main.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/forge/audio_file.h"
#include "tools/forge/contact_sheet.h"
#include "tools/forge/source_text.h"
#include "tools/forge/sprite.h"
#include "tools/forge/sprite_png.h"

namespace zint::forge {

namespace {

std::string read_or_throw(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw SourceError(path + ":1: cannot read");
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// An empty encoder result means failure, so it is tested before writing and also picks the
// message.
bool write_png(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<uint8_t> png = png_bytes(rgba, w, h);
  std::string error;
  if (png.empty() || !write_file(path, png, error)) {
    std::cerr << path << ": " << (png.empty() ? "png encoding failed" : error) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int sprite_main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "sprite" && argc == 5) {
      Palette pal = parse_palette(read_or_throw(argv[2]), argv[2]);
      Sheet s = forge_sprite(read_or_throw(argv[3]), argv[3], pal);
      if (!write_png(argv[4], sheet_rgba(s, pal), s.width(), s.fh)) return 1;
      // The sheet's light points go beside it (x.png, x.points.json); a sheet
      // that lost its points loses a stale file too.
      std::filesystem::path points(argv[4]);
      // Only the last extension is replaced: "out/x.png" becomes "out/x.points.json".
      points.replace_extension(".points.json");
      if (s.points.empty()) {
        // With an error code the removal does not throw, and having no stale file to remove is not
        // a fault.
        std::error_code ec;
        std::filesystem::remove(points, ec);
        return 0;
      }
      const std::string text = points_json(s);
      std::string error;
      if (!write_file(points.string(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error)) {
        std::cerr << points.string() << ": " << error << "\n";
        return 1;
      }
      return 0;
    }
    // The output comes before the inputs here, as the list of inputs is open ended. It may be
    // empty: with argc at 4 the loop does not run.
    if (mode == "points" && argc >= 4) {
      Palette pal = parse_palette(read_or_throw(argv[2]), argv[2]);
      std::vector<std::pair<std::string, Sheet>> sheets;
      for (int i = 4; i < argc; ++i) sheets.emplace_back(argv[i], forge_sprite(read_or_throw(argv[i]), argv[i], pal));
      const std::string text = merged_points_json(sheets);
      std::string error;
      if (!write_file(argv[3], std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error)) {
        std::cerr << argv[3] << ": " << error << "\n";
        return 1;
      }
      return 0;
    }
    if (mode == "sheet" && argc >= 4) {
      Palette pal = parse_palette(read_or_throw(argv[2]), argv[2]);
      std::vector<SheetEntry> entries;
      for (int i = 4; i < argc; ++i) {
        std::filesystem::path src(argv[i]);
        // A theme's pictures share their names with the base set: label them
        // by theme ("2/floor", "angel/walls").
        std::string label = src.stem().string();
        // "catacombs_themes/2/floor.sprite" has "2" as parent and the themes folder above it, so
        // its label is "2/floor".
        if (src.parent_path().parent_path().filename() == "catacombs_themes")
          label = src.parent_path().filename().string() + "/" + label;
        entries.push_back({label, forge_sprite(read_or_throw(argv[i]), argv[i], pal)});
        entries.back().icon = src.parent_path().filename() == "icons";
      }
      int w = 0, h = 0;
      std::vector<uint8_t> px = contact_sheet(entries, pal, w, h);
      return write_png(argv[3], px, w, h) ? 0 : 1;
    }
  } catch (const SourceError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: forge sprite <palette> <in.sprite> <out.png>\n"
               "       forge sheet <palette> <out.png> <in.sprite>...\n"
               "       forge points <palette> <out.json> <in.sprite>...\n";
  return 2;
}

}  // namespace zint::forge

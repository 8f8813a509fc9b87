#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/pixel_art.h"
#include "tools/forge/palette.h"
#include "tools/forge/source_text.h"
#include "tools/forge/sprite.h"
#include "tools/forge/sprite_png.h"

namespace zint::forge {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

const Palette& game_palette() {
  static const Palette p = parse_palette(read_text(fs::path(ZINT_SOURCE_DIR) / "assets/palette.txt"), "palette.txt");
  return p;
}

// A tiny palette so the cases below read on their own.
const Palette& test_palette() {
  static const Palette p = parse_palette("0 DARK 0b0810\nl CREAM f4e8d4 down=0\nh GOLD d9a03a\n", "p.txt");
  return p;
}

std::string error_of(const std::string& text) {
  try {
    forge_sprite(text, "x.sprite", test_palette());
  } catch (const SourceError& e) {
    return e.what();
  }
  return "";
}

struct BadSource {
  const char* text;
  const char* where;
  const char* what;
};

TEST(Sprite, BadSourceReportsItsFileLineAndFault) {
  const BadSource cases[] = {
      {"size 3 2\n|lll\n|lql\n", "x.sprite:3:", "colour key 'q' (column 1) is not in the palette"},
      {"size 3 2\n|lll\n|llll\n", "x.sprite:3:", "outside the 3 x 2 frame"},
      {"size 4 3\n|ll..\n|....\n|...h\n", "x.sprite:4:", "orphan pixel at (3, 2)"},
      {"size 3 3\n|lll\nrect h 0 0 1 1\nwobble 2\n", "x.sprite:4:", "unknown step 'wobble'"},
      {"size 2 2 frames 2\nframe 0\n|ll\n", "x.sprite:3:", "frame 1 is never drawn"},
      {"size 2 2 frames 2\n|ll\n", "x.sprite:2:", "inside 'frame N' blocks"},
      {"size 2 2 frames 2\nframe 0\n|ll\nframe 0\n", "x.sprite:4:", "frame 0 is drawn twice"},
      {"size 2 2\nstamp head 0 0\n", "x.sprite:2:", "no part 'head'"},
      {"size 4 4\nstones 0 0 4 4 course=x\n", "x.sprite:2:", "'course=x' must be a whole number"},
      {"size 4 4\noutline 0 lit=Q\n", "x.sprite:2:", "colour key 'Q' is not in the palette"},
      {"|ll\n", "x.sprite:1:", "'size' must come first"},
      {"# nothing\n", "x.sprite:1:", "no 'size'"},
      // Light points must land on paint, after every move, and be named in capitals.
      {"size 3 2\n|ll.\n|ll.\npoint LAMP 2 0\n", "x.sprite:4:", "point LAMP at (2, 0) of frame 0 lies on a clear pixel"},
      {"size 3 2 frames 2\nframe 0\n|ll.\n|ll.\npoint LAMP 0 0\nframe 1\ncopy 0\nshift 1 0\npoint LAMP 0 0\n",
       "x.sprite:9:", "point LAMP at (0, 0) of frame 1 lies on a clear pixel"},
      {"size 3 2\n|lll\npoint lamp 0 0\n", "x.sprite:3:", "must be capitals"},
      {"size 3 2\n|lll\npoint LAMP 3 0\n", "x.sprite:3:", "x 3 is outside 0..2"},
  };
  for (const BadSource& c : cases) {
    std::string e = error_of(c.text);
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " gave: " << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << c.text << " gave: " << e;
  }
}

TEST(Sprite, LonePixelPassesOnlyWhenMarkedIntended) {
  const std::string lone = "size 4 3\n|ll..\n|....\n|...h\n";
  EXPECT_NE(error_of(lone), "");
  EXPECT_EQ(error_of(lone + "intended 3 2\n"), "");
  // An outline step gives a lone pixel neighbours, so it is no orphan any more.
  EXPECT_EQ(error_of("size 5 5\n|.....\n|.....\n|..h..\n|.....\n|.....\noutline 0\n"), "");
}

TEST(Sprite, StampsOutlinesAndStepsPaintWhereTheySay) {
  Sheet s = forge_sprite(
      "size 4 3 frames 2\n"
      "part bar\n|lh\n"
      "frame 0\nstamp bar 1 1\noutline 0 lit=h\n"
      "frame 1\ncopy 0\nstamp bar 1 1 flip map=lh\nshade 0 0 4 3\n",
      "x.sprite", test_palette());
  const int l = test_palette().find('l'), h = test_palette().find('h'), d = test_palette().find('0');
  ASSERT_EQ(s.width(), 8);
  EXPECT_EQ(s.at(1, 1), l);
  EXPECT_EQ(s.at(2, 1), h);
  EXPECT_EQ(s.at(0, 1), h);  // left of the shape: the lit side of the outline
  EXPECT_EQ(s.at(3, 1), d);  // right of it: the dark side
  EXPECT_EQ(s.at(1, 2), d);
  EXPECT_EQ(s.at(0, 0), -1);  // corners stay clear
  // Frame 1: flipped, cream mapped to gold, then shaded (gold has no darker step).
  EXPECT_EQ(s.at(4 + 1, 1), h);
  EXPECT_EQ(s.at(4 + 2, 1), h);
  EXPECT_EQ(s.at(4 + 3, 1), d);
}

TEST(Sprite, BehindPaintsAroundTheFigureAndFrontEndsIt) {
  // A cream dot outlined, then a gold ground and a shade behind it: the figure
  // and its outline keep their colours; after front, steps reach it again.
  Sheet s = forge_sprite(
      "size 5 3 frames 2\n"
      "frame 0\npx l 2 1\noutline 0\nbehind\nfill h\nshade 0 0 5 3\n"
      "frame 1\npx l 2 1\nbehind\nfill h\nfront\nfill 0\n",
      "x.sprite", test_palette());
  const int l = test_palette().find('l'), h = test_palette().find('h'), d = test_palette().find('0');
  EXPECT_EQ(s.at(2, 1), l);
  EXPECT_EQ(s.at(1, 1), d);
  EXPECT_EQ(s.at(2, 0), d);
  EXPECT_EQ(s.at(0, 0), h);  // the ground; gold has no darker step to shade to
  EXPECT_EQ(s.at(4, 2), h);
  EXPECT_EQ(s.at(5 + 2, 1), d);
  EXPECT_EQ(s.at(5 + 0, 0), d);
}

TEST(Sprite, PointsFollowTheirFrameThroughCopyShiftAndMirror) {
  // A 4-wide lantern dot marked in frame 0; frame 1 copies and shifts it,
  // frame 2 mirrors it, frame 3 says it has none; a name never given in a
  // frame stays empty there.
  Sheet s = forge_sprite(
      "size 4 3 frames 4\n"
      "frame 0\n|ll..\n|ll..\npoint LAMP 1 0\npoint EYES 0 1\n"
      "frame 1\ncopy 0\nshift 1 1\n"
      "frame 2\ncopy 0\nmirror\n"
      "frame 3\ncopy 0\npoint LAMP none\n",
      "x.sprite", test_palette());
  using P = std::optional<std::pair<int, int>>;
  const std::vector<P> lamp = {P{{1, 0}}, P{{2, 1}}, P{{2, 0}}, std::nullopt};
  const std::vector<P> eyes = {P{{0, 1}}, P{{1, 2}}, P{{3, 1}}, P{{0, 1}}};
  EXPECT_EQ(s.points.at("LAMP"), lamp);
  EXPECT_EQ(s.points.at("EYES"), eyes);
  EXPECT_EQ(points_json(s),
            "{\"frames\": 4, \"points\": {\n"
            "  \"EYES\": [[0, 1], [1, 2], [3, 1], [0, 1]],\n"
            "  \"LAMP\": [[1, 0], [2, 1], [2, 0], null]\n}}\n");
  // A sheet without points has none to write.
  EXPECT_TRUE(forge_sprite("size 2 1\n|ll\n", "x.sprite", test_palette()).points.empty());
}

TEST(Sprite, MergedPointsShareFramesAcrossSheetsAndRefuseDisagreement) {
  // An idle strip of 2 and an attack strip of 3 share LAMP by frame number:
  // the table is as long as the attack, and a sheet alone naming EYES gives
  // its own list.
  auto sheet = [](const std::string& text) { return forge_sprite(text, "x.sprite", test_palette()); };
  const Sheet idle = sheet("size 2 2 frames 2\nframe 0\n|ll\n|ll\npoint LAMP 0 0\nframe 1\ncopy 0\npoint LAMP 1 1\n");
  const Sheet attack = sheet(
      "size 2 2 frames 3\nframe 0\n|ll\n|ll\npoint LAMP 0 0\npoint EYES 1 0\nframe 1\ncopy 0\npoint LAMP 1 1\n"
      "frame 2\ncopy 0\npoint LAMP none\n");
  EXPECT_EQ(merged_points_json({{"idle.sprite", idle}, {"attack.sprite", attack}}),
            "{\n  \"EYES\": [[1, 0], [1, 0], [1, 0]],\n  \"LAMP\": [[0, 0], [1, 1], null]\n}\n");
  // The same frame number lit in two places is refused, naming both sheets.
  const Sheet off = sheet("size 2 2 frames 2\nframe 0\n|ll\n|ll\npoint LAMP 0 0\nframe 1\ncopy 0\npoint LAMP 0 1\n");
  std::string e;
  try {
    merged_points_json({{"idle.sprite", idle}, {"off.sprite", off}});
  } catch (const SourceError& err) {
    e = err.what();
  }
  EXPECT_EQ(e, "off.sprite:1: point LAMP on frame 1 is (0, 1) here but (1, 1) in idle.sprite");
}

TEST(Sprite, WrapPaintsAcrossTheEdgesAndClosesStoneCourses) {
  // A rect off the right and bottom edges lands on the left and top; the
  // outline of a shape at the edge continues on the far side.
  Sheet s = forge_sprite("size 4 4\nwrap\nrect l 3 3 2 2\noutline 0\n", "x.sprite", test_palette());
  const int l = test_palette().find('l'), d = test_palette().find('0');
  for (auto [x, y] : {std::pair{3, 3}, {0, 3}, {3, 0}, {0, 0}}) EXPECT_EQ(s.at(x, y), l) << x << "," << y;
  EXPECT_EQ(s.at(1, 0), d);
  EXPECT_EQ(s.at(2, 3), d);
  EXPECT_EQ(s.at(1, 1), -1);
  // Courses of stone on a wrapping frame close on its last row: the row
  // above the seam is stone (faces and their shaded bottoms), the seam row
  // itself mortar, for any height.
  const Palette& g = game_palette();
  for (int h : {29, 32, 40, 64}) {
    Sheet t = forge_sprite(fmt::format("size 48 {}\nwrap\nstones 0 0 48 {} course=8 seed=3\n", h, h), "t.sprite", g);
    int mortar = 0, stone = 0;
    for (int x = 0; x < 48; ++x) {
      EXPECT_EQ(t.at(x, 0), g.find('1')) << h << " at " << x;
      (t.at(x, h - 1) == g.find('1') ? mortar : stone)++;
    }
    EXPECT_GT(stone, 3 * mortar) << "height " << h;
  }
}

TEST(Palette, BadLineReportsItsFileLineAndFault) {
  const BadSource cases[] = {
      {"0 DARK 0b0810\nl CREAM f4e8dz\n", "p.txt:2:", "'f4e8dz' is not a colour RRGGBB"},
      {"0 DARK 0b0810\n0 INK 2b1e1b\n", "p.txt:2:", "key '0' is given twice"},
      {"0 DARK 0b0810\nl CREAM f4e8d4 up=Q\n", "p.txt:2:", "ramp link to unknown key 'Q'"},
      {". CLEAR 000000\n", "p.txt:1:", "a colour key is one character"},
      {"0 DARK 0b0810 bright\n", "p.txt:1:", "unexpected 'bright'"},
      {"0 DARK 0b0810 alpha=0\n", "p.txt:1:", "unexpected 'alpha=0'"},
      {"0 DARK 0b0810 alpha=300\n", "p.txt:1:", "unexpected 'alpha=300'"},
  };
  for (const BadSource& c : cases) {
    std::string e;
    try {
      parse_palette(c.text, "p.txt");
    } catch (const SourceError& err) {
      e = err.what();
    }
    EXPECT_EQ(e.rfind(c.where, 0), 0u) << c.text << " gave: " << e;
    EXPECT_NE(e.find(c.what), std::string::npos) << c.text << " gave: " << e;
  }
}

TEST(Palette, SeeThroughColourKeepsItsAlphaInThePicture) {
  const Palette p = parse_palette("0 DARK 0b0810\nS SHADOW 06040c alpha=145\n", "p.txt");
  const std::vector<uint8_t> rgba = sheet_rgba(forge_sprite("size 3 1\n|0S.\n", "x.sprite", p), p);
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.end()),
            (std::vector<uint8_t>{0x0b, 0x08, 0x10, 255, 0x06, 0x04, 0x0c, 145, 0, 0, 0, 0}));
}

TEST(Palette, GameHasOneRampOfDistinctColours) {
  const Palette& p = game_palette();
  EXPECT_GE(p.colours.size(), 32u);
  EXPECT_LE(p.colours.size(), 48u);
  std::set<std::tuple<int, int, int>> seen;
  for (const PaletteColour& c : p.colours) EXPECT_TRUE(seen.insert({c.r, c.g, c.b}).second) << c.name;
}

std::vector<fs::path> sources() {
  std::vector<fs::path> out;
  for (const char* dir : {"assets/sprites", "assets/icons"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(ZINT_SOURCE_DIR) / dir))
      if (e.path().extension() == ".sprite") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Sprite, EveryAssetForgesToTheSameBytesTwice) {
  for (const fs::path& src : sources()) {
    const std::string text = read_text(src);
    Sheet a = forge_sprite(text, src.string(), game_palette());
    Sheet b = forge_sprite(text, src.string(), game_palette());
    EXPECT_EQ(png_bytes(sheet_rgba(a, game_palette()), a.width(), a.fh),
              png_bytes(sheet_rgba(b, game_palette()), b.width(), b.fh))
        << src;
  }
}

// Width and height of a packaged PNG, read from its header.
bool png_size(const fs::path& path, int& w, int& h) {
  std::string bytes = read_text(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
  };
  w = static_cast<int>(be(16));
  h = static_cast<int>(be(20));
  return true;
}

struct Size {
  const char* name;
  int w, h;
};

// The sizes the drawing code is written for: strips of square frames for the
// hero, the menu hall's slots, the chest at half the shrine's 24 x 20.
const Size PICTURES[] = {
    {"mouse", 18, 11},        {"brute", 18, 16},        {"wisp", 12, 14},         {"fish", 8, 5},
    {"yarn", 8, 8},           {"hair", 8, 8},           {"pouch", 9, 10},         {"toy", 11, 9},
    {"skull", 9, 8},          {"bones", 11, 7},         {"gem", 7, 9},            {"gem_b", 7, 9},
    {"gem_big", 9, 11},       {"gem_big_b", 9, 11},     {"chest", 12, 10},        {"chest_open", 12, 10},
    {"chest_rare", 12, 10},   {"chest_rare_open", 12, 10}, {"needle", 12, 3},     {"pip_walk", 256, 32},
    {"pip_idle", 96, 32},     {"pip_dead", 240, 48},    {"pip_happy", 40, 40},    {"pip_sleep", 48, 28},
    {"win_bg", 120, 64},      {"pip_logo", 160, 40},    {"logotype", 120, 28},    {"hall_panorama", 1570, 557},
    {"home_arch", 314, 557},  {"home_room", 314, 557},  {"store_room", 314, 557}, {"skills_arch", 314, 557},
    {"skills_room", 314, 557}, {"lantern", 9, 14},
};

TEST(Package, EveryListedPictureIsForgedAtItsSize) {
  const fs::path pkg(ZINT_TEST_PACKAGE_DIR);
  std::set<std::string> sized;
  for (const Size& s : PICTURES) {
    sized.insert(s.name);
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(pkg / PixelArt::SPRITE_DIR / (std::string(s.name) + ".png"), w, h)) << s.name;
    EXPECT_EQ(w, s.w) << s.name;
    EXPECT_EQ(h, s.h) << s.name;
  }
  for (std::string_view n : PixelArt::SPRITES) EXPECT_TRUE(sized.count(std::string(n))) << n << " has no size here";
  for (std::string_view n : PixelArt::ICONS) {
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(pkg / PixelArt::ICON_DIR / (std::string(n) + ".png"), w, h)) << n;
    EXPECT_EQ(w, 9) << n;
    EXPECT_EQ(h, 9) << n;
  }
}

// The rooms' art at the sizes the bake and the foe drawing read: 128 px
// repeating tiles, the walls sheet out to its last tile, 4 x 4 sheets of
// pit and water pieces, foe strips of 32 px frames at least as long as their
// poses run, and each theme's brazier fire in frames as wide as its brazier.
TEST(Package, RoomsArtHasTheSizesTheRoomsRead) {
  const fs::path pkg = fs::path(ZINT_TEST_PACKAGE_DIR) / "assets/sprites";
  struct Want {
    const char* rel;
    int w, h;  // exact; w < 0: a strip of at least -w frames of 32 x 32
  };
  const Want wants[] = {
      {"catacombs/floor", 128, 128},       {"catacombs/pit", 128, 128},         {"catacombs/water", 128, 128},
      {"catacombs/walls", 256, 384},       {"catacombs/pit_mask", 128, 128},    {"catacombs/pit_tiles", 128, 128},
      {"catacombs/water_mask", 128, 128},  {"catacombs/water_tiles", 128, 128},
      {"catacombs_enemies/candle_imp_idle", -4, 0},   {"catacombs_enemies/candle_imp_attack", -7, 0},
      {"catacombs_enemies/candle_imp_death", -2, 0},  {"catacombs_enemies/lantern_moth_fly", -4, 0},
      {"catacombs_enemies/lantern_moth_swoop", -7, 0}, {"catacombs_enemies/lantern_moth_death", -2, 0},
      {"catacombs_enemies/hooded_shade_float", -4, 0}, {"catacombs_enemies/hooded_shade_cast", -6, 0},
      {"catacombs_enemies/hooded_shade_death", -2, 0}, {"catacombs_enemies/urn_mimic_idle", -4, 0},
      {"catacombs_enemies/urn_mimic_hop", -7, 0},     {"catacombs_enemies/urn_mimic_death", -2, 0},
  };
  for (const Want& want : wants) {
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(pkg / (std::string(want.rel) + ".png"), w, h)) << want.rel;
    if (want.w > 0) {
      EXPECT_EQ(w, want.w) << want.rel;
      EXPECT_EQ(h, want.h) << want.rel;
    } else {
      EXPECT_EQ(h, 32) << want.rel;
      EXPECT_EQ(w % 32, 0) << want.rel;
      EXPECT_GE(w / 32, -want.w) << want.rel;
    }
  }
  for (const char* theme : {"catacombs", "catacombs_themes/2", "catacombs_themes/3", "catacombs_themes/4",
                            "catacombs_themes/5", "catacombs_themes/angel"}) {
    const fs::path dir = pkg / theme;
    const fs::path brazier = std::string(theme) == "catacombs" ? pkg / "catacombs_auto/brazier.png" : dir / "brazier.png";
    int bw = 0, bh = 0, fw = 0, fh = 0;
    ASSERT_TRUE(png_size(brazier, bw, bh)) << theme;
    ASSERT_TRUE(png_size(dir / "brazier_fire.png", fw, fh)) << theme;
    EXPECT_EQ(fw % bw, 0) << theme << ": the fire's frames are as wide as the brazier";
    EXPECT_EQ(bw, 16) << theme << ": the brazier's width is its collision box, which the layouts are walked with";
    if (std::string(theme) == "catacombs") continue;
    for (const char* n : {"floor", "pit"}) {
      int w = 0, h = 0;
      ASSERT_TRUE(png_size(dir / (std::string(n) + ".png"), w, h)) << theme << "/" << n;
      EXPECT_EQ(w, 128) << theme << "/" << n;
      EXPECT_EQ(h, 128) << theme << "/" << n;
    }
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(dir / "walls.png", w, h)) << theme;
    EXPECT_GE(w, 256) << theme;
    EXPECT_GE(h, 384) << theme;
  }
}

}  // namespace
}  // namespace zint::forge

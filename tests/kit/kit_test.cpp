// The interface's drawing kit: its palette against the game's one palette
// file, and its primitives pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/io/files.h"
#include "engine/ui/tween.h"
#include "kit/draw.h"

namespace zint {
namespace {

// Every kit colour is the palette file's colour of the same name: the
// interface cannot drift from the art.
TEST(KitPalette, EveryColourIsThePaletteFilesColourOfTheSameName) {
  // The palette is read from the source tree through ZINT_SOURCE_DIR, not from a package, so the
  // test checks the file that people edit.
  const io::ReadResult r = io::read_file(std::filesystem::path(ZINT_SOURCE_DIR) / "assets/palette.txt");
  ASSERT_TRUE(r.ok());
  std::map<std::string, std::string> hex;
  std::istringstream in{std::string(r.bytes)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key, name, rgb;
    // A line needs three fields split by white space; anything after the third is ignored. The
    // first field is read just to step past it. If a name appears twice, the later line wins.
    if (fields >> key >> name >> rgb) hex[name] = rgb;
  }
  // The table below has 31 rows, so a file with fewer than 31 names cannot satisfy it. The check
  // also stops a file that parsed to almost nothing from producing a long list of misses.
  ASSERT_GT(hex.size(), 30u);
  const std::pair<const char*, Color> cases[] = {
      {"DARK", kit::DARK},
      {"MORTAR", kit::MORTAR},
      {"STONE_DEEP", kit::STONE_DEEP},
      {"STONE_D", kit::STONE_D},
      {"STONE", kit::STONE},
      {"STONE_LIP", kit::STONE_LIP},
      {"STONE_EDGE", kit::STONE_EDGE},
      {"STONE_L", kit::STONE_L},
      {"STONE_PALE", kit::STONE_PALE},
      {"LILAC", kit::LILAC},
      {"EMBER", kit::EMBER},
      {"GOLD_DEEP", kit::GOLD_DEEP},
      {"GOLD", kit::GOLD},
      {"CANDLE", kit::CANDLE},
      {"GOLD_LIGHT", kit::GOLD_LIGHT},
      {"WHITE", kit::WHITE},
      {"CREAM", kit::CREAM},
      {"BONE", kit::BONE},
      {"DIM", kit::DIM},
      {"INK", kit::INK},
      {"BLOOD", kit::BLOOD},
      {"CORAL", kit::CORAL},
      {"WINE", kit::WINE},
      {"ECTO", kit::ECTO},
      {"ECTO_PALE", kit::ECTO_PALE},
      {"ECTO_D", kit::ECTO_D},
      {"LEAF", kit::LEAF},
      {"VIOLET", kit::VIOLET},
      {"PLUM", kit::PLUM},
      {"WOOD_D", kit::WOOD_D},
      {"WOOD", kit::WOOD},
  };
  for (const auto& [name, col] : cases) {
    // This has to come before hex[name] is read: indexing a std::map with an absent key inserts an
    // empty string, and the failure would then look like a wrong colour.
    ASSERT_TRUE(hex.count(name)) << name << " is not in assets/palette.txt";
    // Six hex digits and the terminator take 7 of the 8 bytes. The digits are lower case with no
    // prefix, for example f4b63a for red 0xf4, green 0xb6, blue 0x3a, and the file has to spell
    // them the same way because the comparison is on text.
    char want[8];
    std::snprintf(want, sizeof want, "%02x%02x%02x", col.r, col.g, col.b);
    EXPECT_EQ(hex[name], want) << name;
    EXPECT_EQ(col.a, 255) << name;
  }
}

TEST(Kit, BackOutTable) {
  struct Case {
    double k, v;
  };
  // Input outside 0..1 is held at the ends: -0.5 gives 0 and 1.5 gives 1. In between, the curve
  // passes its target by a tenth, at about 0.58, before it settles on 1.
  for (const Case& c : {Case{-0.5, 0}, Case{0, 0}, Case{0.58, 1.1}, Case{1, 1}, Case{1.5, 1}})
    EXPECT_NEAR(ease::back_out(c.k), c.v, 2e-3) << c.k;
  double best = 0, at = 0;
  // The peak is searched for in 1001 samples 0.001 apart, so a curve that meets the table's points
  // but climbs higher elsewhere still fails. Strict comparison keeps the first of equal maxima.
  for (int i = 0; i <= 1000; ++i)
    if (ease::back_out(i / 1000.0) > best) best = ease::back_out(i / 1000.0), at = i / 1000.0;
  EXPECT_NEAR(best, 1.1, 1e-3);
  EXPECT_NEAR(at, 0.58, 0.01);
  // 0.875 is 1 - 0.5 cubed.
  EXPECT_NEAR(ease::out_cubic(0.5), 0.875, 1e-9);
}

Color px(const Image& img, int x, int y) { return img.color_at(x, y); }

TEST(Kit, StarsOfEachKindWithAndWithoutCrack) {
  const Color SHINE{0xff, 0xf6, 0xdd};
  struct Case {
    const char* kind;
    bool crack;
    // At scale 1 with the star placed at {0, 0}, a glyph pixel and an image pixel have the same
    // coordinates, so these index the image directly.
    int x, y;  // glyph pixel
    Color want;
  };
  const Case cases[] = {
      {"gold", false, 4, 0, SHINE},            // edge, top rows: the shine
      {"gold", false, 4, 1, kit::GOLD_LIGHT},  // inner, rows 0..2
      {"gold", false, 4, 4, kit::CANDLE},      // inner, middle
      {"gold", false, 4, 6, kit::GOLD_DEEP},   // lower rows
      {"gold", false, 0, 3, SHINE},            // the arm's tip is an edge of row 3
      {"pending", false, 4, 4, Color{0x3a, 0x2a, 0x10}},
      {"pending", false, 1, 7, kit::GOLD_DEEP},  // lower edge
      {"pending", false, 0, 3, kit::CANDLE},     // upper edge
      {"empty", false, 4, 4, Color{0x1a, 0x14, 0x22}},
      {"empty", false, 4, 0, kit::STONE_EDGE},
      {"pending", true, 4, 4, kit::DARK},  // the crack down column 4
      {"pending", true, 3, 5, kit::DARK},
      {"pending", true, 5, 7, kit::DARK},
      {"pending", true, 0, 3, kit::CANDLE},  // the outline stays
      {"pending", true, 4, 0, kit::CANDLE},  // column 4's top is an edge: kept
      {"gold", true, 4, 3, kit::DARK},
  };
  for (const Case& c : cases) {
    // Each case gets a new image, since a crack or shadow left by the case before would otherwise
    // be read as this one's pixel.
    Image img(12, 12);
    Canvas cv(img);
    kit::star(cv, {0, 0}, 1, c.kind, {.crack = c.crack});
    EXPECT_EQ(px(img, c.x, c.y), c.want) << c.kind << (c.crack ? " cracked " : " ") << c.x << "," << c.y;
  }
  // Unlit glyph cells stay clear except where a shadow falls.
  Image img(12, 12);
  Canvas cv(img);
  kit::star(cv, {0, 0}, 1, "gold");
  // A new image starts fully transparent, so alpha 0 means that nothing was drawn here, not even
  // in a dark colour.
  EXPECT_EQ(img.color_at(0, 0).a, 0);
  EXPECT_EQ(px(img, 0, 4), kit::DARK);  // the shadow under the left arm
}

TEST(Kit, AStarAtScaleTwoIs18PxWithAShadowBand) {
  Image img(24, 24);
  Canvas cv(img);
  kit::star(cv, {2, 2}, 2, "gold");
  // The bounding box starts inside out, so the first drawn pixel sets all four sides. If nothing
  // is drawn, the width comes out as -1 - 99 + 1 = -99 and the test fails.
  int x0 = 99, x1 = -1, y0 = 99, y1 = -1;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (img.color_at(x, y).a) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // The glyph is 9 cells wide, and 9 x 2 = 18.
  EXPECT_EQ(x1 - x0 + 1, 18);
  EXPECT_EQ(y1 - y0 + 1, 20);  // 18 plus a 2 px shadow below
  // The star starts at y 2 and is 18 px tall, so it fills rows 2 to 19; row 20 is the first row
  // that holds shadow alone.
  EXPECT_EQ(px(img, 4, 20), kit::DARK);
}

TEST(Kit, FrameOnThreeByThreeLeavesCornersEmpty) {
  Image img(3, 3);
  Canvas cv(img);
  // Three by three is the smallest size with an inside: one fill pixel, and one border pixel on
  // each side. The first colour is the border, the second the fill.
  kit::frame(cv, {0, 0, 3, 3}, Color{255, 0, 0}, Color{0, 255, 0});
  EXPECT_EQ(px(img, 1, 1), (Color{0, 255, 0}));
  for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}}) EXPECT_EQ(px(img, x, y), (Color{255, 0, 0}));
  // Alpha is tested here instead of colour, so a corner painted by either the border or the fill
  // is caught.
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}}) EXPECT_EQ(img.color_at(x, y).a, 0);
}

TEST(Kit, DigitsAreFourPxApartAndSkipOtherCharacters) {
  Image img(20, 6);
  Canvas cv(img);
  kit::digits::draw(cv, "12", {0, 0}, Color{255, 255, 255});
  int x1 = -1;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 20; ++x)
      if (img.color_at(x, y).a) x1 = std::max(x1, x);
  // The second digit starts at x 4 and is 3 px wide, so the last lit column is 6 and the width 7.
  // No gap is counted after the last digit.
  EXPECT_EQ(x1 + 1, 7);
  EXPECT_EQ(kit::digits::width("12"), 7);
  EXPECT_EQ(kit::digits::width("1?2x"), 7);  // skipped, never a failure
  Image other(20, 6);
  Canvas co(other);
  // The unknown character must not move the pen either: the 2 has to land at x 4 as it does in
  // "12", which the comparison of the whole pixel buffers proves.
  kit::digits::draw(co, "1?2", {0, 0}, Color{255, 255, 255});
  EXPECT_EQ(std::vector<std::uint32_t>(other.data(), other.data() + other.pixel_count()),
            std::vector<std::uint32_t>(img.data(), img.data() + img.pixel_count()));
}

TEST(KitTextCache, RendersOncePerTextAndFadesWithoutARender) {
  // The package folder is set first because the font on the next line is loaded from it.
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  const BitmapFont font = BitmapFont::load_package("assets/fonts/zint_font.fnt");
  ASSERT_FALSE(font.empty());
  Image direct(60, 20), cached(60, 20);
  Canvas cd(direct), cc(cached);
  kit::TextCache tc;
  kit::text(cd, font, "12:34", {3, 12}, 9, kit::BONE, kit::DARK);
  // No shadow colour is passed to the cache, yet its picture must equal the direct drawing, which
  // was given kit::DARK.
  tc.draw(cc, font, "12:34", {3, 12}, 9, kit::BONE);
  // The cached picture lands exactly where direct drawing puts the pixels.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(cached.color_at(x, y), direct.color_at(x, y)) << x << "," << y;
  // Half opacity and, on the next line, another position both reuse the stored picture. Neither
  // may be part of what decides a new render, or a fading or moving text would be rendered again
  // each frame.
  tc.draw(cc, font, "12:34", {3, 12}, 9, kit::BONE.alpha(0.5));
  tc.draw(cc, font, "12:34", {9, 14}, 9, kit::BONE);
  EXPECT_EQ(tc.renders(), 1);
  // A changed text costs the second render and a changed colour the third, which makes the 3
  // expected below.
  tc.draw(cc, font, "12:35", {3, 12}, 9, kit::BONE);
  tc.draw(cc, font, "12:35", {3, 12}, 9, kit::GOLD);
  EXPECT_EQ(tc.renders(), 3);
}

// The disc: a whole radius gives one-pixel tips and symmetric rows.
TEST(Kit, DiscRows) {
  // Draws one disc in the middle of a 9 x 9 image and returns it as text, a line for each row, so
  // a failure prints both shapes. Radius 4 would just reach the image's edge, so a stray tip row
  // from 3.6 shows up instead of being clipped away.
  auto rows = [](double r) {
    Image img(9, 9);
    Canvas c(img);
    kit::disc(c, {4, 4}, r, Color{255, 255, 255});
    std::string out;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) out += img.color_at(x, y).a ? '#' : '.';
      out += '\n';
    }
    return out;
  };
  EXPECT_EQ(rows(3),
            ".........\n"
            "....#....\n"
            "..#####..\n"
            "..#####..\n"
            ".#######.\n"
            "..#####..\n"
            "..#####..\n"
            "....#....\n"
            ".........\n");
  // A radius that rounds up has tip rows beyond it: they stay empty.
  EXPECT_EQ(rows(3.6),
            ".........\n"
            "..#####..\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            "..#####..\n"
            ".........\n");
  // Equality alone would also hold for two identical dots; together with the next check it proves
  // that zero and negative radii both draw nothing.
  EXPECT_EQ(rows(0), rows(-1));
  EXPECT_EQ(rows(0).find('#'), std::string::npos);
}

// Centred text: bold is the plain text struck again 1 px right, the shadow
// falls `dy` below, and dy 0 draws none.
TEST(Kit, CentredTextBoldAndShadow) {
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  const BitmapFont font = BitmapFont::load_package("assets/fonts/zint_font.fnt");
  ASSERT_FALSE(font.empty());
  const Color ink{255, 0, 0}, shade{0, 0, 255};
  Image plain(40, 16), bold(40, 16), none(40, 16);
  Canvas cp(plain), cb(bold), cn(none);
  kit::text_centered(cp, font, "I", 20, 10, 9, ink, {.shadow = shade});
  kit::text_centered(cb, font, "I", 20, 10, 9, ink, {.bold = true, .shadow = shade});
  // The shadow colour is still passed here, so its absence can come from dy 0 alone.
  kit::text_centered(cn, font, "I", 20, 10, 9, ink, {.dy = 0, .shadow = shade});
  int plain_ink = 0, bold_ink = 0, shadow_px = 0, none_shadow = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 40; ++x) {
      // A comparison adds 0 or 1. The match is exact, so a pixel blended between ink and shadow
      // counts as neither.
      plain_ink += plain.color_at(x, y) == ink;
      bold_ink += bold.color_at(x, y) == ink;
      shadow_px += plain.color_at(x, y) == shade;
      none_shadow += none.color_at(x, y) == shade;
    }
  EXPECT_GT(plain_ink, 0);
  // The two strikes overlap, and a shared pixel counts once, so bold must have more ink than plain
  // but not twice as much.
  EXPECT_GT(bold_ink, plain_ink);
  EXPECT_GT(shadow_px, 0);
  EXPECT_EQ(none_shadow, 0);
  EXPECT_EQ(kit::bold_width(font, "II", 9), font.line_width("II", 9) + 2);
}

}  // namespace
}  // namespace zint

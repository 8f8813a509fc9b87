/*
 * Checks that font text is parsed into glyphs, that bad text gives an empty font, and that strings
 * are measured and drawn at whole-number scales. Most tests parse the small font held in TINY,
 * then ask it for sizes or hand it to a Canvas and compare the pixels. The package tests load
 * fonts from disk instead, so they set the package directory first. A log Capture tells a quiet
 * load from a reported failure.
 */
#include "engine/gfx/bitmap_font.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "tests/engine/gfx/gfx_test_util.h"

namespace zint {
namespace {

using test::rows_of;

// Two glyphs: 'A' a 3 x 4 arch sitting on the baseline, 'g' with a descender.
constexpr const char* TINY = R"(zintfont 1
size 4
line 6
baseline 4
; comment lines and blank lines are skipped

glyph 65 4 A
.#.
#.#
###
#.#
end
glyph 103 3 g
..
##
.#
.#
##
end
glyph 32 2 space
end
)";

// A glyph's header gives its code and advance, while width and row count come from the pixel rows:
// 'A' has four rows of three pixels, yet its advance is 4.
TEST(BitmapFontParse, ReadsHeaderAndGlyphs) {
  const BitmapFont f = BitmapFont::parse(TINY, "tiny");
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.native_size(), 4);
  EXPECT_EQ(f.line_height(), 6);
  EXPECT_EQ(f.baseline(), 4);
  EXPECT_EQ(f.glyph_count(), 3);
  const BitmapFont::Glyph* a = f.glyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->advance, 4);
  EXPECT_EQ(a->width, 3);
  EXPECT_EQ(a->rows, 4);
  EXPECT_TRUE(f.lit(*a, 1, 0));
  EXPECT_FALSE(f.lit(*a, 0, 0));
  EXPECT_EQ(f.glyph('Z'), nullptr);  // no '?' to fall back to
}

// One bad entry empties the whole font: "twice" and "junk between glyphs" both start with a good
// glyph 65, and nothing of it may survive. "too tall" puts three rows in a line of height 2.
TEST(BitmapFontParse, BadSourcesGiveAnEmptyFontAndOneLogLine) {
  const struct {
    const char* name;
    const char* src;
  } cases[] = {
      {"empty", ""},
      {"wrong magic", "font 1\nsize 4\nline 6\nbaseline 4\nglyph 65 1\n#\nend\n"},
      {"wrong version", "zintfont 2\nsize 4\nline 6\nbaseline 4\nglyph 65 1\n#\nend\n"},
      {"no glyphs", "zintfont 1\nsize 4\nline 6\nbaseline 4\n"},
      {"size zero", "zintfont 1\nsize 0\nline 6\nbaseline 4\nglyph 65 1\n#\nend\n"},
      {"size huge", "zintfont 1\nsize 99999999999\nline 6\nbaseline 4\nglyph 65 1\n#\nend\n"},
      {"baseline below line", "zintfont 1\nsize 4\nline 6\nbaseline 7\nglyph 65 1\n#\nend\n"},
      {"ragged rows", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 65 2\n##\n#\nend\n"},
      {"bad pixel", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 65 2\n#x\nend\n"},
      {"too tall", "zintfont 1\nsize 2\nline 2\nbaseline 2\nglyph 65 2\n#\n#\n#\nend\n"},
      {"missing end", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 65 2\n#.\n"},
      {"twice", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 65 1\n#\nend\nglyph 65 1\n#\nend\n"},
      {"code out of range", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 300 1\n#\nend\n"},
      {"negative advance", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 65 -1\n#\nend\n"},
      {"junk between glyphs", "zintfont 1\nsize 4\nline 6\nbaseline 4\nglyph 65 1\n#\nend\nhello\n"},
  };
  for (const auto& c : cases) {
    // A new capture per case keeps the counts apart. The search is for the name given to parse, so
    // the log line has to carry it.
    log::Capture cap;
    const BitmapFont f = BitmapFont::parse(c.src, "bad.fnt");
    EXPECT_TRUE(f.empty()) << c.name;
    EXPECT_EQ(cap.count("bad.fnt"), 1) << c.name << ": " << cap.text();
    // An empty font measures nothing and draws nothing.
    EXPECT_EQ(f.measure("abc", 9).x, 0) << c.name;
    Image img(8, 8);
    Canvas cv(img);
    cv.text(f, "AAAA", {0, 6}, 9, Color{255, 255, 255});
    for (std::size_t i = 0; i < img.pixel_count(); ++i) ASSERT_EQ(img.data()[i], 0u) << c.name;
  }
}

TEST(BitmapFontParse, AcceptsWindowsLineEnds) {
  std::string src = TINY;
  std::string crlf;
  // A row such as ".#." now ends in a carriage return, which would be a bad pixel if the parser
  // kept it.
  for (char ch : src) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  EXPECT_EQ(BitmapFont::parse(crlf, "crlf").glyph_count(), 3);
}

// The pen starts at x = 1 and moves by the advances 4, 3 and 2, so the characters start at x = 1,
// 5, 8 and 10. 'g' has five rows from y = 1, which puts its last one at y = 5.
TEST(BitmapFontText, GlyphPixelsLandOnTheBaseline) {
  const BitmapFont f = BitmapFont::parse(TINY, "tiny");
  Image img(14, 8);
  Canvas cv(img);
  // Baseline at y = 5: the cell's top is y = 1; the descender goes below.
  cv.text(f, "Ag A", {1, 5}, 4, Color{255, 255, 255});
  EXPECT_EQ(rows_of(img), (std::vector<std::string>{
                              "..............",
                              "..W........W..",
                              ".W.W.WW...W.W.",
                              ".WWW..W...WWW.",
                              ".W.W..W...W.W.",
                              ".....WW.......",
                              "..............",
                              "..............",
                          }));
}

// The scale is size / 4 rounded down and held between 1 and 256: 11 gives 2, 4 * 257 is cut to
// 256, and zero or negative sizes give 1. Measures grow by the same factor, from 8 for two
// advances and 12 for two lines.
TEST(BitmapFontText, ScalesByWholeFactorsOnly) {
  const BitmapFont f = BitmapFont::parse(TINY, "tiny");
  const struct {
    int size, scale;
  } cases[] = {{1, 1},         {4, 1},         {7, 1},
               {8, 2},         {11, 2},        {12, 3},
               {-5, 1},        {0, 1},         {4 * 256 + 3, 256},
               {4 * 257, 256}, {INT_MAX, 256}, {INT_MIN, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(f.scale_for(c.size), c.scale) << c.size;
    EXPECT_EQ(f.measure("AA", c.size).x, 8 * c.scale) << c.size;
    EXPECT_EQ(f.measure("A\nA", c.size).y, 12 * c.scale) << c.size;
  }
  Image img(10, 12);
  Canvas cv(img);
  cv.text(f, "A", {0, 8}, 8, Color{255, 0, 0});  // x2: the top is 8 - 4 * 2 = 0
  EXPECT_EQ(rows_of(img, 0, 0, 6, 2), (std::vector<std::string>{"..RR..", "..RR.."}));
  EXPECT_EQ(rows_of(img, 0, 6, 6, 2), (std::vector<std::string>{"RR..RR", "RR..RR"}));
  // The cell's top is now at 8 - 4 * 256 = -1016, so y = 0 to 7 falls in the last row of 'A',
  // whose lit first column spans x = 0 to 255.
  cv.text(f, "AA", {0, 8}, INT_MAX, Color{255, 0, 0});  // the largest scale, one glyph covers it all
  // Every pixel is fully the colour or clear: nothing blurs.
  for (std::size_t i = 0; i < img.pixel_count(); ++i)
    ASSERT_TRUE(img.data()[i] == 0 || img.data()[i] == 0xFF0000FFu);
}

TEST(BitmapFontText, NewlinesAndUnknownCharacters) {
  const BitmapFont f = BitmapFont::parse(TINY, "tiny");
  // The width is that of the widest line, 3 * 4 = 12. An empty string still takes one line of
  // height 6.
  EXPECT_EQ(f.measure("AAA\nA", 4).x, 12);
  EXPECT_EQ(f.measure("", 4).y, 6);
  EXPECT_EQ(f.measure("A\xff\x01Z", 4).x, 4);  // characters the font lacks take no room
  Image img(8, 14);
  Canvas cv(img);
  cv.text(f, "A\nA", {0, 4}, 4, Color{255, 255, 255});
  EXPECT_EQ(img.at(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(img.at(1, 6), 0xFFFFFFFFu);  // second line one line height lower
}

TEST(BitmapFontPackage, BothFontsLoadAndCoverPrintableAscii) {
  // The paths below are relative to this directory, so it has to be set before the first load.
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  const struct {
    const char* rel;
    int size;
  } fonts[] = {{"assets/fonts/zint_font.fnt", 9}, {"assets/fonts/zint_small.fnt", 5}};
  for (const auto& c : fonts) {
    log::Capture cap;
    const BitmapFont f = BitmapFont::load_package(c.rel);
    EXPECT_TRUE(cap.text().empty()) << cap.text();
    ASSERT_FALSE(f.empty()) << c.rel;
    EXPECT_EQ(f.native_size(), c.size);
    for (int ch = 32; ch <= 126; ++ch) {
      const BitmapFont::Glyph* g = f.glyph(static_cast<unsigned char>(ch));
      ASSERT_NE(g, nullptr) << c.rel << " lacks " << ch;
      EXPECT_GT(g->advance, 0) << c.rel << " " << ch;
      EXPECT_LE(g->width, g->advance) << c.rel << " glyph " << ch << " touches the next one";
      if (ch != ' ') {
        EXPECT_GT(g->width, 0) << c.rel << " " << ch;
      }
    }
    // Distinct letters and digits look distinct.
    auto bits = [&](char ch) {
      const BitmapFont::Glyph* g = f.glyph(static_cast<unsigned char>(ch));
      // The width goes in front because pixels alone can't tell a 1 x 4 bar from a 2 x 2 block:
      // both read "####".
      std::string s = std::to_string(g->width) + ":";
      for (int y = 0; y < g->rows; ++y)
        for (int x = 0; x < g->width; ++x) s += f.lit(*g, x, y) ? '#' : '.';
      return s;
    };
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (std::size_t i = 0; i < chars.size(); ++i)
      for (std::size_t j = i + 1; j < chars.size(); ++j)
        EXPECT_NE(bits(chars[i]), bits(chars[j])) << c.rel << " " << chars[i] << " vs " << chars[j];
  }
  EXPECT_EQ(BitmapFont::load_package("assets/fonts/zint_font.fnt").scale_for(18), 2);
}

TEST(BitmapFontPackage, MissingFileLogsAndDrawsNothing) {
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  log::Capture cap;
  const BitmapFont f = BitmapFont::load_package("assets/fonts/no_such.fnt");
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(cap.count("no_such.fnt"), 1);
}

}  // namespace
}  // namespace zint

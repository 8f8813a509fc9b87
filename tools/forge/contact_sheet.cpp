/*
 * Draws labelled sprite sheets onto one RGBA board. The entries are sorted by group and label,
 * then a first pass flows them into rows and finds the board's size, and a second pass draws them
 * onto a Board of that size. Both passes use the same scale and label height, so a drawing fits
 * the cell set aside for it. Sheet pixels, labels and ticks all go through Board's put, which
 * clips and blends.
 */
#include "tools/forge/contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace zint::forge {

namespace {

constexpr int WIDTH = 1600, PAD = 12, LABEL_SCALE = 2;
constexpr uint8_t GROUND[3] = {0x2e, 0x27, 0x38}, INK[3] = {0xeb, 0xe0, 0xc9}, TICK[3] = {0x5d, 0x54, 0x68};

// 3 x 5 capitals, digits and a few signs for the labels.
const std::map<char, const char*>& glyphs() {
  static const std::map<char, const char*> g = {
      {'A', "010101111101101"}, {'B', "110101110101110"}, {'C', "011100100100011"}, {'D', "110101101101110"},
      {'E', "111100110100111"}, {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
      {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"}, {'L', "100100100100111"},
      {'M', "101111111101101"}, {'N', "110101101101101"}, {'O', "010101101101010"}, {'P', "110101110100100"},
      {'Q', "010101101110011"}, {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
      {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"}, {'X', "101101010101101"},
      {'Y', "101101010010010"}, {'Z', "111001010100111"}, {'0', "111101101101111"}, {'1', "010110010010111"},
      {'2', "110001010100111"}, {'3', "110001010001110"}, {'4', "101101111001001"}, {'5', "111100110001110"},
      {'6', "011100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"}, {'9', "111101111001110"},
      {'_', "000000000000111"}, {'/', "001001010100100"}, {'-', "000000111000000"}, {' ', "000000000000000"}, {'x', "000101010101000"}};
  return g;
}

struct Board {
  int w, h;
  std::vector<uint8_t> px;
  Board(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4) {
    for (size_t i = 0; i < px.size(); i += 4) px[i] = GROUND[0], px[i + 1] = GROUND[1], px[i + 2] = GROUND[2], px[i + 3] = 255;
  }
  void put(int x, int y, const uint8_t* c, int a = 255) {  // a see-through colour blends over the board
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* d = &px[(static_cast<size_t>(y) * w + x) * 4];
    // The added 127 rounds to the nearest value: colour 200 at alpha 128 over 100 gives 38427 /
    // 255, stored as 150. The board's own alpha stays at 255.
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((c[k] * a + d[k] * (255 - a) + 127) / 255);
  }
  void text(int x, int y, const std::string& s) {
    for (char ch : s) {
      // The lower-case x has a sign of its own and must not be raised to the capital. A character
      // without a glyph shows as a solid block.
      char u = ch == 'x' ? 'x' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      auto it = glyphs().find(u);
      const char* g = it == glyphs().end() ? "111111111111111" : it->second;
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 3; ++i)
          if (g[j * 3 + i] == '1')
            for (int a = 0; a < LABEL_SCALE; ++a)
              for (int b = 0; b < LABEL_SCALE; ++b) put(x + i * LABEL_SCALE + b, y + j * LABEL_SCALE + a, INK);
      x += 4 * LABEL_SCALE;
    }
  }
};

// A strip gets 4x however large it is; only a single picture can drop to 1x.
int scale_of(const Sheet& s) { return std::max(s.width(), s.fh) > 128 && s.frames == 1 ? 1 : 4; }

}  // namespace

std::vector<uint8_t> contact_sheet(const std::vector<SheetEntry>& entries, const Palette& p, int& w, int& h) {
  // Sprites, icons, strips, then the large pictures, each group by name.
  std::vector<const SheetEntry*> order;
  for (const SheetEntry& e : entries) order.push_back(&e);
  auto group = [](const SheetEntry* e) {
    // The order of the tests decides mixed cases: a large picture marked as an icon goes to group
    // 3, and a strip so marked to group 2.
    return scale_of(e->sheet) == 1 ? 3 : e->sheet.frames > 1 ? 2 : e->icon ? 1 : 0;
  };
  std::stable_sort(order.begin(), order.end(), [&](const SheetEntry* a, const SheetEntry* b) {
    return group(a) != group(b) ? group(a) < group(b) : a->label < b->label;
  });
  struct Place {
    const SheetEntry* e;
    int x, y, s;
  };
  std::vector<Place> places;
  const int label_h = 5 * LABEL_SCALE + 4;
  int x = PAD, y = PAD, row_h = 0, last_group = 0, right = 0;
  for (const SheetEntry* e : order) {
    int s = scale_of(e->sheet);
    // The wider of picture and label sets the cell: a 16 px sprite takes 64 px at 4x, but a
    // 12-letter label needs 96.
    int iw = std::max(e->sheet.width() * s, static_cast<int>(e->label.size()) * 4 * LABEL_SCALE);
    int ih = e->sheet.fh * s + label_h + (e->sheet.frames > 1 ? 4 : 0);
    if (group(e) != last_group || x + iw > WIDTH - PAD) {
      x = PAD;
      y += row_h + PAD;
      row_h = 0;
      last_group = group(e);
    }
    places.push_back({e, x, y, s});
    x += iw + PAD;
    // x has moved past the gap after the piece, so right includes the margin. With no entries it
    // stays 0 and the board has no pixels.
    right = std::max(right, x);
    row_h = std::max(row_h, ih);
  }
  w = std::min(WIDTH, right);  // a small set gets a small board
  h = y + row_h + PAD;
  Board b(w, h);
  for (const Place& pl : places) {
    const Sheet& sh = pl.e->sheet;
    b.text(pl.x, pl.y, pl.e->label);
    int top = pl.y + label_h;
    for (int j = 0; j < sh.fh; ++j)
      for (int i = 0; i < sh.width(); ++i) {
        int v = sh.at(i, j);
        // A negative index is a clear pixel and lets the ground show; any other value must lie
        // within p.colours.
        if (v < 0) continue;
        const PaletteColour& c = p.colours[static_cast<size_t>(v)];
        uint8_t rgb[3] = {c.r, c.g, c.b};
        for (int a = 0; a < pl.s; ++a)
          for (int bb = 0; bb < pl.s; ++bb) b.put(pl.x + i * pl.s + bb, top + j * pl.s + a, rgb, c.a);
      }
    // Each tick stops one pixel short at both ends, so 2 px separate neighbours. A 16 px frame at
    // 4x gets a 62 px tick, inside the 4 extra rows the layout adds for strips.
    if (sh.frames > 1)
      for (int f = 0; f < sh.frames; ++f)
        for (int i = 1; i < sh.fw * pl.s - 1; ++i) b.put(pl.x + f * sh.fw * pl.s + i, top + sh.fh * pl.s + 2, TICK);
  }
  return b.px;
}

}  // namespace zint::forge

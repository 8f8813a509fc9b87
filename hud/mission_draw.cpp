/*
 * Draws the interface's small pixel shapes and texts straight onto a canvas as one-pixel
 * rectangles and strips. Glyphs are rows of characters, and the star shades each lit pixel by its
 * row and by whether it touches an unlit neighbour. The shape functions keep no state, so a call
 * depends on its arguments alone. TextCache is the exception: it renders through MissionDraw::text
 * into a picture and reuses it until the text or its look changes.
 */
#include "hud/mission_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/top_view.h"

namespace zint {

namespace {

constexpr Color STAR_SHINE{0xff, 0xf6, 0xdd};
constexpr Color STAR_PENDING_IN{0x3a, 0x2a, 0x10};
constexpr Color STAR_EMPTY_IN{0x1a, 0x14, 0x22};
constexpr Color STAR_GLOW{255, 245, 222};

constexpr Color CRACK_LIP{0x8a, 0x80, 0x9c};

// Anything outside the bitmap reads as unlit, so neighbour tests need no bounds checks of their
// own, and rows may differ in length.
bool lit(GlyphRows rows, int i, int j) {
  if (j < 0 || j >= static_cast<int>(rows.size())) return false;
  if (i < 0 || i >= static_cast<int>(rows[j].size())) return false;
  return rows[j][i] == '#';
}

// Only the four straight neighbours count, not the diagonals. A lit pixel on the bitmap's border
// is always an edge.
bool on_edge(GlyphRows rows, int i, int j) {
  return !lit(rows, i - 1, j) || !lit(rows, i + 1, j) || !lit(rows, i, j - 1) || !lit(rows, i, j + 1);
}

// The crack's pixels: the inner pixels of column 4 from row 3 down, and the
// pixels (3, 5) and (5, 7).
bool cracked(GlyphRows rows, int i, int j) {
  // On STAR this gives (4, 3), (4, 4), (4, 5), (3, 5) and (5, 7); (4, 6) drops out because the
  // pixel under it is unlit, which makes it an edge.
  if (!lit(rows, i, j)) return false;
  return (i == 4 && j >= 3 && !on_edge(rows, i, j)) || (i == 3 && j == 5) || (i == 5 && j == 7);
}


// The damage numbers' digits: one hand for every number the game shows.
constexpr const auto& DIGITS = TopView::DIGITS;

}  // namespace

void MissionDraw::star(Canvas& c, Vec2 at, int s, std::string_view kind, const StarLook& look) {
  const GlyphRows rows(STAR);
  s = std::max(1, s);
  const double alpha = clamp01(look.alpha);
  for (int j = 0; j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < static_cast<int>(rows[j].size()); ++i) {
      if (!lit(rows, i, j)) continue;
      const bool edge = on_edge(rows, i, j);
      Color col;
      // Gold is lit from above: a bright rim down to row 3, then light, middle and deep gold by
      // row. An unknown kind falls through to the empty look.
      if (kind == "gold") {
        if (edge && j <= 3)
          col = STAR_SHINE;
        else
          col = j >= 6 ? GOLD_DEEP : j <= 2 ? GOLD_LIGHT : CANDLE;
      } else if (kind == "pending") {
        col = edge ? (j >= 6 ? GOLD_DEEP : CANDLE) : STAR_PENDING_IN;
      } else {
        col = edge ? STONE_EDGE : STAR_EMPTY_IN;
      }
      // The crack is tested before its lip, so (3, 5), whose right neighbour is cracked too, stays
      // dark.
      if (look.crack && cracked(rows, i, j))
        col = DARK;
      else if (look.crack && cracked(rows, i + 1, j))
        col = CRACK_LIP;  // the lit lip left of the crack, so it reads on an empty star too
      const double x = at.x + i * s, y = at.y + j * s;
      // The shadow falls one star pixel lower. Rows go from top to bottom, so a lit pixel
      // underneath is painted over it, and on an opaque star the shadow shows only below the lower
      // edges.
      c.fill_rect({x, y + s, 1.0 * s, 1.0 * s}, DARK.alpha(alpha));
      c.fill_rect({x, y, 1.0 * s, 1.0 * s}, col.alpha(alpha));
      if (look.glow > 0) c.fill_rect({x, y, 1.0 * s, 1.0 * s}, STAR_GLOW.alpha(clamp01(look.glow) * alpha));
    }
}

void MissionDraw::glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col, bool shadow) {
  for (int j = 0; j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < static_cast<int>(rows[j].size()); ++i) {
      if (rows[j][i] != '#') continue;
      // The shadow fades with the glyph's own alpha; the top-down order hides it inside the shape,
      // as in star().
      if (shadow) c.fill_rect({at.x + i, at.y + j + 1, 1, 1}, DARK.alpha(col.a / 255.0));
      c.fill_rect({at.x + i, at.y + j, 1, 1}, col);
    }
}

// Each step is one row with a smaller inset: a cut of 3 insets the rows by 3, 2 and 1 at both
// ends, and 0 gives a plain rectangle. The rectangle must be at least 2 * cut wide and tall.
void MissionDraw::octo(Canvas& c, Rect r, int cut, Color col) {
  cut = std::max(0, cut);
  for (int i = 0; i < cut; ++i) {
    const int inset = cut - i;
    c.fill_rect({r.x + inset, r.y + i, r.w - 2 * inset, 1}, col);
    c.fill_rect({r.x + inset, r.y + r.h - 1 - i, r.w - 2 * inset, 1}, col);
  }
  c.fill_rect({r.x, r.y + cut, r.w, r.h - 2 * cut}, col);
}

// Fill and edges cover separate pixels, so translucent colours don't add up where they meet. A
// clear fill draws the outline alone.
void MissionDraw::frame(Canvas& c, Rect r, Color edge, Color fill) {
  c.fill_rect({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, fill);
  c.fill_rect({r.x + 1, r.y, r.w - 2, 1}, edge);
  c.fill_rect({r.x + 1, r.y + r.h - 1, r.w - 2, 1}, edge);
  c.fill_rect({r.x, r.y + 1, 1, r.h - 2}, edge);
  c.fill_rect({r.x + r.w - 1, r.y + 1, 1, r.h - 2}, edge);
}

void MissionDraw::text(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
                       Color shadow, int dy) {
  if (shadow.a > 0) c.text(font, s, {at.x, at.y + dy}, size, shadow.alpha(col.a / 255.0));
  c.text(font, s, at, size, col);
}

// Goes from 0 to 1 but overshoots before settling: k = 0.5 already gives about 1.09. Callers must
// bear values above 1.
double MissionDraw::back_out(double k) {
  const double u = clamp01(k) - 1.0;
  return 1.0 + 2.70158 * u * u * u + 1.70158 * u * u;
}

// Fast at first, then slowing, with no overshoot: k = 0.5 gives 0.875.
double MissionDraw::ease_out(double k) {
  const double u = 1.0 - clamp01(k);
  return 1.0 - u * u * u;
}

void MissionDraw::ring(Canvas& c, Vec2 ctr, double radius, Color col) {
  // Written as a negated test so that NaN is turned away too.
  if (!(radius > 0) || !std::isfinite(radius) || col.a == 0) return;
  // Midpoint circle: each octant point lit once.
  const int r = round_px(radius);
  const int cx = round_px(ctr.x), cy = round_px(ctr.y);
  int x = r, y = 0, err = 1 - r;
  auto put = [&](int px, int py) { c.fill_rect({1.0 * px, 1.0 * py, 1, 1}, col); };
  while (x >= y) {
    put(cx + x, cy + y);
    put(cx - x, cy + y);
    // On the axes and the diagonal some mirrored points coincide. Skipping them matters for
    // translucent colours, which would come out stronger where drawn twice.
    if (y != 0) {
      put(cx + x, cy - y);
      put(cx - x, cy - y);
    }
    if (x != y) {
      put(cx + y, cy + x);
      put(cx + y, cy - x);
      if (y != 0) {
        put(cx - y, cy + x);
        put(cx - y, cy - x);
      }
    }
    ++y;
    // A negative err keeps x for the next row; otherwise the outline steps one pixel inwards.
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

// Fills with one strip per row, so no pixel is covered twice. A radius of 2 gives rows 1, 3, 5, 3
// and 1 px wide.
void MissionDraw::disc(Canvas& c, Vec2 ctr, double radius, Color col) {
  if (!(radius > 0) || !std::isfinite(radius) || col.a == 0) return;
  const int r = round_px(radius);
  const int cx = round_px(ctr.x), cy = round_px(ctr.y);
  for (int dy = -r; dy <= r; ++dy) {
    const int half = static_cast<int>(std::floor(std::sqrt(radius * radius - dy * dy + 0.25)));
    c.fill_rect({1.0 * (cx - half), 1.0 * (cy + dy), 2.0 * half + 1, 1}, col);
  }
}

void TextCache::draw(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
                     Color shadow, int dy) {
  if (s.empty() || col.a == 0 || font.empty()) return;
  const double a = col.a / 255.0;
  const Color opaque{col.r, col.g, col.b, 255};
  // The text colour is compared without its alpha, but the shadow's alpha counts, so a fading
  // shadow renders anew at each change. The font is compared by address. One cache should serve
  // one text: two sharing it would each force a new render.
  if (&font != _font || s != _s || size != _size || dy != _dy || !(opaque == _col) || !(shadow == _shadow)) {
    _font = &font;
    _s = s;
    _size = size;
    _dy = dy;
    _col = opaque;
    _shadow = shadow;
    ++_renders;
    const int k = font.scale_for(size);
    const int w = font.line_width(s, size) + 1;
    const int h = font.line_height() * k + std::max(0, dy);
    Image img(w, h);
    Canvas cc(img);
    // The baseline's depth inside the picture; the blit takes it off again so that `at` stays the
    // baseline, as in MissionDraw::text.
    _top = font.baseline() * k;
    MissionDraw::text(cc, font, s, {0, _top}, size, opaque, shadow, dy);
    _tex = Texture(std::move(img));
  }
  c.texture(_tex, {at.x, at.y - _top}, {.modulate = Color{255, 255, 255}.alpha(a)});
}

// Index 10 of the digit table holds the "E"; other characters give null, which both callers below
// skip.
const std::array<std::string_view, 5>* Px::digit(char ch) {
  if (ch >= '0' && ch <= '9') return &DIGITS[static_cast<std::size_t>(ch - '0')];
  if (ch == 'E') return &DIGITS[10];
  return nullptr;
}

void Px::digits(Canvas& c, std::string_view text, Vec2 at, Color col) {
  double x = at.x;
  for (char ch : text) {
    const auto* g = digit(ch);
    // A skipped character takes no room: "1/5" draws 1 and 5 side by side, 7 px in all.
    if (!g) continue;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i)
        if ((*g)[j][i] == '1') c.fill_rect({x + i, at.y + j, 1, 1}, col);
    x += 4;
  }
}

int Px::digits_width(std::string_view text) {
  int n = 0;
  for (char ch : text)
    if (digit(ch)) ++n;
  // Two digits give 4 * 2 - 1 = 7; without the test an empty text would give -1.
  return n == 0 ? 0 : 4 * n - 1;
}

}  // namespace zint

/*
 * Draws the interface's small pixel shapes and text onto a Canvas with filled rectangles and font
 * calls. The free functions keep nothing between calls; TextCache holds one rendered string as a
 * texture. Stars and glyphs are read from rows of '#' characters, digits from a table of their
 * own. bold_width() must match the advance in bold_text(), and digits::width() that in
 * digits::draw(), so a change of spacing has to be made in both.
 */
#include "kit/draw.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/top_view.h"

namespace zint::kit {

namespace {

constexpr Color STAR_SHINE{0xff, 0xf6, 0xdd};
constexpr Color STAR_PENDING_IN{0x3a, 0x2a, 0x10};
constexpr Color STAR_EMPTY_IN{0x1a, 0x14, 0x22};
constexpr Color STAR_GLOW{255, 245, 222};

constexpr Color CRACK_LIP{0x8a, 0x80, 0x9c};

// Outside the grid counts as unlit, so on_edge() may ask about neighbours past the border, and a
// lit pixel at the rim is an edge.
bool lit(GlyphRows rows, int i, int j) {
  if (j < 0 || j >= static_cast<int>(rows.size())) return false;
  if (i < 0 || i >= static_cast<int>(rows[j].size())) return false;
  return rows[j][i] == '#';
}

bool on_edge(GlyphRows rows, int i, int j) {
  return !lit(rows, i - 1, j) || !lit(rows, i + 1, j) || !lit(rows, i, j - 1) || !lit(rows, i, j + 1);
}

// The crack's pixels: the inner pixels of column 4 from row 3 down, and the
// pixels (3, 5) and (5, 7).
bool cracked(GlyphRows rows, int i, int j) {
  if (!lit(rows, i, j)) return false;
  return (i == 4 && j >= 3 && !on_edge(rows, i, j)) || (i == 3 && j == 5) || (i == 5 && j == 7);
}

// The damage numbers' digits: one hand for every number the game shows.
constexpr const auto& DIGITS = TopView::DIGITS;

}  // namespace

// A kind other than "gold" or "pending" gets the empty look. `s` is the side of one star pixel,
// raised to at least 1.
void star(Canvas& c, Vec2 at, int s, std::string_view kind, const StarLook& look) {
  const GlyphRows rows(glyphs::STAR);
  s = std::max(1, s);
  const double alpha = clamp01(look.alpha);
  for (int j = 0; j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < static_cast<int>(rows[j].size()); ++i) {
      if (!lit(rows, i, j)) continue;
      const bool edge = on_edge(rows, i, j);
      Color col;
      if (kind == "gold") {
        // Gold is shaded by row: in row 1 an edge pixel gets STAR_SHINE and an inner one
        // GOLD_LIGHT, row 4 gets CANDLE and row 7 GOLD_DEEP.
        if (edge && j <= 3)
          col = STAR_SHINE;
        else
          col = j >= 6 ? GOLD_DEEP : j <= 2 ? GOLD_LIGHT : CANDLE;
      } else if (kind == "pending") {
        col = edge ? (j >= 6 ? GOLD_DEEP : CANDLE) : STAR_PENDING_IN;
      } else {
        col = edge ? STONE_EDGE : STAR_EMPTY_IN;
      }
      if (look.crack && cracked(rows, i, j))
        col = DARK;
      else if (look.crack && cracked(rows, i + 1, j))
        col = CRACK_LIP;  // the lit lip left of the crack, so it reads on an empty star too
      const double x = at.x + i * s, y = at.y + j * s;
      // Rows run downwards, so an opaque star's next row paints over this shadow and it stays
      // visible just below the lower outline.
      c.fill_rect({x, y + s, 1.0 * s, 1.0 * s}, DARK.alpha(alpha));
      c.fill_rect({x, y, 1.0 * s, 1.0 * s}, col.alpha(alpha));
      if (look.glow > 0) c.fill_rect({x, y, 1.0 * s, 1.0 * s}, STAR_GLOW.alpha(clamp01(look.glow) * alpha));
    }
}

namespace {

// Each lit piece of a glyph's rows, as f(i, j, n): n pixels from column i of
// row j. A piece is one pixel unless `join`: under a plain shift to a whole
// column a piece's pixels round to the same columns as one fill of them all
// (elsewhere each pixel's corner rounds on its own).
template <class F>
void glyph_pieces(const Canvas& c, GlyphRows rows, double x, F&& f) {
  const Transform& xf = c.transform();
  const double left = x + xf.tx;
  // With x = 10 and a shift of 5, three '#' side by side become one f(i, j, 3); at x = 10.5 they
  // become three calls with n = 1.
  const bool join = xf.is_translation() && std::abs(left) < 1e7 && left == std::floor(left);
  for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
    const std::string_view row = rows[j];
    const int w = static_cast<int>(row.size());
    for (int i = 0; i < w;) {
      if (row[i] != '#') {
        ++i;
        continue;
      }
      int n = 1;
      while (join && i + n < w && row[i + n] == '#') ++n;
      f(i, j, n);
      i += n;
    }
  }
}

}  // namespace

// Each piece's shadow falls on the row below, which only later pieces' glyph
// pixels cover: the same order over every pixel as shadow and glyph pixel by pixel.
void shadowed_glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col) {
  const Color shade = DARK.alpha(col.a / 255.0);
  glyph_pieces(c, rows, at.x, [&](int i, int j, int n) {
    c.fill_rect({at.x + i, at.y + j + 1, 1.0 * n, 1}, shade);
    c.fill_rect({at.x + i, at.y + j, 1.0 * n, 1}, col);
  });
}

void glyph(Canvas& c, GlyphRows rows, Vec2 at, Color col) {
  glyph_pieces(c, rows, at.x, [&](int i, int j, int n) { c.fill_rect({at.x + i, at.y + j, 1.0 * n, 1}, col); });
}

// With cut 3 and width 20 the top rows are 14, 16 and 18 wide, the body is 20, and the bottom
// mirrors the top. r.h needs to be at least 2 * cut, or the body's height turns negative. A cut of
// 0 or less gives a plain rectangle.
void octo(Canvas& c, Rect r, int cut, Color col) {
  cut = std::max(0, cut);
  for (int i = 0; i < cut; ++i) {
    const int inset = cut - i;
    c.fill_rect({r.x + inset, r.y + i, r.w - 2 * inset, 1}, col);
    c.fill_rect({r.x + inset, r.y + r.h - 1 - i, r.w - 2 * inset, 1}, col);
  }
  c.fill_rect({r.x, r.y + cut, r.w, r.h - 2 * cut}, col);
}

// The corners stay unpainted, and the fill and the edge strips do not overlap, so translucent
// colours keep an even tone.
void frame(Canvas& c, Rect r, Color edge, Color fill) {
  c.fill_rect({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, fill);
  c.fill_rect({r.x + 1, r.y, r.w - 2, 1}, edge);
  c.fill_rect({r.x + 1, r.y + r.h - 1, r.w - 2, 1}, edge);
  c.fill_rect({r.x, r.y + 1, 1, r.h - 2}, edge);
  c.fill_rect({r.x + r.w - 1, r.y + 1, 1, r.h - 2}, edge);
}

void text(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col, Color shadow,
          int dy) {
  if (shadow.a > 0) c.text(font, s, {at.x, at.y + dy}, size, shadow.alpha(col.a / 255.0));
  c.text(font, s, at, size, col);
}

void ring(Canvas& c, Vec2 ctr, double radius, Color col) {
  // The negated test turns away NaN as well as zero and negative radii.
  if (!(radius > 0) || !std::isfinite(radius) || col.a == 0) return;
  // Midpoint circle: each octant point lit once.
  const int r = round_px(radius);
  const int cx = round_px(ctr.x), cy = round_px(ctr.y);
  int x = r, y = 0, err = 1 - r;
  auto put = [&](int px, int py) { c.fill_rect({1.0 * px, 1.0 * py, 1, 1}, col); };
  while (x >= y) {
    put(cx + x, cy + y);
    put(cx - x, cy + y);
    // On an axis or the diagonal, mirrored points coincide; these tests skip the repeats, which
    // would show as stronger dots in a translucent colour.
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
    // A negative err means the midpoint between the two candidate pixels lies inside the circle,
    // so x stays. For r = 3 the octant's points are (3, 0), (3, 1) and (2, 2).
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void disc(Canvas& c, Vec2 ctr, double radius, Color col) {
  if (!(radius > 0) || !std::isfinite(radius) || col.a == 0) return;
  const int r = round_px(radius);
  const int cx = round_px(ctr.x), cy = round_px(ctr.y);
  for (int dy = -r; dy <= r; ++dy) {
    // A radius rounded up reaches rows beyond the circle: nothing to fill
    // there (and no square root of a negative number).
    const double reach = radius * radius - dy * dy + 0.25;
    if (reach < 0) continue;
    // Radius 2 gives rows of 1, 3, 5, 3 and 1 pixels: at dy = 1 the reach is 3.25 and half is 1.
    const int half = static_cast<int>(std::floor(std::sqrt(reach)));
    c.fill_rect({1.0 * (cx - half), 1.0 * (cy + dy), 2.0 * half + 1, 1}, col);
  }
}

// The string is rendered opaque and its fade applied when the texture is drawn, so a changing
// alpha causes no new render. There is room for one string: two drawn in turn through the same
// cache render every time. The font is compared by address.
void TextCache::draw(Canvas& c, const BitmapFont& font, std::string_view s, Vec2 at, int size, Color col,
                     Color shadow, int dy) {
  if (s.empty() || col.a == 0 || font.empty()) return;
  const double a = col.a / 255.0;
  const Color opaque{col.r, col.g, col.b, 255};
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
    _top = font.baseline() * k;
    text(cc, font, s, {0, _top}, size, opaque, shadow, dy);
    _tex = Texture(std::move(img));
  }
  // `at` is the baseline, as in text(), so the texture is raised by the baseline's depth within
  // it.
  c.texture(_tex, {at.x, at.y - _top}, {.modulate = Color{255, 255, 255}.alpha(a)});
}

namespace digits {

const std::array<std::string_view, 5>* glyph(char ch) {
  if (ch >= '0' && ch <= '9') return &DIGITS[static_cast<std::size_t>(ch - '0')];
  if (ch == 'E') return &DIGITS[10];
  return nullptr;
}

void draw(Canvas& c, std::string_view text, Vec2 at, Color col) {
  double x = at.x;
  for (char ch : text) {
    const auto* g = glyph(ch);
    // Characters without a glyph take no space, as in width().
    if (!g) continue;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i)
        if ((*g)[j][i] == '1') c.fill_rect({x + i, at.y + j, 1, 1}, col);
    x += 4;
  }
}

// A glyph takes 3 columns and a gap, less the gap after the last: "12E" gives 11, and a text with
// no glyphs gives 0.
int width(std::string_view text) {
  int n = 0;
  for (char ch : text)
    if (glyph(ch)) ++n;
  return n == 0 ? 0 : 4 * n - 1;
}

}  // namespace digits

int text_width(const BitmapFont& f, std::string_view s, int size) { return f.line_width(s, size); }

int bold_width(const BitmapFont& f, std::string_view s, int size) {
  return f.line_width(s, size) + static_cast<int>(s.size());
}

// Each character is drawn twice, one pixel apart, and the advance grows by one to keep the gap.
// The walk is byte by byte, so `s` needs single-byte characters.
void bold_text(Canvas& c, const BitmapFont& f, std::string_view s, Vec2 at, int size, Color col) {
  double x = at.x;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::string_view ch = s.substr(i, 1);
    c.text(f, ch, {x, at.y}, size, col);
    c.text(f, ch, {x + 1, at.y}, size, col);
    x += f.line_width(ch, size) + 1;
  }
}

void text_centered(Canvas& c, const BitmapFont& f, std::string_view s, double cx, double y, int size,
                   Color col, const CenteredText& o) {
  const int w = o.bold ? bold_width(f, s, size) : f.line_width(s, size);
  // Kept on whole pixels: with cx 100 and w 33, the left edge 83.5 becomes 83.
  const Vec2 at{std::floor(cx - w / 2.0), std::round(y)};
  if (o.shadow.a > 0 && o.dy != 0) {
    const Color sh = o.shadow.alpha(col.a / 255.0);
    if (o.bold)
      bold_text(c, f, s, {at.x, at.y + o.dy}, size, sh);
    else
      c.text(f, s, {at.x, at.y + o.dy}, size, sh);
  }
  if (o.bold)
    bold_text(c, f, s, at, size, col);
  else
    c.text(f, s, at, size, col);
}

// Reads just the shift of the transform, so it suits a canvas that is neither scaled nor turned.
// The caller pops the clip.
void push_local_clip(Canvas& c, Rect r) {
  const Transform& t = c.transform();
  const int x0 = static_cast<int>(std::floor(r.x + t.tx)), y0 = static_cast<int>(std::floor(r.y + t.ty));
  c.push_clip({x0, y0, static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))});
}

// Pressing moves the face down over the lip while the slab's bottom stays put. With r.h 20 and lip
// 3 the face is 17 high; sink 2 starts it 2 lower and leaves 1 row of lip. lip must not be
// negative, since std::clamp needs ordered bounds.
void slab(Canvas& c, Rect r, int lip, int sink, const SlabLook& look, double a) {
  sink = std::clamp(sink, 0, lip);
  const double face_h = r.h - lip;
  // The outline around the whole slab, the lip under the face, then the face.
  octo(c, {r.x - 1, r.y - 1 + sink, r.w + 2, r.h + 2 - sink}, 2, look.outline.alpha(a));
  octo(c, {r.x, r.y + sink, r.w, r.h - sink}, 1, look.lip.alpha(a));
  const Rect face{r.x, r.y + sink, r.w, face_h};
  octo(c, face, 1, look.face.alpha(a));
  // The light lines start one pixel in to miss the cut corners.
  c.fill_rect({face.x + 1, face.y, face.w - 2, 1}, look.face_light.alpha(a));
  c.fill_rect({face.x, face.y + 1, 1, face.h - 2}, look.face_light.alpha(a * 0.6));
}

}  // namespace zint::kit

/*
 * Turns a text font source into glyph metrics plus one shared store of pixel bytes, then measures
 * text with them. Parsing reads four header lines in fixed order, then glyph blocks, and gives up
 * with an empty font at the first error. Measuring and scaling only read the finished font, one
 * byte of text per glyph.
 */
#include "engine/gfx/bitmap_font.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

namespace {

constexpr int MAX_CELL = 64;  // px: no sane pixel font has glyphs larger than this

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Cuts the first word off s and leaves the rest there. At the end of a line it returns an empty
// token, which to_int refuses, so a missing field fails like a bad one.
std::string_view next_token(std::string_view& s) {
  s = trim(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
  std::string_view t = s.substr(0, n);
  s.remove_prefix(n);
  return t;
}

// The whole token must be a number: "12x" parses as 12 but stops early, so it is refused.
bool to_int(std::string_view t, int& out) {
  if (t.empty()) return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc{} && r.ptr == t.data() + t.size();
}

// Reads "key N" into out; false when the line is not exactly that.
bool header(std::string_view line, std::string_view key, int lo, int hi, int& out) {
  std::string_view rest = line;
  if (next_token(rest) != key) return false;
  if (!to_int(next_token(rest), out) || !trim(rest).empty()) return false;
  return out >= lo && out <= hi;
}

// Walks the source line by line without copying it, so the source must outlive this object and the
// lines it hands out.
class Lines {
 public:
  explicit Lines(std::string_view s) : _s(s) {}
  bool next(std::string_view& line) {
    // The test is > and not >=, so text ending in a newline yields one last blank line. next_item
    // skips it.
    if (_pos > _s.size()) return false;
    const std::size_t e = std::min(_s.find('\n', _pos), _s.size());
    line = trim(_s.substr(_pos, e - _pos));
    _pos = e + 1;
    ++_number;
    return true;
  }
  // Skips blank and ';' comment lines.
  bool next_item(std::string_view& line) {
    while (next(line)) {
      if (!line.empty() && line.front() != ';') return true;
    }
    return false;
  }
  int number() const { return _number; }

 private:
  std::string_view _s;
  std::size_t _pos = 0;
  int _number = 0;
};

}  // namespace

BitmapFont BitmapFont::parse(std::string_view source, std::string_view name) {
  BitmapFont f;
  Lines lines(source);
  std::string_view line;
  // Returns a fresh font, not f, so a half-read source never leaks out to the caller.
  auto fail = [&](std::string_view why) {
    log::error("font {}: {} (line {}); drawing no text with it", name, why, lines.number());
    return BitmapFont{};
  };
  int version = 0;
  if (!lines.next_item(line) || !header(line, "zintfont", 1, 1, version))
    return fail("not a zintfont 1 source");
  if (!lines.next_item(line) || !header(line, "size", 1, MAX_CELL, f._size))
    return fail("bad or missing size");
  if (!lines.next_item(line) || !header(line, "line", 1, MAX_CELL, f._line))
    return fail("bad or missing line");
  // The baseline is bounded by the line height just read, so "line" has to come first.
  if (!lines.next_item(line) || !header(line, "baseline", 0, f._line, f._baseline))
    return fail("bad or missing baseline");
  while (lines.next_item(line)) {
    std::string_view rest = line;
    if (next_token(rest) != "glyph") return fail("expected a glyph");
    int code = 0, advance = 0;
    if (!to_int(next_token(rest), code) || code < 32 || code > 255) return fail("bad glyph code");
    if (!to_int(next_token(rest), advance) || advance < 0 || advance > MAX_CELL)
      return fail("bad glyph advance");
    // Indexing is in range because the code was checked against 32..255 above.
    Glyph& g = f._glyphs[static_cast<std::size_t>(code)];
    if (g.present) return fail("glyph defined twice");
    g.advance = advance;
    // Taken before the rows are appended, so it marks this glyph's first pixel.
    g.offset = static_cast<std::uint32_t>(f._bits.size());
    // -1 means no row seen yet; the first row sets the width the others must match. A glyph with
    // no rows, such as a space, ends up with width 0.
    g.width = -1;
    bool closed = false;
    // Uses next, not next_item: inside a glyph, blank lines and ';' lines are errors rather than
    // skipped.
    while (lines.next(line)) {
      if (line == "end") {
        closed = true;
        break;
      }
      if (line.empty()) return fail("blank line inside a glyph");
      if (g.width < 0) g.width = static_cast<int>(line.size());
      if (static_cast<int>(line.size()) != g.width || g.width > MAX_CELL)
        return fail("glyph rows differ in width");
      // Tested before the row is counted, so a glyph may have exactly f._line rows but not one
      // more.
      if (g.rows >= f._line) return fail("glyph taller than the line");
      for (char ch : line) {
        if (ch != '#' && ch != '.') return fail("glyph rows hold only '#' and '.'");
        f._bits.push_back(ch == '#' ? 1 : 0);
      }
      ++g.rows;
    }
    if (!closed) return fail("glyph without end");
    if (g.width < 0) g.width = 0;
    g.present = true;
    ++f._count;
  }
  if (f._count == 0) return fail("no glyphs");
  return f;
}

BitmapFont BitmapFont::load_package(std::string_view rel) {
  io::ReadResult r = io::read_package(rel);
  if (!r.ok()) {
    log::error("font {}: cannot read packaged file; drawing no text with it", rel);
    return BitmapFont{};
  }
  return parse(r.bytes, rel);
}

int BitmapFont::scale_for(int size) const {
  if (_size <= 0) return 1;
  // With native size 9, a request for 20 gives 2, and a request for 5 gives 0, raised to 1.
  return std::clamp(size / _size, 1, MAX_SCALE);
}

const BitmapFont::Glyph* BitmapFont::glyph(unsigned char c) const {
  const Glyph& g = _glyphs[c];
  if (g.present) return &g;
  // May return null when the font has no '?' either; callers have to check.
  const Glyph& q = _glyphs[static_cast<unsigned char>('?')];
  return q.present ? &q : nullptr;
}

int BitmapFont::line_width(std::string_view line, int size) const {
  const int k = scale_for(size);
  long long w = 0;  // a long line at a large size passes INT_MAX
  for (char ch : line) {
    if (ch == '\n') break;
    // The cast matters where char is signed: bytes above 127 would turn negative. The product fits
    // an int, since advance is at most 64 and the scale at most 256.
    if (const Glyph* g = glyph(static_cast<unsigned char>(ch))) w += g->advance * k;
  }
  return static_cast<int>(std::min<long long>(w, INT_MAX));
}

Vec2 BitmapFont::measure(std::string_view text, int size) const {
  if (empty()) return {};
  const int k = scale_for(size);
  int widest = 0;
  double lines = 1;
  std::size_t start = 0;
  // Runs once more than there are newlines, so a trailing newline adds an empty line to the
  // height. "A\nB" at size 20, with native size 9 and line height 11, is 2 * 11 * 2 = 44 px high.
  for (;;) {
    const std::size_t e = text.find('\n', start);
    widest =
        std::max(widest, line_width(text.substr(start, e == std::string_view::npos ? e : e - start), size));
    if (e == std::string_view::npos) break;
    ++lines;
    start = e + 1;
  }
  return {static_cast<double>(widest), lines * _line * k};
}

}  // namespace zint

#include "tools/forge/sprite_canvas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "tools/forge/source_text.h"

namespace zint::forge {

void Canvas::paint(const LineCursor& cur, int line, int x, int y, int v) {
  if (v == -1) return;
  if (!_wrap && !inside(x, y)) cur.fail(fmt::format("pixel ({}, {}) lies outside the {} x {} frame", x, y, _w, _h));
  set(x, y, v, line);
}

void Canvas::copy_from(const Canvas& c, int line) {
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x)
      if (c.opaque(x, y)) set(x, y, c.get(x, y), line);
  for (const auto& [name, at] : c.points) points[name] = at;
}

void Canvas::check_orphans(std::string_view file, int frame) const {
  // A tile wrapping whole finds its neighbours across the seam; a wrapped
  // part of a sheet does not (its next tile is another picture).
  const bool whole = _wrap && _wx == 0 && _wy == 0 && _ww == _w && _wh == _h;
  auto opaque = [&](int x, int y) {
    if (whole) x = (x + _w) % _w, y = (y + _h) % _h;
    return inside(x, y) && _px[idx(x, y)] >= 0;
  };
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) {
      if (!opaque(x, y) || opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1)) continue;
      if (_intended.count({x, y})) continue;
      throw SourceError(fmt::format(
          "{}:{}: orphan pixel at ({}, {}) of frame {}: no neighbour of any colour (mark it 'intended {} {}' if meant)",
          file, _line[idx(x, y)], x, y, frame, x, y));
    }
}

namespace {

// Deterministic draws for the recipes: the same seed paints the same pixels on
// every machine.
class Dice {
 public:
  explicit Dice(uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t next() {
    uint64_t z = (_s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

 private:
  uint64_t _s;
};

// The "name=value" words that follow a step's fixed arguments.
class Options {
 public:
  Options(LineCursor& cur, const Palette& p) : _cur(cur), _pal(p) {
    while (cur.more()) {
      std::string w = cur.word("an option");
      size_t eq = w.find('=');
      if (eq == std::string::npos || eq == 0) cur.fail(fmt::format("'{}': options read name=value", w));
      _v[w.substr(0, eq)] = w.substr(eq + 1);
    }
  }
  int integer(const std::string& name, int fallback, int lo, int hi) {
    auto it = take(name);
    if (it.empty()) return fallback;
    char* end = nullptr;
    long v = std::strtol(it.c_str(), &end, 10);
    if (*end || v < lo || v > hi) _cur.fail(fmt::format("'{}={}' must be a whole number in {}..{}", name, it, lo, hi));
    return static_cast<int>(v);
  }
  // Keys of colours; "-" stands for clear.
  std::vector<int> keys(const std::string& name, const std::string& fallback) {
    std::string s = take(name);
    if (s.empty()) s = fallback;
    std::vector<int> out;
    for (char c : s) {
      int k = c == Palette::ERASE ? -2 : _pal.find(c);
      if (k == -1) _cur.fail(fmt::format("'{}': colour key '{}' is not in the palette", name, c));
      out.push_back(k);
    }
    if (out.empty()) _cur.fail(fmt::format("'{}' needs at least one colour key", name));
    return out;
  }
  int key(const std::string& name, const std::string& fallback) { return keys(name, fallback)[0]; }
  void done() {
    if (!_v.empty()) _cur.fail(fmt::format("unknown option '{}'", _v.begin()->first));
  }

 private:
  LineCursor& _cur;
  const Palette& _pal;
  std::map<std::string, std::string> _v;
  std::string take(const std::string& name) {
    auto it = _v.find(name);
    if (it == _v.end()) return "";
    std::string s = it->second;
    _v.erase(it);
    return s;
  }
};

int colour_key(LineCursor& cur, const Palette& p) {
  std::string w = cur.word("a colour key");
  int k = w.size() == 1 ? (w[0] == Palette::ERASE ? -2 : p.find(w[0])) : -1;
  if (k == -1) cur.fail(fmt::format("colour key '{}' is not in the palette", w));
  return k;
}

int named(LineCursor& cur, const Palette& p, const char* name) {
  int k = p.find_name(name);
  if (k < 0) cur.fail(fmt::format("this step needs the palette colour {}", name));
  return k;
}

constexpr int BIG = 8192;

struct Place {
  int x, y, a, b;
};

// "x y A B" closing a step: a point and two sizes (a width and height, or radii).
Place place(LineCursor& cur, const char* a, const char* b) {
  Place pl{};
  pl.x = cur.integer("x", -BIG, BIG);
  pl.y = cur.integer("y", -BIG, BIG);
  pl.a = cur.integer(a, 0, BIG);
  pl.b = cur.integer(b, 0, BIG);
  cur.done();
  return pl;
}

void rect(Canvas& c, int v, int x, int y, int w, int h, int line) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) c.set(i, j, v, line);
}

void disc(Canvas& c, int v, int cx, int cy, int r, int line) {
  for (int y = -r; y <= r; ++y) {
    int half = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r * r - y * y))));
    for (int x = -half; x <= half; ++x) c.set(cx + x, cy + y, v, line);
  }
}

void ellipse(Canvas& c, int v, int cx, int cy, int rx, int ry, int line) {
  for (int y = -ry; y <= ry; ++y) {
    double k = ry == 0 ? 0 : static_cast<double>(y) / (ry + 0.5);
    int half = static_cast<int>(std::floor((rx + 0.5) * std::sqrt(std::max(0.0, 1 - k * k))));
    for (int x = -half; x <= half; ++x) c.set(cx + x, cy + y, v, line);
  }
}

void segment(Canvas& c, int v, int x0, int y0, int x1, int y1, int line) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    c.set(x0, y0, v, line);
    if (x0 == x1 && y0 == y1) break;
    // A step is never diagonal alone: a thin line over clear ground must not
    // fall apart into lone pixels.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy, x0 += sx;
      if (e2 <= dx) c.set(x0, y0, v, line);
    }
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// Clear pixels touching the shape become the outline colour; those on its
// top-left side (lit) take `lit` when given.
void outline(Canvas& c, int dark, int lit, int line) {
  Canvas src = c;
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      if (src.opaque(x, y)) continue;
      bool below = src.opaque(x, y + 1), right = src.opaque(x + 1, y);
      bool above = src.opaque(x, y - 1), left = src.opaque(x - 1, y);
      if (!below && !right && !above && !left) continue;
      bool lit_side = (below || right) && !above && !left;
      c.set(x, y, lit_side && lit >= 0 ? lit : dark, line);
    }
}

// Pools of candle light: up to `steps` nested rings, each a ramp step lighter,
// their edges wavering with the angle so they never read as compass circles.
void light(Canvas& c, const Palette& p, int cx, int cy, int r, int steps, int seed, bool darken, int line) {
  Dice d(static_cast<uint64_t>(seed));
  double ph1 = d.unit() * 6.283, ph2 = d.unit() * 6.283;
  Canvas src = c;
  for (int y = cy - r - 4; y <= cy + r + 4; ++y)
    for (int x = cx - r - 4; x <= cx + r + 4; ++x) {
      int v = src.get(x, y);
      if (v < 0) continue;
      double dx = x - cx, dy = (y - cy) * 1.15, dist = std::sqrt(dx * dx + dy * dy);
      double a = std::atan2(dy, dx);
      double wobble = 1 + 0.04 * std::sin(3 * a + ph1) + 0.02 * std::sin(5 * a + ph2);
      int n = 0;
      for (int s = 1; s <= steps; ++s)
        if (dist < r * wobble * (steps - s + 1) / steps) n = s;
      for (int s = 0; s < n; ++s) v = darken ? p.darker(v) : p.lighter(v);
      c.set(x, y, v, line);
    }
}

// Courses of dressed stone: mortar lines, stones of varied width and face,
// lit top and left lips and a shaded bottom row, some specks and chipped corners.
void stones(Canvas& c, const Palette& p, int x0, int y0, int w, int h, int course, int seed, int mortar,
            const std::vector<int>& faces, int lip, int min_w, int max_w, int line) {
  Dice d(static_cast<uint64_t>(seed));
  rect(c, mortar, x0, y0, w, h, line);
  // On a wrapping frame the courses and the stones of each course close
  // exactly on the far side, so the tile repeats without a seam.
  const bool tile = c.wraps();
  for (int y = y0; y < y0 + h;) {
    int ch = std::max(3, course + d.range(-1, 1));
    if (tile && y0 + h - (y + ch) < std::max(3, course * 2 / 3)) {
      const int rest = y0 + h - y;  // close with one course, or two halves
      ch = rest <= course * 3 / 2 ? rest : rest / 2;
    }
    const int start = x0 - d.range(0, max_w);
    int x = start;
    while (x < (tile ? start + w : x0 + w)) {
      int sw = d.range(min_w, max_w);
      if (tile && start + w - (x + sw) < min_w) sw = start + w - x;
      int face = faces[static_cast<size_t>(d.range(0, static_cast<int>(faces.size()) - 1))];
      int sx = x + 1, sy = y + 1, ew = sw - 1, eh = ch - 1;
      auto out = [&](int px, int py) { return !tile && (px < x0 || px >= x0 + w || py >= y0 + h); };
      for (int j = 0; j < eh; ++j)
        for (int i = 0; i < ew; ++i) {
          int px = sx + i, py = sy + j;
          if (out(px, py)) continue;
          int v = face;
          if (j == 0 || i == 0) v = lip;
          if (j == eh - 1 && i > 0) v = p.darker(face);
          c.set(px, py, v, line);
        }
      // Chips and specks keep the faces from looking stamped.
      if (d.unit() < 0.35) c.set(sx + ew - 1, sy, mortar, line);
      if (d.unit() < 0.25) c.set(sx, sy + eh - 1, mortar, line);
      int specks = d.range(0, 2);
      for (int s = 0; s < specks; ++s) {
        int px = sx + d.range(1, std::max(1, ew - 2)), py = sy + d.range(1, std::max(1, eh - 2));
        if (tile || (px < x0 + w && py < y0 + h)) c.set(px, py, p.darker(face), line);
      }
      x += sw;
    }
    y += ch;
  }
}

// A round-headed arch: a ring of wedge stones about (cx, spring) from radius r
// to r + thick, jambs of stacked blocks down to `base`, and the opening filled
// with `open` (or cleared).
void arch(Canvas& c, const Palette& p, int cx, int spring, int r, int base, int thick, int seed, int mortar,
          const std::vector<int>& faces, int lip, int open, int line) {
  Dice d(static_cast<uint64_t>(seed));
  const int ro = r + thick;
  // Opening first, so the ring covers its rim.
  for (int y = spring - r; y <= base; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      double dx = x - cx + 0.5, dy = y - spring + 0.5;
      if (y < spring && dx * dx + dy * dy > r * r) continue;
      c.set(x, y, open, line);
    }
  const int wedges = std::max(5, static_cast<int>(3.1416 * (r + thick / 2.0) / (thick * 0.9)));
  std::vector<int> face_of(static_cast<size_t>(wedges));
  for (int& f : face_of) f = faces[static_cast<size_t>(d.range(0, static_cast<int>(faces.size()) - 1))];
  for (int y = spring - ro; y < spring; ++y)
    for (int x = cx - ro; x <= cx + ro; ++x) {
      double dx = x - cx + 0.5, dy = y - spring + 0.5, dist = std::sqrt(dx * dx + dy * dy);
      if (dist < r || dist >= ro) continue;
      double a = std::atan2(-dy, dx);  // 0 at the right springer, pi at the left
      double u = a / 3.1416 * wedges;
      int wi = std::clamp(static_cast<int>(u), 0, wedges - 1);
      double frac = u - wi;
      int v = face_of[static_cast<size_t>(wi)];
      if (frac < 0.12 * (r + thick) / dist || dist >= ro - 1) v = mortar;
      else if (dist < r + 1 || frac > 0.85) v = dx < 0 ? lip : p.darker(v);
      else if (dx < 0 && frac < 0.3) v = lip;
      c.set(x, y, v, line);
    }
  for (int side = -1; side <= 1; side += 2) {
    int jx = side < 0 ? cx - ro : cx + r + 1;
    for (int y = spring; y <= base;) {
      int bh = std::max(3, thick - 1 + d.range(-1, 1));
      int face = faces[static_cast<size_t>(d.range(0, static_cast<int>(faces.size()) - 1))];
      for (int j = 0; j < bh && y + j <= base; ++j)
        for (int i = 0; i < thick; ++i) {
          int v = face;
          if (j == bh - 1 || i == thick - 1) v = mortar;
          else if (j == 0 || i == 0) v = lip;
          else if (j == bh - 2) v = p.darker(face);
          c.set(jx + i, y + j, v, line);
        }
      y += bh;
    }
  }
}

// A wax candle standing on (x, y): a cream column with a lit left side and a
// shaded right, a drip, a wick, and a two-tone flame when lit.
void candle(LineCursor& cur, Canvas& c, const Palette& p, int x, int y, int h, bool lit, int line) {
  int wax = named(cur, p, "CREAM"), wax_l = p.lighter(wax), wax_d = p.darker(wax), dark = named(cur, p, "INK");
  for (int j = 0; j < h; ++j) {
    c.set(x, y - j, j == h - 1 ? wax_l : wax_l, line);
    c.set(x + 1, y - j, wax, line);
    c.set(x + 2, y - j, wax_d, line);
  }
  c.set(x + 2, y - h + 2, wax, line);  // a drip down the shaded side
  c.set(x + 1, y - h, dark, line);
  if (!lit) return;
  int outer = named(cur, p, "CANDLE"), inner = named(cur, p, "GOLD_LIGHT");
  c.set(x + 1, y - h - 1, outer, line);
  c.set(x + 1, y - h - 2, inner, line);
  c.set(x + 1, y - h - 3, outer, line);
  c.set(x, y - h - 1, outer, line);
  c.set(x + 2, y - h - 1, outer, line);
}

// A hanging cloth on a rod: vertical folds in three tones, a swallow-tail hem.
void cloth(LineCursor& cur, Canvas& c, const Palette& p, int x0, int y0, int w, int h, int seed,
           const std::vector<int>& tones, int line) {
  (void)p;
  if (tones.size() != 3) cur.fail("'cloth' takes tones=LMD: light, middle and dark");
  Dice d(static_cast<uint64_t>(seed));
  std::vector<int> col(static_cast<size_t>(w));
  for (int x = 0; x < w;) {
    int fold = d.range(2, 4);
    for (int i = 0; i < fold && x + i < w; ++i) col[static_cast<size_t>(x + i)] = i == 0 ? 0 : (i == fold - 1 ? 2 : 1);
    x += fold;
  }
  for (int x = 0; x < w; ++x) {
    // A V cut out of the hem's middle, a quarter of the width deep at most.
    int off = std::abs(2 * x - (w - 1)) / 2;
    int hem = h - 1 - std::max(0, w / 4 - off);
    for (int y = 0; y <= hem; ++y) {
      int t = col[static_cast<size_t>(x)];
      if (y > hem - 2 && t == 1) t = 2;
      c.set(x0 + x, y0 + y, tones[static_cast<size_t>(t)], line);
    }
  }
  int wood = named(cur, p, "WOOD");
  for (int x = -1; x <= w; ++x) c.set(x0 + x, y0 - 1, x < 0 || x == w ? p.darker(wood) : wood, line);
}

// Water of the dual grid: a tile's four corners are cells, wet or dry
// (index bits 8 top-left, 4 top-right, 2 bottom-left, 1 bottom-right). Each
// wet corner is a soft, squarish blob reaching less than a tile, so two
// tiles sharing an edge see the same corners there and their shores meet;
// where the blobs sum past a threshold is water. Straight runs of wet cells
// give straight shores about half a tile out.
bool pool_wet(int index, int s, int x, int y) {
  const double r = 0.875 * s, reach = 0.53 * s;
  auto blob = [&](double d) {
    if (d >= r) return 0.0;
    double t = 1 - (d / r) * (d / r);
    return t * t;
  };
  const double px = x + 0.5, py = y + 0.5;
  double f = 0;
  const int bits[4] = {8, 4, 2, 1};
  for (int k = 0; k < 4; ++k) {
    if (!(index & bits[k])) continue;
    double dx = std::abs(px - (k % 2) * s), dy = std::abs(py - (k / 2) * s);
    f += blob(std::cbrt(dx * dx * dx + dy * dy * dy));
  }
  return f >= blob(reach);
}

// One water tile at (x0, y0): its mask (the water in `water`), or its rim:
// the wet bank outside the shore, the bank's shadow on the water along the
// north and west shores, a lit lip along the south and east ones.
void pool(Canvas& c, int x0, int y0, int s, int index, bool rim, int water, int bank, int shadow, int lip, int line) {
  auto in = [&](int x, int y) { return pool_wet(index, s, x, y); };
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      int v = -1;
      if (!rim) {
        v = in(x, y) ? water : -1;
      } else if (!in(x, y)) {
        if (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)) v = bank;
      } else if (!in(x, y - 1) || !in(x, y - 2) || !in(x - 1, y)) {
        v = shadow;
      } else if (!in(x, y + 1) || !in(x + 1, y)) {
        v = lip;
      }
      if (v >= 0) c.set(x0 + x, y0 + y, v, line);
    }
}

// One pit tile at (x0, y0) by its key ("nw", "c", "in_se"...): its mask
// (the whole tile, corners rounded where two banks meet), or its edges: the
// north bank's stone face dropping into the dark, thin rims on the west and
// east banks (the east one lit), a lit lip on the south bank, and the small
// turns of bank an inner corner needs. faces: top course, lower course, the
// dark it fades to; rim and lit: the bank's edge in shade and in light.
void pit(LineCursor& cur, Canvas& c, int x0, int y0, int s, const std::string& key, bool mask, int fill,
         const std::vector<int>& faces, int rim, int lit, int line) {
  static const std::vector<std::string> keys = {"nw", "n",  "ne", "w",     "c",     "e",    "sw",
                                                "s",  "se", "in_nw", "in_ne", "in_sw", "in_se"};
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) cur.fail(fmt::format("unknown pit piece '{}'", key));
  if (faces.size() != 3) cur.fail("'pit' takes faces=TLD: top course, lower course and the dark below");
  const bool inner = key.rfind("in_", 0) == 0;
  const std::string k = inner ? key.substr(3) : key;
  const bool n = k.find('n') != std::string::npos, so = k.find('s') != std::string::npos;
  const bool w = k.find('w') != std::string::npos, e = k.find('e') != std::string::npos;
  auto put = [&](int x, int y, int v) { c.set(x0 + x, y0 + y, v, line); };
  const int face_h = s * 3 / 8, lip_y = s - 3;
  if (mask) {
    if (inner) return;  // an inner corner is never a cell's first piece
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) {
        // Round the outer corners where two banks meet.
        int cx = w ? x : e ? s - 1 - x : s, cy = n ? y : so ? s - 1 - y : s;
        if ((n || so) && (w || e) && cx + cy < 2) continue;
        put(x, y, fill);
      }
    return;
  }
  // The north bank's face: two courses with staggered joints, then the dark.
  auto face = [&](int x, int y) {
    const int course = face_h / 2;
    const bool upper = y < course;
    const int joint = upper ? (x + 7) % 16 : (x + 15) % 16;
    if (y == 0) return lit;
    if (y == course || joint == 0) return faces[2];
    if (y == 1 || y == course + 1) return upper ? rim : faces[0];
    return upper ? faces[0] : faces[1];
  };
  if (inner) {
    const bool left = w, top = n;
    for (int y = 0; y < s; ++y)
      for (int i = 0; i < 2; ++i) {
        int x = left ? i : s - 1 - i;
        if (top && y <= face_h) put(x, y, i == 0 ? (left ? rim : lit) : face(x, y));
        if (!top && y >= lip_y) put(x, y, y == lip_y ? faces[2] : y == lip_y + 1 ? lit : rim);
      }
    return;
  }
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      int cx = w ? x : e ? s - 1 - x : s, cy = n ? y : so ? s - 1 - y : s;
      if ((n || so) && (w || e) && cx + cy < 2) continue;
      int v = -1;
      if (n && y <= face_h) v = face(x, y);
      if (n && y == face_h + 1) v = faces[2];
      if (so && y >= lip_y) v = y == lip_y ? faces[2] : y == lip_y + 1 ? lit : rim;
      if (w && x == 0) v = rim;
      if (w && x == 1 && v < 0) v = faces[2];
      if (e && x == s - 1) v = lit;
      if (e && x == s - 2 && v < 0) v = faces[1];
      if ((n || so) && (w || e) && cx + cy == 2) v = (e || so) ? lit : rim;
      if (v >= 0) put(x, y, v);
    }
}

}  // namespace

void run_step(LineCursor& cur, Canvas& c, const Palette& p, int line) {
  const std::string k = cur.keyword();
  if (k == "px") {
    int v = colour_key(cur, p);
    int x = cur.integer("x", 0, c.w() - 1), y = cur.integer("y", 0, c.h() - 1);
    cur.done();
    c.set(x, y, v, line);
  } else if (k == "wrap" || k == "nowrap") {
    int x = 0, y = 0, w = 0, h = 0;
    if (k == "wrap" && cur.more()) {
      x = cur.integer("x", 0, c.w() - 1), y = cur.integer("y", 0, c.h() - 1);
      w = cur.integer("a width", 1, c.w() - x), h = cur.integer("a height", 1, c.h() - y);
    }
    cur.done();
    c.set_wrap(k == "wrap", x, y, w, h);
  } else if (k == "behind" || k == "front") {
    cur.done();
    c.set_behind(k == "behind");
  } else if (k == "intended") {
    int x = cur.integer("x", 0, c.w() - 1), y = cur.integer("y", 0, c.h() - 1);
    cur.done();
    c.intend(x, y);
  } else if (k == "fill") {
    int v = colour_key(cur, p);
    cur.done();
    rect(c, v, 0, 0, c.w(), c.h(), line);
  } else if (k == "rect") {
    int v = colour_key(cur, p);
    auto [x, y, w, h] = place(cur, "a width", "a height");
    rect(c, v, x, y, w, h, line);
  } else if (k == "disc") {
    int v = colour_key(cur, p);
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG), r = cur.integer("a radius", 0, BIG);
    cur.done();
    disc(c, v, x, y, r, line);
  } else if (k == "ellipse") {
    int v = colour_key(cur, p);
    auto [x, y, rx, ry] = place(cur, "an x radius", "a y radius");
    ellipse(c, v, x, y, rx, ry, line);
  } else if (k == "line") {
    int v = colour_key(cur, p);
    int x0 = cur.integer("x0", -BIG, BIG), y0 = cur.integer("y0", -BIG, BIG);
    int x1 = cur.integer("x1", -BIG, BIG), y1 = cur.integer("y1", -BIG, BIG);
    cur.done();
    segment(c, v, x0, y0, x1, y1, line);
  } else if (k == "outline") {
    int dark = colour_key(cur, p);
    Options o(cur, p);
    int lit = o.keys("lit", "-")[0];
    o.done();
    outline(c, dark, lit == -2 ? -1 : lit, line);
  } else if (k == "recolor") {
    int a = colour_key(cur, p), b = colour_key(cur, p);
    Options o(cur, p);
    int x = o.integer("x", 0, -BIG, BIG), y = o.integer("y", 0, -BIG, BIG);
    int w = o.integer("w", c.w(), 0, BIG), h = o.integer("h", c.h(), 0, BIG);
    o.done();
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (c.inside(i, j) && c.get(i, j) == a) c.set(i, j, b, line);
  } else if (k == "shift" || k == "mirror") {
    int dx = 0, dy = 0;
    if (k == "shift") dx = cur.integer("dx", -BIG, BIG), dy = cur.integer("dy", -BIG, BIG);
    cur.done();
    Canvas src = c;
    for (int y = 0; y < c.h(); ++y)
      for (int x = 0; x < c.w(); ++x) c.set(x, y, -2, line);
    for (int y = 0; y < c.h(); ++y)
      for (int x = 0; x < c.w(); ++x) {
        if (!src.opaque(x, y)) continue;
        int tx = k == "mirror" ? c.w() - 1 - x : x + dx, ty = y + dy;
        if (!c.wraps() && !c.inside(tx, ty)) cur.fail(fmt::format("moves pixel ({}, {}) off the frame", x, y));
        c.set(tx, ty, src.get(x, y), line);
      }
    for (auto& [name, at] : c.points)
      if (at) *at = k == "mirror" ? std::pair{c.w() - 1 - at->first, at->second} : std::pair{at->first + dx, at->second + dy};
  } else if (k == "light" || k == "gloom") {
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG), r = cur.integer("a radius", 1, BIG);
    Options o(cur, p);
    int steps = o.integer("steps", 2, 1, 6), seed = o.integer("seed", 1, 0, 1 << 30);
    o.done();
    light(c, p, x, y, r, steps, seed, k == "gloom", line);
  } else if (k == "shade") {
    auto [x, y, w, h] = place(cur, "a width", "a height");
    Canvas src = c;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (src.opaque(i, j)) c.set(i, j, p.darker(src.get(i, j)), line);
  } else if (k == "specks") {
    int v = colour_key(cur, p);
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG);
    int w = cur.integer("a width", 1, BIG), h = cur.integer("a height", 1, BIG);
    int n = cur.integer("a count", 0, 100000);
    Options o(cur, p);
    int seed = o.integer("seed", 1, 0, 1 << 30);
    o.done();
    Dice d(static_cast<uint64_t>(seed));
    for (int i = 0; i < n; ++i) {
      int px = x + d.range(0, w - 1), py = y + d.range(0, h - 1);
      if (c.opaque(px, py)) c.set(px, py, v, line);  // only on paint: a speck never floats alone
    }
  } else if (k == "stones") {
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG);
    int w = cur.integer("a width", 1, BIG), h = cur.integer("a height", 1, BIG);
    Options o(cur, p);
    int course = o.integer("course", 8, 3, 64), seed = o.integer("seed", 1, 0, 1 << 30);
    int min_w = o.integer("min", course + course / 2, 3, 256), max_w = o.integer("max", course * 3, 3, 256);
    int mortar = o.key("mortar", "1");
    std::vector<int> faces = o.keys("faces", "345");
    int lip = o.key("lip", "6");
    o.done();
    if (min_w > max_w) cur.fail("'min' is above 'max'");
    stones(c, p, x, y, w, h, course, seed, mortar, faces, lip, min_w, max_w, line);
  } else if (k == "arch") {
    int cx = cur.integer("a centre x", -BIG, BIG), spring = cur.integer("a springing y", -BIG, BIG);
    int r = cur.integer("a radius", 2, BIG), base = cur.integer("a base y", -BIG, BIG);
    Options o(cur, p);
    int thick = o.integer("thick", 8, 3, 64), seed = o.integer("seed", 1, 0, 1 << 30);
    int mortar = o.key("mortar", "1");
    std::vector<int> faces = o.keys("faces", "345");
    int lip = o.key("lip", "6"), open = o.key("open", "-");
    o.done();
    arch(c, p, cx, spring, r, base, thick, seed, mortar, faces, lip, open, line);
  } else if (k == "pool") {
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG), i = cur.integer("a water index", 0, 15);
    Options o(cur, p);
    int s = o.integer("size", 32, 4, 256);
    int water = o.key("water", "N"), bank = o.key("bank", "0"), shadow = o.key("shadow", "0"), lip = o.key("lip", "z");
    bool rim = o.integer("rim", 0, 0, 1) == 1;
    o.done();
    pool(c, x, y, s, i, rim, water, bank, shadow, lip, line);
  } else if (k == "pit") {
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG);
    std::string key = cur.word("a pit piece");
    Options o(cur, p);
    int s = o.integer("size", 32, 8, 256);
    bool mask = o.integer("mask", 0, 0, 1) == 1;
    int fill = o.key("fill", "0"), rim = o.key("rim", "5"), lit = o.key("lit", "6");
    std::vector<int> faces = o.keys("faces", "320");
    o.done();
    pit(cur, c, x, y, s, key, mask, fill, faces, rim, lit, line);
  } else if (k == "candle") {
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG), h = cur.integer("a height", 1, 64);
    bool lit = !cur.accept("unlit");
    cur.done();
    candle(cur, c, p, x, y, h, lit, line);
  } else if (k == "cloth") {
    int x = cur.integer("x", -BIG, BIG), y = cur.integer("y", -BIG, BIG);
    int w = cur.integer("a width", 2, BIG), h = cur.integer("a height", 2, BIG);
    Options o(cur, p);
    int seed = o.integer("seed", 1, 0, 1 << 30);
    std::vector<int> tones = o.keys("tones", "rsu");
    o.done();
    cloth(cur, c, p, x, y, w, h, seed, tones, line);
  } else if (k == "badge") {
    // The ground every weapon icon shares: a cut-corner plate, its rim lit
    // on the top left and shaded on the bottom right.
    int fill = colour_key(cur, p), lit = colour_key(cur, p), dark = colour_key(cur, p);
    cur.done();
    const int w = c.w(), h = c.h();
    auto in = [&](int x, int y) {
      int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
      return x >= 0 && y >= 0 && x < w && y < h && cx + cy >= 2;
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!in(x, y)) continue;
        bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
        c.set(x, y, !edge ? fill : (x + y < (w + h) / 2 - 1 ? lit : dark), line);
      }
  } else {
    cur.fail(fmt::format("unknown step '{}'", k));
  }
}

}  // namespace zint::forge

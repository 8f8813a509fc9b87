#include "engine/gfx/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/device_px.h"
#include "engine/gfx/texture.h"

namespace zint {

namespace {

using device::COORD_LIMIT;
using device::lim;
using device::px;

constexpr double PI = 3.14159265358979323846;
constexpr int MAX_ARC_SEGMENTS = 512;
constexpr int SAMPLE_CHUNK = 128;

bool finite(double v) { return std::isfinite(v); }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

int floor_px(double v) { return static_cast<int>(std::floor(lim(v))); }
int ceil_px(double v) { return static_cast<int>(std::ceil(lim(v))); }

// gcc pairs values through the stack, and the paired load waits on the
// separate stores: a sprite's corner (an incoming Vec2's two coordinates, a
// third of a sprite call's time) and a fill's box (built as one vector, then
// read back as two halves). Where that shows, it is kept from pairing them.
#if defined(__GNUC__) && !defined(__clang__)
#define ZINT_SCALAR_CORNERS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define ZINT_SCALAR_CORNERS
#endif

IRect bounds_of(const Image& img) { return IRect{0, 0, img.width(), img.height()}; }

// Position and size rounded separately (a moving box keeps its size), except
// for sizes beyond any view, whose far edge is rounded instead. Inlined: the
// browser build left it a call of its own for every sprite and fill.
[[gnu::always_inline]] inline IRect round_box(double x, double y, double w, double h) {
  // Nearly every box lies well within the limit, where one test for all four
  // replaces four clamps (each a min and a max, with NaN checks in the browser).
  if ((std::fabs(x) < COORD_LIMIT) & (std::fabs(y) < COORD_LIMIT) & (std::fabs(w) < COORD_LIMIT) &
      (std::fabs(h) < COORD_LIMIT))
    return IRect{device::px_within(x), device::px_within(y), device::px_within(w), device::px_within(h)};
  const int x0 = px(x), y0 = px(y);
  const int wi = w >= COORD_LIMIT ? px(x + w) - x0 : px(w);
  const int hi = h >= COORD_LIMIT ? px(y + h) - y0 : px(h);
  return IRect{x0, y0, wi, hi};
}

int pos_mod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

// floor(l) + off wrapped into [0, n); l may lie far outside int range.
int wrap_px(double l, int off, int n) {
  if (l > -1e9 && l < 1e9) return pos_mod(static_cast<int>(std::floor(l)) + off, n);
  if (!std::isfinite(l)) return 0;
  double r = std::fmod(std::floor(l) + off, n);
  if (r < 0) r += n;
  return std::clamp(static_cast<int>(r), 0, n - 1);
}

// r intersected with `within`, in 64 bits: rectangles from data may reach past INT_MAX.
IRect intersect_wide(IRect within, IRect r) {
  const long long x0 = std::max<long long>(within.x, r.x), y0 = std::max<long long>(within.y, r.y);
  const long long x1 = std::min<long long>(static_cast<long long>(within.x) + std::max(within.w, 0),
                                           static_cast<long long>(r.x) + std::max(r.w, 0));
  const long long y1 = std::min<long long>(static_cast<long long>(within.y) + std::max(within.h, 0),
                                           static_cast<long long>(r.y) + std::max(r.h, 0));
  // x0 and y0 are the larger of two ints, and a non-empty size is at most within's.
  return IRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0LL, x1 - x0)),
               static_cast<int>(std::max(0LL, y1 - y0))};
}

// x - x is 0 for finite x and NaN otherwise: one test for all six (every texture call pays it).
bool finite(const Transform& t) {
  return (t.a - t.a) + (t.b - t.b) + (t.c - t.c) + (t.d - t.d) + (t.tx - t.tx) + (t.ty - t.ty) == 0.0;
}

}  // namespace

Transform Transform::operator*(const Transform& m) const {
  Transform r;
  r.a = a * m.a + c * m.b;
  r.b = b * m.a + d * m.b;
  r.c = a * m.c + c * m.d;
  r.d = b * m.c + d * m.d;
  r.tx = a * m.tx + c * m.ty + tx;
  r.ty = b * m.tx + d * m.ty + ty;
  return r;
}

Canvas::Canvas(Image& target) : _img(&target), _clip(bounds_of(target)) {
  _xf_stack.reserve(16);
  _clip_stack.reserve(16);
  _scratch.reserve(64);
  _xs.reserve(64);
}

void Canvas::clear(Color c) { _img->fill(premultiply(c)); }

// ---- State

void Canvas::push_transform() { _xf_stack.push_back(_xf); }

void Canvas::pop_transform() {
  if (_xf_stack.empty()) {
    _xf = Transform{};
    return;
  }
  _xf = _xf_stack.back();
  _xf_stack.pop_back();
}

void Canvas::translate(Vec2 d) {
  if (!finite(d)) return;
  Transform t;
  t.tx = d.x;
  t.ty = d.y;
  _xf = _xf * t;
}

void Canvas::rotate(double radians) {
  if (!finite(radians)) return;
  Transform t;
  t.a = std::cos(radians);
  t.b = std::sin(radians);
  t.c = -t.b;
  t.d = t.a;
  _xf = _xf * t;
}

void Canvas::scale(Vec2 s) {
  if (!finite(s)) return;
  Transform t;
  t.a = s.x;
  t.d = s.y;
  _xf = _xf * t;
}

void Canvas::push_clip(IRect r) {
  _clip_stack.push_back(_clip);
  _clip = intersect_wide(_clip, r);
}

void Canvas::pop_clip() {
  if (_clip_stack.empty()) {
    _clip = bounds_of(*_img);
    return;
  }
  _clip = _clip_stack.back();
  _clip_stack.pop_back();
}

// ---- Device-space primitives. Every write goes through the effective clip:
// the clip stack intersected with the image as it is now.

void Canvas::fill_span(int y, int x0, int x1, std::uint32_t p) {
  const IRect c = _clip.intersect(bounds_of(*_img));
  if (y < c.y || y >= c.y + c.h) return;
  x0 = std::max(x0, c.x);
  x1 = std::min(x1, c.x + c.w);
  if (x0 >= x1) return;
  std::uint32_t* d = _img->row(y) + x0;
  if (_blend == BlendMode::Additive)
    blend::solid<true>(d, x1 - x0, p);
  else
    blend::solid<false>(d, x1 - x0, p);
}

namespace {

// The rows of a clipped box other than a dot. Kept out of line so that the
// part every fill pays (the clip, a dot) stays small where it is inlined.
[[gnu::noinline]] void blend_box(std::uint32_t* d, std::ptrdiff_t stride, int w, int h, std::uint32_t p,
                                 bool add) {
  if (add)
    for (int j = 0; j < h; ++j, d += stride) blend::solid<true>(d, w, p);
  else
    for (int j = 0; j < h; ++j, d += stride) blend::solid<false>(d, w, p);
}

}  // namespace

// Inlined into its callers (all in this file): a fill is mostly call overhead
// in the browser, where the box would go through memory as an argument.
[[gnu::always_inline]] inline void Canvas::fill_irect(IRect r, std::uint32_t p) {
  if (r.w <= 0 || r.h <= 0) return;
  const IRect c = _clip.intersect(bounds_of(*_img)).intersect(r);
  if (c.empty()) return;
  const bool add = _blend == BlendMode::Additive;
  if (c.w == 1 && c.h == 1) {  // a dot: a third of a heavy frame's fills
    std::uint32_t& d = _img->at(c.x, c.y);
    d = add ? blend::add_sat(p, d) : blend::over(p, d);
    return;
  }
  blend_box(_img->row(c.y) + c.x, _img->width(), c.w, c.h, p, add);
}

void Canvas::fill_poly_device(std::span<const Vec2> pts, std::uint32_t p) {
  const std::size_t n = pts.size();
  if (n < 3) return;
  const IRect c = _clip.intersect(bounds_of(*_img));
  if (c.empty()) return;
  double ymin = pts[0].y, ymax = pts[0].y;
  for (const Vec2& v : pts) {
    if (!finite(v)) return;  // NaN crossings would break the sort
    ymin = std::min(ymin, v.y);
    ymax = std::max(ymax, v.y);
  }
  const int y0 = std::max(c.y, floor_px(ymin));
  const int y1 = std::min(c.y + c.h - 1, ceil_px(ymax));
  for (int y = y0; y <= y1; ++y) {
    const double yc = y + 0.5;
    _xs.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = pts[i], b = pts[(i + 1) % n];
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
        _xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(_xs.begin(), _xs.end());
    for (std::size_t i = 0; i + 1 < _xs.size(); i += 2) {
      // Centres x + 0.5 in [xa, xb).
      fill_span(y, ceil_px(_xs[i] - 0.5), ceil_px(_xs[i + 1] - 0.5), p);
    }
  }
}

// Integer Bresenham between rounded points; each pixel once. Only the steps
// whose major coordinate lies inside the clip are walked, so a line reaching
// far outside the view costs what its visible part does.
void Canvas::thin_line_device(Vec2 a, Vec2 b, std::uint32_t p, bool skip_first, bool skip_last) {
  const int x0 = px(a.x), y0 = px(a.y);
  const int x1 = px(b.x), y1 = px(b.y);
  const IRect c = _clip.intersect(bounds_of(*_img));
  if (c.empty()) return;
  // Entirely outside on one side: nothing to walk.
  if ((x0 < c.x && x1 < c.x) || (y0 < c.y && y1 < c.y) || (x0 >= c.x + c.w && x1 >= c.x + c.w) ||
      (y0 >= c.y + c.h && y1 >= c.y + c.h))
    return;
  const long long D = std::abs(static_cast<long long>(x1) - x0);
  const long long E = std::abs(static_cast<long long>(y1) - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const long long n = std::max(D, E);  // steps; the major coordinate moves at each
  const bool xmajor = D >= E;
  const long long m0 = xmajor ? x0 : y0, s = xmajor ? sx : sy;
  const long long lo = xmajor ? c.x : c.y, hi = (xmajor ? c.x + c.w : c.y + c.h) - 1;
  const long long k0 = std::max(0LL, s > 0 ? lo - m0 : m0 - hi);
  const long long k1 = std::min(n, s > 0 ? hi - m0 : m0 - lo);
  if (k0 > k1) return;
  // The walk's state after k0 steps: the minor coordinate has moved
  // floor((major + 2 k minor) / (2 major)) times.
  long long x = x0, y = y0, err = D - E;
  if (k0 == 0) {
    // Starts inside: the walk from its first step (most lines; no division).
  } else if (xmajor) {
    const long long j = D == 0 ? 0 : (D + 2 * k0 * E) / (2 * D);
    x += sx * k0;
    y += sy * j;
    err = D - E - k0 * E + j * D;
  } else {
    const long long i = (E + 2 * k0 * D) / (2 * E);
    y += sy * k0;
    x += sx * i;
    err = D - E + k0 * D - i * E;
  }
  // The pixels a flat line lays on one row blend as one span.
  const bool add = _blend == BlendMode::Additive;
  int run_x = 0, run_y = 0, run_n = 0;
  auto flush = [&]() ZINT_BLEND_INLINE_LAMBDA {
    if (run_n == 0) return;
    std::uint32_t* d = &_img->at(run_x, run_y);
    if (add)
      blend::solid<true>(d, run_n, p);
    else
      blend::solid<false>(d, run_n, p);
    run_n = 0;
  };
  for (long long k = k0;; ++k) {
    const bool first = k == 0, last = k == n;
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    if (c.contains(xi, yi) && !(first && skip_first) && !(last && skip_last && !first)) {
      if (!xmajor) {
        // Every step of a steep line moves to the next row: no runs to gather.
        std::uint32_t& d = _img->at(xi, yi);
        d = add ? blend::add_sat(p, d) : blend::over(p, d);
      } else if (run_n > 0 && yi == run_y && (xi == run_x + run_n || xi == run_x - 1)) {
        run_x = std::min(run_x, xi);
        ++run_n;
      } else {
        flush();
        run_x = xi, run_y = yi, run_n = 1;
      }
    }
    if (k == k1) break;
    const long long e2 = 2 * err;
    if (e2 >= -E) {
      err -= E;
      x += sx;
    }
    if (e2 <= D) {
      err += D;
      y += sy;
    }
  }
  flush();
}

// ---- Shapes

ZINT_SCALAR_CORNERS void Canvas::fill_rect(Rect r, Color col) {
  if (!(r.w > 0 && r.h > 0)) return;
  const std::uint32_t p = premultiply(col);
  if (p == 0) return;
  if (_xf.a == 1.0 && _xf.d == 1.0 && _xf.is_axis_aligned()) {
    // A plain shift, as nearly every fill is drawn. The corner is what apply()
    // gives (1 * x + 0 * y + tx is x + tx); x - x is 0 for finite x and NaN
    // otherwise, so one test covers the shift, the corner and the size.
    const double x = r.x + _xf.tx, y = r.y + _xf.ty;
    if ((x - x) + (y - y) + (r.w - r.w) + (r.h - r.h) != 0.0) return;
    fill_irect(round_box(x, y, r.w, r.h), p);
    return;
  }
  if (!finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h) || !finite(_xf)) return;
  if (_xf.is_axis_aligned()) {
    const Vec2 o = _xf.apply({r.x, r.y});
    double w = _xf.a * r.w, h = _xf.d * r.h;
    double x = o.x, y = o.y;
    if (w < 0) {
      x += w;
      w = -w;
    }
    if (h < 0) {
      y += h;
      h = -h;
    }
    fill_irect(round_box(x, y, w, h), p);
    return;
  }
  const Vec2 q[4] = {_xf.apply({r.x, r.y}), _xf.apply({r.x + r.w, r.y}), _xf.apply({r.x + r.w, r.y + r.h}),
                     _xf.apply({r.x, r.y + r.h})};
  _scratch.clear();
  for (const Vec2& v : q)
    _scratch.push_back(Vec2{static_cast<double>(px(v.x)), static_cast<double>(px(v.y))});
  fill_poly_device(_scratch, p);
}

void Canvas::pixel(Vec2 at, Color col) {
  if (!finite(at) || !finite(_xf)) return;
  const Vec2 d = _xf.apply(at);
  fill_irect(IRect{px(d.x), px(d.y), 1, 1}, premultiply(col));
}

void Canvas::line(Vec2 a, Vec2 b, Color col, double width) {
  if (!finite(a) || !finite(b) || !finite(width) || width <= 0 || !finite(_xf)) return;
  const std::uint32_t p = premultiply(col);
  if (p == 0) return;
  const Vec2 da = _xf.apply(a), db = _xf.apply(b);
  // Wider than any view already covers it all; capped so the quad's corners stay finite.
  const double w = std::min(width * std::sqrt(std::abs(_xf.a * _xf.d - _xf.b * _xf.c)), 4 * COORD_LIMIT);
  if (!(w > 1.0)) {
    thin_line_device(da, db, p, false, false);
    return;
  }
  // A filled quad around the pixel centres, reaching half a pixel past each end.
  const Vec2 ca{px(da.x) + 0.5, px(da.y) + 0.5}, cb{px(db.x) + 0.5, px(db.y) + 0.5};
  Vec2 dir = cb - ca;
  const double len = dir.length();
  dir = len > 0 ? dir / len : Vec2{1, 0};
  const Vec2 n{-dir.y * w * 0.5, dir.x * w * 0.5};
  const Vec2 e = dir * 0.5;
  _scratch.clear();
  _scratch.push_back(ca - e + n);
  _scratch.push_back(cb + e + n);
  _scratch.push_back(cb + e - n);
  _scratch.push_back(ca - e - n);
  fill_poly_device(_scratch, p);
}

void Canvas::polyline(std::span<const Vec2> points, Color col, const PolylineOptions& o) {
  const double width = o.width;
  const bool closed = o.closed;
  const std::size_t n = points.size();
  if (n == 0 || !finite(_xf)) return;
  if (n == 1) {
    line(points[0], points[0], col, width);
    return;
  }
  const double w = width * std::sqrt(std::abs(_xf.a * _xf.d - _xf.b * _xf.c));
  if (finite(w) && w > 0 && w <= 1.0) {
    // Thin: shared corners are lit once, so translucent outlines stay even.
    const std::uint32_t p = premultiply(col);
    for (const Vec2& v : points)
      if (!finite(v)) return;
    for (std::size_t i = 0; i + 1 < n; ++i)
      thin_line_device(_xf.apply(points[i]), _xf.apply(points[i + 1]), p, i > 0, false);
    if (closed && n > 2) thin_line_device(_xf.apply(points[n - 1]), _xf.apply(points[0]), p, true, true);
    return;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) line(points[i], points[i + 1], col, width);
  if (closed && n > 2) line(points[n - 1], points[0], col, width);
}

void Canvas::arc(Vec2 center, double radius, double start, double end, Color col, const ArcOptions& o) {
  const double width = o.width;
  int segments = o.segments;
  if (!finite(center) || !finite(radius) || !finite(start) || !finite(end) || radius < 0) return;
  double sweep = end - start;
  const bool full = std::abs(sweep) >= 2 * PI - 1e-9;
  if (full) sweep = sweep < 0 ? -2 * PI : 2 * PI;
  if (segments <= 0)
    segments = static_cast<int>(
        std::min(std::ceil(std::abs(sweep) * std::max(radius, 1.0) / 3.0), double{MAX_ARC_SEGMENTS}));
  segments = std::clamp(segments, 1, MAX_ARC_SEGMENTS);
  // Points in local space: the polyline transforms them.
  Vec2 pts[MAX_ARC_SEGMENTS + 1];
  for (int i = 0; i <= segments; ++i) {
    const double t = start + sweep * i / segments;
    pts[i] = center + Vec2{std::cos(t), std::sin(t)} * radius;
  }
  const std::size_t count = static_cast<std::size_t>(full ? segments : segments + 1);
  polyline(std::span<const Vec2>(pts, count), col, {.width = width, .closed = full});
}

void Canvas::polygon(std::span<const Vec2> points, Color col) {
  if (points.size() < 3 || !finite(_xf)) return;
  for (const Vec2& v : points)
    if (!finite(v)) return;
  const std::uint32_t p = premultiply(col);
  if (p == 0) return;
  _scratch.clear();
  for (const Vec2& v : points) {
    const Vec2 d = _xf.apply(v);
    _scratch.push_back(Vec2{static_cast<double>(px(d.x)), static_cast<double>(px(d.y))});
  }
  fill_poly_device(_scratch, p);
}

// ---- Textures

namespace {

// A sprite's rows: w pixels from each of h rows, the destination's rows dw
// pixels apart and the source's sw; `lit` the source rows' spans, whose
// columns count from sx columns left of sp.
struct Rows {
  std::uint32_t* dp;
  const std::uint32_t* sp;
  std::ptrdiff_t dw, sw;
  int w, h;
  const Texture::Span* lit;
  int sx;
};

// f(dst row, src row, width) for each row. The strides are read once: a
// pixel store may alias an image's int width, so row(y) would read it again
// after every row.
template <typename F>
ZINT_BLEND_INLINE void for_rows(const Rows& r, F&& f) {
  std::uint32_t* dp = r.dp;
  const std::uint32_t* sp = r.sp;
  for (int j = 0; j < r.h; ++j, dp += r.dw, sp += r.sw) f(dp, sp, r.w);
}

// Each row blended over its span only: a sprite's clear ends and clear rows
// (a pixel of 0 changes nothing) cost nothing.
template <bool MOD, bool ADD>
ZINT_BLEND_INLINE void blit_rows(const Rows& r, std::uint32_t m) {
  std::uint32_t* dp = r.dp;
  const std::uint32_t* sp = r.sp;
  const Texture::Span* l = r.lit;
  for (int j = 0; j < r.h; ++j, dp += r.dw, sp += r.sw, ++l) {
    const int lo = std::max(l->x0 - r.sx, 0), hi = std::min(l->x1 - r.sx, r.w);
    if (lo < hi) blend::row<MOD, ADD>(dp + lo, sp + lo, hi - lo, m);
  }
}

// Untinted layers and large blits: out of line, their row loops get registers
// of their own instead of sharing draw_texture's (measured, bench_canvas).
// Scalars, not the Rows: the browser's optimiser inlines a function called
// once whatever its attributes, and a struct passed by reference stays in memory.
template <bool ADD>
[[gnu::noinline]] void blit_rows_plain(std::uint32_t* dp, std::ptrdiff_t dw, const std::uint32_t* sp,
                                       std::ptrdiff_t sw, int w, int h, const Texture::Span* lit, int sx) {
  blit_rows<false, ADD>(Rows{dp, sp, dw, sw, w, h, lit, sx}, 0xFFFFFFFFu);
}

// One texture pixel per image pixel; `lit` the spans of the source's first
// drawn row, sx the source column at dp. Pointers and sizes, not images and
// boxes: the browser build passes a struct through memory, and the per-call
// work is most of a small sprite's cost there.
void blit_sprite(std::uint32_t* dp, std::ptrdiff_t dw, const std::uint32_t* sp, std::ptrdiff_t sw, int w,
                 int h, const Texture::Span* lit, int sx, std::uint32_t m, bool add, bool opaque) {
  const Rows r{dp, sp, dw, sw, w, h, lit, sx};
  if (opaque && !add && m == 0xFFFFFFFFu) {
    for_rows(r, [](std::uint32_t* d, const std::uint32_t* s, int n) { blend::copy(d, s, n); });
    return;
  }
  if (m != 0xFFFFFFFFu) {
    if (add)
      blit_rows<true, true>(r, m);
    else
      blit_rows<true, false>(r, m);
  } else {
    if (add)
      blit_rows_plain<true>(dp, dw, sp, sw, w, h, lit, sx);
    else
      blit_rows_plain<false>(dp, dw, sp, sw, w, h, lit, sx);
  }
}

// `copy`: an opaque, untinted source drawn over.
void blend_row(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m, bool mod, bool add,
               bool copy) {
  if (copy) {
    blend::copy(d, s, n);
  } else if (mod) {
    if (add)
      blend::row<true, true>(d, s, n, m);
    else
      blend::row<true, false>(d, s, n, m);
  } else {
    if (add)
      blend::row<false, true>(d, s, n, m);
    else
      blend::row<false, false>(d, s, n, m);
  }
}

}  // namespace

// `local` is the drawn box in local units; `src` the texture pixels mapped onto
// it, or repeated over it at one texture pixel per local unit when `wrap`,
// starting at `offset`.
void Canvas::draw_texture(const Texture& t, IRect src, Rect local, bool mirror, Color modulate, bool wrap,
                          Vec2 offset) {
  if (!finite(local.x) || !finite(local.y) || !finite(local.w) || !finite(local.h) || !finite(offset) ||
      !finite(_xf))
    return;
  if (local.w <= 0 || local.h <= 0) return;
  src = intersect_wide(bounds_of(t.image()), src);
  if (src.empty()) return;
  const std::uint32_t m = premultiply(modulate);
  if (px_a(m) == 0) return;
  const bool mod = m != 0xFFFFFFFFu;
  const bool add = _blend == BlendMode::Additive;
  const IRect clip = _clip.intersect(bounds_of(*_img));
  if (clip.empty()) return;
  const int ox = wrap ? floor_px(offset.x) : 0;
  const int oy = wrap ? floor_px(offset.y) : 0;
  std::uint32_t buf[SAMPLE_CHUNK];

  if (_xf.is_axis_aligned()) {
    const Vec2 o = _xf.apply(local.pos());
    double w = _xf.a * local.w, h = _xf.d * local.h, x = o.x, y = o.y;
    bool tflip = false, vflip = false;
    if (w < 0) {
      x += w;
      w = -w;
      tflip = true;
    }
    if (h < 0) {
      y += h;
      h = -h;
      vflip = true;
    }
    const IRect box = round_box(x, y, w, h);
    const IRect d = box.intersect(clip);
    if (d.empty()) return;
    // Mirrored drawing reads the cached mirror image forwards.
    const Image& img = mirror ? t.mirrored() : t.image();
    const int sx0 = mirror ? img.width() - (src.x + src.w) : src.x;

    // Sprite fast path: one texture pixel per image pixel, no repeat.
    if (!wrap && !tflip && !vflip && box.w == src.w && box.h == src.h) {
      const int sx = sx0 + (d.x - box.x), sy = src.y + (d.y - box.y);
      blit_sprite(_img->row(d.y) + d.x, _img->width(), img.row(sy) + sx, img.width(), d.w, d.h,
                  (mirror ? t.mirrored_spans() : t.spans()) + sy, sx, m, add, t.opaque());
      return;
    }

    const bool copy = t.opaque() && !mod && !add;
    // Nearest sampling: a source column per destination column, a source row per row.
    auto map = [&](int k, int box_n, int src_n, double local_n, int off) -> int {
      if (wrap) return wrap_px((k + 0.5) * local_n / box_n, off, src_n);
      const long long u = ((2LL * k + 1) * src_n) / (2LL * box_n);
      return static_cast<int>(std::min<long long>(u, src_n - 1));
    };
    // The mirror image already flips the source; a flipping transform walks the box backwards.
    _cols.resize(static_cast<std::size_t>(d.w));
    for (int i = 0; i < d.w; ++i) {
      int k = d.x + i - box.x;
      if (tflip) k = box.w - 1 - k;
      _cols[static_cast<std::size_t>(i)] = sx0 + map(k, box.w, src.w, local.w, ox);
    }
    // Every row samples the same columns: their contiguous runs are found once.
    _runs.resize(static_cast<std::size_t>(d.w));
    for (int i = d.w - 1; i >= 0; --i) {
      const auto u = static_cast<std::size_t>(i);
      _runs[u] = i + 1 < d.w && _cols[u + 1] == _cols[u] + 1 ? _runs[u + 1] + 1 : 1;
    }
    _rows.resize(static_cast<std::size_t>(d.h));
    for (int j = 0; j < d.h; ++j) {
      int k = d.y + j - box.y;
      if (vflip) k = box.h - 1 - k;
      _rows[static_cast<std::size_t>(j)] = src.y + map(k, box.h, src.h, local.h, oy);
    }
    for (int j = 0; j < d.h; ++j) {
      const std::uint32_t* srow = img.row(_rows[static_cast<std::size_t>(j)]);
      std::uint32_t* drow = _img->row(d.y + j) + d.x;
      for (int i = 0; i < d.w;) {
        // Contiguous source runs (repeats at scale 1) blend straight from the row.
        const int c0 = _cols[static_cast<std::size_t>(i)];
        const int n = _runs[static_cast<std::size_t>(i)];
        if (n >= 8) {
          blend_row(drow + i, srow + c0, n, m, mod, add, copy);
          i += n;
          continue;
        }
        // Otherwise gather a chunk.
        const int cn = std::min(SAMPLE_CHUNK, d.w - i);
        for (int q = 0; q < cn; ++q) buf[q] = srow[_cols[static_cast<std::size_t>(i + q)]];
        blend_row(drow + i, buf, cn, m, mod, add, copy);
        i += cn;
      }
    }
    return;
  }

  // Rotated or sheared: inverse-map each destination pixel centre.
  const Transform& f = _xf;
  const double det = f.a * f.d - f.b * f.c;
  if (!finite(det) || std::abs(det) < 1e-12) return;
  const Vec2 o0 = f.apply(local.pos());
  const Vec2 o{static_cast<double>(px(o0.x)), static_cast<double>(px(o0.y))};
  const double ia = f.d / det, ib = -f.b / det, ic = -f.c / det, id = f.a / det;
  const Vec2 c1 = o + f.apply_linear({local.w, 0}), c2 = o + f.apply_linear({local.w, local.h}),
             c3 = o + f.apply_linear({0, local.h});
  const double minx = std::min({o.x, c1.x, c2.x, c3.x}), maxx = std::max({o.x, c1.x, c2.x, c3.x});
  const double miny = std::min({o.y, c1.y, c2.y, c3.y}), maxy = std::max({o.y, c1.y, c2.y, c3.y});
  const int bx0 = std::max(clip.x, floor_px(minx)), bx1 = std::min(clip.x + clip.w, ceil_px(maxx));
  const int by0 = std::max(clip.y, floor_px(miny)), by1 = std::min(clip.y + clip.h, ceil_px(maxy));
  if (bx0 >= bx1 || by0 >= by1) return;
  const Image& img = t.image();
  const double su = src.w / local.w, sv = src.h / local.h;
  for (int y = by0; y < by1; ++y) {
    std::uint32_t* drow = _img->row(y);
    for (int x = bx0; x < bx1; x += SAMPLE_CHUNK) {
      const int cn = std::min(SAMPLE_CHUNK, bx1 - x);
      const double dx = x + 0.5 - o.x, dy = y + 0.5 - o.y;
      double lx = ia * dx + ic * dy, ly = ib * dx + id * dy;
      for (int q = 0; q < cn; ++q, lx += ia, ly += ib) {
        if (!(lx >= 0 && lx < local.w && ly >= 0 && ly < local.h)) {
          buf[q] = 0;
          continue;
        }
        int u, v;
        if (wrap) {
          u = wrap_px(lx, ox, src.w);
          v = wrap_px(ly, oy, src.h);
        } else {
          u = std::min(static_cast<int>(lx * su), src.w - 1);
          v = std::min(static_cast<int>(ly * sv), src.h - 1);
        }
        if (mirror) u = src.w - 1 - u;
        buf[q] = img.at(src.x + u, src.y + v);
      }
      blend_row(drow + x, buf, cn, m, mod, add, false);
    }
  }
}

ZINT_SCALAR_CORNERS void Canvas::texture(const Texture& t, Vec2 pos, const TextureOptions& o) {
  const double scale = o.scale;
  if (!finite(scale) || scale <= 0) return;
  // Most sprites: whole size under a plain shift. What draw_texture would
  // do, without its general checks: a finite corner means a finite position
  // and shift, the box is the texture's size at the rounded corner.
  if (scale == 1.0 && _xf.a == 1.0 && _xf.d == 1.0 && _xf.is_axis_aligned()) {
    // The corner apply() gives (1 * x + 0 * y + tx is x + tx), one coordinate
    // at a time: as a pair it went through the stack and back (a stall).
    const double cx = pos.x + _xf.tx, cy = pos.y + _xf.ty;
    // A corner within the limit (NaN is not) rounds without clamping; one
    // outside it must at least be finite.
    int bx, by;
    if ((std::fabs(cx) < COORD_LIMIT) & (std::fabs(cy) < COORD_LIMIT)) {
      bx = device::px_within(cx);
      by = device::px_within(cy);
    } else {
      if ((cx - cx) + (cy - cy) != 0.0) return;
      bx = px(cx);
      by = px(cy);
    }
    if (t.empty()) return;
    const std::uint32_t m = premultiply(o.modulate);
    if (px_a(m) == 0) return;
    // The box at the rounded corner, clipped to the clip and the image, in
    // ints held in registers (as IRects the browser build sent them through
    // memory to an intersect call of their own, twice a sprite).
    const int x0 = std::max(bx, std::max(_clip.x, 0)), y0 = std::max(by, std::max(_clip.y, 0));
    const int x1 = std::min(bx + t.width(), std::min(_clip.x + _clip.w, _img->width()));
    const int y1 = std::min(by + t.height(), std::min(_clip.y + _clip.h, _img->height()));
    if (x0 >= x1 || y0 >= y1) return;
    const Image& img = o.mirror ? t.mirrored() : t.image();
    const Texture::Span* lit = o.mirror ? t.mirrored_spans() : t.spans();
    blit_sprite(_img->row(y0) + x0, _img->width(), img.row(y0 - by) + (x0 - bx), img.width(), x1 - x0,
                y1 - y0, lit + (y0 - by), x0 - bx, m, _blend == BlendMode::Additive, t.opaque());
    return;
  }
  draw_texture(t, IRect{0, 0, t.width(), t.height()},
               Rect{pos.x, pos.y, t.width() * scale, t.height() * scale}, o.mirror, o.modulate, false, {});
}

void Canvas::texture_region(const Texture& t, IRect src, Vec2 pos, const TextureOptions& o) {
  const double scale = o.scale;
  const bool mirror = o.mirror;
  if (!finite(scale) || scale <= 0 || src.w <= 0 || src.h <= 0) return;
  // Parts of the region outside the texture are clear: keep the rest in place.
  const IRect in = intersect_wide(IRect{0, 0, t.width(), t.height()}, src);
  if (in.empty()) return;
  const double left = (static_cast<double>(in.x) - src.x) * scale;
  const double right = (static_cast<double>(src.x) + src.w - in.x - in.w) * scale;
  const double dx = mirror ? right : left;
  pos += Vec2{dx, (in.y - src.y) * scale};
  draw_texture(t, in, Rect{pos.x, pos.y, in.w * scale, in.h * scale}, mirror, o.modulate, false, {});
}

void Canvas::texture_rect(const Texture& t, Rect dst, const StretchOptions& o) {
  draw_texture(t, IRect{0, 0, t.width(), t.height()}, dst, o.mirror, o.modulate, false, {});
}

void Canvas::texture_rect_region(const Texture& t, IRect src, Rect dst, const StretchOptions& o) {
  if (src.w <= 0 || src.h <= 0) return;
  draw_texture(t, src, dst, o.mirror, o.modulate, false, {});
}

void Canvas::tiled(const Texture& t, Rect dst, Vec2 offset, const StretchOptions& o) {
  draw_texture(t, IRect{0, 0, t.width(), t.height()}, dst, o.mirror, o.modulate, true, offset);
}

// ---- Text

void Canvas::text(const BitmapFont& font, std::string_view s, Vec2 pos, int size, Color c) {
  if (font.empty() || !finite(pos) || c.a == 0 || !finite(_xf)) return;
  const int k = font.scale_for(size);
  const double x0 = px(pos.x);
  double pen_x = x0;
  double top = px(pos.y) - font.baseline() * k;
  for (char ch : s) {
    if (ch == '\n') {
      pen_x = x0;
      top += font.line_height() * k;
      continue;
    }
    const BitmapFont::Glyph* g = font.glyph(static_cast<unsigned char>(ch));
    if (!g) continue;
    if (!_xf.is_axis_aligned()) {
      text_glyph_turned(font, *g, pen_x, top, k, c);
      pen_x += g->advance * k;
      continue;
    }
    for (int y = 0; y < g->rows; ++y) {
      for (int x = 0; x < g->width;) {
        if (!font.lit(*g, x, y)) {
          ++x;
          continue;
        }
        int n = 1;
        while (x + n < g->width && font.lit(*g, x + n, y)) ++n;
        fill_rect(Rect{pen_x + x * k, top + y * k, static_cast<double>(n * k), static_cast<double>(k)}, c);
        x += n;
      }
    }
    pen_x += g->advance * k;
  }
}

// Under rotation a glyph is sampled like a texture: each image pixel whose
// centre maps back onto a lit glyph pixel is painted, so strokes stay whole.
void Canvas::text_glyph_turned(const BitmapFont& font, const BitmapFont::Glyph& g, double x, double y, int k,
                               Color col) {
  const Transform& f = _xf;
  const double det = f.a * f.d - f.b * f.c;
  if (g.width == 0 || g.rows == 0 || !finite(det) || std::abs(det) < 1e-12) return;
  const double w = g.width * k, h = g.rows * k;
  const Vec2 q[4] = {f.apply({x, y}), f.apply({x + w, y}), f.apply({x + w, y + h}), f.apply({x, y + h})};
  double minx = q[0].x, maxx = q[0].x, miny = q[0].y, maxy = q[0].y;
  for (const Vec2& v : q) {
    minx = std::min(minx, v.x), maxx = std::max(maxx, v.x);
    miny = std::min(miny, v.y), maxy = std::max(maxy, v.y);
  }
  const IRect clip = _clip.intersect(bounds_of(*_img));
  const int x0 = std::max(clip.x, floor_px(minx)), x1 = std::min(clip.x + clip.w, ceil_px(maxx));
  const int y0 = std::max(clip.y, floor_px(miny)), y1 = std::min(clip.y + clip.h, ceil_px(maxy));
  const std::uint32_t p = premultiply(col);
  const bool add = _blend == BlendMode::Additive;
  const double ia = f.d / det, ib = -f.b / det, ic = -f.c / det, id = f.a / det;
  for (int py = y0; py < y1; ++py) {
    for (int px_ = x0; px_ < x1; ++px_) {
      const double dx = px_ + 0.5 - f.tx, dy = py + 0.5 - f.ty;
      const double lx = (ia * dx + ic * dy - x) / k, ly = (ib * dx + id * dy - y) / k;
      if (!(lx >= 0 && ly >= 0 && lx < g.width && ly < g.rows)) continue;
      if (!font.lit(g, static_cast<int>(lx), static_cast<int>(ly))) continue;
      std::uint32_t& d = _img->at(px_, py);
      d = add ? blend::add_sat(p, d) : blend::over(p, d);
    }
  }
}

}  // namespace zint

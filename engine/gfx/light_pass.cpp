#include "engine/gfx/light_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "engine/core/rect.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"

namespace zint {

namespace {

constexpr double CORE = 0.3;         // share of the radius that is fully lit
constexpr double COORD_LIMIT = 1e7;  // far past any view
constexpr int BLOCK = LightPass::BLOCK;

bool finite4(const LightPass::Hole& h) {
  return std::isfinite(h[0]) && std::isfinite(h[1]) && std::isfinite(h[2]) && std::isfinite(h[3]);
}

// The exact per-pixel darkening, shared by the scalar and vector paths:
// a = shade.a × (1 − light), then dst × (1 − a) + shade × a, each /255 rounded.
inline std::uint32_t darken(std::uint32_t d, std::uint32_t l, std::uint32_t sa, std::uint32_t sr,
                            std::uint32_t sg, std::uint32_t sb) {
  const std::uint32_t a = div255(sa * (255u - l)), k = 255u - a;
  return pack_px(div255(px_r(d) * k + sr * a), div255(px_g(d) * k + sg * a), div255(px_b(d) * k + sb * a),
                 div255(px_a(d) * k + 255u * a));
}

// n bytes of zero. Emscripten's memset stores a word at a time (the browser
// build has no bulk memory); there sixteen bytes a store instead.
void clear_bytes(std::uint8_t* p, std::size_t n) {
#if defined(__EMSCRIPTEN__) && defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 16), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 32), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 48), zero);
  }
  for (; i + 16 <= n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
  for (; i < n; ++i) p[i] = 0;
#else
  std::memset(p, 0, n);
#endif
}

#if defined(__SSE2__)
using V = __m128i;
inline V load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store16(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline V splat8(std::uint32_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline V splat_px(std::uint32_t p) { return _mm_set1_epi32(static_cast<int>(p)); }
inline V max8(V a, V b) { return _mm_max_epu8(a, b); }
inline bool all_zero(V v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }
inline bool all_ones(V v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(-1))) == 0xFFFF; }
inline V not8(V v) { return _mm_xor_si128(v, _mm_set1_epi8(-1)); }
inline V load4(const void* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}
inline V div255x(V x) { return blend::detail::div255_epu16(x); }
inline V mul8(V a, V b) {
  const V zero = _mm_setzero_si128();
  return _mm_packus_epi16(div255x(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero))),
                          div255x(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero))));
}
inline V scale8(V v, std::uint32_t k) {
  const V zero = _mm_setzero_si128(), k16 = _mm_set1_epi16(static_cast<short>(k));
  return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), k16), k16), 8),
                          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), k16), k16), 8));
}
// Pixel q's (0..3) alphas of a16, each over its pixel's four channels. In
// the browser one shuffle does it (wasm has no byte unpacks: each is a
// shuffle too). Widening stays on shuffles against zero there, which the
// browser compiles to the unpacks; its extend ops measured slower.
template <int Q>
inline V spread(V a16) {
#if defined(__wasm_simd128__)
  return wasm_i8x16_shuffle(a16, a16, 4 * Q, 4 * Q, 4 * Q, 4 * Q, 4 * Q + 1, 4 * Q + 1, 4 * Q + 1, 4 * Q + 1,
                            4 * Q + 2, 4 * Q + 2, 4 * Q + 2, 4 * Q + 2, 4 * Q + 3, 4 * Q + 3, 4 * Q + 3, 4 * Q + 3);
#else
  const V pairs = Q < 2 ? _mm_unpacklo_epi8(a16, a16) : _mm_unpackhi_epi8(a16, a16);
  return Q % 2 == 0 ? _mm_unpacklo_epi16(pairs, pairs) : _mm_unpackhi_epi16(pairs, pairs);
#endif
}
inline V darken4(V d, V a4, V s) {
  const V zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
  const V alo = _mm_unpacklo_epi8(a4, zero), ahi = _mm_unpackhi_epi8(a4, zero);
  const V slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  const V lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(ff, alo)),
                             _mm_mullo_epi16(slo, alo));
  const V hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(ff, ahi)),
                             _mm_mullo_epi16(shi, ahi));
  return _mm_packus_epi16(div255x(lo), div255x(hi));
}
inline V darken4_even(V d, V k16, V sa16) {
  const V zero = _mm_setzero_si128();
  return _mm_packus_epi16(div255x(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k16), sa16)),
                          div255x(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k16), sa16)));
}
inline V mul16(V s, V a) {
  const V zero = _mm_setzero_si128();
  return _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(a, zero));
}
#define ZINT_LIGHT_SIMD 1
#endif

void darken_row(std::uint32_t* row, const std::uint8_t* light, int n, Color shade) {
  const std::uint32_t sa = shade.a, sr = shade.r, sg = shade.g, sb = shade.b;
  int x = 0;
#if defined(ZINT_LIGHT_SIMD)
  // Sixteen pixels at a time: their alphas a = shade.a × (1 − light) as
  // bytes in one go, then spread over each pixel's channels.
  const V s = splat_px(pack_px(sr, sg, sb, 255));
  const V dark = splat8(sa), dark_k = mul16(splat8(1), not8(dark)), dark_sa = mul16(s, dark);
  auto quad = [&](int at, V a4) { store16(row + at, darken4(load16(row + at), a4, s)); };
  auto quad_dark = [&](int at) { store16(row + at, darken4_even(load16(row + at), dark_k, dark_sa)); };
  for (; x + 16 <= n; x += 16) {
    const V l = load16(light + x);
    if (all_ones(l)) continue;  // fully lit: nothing to darken
    if (all_zero(l)) {          // unlit, as most of a dark crypt is: a = shade.a
      quad_dark(x), quad_dark(x + 4), quad_dark(x + 8), quad_dark(x + 12);
      continue;
    }
    const V a = mul8(dark, not8(l));
    quad(x, spread<0>(a)), quad(x + 4, spread<1>(a)), quad(x + 8, spread<2>(a)), quad(x + 12, spread<3>(a));
  }
  for (; x + 4 <= n; x += 4) {
    std::uint32_t l4;
    std::memcpy(&l4, light + x, 4);
    if (l4 != 0xFFFFFFFFu) quad(x, spread<0>(mul8(dark, not8(load4(light + x)))));
  }
#endif
  for (; x < n; ++x)
    if (light[x] != 255) row[x] = darken(row[x], light[x], sa, sr, sg, sb);
}

}  // namespace

double LightPass::falloff(double q) {
  if (!(q < 1.0)) return 0.0;
  if (q <= 0.0) return 1.0;
  // A fully lit core, so even a small light shows a clear spot, then a
  // smooth ease to the rim.
  const double u = std::sqrt(q);
  if (u <= CORE) return 1.0;
  const double t = (u - CORE) / (1.0 - CORE);
  return 1.0 - t * t * (3.0 - 2.0 * t);
}

LightPass::LightPass() {
  for (int i = 0; i < TABLE; ++i)
    _table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::lround(255.0 * falloff((i + 0.5) / TABLE)));
}

// A light's shape at full strength for a whole radius, centred on the
// middle pixel, with each row's lit span; made once per radius and kept.
// Each row has sixteen zero bytes past its end, so a span may be taken in
// whole blocks of sixteen: the zeros leave the light under them as it is.
const LightPass::Stamp& LightPass::stamp(int r) {
  if (static_cast<std::size_t>(r) >= _stamps.size()) _stamps.resize(static_cast<std::size_t>(r) + 1);
  Stamp& st = _stamps[static_cast<std::size_t>(r)];
  if (!st.light.empty()) return st;
  const int n = 2 * r + 1;
  st.stride = n + BLOCK;
  st.light.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(st.stride), 0);
  st.first.assign(static_cast<std::size_t>(n), 0);
  st.count.assign(static_cast<std::size_t>(n), 0);
  const double to_index = TABLE / (static_cast<double>(r) * r);
  for (int j = 0; j < n; ++j) {
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
      const double d2 = static_cast<double>(i - r) * (i - r) + static_cast<double>(j - r) * (j - r);
      const double q = d2 * to_index;
      if (q >= TABLE) continue;
      const std::uint8_t v = _table[static_cast<std::size_t>(q)];
      st.light[static_cast<std::size_t>(j) * static_cast<std::size_t>(st.stride) + static_cast<std::size_t>(i)] = v;
      if (v == 0) continue;
      if (first < 0) first = i;
      last = i;
    }
    if (first >= 0) {
      st.first[static_cast<std::size_t>(j)] = first;
      st.count[static_cast<std::size_t>(j)] = last - first + 1;
    }
  }
  return st;
}

namespace {

// dst = max(dst, src × k / 255) over len bytes (k = 255: src as it is; else
// (v k + k) / 256, exact at full strength and within a step below it).
// `spare`: the bytes of src up to the next whole block are zeros, so the
// last block may run past len. Else a short tail is done byte by byte, or,
// as the max may be taken twice, by one last block ending at len.
void max_span(std::uint8_t* dst, const std::uint8_t* src, int len, std::uint32_t k, bool spare) {
  int i = 0;
#if defined(ZINT_LIGHT_SIMD)
  auto block = [&](int at) {
    const V v = load16(src + at);
    store16(dst + at, max8(load16(dst + at), k == 255 ? v : scale8(v, k)));
  };
  if (spare || len >= BLOCK) {
    for (; i + BLOCK <= len; i += BLOCK) block(i);
    if (i < len) block(spare ? i : len - BLOCK);
    return;
  }
#else
  (void)spare;
#endif
  const std::uint16_t kk = static_cast<std::uint16_t>(k);
  for (; i < len; ++i) {
    const auto v = k == 255 ? src[i] : static_cast<std::uint8_t>((static_cast<std::uint16_t>(src[i] * kk + kk)) >> 8);
    dst[i] = std::max(dst[i], v);
  }
}

}  // namespace

// A light of moderate size: its radius taken to the whole pixel and its
// centre to the pixel it falls in, the kept shape scaled by the strength
// and combined by max, a row's span at a time.
void LightPass::stamp_hole(const Hole& h, int x0, int y0, int x1, int y1) {
  const int r = std::max(1, static_cast<int>(std::lround(h[2])));
  const std::uint32_t k =
      static_cast<std::uint32_t>(std::lround(std::clamp(static_cast<double>(h[3]), 0.0, 1.0) * 255));
  if (k == 0) return;
  const double cxd = std::clamp(static_cast<double>(h[0]), -COORD_LIMIT, COORD_LIMIT);
  const double cyd = std::clamp(static_cast<double>(h[1]), -COORD_LIMIT, COORD_LIMIT);
  const int cx = static_cast<int>(std::floor(cxd)), cy = static_cast<int>(std::floor(cyd));
  if (cx + r < x0 || cx - r >= x1 || cy + r < y0 || cy - r >= y1) return;
  const Stamp& st = stamp(r);
  const int n = 2 * r + 1;
  const int ja = std::max(0, y0 - (cy - r)), jb = std::min(n, y1 - (cy - r));
  const int left = x0 - (cx - r), right = x1 - (cx - r);  // the clip in the stamp's columns
  for (int j = ja; j < jb; ++j) {
    const int cnt = st.count[static_cast<std::size_t>(j)];
    if (cnt == 0) continue;
    const int first = st.first[static_cast<std::size_t>(j)];
    const int ia = std::max(first, left), ib = std::min(first + cnt, right);
    if (ia >= ib) continue;
    const std::uint8_t* src =
        st.light.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(st.stride) + ia;
    std::uint8_t* dst =
        _light.data() + static_cast<std::size_t>(cy - r + j) * static_cast<std::size_t>(_w) + (cx - r + ia);
    // Past a span that the clip does not cut come the row's zeros, and the
    // light buffer has a block to spare at its end.
    max_span(dst, src, ib - ia, k, ib == first + cnt);
  }
}

std::uint8_t LightPass::light_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= _w || y >= _h) return 0;
  return _light[static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + static_cast<std::size_t>(x)];
}

// Rows of the circle, each visited only across its own chord, inside the clip.
void LightPass::add_hole(const Hole& h, int x0, int y0, int x1, int y1) {
  const double cx = h[0], cy = h[1], r = h[2];
  const std::uint32_t k =
      static_cast<std::uint32_t>(std::lround(std::clamp(static_cast<double>(h[3]), 0.0, 1.0) * 255));
  std::array<std::uint8_t, TABLE> tk;
  for (int i = 0; i < TABLE; ++i)
    tk[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(div255(_table[static_cast<std::size_t>(i)] * k));
  const double r2 = r * r;
  const double inv = TABLE / r2;
  const int ya = std::max(y0, static_cast<int>(std::floor(std::max(-COORD_LIMIT, cy - r))));
  const int yb = std::min(y1, static_cast<int>(std::ceil(std::min(COORD_LIMIT, cy + r))));
  for (int y = ya; y < yb; ++y) {
    const double dy = y + 0.5 - cy;
    const double rest = r2 - dy * dy;
    if (rest <= 0.0) continue;
    const double half = std::sqrt(rest);
    const int xa = std::max(x0, static_cast<int>(std::ceil(std::max(-COORD_LIMIT, cx - half - 0.5))));
    const int xb = std::min(x1, static_cast<int>(std::floor(std::min(COORD_LIMIT, cx + half - 0.5))) + 1);
    if (xa >= xb) continue;
    std::uint8_t* row = _light.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w);
    // Three plain loops the compiler can keep tight: the table index of each
    // pixel from q = d² / r² (vectorised), the table reads, then the max
    // (vectorised; which light wins changes too often to branch on).
    const int n = xb - xa;
    const float fx0 = static_cast<float>(xa + 0.5 - cx);
    const float fy = static_cast<float>(dy * dy * inv);
    const float fk = static_cast<float>(inv);
    std::int32_t* idx = _index.data();
    for (int x = 0; x < n; ++x) {
      const float dx = fx0 + static_cast<float>(x);
      idx[x] = static_cast<std::int32_t>(std::clamp(fy + dx * dx * fk, 0.0f, static_cast<float>(TABLE - 1)));
    }
    std::uint8_t* run = _run.data();
    for (int x = 0; x < n; ++x) run[x] = tk[static_cast<std::size_t>(idx[x])];
    std::uint8_t* dst = row + xa;
    for (int x = 0; x < n; ++x) dst[x] = std::max(run[x], dst[x]);
  }
}

void LightPass::apply(Canvas& canvas, std::span<const Hole> holes, Color shade) {
  Image& img = canvas.target();
  const IRect clip = canvas.clip().intersect(IRect{0, 0, img.width(), img.height()});
  if (clip.empty() || shade.a == 0) return;
  _w = img.width();
  _h = img.height();
  _light.resize(static_cast<std::size_t>(_w) * static_cast<std::size_t>(_h) + BLOCK);
  _run.resize(static_cast<std::size_t>(_w));
  _index.resize(static_cast<std::size_t>(_w));
  // Whole rows clear as one run.
  const auto at = [this](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + x; };
  if (clip.x == 0 && clip.w == _w)
    clear_bytes(_light.data() + at(0, clip.y), at(0, clip.h));
  else
    for (int y = clip.y; y < clip.y + clip.h; ++y)
      clear_bytes(_light.data() + at(clip.x, y), static_cast<std::size_t>(clip.w));
  // Each hole's core once, not once per later hole it might hide.
  _cores.resize(holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i)
    _cores[i] = finite4(holes[i]) ? CORE * holes[i][2] : -std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < holes.size(); ++i) {
    const Hole& h = holes[i];
    if (!finite4(h) || !(h[2] > 0) || !(h[3] > 0)) continue;
    // A light wholly inside the fully lit core of an earlier one at least as
    // strong adds nothing: the max would keep the earlier light everywhere.
    bool hidden = false;
    for (std::size_t j = 0; j < i && !hidden; ++j) {
      const double reach = _cores[j] - h[2];
      const Hole& g = holes[j];
      if (!(reach > 0) || !(g[3] >= h[3])) continue;
      const double dx = h[0] - g[0], dy = h[1] - g[1];
      hidden = dx * dx + dy * dy < reach * reach;
    }
    if (hidden) continue;
    if (h[2] <= MAX_STAMP_R)
      stamp_hole(h, clip.x, clip.y, clip.x + clip.w, clip.y + clip.h);
    else
      add_hole(h, clip.x, clip.y, clip.x + clip.w, clip.y + clip.h);
  }
  for (int y = clip.y; y < clip.y + clip.h; ++y)
    darken_row(img.row(y) + clip.x,
               _light.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + clip.x, clip.w,
               shade);
}

}  // namespace zint

#include "engine/gfx/light_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/rect.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"

namespace zint {

namespace {

constexpr double CORE = 0.3;         // share of the radius that is fully lit
constexpr double COORD_LIMIT = 1e7;  // far past any view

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

void darken_row(std::uint32_t* row, const std::uint8_t* light, int n, Color shade) {
  const std::uint32_t sa = shade.a, sr = shade.r, sg = shade.g, sb = shade.b;
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i vsa = _mm_set1_epi16(static_cast<short>(sa));
  const __m128i vs =
      _mm_setr_epi16(static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb), 255,
                     static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb), 255);
  auto div = [](__m128i v) { return blend::detail::div255_epu16(v); };
  auto blend2 = [&](__m128i d16, __m128i l16) {
    const __m128i a = div(_mm_mullo_epi16(vsa, _mm_sub_epi16(c255, l16)));
    const __m128i k = _mm_sub_epi16(c255, a);
    return div(_mm_add_epi16(_mm_mullo_epi16(d16, k), _mm_mullo_epi16(vs, a)));
  };
  // Unlit pixels (most of a dark crypt) take the shade at its own alpha:
  // a = sa, so shade x a and 255 - a are the same for every one of them.
  const __m128i dark_k = _mm_sub_epi16(c255, vsa), dark_sa = _mm_mullo_epi16(vs, vsa);
  auto dark2 = [&](__m128i d16) { return div(_mm_add_epi16(_mm_mullo_epi16(d16, dark_k), dark_sa)); };
  for (; x + 4 <= n; x += 4) {
    std::uint32_t l4;
    std::memcpy(&l4, light + x, 4);
    if (l4 == 0xFFFFFFFFu) continue;  // fully lit: nothing to darken
    if (l4 == 0) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i lo = dark2(_mm_unpacklo_epi8(px, zero)), hi = dark2(_mm_unpackhi_epi8(px, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
      continue;
    }
    __m128i l = _mm_cvtsi32_si128(static_cast<int>(l4));
    l = _mm_unpacklo_epi8(l, l);   // l0 l0 l1 l1 l2 l2 l3 l3
    l = _mm_unpacklo_epi16(l, l);  // each light four times, one per channel
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i lo = blend2(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi8(l, zero));
    const __m128i hi = blend2(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi8(l, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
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
const LightPass::Stamp& LightPass::stamp(int r) {
  if (static_cast<std::size_t>(r) >= _stamps.size()) _stamps.resize(static_cast<std::size_t>(r) + 1);
  Stamp& st = _stamps[static_cast<std::size_t>(r)];
  if (!st.light.empty()) return st;
  const int n = 2 * r + 1;
  st.light.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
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
      st.light[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] = v;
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

// A light of moderate size: its radius taken to the whole pixel and its
// centre to the pixel it falls in, the kept shape scaled by the strength
// and combined by max, in plain loops the compiler vectorises.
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
  for (int j = ja; j < jb; ++j) {
    const int cnt = st.count[static_cast<std::size_t>(j)];
    if (cnt == 0) continue;
    int ia = st.first[static_cast<std::size_t>(j)], ib = ia + cnt;
    ia = std::max(ia, x0 - (cx - r));
    ib = std::min(ib, x1 - (cx - r));
    if (ia >= ib) continue;
    const std::uint8_t* src =
        st.light.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + ia;
    std::uint8_t* dst =
        _light.data() + static_cast<std::size_t>(cy - r + j) * static_cast<std::size_t>(_w) + (cx - r + ia);
    const int len = ib - ia;
    if (k == 255) {
      for (int i = 0; i < len; ++i) dst[i] = std::max(dst[i], src[i]);
    } else {
      // v × k / 255 within a step: (v k + k) / 256 is exact at full strength.
      const std::uint16_t kk = static_cast<std::uint16_t>(k);
      for (int i = 0; i < len; ++i) {
        const auto v = static_cast<std::uint8_t>((static_cast<std::uint16_t>(src[i] * kk + kk)) >> 8);
        dst[i] = std::max(dst[i], v);
      }
    }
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
  _light.resize(static_cast<std::size_t>(_w) * static_cast<std::size_t>(_h));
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

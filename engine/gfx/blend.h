#pragma once
// Row kernels shared by the canvas: premultiplied source-over and saturating
// add, optionally modulated by a premultiplied colour. Exact /255 rounding
// everywhere, so the SIMD and scalar paths give the same bytes.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/gfx/image.h"

#if defined(__GNUC__)
#define ZINT_BLEND_INLINE inline __attribute__((always_inline))
#define ZINT_BLEND_INLINE_LAMBDA __attribute__((always_inline))
#else
#define ZINT_BLEND_INLINE inline
#define ZINT_BLEND_INLINE_LAMBDA
#endif

namespace zint::blend {

// Each byte of p times k (0..255) / 255, rounded.
ZINT_BLEND_INLINE std::uint32_t scale_px(std::uint32_t p, std::uint32_t k) {
  std::uint32_t rb = (p & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ga = ((p >> 8) & 0x00FF00FFu) * k + 0x00800080u;
  ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ga;
}

// Byte-wise product of two pixels / 255, rounded.
ZINT_BLEND_INLINE std::uint32_t mul_px(std::uint32_t p, std::uint32_t m) {
  return pack_px(div255(px_r(p) * px_r(m)), div255(px_g(p) * px_g(m)), div255(px_b(p) * px_b(m)),
                 div255(px_a(p) * px_a(m)));
}

// Byte-wise saturating sum.
ZINT_BLEND_INLINE std::uint32_t add_sat(std::uint32_t s, std::uint32_t d) {
  std::uint32_t rb = (s & 0x00FF00FFu) + (d & 0x00FF00FFu);
  rb = (rb | (0x01000100u - ((rb >> 8) & 0x00010001u))) & 0x00FF00FFu;
  std::uint32_t ga = ((s >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu);
  ga = (ga | (0x01000100u - ((ga >> 8) & 0x00010001u))) & 0x00FF00FFu;
  return rb | (ga << 8);
}

ZINT_BLEND_INLINE std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t sa = px_a(s);
  if (sa == 255u) return s;
  if (sa == 0u) return d;
  // Valid premultiplied input cannot overflow; saturate anyway so bad pixels stay local.
  return add_sat(s, scale_px(d, 255u - sa));
}

#if defined(__SSE2__)
namespace detail {
// x / 255 rounded in each 16-bit lane, x <= 255 * 255. In the browser the
// same value by shifts: wasm has no high half of a 16-bit product, so the
// header's _mm_mulhi_epu16 is two widening products and a shuffle.
ZINT_BLEND_INLINE __m128i div255_epu16(__m128i x) {
#if defined(__wasm_simd128__)
  const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
#else
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
#endif
}
ZINT_BLEND_INLINE __m128i alpha_epu16(__m128i x) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// Four pixels: modulate (optional) and blend onto d.
template <bool MOD, bool ADD>
ZINT_BLEND_INLINE __m128i blend4(__m128i s, __m128i d, __m128i m16) {
  const __m128i zero = _mm_setzero_si128();
  if (ADD) {
    if (MOD) {
      __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
      lo = div255_epu16(_mm_mullo_epi16(lo, m16));
      hi = div255_epu16(_mm_mullo_epi16(hi, m16));
      s = _mm_packus_epi16(lo, hi);
    }
    return _mm_adds_epu8(s, d);
  }
  // Source-over in 16-bit lanes; the tint is applied without leaving them.
  const __m128i ff = _mm_set1_epi16(255);
  __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  if (MOD) {
    slo = div255_epu16(_mm_mullo_epi16(slo, m16));
    shi = div255_epu16(_mm_mullo_epi16(shi, m16));
  }
  const __m128i ialo = _mm_sub_epi16(ff, alpha_epu16(slo)), iahi = _mm_sub_epi16(ff, alpha_epu16(shi));
  __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
  dlo = div255_epu16(_mm_mullo_epi16(dlo, ialo));
  dhi = div255_epu16(_mm_mullo_epi16(dhi, iahi));
  // Each sum saturates at 255 in the pack, as the scalar path's add_sat does.
  return _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
}
}  // namespace detail
#endif

// dst[i] = blend(src[i] (* m), dst[i]) for n pixels. Inlined: sprites are
// mostly short rows, and the browser build left it a call per row.
template <bool MOD, bool ADD>
ZINT_BLEND_INLINE void row(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t m) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(m)), _mm_setzero_si128());
  const __m128i m16x2 = _mm_unpacklo_epi64(m16, m16);
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  if (ADD && !MOD) {
    // A plain saturating add: nothing to skip or multiply.
    for (; i + 8 <= n; i += 8) {
      __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
      const __m128i* sp = reinterpret_cast<const __m128i*>(src + i);
      _mm_storeu_si128(dp, _mm_adds_epu8(_mm_loadu_si128(sp), _mm_loadu_si128(dp)));
      _mm_storeu_si128(dp + 1, _mm_adds_epu8(_mm_loadu_si128(sp + 1), _mm_loadu_si128(dp + 1)));
    }
  }
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i sa = _mm_and_si128(s, amask);
    // Skip clear groups; copy opaque ones (the common cases in sprites).
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_setzero_si128())) == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
    if (!MOD && !ADD && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask)) == 0xFFFF) {
      _mm_storeu_si128(dp, s);
      continue;
    }
    _mm_storeu_si128(dp, detail::blend4<MOD, ADD>(s, _mm_loadu_si128(dp), m16x2));
  }
  // The last one to three pixels (sprites are rarely a multiple of four wide):
  // the same kernel on partial loads, never reading past the row. Three go
  // as one group (lanes blend on their own), so a 3-wide row is one kernel.
  if (i + 3 == n) {
    const __m128i s = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)),
                                         _mm_cvtsi32_si128(static_cast<int>(src[i + 2])));
    __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d =
        _mm_unpacklo_epi64(_mm_loadl_epi64(dp), _mm_cvtsi32_si128(static_cast<int>(dst[i + 2])));
    const __m128i r = detail::blend4<MOD, ADD>(s, d, m16x2);
    _mm_storel_epi64(dp, r);
    dst[i + 2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(r, r)));
    return;
  }
  if (i + 2 <= n) {
    const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
    __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
    _mm_storel_epi64(dp, detail::blend4<MOD, ADD>(s, _mm_loadl_epi64(dp), m16x2));
    i += 2;
  }
  if (i < n) {
    const __m128i s = _mm_cvtsi32_si128(static_cast<int>(src[i]));
    const __m128i d = _mm_cvtsi32_si128(static_cast<int>(dst[i]));
    dst[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(detail::blend4<MOD, ADD>(s, d, m16x2)));
    ++i;
  }
#endif
  for (; i < n; ++i) {
    std::uint32_t s = src[i];
    if (MOD) s = mul_px(s, m);
    dst[i] = ADD ? add_sat(s, dst[i]) : over(s, dst[i]);
  }
}

// n pixels copied: an opaque source over anything is itself.
ZINT_BLEND_INLINE void copy(std::uint32_t* dst, const std::uint32_t* src, int n) {
#if defined(__SSE2__)
  if (n >= 4) {
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 4));
    for (int i = 0; i + 4 < n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), last);
    return;
  }
#endif
  for (int i = 0; i < n; ++i) dst[i] = src[i];
}

// n pixels of one solid premultiplied colour. Most fills are short (shadows,
// pixels, one-row runs of lines): the vector path has no scalar tail; it
// blends the last group from the row as it was before any store, so groups
// may overlap it and each pixel is still blended once.
template <bool ADD>
ZINT_BLEND_INLINE void solid(std::uint32_t* dst, int n, std::uint32_t s) {
  if (n <= 0) return;
  if (!ADD && px_a(s) == 255u) {
#if defined(__SSE2__)
    if (n >= 4) {
      const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
      for (int i = 0; i + 4 < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), sv);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 4), sv);
      return;
    }
#endif
    for (int i = 0; i < n; ++i) dst[i] = s;
    return;
  }
  if (s == 0u) return;
  if (n == 1) {
    dst[0] = ADD ? add_sat(s, dst[0]) : over(s, dst[0]);
    return;
  }
#if defined(__SSE2__)
  const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
  const __m128i none = _mm_setzero_si128();
  if (n >= 4) {
    __m128i* tail = reinterpret_cast<__m128i*>(dst + n - 4);
    const __m128i last = detail::blend4<false, ADD>(sv, _mm_loadu_si128(tail), none);
    for (int i = 0; i + 4 < n; i += 4) {
      __m128i* dp = reinterpret_cast<__m128i*>(dst + i);
      _mm_storeu_si128(dp, detail::blend4<false, ADD>(sv, _mm_loadu_si128(dp), none));
    }
    _mm_storeu_si128(tail, last);
    return;
  }
  // Two or three: two pairs, overlapping when three.
  __m128i* a = reinterpret_cast<__m128i*>(dst);
  __m128i* b = reinterpret_cast<__m128i*>(dst + n - 2);
  const __m128i ra = detail::blend4<false, ADD>(sv, _mm_loadl_epi64(a), none);
  const __m128i rb = detail::blend4<false, ADD>(sv, _mm_loadl_epi64(b), none);
  _mm_storel_epi64(a, ra);
  _mm_storel_epi64(b, rb);
#else
  for (int i = 0; i < n; ++i) dst[i] = ADD ? add_sat(s, dst[i]) : over(s, dst[i]);
#endif
}

}  // namespace zint::blend

#pragma once
// How the canvas turns a transformed coordinate into a whole device pixel.
// Transformed coordinates can be anything (NaN, infinite, far out of int
// range), and converting such a double to int is undefined: every conversion
// goes through here. Inlined: every fill and sprite rounds its corners here.

namespace zint::device {

// Far beyond any view; keeps int arithmetic on rounded coordinates safe.
constexpr double COORD_LIMIT = 1.0e7;

// v within [-COORD_LIMIT, COORD_LIMIT]; NaN becomes 0.
[[gnu::always_inline]] inline double lim(double v) {
  return v != v ? 0.0 : (v < -COORD_LIMIT ? -COORD_LIMIT : (COORD_LIMIT < v ? COORD_LIMIT : v));
}

// lim(v) rounded to nearest, halves away from zero (round_px within the
// limit, where its own range test always passes).
[[gnu::always_inline]] inline int px(double v) {
#if defined(__wasm_nontrapping_fptoint__)
  // The browser's conversion saturates and sends NaN to 0 by itself: a NaN
  // passes both compares untouched, converts to 0 and leaves a NaN fraction
  // that neither rounding compare accepts. So no NaN test, and no min/max
  // (the browser builds those with NaN checks of their own).
  const double l = v < -COORD_LIMIT ? -COORD_LIMIT : (v > COORD_LIMIT ? COORD_LIMIT : v);
  const int i = __builtin_wasm_trunc_saturate_s_i32_f64(l);
#else
  const double l = lim(v);
  const int i = static_cast<int>(l);
#endif
  const double f = l - i;
  return i + (f >= 0.5) - (f <= -0.5);
}

// px(v) for |v| < COORD_LIMIT, where the limit changes nothing: no clamp.
[[gnu::always_inline]] inline int px_within(double v) {
  const int i = static_cast<int>(v);
  const double f = v - i;
  return i + (f >= 0.5) - (f <= -0.5);
}

}  // namespace zint::device

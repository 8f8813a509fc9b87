#include "engine/core/trig.h"

#include <cmath>

#include "engine/core/banned.h"

namespace zint::trig {

namespace {

// pi/2 in three parts (the first two of 33 bits, so that n times either is
// exact while |n| < 2^20), and 2/pi.
constexpr double INV_PIO2 = 6.36619772367581382433e-01;
constexpr double PIO2_1 = 1.57079632673412561417e+00;
constexpr double PIO2_2 = 6.07710050630396597660e-11;
constexpr double PIO2_2T = 2.02226624879595063154e-21;
// Past this the products n * PIO2_1 are no longer exact.
constexpr double EXACT_REDUCTION = 1.6e6;
constexpr double TWO_PI = 6.28318530717958647692;

// Minimax polynomials on [-pi/4, pi/4].
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

double kernel_sin(double x) {
  const double z = x * x, w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  return x + v * (S1 + z * r);
}

double kernel_cos(double x) {
  const double z = x * x, w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double one_less = 1.0 - hz;
  return one_less + (((1.0 - one_less) - hz) + z * r);
}

// x - n pi/2 in [-pi/4, pi/4] (about), and n mod 4.
double reduce(double x, int& quadrant) {
  // floor and fmod are exact: the same on every host. A huge argument is
  // first taken modulo the double nearest 2 pi: the same on every host, if
  // no longer the true sine.
  if (std::fabs(x) >= EXACT_REDUCTION) x = std::fmod(x, TWO_PI);
  const double n = std::floor(x * INV_PIO2 + 0.5);
  // n is whole and |n| < 2^21 here: its low two bits are n mod 4, as fmod's
  // positive remainder would give, without the library call.
  quadrant = static_cast<int>(static_cast<long long>(n) & 3);
  const double r = (x - n * PIO2_1) - n * PIO2_2;
  return r - n * PIO2_2T;
}

}  // namespace

double sin(double x) {
  if (!std::isfinite(x)) return x - x;  // NaN
  if (x == 0) return x;                 // keeps the sign of a zero
  if (std::fabs(x) < 0.785398163397448279) return kernel_sin(x);
  int q = 0;
  const double r = reduce(x, q);
  switch (q) {
    case 0: return kernel_sin(r);
    case 1: return kernel_cos(r);
    case 2: return -kernel_sin(r);
    default: return -kernel_cos(r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0.785398163397448279) return kernel_cos(x);
  int q = 0;
  const double r = reduce(x, q);
  switch (q) {
    case 0: return kernel_cos(r);
    case 1: return -kernel_sin(r);
    case 2: return -kernel_cos(r);
    default: return kernel_sin(r);
  }
}

}  // namespace zint::trig

#pragma once
// Sine and cosine that give the same bits on every host. The C library's
// own differ in the last bit between hosts (the desktop's and the browser's
// disagree on a few inputs in a hundred), and a value that feeds the run's
// state or a hash of positions must not: a seeded run would draw, light and
// checksum differently in the browser. Only IEEE additions, subtractions and
// products are used, in a fixed order, so the result is the same wherever
// doubles are IEEE doubles and nothing is fused. Within an ulp or two of the
// true value for arguments up to 1.6 million; past that the argument is
// first taken modulo the double nearest 2 pi (the same on every host, but no
// longer the true sine).
namespace zint::trig {

double sin(double x);
double cos(double x);

}  // namespace zint::trig

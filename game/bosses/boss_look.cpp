/*
 * Stateless helpers that turn clocks, warning progress and sheet layouts into frames, offsets,
 * radii and row counts, so equal inputs give an equal picture.
 */
#include "game/bosses/boss_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"

namespace zint {

namespace boss_look {

double hash3(double a, double b, double c) {
  const double v = std::sin(127.1 * a + 311.7 * b + 74.7 * c) * 43758.5453;
  return v - std::floor(v);
}

int tremble(double st) { return static_cast<long>(std::floor(st * 40)) % 2 != 0 ? 1 : -1; }

bool blink12(double st) { return static_cast<long>(std::floor(st * 12)) % 2 == 0; }
bool blink10(double st) { return static_cast<long>(std::floor(st * 10)) % 2 == 0; }

IRect frame_rect(const SheetLayout& s, int f) {
  const int n = std::max(1, s.frames);
  // The second modulo lifts negatives into range: f = -1 of 8 frames becomes 7, so column 3, row 1
  // with 4 columns.
  f = ((f % n) + n) % n;
  const int cols = std::max(1, s.cols);
  return {(f % cols) * s.fw, (f / cols) * s.fh, s.fw, s.fh};
}

int frame_at(double v, int n) {
  if (!std::isfinite(v) || n <= 0) return 0;
  // Wrapping in double first keeps a huge v from overflowing the cast to int.
  const double f = std::fmod(std::floor(v), static_cast<double>(n));
  return static_cast<int>(f < 0 ? f + n : f);
}

BodyLayer body_layer(double flash, bool has_tint) {
  if (flash > 0) return BodyLayer::Flash;
  return has_tint ? BodyLayer::Tint : BodyLayer::Plain;
}

double rain_ring_radius(double k) { return 12 - 3 * k; }
double rain_shadow_radius(double k) { return 2 + 6 * k; }
// The fall starts 90 up at k = 0.45 and lands at k = 1.
double drop_height(double k) { return k < 0.45 ? -1 : (1 - (k - 0.45) / 0.55) * 90; }
double wave_alpha(double r) { return std::max(0.0, 1 - r / 320); }
// Rises within 0.12 s after `warn`, holds, then sinks from 0.55 to 0.85 s; at 0.06 s, 4.5 floors
// to 4 rows.
int hand_rows(double t, double warn) {
  const double up = std::min(1.0, (t - warn) / 0.12);
  const double down = std::max(0.0, (t - warn - 0.55) / 0.3);
  return std::clamp(static_cast<int>(std::floor(9 * std::max(0.0, up - down))), 0, 9);
}
double pack_disc_radius(double k) { return 3 + 4 * k; }
double return_ring_radius(double k) { return 24 - 10 * k; }

}  // namespace boss_look

}  // namespace zint

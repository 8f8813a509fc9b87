#include "engine/gfx/light_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/rect.h"
#include "engine/gfx/blend.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"

namespace zint {

double LightPass::falloff(double q) {
  if (!(q < 1.0)) return 0.0;
  if (q <= 0.0) return 1.0;
  const double u = std::sqrt(q);
  return 1.0 - u * u * (3.0 - 2.0 * u);
}

LightPass::LightPass() {
  for (int i = 0; i < TABLE; ++i)
    _table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::lround(255.0 * falloff((i + 0.5) / TABLE)));
}

std::uint8_t LightPass::light_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= _w || y >= _h) return 0;
  return _light[static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + static_cast<std::size_t>(x)];
}

// Rows of the circle, each visited only across its own chord, inside the clip.
void LightPass::add_hole(const Hole& h, int x0, int y0, int x1, int y1) {
  const double cx = h[0], cy = h[1], r = h[2], s = h[3];
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(s)) return;
  if (r <= 0.0 || s <= 0.0) return;
  const std::uint32_t k = static_cast<std::uint32_t>(std::lround(std::min(1.0, s) * 255.0));
  if (k == 0) return;
  const double r2 = r * r;
  const double to_index = TABLE / r2;
  const int ya = std::max(y0, static_cast<int>(std::floor(std::max(-1e7, cy - r))));
  const int yb = std::min(y1, static_cast<int>(std::ceil(std::min(1e7, cy + r))));
  for (int y = ya; y < yb; ++y) {
    const double dy = y + 0.5 - cy;
    const double rest = r2 - dy * dy;
    if (rest <= 0.0) continue;
    const double half = std::sqrt(rest);
    const int xa = std::max(x0, static_cast<int>(std::ceil(cx - half - 0.5)));
    const int xb = std::min(x1, static_cast<int>(std::floor(cx + half - 0.5)) + 1);
    if (xa >= xb) continue;
    std::uint8_t* row = _light.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w);
    const float fy = static_cast<float>(dy * dy * to_index);
    const float fk = static_cast<float>(to_index);
    float dx = static_cast<float>(xa + 0.5 - cx);
    for (int x = xa; x < xb; ++x, dx += 1.0f) {
      const int i = std::min(TABLE - 1, static_cast<int>(fy + dx * dx * fk));
      const std::uint8_t v =
          static_cast<std::uint8_t>((_table[static_cast<std::size_t>(i)] * k + 127u) / 255u);
      if (v > row[x]) row[x] = v;
    }
  }
}

void LightPass::apply(Canvas& canvas, std::span<const Hole> holes, Color shade) {
  Image& img = canvas.target();
  const IRect clip = canvas.clip().intersect(IRect{0, 0, img.width(), img.height()});
  if (clip.empty() || shade.a == 0) return;
  _w = img.width();
  _h = img.height();
  _light.resize(static_cast<std::size_t>(_w) * static_cast<std::size_t>(_h));
  for (int y = clip.y; y < clip.y + clip.h; ++y)
    std::memset(_light.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + clip.x, 0,
                static_cast<std::size_t>(clip.w));
  for (const Hole& h : holes) add_hole(h, clip.x, clip.y, clip.x + clip.w, clip.y + clip.h);

  // Per light level: the shade's share, already scaled, and what is left of the pixel.
  std::array<std::uint32_t, 256> shade_part;
  std::array<std::uint8_t, 256> keep;
  const std::uint32_t opaque = pack_px(shade.r, shade.g, shade.b, 255);
  for (std::uint32_t l = 0; l < 256; ++l) {
    const std::uint32_t a = div255(shade.a * (255u - l));
    shade_part[l] = blend::scale_px(opaque, a);
    keep[l] = static_cast<std::uint8_t>(255u - a);
  }
  for (int y = clip.y; y < clip.y + clip.h; ++y) {
    std::uint32_t* row = img.row(y);
    const std::uint8_t* light = _light.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_w);
    for (int x = clip.x; x < clip.x + clip.w; ++x) {
      const std::uint8_t l = light[x];
      row[x] = blend::add_sat(shade_part[l], blend::scale_px(row[x], keep[l]));
    }
  }
}

}  // namespace zint

/*
 * Converts colours between hex text and four bytes; hex() is try_hex() plus a logged fallback, and
 * to_hex() writes text that try_hex() reads back as the same colour.
 */
#include "engine/core/color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/vec2.h"

namespace zint {
namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool Color::try_hex(std::string_view t, Color& out) {
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  // Odd lengths stop here, which keeps t[i + 1] below in range.
  if (t.size() != 6 && t.size() != 8) return false;
  std::uint8_t v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < t.size(); i += 2) {
    const int hi = hex_digit(t[i]), lo = hex_digit(t[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make one byte: "8f" gives 8 * 16 + 15 = 143.
    v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  // Written only after every digit has parsed, so a failed call leaves out untouched.
  out = Color{v[0], v[1], v[2], v[3]};
  return true;
}

Color Color::hex(std::string_view text, Color fallback) {
  Color c;
  if (try_hex(text, c)) return c;
  log::warn_once("color:" + std::string(text), "not a colour: \"{}\"", text);
  return fallback;
}

Color Color::alpha(double k) const {
  if (!(k > 0.0)) k = 0.0;  // also catches NaN
  k = std::min(k, 1.0);
  // a * k lies in [0, 255]: round_px rounds as lround does, inline.
  return Color{r, g, b, static_cast<std::uint8_t>(round_px(a * k))};
}

std::string Color::to_hex() const {
  if (a == 255) return fmt::format("#{:02x}{:02x}{:02x}", r, g, b);
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", r, g, b, a);
}

}  // namespace zint

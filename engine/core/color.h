#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zint {

// A straight (not premultiplied) RGBA8 colour, as written in code and data.
struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;

  constexpr Color() = default;
  constexpr Color(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}

  // "#rrggbb" or "#rrggbbaa" (the hash is optional). Anything else gives `fallback`
  // and one log line per distinct bad text.
  static Color hex(std::string_view text, Color fallback = Color{255, 255, 255, 255});
  // Parse without logging; false when the text is not a colour.
  static bool try_hex(std::string_view text, Color& out);

  // The same colour with its alpha multiplied by `k` (0..1, clamped).
  Color alpha(double k) const;
  std::string to_hex() const;  // "#rrggbb", plus "aa" when not opaque
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace zint

#pragma once
#include <cmath>

namespace zint {

// World and view positions. Doubles everywhere so every platform agrees.
struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vec2& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr Vec2& operator/=(double s) {
    x /= s;
    y /= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;

  double length() const { return std::sqrt(x * x + y * y); }
  constexpr double length_squared() const { return x * x + y * y; }
  constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
  constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
  double distance_to(Vec2 o) const { return (*this - o).length(); }
  constexpr double distance_squared_to(Vec2 o) const { return (*this - o).length_squared(); }
  double angle() const { return std::atan2(y, x); }
  Vec2 normalized() const {
    const double l = length();
    return l > 0.0 ? Vec2{x / l, y / l} : Vec2{};
  }
  Vec2 rotated(double a) const {
    const double c = std::cos(a), s = std::sin(a);
    return {x * c - y * s, x * s + y * c};
  }
  Vec2 floor() const { return {std::floor(x), std::floor(y)}; }
  static Vec2 from_angle(double a) { return {std::cos(a), std::sin(a)}; }
};

constexpr Vec2 operator*(double s, Vec2 v) { return v * s; }

// Whole-pixel rounding used by all drawing: nearest, halves away from zero.
// Done inline for every value a view can hold (the library call was a
// twentieth of a heavy frame): truncation and the fraction it leaves are both
// exact there, so the result is lround's to the bit. The rest (and NaN) still
// goes through lround.
inline int round_px(double v) {
  if (v > -1073741824.0 && v < 1073741824.0) {
    const int i = static_cast<int>(v);
    const double f = v - i;
    return i + (f >= 0.5) - (f <= -0.5);
  }
  return static_cast<int>(std::lround(v));
}

}  // namespace zint

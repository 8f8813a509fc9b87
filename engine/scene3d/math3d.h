#pragma once
#include <cmath>

namespace zint::scene3d {

// Right-handed, y up. Doubles, as the 2D side uses.
struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;

  constexpr Vec3() = default;
  constexpr Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  constexpr double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double length() const { return std::sqrt(dot(*this)); }
  Vec3 normalized() const {
    const double l = length();
    return l > 0.0 ? *this / l : Vec3{};
  }
};

constexpr Vec3 operator*(double s, Vec3 v) { return v * s; }

// A 3 x 3 matrix, rows first: m[row][col]. Acts on column vectors.
struct Mat3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  constexpr Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  constexpr Mat3 operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
  }
  constexpr Vec3 column(int j) const { return {m[0][j], m[1][j], m[2][j]}; }
  constexpr double determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }
  // The transpose of the inverse: what carries normals when the matrix
  // scales unevenly. A singular matrix (a scale of 0) gives the identity.
  Mat3 normal_matrix() const;

  static Mat3 scale(Vec3 s) {
    Mat3 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
  }
  static Mat3 rotation_x(double a);
  static Mat3 rotation_y(double a);
  static Mat3 rotation_z(double a);
  // Euler angles (x pitch, y yaw, z roll), radians, in the one order every
  // node uses: R = Ry · Rx · Rz, so a point is rolled about z first, then
  // pitched about x, then turned about y.
  static Mat3 euler(Vec3 r) { return rotation_y(r.y) * rotation_x(r.x) * rotation_z(r.z); }
};

// An affine transform: basis then origin (p' = basis · p + origin).
struct Transform3 {
  Mat3 basis;
  Vec3 origin;

  constexpr Vec3 point(Vec3 p) const { return basis * p + origin; }
  constexpr Vec3 direction(Vec3 d) const { return basis * d; }
  constexpr Transform3 operator*(const Transform3& o) const { return {basis * o.basis, basis * o.origin + origin}; }

  // T · R · S: scaled first, then rotated (`Mat3::euler`), then moved.
  static Transform3 trs(Vec3 position, Vec3 rotation, Vec3 scale) {
    return {Mat3::euler(rotation) * Mat3::scale(scale), position};
  }
};

}  // namespace zint::scene3d

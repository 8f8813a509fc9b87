/*
 * Supplies the Mat3 parts that are not inline: the matrix that carries normals, and the three axis
 * rotations Mat3::euler multiplies together. Each rotation starts from the identity a default Mat3
 * holds and overwrites just the four entries of the plane it turns.
 */
#include "engine/scene3d/math3d.h"

namespace zint::scene3d {

Mat3 Mat3::normal_matrix() const {
  const double det = determinant();
  // Written as a negated comparison so that a NaN determinant also gives the identity.
  if (!(std::fabs(det) > 1e-300)) return Mat3{};
  // Cofactor matrix / det is the inverse transposed.
  Mat3 r;
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r.m[0][1] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det;
  r.m[0][2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r.m[1][0] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) / det;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r.m[1][2] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) / det;
  r.m[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r.m[2][1] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) / det;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return r;
}

Mat3 Mat3::rotation_x(double a) {
  const double c = std::cos(a), s = std::sin(a);
  Mat3 r;
  r.m[1][1] = c;
  r.m[1][2] = -s;
  r.m[2][1] = s;
  r.m[2][2] = c;
  return r;
}

Mat3 Mat3::rotation_y(double a) {
  // A positive angle turns +z toward +x: at a = pi/2, (0, 0, 1) maps to (1, 0, 0).
  const double c = std::cos(a), s = std::sin(a);
  Mat3 r;
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

Mat3 Mat3::rotation_z(double a) {
  const double c = std::cos(a), s = std::sin(a);
  Mat3 r;
  r.m[0][0] = c;
  r.m[0][1] = -s;
  r.m[1][0] = s;
  r.m[1][1] = c;
  return r;
}

}  // namespace zint::scene3d

/*
 * Builds indexed meshes, either from formulas (sphere, box, cylinder, torus) or from loose
 * triangles and segments collected in a MeshBuilder. Vertices go in through add_vertex, which
 * keeps positions and normals the same length and returns the index that the triangle and line
 * lists store. Triangles are wound clockwise seen from outside, which face_normal and the
 * renderer's facing test both depend on. Positions repeat along seams and hard edges, so that each
 * copy can have its own normal.
 */
#include "engine/scene3d/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace zint::scene3d {

namespace {

constexpr double PI = std::numbers::pi;

// The normal may have any length; one of length zero is stored as zero.
std::uint32_t add_vertex(Mesh& m, Vec3 p, Vec3 n) {
  m.positions.push_back(p);
  m.normals.push_back(n.normalized());
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

void add_tri(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

// The front normal of a clockwise triangle, not normalised (its length is
// twice the area).
Vec3 face_normal(Vec3 a, Vec3 b, Vec3 c) { return (c - a).cross(b - a); }

}  // namespace

Mesh make_sphere(double radius, double height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  const double hy = height / 2.0;
  Mesh m;
  // The last column repeats column 0 and each pole is a whole row, so 8 segments and 4 rings give
  // 5 x 9 = 45 points.
  const std::size_t n = static_cast<std::size_t>(rings + 1) * static_cast<std::size_t>(segments + 1);
  m.positions.reserve(n);
  m.normals.reserve(n);
  for (int iy = 0; iy <= rings; ++iy) {
    const double th = PI * iy / rings;
    for (int ix = 0; ix <= segments; ++ix) {
      const double ph = 2.0 * PI * ix / segments;
      const Vec3 u{std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)};
      // The gradient of the ellipsoid is the normal: (x / r^2, y / hy^2, z / r^2).
      const Vec3 p{u.x * radius, u.y * hy, u.z * radius};
      // Since p is u times the sizes, x / r^2 comes down to u.x / r. That division needs sizes
      // above 0; otherwise the unit direction stands in.
      const Vec3 nrm = (radius > 0 && hy > 0) ? Vec3{u.x / radius, u.y / hy, u.z / radius} : u;
      add_vertex(m, p, nrm);
    }
  }
  const auto at = [segments](int iy, int ix) { return static_cast<std::uint32_t>(iy * (segments + 1) + ix); };
  for (int iy = 0; iy < rings; ++iy)
    for (int ix = 0; ix < segments; ++ix) {
      // Each cell gives two triangles, except in the pole rows, where one of them would have no
      // area: 8 segments and 4 rings give 64 - 16 = 48.
      const auto a = at(iy, ix), b = at(iy, ix + 1), c = at(iy + 1, ix + 1), d = at(iy + 1, ix);
      if (iy > 0) add_tri(m, a, b, d);           // the top row's a and b are the pole
      if (iy < rings - 1) add_tri(m, b, c, d);   // the bottom row's c and d are the pole
    }
  return m;
}

Mesh make_box(Vec3 size) {
  const Vec3 h = size * 0.5;
  Mesh m;
  // Each face: its outward normal and two tangents with u x v = normal.
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const auto& f : faces) {
    const Vec3 n = f[0], u = f[1], v = f[2];
    // n, u and v each lie on one axis, so the component-wise product with h picks that axis's half
    // size. For size (2, 4, 6) the +x face has c = (1, 0, 0), du = (0, 2, 0) and dv = (0, 0, 3).
    const Vec3 c = n * h, du = u * h, dv = v * h;
    // Counter-clockwise seen from outside, so the triangles take them backwards.
    const auto p0 = add_vertex(m, c - du - dv, n);
    const auto p1 = add_vertex(m, c + du - dv, n);
    const auto p2 = add_vertex(m, c + du + dv, n);
    const auto p3 = add_vertex(m, c - du + dv, n);
    add_tri(m, p0, p2, p1);
    add_tri(m, p0, p3, p2);
  }
  return m;
}

Mesh make_cylinder(double top_radius, double bottom_radius, double height, int sides) {
  sides = std::max(sides, 3);
  const double hy = height / 2.0;
  const bool smooth = sides > 6;
  Mesh m;
  const auto ring = [](double r, double ph, double y) { return Vec3{r * std::sin(ph), y, r * std::cos(ph)}; };
  // The side's outward normal at angle ph, slanted when the radii differ.
  const auto slant = [&](double ph) {
    // Its length is left to add_vertex. With top 0, bottom 1 and height 2, ph = 0 gives (0, 1, 2),
    // at right angles to the slope (0, 2, -1) from the rim up to the tip.
    return Vec3{std::sin(ph) * height, bottom_radius - top_radius, std::cos(ph) * height};
  };
  if (smooth) {
    const std::uint32_t base = 0;
    for (int i = 0; i <= sides; ++i) {
      const double ph = 2.0 * PI * i / sides;
      add_vertex(m, ring(top_radius, ph, hy), slant(ph));
      add_vertex(m, ring(bottom_radius, ph, -hy), slant(ph));
    }
    for (int i = 0; i < sides; ++i) {
      // Vertices alternate top and bottom: a and d are this column's pair, b and c the next one's.
      // A radius of 0 puts two of them in one place, and the triangle holding both is left out.
      const std::uint32_t a = base + 2 * i, b = a + 2, c = a + 3, d = a + 1;
      if (top_radius > 0) add_tri(m, a, b, d);
      if (bottom_radius > 0) add_tri(m, b, c, d);
    }
  } else {
    for (int i = 0; i < sides; ++i) {
      const double p0 = 2.0 * PI * i / sides, p1 = 2.0 * PI * (i + 1) / sides;
      const Vec3 a = ring(top_radius, p0, hy), b = ring(top_radius, p1, hy);
      const Vec3 c = ring(bottom_radius, p1, -hy), d = ring(bottom_radius, p0, -hy);
      // A facet is flat, so one triangle's normal serves all four corners. With a bottom radius of
      // 0, c and d coincide and b, c, d has no normal, so a, b, d gives it.
      const Vec3 n = bottom_radius > 0 ? face_normal(b, c, d) : face_normal(a, b, d);
      const auto ia = add_vertex(m, a, n), ib = add_vertex(m, b, n);
      const auto ic = add_vertex(m, c, n), id = add_vertex(m, d, n);
      if (top_radius > 0) add_tri(m, ia, ib, id);
      if (bottom_radius > 0) add_tri(m, ib, ic, id);
    }
  }
  // Caps: fans around their centre, flat.
  const auto cap = [&](double r, double y, bool top) {
    if (!(r > 0)) return;
    const Vec3 n{0, top ? 1.0 : -1.0, 0};
    const auto centre = add_vertex(m, {0, y, 0}, n);
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    // The rim needs vertices of its own because the side's normals differ at the same positions.
    // It has sides + 1 of them, so p + 1 is valid for the last slice too.
    for (int i = 0; i <= sides; ++i) add_vertex(m, ring(r, 2.0 * PI * i / sides, y), n);
    for (int i = 0; i < sides; ++i) {
      const std::uint32_t p = first + static_cast<std::uint32_t>(i);
      if (top)
        add_tri(m, centre, p + 1, p);
      else
        add_tri(m, centre, p, p + 1);
    }
  };
  cap(top_radius, hy, true);
  cap(bottom_radius, -hy, false);
  return m;
}

Mesh make_torus(double inner_radius, double outer_radius, int rings, int ring_segments) {
  rings = std::max(rings, 3);
  ring_segments = std::max(ring_segments, 3);
  const double major = (inner_radius + outer_radius) / 2.0;
  const double minor = (outer_radius - inner_radius) / 2.0;
  Mesh m;
  for (int i = 0; i <= rings; ++i) {
    const double ph = 2.0 * PI * i / rings;
    const Vec3 e{std::sin(ph), 0, std::cos(ph)};
    for (int j = 0; j <= ring_segments; ++j) {
      const double ps = 2.0 * PI * j / ring_segments;
      // n is both the offset from the tube's centre circle and the normal. With inner 1 and outer
      // 3, major is 2 and minor 1, so ps = 0 reaches radius 3 and ps = pi radius 1.
      const Vec3 n = e * std::cos(ps) + Vec3{0, std::sin(ps), 0};
      add_vertex(m, e * major + n * minor, n);
    }
  }
  const auto at = [ring_segments](int i, int j) { return static_cast<std::uint32_t>(i * (ring_segments + 1) + j); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < ring_segments; ++j) {
      const auto a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      add_tri(m, a, c, b);
      add_tri(m, a, d, c);
    }
  return m;
}

void MeshBuilder::add_triangle(Vec3 a, Vec3 b, Vec3 c, Color color) {
  _tris.insert(_tris.end(), {Corner{a, color}, Corner{b, color}, Corner{c, color}});
}

void MeshBuilder::add_line(Vec3 a, Vec3 b, Color color) {
  _lines.insert(_lines.end(), {Corner{a, color}, Corner{b, color}});
}

// Every corner becomes its own vertex, even when smooth: equal positions are merged only to sum
// normals, so neighbours can keep different colours. Each add_vertex is paired with one push to
// colors, which keeps the arrays parallel.
Mesh MeshBuilder::build(bool smooth) const {
  Mesh m;
  const std::size_t nv = _tris.size() + _lines.size();
  m.positions.reserve(nv);
  m.normals.reserve(nv);
  m.colors.reserve(nv);
  std::vector<Vec3> face(_tris.size() / 3);
  // Left unnormalised, since the length is what weights each face by its area in the sums.
  for (std::size_t t = 0; t < face.size(); ++t)
    face[t] = face_normal(_tris[3 * t].p, _tris[3 * t + 1].p, _tris[3 * t + 2].p);

  // Smooth: corners at the same place (to a nanometre of the unit) share the
  // sum of their faces' normals, so a sphere's seam and poles shade as one.
  struct Key {
    long long x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
  };
  // Rounding hides floating-point noise: 0.1 + 0.2 and 0.3 both give 300000000 and so meet in one
  // entry.
  const auto key = [](Vec3 p) {
    return Key{std::llround(p.x * 1e9), std::llround(p.y * 1e9), std::llround(p.z * 1e9)};
  };
  std::unordered_map<Key, Vec3, KeyHash> sums;
  if (smooth) {
    sums.reserve(_tris.size());
    // This pass has to finish before any vertex is emitted, or early corners would get a partial
    // sum.
    for (std::size_t i = 0; i < _tris.size(); ++i) sums[key(_tris[i].p)] += face[i / 3];
  }
  for (std::size_t i = 0; i < _tris.size(); ++i) {
    const Vec3 n = smooth ? sums[key(_tris[i].p)] : face[i / 3];
    // A corner whose faces cancel out (or a degenerate triangle) keeps its face's.
    const Vec3 use = n.length() > 0 ? n : face[i / 3];
    m.triangles.push_back(add_vertex(m, _tris[i].p, use));
    m.colors.push_back(_tris[i].c);
  }
  for (const Corner& c : _lines) {
    // Lines are drawn without light; the normal is there to keep one per position.
    m.lines.push_back(add_vertex(m, c.p, {0, 1, 0}));
    m.colors.push_back(c.c);
  }
  return m;
}

}  // namespace zint::scene3d

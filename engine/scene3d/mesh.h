#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene3d/math3d.h"

namespace zint::scene3d {

// A colour as three reals in sRGB, 0..1 (albedo and emission, which may
// change every frame).
struct Rgb {
  double r = 0.0, g = 0.0, b = 0.0;
  static Rgb from(Color c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }
  // "rrggbb" with or without the hash; bad text gives white (and a log line).
  static Rgb hex(std::string_view text) { return from(Color::hex(text)); }
  constexpr bool operator==(const Rgb&) const = default;
};

// How a surface is shaded. Colours are sRGB; the renderer lights in linear.
struct Material {
  Rgb albedo{1.0, 1.0, 1.0};
  // The mesh's vertex colours (sRGB) multiply the albedo.
  bool use_vertex_colors = false;
  double roughness = 1.0;
  Rgb emission{0.0, 0.0, 0.0};
  // Shown at its colour, untouched by light (lines always are).
  bool unlit = false;
};

// Vertex arrays. Triangles are wound clockwise seen from their front (the
// outside of a closed mesh): the front normal of a, b, c is (c - a) x (b - a).
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;           // unit length, one per position
  std::vector<Color> colors;           // sRGB per vertex; empty when none
  std::vector<std::uint32_t> triangles;  // three indices per triangle
  std::vector<std::uint32_t> lines;      // two indices per segment

  std::size_t vertex_count() const { return positions.size(); }
  std::size_t triangle_count() const { return triangles.size() / 3; }
  std::size_t line_count() const { return lines.size() / 2; }
};

// Generators. Counts below their minimum are raised to it (3 segments,
// 2 rings, 3 sides, 3 torus rings and ring segments); sizes are taken as given.

// A sphere (an ellipsoid when height != 2 radius) centred on the origin, poles
// on y. A grid of (rings + 1) x (segments + 1) points, 2 x segments x (rings - 1)
// triangles; smooth normals.
Mesh make_sphere(double radius, double height, int segments, int rings);
// A box centred on the origin; flat normals, 24 vertices, 12 triangles.
Mesh make_box(Vec3 size);
// A cylinder on y, centred, capped where its radius is above 0 (top radius 0
// makes a cone). Sides are smooth above 6 sides and flat (facets) otherwise.
Mesh make_cylinder(double top_radius, double bottom_radius, double height, int sides);
// A torus lying in the xz plane around y: the tube's centre circle has radius
// (inner + outer) / 2 and the tube (outer - inner) / 2. `rings` slices go
// around y, `ring_segments` around the tube. Smooth normals.
Mesh make_torus(double inner_radius, double outer_radius, int rings, int ring_segments);

// Coloured triangles and line segments, built into one mesh with generated
// normals: smooth (faces sharing a position average their normals, weighted by
// area) or flat (each triangle its own).
class MeshBuilder {
 public:
  // Clockwise seen from the front.
  void add_triangle(Vec3 a, Vec3 b, Vec3 c, Color color);
  void add_line(Vec3 a, Vec3 b, Color color);
  Mesh build(bool smooth = true) const;

 private:
  struct Corner {
    Vec3 p;
    Color c;
  };
  std::vector<Corner> _tris;   // three per triangle
  std::vector<Corner> _lines;  // two per segment
};

}  // namespace zint::scene3d

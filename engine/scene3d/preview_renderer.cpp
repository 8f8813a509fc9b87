/*
 * Draws a Node3D tree into an Image on the CPU, with a camera without perspective and one
 * directional light. render_preview walks the visible mesh instances and hands each, with its
 * world transform, to a Raster, which projects the vertices, fills triangles and lines against a
 * depth buffer and notes which part owns each pixel. The outline needs those owners and depths
 * complete, so it waits for take(), which then moves the picture out and ends the Raster's use.
 * fit_camera goes through the same walk to frame what would be drawn.
 */
#include "engine/scene3d/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zint::scene3d {

double srgb_to_linear(double c) {
  c = std::clamp(c, 0.0, 1.0);
  // The sRGB curve: a straight piece near black, a power above it. An sRGB value of 0.5 gives
  // about 0.214 linear, which linear_to_srgb takes back to 0.5.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double linear_to_srgb(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

namespace {

struct Basis {
  Vec3 right, up, back;  // back points toward the viewer
};

Basis view_basis(const Camera& cam) {
  Vec3 back = cam.toward_eye.normalized();
  if (back.length() == 0) back = {0, 0, 1};
  Vec3 right = cam.up.cross(back).normalized();
  // The cross product is zero when up is parallel to the view direction. Looking straight down
  // with up along y, right becomes x and the picture's up becomes -z.
  if (right.length() == 0) right = Vec3{1, 0, 0};
  return {right, back.cross(right), back};
}

void visit_meshes(const Node3D& n, const Transform3& parent, bool parent_visible, auto&& fn) {
  const bool vis = parent_visible && n.visible;
  if (!vis) return;
  const Transform3 w = parent * n.local_transform();
  // An instance lacking a mesh or a material is passed over, but its children are still visited.
  if (const auto* mi = dynamic_cast<const MeshInstance3D*>(&n); mi && mi->mesh && mi->material) fn(*mi, w);
  for (const auto& c : n.children()) visit_meshes(*c, w, vis, fn);
}

// The tree's own root transform counts: a body moved in the scene draws moved.
void each_mesh(const Node3D& root, auto&& fn) {
  // Covers only what lies above root; visit_meshes applies root's own transform and visibility, so
  // including them here would count them twice.
  const Transform3 above = root.parent() ? root.parent()->world_transform() : Transform3{};
  visit_meshes(root, above, root.parent() ? root.parent()->visible_in_tree() : true, fn);
}

Vec3 lin(Rgb c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }
Vec3 lin(Color c) { return lin(Rgb::from(c)); }

std::uint8_t to_byte(double linear) {
  // linear_to_srgb clamps first, so light summed above 1 ends at 255 and cannot wrap round.
  return static_cast<std::uint8_t>(std::lround(linear_to_srgb(linear) * 255.0));
}

struct ScreenVertex {
  double x, y, depth;
  Vec3 normal;  // world, unit
  Vec3 color;   // linear albedo at the vertex
};

// Edge function: positive on the inside of a triangle that is clockwise on
// screen (y down).
double edge(const ScreenVertex& a, const ScreenVertex& b, double px, double py) {
  // The value is twice the signed area of a, b and the point: a (0, 0), b (4, 0) and the point (0,
  // 4) give 4 * 4 - 0 = 16.
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}
// Top-left fill rule for that orientation: a pixel centre exactly on an edge
// belongs to the triangle only on a top or a left edge, so triangles sharing
// an edge cover each pixel once.
bool top_left(const ScreenVertex& a, const ScreenVertex& b) {
  // Going clockwise with y down, a top edge runs rightwards and a left edge runs upwards.
  return (a.y == b.y && b.x > a.x) || b.y < a.y;
}

class Raster {
 public:
  Raster(const PreviewOptions& o)
      : _o(o),
        _w(std::clamp(o.width, 1, Image::MAX_SIDE)),
        _h(std::clamp(o.height, 1, Image::MAX_SIDE)),
        _basis(view_basis(o.camera)),
        _img(_w, _h),
        _z(static_cast<std::size_t>(_w) * static_cast<std::size_t>(_h), std::numeric_limits<double>::infinity()),
        _owner(_z.size(), NONE) {
    const double vh = o.camera.view_height > 0 ? o.camera.view_height : 1.0;
    // Pixels per world unit, the same on both axes: 200 pixels showing 4 units give 50. The width
    // only decides how much is seen sideways.
    _ppu = _h / vh;
    const Vec3 l = o.light.toward_light.normalized();
    // toward_light is taken as amounts of the camera's right, up and back, so the light turns with
    // the view.
    _light = (_basis.right * l.x + _basis.up * l.y + _basis.back * l.z).normalized();
    _ambient = {o.light.ambient.r, o.light.ambient.g, o.light.ambient.b};
  }

  void mesh(const MeshInstance3D& mi, const Transform3& w) {
    ++_part;
    const Mesh& m = *mi.mesh;
    const Material& mat = *mi.material;
    const Mat3 nm = w.basis.normal_matrix();
    // Scaling one axis by -1 reverses the winding on screen. Two corners are swapped below to
    // restore it, or triangle() would drop the faces that point at the viewer.
    const bool mirrored = w.basis.determinant() < 0;
    const Vec3 albedo = lin(mat.albedo);
    _emission = lin(mat.emission);
    _unlit = mat.unlit;
    _v.resize(m.positions.size());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      const Vec3 p = w.point(m.positions[i]) - _o.camera.center;
      ScreenVertex& s = _v[i];
      s.x = _w / 2.0 + p.dot(_basis.right) * _ppu;
      // Screen y grows downward, hence the minus: at 50 pixels per unit and a height of 200, a
      // point 1 unit above the centre lands on y = 50. Depth grows away from the viewer, so
      // smaller is nearer.
      s.y = _h / 2.0 - p.dot(_basis.up) * _ppu;
      s.depth = -p.dot(_basis.back);
      s.normal = i < m.normals.size() ? (nm * m.normals[i]).normalized() : Vec3{};
      s.color = albedo;
      if (mat.use_vertex_colors && i < m.colors.size()) s.color = albedo * lin(m.colors[i]);
    }
    const std::size_t n = m.positions.size();
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
      const auto i0 = m.triangles[t], i1 = m.triangles[t + 1], i2 = m.triangles[t + 2];
      // An index past the vertices drops this triangle alone and keeps the reads of _v in range.
      if (i0 >= n || i1 >= n || i2 >= n) continue;
      if (mirrored)
        triangle(_v[i0], _v[i2], _v[i1]);
      else
        triangle(_v[i0], _v[i1], _v[i2]);
    }
    for (std::size_t l = 0; l + 1 < m.lines.size(); l += 2) {
      const auto a = m.lines[l], b = m.lines[l + 1];
      if (a < n && b < n) line(_v[a], _v[b]);
    }
  }

  Image take() {
    if (_o.outline_width > 0) outline();
    return std::move(_img);
  }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(_w) + static_cast<std::size_t>(x);
  }

  void put(int x, int y, double depth, Vec3 c, int part) {
    const std::size_t i = index(x, y);
    // On equal depth the pixel keeps what was drawn first; a NaN depth is refused.
    if (!(depth < _z[i])) return;
    _z[i] = depth;
    _owner[i] = part;
    _img.at(x, y) = pack_px(to_byte(c.x), to_byte(c.y), to_byte(c.z), 255);
  }

  // After every part is drawn: see PreviewOptions::outline_width.
  void outline() {
    const int r = std::min(_o.outline_width, 64);
    const double gap = std::max(_o.outline_depth, 0.0);
    const auto byte = [](double c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    const Rgb& c = _o.outline_color;
    const std::uint32_t ink = pack_px(byte(c.r), byte(c.g), byte(c.b), 255);
    std::vector<char> edge(_owner.size(), 0);
    for (int y = 0; y < _h; ++y)
      for (int x = 0; x < _w; ++x) {
        const std::size_t i = index(x, y);
        if (_owner[i] <= 0) continue;  // background or a line
        bool hit = false;
        for (int dy = -r; dy <= r && !hit; ++dy)
          for (int dx = -r; dx <= r && !hit; ++dx) {
            // Keeps the neighbourhood round: with r = 2, (1, 1) is inside but (2, 1) is not, as 5
            // > 4.
            if (dx * dx + dy * dy > r * r || (dx == 0 && dy == 0)) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= _w || ny >= _h) {
              hit = true;  // the picture's border is background too
              continue;
            }
            const std::size_t j = index(nx, ny);
            if (_owner[j] == LINE) continue;
            // Between two parts the ink goes on the farther one. With a gap of 0.1, a pixel at
            // depth 5.0 beside another part at 4.8 is inked, as 4.8 < 4.9; seen from the other
            // side, 5.0 < 4.7 fails.
            hit = _owner[j] == NONE || (_owner[j] != _owner[i] && _z[j] < _z[i] - gap);
          }
        edge[i] = hit;
      }
    for (int y = 0; y < _h; ++y)
      for (int x = 0; x < _w; ++x)
        if (edge[index(x, y)]) _img.at(x, y) = ink;
  }

  // Far outside the picture (or not a number: a zero scale, a broken node):
  // nothing to draw, and no coordinate too large for an int.
  static bool drawable(const ScreenVertex& v) {
    constexpr double FAR = 1e7;
    return std::fabs(v.x) < FAR && std::fabs(v.y) < FAR && std::isfinite(v.depth);
  }

  void triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    if (!drawable(a) || !drawable(b) || !drawable(c)) return;
    const double area = edge(a, b, c.x, c.y);
    if (!(area > 0)) return;  // facing away, or degenerate
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(_w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(_h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const bool tl0 = top_left(b, c), tl1 = top_left(c, a), tl2 = top_left(a, b);
    for (int y = y0; y <= y1; ++y) {
      const double py = y + 0.5;
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5;
        // Each value belongs to the corner opposite its edge, and the three add up to area. For
        // corners (0, 0), (4, 0), (0, 4) and pixel (1, 1), whose centre is (1.5, 1.5), they are 4,
        // 6 and 6 of 16, so the weights are 0.25, 0.375 and 0.375.
        const double w0 = edge(b, c, px, py), w1 = edge(c, a, px, py), w2 = edge(a, b, px, py);
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
        const double l0 = w0 / area, l1 = w1 / area, l2 = w2 / area;
        // Plain weights are exact for depth because the projection has no perspective.
        const double depth = a.depth * l0 + b.depth * l1 + c.depth * l2;
        const Vec3 albedo = a.color * l0 + b.color * l1 + c.color * l2;
        // An unlit surface shows its albedo alone; emission is left out as well.
        if (_unlit) {
          put(x, y, depth, albedo, _part);
          continue;
        }
        // A blend of unit normals is shorter than 1, which would darken the middle of a triangle
        // if it were not normalised again.
        const Vec3 nrm = (a.normal * l0 + b.normal * l1 + c.normal * l2).normalized();
        const double k = std::max(0.0, nrm.dot(_light)) * _o.light.diffuse;
        put(x, y, depth, albedo * (_ambient + Vec3{k, k, k}) + _emission, _part);
      }
    }
  }

  // Lines are unlit: their colour as it is, a square pen of line_width pixels.
  void line(const ScreenVertex& a, const ScreenVertex& b) {
    if (!drawable(a) || !drawable(b)) return;
    // One step per pixel along the longer axis leaves no gaps in the line.
    const double steps = std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
    if (!(steps < 4.0 * Image::MAX_SIDE)) return;  // far outside the picture
    const int pen = std::max(1, static_cast<int>(std::lround(_o.line_width)));
    const int n = static_cast<int>(steps);
    for (int s = 0; s <= n; ++s) {
      // When both ends fall on the same point n is 0; t is then 0, without dividing, and a single
      // dot of the pen is drawn.
      const double t = n > 0 ? static_cast<double>(s) / n : 0.0;
      const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
      const double depth = a.depth + (b.depth - a.depth) * t;
      const Vec3 c = a.color * (1 - t) + b.color * t;
      // Centres the pen on the line: a pen of 3 at x = 10.4 starts at floor(9.4) = 9 and covers 9
      // to 11.
      const int cx = static_cast<int>(std::floor(x - (pen - 1) / 2.0));
      const int cy = static_cast<int>(std::floor(y - (pen - 1) / 2.0));
      for (int dy = 0; dy < pen; ++dy)
        for (int dx = 0; dx < pen; ++dx) {
          const int px = cx + dx, py = cy + dy;
          if (px >= 0 && py >= 0 && px < _w && py < _h) put(px, py, depth, c, LINE);
        }
    }
  }

  // Held by reference, so the options must outlive the Raster.
  const PreviewOptions& _o;
  // Members are initialised in declaration order: _img and _z take their size from _w and _h, and
  // _owner from _z, so this order has to stay.
  int _w, _h;
  Basis _basis;
  Image _img;
  // Which part drew each pixel: NONE, LINE or the mesh's number from 1.
  static constexpr int NONE = 0, LINE = -1;
  std::vector<double> _z;
  std::vector<int> _owner;
  int _part = 0;
  std::vector<ScreenVertex> _v;
  double _ppu = 1.0;
  Vec3 _light;
  Vec3 _ambient;
  Vec3 _emission;
  bool _unlit = false;
};

}  // namespace

Camera fit_camera(const Node3D& root, Vec3 toward_eye, int width, int height, double margin) {
  Camera cam;
  cam.toward_eye = toward_eye;
  const Basis b = view_basis(cam);
  double lo_r = std::numeric_limits<double>::infinity(), hi_r = -lo_r, lo_u = lo_r, hi_u = -lo_r;
  each_mesh(root, [&](const MeshInstance3D& mi, const Transform3& w) {
    for (const Vec3& p : mi.mesh->positions) {
      const Vec3 q = w.point(p);
      lo_r = std::min(lo_r, q.dot(b.right));
      hi_r = std::max(hi_r, q.dot(b.right));
      lo_u = std::min(lo_u, q.dot(b.up));
      hi_u = std::max(hi_u, q.dot(b.up));
    }
  });
  // With no vertices the extents keep their inverted start values, and the camera keeps its
  // defaults apart from toward_eye.
  if (!(hi_r >= lo_r)) return cam;  // nothing to see
  // No part along back is needed: without perspective, moving the centre along the view shifts
  // every depth alike.
  cam.center = b.right * ((lo_r + hi_r) / 2) + b.up * ((lo_u + hi_u) / 2);
  const double aspect = static_cast<double>(std::max(height, 1)) / std::max(width, 1);
  // The width is turned into the height it calls for: 6 units across in a 300 x 200 picture need 6
  // * 200 / 300 = 4. The small floor keeps a single point from giving a height of 0.
  const double span = std::max({hi_u - lo_u, (hi_r - lo_r) * aspect, 1e-6});
  // margin is the share left free on each side: 0.1 turns a span of 4 into 4 / 0.8 = 5, with 0.5
  // above and below.
  cam.view_height = span / std::max(0.05, 1.0 - 2.0 * std::clamp(margin, 0.0, 0.45));
  return cam;
}

Image render_preview(const Node3D& root, const PreviewOptions& options) {
  Raster r(options);
  // Each instance gets its own part number, so two nodes sharing one mesh can still be outlined
  // against each other.
  each_mesh(root, [&](const MeshInstance3D& mi, const Transform3& w) { r.mesh(mi, w); });
  return r.take();
}

}  // namespace zint::scene3d

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

#include "engine/scene3d/mesh.h"
#include "engine/scene3d/node3d.h"
#include "engine/scene3d/preview_renderer.h"

namespace zint::scene3d {
namespace {

constexpr double PI = std::numbers::pi;

void expect_near(Vec3 a, Vec3 b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// ---- generators

struct GenCase {
  const char* name;
  Mesh mesh;
  std::size_t vertices, triangles;
  // The point a face's outward normal points away from, for a face centred at c.
  Vec3 (*inside)(Vec3 c);
};

Vec3 origin(Vec3) { return {}; }
// The torus's tube centre nearest to c (major radius 1 in these cases).
Vec3 tube_centre(Vec3 c) { return Vec3{c.x, 0, c.z}.normalized(); }

std::vector<GenCase> gen_cases() {
  std::vector<GenCase> v;
  v.push_back({"sphere 10x8", make_sphere(0.5, 1.0, 10, 8), 11 * 9, 2 * 10 * 7, origin});
  v.push_back({"flat ellipsoid 6x3", make_sphere(1.0, 0.5, 6, 3), 7 * 4, 2 * 6 * 2, origin});
  v.push_back({"box", make_box({1, 2, 3}), 24, 12, origin});
  // 12 smooth sides: 2 rings of 13, two capped fans of 1 + 13.
  v.push_back({"cylinder 12", make_cylinder(0.2, 0.3, 0.6, 12), 26 + 28, 24 + 24, origin});
  // The ears' four-sided cone: 4 flat faces of 4 corners, one cap of 1 + 5.
  v.push_back({"cone 4", make_cylinder(0.0, 0.32, 0.6, 4), 16 + 6, 4 + 4, origin});
  v.push_back({"upturned cone 12", make_cylinder(0.4, 0.0, 1.0, 12), 26 + 14, 12 + 12, origin});
  v.push_back({"torus 32x6", make_torus(0.93, 1.07, 32, 6), 33 * 7, 2 * 32 * 6, tube_centre});
  return v;
}

TEST(Generators, CountsUnitNormalsClosedAndWoundOutward) {
  for (const GenCase& c : gen_cases()) {
    SCOPED_TRACE(c.name);
    const Mesh& m = c.mesh;
    EXPECT_EQ(m.vertex_count(), c.vertices);
    EXPECT_EQ(m.triangle_count(), c.triangles);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    for (const Vec3& n : m.normals) EXPECT_NEAR(n.length(), 1.0, 1e-12);

    // Welded by position, every directed edge appears once and its reverse
    // once: the mesh is closed and its triangles agree on their winding.
    std::map<std::tuple<long long, long long, long long>, int> ids;
    const auto id = [&](Vec3 p) {
      const auto k = std::make_tuple(std::llround(p.x * 1e7), std::llround(p.y * 1e7), std::llround(p.z * 1e7));
      return ids.emplace(k, static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
      const Vec3 a = m.positions[m.triangles[t]], b = m.positions[m.triangles[t + 1]],
                 d = m.positions[m.triangles[t + 2]];
      const int ia = id(a), ib = id(b), id_ = id(d);
      ASSERT_TRUE(ia != ib && ib != id_ && ia != id_) << "degenerate triangle " << t / 3;
      ++edges[{ia, ib}];
      ++edges[{ib, id_}];
      ++edges[{id_, ia}];
      // Clockwise from outside: (c - a) x (b - a) points away from the inside,
      // and the vertex normals lean the same way.
      const Vec3 fn = (d - a).cross(b - a);
      const Vec3 centroid = (a + b + d) / 3.0;
      EXPECT_GT(fn.dot(centroid - c.inside(centroid)), 0) << "triangle " << t / 3 << " faces inward";
      for (int k = 0; k < 3; ++k) EXPECT_GT(m.normals[m.triangles[t + k]].dot(fn), 0);
    }
    for (const auto& [e, n] : edges) {
      EXPECT_EQ(n, 1) << "edge used twice the same way";
      EXPECT_EQ(edges.count({e.second, e.first}), 1u) << "open edge";
    }
  }
}

TEST(Generators, PointsLieOnTheirSurfaces) {
  const Mesh s = make_sphere(0.5, 1.0, 10, 8);
  for (const Vec3& p : s.positions) EXPECT_NEAR(p.length(), 0.5, 1e-12);
  const Mesh e = make_sphere(1.0, 0.5, 6, 3);
  for (const Vec3& p : e.positions) EXPECT_NEAR(p.x * p.x + p.y * p.y / 0.0625 + p.z * p.z, 1.0, 1e-12);
  const Mesh t = make_torus(0.9, 1.1, 12, 5);
  for (const Vec3& p : t.positions) EXPECT_NEAR((p - tube_centre(p)).length(), 0.1, 1e-12);
  const Mesh b = make_box({1, 2, 3});
  for (const Vec3& p : b.positions) {
    EXPECT_DOUBLE_EQ(std::fabs(p.x), 0.5);
    EXPECT_DOUBLE_EQ(std::fabs(p.y), 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(p.z), 1.5);
  }
  // The cone's point is up and its base down, both on the axis's ends.
  const Mesh c = make_cylinder(0.0, 0.32, 0.6, 4);
  double top = -1, bottom = 1;
  for (const Vec3& p : c.positions) {
    top = std::max(top, p.y);
    bottom = std::min(bottom, p.y);
    if (p.y > 0.29) {
      EXPECT_NEAR(std::hypot(p.x, p.z), 0.0, 1e-12);
    }
  }
  EXPECT_DOUBLE_EQ(top, 0.3);
  EXPECT_DOUBLE_EQ(bottom, -0.3);
}

TEST(MeshBuilder, SmoothNormalsAverageSharedCornersFlatOnesDoNot) {
  // An octahedron: smooth normals at its corners point straight out.
  const Vec3 px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};
  MeshBuilder mb;
  const Color red{255, 0, 0};
  const Vec3 ring[4] = {pz, px, nz, nx};
  for (int i = 0; i < 4; ++i) {
    const Vec3 a = ring[i], b = ring[(i + 1) % 4];
    mb.add_triangle(py, b, a, red);  // clockwise from outside
    mb.add_triangle(ny, a, b, red);
  }
  mb.add_line({0, 0, 0}, {2, 0, 0}, Color{0, 0, 255});
  const Mesh smooth = mb.build(true);
  EXPECT_EQ(smooth.triangle_count(), 8u);
  EXPECT_EQ(smooth.line_count(), 1u);
  ASSERT_EQ(smooth.colors.size(), smooth.positions.size());
  EXPECT_EQ(smooth.colors.back(), (Color{0, 0, 255}));
  for (std::size_t i = 0; i < smooth.triangles.size(); ++i) {
    const auto v = smooth.triangles[i];
    expect_near(smooth.normals[v], smooth.positions[v], 1e-12);
    EXPECT_EQ(smooth.colors[v], red);
  }
  const Mesh flat = mb.build(false);
  const double k = 1.0 / std::sqrt(3.0);
  // The first face (top, between +z and +x) faces (1, 1, 1).
  for (int c = 0; c < 3; ++c) expect_near(flat.normals[flat.triangles[c]], {k, k, k}, 1e-12);
}

// ---- transforms

TEST(Transforms, EulerOrderIsYawOfPitchOfRoll) {
  struct Case {
    Vec3 rotation, point, expected;
  } cases[] = {
      {{PI / 2, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // pitch: y turns toward +z
      {{0, PI / 2, 0}, {0, 0, 1}, {1, 0, 0}},  // yaw: z turns toward +x
      {{0, 0, PI / 2}, {1, 0, 0}, {0, 1, 0}},  // roll: x turns toward +y
      // All three: rolled to -x, pitched (no change), turned to +z. Rolled,
      // turned, then pitched would give (0, -1, 0) instead.
      {{PI / 2, PI / 2, PI / 2}, {0, 1, 0}, {0, 0, 1}},
      {{PI / 2, PI / 2, PI / 2}, {0, 0, 1}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Node3D n;
    n.rotation = c.rotation;
    expect_near(n.local_transform().point(c.point), c.expected);
  }
}

TEST(Transforms, LocalIsTranslateRotateScaleAndParentsCompose) {
  Node3D n;
  n.position = {10, 0, 0};
  n.rotation = {0, 0, PI / 2};
  n.scale = {2, 1, 1};
  // Scaled first (2, 0, 0), then rolled (0, 2, 0), then moved.
  expect_near(n.local_transform().point({1, 0, 0}), {10, 2, 0});

  Node3D root;
  root.position = {0, 1, 0};
  root.scale = {1, 2, 1};
  Node3D* mid = root.add_child(std::make_unique<Node3D>("mid"));
  mid->position = {0, 1, 0};
  mid->rotation = {0, PI / 2, 0};
  Node3D* leaf = mid->add_child(std::make_unique<Node3D>("leaf"));
  leaf->position = {0, 0, 1};
  // The parent's uneven scale stretches the child's offset; the child's turn
  // carries its own child's offset from +z to +x.
  expect_near(mid->world_transform().origin, {0, 3, 0});
  expect_near(leaf->world_transform().origin, {1, 3, 0});
  EXPECT_EQ(root.find("leaf"), leaf);
}

TEST(Transforms, NormalsStayPerpendicularUnderUnevenScale) {
  const Mat3 m = Mat3::euler({0.3, -0.7, 1.1}) * Mat3::scale({1, 3, 0.5});
  const Vec3 n = Vec3{1, 1, 0}.normalized();  // of the plane spanned by:
  const Vec3 t1{1, -1, 0}, t2{0, 0, 1};
  const Vec3 nn = m.normal_matrix() * n;
  EXPECT_NEAR(nn.dot(m * t1), 0.0, 1e-12);
  EXPECT_NEAR(nn.dot(m * t2), 0.0, 1e-12);
  // A zero scale cannot be inverted: the normals pass through unchanged.
  const Mat3 flat = Mat3::scale({1, 0, 1}).normal_matrix();
  expect_near(flat * n, n);
}

// ---- the scene

struct Probe : Node3D {
  explicit Probe(std::string n, std::vector<std::string>* log) : Node3D(std::move(n)), log(log) {}
  void enter_scene() override {
    log->push_back("enter " + name);
    if (name == "parent") add_child(std::make_unique<Probe>("made", log));
  }
  void process(double dt) override { log->push_back(name + " " + std::to_string(static_cast<int>(dt * 10))); }
  std::vector<std::string>* log;
};

TEST(Scene3D, NodesJoinOnceParentsFirstAndStepInTreeOrder) {
  std::vector<std::string> log;
  auto parent = std::make_unique<Probe>("parent", &log);
  parent->add_child(std::make_unique<Probe>("child", &log));
  EXPECT_FALSE(parent->in_scene());
  Scene3D scene;
  Probe* p = scene.add(std::move(parent));
  EXPECT_TRUE(p->in_scene());
  scene.step(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter made", "enter child", "parent 5", "child 5",
                                           "made 5"}));
}

// ---- the rasteriser, on scenes where every pixel is defined

// One world unit per pixel, looking down -z at the origin: world (x, y) lands
// on pixel (x + w/2, h/2 - y).
PreviewOptions pixel_view(int w, int h) {
  PreviewOptions o;
  o.width = w;
  o.height = h;
  o.camera.center = {0, 0, 0};
  o.camera.toward_eye = {0, 0, 1};
  o.camera.view_height = h;
  o.light.toward_light = {0, 0, 1};
  o.light.ambient = {0, 0, 0};
  o.light.diffuse = 1.0;
  return o;
}

std::shared_ptr<Material> flat_material(Color c) {
  auto m = std::make_shared<Material>();
  m->albedo = Rgb::from(c);
  return m;
}

// Triangles given in pixel coordinates of an 8 x 8 view, at depth z.
MeshInstance3D* add_tris(Node3D& root, std::vector<std::array<double, 2>> corners, double z,
                         std::shared_ptr<Material> mat) {
  MeshBuilder mb;
  const auto w = [z](std::array<double, 2> p) { return Vec3{p[0] - 4, 4 - p[1], z}; };
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3)
    mb.add_triangle(w(corners[i]), w(corners[i + 1]), w(corners[i + 2]), Color{255, 255, 255});
  return root.add_child(std::make_unique<MeshInstance3D>("tris", std::make_shared<const Mesh>(mb.build(false)), mat));
}

std::set<std::pair<int, int>> covered(const Image& img) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (px_a(img.at(x, y))) s.insert({x, y});
  return s;
}

TEST(PreviewRenderer, OneTriangleCoversThePixelCentresInsideItByTheTopLeftRule) {
  Node3D root;
  // Legs of 4 px from the top-left corner: centres strictly inside, plus none
  // on the long edge (neither top nor left).
  add_tris(root, {{0, 0}, {4, 0}, {0, 4}}, 0, flat_material(Color{255, 255, 255}));
  const std::set<std::pair<int, int>> want = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
  const Image img = render_preview(root, pixel_view(8, 8));
  EXPECT_EQ(covered(img), want);
  EXPECT_EQ(img.color_at(0, 0), (Color{255, 255, 255}));  // faces the light squarely
  EXPECT_EQ(img.get(7, 7), 0u);                           // the background stays clear
}

TEST(PreviewRenderer, TwoTrianglesSharingAnEdgeCoverASquareOnceAndBackFacesNothing) {
  Node3D root;
  add_tris(root, {{2, 2}, {6, 2}, {2, 6}, {6, 2}, {6, 6}, {2, 6}}, 0, flat_material(Color{255, 255, 255}));
  std::set<std::pair<int, int>> want;
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) want.insert({x, y});
  EXPECT_EQ(covered(render_preview(root, pixel_view(8, 8))), want);

  Node3D back;
  add_tris(back, {{0, 0}, {0, 4}, {4, 0}}, 0, flat_material(Color{255, 255, 255}));  // anticlockwise
  EXPECT_TRUE(covered(render_preview(back, pixel_view(8, 8))).empty());
}

TEST(PreviewRenderer, TheNearerOfTwoOverlappingQuadsWinsInEitherOrder) {
  const auto quad = [](double x0, double y0, double x1, double y1) {
    return std::vector<std::array<double, 2>>{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  for (const bool near_first : {true, false}) {
    Node3D root;
    const auto red = flat_material(Color{255, 0, 0}), blue = flat_material(Color{0, 0, 255});
    if (near_first) add_tris(root, quad(0, 0, 5, 5), 1.0, red);
    add_tris(root, quad(3, 3, 8, 8), -1.0, blue);
    if (!near_first) add_tris(root, quad(0, 0, 5, 5), 1.0, red);
    const Image img = render_preview(root, pixel_view(8, 8));
    EXPECT_EQ(img.color_at(4, 4), (Color{255, 0, 0})) << near_first;  // overlap: red is nearer
    EXPECT_EQ(img.color_at(6, 6), (Color{0, 0, 255}));
    EXPECT_EQ(img.color_at(1, 1), (Color{255, 0, 0}));
  }
}

TEST(PreviewRenderer, LinesAreUnlitAndCoverTheirPixels) {
  Node3D root;
  MeshBuilder mb;
  mb.add_line({1.5 - 4, 4 - 2.5, 0}, {5.5 - 4, 4 - 2.5, 0}, Color{233, 220, 198});
  auto mat = flat_material(Color{255, 255, 255});
  mat->unlit = true;
  mat->use_vertex_colors = true;
  root.add_child(std::make_unique<MeshInstance3D>("line", std::make_shared<const Mesh>(mb.build()), mat));
  PreviewOptions o = pixel_view(8, 8);
  o.light.diffuse = 0.0;  // no light at all: an unlit line keeps its colour
  const Image img = render_preview(root, o);
  std::set<std::pair<int, int>> want;
  for (int x = 1; x <= 5; ++x) want.insert({x, 2});
  EXPECT_EQ(covered(img), want);
  EXPECT_EQ(img.color_at(3, 2), (Color{233, 220, 198}));
}

TEST(PreviewRenderer, EmissionShowsWithoutLightAndLightAddsLambert) {
  Node3D root;
  auto glow = flat_material(Color{80, 80, 80});
  glow->emission = Rgb::from(Color{200, 100, 0});
  add_tris(root, {{0, 0}, {4, 0}, {0, 4}}, 0, glow);
  PreviewOptions dark = pixel_view(8, 8);
  dark.light.diffuse = 0.0;
  EXPECT_EQ(render_preview(root, dark).color_at(0, 0), (Color{200, 100, 0}));

  // Light at 60 degrees from the face: half of it, in linear light.
  Node3D lit;
  add_tris(lit, {{0, 0}, {4, 0}, {0, 4}}, 0, flat_material(Color{255, 255, 255}));
  PreviewOptions slant = pixel_view(8, 8);
  slant.light.toward_light = {std::sqrt(3.0) / 2, 0, 0.5};
  const auto half = static_cast<std::uint8_t>(std::lround(linear_to_srgb(0.5) * 255));
  EXPECT_EQ(render_preview(lit, slant).color_at(0, 0), (Color{half, half, half}));
}

// A far quad filling the 8 x 8 view, a near one on it and a line below that:
// the outline rings the picture's edge (background lies beyond it) and, on
// the far quad, the near one's edge where it stands in front by more than
// the depth gap; parts at nearly one depth join without a seam, and lines
// neither make nor take an outline.
TEST(PreviewRenderer, OutlinesRingSilhouettesAgainstTheBackgroundAndFartherParts) {
  const auto quad = [](double x0, double y0, double x1, double y1) {
    return std::vector<std::array<double, 2>>{{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const Color GREEN{0, 255, 0};
  const struct {
    const char* name;
    int width;
    double near_z;
    bool inner;  // the near quad's edge is outlined on the far one
  } cases[] = {{"in front", 1, 1.0, true}, {"nearly level", 1, 0.1, false}, {"off", 0, 1.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node3D root;
    add_tris(root, quad(0, 0, 8, 8), 0.0, flat_material(Color{0, 0, 255}));
    add_tris(root, quad(2, 1, 6, 5), c.near_z, flat_material(Color{255, 0, 0}));
    MeshBuilder mb;
    mb.add_line({1.5 - 4, 4 - 6.5, 2}, {5.5 - 4, 4 - 6.5, 2}, Color{255, 255, 255});
    auto lm = flat_material(Color{255, 255, 255});
    lm->unlit = true;
    root.add_child(std::make_unique<MeshInstance3D>("line", std::make_shared<const Mesh>(mb.build()), lm));
    PreviewOptions o = pixel_view(8, 8);
    o.outline_width = c.width;
    o.outline_color = Rgb::from(GREEN);
    const Image img = render_preview(root, o);
    std::set<std::pair<int, int>> want;
    for (int i = 0; i < 8 && c.width > 0; ++i)
      for (const auto& p : {std::pair{i, 0}, std::pair{i, 7}, std::pair{0, i}, std::pair{7, i}}) want.insert(p);
    for (int i = 1; i < 5 && c.inner; ++i) want.insert({1, i}), want.insert({6, i}), want.insert({i + 1, 5});
    std::set<std::pair<int, int>> got;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (img.color_at(x, y) == GREEN) got.insert({x, y});
    EXPECT_EQ(got, want);
    EXPECT_EQ(img.color_at(3, 2), (Color{255, 0, 0}));      // the near quad keeps its face
    EXPECT_EQ(img.color_at(3, 6), (Color{255, 255, 255}));  // the line is drawn as it is
  }
}

TEST(PreviewRenderer, HugeOrBrokenTransformsDrawNothingAndHarmNothing) {
  Node3D root;
  add_tris(root, {{0, 0}, {4, 0}, {0, 4}}, 0, flat_material(Color{255, 255, 255}));
  const auto box = std::make_shared<const Mesh>(make_box({1, 1, 1}));
  const auto mat = flat_material(Color{255, 0, 0});
  root.add_child(std::make_unique<MeshInstance3D>("huge", box, mat))->scale = {1e30, 1e30, 1e30};
  root.add_child(std::make_unique<MeshInstance3D>("nan", box, mat))->position = {std::nan(""), 0, 0};
  MeshBuilder far_line;
  far_line.add_line({1e12, 1e12, 0}, {1e12 + 1, 1e12, 0}, Color{0, 255, 0});
  root.add_child(std::make_unique<MeshInstance3D>("far", std::make_shared<const Mesh>(far_line.build()), mat));
  const Image img = render_preview(root, pixel_view(8, 8));
  EXPECT_EQ(covered(img).size(), 6u);  // the ordinary triangle, nothing else
  EXPECT_EQ(img.color_at(0, 0), (Color{255, 255, 255}));
}

TEST(PreviewRenderer, SrgbRoundTripsEveryByte) {
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(std::lround(linear_to_srgb(srgb_to_linear(v / 255.0)) * 255), v);
}

TEST(PreviewRenderer, FitCameraFramesTheVisibleMeshesOnly) {
  Node3D root;
  auto* box = root.add_child(std::make_unique<MeshInstance3D>(
      "box", std::make_shared<const Mesh>(make_box({2, 2, 2})), flat_material(Color{255, 255, 255})));
  box->position = {5, 0, 0};
  auto* far = root.add_child(std::make_unique<MeshInstance3D>(
      "hidden", std::make_shared<const Mesh>(make_box({1, 1, 1})), flat_material(Color{255, 255, 255})));
  far->position = {-50, 0, 0};
  far->visible = false;
  const Camera c = fit_camera(root, {0, 0, 1}, 64, 64, 0.25);
  expect_near(c.center, {5, 0, 0});
  EXPECT_NEAR(c.view_height, 4.0, 1e-12);  // 2 units over the middle half
  PreviewOptions o;
  o.width = o.height = 64;
  o.camera = c;
  const auto px = covered(render_preview(root, o));
  EXPECT_EQ(px.size(), 32u * 32u);
  EXPECT_EQ(px.begin()->first, 16);
  EXPECT_EQ(px.begin()->second, 16);
}

}  // namespace
}  // namespace zint::scene3d

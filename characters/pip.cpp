/*
 * Builds a cat from spheres, boxes, cones and lines, then animates it by writing to the nodes it
 * kept pointers to. enter_scene reads the idle settings and builds once; after that process drives
 * breathing, blinking, tail and bell glow from an accumulated clock, while pose_walk sets legs,
 * rig and tail from a phase alone. Both do nothing before the build. process leaves the rig and
 * legs alone, so the last walk pose stays until pose_walk is called again.
 */
#include "characters/pip.h"

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "engine/core/json_read.h"
#include "engine/core/log.h"

namespace zint {

using scene3d::Material;
using scene3d::Mesh;
using scene3d::MeshInstance3D;
using scene3d::Node3D;
using scene3d::Rgb;
using scene3d::Vec3;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;
constexpr const char* HEROES = "data/heroes.json";

// Primitive meshes are immutable and shared by every part that uses them.
std::shared_ptr<const Mesh> unit_sphere(int segments, int rings) {
  // One mesh per pair of segments and rings, kept until the program ends. Size and colour
  // therefore belong in the node's scale and material, not in the mesh.
  static std::map<std::pair<int, int>, std::shared_ptr<const Mesh>> cache;
  auto& slot = cache[{segments, rings}];
  if (!slot) slot = std::make_shared<const Mesh>(scene3d::make_sphere(0.5, 1.0, segments, rings));
  return slot;
}

}  // namespace

// ---- the heroes table

PipAnimation animation_from_table(const io::ReadResult& heroes) {
  PipAnimation a = DEFAULT_ANIMATION;
  if (heroes.status == io::ReadStatus::Missing) {
    log::info("{}: missing; the 3D hero keeps its idle defaults", HEROES);
    return a;
  }
  if (!heroes.ok()) {
    log::warn("{}: unreadable; the 3D hero keeps its idle defaults", HEROES);
    return a;
  }
  Json doc;
  if (!jr::parse_object(heroes.bytes, doc)) {
    log::warn("{}: not a JSON object; the 3D hero keeps its idle defaults", HEROES);
    return a;
  }
  const Json* anim = nullptr;
  for (const Json& row : jr::array(doc, "heroes"))
    if (row.is_object() && jr::str(row, "id", "") == "pip") {
      anim = &jr::get(row, "animation");
      break;
    }
  if (!anim || anim->is_null()) return a;  // no overrides: nothing to say
  if (!anim->is_object()) {
    log::warn("{}: the animation of \"pip\" is not an object; keeping the idle defaults", HEROES);
    return a;
  }
  const std::pair<const char*, double PipAnimation::*> keys[] = {
      {"breath_speed", &PipAnimation::breath_speed},
      {"breath_amount", &PipAnimation::breath_amount},
      {"tail_sway_speed", &PipAnimation::tail_sway_speed},
      {"tail_sway_amount", &PipAnimation::tail_sway_amount},
      {"bell_pulse_speed", &PipAnimation::bell_pulse_speed},
      {"blink_min_delay", &PipAnimation::blink_min_delay},
      {"blink_max_delay", &PipAnimation::blink_max_delay},
      {"blink_duration", &PipAnimation::blink_duration},
  };
  for (const auto& [key, field] : keys) {
    if (!anim->contains(key)) continue;
    const Json& v = (*anim)[key];
    // Strings, booleans and null become NaN, so one finite test rejects them along with infinite
    // numbers. a.*field still holds the default here, which is what the log line reports.
    const double d = v.is_number() ? v.get<double>() : std::nan("");
    if (!std::isfinite(d)) {
      log::warn("{}: pip animation \"{}\" is not a finite number; keeping {}", HEROES, key, a.*field);
      continue;
    }
    a.*field = d;
  }
  // process divides the blink's age by this, so it has to stay above 0.
  if (!(a.blink_duration > 0)) {
    log::warn("{}: pip animation \"blink_duration\" {} is not above 0; keeping {}", HEROES, a.blink_duration,
              DEFAULT_ANIMATION.blink_duration);
    a.blink_duration = DEFAULT_ANIMATION.blink_duration;
  }
  // Checked after all keys are in, since one override can cross a default: a table that sets just
  // blink_min_delay to 7 meets the default maximum of 6 and ends as 6 .. 7.
  if (a.blink_min_delay > a.blink_max_delay) {
    log::warn("{}: pip animation blink delays {} .. {} run backwards; swapped", HEROES, a.blink_min_delay,
              a.blink_max_delay);
    std::swap(a.blink_min_delay, a.blink_max_delay);
  }
  return a;
}

// ---- the spotted sphere

Mesh make_spotted_sphere(int segments, int rings, std::span<const Spot> spots) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  const auto point = [&](int iy, int ix) {
    // iy runs from the pole at +y down to -y; ix starts at +z and turns toward +x.
    const double th = PI * iy / rings, ph = TAU * ix / segments;
    return Vec3{std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)};
  };
  std::vector<Vec3> dirs;
  dirs.reserve(spots.size());
  for (const Spot& s : spots) dirs.push_back(s.toward.normalized());
  // The whole triangle takes one colour from its mean direction, so a patch has a faceted edge.
  // With above = 0.9 a patch reaches about 26 degrees from its centre.
  const auto colour = [&](Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 mean = ((a + b + c) / 3.0).normalized();
    for (std::size_t i = 0; i < spots.size(); ++i)
      if (mean.dot(dirs[i]) > spots[i].above) return pip_palette::INK;
    return pip_palette::CREAM;
  };
  scene3d::MeshBuilder mb;
  for (int iy = 0; iy < rings; ++iy)
    for (int ix = 0; ix < segments; ++ix) {
      const Vec3 a = point(iy, ix), b = point(iy, ix + 1), c = point(iy + 1, ix + 1), d = point(iy + 1, ix);
      // In the top row a and b are both the pole, and in the bottom row c and d meet at the other
      // one, so those triangles would have no area. A 64 by 44 sphere ends with 2 x 64 x 43 = 5504
      // triangles.
      if (iy > 0) mb.add_triangle(a, b, d, colour(a, b, d));
      if (iy < rings - 1) mb.add_triangle(b, c, d, colour(b, c, d));
    }
  return mb.build(true);
}

// ---- walk helpers

namespace pip_walk {
double wrap01(double x) {
  const double r = x - std::floor(x);
  return r < 1.0 ? r : 0.0;  // a tiny negative x rounds up to 1
}
double smoothstep(double s) { return s * s * (3.0 - 2.0 * s); }
double wave(double p) {
  // Doubling p gives two bobs per stride: the result is 1 at p = 0 and 0.5, 0 at p = 0.25 and
  // 0.75, and 0.5 at p = 0.125.
  const double w = 2.0 * p;
  const double a = 0.5 + 0.5 * std::cos(TAU * w);
  const double b = std::fabs(2.0 * wrap01(w) - 1.0);
  return a + (b - a) * 0.6;
}
}  // namespace pip_walk

// ---- Pip

Pip::Pip(Hooks hooks) : CharacterBody3D("pip"), _hooks(std::move(hooks)) {}

double Pip::random01() { return _hooks.random ? _hooks.random() : _rng.uniform(); }

std::shared_ptr<Material> Pip::solid(Color albedo, Color glow) {
  auto m = std::make_shared<Material>();
  m->albedo = Rgb::from(albedo);
  m->emission = Rgb::from(glow);
  m->roughness = 1.0;
  return m;
}

// The parent takes ownership; the returned pointer is a plain handle that must not be deleted or
// used once the node is gone.
Node3D* Pip::add_group(Node3D* parent, std::string name, Vec3 pos, Vec3 rotation) {
  auto n = std::make_unique<Node3D>(std::move(name));
  n->position = pos;
  n->rotation = rotation;
  return parent->add_child(std::move(n));
}

MeshInstance3D* Pip::add_sphere(Node3D* parent, std::string name, Vec3 pos, Vec3 scale, std::shared_ptr<Material> mat,
                                int segments, int rings) {
  auto n = std::make_unique<MeshInstance3D>(std::move(name), unit_sphere(segments, rings), std::move(mat));
  n->position = pos;
  n->scale = scale;
  return parent->add_child(std::move(n));
}

MeshInstance3D* Pip::add_box(Node3D* parent, std::string name, Vec3 pos, Vec3 size, std::shared_ptr<Material> mat) {
  auto n = std::make_unique<MeshInstance3D>(std::move(name), std::make_shared<const Mesh>(scene3d::make_box(size)),
                                            std::move(mat));
  n->position = pos;
  return parent->add_child(std::move(n));
}

MeshInstance3D* Pip::add_cone(Node3D* parent, std::string name, Vec3 pos, double radius, double height,
                              std::shared_ptr<Material> mat) {
  auto n = std::make_unique<MeshInstance3D>(
      std::move(name), std::make_shared<const Mesh>(scene3d::make_cylinder(0.0, radius, height, 4)), std::move(mat));
  n->position = pos;
  n->rotation = {0.0, PI / 4.0, 0.0};
  return parent->add_child(std::move(n));
}

MeshInstance3D* Pip::add_cylinder(Node3D* parent, std::string name, Vec3 pos, double top_radius,
                                  double bottom_radius, double height, std::shared_ptr<Material> mat) {
  auto n = std::make_unique<MeshInstance3D>(
      std::move(name), std::make_shared<const Mesh>(scene3d::make_cylinder(top_radius, bottom_radius, height, 12)),
      std::move(mat));
  n->position = pos;
  return parent->add_child(std::move(n));
}

// The sphere has radius 1, so scale gives half-extents here, where add_sphere takes full ones.
// Each call bakes its own mesh because the spots differ.
MeshInstance3D* Pip::add_spotted(Node3D* parent, std::string name, Vec3 pos, Vec3 scale, int segments, int rings,
                                 std::span<const Spot> spots) {
  auto fur = std::make_shared<Material>();
  fur->use_vertex_colors = true;
  auto n = std::make_unique<MeshInstance3D>(
      std::move(name), std::make_shared<const Mesh>(make_spotted_sphere(segments, rings, spots)), std::move(fur));
  n->position = pos;
  n->scale = scale;
  return parent->add_child(std::move(n));
}

void Pip::enter_scene() {
  const auto read = _hooks.read_package ? _hooks.read_package : [](std::string_view rel) {
    return io::read_package(rel);
  };
  // Runs on each entry, so joining again picks up a changed table, while the parts are built just
  // once: a second build would append four more legs to the lists.
  animation = animation_from_table(read(HEROES));
  if (!_built) {
    build();
    _built = true;
  }
}

void Pip::build() {
  namespace pal = pip_palette;
  const auto cream = solid(pal::CREAM), ink = solid(pal::INK), pink = solid(pal::PINK);
  const auto eye = solid(pal::EYE, pal::EYE_GLOW);
  // Kept as a member because process rewrites its emission each frame; giving it to another part
  // would make that part pulse too.
  _bell_material = solid(pal::BELL, pal::BELL_GLOW);

  _rig = add_group(this, "rig", {0.0, RIG_REST_Y, 0.0});

  static const Spot BODY_SPOTS[] = {{{0, 1, 0.25}, 0.66}, {{1, -0.1, 0.05}, 0.9}, {{-1, -0.1, 0.05}, 0.9}};
  _body = add_spotted(_rig, "body", {0, 0.9, 0.25}, BODY_SCALE, 64, 44, BODY_SPOTS);
  static const Spot HEAD_SPOTS[] = {{{-0.85, 0.55, -0.3}, 0.8}};
  _head = add_spotted(_rig, "head", {0, HEAD_BASE_Y, -1.0}, {0.9, 0.74, 0.76}, 48, 34, HEAD_SPOTS);

  for (const int side : {1, -1}) {
    Node3D* ear = add_group(_rig, side > 0 ? "ear_left" : "ear_right", {-0.5 * side, 1.9, -0.95},
                            {0.08, 0.0, 0.22 * side});
    add_cone(ear, "outer", {}, 0.32, 0.6, side > 0 ? ink : cream);
    add_cone(ear, "inner", {0, -0.03, -0.07}, 0.2, 0.42, pink);
  }

  // The group's pivot is at eye height, so a blink squashes the eyes about
  // their own centres instead of pulling them down toward the rig's origin.
  _eyes = add_group(_rig, "eyes", {0, 1.33, -1.65});
  for (const int s : {1, -1}) {
    Node3D* e = add_group(_eyes, s > 0 ? "eye_left" : "eye_right", {-0.38 * s, 0, 0});
    add_sphere(e, "eye", {}, {0.62, 0.4, 0.2}, eye);
    // 0.01 further forward than first laid out: at -0.07 the pupil's front
    // stood 0.005 behind the eye's and only slivers of it showed between the
    // eye's facets. Now it stands 0.005 proud, as the biped's does.
    add_box(e, "pupil", {0, -0.02, -0.08}, {0.05, 0.07, 0.05}, ink);
    add_box(e, "lid", {0, 0.15, -0.05}, {0.5, 0.06, 0.1}, ink);
  }
  add_box(_rig, "nose", {0, 1.14, -1.74}, {0.12, 0.08, 0.06}, pink);
  add_box(_rig, "mouth", {0, 1.04, -1.7}, {0.16, 0.025, 0.04}, ink);

  scene3d::MeshBuilder wb;
  for (const int s : {-1, 1})
    for (int i = 0; i < 3; ++i) {
      // dy runs 0.07, 0, -0.07. The tips end at 1.274, 1.15 and 1.026, further apart than the
      // roots, so the whiskers fan out.
      const double dy = 0.07 * (1 - i);
      wb.add_line({0.5 * s, 1.15 + dy, -1.64}, {1.1 * s, 1.15 + 2.2 * dy + 0.03 * (i - 1), -1.5}, pal::WHISKER);
    }
  auto whisker = solid(pal::WHISKER);
  whisker->unlit = true;
  _rig->add_child(
      std::make_unique<MeshInstance3D>("whiskers", std::make_shared<const Mesh>(wb.build()), std::move(whisker)));

  // The legs hang from the body itself, not the rig: the rig bobs over them.
  const double LEG_XZ[4][2] = {{-0.42, -0.9}, {0.42, -0.9}, {-0.6, 1.1}, {0.6, 1.1}};
  // The index order is front -x, front +x, back -x, back +x, and OFFSETS in pose_walk relies on
  // it.
  for (int i = 0; i < 4; ++i) {
    const Vec3 rest{LEG_XZ[i][0], 0.55, LEG_XZ[i][1]};
    Node3D* leg = add_group(this, "leg_" + std::to_string(i), rest);
    add_sphere(leg, "limb", {0, -0.22, 0}, {0.34, 0.62, 0.38}, cream);
    add_sphere(leg, "paw", {0, -0.43, -0.04}, {0.4, 0.26, 0.5}, cream);
    _legs.push_back(leg);
    _leg_rest.push_back(rest);
  }

  _tail = add_group(_rig, "tail", {0, 0.9, 1.4});
  add_sphere(_tail, "base", {0, 0.2, 0.12}, {0.42, 0.55, 0.42}, cream, 12, 9);
  add_sphere(_tail, "tip", {0, 0.72, 0.24}, {0.55, 0.58, 0.55}, ink, 12, 9);

  Node3D* collar = add_group(_rig, "collar", {0, 1.0, -0.8}, {0.3, 0, 0});
  auto band = std::make_unique<MeshInstance3D>(
      "band", std::make_shared<const Mesh>(scene3d::make_torus(0.93, 1.07, 32, 6)), solid(pal::GOLD, pal::COLLAR_GLOW));
  band->rotation = {PI / 2.0, 0, 0};
  band->scale = {0.82, 0.8, 0.7};
  collar->add_child(std::move(band));
  add_sphere(collar, "bell", {0, -0.68, -0.12}, {0.3, 0.3, 0.3}, _bell_material);
  add_box(collar, "slit", {0, -0.7, -0.27}, {0.03, 0.1, 0.04}, ink);

  add_child(std::make_unique<scene3d::CollisionShape3D>("collision", 0.55))->position = {0, 0.6, 0};
}

void Pip::process(double dt) {
  // The part pointers are null before the build, and one NaN added to _clock would stay there for
  // good.
  if (!_built || !std::isfinite(dt)) return;
  const PipAnimation& a = animation;
  _clock += dt;
  const double t = _clock;

  const double breath = 1.0 + std::sin(t * a.breath_speed) * a.breath_amount;
  _body->scale = {BODY_SCALE.x, BODY_SCALE.y * breath, BODY_SCALE.z};
  _head->position.y = HEAD_BASE_Y + 0.012 * std::sin(t * a.breath_speed + 0.4);
  _tail->rotation.z = std::sin(t * a.tail_sway_speed) * a.tail_sway_amount;
  _tail->rotation.x = 0.05 * std::sin(0.9 * t);
  const double p = std::sin(t * a.bell_pulse_speed);
  _bell_material->emission = {0.42 + 0.12 * p, 0.26 + 0.07 * p, 0.0};

  // A negative _blink_start means no blink is running. With the defaults the first one starts on
  // the first frame at or past 2.5 s.
  if (_blink_start < 0 && t >= _next_blink) _blink_start = t;
  if (_blink_start >= 0) {
    const double k = (t - _blink_start) / a.blink_duration;
    if (k >= 1.0) {
      _eyes->scale.y = 1.0;
      _blink_start = -1.0;
      // Counted from the end of the blink: a draw of 0.5 with delays 3 and 6 gives 4.5 s of open
      // eyes.
      _next_blink = t + a.blink_min_delay + (a.blink_max_delay - a.blink_min_delay) * random01();
    } else {
      // k = 0.5 would give a scale of 0, so the floor keeps a thin slit; k = 0.25 gives about
      // 0.29.
      _eyes->scale.y = std::max(BLINK_MIN_SCALE, 1.0 - std::sin(k * PI));
    }
  }
}

void Pip::pose_walk(double phase) {
  if (!_built || !std::isfinite(phase)) return;
  using namespace pip_walk;
  const double p = wrap01(phase / TAU);
  // A leg is in the air for the last quarter of its own cycle and the offsets lie a quarter apart,
  // so exactly one leg swings at a time, in the order 0, 3, 1, 2 from p = 0.
  static constexpr double OFFSETS[4] = {0.25, 0.75, 0.0, 0.5};
  for (std::size_t i = 0; i < _legs.size() && i < 4; ++i) {
    const double u = wrap01(p - OFFSETS[i]);
    Node3D* leg = _legs[i];
    // Starts from the rest position each time; otherwise the += below would pile up lift from call
    // to call.
    leg->position = _leg_rest[i];
    if (u < 0.75) {
      // On the ground the pitch falls evenly from 0.5 to -0.5, and the swing eases it back, so
      // both ends meet without a jump. At p = 0.1 leg 0 has u = 0.85 and s = 0.4, which gives a
      // pitch of about -0.148 and a lift of about 0.095.
      leg->rotation.x = 0.5 - u / 0.75;
    } else {
      const double s = (u - 0.75) / 0.25;
      leg->rotation.x = -0.5 + smoothstep(s);
      leg->position.y += std::sin(s * PI) * 0.1;
    }
  }
  const double wv = wave(p), w = 2.0 * p;
  // The rig is lowest, at 0.05, when wv is 1, and is then also squashed to 0.97 of its height.
  // Roll runs once per stride and pitch twice, through w.
  _rig->position.y = RIG_REST_Y - 0.1 * wv;
  _rig->scale = {1.0 + 0.015 * wv, 1.0 - 0.03 * wv, 1.0};
  _rig->rotation.z = 0.035 * std::sin(TAU * p);
  _rig->rotation.x = 0.025 * std::sin(TAU * (w - 0.15));
  _tail->rotation.z = 0.35 * std::sin(TAU * (p - 0.25));
  _tail->rotation.x = 0.1 * std::sin(TAU * (w - 0.3));
}

}  // namespace zint

#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rng.h"
#include "engine/io/files.h"
#include "engine/scene3d/node3d.h"

namespace zint {

// The hero's idle settings. The hero row "pip" of data/heroes.json may
// override any of them in its "animation" object.
struct PipAnimation {
  double breath_speed = 1.8;       // radians per second of the breathing wave
  double breath_amount = 0.018;    // relative height change of the body
  double tail_sway_speed = 1.4;    // radians per second
  double tail_sway_amount = 0.16;  // tail roll amplitude, radians
  double bell_pulse_speed = 2.4;   // radians per second of the bell's glow
  double blink_min_delay = 3.0;    // seconds between blinks, drawn uniformly
  double blink_max_delay = 6.0;
  double blink_duration = 0.22;  // seconds
  bool operator==(const PipAnimation&) const = default;
};
inline constexpr PipAnimation DEFAULT_ANIMATION{};

// The defaults overridden key by key from the heroes table as read. A table
// that is missing, broken or not an object, a missing row or an "animation"
// that is not an object leaves the defaults. A value that is not a finite
// number, or a blink duration of 0 or less, keeps its default; a minimum
// delay above the maximum is swapped. One log line for each.
PipAnimation animation_from_table(const io::ReadResult& heroes);

// The cat's colours (sRGB).
namespace pip_palette {
inline constexpr Color CREAM{0xf4, 0xe8, 0xd4};
inline constexpr Color INK{0x2b, 0x1e, 0x1b};
inline constexpr Color GOLD{0xc9, 0x8a, 0x1c};
inline constexpr Color PINK{0xd9, 0x8a, 0x7c};
inline constexpr Color EYE{0xe8, 0xa2, 0x1c};
inline constexpr Color BIPED_EYE{0xf0, 0xb3, 0x2a};
inline constexpr Color EYE_GLOW{0x4a, 0x30, 0x00};
inline constexpr Color BELL{0xf2, 0xb9, 0x28};
inline constexpr Color BELL_GLOW{0x7a, 0x4c, 0x00};
inline constexpr Color COLLAR_GLOW{0x3a, 0x24, 0x00};
inline constexpr Color WHISKER{0xe9, 0xdc, 0xc6};
inline constexpr Color BOOT{0x5a, 0x3a, 0x22};
inline constexpr Color TOE_CAP{0x3b, 0x24, 0x15};
}  // namespace pip_palette

// A dark patch of fur: triangles whose direction from the centre has a dot
// product above `above` with `toward` (normalised) are ink.
struct Spot {
  scene3d::Vec3 toward;
  double above;
};

// A sphere of radius 1 with spots baked into its vertex colours (sRGB): a
// grid of (rings + 1) x (segments + 1) points, per cell the triangles a, b, d
// (not in the top row) and b, c, d (not in the bottom row), so
// 2 x segments x (rings - 1) triangles, each one colour: the first spot its
// mean direction falls in, else cream. Smooth normals.
scene3d::Mesh make_spotted_sphere(int segments, int rings, std::span<const Spot> spots);

// The cat hero in 3D: y up, facing -z, built from primitives when it joins a
// scene. A rig carries everything but the legs, so the body bobs over legs
// that stay on the ground. Ready for a scene that places it; none does yet.
//
// A frame that both idles and walks steps the scene first and calls
// pose_walk() after: the walk has the last word on the tail.
class Pip : public scene3d::CharacterBody3D {
 public:
  // Where the body reads its table and draws its blink delays. Empty members
  // use the package (io::read_package) and a generator of its own.
  struct Hooks {
    std::function<io::ReadResult(std::string_view)> read_package;
    std::function<double()> random;  // uniform in [0, 1)
  };

  static constexpr scene3d::Vec3 BODY_SCALE{1.05, 0.92, 1.4};
  static constexpr double HEAD_BASE_Y = 1.28;
  static constexpr double RIG_REST_Y = 0.15;
  static constexpr double FIRST_BLINK = 2.5;
  static constexpr double BLINK_MIN_SCALE = 0.08;

  explicit Pip(Hooks hooks = {});

  PipAnimation animation = DEFAULT_ANIMATION;

  // Reads the animation overrides and builds the parts.
  void enter_scene() override;
  // The idle: breathing, head, tail, bell glow and blinks.
  void process(double dt) override;
  // The walk pose for `phase` radians, one stride per 2 pi. Not finite: no change.
  virtual void pose_walk(double phase);

  // ---- the built parts (null until the body has joined a scene)
  scene3d::Node3D* rig() const { return _rig; }
  scene3d::Node3D* body() const { return _body; }
  scene3d::Node3D* head() const { return _head; }
  scene3d::Node3D* tail() const { return _tail; }
  scene3d::Node3D* eyes() const { return _eyes; }
  const std::vector<scene3d::Node3D*>& legs() const { return _legs; }
  const std::vector<scene3d::Vec3>& leg_rest() const { return _leg_rest; }
  const scene3d::Material* bell_material() const { return _bell_material.get(); }
  double clock() const { return _clock; }
  double next_blink() const { return _next_blink; }
  double blink_start() const { return _blink_start; }  // -1 when no blink runs

 protected:
  virtual void build();

  // Parts, each added under `parent`. Spheres have diameter 1 and take their
  // shape from `scale`.
  scene3d::MeshInstance3D* add_sphere(scene3d::Node3D* parent, std::string name, scene3d::Vec3 pos,
                                      scene3d::Vec3 scale, std::shared_ptr<scene3d::Material> mat,
                                      int segments = 10, int rings = 8);
  scene3d::MeshInstance3D* add_box(scene3d::Node3D* parent, std::string name, scene3d::Vec3 pos, scene3d::Vec3 size,
                                   std::shared_ptr<scene3d::Material> mat);
  // A four-sided pyramid, point up, turned 45 degrees about y.
  scene3d::MeshInstance3D* add_cone(scene3d::Node3D* parent, std::string name, scene3d::Vec3 pos, double radius,
                                    double height, std::shared_ptr<scene3d::Material> mat);
  scene3d::MeshInstance3D* add_cylinder(scene3d::Node3D* parent, std::string name, scene3d::Vec3 pos,
                                        double top_radius, double bottom_radius, double height,
                                        std::shared_ptr<scene3d::Material> mat);
  scene3d::Node3D* add_group(scene3d::Node3D* parent, std::string name, scene3d::Vec3 pos,
                             scene3d::Vec3 rotation = {});
  scene3d::MeshInstance3D* add_spotted(scene3d::Node3D* parent, std::string name, scene3d::Vec3 pos,
                                       scene3d::Vec3 scale, int segments, int rings, std::span<const Spot> spots);

  static std::shared_ptr<scene3d::Material> solid(Color albedo, Color glow = Color{0, 0, 0});
  double random01();

  scene3d::Node3D* _rig = nullptr;
  scene3d::Node3D* _body = nullptr;
  scene3d::Node3D* _head = nullptr;
  scene3d::Node3D* _tail = nullptr;
  scene3d::Node3D* _eyes = nullptr;
  std::vector<scene3d::Node3D*> _legs;
  std::vector<scene3d::Vec3> _leg_rest;
  std::vector<scene3d::Node3D*> _arms;
  std::shared_ptr<scene3d::Material> _bell_material;
  bool _built = false;

 private:
  Hooks _hooks;
  Rng _rng{0x9179};
  double _clock = 0.0;
  double _next_blink = FIRST_BLINK;
  double _blink_start = -1.0;
};

// Shared by both walks.
namespace pip_walk {
// (x mod 1) floored, so negative values wrap like positive ones; in [0, 1).
double wrap01(double x);
double smoothstep(double s);
// The body's bob: lerp(0.5 + 0.5 cos(2 pi w), |2 (w mod 1) - 1|, 0.6), w = 2p.
double wave(double p);
}  // namespace pip_walk

}  // namespace zint

/*
 * Builds an upright variant of the cat and gives it a two-legged walk, reusing Pip's part helpers,
 * node pointers and build flag. The style has to be set before enter_scene, because build reads it
 * to choose between boots, cuffs and belt or bare paws. enter_scene skips the heroes table and
 * process is empty, so this cat has no idle motion: its clock stays at 0, and pose_walk moves the
 * parts from its phase.
 */
#include "characters/pip_biped.h"

#include <cmath>
#include <numbers>

#include "engine/core/log.h"

namespace zint {

using scene3d::MeshInstance3D;
using scene3d::Node3D;
using scene3d::Vec3;

namespace {
constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;
}  // namespace

PipBiped::PipBiped(BipedStyle style, Hooks hooks) : Pip(std::move(hooks)), _style(style) { name = "pip_biped"; }

// Matches exactly, including case; any other name gives nullopt and leaves the choice to the
// caller.
std::optional<BipedStyle> PipBiped::parse_style(std::string_view name) {
  if (name == "chubby") return BipedStyle::Chubby;
  if (name == "boots") return BipedStyle::Boots;
  return std::nullopt;
}

void PipBiped::set_style(BipedStyle style) {
  // build has already turned the style into parts, so _style keeps the value that matches them.
  // Repeating the current style is silent.
  if (_built) {
    if (style != _style) log::warn_once("pip_biped.late_style", "pip_biped: a style set after the parts were built changes nothing");
    return;
  }
  _style = style;
}

void PipBiped::enter_scene() {
  if (!_built) {
    // The flag lets build run once even if the body enters a scene again; a second run would add
    // the parts twice and grow the leg and arm lists.
    build();
    _built = true;
  }
}

void PipBiped::process(double /*dt*/) {}

void PipBiped::build() {
  namespace pal = pip_palette;
  const bool boots = _style == BipedStyle::Boots;
  const auto cream = solid(pal::CREAM), ink = solid(pal::INK), pink = solid(pal::PINK);
  const auto gold = solid(pal::GOLD, pal::COLLAR_GLOW);
  const auto eye = solid(pal::BIPED_EYE, pal::EYE_GLOW);
  const auto leather = solid(pal::BOOT), toe = solid(pal::TOE_CAP), cuff = solid(pal::GOLD);
  _bell_material = solid(pal::BELL, pal::BELL_GLOW);

  // Rests at the origin, with no offset to add back, so pose_walk can set its y to the bob alone.
  _rig = add_group(this, "rig", {});

  static const Spot BODY_SPOTS[] = {{{0, 0.35, 1}, 0.55}, {{1, -0.1, -0.1}, 0.88}, {{-1, -0.1, -0.1}, 0.88}};
  _body = add_spotted(_rig, "body", BODY_CENTER, BODY_RADII, 56, 40, BODY_SPOTS);
  static const Spot HEAD_SPOTS[] = {{{-0.8, 0.5, -0.45}, 0.74}};
  _head = add_spotted(_rig, "head", HEAD_CENTER, HEAD_RADII, 48, 34, HEAD_SPOTS);

  for (const int side : {1, -1}) {
    Node3D* ear = add_group(_rig, side > 0 ? "ear_left" : "ear_right", {-0.55 * side, 3.22, -0.2},
                            {0.08, 0.0, 0.22 * side});
    add_cone(ear, "outer", {}, 0.32, 0.62, side > 0 ? ink : cream);
    add_cone(ear, "inner", {0, -0.03, -0.07}, 0.2, 0.44, pink);
  }

  // Pivot at eye height, as for the four-legged cat.
  _eyes = add_group(_rig, "eyes", {0, 2.6, -0.85});
  for (const int s : {1, -1}) {
    Node3D* e = add_group(_eyes, s > 0 ? "eye_left" : "eye_right", {-0.4 * s, 0, 0});
    add_sphere(e, "eye", {}, {0.5, 0.34, 0.2}, eye);
    add_box(e, "pupil", {0, -0.02, -0.08}, {0.06, 0.1, 0.05}, ink);
    add_box(e, "lid", {0, 0.12, -0.05}, {0.44, 0.07, 0.1}, ink);
  }
  add_box(_rig, "nose", {0, 2.4, -0.93}, {0.14, 0.09, 0.07}, pink);
  add_box(_rig, "mouth", {0, 2.28, -0.9}, {0.2, 0.03, 0.05}, ink);

  scene3d::MeshBuilder wb;
  for (const int s : {-1, 1})
    for (int i = 0; i < 3; ++i) {
      const double dy = 0.08 * (1 - i);
      wb.add_line({0.5 * s, 2.4 + dy, -0.86}, {1.15 * s, 2.4 + 2.2 * dy + 0.04 * (i - 1), -0.7}, pal::WHISKER);
    }
  auto whisker = solid(pal::WHISKER);
  whisker->unlit = true;
  _rig->add_child(std::make_unique<MeshInstance3D>("whiskers", std::make_shared<const scene3d::Mesh>(wb.build()),
                                                   std::move(whisker)));

  // Arms and legs are both added at negative x first, so the same index means the same side in
  // _arms and _legs; pose_walk pairs them by it.
  for (const int s : {-1, 1}) {
    Node3D* arm = add_group(_rig, s < 0 ? "arm_right" : "arm_left", {0.95 * s, 1.8, -0.05}, {0, 0, 0.18 * s});
    add_sphere(arm, "limb", {0, -0.28, 0}, {0.34, 0.66, 0.34}, cream);
    add_sphere(arm, "paw", {0, -0.62, 0}, {0.36, 0.34, 0.36}, cream);
    if (boots) add_cylinder(arm, "cuff", {0, -0.46, 0}, 0.2, 0.2, 0.12, cuff);
    _arms.push_back(arm);
  }

  // On the body itself, like the four-legged cat's: the rig bobs over them.
  for (const int s : {-1, 1}) {
    const Vec3 rest{0.4 * s, HIP_Y, 0};
    Node3D* leg = add_group(this, s < 0 ? "leg_right" : "leg_left", rest);
    add_sphere(leg, "limb", {0, -0.2, 0}, {0.4, 0.62, 0.4}, cream);
    if (boots) {
      add_cylinder(leg, "boot", {0, -0.3, 0}, 0.27, 0.3, 0.58, leather);
      add_cylinder(leg, "band", {0, -0.04, 0}, 0.33, 0.33, 0.12, cuff);
      add_sphere(leg, "toe", {0, -0.56, -0.12}, {0.52, 0.32, 0.74}, toe);
    } else {
      add_sphere(leg, "paw", {0, -0.5, -0.1}, {0.5, 0.28, 0.7}, cream);
    }
    _legs.push_back(leg);
    _leg_rest.push_back(rest);
  }

  // The tail's spheres use the four-legged cat's 12 segments and 9 rings.
  _tail = add_group(_rig, "tail", {0, 0.8, 0.78});
  add_sphere(_tail, "base", {0, 0.12, 0.26}, {0.42, 0.42, 0.66}, cream, 12, 9);
  add_sphere(_tail, "tip", {0, 0.42, 0.62}, {0.54, 0.54, 0.54}, ink, 12, 9);

  // Collar, bell and slit sit on the rig (the bell hangs at the collar's front).
  auto band = std::make_unique<MeshInstance3D>(
      "collar", std::make_shared<const scene3d::Mesh>(scene3d::make_torus(0.92, 1.08, 40, 6)), gold);
  band->position = {0, 1.98, -0.04};
  band->scale = {0.76, 1.0, 0.7};
  _rig->add_child(std::move(band));
  add_sphere(_rig, "bell", {0, 1.84, -0.8}, {0.34, 0.34, 0.34}, _bell_material);
  add_box(_rig, "slit", {0, 1.8, -0.97}, {0.035, 0.12, 0.04}, ink);

  if (boots) {
    auto belt = std::make_unique<MeshInstance3D>(
        "belt", std::make_shared<const scene3d::Mesh>(scene3d::make_torus(0.9, 1.1, 40, 6)), leather);
    belt->position = {0, 0.82, 0};
    belt->scale = {0.86, 1.0, 0.82};
    _rig->add_child(std::move(belt));
    add_box(_rig, "buckle", {0, 0.82, -0.83}, {0.26, 0.22, 0.1}, cuff);
  }

  add_child(std::make_unique<scene3d::CollisionShape3D>("collision", 0.55))->position = {0, 0.6, 0};
}

void PipBiped::pose_walk(double phase) {
  if (!_built || !std::isfinite(phase)) return;
  using namespace pip_walk;
  const double p = wrap01(phase / TAU);
  for (std::size_t i = 0; i < _legs.size() && i < 2; ++i) {
    // The legs run half a stride apart: at p = 0.75 leg 0 has u = 0.75 and leg 1 has u = 0.25.
    const double u = wrap01(p - 0.5 * static_cast<double>(i));
    Node3D* leg = _legs[i];
    leg->position = _leg_rest[i];
    double pitch;
    if (u < BIPED_STANCE) {
      // Pitch goes evenly from BIPED_LEG_ANGLE to its negative during stance, passing 0 halfway,
      // and the swing eases it back, so the two parts join without a jump. BIPED_STANCE has to lie
      // strictly between 0 and 1, as it and 1 minus it are both divisors.
      pitch = BIPED_LEG_ANGLE - 2.0 * BIPED_LEG_ANGLE * u / BIPED_STANCE;
    } else {
      const double s = (u - BIPED_STANCE) / (1.0 - BIPED_STANCE);
      pitch = -BIPED_LEG_ANGLE + 2.0 * BIPED_LEG_ANGLE * smoothstep(s);
      leg->position.y += std::sin(s * PI) * BIPED_LIFT;
    }
    leg->rotation.x = pitch;
    // The arm takes its angle from the leg on its own side, scaled by ARM_SWING, so it inherits
    // the same easing.
    if (i < _arms.size()) _arms[i]->rotation.x = ARM_SWING * pitch;
  }
  const double wv = wave(p), w = 2.0 * p;
  // wave is 1 at p = 0 and 0.5, when one of the legs starts its stance, so y is then -BIPED_BOB;
  // at p = 0.25 and 0.75 it is back at about 0. The legs hang outside the rig and take no part in
  // its sway or roll.
  _rig->position.y = -BIPED_BOB * wv;
  _rig->position.x = BIPED_SWAY * std::sin(TAU * p);
  _rig->rotation.z = 0.07 * std::sin(TAU * p);
  _rig->scale = {1.0 + 0.015 * wv, 1.0 - 0.025 * wv, 1.0};
  _tail->rotation.z = 0.4 * std::sin(TAU * (p - 0.25));
  _tail->rotation.x = 0.1 * std::sin(TAU * (w - 0.3));
}

}  // namespace zint

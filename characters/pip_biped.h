#pragma once
#include <optional>
#include <string_view>

#include "characters/pip.h"

namespace zint {

enum class BipedStyle { Chubby, Boots };

// The cat standing on two legs, with arms: "chubby" (bare paws) or "boots"
// (boots with gold bands, toe caps, cuffs and a belt). Its own parts and
// walk; it does not idle. The rig rests at height 0.
class PipBiped : public Pip {
 public:
  static constexpr scene3d::Vec3 BODY_CENTER{0.0, 1.35, 0.0};
  static constexpr scene3d::Vec3 BODY_RADII{0.95, 1.05, 0.9};
  static constexpr scene3d::Vec3 HEAD_CENTER{0.0, 2.55, -0.1};
  static constexpr scene3d::Vec3 HEAD_RADII{0.95, 0.8, 0.85};
  static constexpr double HIP_Y = 0.64;
  static constexpr double BIPED_STANCE = 0.6;
  static constexpr double BIPED_LEG_ANGLE = 0.65;
  static constexpr double BIPED_LIFT = 0.3;
  static constexpr double BIPED_BOB = 0.12;
  static constexpr double BIPED_SWAY = 0.07;
  static constexpr double ARM_SWING = -0.75;

  explicit PipBiped(BipedStyle style = BipedStyle::Chubby, Hooks hooks = {});

  // "chubby" or "boots"; anything else is nullopt.
  static std::optional<BipedStyle> parse_style(std::string_view name);

  BipedStyle style() const { return _style; }
  // Takes effect only before the body joins the scene, when the parts are
  // built; later it changes nothing and says so once.
  void set_style(BipedStyle style);

  void enter_scene() override;       // builds; no idle settings to read
  void process(double dt) override;  // no idle
  void pose_walk(double phase) override;

  const std::vector<scene3d::Node3D*>& arms() const { return _arms; }

 protected:
  void build() override;

 private:
  BipedStyle _style;
};

}  // namespace zint

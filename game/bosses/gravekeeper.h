#pragma once
// The gravekeeper: sweeps its lantern's beam across the hero and calls hands
// up out of the ground; below `rage_at` of its health it is enraged, faster,
// and adds a charge and a ring of souls to its round.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/bosses/field_boss.h"

namespace zint {

// Its machine's states (the first is the resting one).
enum class GravekeeperState : std::uint8_t { Walk, SweepWarn, Sweep, GraveCall, ChargeWarn, Dash, SoulWarn, SoulFire };

// Its numbers, from its row of the bosses table (FieldBossOf::tune).
struct GravekeeperTuning : FieldBoss::KindTuning {
  static constexpr bool DASHES = true, RINGS = true;
  double rage_speed = 0.0, sweep_arc_min = 0.0, sweep_arc = 0.0, sweep_shorter = 0.0, sweep_time_min = 0.0,
      sweep_time = 0.0, sweep_faster = 0.0, grave_more = 0.0, grave_warn = 0.0, hand_damage = 0.0,
      rage_at = 0.0, touch_damage = 0.0, walk_speed = 0.0, grave_spread = 0.0, sweep_warn = 0.0,
      beam_reach = 0.0, beam_width = 0.0, beam_damage = 0.0, attack_gap = 0.0, charge_warn = 0.0,
      dash_length = 0.0;
  int grave_max = 0, grave_count = 0;
  void read(const FieldBoss& b);
};

class Gravekeeper final : public FieldBossOf<Gravekeeper, GravekeeperState, GravekeeperTuning> {
 public:
  static constexpr std::string_view ID = "gravekeeper";
  static constexpr std::array<std::string_view, 1> SHEETS = {"gravekeeper_walk"};
  using State = GravekeeperState;
  static constexpr std::array<std::string_view, 8> STATE_NAMES = {
      "walk", "sweepWarn", "sweep", "graveCall", "chargeWarn", "dash", "soulWarn", "soulFire"};
  enum class Attack : std::uint8_t { Sweep, Graves, Charge, SoulRing };

  struct Grave {
    Vec2 pos;
    double t = 0.0;  // s since its countdown began (starts at 0 or below)
    bool burst = false;
  };
  struct Beam {
    double from = 0.0, to = 0.0, a = 0.0;  // rad
    double time = 0.0;                     // s
  };

  Gravekeeper(Game& game, const BossSheets& sheets) : FieldBossOf(game, sheets, ID) {}

  Attack next = Attack::Sweep;
  std::vector<Grave> graves;
  std::optional<Beam> sweep;
  bool rage = false;
  bool second = false;  // the second ring of souls has gone

  bool enraged() const override { return rage; }
  // `rage_speed` while enraged (1 for a value of 0 or less), else 1.
  double speed_factor() const;
  // The lantern's point.
  Vec2 lantern() const;
  double sweep_arc_deg() const;
  double sweep_seconds() const;
  int grave_calls() const;

 private:
  void begin() override {
    next = Attack::Sweep;
    rage = false;
    second = false;
  }
  void act(double dt) override;
  void hazards(double dt) override;
  void clear() override {
    graves.clear();
    sweep.reset();
  }
  void on_wall(bool x, bool y) override;
  void more_holes(std::vector<LightHole>& out) const override;
  void draw_ground(const BossPen& p) const override;
  void draw_beam(const BossPen& p) const;
  void draw_body(const BossPen& p, Vec2 s) const override;
  void draw_air(const BossPen& p) const override;
  void hash_kind(Hasher& h) const override;
};

}  // namespace zint

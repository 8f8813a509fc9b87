#pragma once
// The mourning bell: floats near the hero, tolls waves of sound with a safe
// gap that wanders from wave to wave, and lashes a warned fan close by.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "game/bosses/field_boss.h"

namespace zint {

// Its machine's states (the first is the resting one).
enum class MourningBellState : std::uint8_t { Float, TollWarn, Toll, LashWarn, Lash };

// Its numbers, from its row of the bosses table (FieldBossOf::tune).
struct MourningBellTuning : FieldBoss::KindTuning {
  double gap_min = 0.0, gap_width = 0.0, gap_shrink = 0.0, wave_speed = 0.0, wave_damage = 0.0,
      touch_damage = 0.0, float_speed = 0.0, lash_reach = 0.0, toll_warn = 0.0, wave_gap = 0.0,
      gap_step = 0.0, gap_slant = 0.0, attack_gap = 0.0, lash_warn = 0.0, lash_arc = 0.0, lash_damage = 0.0;
  int toll_waves = 0;
  void read(const FieldBoss& b);
};

class MourningBell final : public FieldBossOf<MourningBell, MourningBellState, MourningBellTuning> {
 public:
  static constexpr std::string_view ID = "mourning_bell";
  static constexpr std::array<std::string_view, 2> SHEETS = {"mourning_bell_body", "mourning_bell_ghost"};
  using State = MourningBellState;
  static constexpr std::array<std::string_view, 5> STATE_NAMES = {"float", "tollWarn", "toll", "lashWarn", "lash"};
  enum class Attack : std::uint8_t { Toll, Lash };
  // A toll wave that never reaches its end (a wave speed of 0 from data)
  // still goes after this long, so waves cannot pile up.
  static constexpr double WAVE_LIFE_MAX = 12.0;

  struct Wave {
    Vec2 pos;
    double r = 10.0;
    double gap = 0.0;   // direction of the safe gap, rad
    double half = 0.0;  // half the gap's width, rad
    bool hit = false;
    double life = 0.0;  // s since it started
  };
  struct Lash {
    double dir = 0.0;  // centre direction, rad
    bool hit = false;
  };

  MourningBell(Game& game, const BossSheets& sheets) : FieldBossOf(game, sheets, ID) {}

  Attack next = Attack::Toll;
  std::vector<Wave> sound;
  double gap_at = 0.0;  // the next wave's gap, rad
  int zig = 1;          // the way the gap steps
  int tolled = 0;       // waves of this toll so far
  std::optional<Lash> lash;

  // The toll wave's gap width now, degrees.
  double gap_deg() const;

 private:
  void begin() override {
    next = Attack::Toll;
    tolled = 0;
  }
  void act(double dt) override;
  void hazards(double dt) override;
  void clear() override {
    sound.clear();
    lash.reset();
  }
  void draw_ground(const BossPen& p) const override;
  void draw_body(const BossPen& p, Vec2 s) const override;
  void draw_air(const BossPen& p) const override;
  void hash_kind(Hasher& h) const override;
};

}  // namespace zint

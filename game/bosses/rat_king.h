#pragma once
// The rat king: walks at the hero, charges along a warned line, and calls a
// pack of mice around a hero who comes within 40 px.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/bosses/field_boss.h"

namespace zint {

// Its machine's states (the first is the resting one).
enum class RatKingState : std::uint8_t { Walk, ChargeWarn, Dash, Recover, PackWarn };

// Its numbers, from its row of the bosses table (FieldBossOf::tune).
struct RatKingTuning : FieldBoss::KindTuning {
  static constexpr bool DASHES = true;
  double walk_speed = 0.0, touch_damage = 0.0, pack_radius = 0.0, charge_warn = 0.0, attack_gap = 0.0,
      pack_warn = 0.0, dash_length = 0.0;
  int pack_count = 0;
  void read(const FieldBoss& b);
};

class RatKing final : public FieldBossOf<RatKing, RatKingState, RatKingTuning> {
 public:
  static constexpr std::string_view ID = "rat_king";
  static constexpr std::array<std::string_view, 2> SHEETS = {"rat_king", "rat_king_walk2"};
  using State = RatKingState;
  static constexpr std::array<std::string_view, 5> STATE_NAMES = {"walk", "chargeWarn", "dash", "recover",
                                                                  "packWarn"};
  enum class Attack : std::uint8_t { Charge, Pack };

  RatKing(Game& game, const BossSheets& sheets) : FieldBossOf(game, sheets, ID) {}

  Attack next = Attack::Charge;
  std::vector<Vec2> pack;  // where the mice will come up

 private:
  void begin() override { next = Attack::Charge; }
  void act(double dt) override;
  void clear() override { pack.clear(); }
  void on_wall(bool x, bool y) override;
  void draw_ground(const BossPen& p) const override;
  void draw_body(const BossPen& p, Vec2 s) const override;
  void hash_kind(Hasher& h) const override;
};

}  // namespace zint

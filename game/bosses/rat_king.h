#pragma once
// The rat king: walks at the hero, charges along a warned line, and calls a
// pack of mice around a hero who comes within 40 px.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/bosses/field_boss.h"

namespace zint {

class RatKing final : public FieldBossOf<RatKing> {
 public:
  static constexpr std::string_view ID = "rat_king";
  static constexpr std::array<std::string_view, 2> SHEETS = {"rat_king", "rat_king_walk2"};
  enum class State : std::uint8_t { Walk, ChargeWarn, Dash, Recover, PackWarn };
  static constexpr std::array<std::string_view, 5> STATE_NAMES = {"walk", "chargeWarn", "dash", "recover",
                                                                  "packWarn"};
  enum class Attack : std::uint8_t { Charge, Pack };

  RatKing(Game& game, const BossSheets& sheets) : FieldBossOf(game, sheets, ID) {}

  State state = State::Walk;
  Attack next = Attack::Charge;
  std::vector<Vec2> pack;  // where the mice will come up

  bool is(State s) const { return stage == Stage::Fight && state == s; }

 private:
  void enter(State s) {
    state = s;
    st = 0;
  }
  void begin() override { next = Attack::Charge; }
  void rest() override { state = State::Walk; }
  void act(double dt) override;
  void clear() override { pack.clear(); }
  void on_wall(bool x, bool y) override;
  std::string_view kind_state() const override { return STATE_NAMES[static_cast<std::size_t>(state)]; }
  void draw_ground(const BossPen& p) const override;
  void draw_body(const BossPen& p, Vec2 s) const override;
  void hash_kind(Hasher& h) const override;
};

}  // namespace zint

#pragma once
// The wisp mother: floats at a distance, fires rings of orbs with gaps to slip
// through, and fades out to come back where the hero's feet were.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/bosses/field_boss.h"

namespace zint {

// Its machine's states (the first is the resting one).
enum class WispMotherState : std::uint8_t { Float, RingWarn, RingFire, FadeOut, Gone, FadeIn };

// Its numbers, from its row of the bosses table (FieldBossOf::tune).
struct WispMotherTuning : FieldBoss::KindTuning {
  static constexpr bool RINGS = true;
  double touch_damage = 0.0, keep_away = 0.0, float_speed = 0.0, ring_warn = 0.0, attack_gap = 0.0,
      fade_warn = 0.0, fade_damage = 0.0;
  int ring_waves = 0;
  void read(const FieldBoss& b);
};

class WispMother final : public FieldBossOf<WispMother, WispMotherState, WispMotherTuning> {
 public:
  static constexpr std::string_view ID = "wisp_mother";
  static constexpr std::array<std::string_view, 1> SHEETS = {"wisp_mother_float_body"};
  using State = WispMotherState;
  static constexpr std::array<std::string_view, 6> STATE_NAMES = {"float",   "ringWarn", "ringFire",
                                                                  "fadeOut", "gone",     "fadeIn"};
  enum class Attack : std::uint8_t { Ring, Fade };

  WispMother(Game& game, const BossSheets& sheets) : FieldBossOf(game, sheets, ID) {}

  Attack next = Attack::Ring;
  double alpha = 1.0;  // how much of her shows
  int waves = 0;       // ring waves fired in this attack
  Vec2 to;             // where she comes back

 private:
  void begin() override {
    next = Attack::Ring;
    alpha = 1;
    waves = 0;
  }
  void act(double dt) override;
  void draw_body(const BossPen& p, Vec2 s) const override;
  void draw_wisp(const BossPen& p, Vec2 s, double a, std::optional<Color> tint) const;
  void draw_spirit(const BossPen& p, Vec2 at, Vec2 vel, int i, double a, std::optional<Color> tint) const;
  void hash_kind(Hasher& h) const override;
};

}  // namespace zint

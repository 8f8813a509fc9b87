#pragma once
// The candle imp lord: calls a rain of wax whose drops leave slowing
// puddles, and runs a trail of fire, turning after the hero.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/bosses/field_boss.h"

namespace zint {

// Its machine's states (the first is the resting one).
enum class CandleImpLordState : std::uint8_t { Walk, RainWarn, TrailWarn, Trail };

// Its numbers, from its row of the bosses table (FieldBossOf::tune).
struct CandleImpLordTuning : FieldBoss::KindTuning {
  double puddle_slow = 0.0, rain_warn = 0.0, puddle_time = 0.0, rain_damage = 0.0, fire_life = 0.0,
      fire_damage = 0.0, touch_damage = 0.0, walk_speed = 0.0, rain_spread = 0.0, attack_gap = 0.0,
      trail_warn = 0.0, trail_turn = 0.0, trail_speed = 0.0, trail_time = 0.0;
  int rain_drops = 0;
  void read(const FieldBoss& b);
};

class CandleImpLord final : public FieldBossOf<CandleImpLord, CandleImpLordState, CandleImpLordTuning> {
 public:
  static constexpr std::string_view ID = "candle_imp_lord";
  static constexpr std::array<std::string_view, 2> SHEETS = {"candle_imp_walk_pl2", "candle_imp_noflame"};
  using State = CandleImpLordState;
  static constexpr std::array<std::string_view, 4> STATE_NAMES = {"walk", "rainWarn", "trailWarn", "trail"};
  enum class Attack : std::uint8_t { Rain, Trail };

  struct Drop {
    Vec2 pos;
    double delay = 0.0;
    bool landed = false;
  };
  struct Puddle {
    Vec2 pos;
    double r = 11.0;
    double t = 0.0;
  };
  struct Fire {
    Vec2 pos;
    double t = 0.0;
    double ph = 0.0;
  };

  CandleImpLord(Game& game, const BossSheets& sheets) : FieldBossOf(game, sheets, ID) {}

  Attack next = Attack::Rain;
  std::vector<Drop> rain;
  std::vector<Puddle> puddles;
  std::vector<Fire> fires;
  double drop_at = 0.0;  // s before the trail's next fire

  // Whether the feet lie in the puddle's ellipse.
  static bool in_puddle(const Puddle& p, Vec2 feet);
  double pip_slow() const override;

 private:
  void begin() override { next = Attack::Rain; }
  void act(double dt) override;
  void hazards(double dt) override;
  void clear() override {
    rain.clear();
    puddles.clear();
    fires.clear();
  }
  void on_wall(bool x, bool y) override;
  void more_holes(std::vector<LightHole>& out) const override;
  void draw_ground(const BossPen& p) const override;
  void draw_body(const BossPen& p, Vec2 s) const override;
  void draw_air(const BossPen& p) const override;
  void hash_kind(Hasher& h) const override;
};

}  // namespace zint

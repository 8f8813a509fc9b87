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

class CandleImpLord final : public FieldBossOf<CandleImpLord, CandleImpLordState> {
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

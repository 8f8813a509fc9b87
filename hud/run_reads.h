#pragma once
// What the interface reads from the run that the run's own systems compute.
// Where Game or the bosses offer the operation it is called; until a system has
// it, the value is worked out here from the fields the run already keeps
// (the same rules), so the interface draws true numbers either way.
#include <algorithm>
#include <cmath>
#include <concepts>
#include <optional>
#include <string_view>

#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"

namespace zint::run_reads {

// Experience needed to leave `level`.
template <class G>
int need_for(const G& g, int level) {
  if constexpr (requires { g.need_for(level); }) {
    return g.need_for(level);
  } else {
    const double k = level - 1;
    if (g.stage.has_xp_curve)
      return std::max(1, static_cast<int>(std::lround(g.stage.xp_base + g.stage.xp_linear * k +
                                                      g.stage.xp_square * k * k)));
    const double v = jr::num(*g.progression, "xp_first_level", 5.0) + k * jr::num(*g.progression, "xp_per_level", 6.0);
    return std::max(1, static_cast<int>(std::clamp(v, 1.0, 1e9)));
  }
}

// Experience needed to leave the current level.
template <class G>
int need(const G& g) {
  if constexpr (requires { g.need(); }) {
    return g.need();
  } else {
    return need_for(g, g.lv);
  }
}

// The current measure of star i.
template <class G>
int star_value(const G& g, int i) {
  if constexpr (requires { g.star_value(i); }) {
    return g.star_value(i);
  } else {
    if (i < 0 || static_cast<std::size_t>(i) >= g.stage.stars.size()) return 0;
    const std::string_view kind = g.stage.stars[static_cast<std::size_t>(i)].kind;
    if (kind == "level") return g.lv;
    if (kind == "candles") return static_cast<int>(g.candles_lit.size());
    if (kind == "chests") return g.chests_opened;
    return 0;
  }
}

// Whether star i of the stage was banked by an earlier win.
inline bool banked(const Game& g, int i) {
  const Json& list = jr::array(jr::object(g.save, "stars"), g.stage.id);
  return i >= 0 && static_cast<std::size_t>(i) < list.size() && list[static_cast<std::size_t>(i)].is_boolean() &&
         list[static_cast<std::size_t>(i)].template get<bool>();
}

// The field boss of the open crypt: fighting now, where its body stands, its
// health left (0 once fallen) and whether its bar takes the rage frame.
inline bool boss_active(const FieldBosses& b) { return b.fighting(); }

inline std::optional<Vec2> boss_pos(const FieldBosses& b) {
  if (const Enemy* e = b.body()) return e->pos;
  return std::nullopt;
}

inline double boss_hp(const FieldBosses& b) {
  const std::optional<BossBar> bar = b.bar();
  const double v = bar ? bar->hp : 0.0;
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

inline bool boss_rage(const FieldBosses& b) {
  const std::optional<BossBar> bar = b.bar();
  return bar && bar->enraged;
}

}  // namespace zint::run_reads

/*
 * Holds two fixed tables that turn data-table keys into the icon, wording and scale a card prints,
 * and finds rows by scanning them in order. The lookups hand out pointers and spans into static
 * constants, so callers may keep them and must not free them.
 */
#include "game/card_look.h"

#include <array>

#include "engine/core/banned.h"

namespace zint {

namespace {

// Percentages carry a plus only as a gain: the "from" value of a level shows
// the same text without it.
constexpr std::array<StatLook, 7> LOOKS = {{
    {"max_health", "hp", "MAX HP", "+{}", 1},
    {"move_speed_bonus", "speed", "SPEED", "+{}%", 100},
    {"regen_per_second", "heal", "HEAL PER SEC", "+{}", 1},
    {"damage_reduction", "hp", "HURT LESS", "{}%", 100},
    {"pickup_bonus", "reach", "PICKUP", "+{}%", 100},
    {"cooldown_reduction", "rate", "FIRE RATE", "+{}%", 100},
    {"damage_bonus", "damage", "ALL DAMAGE", "+{}%", 100},
}};
// Factor 1 passes the table's number on unscaled: 0.25 stays 0.25 and does not become 25 as a
// percent row would make it.
constexpr StatLook UNKNOWN{"", "spark", "BONUS", "+{}", 1};

constexpr std::array<LevelKeyLook, 10> KEY_LOOKS = {{
    {"damage", "damage", "DAMAGE", "damage", "DMG"},
    {"count", "count", "", "", "COUNT"},
    {"hits", "count", "PIERCE", "enemies hit", "PIERCE"},
    {"bounces", "count", "BOUNCES", "bounces", "BOUNCE"},
    {"cooldown", "rate", "FIRE RATE", "fire rate", "RATE"},
    {"radius", "reach", "REACH", "reach", "REACH"},
    {"duration", "rate", "LASTS", "lasts", "LASTS"},
    {"lure", "lure", "LURES FOES", "lures foes", "LURE"},
    {"sides", "reach", "BOTH WAYS", "both ways", "SIDES"},
    {"spacing", "count", "PRINTS", "prints", "PRINTS"},
}};

}  // namespace

const StatLook* find_stat_look(std::string_view stat) {
  for (const StatLook& s : LOOKS)
    if (s.stat == stat) return &s;
  // A miss is not swapped for UNKNOWN here, so callers test for nullptr or fetch unknown_stat_look
  // themselves.
  return nullptr;
}

const StatLook& unknown_stat_look() { return UNKNOWN; }

std::span<const StatLook> stat_looks() { return LOOKS; }

const LevelKeyLook* find_level_key_look(std::string_view key) {
  for (const LevelKeyLook& k : KEY_LOOKS)
    if (k.key == key) return &k;
  return nullptr;
}

}  // namespace zint

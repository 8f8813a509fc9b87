/*
 * Lists the limits that each data table is held to: where a value sits, what type it has, its
 * range and what replaces a wrong one. The small helpers each fill a Rule for one kind of value,
 * build strings them into one list, and all() keeps that list for the whole run. check_table goes
 * through it from top to bottom, takes the rules whose table name fits and applies them one after
 * another, so a later rule sees what an earlier one has mended. The order inside a table is
 * therefore part of the meaning.
 */
#include "data/table_rules.h"

#include "engine/core/banned.h"

namespace zint::table_rules {

namespace {

// The ranges are wide on purpose: any tuning a designer would try fits, and
// what falls outside is a number no run can live with. Times that something
// waits on are above 0 where 0 would fire every frame; counts that the game
// loops over stop at a few hundred; health and damage stay finite and small
// enough that every foe and boss can fall.
constexpr double BIG = 1e5;  // the widest magnitude any tuning number takes

// Both ends of the range are allowed values. `def` replaces a value of the wrong type, while a
// number outside the range goes to the nearer end: for max_health with 1, BIG and 100, a text
// becomes 100, but -5 becomes 1. An absent value is not filled in, so the reader's own default
// still counts and should agree with `def`. Members of Rule not named here keep the defaults of
// Rule itself.
Rule num(const char* t, const char* path, double lo, double hi, double def) { return {t, path, Want::Num, lo, hi, def}; }
// Differs from num in how a replacement is stored: the check writes it as a 64-bit integer, so
// `lo`, `hi` and `def` should be whole numbers themselves, or their fraction is cut off. A number
// already inside the range is not rounded or rewritten.
Rule whole(const char* t, const char* path, double lo, double hi, double def) {
  return {t, path, Want::Int, lo, hi, def};
}
// The default travels in the numeric `def` as 1 or 0, and the check reads anything but 0 as true.
// The two range fields are not used for this kind. A 1 or "true" in the data is not taken as a
// flag and gets the default.
Rule flag(const char* t, const char* path, bool def) { return {t, path, Want::Bool, 0, 0, def ? 1.0 : 0.0}; }
// Only the type is checked, not whether the text names something that exists. `def` comes in for a
// value of another type: a starting_weapon_id of 7 becomes "bell", while an absent one stays
// absent. The three zeros are not read for a text.
Rule text(const char* t, const char* path, const char* def = "") {
  return {t, path, Want::Text, 0, 0, 0, def};
}
// Turns a value of another type into {}, whose members then count as absent. With "base_stats": 5
// the hero gets an empty object, the rules below base_stats find nothing to mend, and the readers'
// defaults apply. No range or default is needed.
Rule object(const char* t, const char* path) { return {t, path, Want::Object}; }
// A list of rows; `need` when the game cannot play without one.
Rule rows(const char* t, const char* path, double lo, double hi, bool need = false) {
  // Entries that are not objects are removed before the length is judged. `hi` cuts a list of any
  // kind of rule user: with 64, a list of 65 loses its last row. `lo` has an effect only together
  // with `need`, when a missing or shorter list is replaced by the packaged one; without `need`, a
  // value that is no list becomes an empty list.
  return {t, path, Want::Rows, lo, hi, 0, "", need};
}
Rule list(const char* t, const char* path, double lo, double hi, bool need = false) {
  return {t, path, Want::List, lo, hi, 0, "", need};
}
// Numbers whose readers keep their own defaults (the rooms foe tuning): held
// to the range, and one of the wrong type removed so the reader's default applies.
Rule own_default(const char* t, const char* path, double lo, double hi) {
  Rule r = num(t, path, lo, hi, 0);
  r.drop_wrong = true;
  return r;
}
// Numbers among texts (colours, names): the numbers held to the range, and a
// value of the other kind than the packaged one takes the packaged value.
Rule tuning(const char* t, const char* path, double lo, double hi, double def) {
  // `def` is not used for a value of the wrong kind: that takes the packaged value. For
  // "tuning/tick", 0 is held to 0.02, but a text where the packaged table has a number becomes
  // that packaged number, not 0.3. A text where the packaged value is also a text is left alone.
  Rule r = num(t, path, lo, hi, def);
  r.numbers_only = true;
  return r;
}

// Paths are split at "/": "*" stands for any member or entry, "*_arc" for members whose name ends
// so, and a number for one place in a list. A path that leads nowhere does nothing and logs
// nothing, so a misspelt one goes unnoticed. A rule for a container belongs before the rules for
// what is inside it, so that those meet the mended container.
std::vector<Rule> build() {
  Rule legs = rows("stages", "stages/*/legs", 1, 64, true);
  // Set by hand because rows() has no argument for it. Without it, a rooms stage lacking "legs"
  // would be given the packaged legs, since the list is marked as needed.
  legs.unless_kind = "rooms";  // a rooms stage is played room by room
  return {
      // heroes
      rows("heroes", "heroes", 1, 64, true),
      text("heroes", "heroes/*/id"),
      text("heroes", "heroes/*/name"),
      object("heroes", "heroes/*/base_stats"),
      num("heroes", "heroes/*/base_stats/max_health", 1, BIG, 100),
      num("heroes", "heroes/*/base_stats/move_speed", 1, 2000, 60),
      num("heroes", "heroes/*/base_stats/pickup_radius", 0, 2000, 30),
      num("heroes", "heroes/*/base_stats/hit_radius", 0, 200, 6),
      text("heroes", "heroes/*/starting_weapon_id", "bell"),

      // weapons: each level key is a list, one number per level
      whole("weapons", "max_level", 1, 50, 5),
      rows("weapons", "weapons", 1, 64, true),
      text("weapons", "weapons/*/id"),
      text("weapons", "weapons/*/name"),
      text("weapons", "weapons/*/description"),
      text("weapons", "weapons/*/tagline"),
      text("weapons", "weapons/*/icon"),
      text("weapons", "weapons/*/count_noun", "count"),
      object("weapons", "weapons/*/levels"),
      object("weapons", "weapons/*/tuning"),
      object("weapons", "weapons/*/evolve"),
      text("weapons", "weapons/*/evolve/name"),
      text("weapons", "weapons/*/evolve/tagline"),
      text("weapons", "weapons/*/evolve/with"),
      text("weapons", "weapons/*/evolve/with_rooms"),
      object("weapons", "weapons/*/evolve/levels"),
      list("weapons", "weapons/*/levels/*", 0, 100),
      num("weapons", "weapons/*/levels/cooldown/*", 0.05, 600, 1),
      num("weapons", "weapons/*/evolve/levels/cooldown", 0.05, 600, 1),
      whole("weapons", "weapons/*/levels/count/*", 0, 64, 1),
      whole("weapons", "weapons/*/evolve/levels/count", 0, 64, 1),
      whole("weapons", "weapons/*/levels/hits/*", 0, 1000, 1),
      whole("weapons", "weapons/*/evolve/levels/hits", 0, 1000, 1),
      whole("weapons", "weapons/*/levels/bounces/*", 0, 100, 1),
      whole("weapons", "weapons/*/evolve/levels/bounces", 0, 100, 1),
      whole("weapons", "weapons/*/levels/sides/*", 0, 16, 1),
      whole("weapons", "weapons/*/evolve/levels/sides", 0, 16, 1),
      num("weapons", "weapons/*/levels/duration/*", 0, 600, 1),
      num("weapons", "weapons/*/evolve/levels/duration", 0, 600, 1),
      num("weapons", "weapons/*/levels/*/*", 0, BIG, 10),
      num("weapons", "weapons/*/evolve/levels/*", 0, BIG, 10),
      tuning("weapons", "weapons/*/tuning/tick", 0.02, 600, 0.3),
      tuning("weapons", "weapons/*/tuning/hit_cooldown", 0.02, 600, 0.5),
      tuning("weapons", "weapons/*/tuning/retarget", 0.02, 600, 0.5),
      tuning("weapons", "weapons/*/tuning/*_life", 0.01, 600, 0.3),
      tuning("weapons", "weapons/*/tuning/lifetime", 0.01, 600, 1),
      tuning("weapons", "weapons/*/tuning/flight_time", 0.01, 600, 0.5),
      tuning("weapons", "weapons/*/tuning/*", -BIG, BIG, 0),

      // enemies
      rows("enemies", "enemies", 1, 256, true),
      text("enemies", "enemies/*/id"),
      text("enemies", "enemies/*/sprite"),
      text("enemies", "enemies/*/death_color", "#e6dac0"),
      num("enemies", "enemies/*/max_health", 0.1, 10000, 10),
      num("enemies", "enemies/*/move_speed", 1, 2000, 30),
      num("enemies", "enemies/*/contact_damage", 0.1, 10000, 1),
      num("enemies", "enemies/*/radius", 1, 200, 6),
      whole("enemies", "enemies/*/xp_value", 0, 1000, 1),
      num("enemies", "enemies/*/scale", 0.1, 10, 1),
      num("enemies", "enemies/*/wobble", 0, 2000, 0),
      flag("enemies", "enemies/*/ignores_lure", false),
      flag("enemies", "enemies/*/floats", false),

      // upgrades
      whole("upgrades", "max_level", 1, 50, 5),
      rows("upgrades", "upgrades", 0, 256),
      text("upgrades", "upgrades/*/id"),
      text("upgrades", "upgrades/*/name"),
      text("upgrades", "upgrades/*/description"),
      text("upgrades", "upgrades/*/tagline"),
      text("upgrades", "upgrades/*/icon"),
      rows("upgrades", "upgrades/*/effects", 0, 16),
      text("upgrades", "upgrades/*/effects/*/stat"),
      object("upgrades", "fallback"),
      text("upgrades", "fallback/id", "snack"),
      text("upgrades", "fallback/name", "Tuna snack"),
      text("upgrades", "fallback/description"),
      text("upgrades", "fallback/icon", "snack"),
      text("upgrades", "fallback/tagline"),
      num("upgrades", "upgrades/*/effects/*/per_level", -1000, 10000, 0),
      num("upgrades", "upgrades/*/heal_on_pick", 0, BIG, 0),
      num("upgrades", "fallback/heal_fraction", 0, 1, 0.4),

      // waves
      num("waves", "spawns_per_second", 0.01, 100, 1),
      num("waves", "rate_growth", 0, 1, 0.035),
      object("waves", "lull"),
      object("waves", "events"),
      object("waves", "elite"),
      num("waves", "lull/seconds", 0, 600, 0),
      num("waves", "lull/rate", 0, 10, 1),
      whole("waves", "max_alive", 1, 2000, 350),
      text("waves", "default_enemy", "mouse"),
      rows("waves", "mix", 0, 64),
      text("waves", "mix/*/enemy_id", "mouse"),
      num("waves", "mix/*/after", 0, BIG, 0),
      num("waves", "mix/*/below", 0, 1, 0),
      num("waves", "spawn_margin", 0, 2000, 24),
      num("waves", "health_growth_per_minute", 0, 100, 0.4),
      num("waves", "speed_jitter", 0, 1, 0.1),
      num("waves", "despawn_distance_factor", 1, 100, 1.5),
      num("waves", "events/every_seconds", 1, 3600, 75),
      rows("waves", "events/list", 0, 64),
      text("waves", "events/list/*/kind", "ring"),
      text("waves", "events/list/*/enemy_id", "mouse"),
      text("waves", "events/list/*/title"),
      whole("waves", "events/list/*/count", 0, 500, 12),
      num("waves", "events/list/*/spread", 0, 10, 3.141592653589793),
      text("waves", "elite/enemy_id", "brute"),
      num("waves", "elite/at_share", 0, 1, 0.5),
      num("waves", "elite/health", 0.1, 1000, 8),
      num("waves", "elite/scale", 0.1, 10, 1.6),

      // economy
      object("economy", "paw_coins"),
      object("economy", "paw_coins/drop_chance"),
      object("economy", "paw_coins/value"),
      object("economy", "skill_draw"),
      num("economy", "paw_coins/drop_chance/*", 0, 1, 0),
      whole("economy", "paw_coins/value/*", 0, 10000, 10),
      num("economy", "paw_coins/pickup_radius", 0, 2000, 30),
      whole("economy", "skill_draw/first_cost", 0, 1e9, 750),
      whole("economy", "skill_draw/cost_step", 0, 1e9, 200),
      whole("economy", "skill_draw/cards", 1, 64, 5),

      // progression
      whole("progression", "xp_first_level", 1, 1e6, 5),
      whole("progression", "xp_per_level", 0, 1e6, 6),
      object("progression", "choice_weights"),
      num("progression", "choice_weights/*", 0, 1000, 1),
      whole("progression", "slots", 1, 16, 6),
      whole("progression", "levelup_choices", 1, 3, 3),
      num("progression", "player_invulnerability_seconds", 0, 60, 0.6),
      num("progression", "levelup_heal", 0, 1, 0),
      whole("progression", "view_width", 64, 4096, 240),

      // chests
      list("chests", "spawn_every_seconds", 2, 2),
      num("chests", "spawn_every_seconds/*", 1, 3600, 55),
      whole("chests", "max_on_ground", 0, 64, 2),
      num("chests", "rare_chance", 0, 1, 0.2),
      list("chests", "spawn_distance", 2, 2),
      num("chests", "spawn_distance/*", 0, 2000, 80),
      num("chests", "pickup_radius", 0, 500, 9),
      num("chests", "reveal_seconds", 0, 60, 1.8),
      rows("chests", "items", 0, 256),
      text("chests", "items/*/rarity", "common"),
      object("chests", "items/*/effect"),
      text("chests", "items/*/effect/type"),
      text("chests", "items/*/icon"),
      text("chests", "items/*/name"),
      text("chests", "items/*/description"),
      num("chests", "items/*/effect/amount", 0, BIG, 30),
      num("chests", "items/*/effect/speed", 0, BIG, 320),

      // skills
      whole("skills", "max_level", 1, 1000, 5),
      num("skills", "damage_reduction_cap", 0, 0.95, 0.75),
      list("skills", "cheers", 0, 64),
      text("skills", "cheers/*"),
      rows("skills", "skills", 0, 64),
      text("skills", "skills/*/id"),
      text("skills", "skills/*/stat"),
      text("skills", "skills/*/name"),
      text("skills", "skills/*/label"),
      text("skills", "skills/*/icon"),
      text("skills", "skills/*/tile_icon"),
      num("skills", "skills/*/show", 0, 1e6, 1),
      whole("skills", "skills/*/decimals", 0, 6, 0),
      num("skills", "skills/*/per_level", -1000, 10000, 0),

      // stages
      rows("stages", "stages", 1, 256, true),
      text("stages", "stages/*/id", "level1"),
      text("stages", "stages/*/kind"),
      text("stages", "stages/*/name"),
      text("stages", "stages/*/title"),
      object("stages", "stages/*/look"),
      // white leaves the crypt's own colours, as the look's reader does for a non-colour
      text("stages", "stages/*/look/*", "#ffffff"),
      legs,
      text("stages", "stages/*/legs/*/boss"),
      text("stages", "stages/*/stars/*/kind"),
      text("stages", "stages/*/stars/*/name"),
      text("stages", "stages/*/stars/*/short"),
      object("stages", "stages/*/xp_curve"),
      object("stages", "stages/*/foes"),
      object("stages", "stages/*/foes/xp"),
      own_default("stages", "stages/*/foes/xp/*", 0, 1000),
      list("stages", "stages/*/foes/boss_coins", 0, 2),
      whole("stages", "stages/*/foes/boss_coins/*", 0, 500, 24),
      own_default("stages", "stages/*/foes/*", 0, BIG),
      object("stages", "catch_up"),
      rows("stages", "stages/*/bosses", 0, 64),
      text("stages", "stages/*/bosses/*/sprite"),
      list("stages", "stages/*/bosses/*/crop", 0, 2),
      num("stages", "stages/*/bosses/*/crop/*", 0, 4096, 0),
      whole("stages", "stages/*/bosses/*/room", 0, 1000, 0),
      flag("stages", "stages/*/bosses/*/secret", false),
      whole("stages", "stages/*/legs/*/kills", 1, 1e6, 1),
      num("stages", "stages/*/boss_health", 0.05, 10, 1),
      whole("stages", "stages/*/clear_bonus", 0, 1e6, 0),
      whole("stages", "stages/*/three_star_bonus", 0, 1e6, 0),
      whole("stages", "stages/*/unlock_stars", 0, 3, 2),
      whole("stages", "stages/*/checkpoint", -1, 1000, -1),
      rows("stages", "stages/*/stars", 0, 16),
      whole("stages", "stages/*/stars/*/goal", 0, 1e6, 1),
      num("stages", "stages/*/xp_curve/base", 0, 1e6, 3),
      num("stages", "stages/*/xp_curve/linear", 0, 1e6, 2),
      num("stages", "stages/*/xp_curve/square", 0, 1e4, 0),
      num("stages", "catch_up/seconds_per_kill", 0, 60, 0.6),
      num("stages", "catch_up/min_health", 0, 1, 0.6),
      num("stages", "catch_up/extra_per_second", 0, 100, 1),
      num("stages", "boss_warning_seconds", 0, 60, 2),
      num("stages", "boss_defeated_seconds", 0, 60, 2.2),
      num("stages", "arena_size", 200, 10000, 1000),

      // bosses: health every weapon can wear down, counts the attacks loop
      // over, times above 0 where an attack waits on them
      rows("bosses", "bosses", 1, 64, true),
      text("bosses", "bosses/*/id"),
      text("bosses", "bosses/*/name", "BOSS"),
      flag("bosses", "bosses/*/secret", false),
      num("bosses", "bosses/*/boss_hp", 1, BIG, 1000),
      list("bosses", "bosses/*/coins", 0, 2),
      whole("bosses", "bosses/*/coins/*", 0, 500, 24),
      num("bosses", "bosses/*/heal", 0, BIG, 20),
      num("bosses", "bosses/*/rage_at", 0, 1, 0.4),
      num("bosses", "bosses/*/rage_speed", 0, 10, 1),
      num("bosses", "bosses/*/puddle_slow", 0, 1, 0.4),
      num("bosses", "bosses/*/sweep_faster", 0, 1, 0.15),
      num("bosses", "bosses/*/*_arc", 0, 360, 90),
      num("bosses", "bosses/*/*_arc_min", 0, 360, 60),
      num("bosses", "bosses/*/*_damage", 0, 10000, 10),
      num("bosses", "bosses/*/*_speed", 0, 5000, 60),
      num("bosses", "bosses/*/trail_turn", 0, 100, 2),
      num("bosses", "bosses/*/*_radius", 0, 2000, 60),
      num("bosses", "bosses/*/*_reach", 0, 2000, 100),
      num("bosses", "bosses/*/*_length", 0, 2000, 180),
      num("bosses", "bosses/*/*_spread", 0, 2000, 70),
      num("bosses", "bosses/*/*_width", 0, 2000, 40),
      num("bosses", "bosses/*/keep_away", 0, 2000, 90),
      num("bosses", "bosses/*/gap_min", 0, 2000, 40),
      num("bosses", "bosses/*/gap_step", 0, 2000, 30),
      num("bosses", "bosses/*/gap_slant", -2000, 2000, 0),
      num("bosses", "bosses/*/gap_shrink", 0, 2000, 8),
      num("bosses", "bosses/*/sweep_shorter", 0, 2000, 12),
      list("bosses", "bosses/*/portrait", 0, 4),
      text("bosses", "bosses/*/portrait/0"),
      num("bosses", "bosses/*/portrait/1", -4096, 4096, 0),
      num("bosses", "bosses/*/portrait/2", -4096, 4096, 0),
      num("bosses", "bosses/*/portrait/3", -4096, 4096, 0),
      num("bosses", "bosses/*/*_warn", 0, 60, 0.7),
      num("bosses", "bosses/*/*_time", 0.05, 600, 1),
      num("bosses", "bosses/*/*_time_min", 0.05, 600, 0.6),
      num("bosses", "bosses/*/*_life", 0.05, 600, 1.5),
      num("bosses", "bosses/*/attack_gap", 0.1, 600, 2),
      num("bosses", "bosses/*/wave_gap", 0.05, 600, 0.6),
      whole("bosses", "bosses/*/*_count", 0, 200, 3),
      whole("bosses", "bosses/*/*_orbs", 0, 200, 12),
      whole("bosses", "bosses/*/*_drops", 0, 200, 8),
      whole("bosses", "bosses/*/*_waves", 0, 200, 3),
      whole("bosses", "bosses/*/*_gaps", 0, 200, 2),
      whole("bosses", "bosses/*/grave_max", 0, 200, 6),
      whole("bosses", "bosses/*/grave_more", 0, 200, 1),
      tuning("bosses", "bosses/*/*", -BIG, BIG, 0),
  };
}

}  // namespace

// Hands out the same list on each call, for all tables together; the caller filters by table name.
// The checker keeps a pointer to a rule and views into its path while it works, so the list must
// not be rebuilt or changed in between, which the const reference guards.
const std::vector<Rule>& all() {
  // Built on the first call rather than at program start, so it is ready for whichever code asks
  // first, and C++ makes this first construction happen once even with several threads.
  static const std::vector<Rule> rules = build();
  return rules;
}

}  // namespace zint::table_rules

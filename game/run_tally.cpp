/*
 * Adds up damage, level times and boss fights as a run reports them, and report() turns the sums
 * into shares and one JSON object. Times start at -1, meaning not happened yet.
 */
#include "game/run_tally.h"

#include <algorithm>

#include "engine/core/banned.h"

namespace zint {

void RunTally::taken(double amount, double max_hp, bool hunting) {
  const double share = max_hp > 0 ? amount / max_hp : 0.0;
  (hunting ? hurt_hunt : hurt_boss) += amount;
  (hunting ? hurt_hunt_share : hurt_boss_share) += share;
}

void RunTally::dealt_by(double amount) {
  // Written as a negation so that NaN is turned away too.
  if (!(amount > 0)) return;
  dealt += amount;
  by_weapon[std::string(source.empty() ? std::string_view("other") : source)] += amount;
}

void RunTally::took_weapon(const std::string& id) {
  // Only the first pick sets the mark; taking the weapon again leaves it.
  if (!dealt_before.count(id)) dealt_before[id] = dealt;
}

void RunTally::reached(int level, double t) {
  // A jump from level 4 to 10 stamps both 5 and 10 with the same time.
  for (std::size_t i = 0; i < LEVEL_MARKS.size(); ++i)
    if (level >= LEVEL_MARKS[i] && level_at[i] < 0) level_at[i] = t;
}

void RunTally::boss_fell(const std::string& id, double t) {
  if (boss_in >= 0) fights[id] = t - boss_in;
  boss_in = -1.0;
}

Json RunTally::report() const {
  Json shares = Json::object();
  for (const auto& [id, before] : dealt_before) {
    // With 300 dealt in all, 100 of it before the pick, a weapon that did 50 gets 50 / 200 = 0.25.
    const double while_owned = dealt - before;
    const auto it = by_weapon.find(id);
    shares[id] = while_owned > 0 && it != by_weapon.end() ? it->second / while_owned : 0.0;
  }
  Json levels = Json::object();
  for (std::size_t i = 0; i < LEVEL_MARKS.size(); ++i)
    levels[std::to_string(LEVEL_MARKS[i])] = level_at[i];
  return {{"hurt_hunt", hurt_hunt},
          {"hurt_boss", hurt_boss},
          {"hurt_hunt_share", hurt_hunt_share},
          {"hurt_boss_share", hurt_boss_share},
          {"dealt", dealt},
          {"weapon_share", shares},
          {"level_at", levels},
          {"fights", fights},
          {"first_snack", first_snack},
          {"first_boss_health", first_boss_health}};
}

}  // namespace zint

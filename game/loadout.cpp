/*
 * Turns text such as "lv=12" followed by id and level pairs into levels on a Game, and back again.
 * parse checks only the form and fits checks the ids against the game's tables. Call fits before
 * apply, because apply takes any id that is not a weapon for a passive.
 */
#include "game/loadout.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/core/banned.h"
#include "game/game.h"
#include "hud/hud.h"

namespace zint {

namespace {
constexpr int MAX_LEVEL = 999;

std::optional<int> whole(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Comparing end with the end of the text rejects leftovers: "3x" fails although from_chars reads
  // a 3.
  if (ec != std::errc{} || end != s.data() + s.size() || v < 1 || v > MAX_LEVEL) return std::nullopt;
  return v;
}
}  // namespace

std::optional<Loadout> Loadout::parse(std::string_view text, std::string& error) {
  Loadout out;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    // A trailing comma is accepted, but an empty item between two commas is an error.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    const std::size_t eq = item.find('=');
    const auto level = eq == std::string_view::npos ? std::nullopt : whole(item.substr(eq + 1));
    const std::string_view id = item.substr(0, eq);
    if (!level || id.empty()) {
      error = fmt::format("--loadout: '{}' is not <id>=<level from 1 to {}>", item, MAX_LEVEL);
      return std::nullopt;
    }
    if (id == "lv")
      out.lv = *level;
    else
      out.items.emplace_back(id, *level);
  }
  return out;
}

bool Loadout::fits(const Game& g, std::string& error) const {
  for (const auto& [id, level] : items) {
    if (g.weapon_defs.count(id) || g.upgrade_defs.count(id)) continue;
    error = fmt::format("--loadout: '{}' is neither a weapon nor a passive", id);
    return false;
  }
  return true;
}

void Loadout::apply(Game& g) const {
  if (lv > 0) {
    g.lv = lv;
    g.xp = 0;
  }
  bool weapons = false;
  for (const auto& [id, level] : items)
    if (g.weapon_defs.count(id)) {
      // The first weapon clears the equipment once; a loadout with passives alone leaves it in
      // place.
      if (!weapons) g.equip = Json::object();
      weapons = true;
      g.equip[id] = std::min(level, g.max_weapon_level);
    } else {
      g.passives[id] = std::min(level, g.max_upgrade_level);
    }
  // Comes after the loop because the passives just set can raise max_hp().
  g.p.hp = g.max_hp();
  if (g.hud) g.hud->render_slots();
}

std::string Loadout::of(const Game& g) {
  std::string out = fmt::format("lv={}", g.lv);
  for (const Json* list : {&g.equip, &g.passives})
    for (auto it = list->begin(); it != list->end(); ++it)
      out += fmt::format(",{}={}", it.key(), jr::as_int(*it, 1));
  return out;
}

}  // namespace zint

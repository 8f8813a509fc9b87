#pragma once
// A test tool, like the autopilot: "lv=N,<id>=<level>,..." sets the hero's
// level, weapons and passives when a run begins, so a later room can be
// played as a run would reach it (the headless host's --loadout).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zint {

class Game;

struct Loadout {
  int lv = 0;  // 0 leaves the level as it is
  std::vector<std::pair<std::string, int>> items;  // weapon or passive id, level

  // Nothing and `error` for text that is not of that form.
  static std::optional<Loadout> parse(std::string_view text, std::string& error);
  // False and `error` when an id is neither a weapon nor a passive of the tables.
  bool fits(const Game& g, std::string& error) const;
  // Puts it on the run (levels held to the tables' caps); full health.
  void apply(Game& g) const;
  // The run's own, in the same form.
  static std::string of(const Game& g);
};

}  // namespace zint

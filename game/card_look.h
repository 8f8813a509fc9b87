#pragma once
// How a level-up card shows a passive's stat: the stat glyph, the label, the
// value's text and the factor from the table's number to the shown one
// (0.08 damage_bonus reads "+8%"). Every stat the run reads has a look, so no
// table key reaches a card as it is spelt in the table.
#include <span>
#include <string_view>

namespace zint {

struct StatLook {
  std::string_view stat;
  std::string_view icon;    // a stat glyph of the chooser
  std::string_view label;   // small capitals, fits the stats box
  std::string_view format;  // fmt text around the shown number
  double factor = 1;        // table number x factor = shown number
};

// The look of `stat`, or nullptr for a stat no card knows.
const StatLook* find_stat_look(std::string_view stat);
// The look a stat without one is shown by (its row reads "+N" beside a spark).
const StatLook& unknown_stat_look();
std::span<const StatLook> stat_looks();

// How a card names a weapon's level key: the label of its stats row ("" for
// the weapon's own count noun, "BALLS"), the word in the card's description
// and the short word of its change line.
struct LevelKeyLook {
  std::string_view key;
  std::string_view icon;
  std::string_view label;
  std::string_view phrase;
  std::string_view short_label;
};

// The look of a weapon level key, or nullptr for one no card knows.
const LevelKeyLook* find_level_key_look(std::string_view key);

}  // namespace zint

#pragma once
// What a level-up offers and how its cards read. Game::open_level draws the
// offers and builds their cards once; the card chooser shows the cards, the
// HUD flies the picked one to its slot, and Game::pick applies the offer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zint {

class Hasher;

// What a card gives: a weapon (new, or its next level), a passive (the
// same), a full weapon's evolution, or the healing snack.
enum class CardKind : std::uint8_t { Weapon, Passive, Evolve, Snack };

// The kind as a run's checksum has always spelt it ("equip", "pass",
// "evolve", "snack"): recorded runs keep checking.
std::string_view card_kind_name(CardKind kind);

// One drawn offer.
struct Offer {
  CardKind kind = CardKind::Snack;
  std::string id;           // the weapon, passive or snack id
  std::optional<double> w;  // the draw weight: entries of the draw pool only
};

// The angel shrine's one offer with the texts it shows.
struct Blessing {
  Offer offer;
  std::string art, name, tag, what;
};

// A row of a card's stat box: a stat glyph, a label in capitals and the
// change. A row with neither label nor `from` is a line of text in `to`.
struct StatRow {
  std::string icon;
  std::string label;
  std::string from;  // empty when the card brings the stat new
  std::string to;
  bool operator==(const StatRow&) const = default;
};

// One offered card as the interface shows it.
struct LevelUpCard {
  CardKind kind = CardKind::Snack;
  std::string id;
  std::string icon;  // the icon's id
  std::string art;   // the card picture's name
  std::string name;
  std::string tag;  // "NEW", "LV n", "EVOLVE", or empty for the snack
  bool is_new = false;
  std::string desc;
  std::vector<std::string> lines;
  std::vector<StatRow> stats;  // at most two
  // The slot the pick fills or raises (the next free one for a new weapon
  // or passive), -1 for the snack.
  int slot = -1;
  bool recommended = false;

  // A weapon's card: a new weapon, its next level or its evolution.
  bool weapon() const { return kind == CardKind::Weapon || kind == CardKind::Evolve; }
};

void hash_fields(Hasher& h, const Offer& o);

}  // namespace zint

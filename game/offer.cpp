#include "game/offer.h"

#include "engine/core/hasher.h"

namespace zint {

std::string_view card_kind_name(CardKind kind) {
  switch (kind) {
    case CardKind::Weapon:
      return "equip";
    case CardKind::Passive:
      return "pass";
    case CardKind::Evolve:
      return "evolve";
    case CardKind::Snack:
      return "snack";
  }
  return "snack";
}

// Hashed as the dictionary an offer used to be ({kind, id} and the weight
// when drawn from the pool), so the checksums of recorded runs still hold.
void hash_fields(Hasher& h, const Offer& o) {
  auto type = [&](Json::value_t t) { h.add(static_cast<std::uint64_t>(t)); };
  auto text = [&](std::string_view key, std::string_view value) {
    h.add(key);
    type(Json::value_t::string);
    h.add(value);
  };
  type(Json::value_t::object);
  h.add(static_cast<std::uint64_t>(o.w ? 3 : 2));
  text("kind", card_kind_name(o.kind));
  text("id", o.id);
  if (o.w) {
    h.add(std::string_view("w"));
    type(Json::value_t::number_float);
    h.add(*o.w);
  }
}

}  // namespace zint

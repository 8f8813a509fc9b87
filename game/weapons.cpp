#include "game/weapons.h"

#include "engine/core/banned.h"
#include "engine/core/hasher.h"

namespace zint {

Weapons::Weapons(Game& g) : game(g) {}

void Weapons::update(double) {}

// The hash list of the weapons: every field they step goes in here. The size
// check fails when a field is added, to send you here first.
void Weapons::hash_state(Hasher&) const {}
ZINT_HASHED_SIZE(Weapons, 8);

}  // namespace zint

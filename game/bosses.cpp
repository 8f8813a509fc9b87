#include "game/bosses.h"

#include "engine/core/banned.h"
#include "engine/core/hasher.h"

namespace zint {

Bosses::Bosses(Game& g) : game(g) {}

void Bosses::clear() { state.clear(); }

// The bosses' own steps come with the field bosses.
void Bosses::update(double) {}

// The hash list of the boss fight: every field it steps goes in here. The
// size check fails when a field is added, to send you here first.
void Bosses::hash_state(Hasher& h) const { h.add(state); }
ZINT_HASHED_SIZE(Bosses, 40);

}  // namespace zint

#include "game/bosses.h"

#include "engine/core/banned.h"

namespace zint {

Bosses::Bosses(Game& g) : game(g) {}

void Bosses::clear() { state.clear(); }

// The bosses' own steps come with the field bosses.
void Bosses::update(double) {}

}  // namespace zint

#include "game/weapons.h"

#include "engine/core/banned.h"

namespace zint {

Weapons::Weapons(Game& g) : game(g) {}

void Weapons::update(double) {}

}  // namespace zint

#include "game/darkness_layer.h"

#include "engine/core/banned.h"

namespace zint {

DarknessLayer::DarknessLayer(Game& g) : Node("DarknessLayer"), game(g) {}

// Drawn from the frame Game prepares; comes with the world's drawing layers.
void DarknessLayer::draw(Canvas&) {}

}  // namespace zint

#include "game/world_view.h"

#include "engine/core/banned.h"

namespace zint {

WorldView::WorldView(Game& g) : Node("WorldView"), game(g) {}

// Drawn from the frame Game prepares; comes with the world's drawing layers.
void WorldView::draw(Canvas&) {}

}  // namespace zint

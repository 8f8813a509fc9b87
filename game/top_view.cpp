#include "game/top_view.h"

#include "engine/core/banned.h"

namespace zint {

TopView::TopView(Game& g) : Node("TopView"), game(g) {}

// Drawn from the frame Game prepares; comes with the world's drawing layers.
void TopView::draw(Canvas&) {}

}  // namespace zint

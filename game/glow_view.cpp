#include "game/glow_view.h"

#include "engine/core/banned.h"

namespace zint {

GlowView::GlowView(Game& g) : Node("GlowView"), game(g) {}

// Drawn from the frame Game prepares; comes with the world's drawing layers.
void GlowView::draw(Canvas&) {}

}  // namespace zint

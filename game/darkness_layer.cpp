#include "game/darkness_layer.h"

#include <algorithm>

#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

DarknessLayer::DarknessLayer(Game& g) : Node("DarknessLayer"), game(g) {}

// The shade and holes are what the game packed in this frame's preparation.
void DarknessLayer::draw(Canvas& canvas) {
  const auto& buf = game.hole_buffer();
  const std::size_t n = std::min(buf.size(), static_cast<std::size_t>(std::max(0, game.hole_count())));
  _pass.apply(canvas, std::span<const LightPass::Hole>(buf.data(), n), game.shade);
}

}  // namespace zint

#pragma once
#include "engine/scene/node.h"

namespace zint {

class Game;

// Additive glow over the darkness: candles, orbs, effects.
class GlowView : public Node {
 public:
  explicit GlowView(Game& game);
  Game& game;

  void draw(Canvas& canvas) override;
};

}  // namespace zint

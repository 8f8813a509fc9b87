#pragma once
#include "engine/scene/node.h"

namespace zint {

class Game;

// The world: floor, props, pickups, foes, the hero and weapon effects.
class WorldView : public Node {
 public:
  explicit WorldView(Game& game);
  Game& game;

  void draw(Canvas& canvas) override;
};

}  // namespace zint

#pragma once
#include "engine/scene/node.h"

namespace zint {

class Game;

// Above the glow: floating numbers, boss bars and the touch stick.
class TopView : public Node {
 public:
  explicit TopView(Game& game);
  Game& game;

  void draw(Canvas& canvas) override;
};

}  // namespace zint

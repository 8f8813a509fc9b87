#pragma once
#include <memory>

#include "engine/scene/node.h"

namespace zint {

class BitmapFont;
class Game;
class Catacombs;

// The rooms renderer, the lowest drawing layer; its overlay layer draws
// above the world view. Both draw nothing until the rooms art exists.
class CatacombsView : public Node {
 public:
  CatacombsView(Game& game, Catacombs& cat);
  Game& game;
  Catacombs& cat;
  const BitmapFont* font = nullptr;  // lent by the UI layer at start-up

  // The overlay layer (gates, hints, minimap) that Game adds above the world.
  std::unique_ptr<Node> make_over();
  void draw(Canvas& canvas) override;
};

}  // namespace zint

#pragma once
#include "engine/gfx/light_pass.h"
#include "engine/scene/node.h"

namespace zint {

class Game;

// The darkness over the world, with the frame's light holes cut out.
class DarknessLayer : public Node {
 public:
  explicit DarknessLayer(Game& game);
  Game& game;

  void draw(Canvas& canvas) override;
  const LightPass& pass() const { return _pass; }

 private:
  LightPass _pass;
};

}  // namespace zint

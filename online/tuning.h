#pragma once
#include "engine/scene/node.h"

namespace zint {

class Game;

// Remote tuning of the live tables. The snapshot, the cached tuning and the
// live request come with the online services.
class Tuning : public Node {
 public:
  explicit Tuning(Game& game);
  Game& game;
};

}  // namespace zint

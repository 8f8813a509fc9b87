#pragma once
#include "engine/scene/node.h"

namespace zint {

class Game;

// Sign-in, player names and the cloud save. Its start-up (reading the account
// file, a first sync) comes with the online services.
class Account : public Node {
 public:
  explicit Account(Game& game);
  Game& game;
};

}  // namespace zint

#pragma once

namespace zint {

class Game;

// The hero's weapons: cooldowns, shots and their effects.
class Weapons {
 public:
  explicit Weapons(Game& game);
  Game& game;

  // Fires and steps every owned weapon; comes with the weapons themselves.
  void update(double dt);
};

}  // namespace zint

#pragma once

namespace zint {

class Game;
class Hasher;

// The hero's weapons: cooldowns, shots and their effects.
class Weapons {
 public:
  explicit Weapons(Game& game);
  Game& game;

  // Fires and steps every owned weapon; comes with the weapons themselves.
  void update(double dt);

  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const;
};

}  // namespace zint

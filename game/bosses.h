#pragma once
#include <string>

namespace zint {

class Game;
class Hasher;

// The open-crypt field boss controller.
class Bosses {
 public:
  explicit Bosses(Game& game);
  Game& game;

  // The fight's phase; "" when no boss is on the field.
  std::string state;

  // Forgets the boss and its shots.
  void clear();
  // Steps the boss; does nothing while `state` is "".
  void update(double dt);

  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const;
};

}  // namespace zint

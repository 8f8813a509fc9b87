#pragma once
#include <string>

namespace zint {

class Game;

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
};

}  // namespace zint

#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/json_read.h"

namespace zint {

class Game;
class Hasher;
struct Enemy;

// The open-crypt field boss controller.
class Bosses {
 public:
  explicit Bosses(Game& game);
  Game& game;

  // The fight's phase; "" when no boss is on the field.
  std::string state;
  // The id of the boss on the field ("" when none).
  std::string id;

  // How much the boss slows the hero (1: not at all; no boss slows it yet).
  double pip_slow() const { return 1.0; }

  // Sets up the fight of `boss_id` (its row of the bosses table, its health
  // times `hp_mul`) and returns its body for the game to add to its foes;
  // none while no field boss can fight yet (the leg then waits in "boss").
  std::shared_ptr<Enemy> start(std::string_view boss_id, const Json& def, double hp_mul);
  // The boss has fallen.
  void on_dead();
  // Forgets the boss and its shots.
  void clear();
  // Steps the boss; does nothing while `state` is "".
  void update(double dt);

  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const;
};

}  // namespace zint

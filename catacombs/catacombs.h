#pragma once
// The rooms-stage model: the room sequence, its foes, bosses and the shrine.
// Game drives it through the operations below; until the rooms stage is built
// they keep the hero where it is and report nothing happening.
#include <memory>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/vec2.h"

namespace zint {

class Game;
class Hasher;
struct Enemy;

// A light a producer hands to the darkness pass.
struct LightHole {
  Vec2 pos;
  double radius = 0.0;
  double strength = 0.0;
};
void hash_fields(Hasher& h, const LightHole& l);

class Catacombs {
 public:
  explicit Catacombs(Game& game);
  Game& game;

  struct Angel {
    bool frozen() const { return false; }
  };
  struct RoomBoss {
    double pip_slow() const { return 1.0; }
    bool can_hurt(const Enemy&) const { return true; }
    void poke(Enemy&) {}
  };
  struct Foes {
    void hit(Enemy&) {}
    void died(Enemy&) {}
  };

  Angel angel;
  RoomBoss boss;
  Foes foes;

  int room = 1;
  bool hall = false;
  bool hurt_here = false;
  int unhurt = 0;
  double garden_light = 0.0;

  void start(int room_number);
  void update(double dt);
  // Where the hero ends up moving by `step` from `pos` inside the rooms.
  Vec2 move_pip(Vec2 pos, Vec2 step);
  bool ending_on() const;
  Vec2 game_cam() const;
  const std::vector<LightHole>& holes() const { return _holes; }
  bool shown(int room_number) const;
  bool blessed_all() const;
  Json counters() const;
  void set_counters(const Json& counters);

  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const;

 private:
  std::vector<LightHole> _holes;
};

}  // namespace zint

#pragma once
#include <string_view>
#include <vector>

namespace zint {

class Game;
struct Enemy;
class Hasher;

// The hero's weapons: the shot timers, the shots and the effects they leave.
// The timers, the candle angle, the paw-print anchor and the effect lists are
// Game's fields; this keeps only the rooms quiet flag of the current frame.
class Weapons {
 public:
  // How far past the view a rooms foe still engages the weapons.
  static constexpr double VIEW_MARGIN = 24.0;
  // Counts from the tables (balls, orbs, dots...) are held to this many, so a
  // wild tuning value cannot spin a frame.
  static constexpr int MAX_COUNT = 64;

  explicit Weapons(Game& game);
  Game& game;

  // One PLAY frame of every weapon.
  void update(double dt);
  // The retaliation, when a hit on the hero lands.
  void hiss();

  bool quiet() const { return _quiet; }

  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const;

 private:
  bool quiet_rule() const;
  // The shot timer: true in the frame the weapon fires.
  bool tick(const char* id, double dt);
  double lv(const char* id, std::string_view key) const;
  int count(const char* id, std::string_view key) const;
  double tn(const char* id, std::string_view key) const;

  void bell(double dt);
  void yarn(double dt);
  void candle(double dt);
  void claw(double dt);
  void catnip(double dt);
  void hair(double dt);
  void laser(double dt);
  void boom(double dt);
  void toy(double dt);
  void paws(double dt);
  void needle(double dt);
  void zap(double dt);

  bool _quiet = false;
  // Scratch for the static's shuffle, kept so a shot allocates nothing.
  std::vector<Enemy*> _pick;
};

}  // namespace zint

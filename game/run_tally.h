#pragma once
// What the balance tool reads of a run: damage taken and dealt, when levels
// came, the first snack card. Kept beside the run, never in its checksum or
// in the save, so counting changes no run and no replay.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/json_read.h"

namespace zint {

struct RunTally {
  static constexpr std::array<int, 4> LEVEL_MARKS{5, 10, 20, 40};

  double hurt_hunt = 0.0;        // health lost while hunting
  double hurt_boss = 0.0;        // health lost from the boss call to the fall
  double hurt_hunt_share = 0.0;  // the hunt losses, each as a share of the health then
  double hurt_boss_share = 0.0;
  double dealt = 0.0;  // all damage done to foes
  // Damage done by each weapon, and all damage done before it was taken.
  std::map<std::string, double, std::less<>> by_weapon;
  std::map<std::string, double, std::less<>> dealt_before;
  std::array<double, LEVEL_MARKS.size()> level_at{-1.0, -1.0, -1.0, -1.0};
  double first_snack = -1.0;  // run time of the first snack card offered
  double boss_in = -1.0;      // run time the current leg's boss entered
  double first_boss_health = -1.0;  // share of health left when the first boss came in
  // Each field boss that fell: seconds from its entry to its fall.
  std::map<std::string, double, std::less<>> fights;
  // The weapon whose hits land now (empty for none).
  std::string_view source;

  void taken(double amount, double max_hp, bool hunting);
  void dealt_by(double amount);
  void took_weapon(const std::string& id);
  void reached(int level, double t);
  void boss_fell(const std::string& id, double t);
  // Counts, shares of the damage while owned and times as one object.
  Json report() const;
};

// Names the weapon whose hits land until it goes out of scope.
class TallySource {
 public:
  TallySource(RunTally& t, std::string_view id) : _t(t), _was(t.source) { _t.source = id; }
  ~TallySource() { _t.source = _was; }
  TallySource(const TallySource&) = delete;
  TallySource& operator=(const TallySource&) = delete;

 private:
  RunTally& _t;
  std::string_view _was;
};

}  // namespace zint

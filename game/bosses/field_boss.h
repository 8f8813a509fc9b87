#pragma once
// What every open-crypt field boss shares: its body as an `Enemy` in the
// game's foes (marked `boss`, so weapons hurt it as they hurt any foe), its
// row of the bosses table read live, the walk in from below the view, the
// arena's walls, the ring orbs two of them fire, the hurt, the fall, the
// light and the bar. A kind (one class and one file in game/bosses/, listed
// in field_bosses.cpp) adds its attack machine, its own hazards and its look.
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"
#include "game/boss_fight.h"
#include "game/bosses/boss_look.h"

namespace zint {

class Game;
class Hasher;
struct Enemy;
namespace boss_pen {
struct BossPen;
}
using boss_pen::BossPen;

// The field bosses' sheets and their white flash copies, loaded once for the
// game and shared by every fight.
class BossSheets {
 public:
  static constexpr std::string_view FOLDER = "assets/sprites/bosses/";
  // Loads FOLDER/<name>.png once per name (a missing sheet draws nothing).
  void load(std::string_view name);
  // A sheet or its white copy by name (an empty texture when it is missing).
  const Texture& get(std::string_view name, bool whiteout) const;

 private:
  std::map<std::string, Texture, std::less<>> _tex, _white;
};

class FieldBoss : public BossFight {
 public:
  static constexpr double BOSS_R = 14.0;
  static constexpr double ENTER_SPEED = 70.0;
  static constexpr double ENTER_NEAR = 130.0;
  // More than any screen can show: a count from data is cut to this.
  static constexpr int MAX_COUNT = 256;

  // Walking in from below, fighting (the kind's own state), fallen.
  enum class Stage : std::uint8_t { Enter, Fight, Dead };

  struct Orb {
    Vec2 pos, vel;
    bool dead = false;
  };

  FieldBoss(Game& game, const BossSheets& sheets, std::string_view id);
  Game& game;
  const BossSheets& sheets;
  const std::string id;
  // The boss's row of the game's bosses table. Its numbers are read into typed
  // fields (see Dash, Ring and the kinds' tunings) on first use and again
  // whenever the tables' revision moves: remote tuning and the developer
  // panel edit and check the table in place, so a fight takes the new values
  // on its next read, and no frame looks a key up.
  const Json* row;

  // ---- tuning: the keys the shared steps read, typed
  struct Dash {  // dash()
    double speed = 0.0, damage = 0.0, length = 0.0;
  };
  struct Ring {  // fire_ring() and the orbs' flight
    int orbs = 0, gaps = 0;
    double speed = 0.0, damage = 0.0;
  };
  // A kind's tuning derives from this: `read` fills its own keys, and the
  // flags ask for the shared ones its machine uses (a key no step reads is
  // never asked for, so its absence is never logged).
  struct KindTuning {
    static constexpr bool DASHES = false, RINGS = false;
    void read(const FieldBoss& /*boss*/) {}
  };
  const Dash& dash_tuning() const {
    retune();
    return _dash;
  }
  const Ring& ring_tuning() const {
    retune();
    return _ring;
  }

  // ---- the fight
  std::shared_ptr<Enemy> e;  // its body; none before `start`
  double max_hp = 0.0;
  Stage stage = Stage::Enter;
  double st = 0.0;  // s in the current state
  double t = 0.0;   // s since the boss started
  double cd = 0.0;  // s before the next attack (counts only while resting)
  int face = -1;
  Vec2 dir{1, 0};          // the dash's or the aim's direction
  double travelled = 0.0;  // px of the current dash
  std::vector<Orb> orbs;

  // ---- the interface
  void start(const BossStart& at) final;
  void update(double dt) final;
  bool owns(const Enemy& body) const final { return e && &body == e.get(); }
  // The boss fell (a stand-in for a boss that never came counts as it).
  void died(Enemy& body) final;
  bool fighting() const final { return e && stage != Stage::Dead; }
  std::string_view state_name() const final;
  std::optional<BossBar> bar() const final;
  void holes(std::vector<LightHole>& out) const final;
  void draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const final;
  void hash_state(Hasher& h) const final;
  // A copy of the fight as it stands (its body shared), for benches and tools
  // that play one frame again and again from a saved state.
  virtual std::unique_ptr<FieldBoss> copy() const = 0;

  // ---- values the machines and the drawing share
  // A key of the row (0 when absent, logged once per boss and key). Read by
  // the tunings; the machines read the typed fields.
  double num(std::string_view key) const;
  // A count from the row: cut to a whole number within [0, MAX_COUNT].
  int count(std::string_view key) const { return count_of(num(key)); }
  static int count_of(double v);
  // The hero's feet.
  Vec2 feet() const;
  double hp_ratio() const;
  // The bar takes its rage frame.
  virtual bool enraged() const { return false; }
  // A warning's progress: st / w up to 1, and 1 for a warning of no length.
  static double prog(double st, double w);
  static double angle_gap(double a, double b);
  // The places of a ring left empty, one bit per place (no allocation per ring).
  struct RingGaps {
    int n = 0;
    std::bitset<MAX_COUNT> empty;
    int size() const { return n; }
    bool operator[](int i) const { return empty[static_cast<std::size_t>(i)]; }
  };
  // The places of a ring of n orbs (cut to MAX_COUNT) left empty for g gaps
  // in wave w (u in [0, 1)).
  static RingGaps ring_gaps(int n, int g, int w, double u);
  // A sheet or its white copy by name.
  const Texture& sheet(std::string_view name, bool whiteout) const;

 protected:
  FieldBoss(const FieldBoss&) = default;

  // ---- the kind's part, called by the shared steps above
  // The kind's fields for a new fight (the shared ones are already set).
  virtual void begin() = 0;
  // The walk in is over: the kind takes its resting state.
  virtual void rest() = 0;
  // One frame of the kind's machine, after the walk in.
  virtual void act(double dt) = 0;
  // The kind's hazards, every frame before the body moves (also once fallen).
  virtual void hazards(double /*dt*/) {}
  // Forgets the kind's marks and hazards (the boss fell).
  virtual void clear() {}
  // The arena's wall stopped the body this frame (in x, in y).
  virtual void on_wall(bool /*x*/, bool /*y*/) {}
  // The kind's state by name.
  virtual std::string_view kind_state() const = 0;
  // Lights beyond the body's and the orbs'.
  virtual void more_holes(std::vector<LightHole>& /*out*/) const {}
  virtual void draw_ground(const BossPen& /*p*/) const {}
  virtual void draw_body(const BossPen& p, Vec2 s) const = 0;
  virtual void draw_air(const BossPen& /*p*/) const {}
  // The kind's fields for the checksum.
  virtual void hash_kind(Hasher& h) const = 0;

  // Reads the row again when the tables' revision moved since the last read
  // (one compare; without a database, every time).
  void retune() const {
    if (!(_read_at && game_revision() == *_read_at)) read_all();
  }
  // The kind's keys and the shared ones it asks for (FieldBossOf).
  virtual void read_tuning() const = 0;
  void read_dash() const;
  void read_ring() const;

  // ---- steps the kinds share
  void walk_toward(double speed, double dt);
  // One frame of a dash; true when it ended this frame.
  bool dash(double dt, Color dust, double reach);
  void fire_ring(int w);
  void puff(Vec2 at, int n, Color c, double speed = 40.0);
  void hurt(double damage);
  // One of the kind's body sheets at its frame, with the hit's white flash or
  // the warning's tint laid over it.
  void body_region(const BossPen& p, std::string_view name, const boss_look::SheetLayout& lay, int frame,
                   Vec2 top_left, bool mirror, double a, std::optional<Color> tint) const;

 private:
  void clamp_to_arena();
  void step_orbs(double dt);
  void on_dead();
  // The revision of the game's tables; none without a database.
  std::optional<std::uint64_t> game_revision() const;
  void read_all() const;

  // A cache of the row, not the fight's state: left out of the checksum.
  mutable Dash _dash;
  mutable Ring _ring;
  mutable std::optional<std::uint64_t> _read_at;
};

// What every kind writes the same way: its copy, its machine's `state` (its
// first enumerator, the resting one, to begin with), that state's name from
// the kind's STATE_NAMES, and its typed tuning (`tune()`, read from its row).
//   class RatKing final : public FieldBossOf<RatKing, RatKingState, RatKingTuning>
template <class Self, class State, class Tuning = FieldBoss::KindTuning>
class FieldBossOf : public FieldBoss {
 public:
  using FieldBoss::FieldBoss;
  std::unique_ptr<FieldBoss> copy() const final {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
  State state{};
  // The kind's numbers, as the row has them at the tables' current revision.
  const Tuning& tune() const {
    retune();
    return _tune;
  }
  // In `s`, past the walk in and not fallen.
  bool is(State s) const { return stage == Stage::Fight && state == s; }

 protected:
  void enter(State s) {
    state = s;
    st = 0;
  }
  void rest() final { state = State{}; }
  std::string_view kind_state() const final { return Self::STATE_NAMES[static_cast<std::size_t>(state)]; }

 private:
  void read_tuning() const final {
    _tune.read(*this);
    if constexpr (Tuning::DASHES) read_dash();
    if constexpr (Tuning::RINGS) read_ring();
  }
  // A cache of the row, like FieldBoss's: left out of every kind's checksum.
  mutable Tuning _tune{};
};

}  // namespace zint

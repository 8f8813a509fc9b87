#pragma once
// The room foes: placing each room's groups and waves, waking, freeze and
// knock-back, each kind's behaviour (one file a kind: foe_rat.cpp ...),
// contact and shot damage, corpses and floor marks, and the clear test. Every
// foe is an `Enemy` of the game's list with `custom` set and its state in `cs`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "catacombs/catacomb_data.h"
#include "catacombs/room_foe.h"
#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"

namespace zint {

class Canvas;
class Catacombs;
class FoeLooks;
class Game;
class Hasher;
class RoomDrawing;
class Texture;
class WorldView;
struct Enemy;
struct SortItem;

class Foes {
 public:
  static constexpr double WAKE = 150;     // px from the hero's feet that wakes a group
  static constexpr double FORM = 0.9;     // s a later-wave foe forms before it acts
  static constexpr double REMAINS_T = 1.4;
  static constexpr Vec2 BODY{0, 14};      // from the feet to the record's pos
  static constexpr int WAVE_IDS = 50;     // the first wave's group ids

  explicit Foes(Catacombs& cat);
  ~Foes();
  Catacombs& cat;

  struct Bolt {
    enum class Kind : std::uint8_t { Fire, Orb };
    Vec2 p;
    Vec2 v;
    double t = 0.0;
    Kind kind = Kind::Fire;
    double dmg = 0.0;
    bool dead = false;
  };
  struct Corpse {
    RoomKind kind = RoomKind::None;
    Vec2 f;
    int face = -1;
    double t = 0.0;
    bool elite = false;
    double lift = 0.0;
  };
  struct Mark {
    Vec2 p;
    double t = 0.0;
    double r = 0.0;
    Color col;
  };
  std::vector<Bolt> bolts;
  std::vector<Corpse> corpses;
  std::vector<Mark> marks;
  int wave = 0;
  double next_wave_at = -1.0;
  bool dodged = false;

  // The live "foes" tuning of the rooms stage (an empty object when the
  // stages hold none), looked up again whenever the tables' revision moves:
  // read it, never keep it across frames.
  const Json& tune() const;
  void setup();
  void spawn_room(int n, Vec2 origin);
  void update(double dt);
  void clear_room_effects();
  bool room_clear() const;
  bool forming(const Enemy& e) const;
  // Whether an imp of the current room still stands (the "dodge" hint).
  bool imps_left() const;
  // The live rooms bodies of the current room (boss bodies and minions too).
  std::vector<Enemy*> room_foes() const;
  void hit(Enemy& e);
  void died(Enemy& e);

  double pip_dmg(double base) const;
  double rate() const;
  static int room_n(int n);

  // The groups of a "foes" list after the room cap (see the tuning's
  // "room_cap"): the largest counted group loses one at a time.
  static std::vector<FoeGroup> capped(const std::vector<FoeGroup>& groups, int cap);

  void hash_state(Hasher& h) const;

  // ---- drawing (catacombs/foes_draw.cpp)
  // A body's sheet, frame, feet row and lift above the floor now.
  struct Pose {
    std::string_view sheet;
    int frame = 0;
    int bottom = 0;
    double lift = 0.0;
  };
  Pose pose(const Enemy& e) const;
  // One foe record of the world's actors (boss parts are the boss's own).
  void draw(WorldView& view, const Enemy& e);
  // Corpses and shots, sorted among the actors.
  void sort_items(std::vector<SortItem>& out);
  // Attack telegraphs, then the boss's floor drawing, then the slam marks.
  void draw_floor(Canvas& canvas, RoomDrawing* boss = nullptr);
  // Foe and shot lights, on the additive glow layer.
  void draw_glows(Canvas& canvas);
  // A sheet by name: the rooms foes' folder, else the texture store's sprite.
  const Texture* tex(std::string_view name);
  FoeLooks& looks();
  // Replaces the pictures (tests hand in their own).
  void set_looks(std::unique_ptr<FoeLooks> looks);

 private:
  void draw_critter(Canvas& c, const Enemy& e, Vec2 at);
  void draw_forming(Canvas& c, const Enemy& e, Vec2 cam);
  void draw_corpse(Canvas& c, const Corpse& cp, Vec2 cam);
  void draw_bolt(Canvas& c, const Bolt& b, Vec2 cam);

  // The tuning values a frame reads, taken once at its start.
  struct Live {
    double damage = 1, room_damage = 0, attack_speed = 1, touch = 0;
  };
  void read_live();
  void spawn_group(int n, Vec2 origin, const FoeGroup& group, int id, int wave_index, bool now);
  void make(int n, RoomKind kind, Vec2 f, Vec2 home, int id, int i, int wave_index, const FoeGroup& g, bool now);
  void update_waves(Vec2 pf);
  void update_bolts(double dt, Vec2 pf);
  void wake_group(const Enemy& e);
  bool has_live_in_wave(int w) const;
  Vec2 origin_of(int room) const;
  bool move(Enemy& e, Vec2 d, double r, bool flying);
  void face_hero(Enemy& e, Vec2 pf) const;
  void hurt_pip(double base);

  // The behaviours, one file each.
  void rat(Enemy& e, double t, double dt, Vec2 pf);
  void ghost(Enemy& e, double t, double dt, Vec2 pf);
  void imp(Enemy& e, double t, double dt, Vec2 pf);
  void moth(Enemy& e, double t, double dt, Vec2 pf);
  void shade(Enemy& e, double t, double dt, Vec2 pf);
  void urn(Enemy& e, double t, double dt, Vec2 pf);
  void mean(Enemy& e, double t, double dt, Vec2 pf);
  Vec2 blink_spot(const Enemy& e, Vec2 pf);
  Vec2 path_step(Vec2 from, Vec2 to);

  Json* _tune = nullptr;
  Live _live;
  // The tables' revision _tune and _live were read at; none before the first.
  std::optional<std::uint64_t> _read_at;
  std::unique_ptr<FoeLooks> _looks;
};

}  // namespace zint

#pragma once
// The rooms-stage model: the catacomb data, the room sequence (entering,
// the room clock, clearing, the gate, the hall walk to the room above),
// hints, the rooms camera, the visible rooms and their lights, the star
// counters and the checkpoint trigger; collision and path steps
// (catacombs/collision.cpp); the room foes (`Foes`). Game drives it through
// the operations below every PLAY frame of a rooms stage.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "catacombs/angel.h"
#include "catacombs/boss.h"
#include "catacombs/catacomb_data.h"
#include "catacombs/light_hole.h"
#include "catacombs/foes.h"
#include "catacombs/room_collision.h"
#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

namespace zint {

class Game;
class Ending;
class Hasher;
struct Enemy;


// A room's place in the world.
struct RoomAt {
  int room = 0;
  const RoomLayout* L = nullptr;
  Vec2 origin;  // top-left corner, world
};

// A room to draw, in drawing order (see `visible_rooms`).
struct VisibleRoom {
  RoomAt at;
  double door = 0.0;  // 0..1 opening of its top gate
  double shut = 0.0;  // 0..1 closing of its bottom gate
  bool here = false;  // the room the hero is in
};

class Catacombs {
 public:
  static constexpr Vec2 FEET{0, 6};
  static constexpr double FREE_TOP = 162;
  static constexpr double TOP = 46;  // the HUD band's height
  static constexpr double HERO_R = 6;

  // The packaged catacomb data and picture sizes; tests give their own.
  explicit Catacombs(Game& game);
  Catacombs(Game& game, CatacombData data, PieceSizes sizes);
  Game& game;
  // Replaces the data (and the piece sizes when given) and forgets the room
  // caches; the next `start` plays on it.
  void use_data(CatacombData data, PieceSizes sizes = {});
  // Counts the data replacements, so drawings made from the data know to go.
  int revision = 0;

  CatacombData data;
  Foes foes;
  Angel angel;
  Boss boss;

  // ---- the room sequence
  int room = 1;
  const RoomLayout* L = nullptr;  // never null once constructed
  Vec2 origin;
  std::optional<RoomAt> next;
  std::optional<RoomAt> prev;
  double t = 0.0;  // the room clock: 0 at entry, running on through the hall walk
  double clear_at = -1.0;
  double door_open = 0.0;
  double shut_at = -9.0;
  bool hall = false;
  Vec2 cam_w;
  int room_kills = 0;
  bool first_room = true;
  double garden_light = 0.0;
  bool hurt_here = false;
  int unhurt = 0;
  int bless_rooms = 0;
  int bless_skipped = 0;
  int hint_step = 0;
  double hint_at = 0.0;
  double hint_done = -1.0;

  void start(int room_number = 1);
  void update(double dt);
  Vec2 game_cam() const;
  // Lights of the visible rooms' braziers and candles (the boss's come
  // through the game's BossFight).
  const std::vector<LightHole>& holes();
  // Up to three rooms: the next, the previous (until it scrolls wholly
  // below the view), the current.
  const std::vector<VisibleRoom>& visible_rooms();
  Json counters() const;
  void set_counters(const Json& counters);
  bool blessed_all() const;
  // The mourner fell at `at`, her copies' feet at `copies`: the ending plays.
  void final_boss_down(Vec2 at, const std::vector<Vec2>& copies);
  bool ending_on() const;
  // The ending's overlay, made at the first final fall (owned by the HUD).
  Ending* ending = nullptr;
  // The hint being shown, or null.
  const HintStep* hint() const;

  // ---- lookups
  const RoomLayout& layout(int n) const { return data.layout(n); }
  int rows_of(const RoomLayout& l) const { return l.rows; }
  double height_of(const RoomLayout& l) const { return data.height_of(l); }
  double hall_after(const RoomLayout& l) const { return l.ante ? 0.0 : data.HALL; }
  // The room after n in the play order (the last wraps to the first; one not
  // in the order gives the first); 0 when the order is empty.
  int next_room_of(int n) const;
  bool is_last(int n) const;
  int shown(int n) const;
  std::string theme_of(int n) const;
  static int floor_of(int n);
  Vec2 local(Vec2 world) const { return world - origin; }
  int shrine_rooms() const;

  // ---- collision and paths (catacombs/room_collision.*)
  const RoomGrid& grid(int n) { return _col.grid(n); }
  // Whether a point local to room n is blocked; the gate passage is open only
  // in the current room, once its gate is fully open.
  bool blocked(int n, Vec2 lp, double r, bool flying) { return _col.blocked(n, lp, r, flying, open_gate()); }
  Vec2 move_by(int n, Vec2 at, Vec2 d, double r, bool flying);
  // Where the hero ends up moving by `step` from `pos` inside the rooms.
  Vec2 move_pip(Vec2 pos, Vec2 step);
  // Whether a paw print may fall at a world point.
  bool on_floor(Vec2 world);
  // Where to head next from `from` toward `to` (both local to the current room).
  Vec2 next_step(Vec2 from, Vec2 to);

  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const;

 private:
  int open_gate() const { return door_open >= 1 ? room : 0; }
  void enter(int n, Vec2 at);
  bool room_clear() const;
  void walk_hall(double dt);
  void update_hints();
  void follow_camera(double dt);
  Vec2 cam_target() const;
  double cam_x(double local_x) const;
  double cam_drop() const;
  Vec2 feet() const;

  RoomCollision _col;
  std::vector<LightHole> _holes;
  std::vector<VisibleRoom> _visible;
};

}  // namespace zint

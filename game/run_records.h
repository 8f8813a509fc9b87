#pragma once
// The plain records of a run. Each lives in a list of shared pointers on
// Game; whoever steps a record changes its fields directly. Nothing keeps an
// index or a raw pointer into those lists: they grow while being walked and
// are emptied at every reset and floor clear.
//
// Every record has a hash list, hash_fields in run_records.cpp, that feeds
// each of its fields to the run's checksum; replays compare that checksum to
// find where a run drifts. Adding a field here stops the build there until
// the field is listed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/game_database.h"
#include "engine/core/color.h"
#include "catacombs/room_foe.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"

namespace zint {

class Hasher;

struct Player {
  Vec2 pos{0, 0};
  double hp = 100.0;
  double inv = 0.0;
  int face = 1;
  Vec2 dir{1, 0};
  double anim = 0.0;
  double idle = 0.0;
  double blink = 3.0;
  bool moving = false;
  double die_t = 0.0;
  bool dust = false;
};

// A body's identity: unique for the life of the program and never reused, so
// a hit set that keeps it can never mistake a new foe for a pruned one. A copy
// of a body is another body and gets an identity of its own.
class BodyId {
 public:
  BodyId();
  BodyId(const BodyId&) : BodyId() {}
  BodyId& operator=(const BodyId&) { return *this; }
  std::uint64_t value() const { return _value; }
  // The identity the next body will get.
  static std::uint64_t next_value();

 private:
  std::uint64_t _value;
};

// A key for a record the interface remembers across frames (the edge
// pointers' chests and coins): unique and never reused, like a body's
// identity, but counted apart so making one never shifts the bodies' ids.
// It is no part of the run's state and stays out of the checksum.
class RecordKey {
 public:
  RecordKey();
  RecordKey(const RecordKey&) : RecordKey() {}
  RecordKey& operator=(const RecordKey&) { return *this; }
  std::uint64_t value() const { return _value; }

 private:
  std::uint64_t _value;
};

struct Enemy {
  // The colour of a foe's death puff when its row names none.
  static constexpr Color DEATH_DEFAULT{0xe6, 0xda, 0xc0};

  BodyId id;

  // The foe's row, never null: the live row of its kind in the enemies table
  // (remote tuning edits it in place, so the next spawn reads the edit), or a
  // look the game made for a body no table row describes (Game::look_row).
  // Set it through take_row, which fills the typed keys below.
  const Json* def = &jr::empty_object();
  std::string type;
  Vec2 pos;
  double hp = 0.0;
  double spd = 0.0;
  double dmg = 0.0;
  double r = 0.0;
  int xp = 0;
  double scale = 1.0;
  Vec2 knock{0, 0};
  double flash = 0.0;
  double orb_cd = 0.0;
  double slow = 0.0;
  double freeze = 0.0;
  bool chest = false;
  double phase = 0.0;
  bool dead = false;
  bool boss = false;
  bool custom = false;
  RoomFoe cs;  // rooms bodies only (`custom` set)

  // The row's keys that the steering and the drawing read every frame,
  // read once by take_row; they follow the row, so the checksum hashes the
  // row and leaves these out.
  std::string sprite;  // the picture; "" for the one named as the type
  Color death_color = DEATH_DEFAULT;
  bool ignores_lure = false;
  bool floats = false;  // drawn bobbing, without a shadow
  double wobble = 0.0;  // px/s of sideways sway, 0 for none

  // Points the body at `row` (which must outlive it) and reads its keys.
  void take_row(const Json& row);
};

// The bodies a projectile or boomerang has already hit, by identity. Ids stay
// meaningful after the body is pruned or the floor is cleared.
class HitSet {
 public:
  // The room a set takes on its first hit (a stocked shot has it already).
  static constexpr std::size_t ROOM = 32;
  bool contains(const Enemy& e) const;
  // False when it was already in.
  bool insert(const Enemy& e);
  void clear() { _ids.clear(); }
  // Room for this many without growing.
  void reserve(std::size_t n) { _ids.reserve(n); }
  std::size_t size() const { return _ids.size(); }
  bool empty() const { return _ids.empty(); }

 private:
  friend void hash_fields(Hasher& h, const HitSet& s);
  std::vector<std::uint64_t> _ids;  // sorted
};

struct Coin {
  Vec2 pos;
  int value = 0;
  bool pull = false;
  double phase = 0.0;
  double hop = 0.25;
  bool got = false;
  double rush = 0.0;
};

struct Paw {
  RecordKey id;  // the edge pointers remember a coin by it
  Vec2 pos;
  int value = 0;
  double phase = 0.0;
  double hop = 0.3;
  bool pull = false;
  bool got = false;
};

// A piece of boss loot: a heart heals, a moonbell calls every gem, a paw
// coin is banked.
enum class DropKind : std::uint8_t { Heart, Moonbell, Paw };
// "heart", "moonbell", "paw": the checksum's text.
const char* drop_name(DropKind kind);

struct Drop {
  DropKind kind = DropKind::Paw;
  Vec2 from;
  Vec2 land;
  Vec2 pos;
  double up = 12.0;
  double t = 0.0;
  double pull = 1.0;
  bool got = false;
};

struct Chest {
  RecordKey id;  // the edge pointers remember a chest by it
  Vec2 pos;
  bool rare = false;
  ChestItem item;
  double phase = 0.0;
};

// A weapon's shot, named as its weapon.
enum class ShotKind : std::uint8_t { Yarn, Needle, Hair };
// "yarn", "needle", "hair": the weapon's id, as the checksum and the run
// tally have it.
const char* shot_name(ShotKind kind);

struct Projectile {
  ShotKind kind = ShotKind::Yarn;
  Vec2 pos;
  Vec2 vel;
  double dmg = 0.0;
  int hits = 0;
  double t = 0.0;
  HitSet hit;
};

struct Ring {
  Vec2 pos;
  double max_r = 0.0;
  double t = 0.0;
  double life = 0.0;
  Color color;
};

struct Num {
  Vec2 pos;
  double value = 0.0;
  double t = 0.0;
  Color color;
};

struct Particle {
  Vec2 pos;
  Vec2 vel;
  double t = 0.0;
  Color color;
};

struct Swipe {
  Vec2 pos;
  double ang = 0.0;
  double r = 0.0;
  double t = 0.0;
};

struct Pouch {
  Vec2 from;
  Vec2 to;
  double t = 0.0;
  double r = 0.0;
  double dur = 0.0;
  double dmg = 0.0;
  bool done = false;
};

struct Cloud {
  Vec2 pos;
  double r = 0.0;
  double t = 0.0;
  double dur = 0.0;
  double tk = 0.0;
  double dmg = 0.0;
};

struct Dot {
  Vec2 pos;
  Vec2 target;
  double re = 0.0;
  double tk = 0.0;
};

struct Boom {
  Vec2 pos;
  double a = 0.0;
  double v = 0.0;
  bool back = false;
  double t = 0.0;
  double spin = 0.0;
  HitSet hit;
  double dmg = 0.0;
  bool done = false;
};

struct Toy {
  Vec2 pos;
  Vec2 target;
  double t = 0.0;
  double re = 0.0;
  int face = 1;
  double dmg = 0.0;
  double r = 0.0;
  bool done = false;
};

struct Print {
  Vec2 pos;
  double t = 0.0;
  double dur = 0.0;
  double tk = 0.0;
  double dmg = 0.0;
  double r = 0.0;
};

// One strike of the static weapon.
struct Zap {
  Vec2 from;
  Vec2 to;
  double t = 0.0;
  double life = 0.0;
};

template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

// The hash lists (see the top of this file).
void hash_fields(Hasher& h, const BodyId& id);
void hash_fields(Hasher& h, const HitSet& s);
void hash_fields(Hasher& h, const ChestItem& c);
void hash_fields(Hasher& h, const Player& r);
void hash_fields(Hasher& h, const Enemy& r);
void hash_fields(Hasher& h, const Coin& r);
void hash_fields(Hasher& h, const Paw& r);
void hash_fields(Hasher& h, const Drop& r);
void hash_fields(Hasher& h, const Chest& r);
void hash_fields(Hasher& h, const Projectile& r);
void hash_fields(Hasher& h, const Ring& r);
void hash_fields(Hasher& h, const Num& r);
void hash_fields(Hasher& h, const Particle& r);
void hash_fields(Hasher& h, const Swipe& r);
void hash_fields(Hasher& h, const Pouch& r);
void hash_fields(Hasher& h, const Cloud& r);
void hash_fields(Hasher& h, const Dot& r);
void hash_fields(Hasher& h, const Boom& r);
void hash_fields(Hasher& h, const Toy& r);
void hash_fields(Hasher& h, const Print& r);
void hash_fields(Hasher& h, const Zap& r);

}  // namespace zint

#pragma once
// The catacomb data file (data/catacombs.json), read once into typed form.
// A signed patch may replace the file, so everything in it is outside input:
// each fault is logged and replaced by a sound default, names keep to
// [a-z0-9_] and room numbers to 1..99. The whole object stays in `json` for
// the sections other systems read themselves (bosses, the shrine, the ending).
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

namespace zint {

// [kind, x, y, count, {"fixed", "elite"}]: foes placed around a feet point.
struct FoeGroup {
  std::string kind;
  Vec2 at;  // room-local feet point of the group centre
  int count = 1;
  bool fixed = false;
  bool elite = false;
};

struct HintStep {
  std::vector<std::string> lines;
  double y = 0.0;              // room-local y of the first line
  std::string until = "time";  // time, move, kill, clear, pass, dodge
  double at = 0.0;             // local y for "pass"
};

struct RoomPiece {
  std::string name;
  Vec2 at;  // bottom-left corner of its picture, room-local
};

// One room; a number with no entry has every default.
struct RoomLayout {
  int rows = 16;  // clamped to 3..ROWS_N
  bool ante = false;
  bool angel = false;
  bool open_top = false;
  bool narrow = false;
  int shown = 0;  // 0: the room number
  std::vector<FoeGroup> foes;
  std::vector<std::vector<FoeGroup>> waves;
  std::string boss;
  std::vector<HintStep> hint;  // the hint and its "then" chain, in order
  // Cell rectangles clipped to the room: water {c0, r0, c1, r1} inclusive,
  // pits {c, r, w, h}.
  std::vector<std::array<int, 4>> water;
  std::vector<std::array<int, 4>> pit;
  std::vector<RoomPiece> pieces;
  std::vector<Rect> blocks;
  // Whether the room has anything to fight (the unhurt count needs it).
  bool fights() const { return !foes.empty() || !waves.empty(); }
};

// How a piece collides: not at all, walkers only, or everything.
enum class PieceCollide { None, Low, Solid };

// Each foe kind's section, with the values the game was tuned for.
struct FoeTunes {
  struct Rat { double scared = 46, run = 72, roam = 34, walk = 26; } rat;
  struct Ghost { double look = 96, keep = 52, drift = 30; } ghost;
  struct Imp {
    double aim = 0.65, bolt = 105, damage = 10, every = 2.4, sight = 170;
    Vec2 post{4, 3};
    double roam = 22, speed = 20;
  } imp;
  struct Moth {
    double wind = 0.55, dash = 185, reach = 150, damage = 12, every = 2.8, sight = 150;
    Vec2 loop{18, 10};
    double lift = 10;
  } moth;
  struct Shade {
    double charge = 0.75, throw_t = 0.3;
    Vec2 hand{9, 12};
    double orb = 68, turn = 1.5, life = 3.0, damage = 9, every = 3.2, sight = 190, near = 52, fade = 0.22,
           gone = 0.35, lift = 6;
  } shade;
  struct Urn {
    double crouch = 0.35, hop_t = 0.42, big_t = 0.8, hop_h = 12, big_h = 38, hop = 46;
    int big_every = 3;
    double slam = 40, damage = 14, land = 0.25, rest = 0.7, sight = 210;
  } urn;
  struct Mean { double hp = 2, speed = 52, every = 0.9, bite = 5; };
  Mean mean_rat{2, 54, 0.9, 5};
  Mean mean_ghost{2, 40, 1.1, 4};
};

struct CatacombData {
  // Geometry: the art is drawn for these values (the validator insists).
  int TS = 32;
  int COLS = 8;
  int ROWS_N = 16;
  double ROOM_W = 256;
  double WALL_TOP = 64;
  double WALL_SIDE = 32;
  double WALL_BOT = 32;
  Vec2 DOOR{128, 64};
  double HALL = 96;
  double HALL_SPEED = 90;
  int gate_c() const { return COLS / 2 - 1; }

  std::vector<int> rooms;  // the play order
  std::map<int, RoomLayout> layouts;
  std::map<std::string, PieceCollide, std::less<>> piece;
  std::vector<int> themed_floors;  // floors with an art theme of their own
  FoeTunes tunes;
  double elite_hp = 3.0;
  double wave_gap = 1.2;
  Json json = Json::object();  // the whole file as read

  // A room's layout; a number with none has the empty one (ROWS_N rows).
  const RoomLayout& layout(int n) const;
  double height_of(const RoomLayout& l) const { return static_cast<double>(l.rows) * TS; }

  // The built-ins, with no rooms.
  static CatacombData built_in() { return {}; }
  // The packaged file; a missing or broken one keeps the built-ins.
  static CatacombData load(std::string_view rel = "data/catacombs.json");
  // A parsed object (a file's bytes go through `from_bytes`). `where` names
  // the source in log lines.
  static CatacombData from_json(const Json& obj, std::string_view where);
  static CatacombData from_bytes(std::string_view bytes, std::string_view where);

  static constexpr int MAX_ROOM = 99;
  static constexpr int MAX_COUNT = 24;  // most foes of one group
  static bool good_name(std::string_view s);

 private:
  RoomLayout _empty;
};

// The foe kinds the groups may name, and the boss kinds.
bool is_foe_kind(std::string_view kind);
bool is_boss_kind(std::string_view kind);
// The hint conditions a room may wait on.
bool is_hint_condition(std::string_view until);

}  // namespace zint

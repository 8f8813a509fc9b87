#pragma once
// The packaged rule tables. They are loaded once at start-up and stay live:
// Game keeps pointers to the same dictionaries and remote tuning edits values
// in place, so nothing here may add or remove entries after load_all.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_check.h"
#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "engine/scene/node.h"

namespace zint {

// A star goal of a stage.
struct StarDef {
  std::string kind;  // "level", "candles", "chests", "room", "unhurt", "bless"; "" is never reached
  int goal = 1;
  std::string name;
  std::string short_text;  // the row's "short" caption

  static StarDef from_json(const Json& row);
};

// One leg of an open-crypt stage: the kills that call its boss.
struct LegDef {
  int kills = 1;
  std::string boss;

  static LegDef from_json(const Json& row);
};

// A room boss as the briefing shows it.
struct StageBoss {
  std::string sprite;
  Vec2 crop;
  int room = 0;
  bool secret = false;

  static StageBoss from_json(const Json& row);
};

// How an open-crypt stage tints its place: the floor, the props on it
// (bones, skulls) and its puddles, each a colour the drawing multiplies by
// (white leaves the crypt's own colours).
struct StageLook {
  Color floor{255, 255, 255};
  Color props{255, 255, 255};
  Color puddles{255, 255, 255};

  static StageLook from_json(const Json& look, std::string_view stage_id);
};

struct StageDef {
  // The most stars a stage keeps: the run has three star flags.
  static constexpr std::size_t MAX_STARS = 3;

  std::string id = "level1";
  std::string kind;   // "rooms", or anything else for an open crypt
  std::string name;   // "" when absent: each reader has its own fallback
  std::string title;  // title picture; "" when absent
  int clear_bonus = 0;
  int three_star_bonus = 0;
  int unlock_stars = 2;
  std::vector<StarDef> stars;
  std::vector<LegDef> legs;
  std::vector<StageBoss> bosses;
  bool has_xp_curve = false;
  double xp_base = 3.0;
  double xp_linear = 2.0;
  double xp_square = 0.0;
  std::vector<std::string> no_upgrades;
  double boss_health = 1.0;
  int checkpoint = -1;
  StageLook look;
  // Where the entry lives: its stages table (which stays put while the
  // database lives) and its place in the table's list when it was read. No
  // pointer into the list is kept: the list can grow or be mended, which
  // moves its entries. Null for a stage read from a lone entry.
  const Json* table = nullptr;
  std::size_t index = 0;

  bool rooms() const { return kind == "rooms"; }
  // The entry itself, live (remote tuning edits it in place): the one at its
  // place when that still holds this stage's id, else the list's first with
  // the id; an empty object for a lone entry or a stage no longer listed.
  const Json& row() const;
  // The stage's live "foes" tuning (an empty object when it has none).
  const Json& foes() const { return jr::object(row(), "foes"); }
  // The stage at `index` of a stages table's "stages" list, its entry read
  // live; the default stage (logged by the caller) when there is none.
  static StageDef from_table(const Json& table, std::size_t index);
  // A lone entry's fields, with no live entry behind them.
  static StageDef from_json(const Json& row);
};

struct ChestItem {
  std::string rarity = "common";
  std::string effect;    // "heal", "paw_coins", "magnet_all"; "" does nothing
  double amount = 0.0;   // heal 30, paw_coins 15 by default
  double speed = 320.0;  // magnet_all
  std::string icon;
  std::string name;
  std::string description;

  bool rare() const { return rarity == "rare"; }
  static ChestItem from_json(const Json& row);
  // The same, into this item's own buffers.
  void read(const Json& row);
};

class GameDatabase : public Node {
 public:
  struct DataFile {
    const char* name;
    const char* path;
  };
  static constexpr std::array<DataFile, 11> DATA_FILES = {{
      {"heroes", "data/heroes.json"},
      {"weapons", "data/weapons.json"},
      {"enemies", "data/enemies.json"},
      {"upgrades", "data/upgrades.json"},
      {"waves", "data/waves.json"},
      {"economy", "data/economy.json"},
      {"progression", "data/progression.json"},
      {"chests", "data/chests.json"},
      {"skills", "data/skills.json"},
      {"stages", "data/stages.json"},
      {"bosses", "data/bosses.json"},
  }};

  GameDatabase() : Node("GameDatabase") {}

  // Table name -> its top-level dictionary; a table that failed to load is an
  // empty dictionary. Every name of DATA_FILES is present after load_all.
  Json tables = Json::object();

  // Loads every table and holds each to its description (check). A file
  // that is missing or cannot be read as an object gives the table built
  // into the game, with a log line.
  void load_all();
  // Holds the table `name` to its description in place (data/table_check.h),
  // logging each value it mends with `source` (the table's file when empty)
  // and the key path. Whatever changes a live table from outside (remote
  // tuning, a boot patch) calls this before the run reads it again.
  // Every check counts as an edit (see revision).
  TableCheck check(std::string_view name, std::string_view source = "");

  // Counts the edits to the live tables: load_all, every check and every
  // changed() call raise it. A cache of something read from a table keeps
  // the revision it read at and reads again once it differs.
  std::uint64_t revision() const { return _revision; }
  // For an edit that does not go through check.
  void changed() { ++_revision; }

  // The file's bytes as a table: the object, or an empty one (and the log
  // line) when the text is not a JSON object. `path` is only for the log.
  static Json parse_table(std::string_view bytes, std::string_view path);
  // A packaged table file: its object, or an empty one with the shared log
  // line when it is missing, unreadable or no JSON object.
  static Json read_table(std::string_view rel);
  // The live "foes" tuning of the rooms stage in a stages table (the first
  // stage of kind "rooms"; the tables hold one), or null. Remote tuning edits
  // it in place and may add the key to the stage, which moves the stage's
  // other values: keep the pointer only as long as the revision holds.
  static Json* live_room_foes(Json& stages);

  const Json& get_table(std::string_view name) const;
  // The same, writable; null for a name that is not a table.
  Json* table(std::string_view name);
  const Json& get_items(std::string_view name, std::string_view key) const;
  const Json& find_by_id(std::string_view name, std::string_view key, std::string_view id) const;

  // find_by_id on a list value itself.
  static const Json& find_in(const Json& list, std::string_view id);

 private:
  static Json use_builtin(const DataFile& f);
  std::uint64_t _revision = 0;
};

}  // namespace zint

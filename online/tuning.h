#pragma once
// Remote tuning: a record from the web service writes hero, weapon and rooms
// foe numbers into the live tables every reader uses. The packaged values are
// remembered at start-up; a record is always applied over them, and only
// what fits the tables, is finite and stays above the lowest sensible value
// is written (each refusal one log line). The developer panel edits,
// compares, deploys and undoes through here.
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/json_read.h"
#include "engine/scene/node.h"

namespace zint {

class Game;

class Tuning : public Node {
 public:
  static constexpr std::string_view CACHE = "tuning.json";
  static constexpr std::array<std::string_view, 4> STATS = {"max_health", "move_speed", "pickup_radius",
                                                            "hit_radius"};
  struct FoeKey {
    std::string_view key;
    double lowest;
  };
  // The rooms foes' tuned keys with the least each may be.
  static constexpr std::array<FoeKey, 7> FOES = {{{"health", 0.1},
                                                  {"room_health", 0.0},
                                                  {"mean_health", 0.25},
                                                  {"damage", 0.1},
                                                  {"room_damage", 0.0},
                                                  {"attack_speed", 0.1},
                                                  {"touch", 0.0}}};
  static constexpr double LOWEST_STAT = 1.0;
  // Caps on what a record may hold: more is not tuning but damage.
  static constexpr std::size_t MAX_WEAPONS = 64, MAX_KEYS = 64, MAX_LEVELS = 32, MAX_ID = 32, MAX_BY = 64;
  static constexpr std::string_view NO_CONNECTION = "No connection. Try again.";

  explicit Tuning(Game& game);
  Game& game;

  // {version, data, by}: the record in force (version 0: none).
  const Json& live() const { return _live; }
  int version() const { return static_cast<int>(jr::int64(_live, "version", 0)); }

  // ---- setters: one value into the live tables
  void set_stat(std::string_view key, double value);
  void set_start_weapon(const std::string& id);
  void set_level(const std::string& weapon, std::string_view key, std::size_t index, double value);
  void set_tune(const std::string& weapon, std::string_view key, double value);
  void set_foe(std::string_view key, double value);

  // ---- queries
  // The first rooms stage's "foes" (made empty in it when absent); without a
  // rooms stage a dictionary of this node's own.
  Json& foe_table();
  Json snapshot();
  Json changes();
  bool edited();

  // ---- actions
  void fetch();
  // Deploys changes(); `done` gets "" when live, else the error to show.
  void deploy(std::function<void(std::string)> done);
  void revert();
  void apply(const Json& data);
  void apply_whole(const Json& data);

  // A record as the service or the cache gave it, reduced to what tuning
  // can hold: whitelisted keys, finite numbers, ids and texts of bounded
  // printable text, capped counts. Not an object: {version 0, data {}}.
  static Json clean_record(const Json& record);
  // Whether two values are the same tuning: numbers as numbers (120 is
  // 120.0), objects whatever their key order.
  static bool same(const Json& a, const Json& b);

  void enter_tree() override;
  void process(double dt) override;

 private:
  void take(const Json& record);
  void restore_files();
  Json normal(const Json& data) const;
  void checked(std::string_view table);
  void end_batch();
  Json* weapon_row(const std::string& id);
  Json& base_stats();

  Json _live = Json{{"version", 0}, {"data", Json::object()}};
  Json _files = Json::object();
  Json _pending;  // null when none
  Json _own_foes = Json::object();
  bool _fetched = false;
  bool _batch = false;
  std::set<std::string> _batch_tables;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace zint

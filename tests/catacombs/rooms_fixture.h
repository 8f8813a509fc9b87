#pragma once
// A run on a rooms stage built from a tiny catacomb of the test's own: the
// packaged tables, the built-in geometry (rooms 256 px wide, 32 px tiles,
// a 64 px top wall), the layouts each test writes, and two pieces of known
// size ("post", solid 16 x 40; "crate", low 20 x 8).
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

#include "catacombs/catacombs.h"
#include "tests/game/run_fixture.h"

namespace zint::testing {

class RoomsTest : public RunTest {
 public:
  // The built-in geometry and foe sections, rooms 1 to 3 and no layouts.
  static Json base() {
    return {{"TS", 32},         {"COLS", 8},      {"ROWS_N", 16},       {"ROOM_W", 256},
            {"WALL_TOP", 64},   {"WALL_SIDE", 32}, {"WALL_BOT", 32},     {"DOOR", {{"x", 128}, {"y", 64}}},
            {"HALL", 96},       {"HALL_SPEED", 90}, {"ROOMS", {1, 2, 3}}, {"LAYOUTS", Json::object()},
            {"PIECE", {{"post", "solid"}, {"crate", "low"}, {"rug", "none"}}}};
  }
  static PieceSizes sizes() {
    return [](std::string_view n) -> std::optional<std::pair<int, int>> {
      if (n == "post") return std::pair{16, 40};
      if (n == "crate") return std::pair{20, 8};
      return std::nullopt;
    };
  }
  // Plays `cat` (base() with its changes) from room `n` on a rooms stage.
  Catacombs& use(const Json& cat, int n = 1) {
    g->stage.kind = "rooms";
    g->enemies.clear();
    g->cat->use_data(CatacombData::from_json(cat, "fixture"), sizes());
    g->cat->start(n);
    return *g->cat;
  }
  Catacombs& c() { return *g->cat; }
  Vec2 feet() const { return g->p.pos + Catacombs::FEET; }
  Vec2 local_feet() const { return g->cat->local(feet()); }
  void put_feet(Vec2 local) { g->p.pos = g->cat->origin + local - Catacombs::FEET; }
  // The room foes of the current room, in list order.
  std::vector<Enemy*> room_foes() { return g->cat->foes.room_foes(); }
  // Frames until `done` holds (at most `most` frames); whether it did.
  template <class F>
  bool until(F done, int most = 6000) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }
  // Kills every foe of the current room at once.
  void kill_room() {
    for (Enemy* e : room_foes()) g->hurt(*e, 1e9);
  }
};

}  // namespace zint::testing

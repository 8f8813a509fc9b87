#pragma once
// Where things may stand in the rooms of a catacomb, and the path steps of
// ground foes. It knows only the data, so the validator runs it too; the
// rooms model asks it with its own current room and gate.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catacombs/catacomb_data.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"

namespace zint {

// What stands in a room for collision (built once per room).
struct RoomGrid {
  struct Box {
    Rect box;  // room-local px
    bool low = false;
  };
  std::unordered_set<std::uint64_t> water;  // cell keys (see `cell_key`)
  std::unordered_set<std::uint64_t> pit;
  std::vector<Box> boxes;
  static std::uint64_t cell_key(std::int64_t c, std::int64_t r) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32 | static_cast<std::uint32_t>(r);
  }
};

// Width and height of a piece's base picture, or nothing when it has none.
using PieceSizes = std::function<std::optional<std::pair<int, int>>(std::string_view name)>;
// The packaged pictures' sizes, read from their PNG headers (no decoding).
PieceSizes package_piece_sizes();

class RoomCollision {
 public:
  static constexpr double CELL = 15;  // path grid cell, px

  struct PathGrid {
    int cols = 0, rows = 0;
    std::vector<std::uint8_t> open;  // one flag a cell, row by row
  };

  RoomCollision(const CatacombData& data, PieceSizes sizes) : _d(data), _sizes(std::move(sizes)) {}
  // Forgets the caches (new data); new sizes when given.
  void reset(PieceSizes sizes = {});

  const RoomGrid& grid(int n);
  // `open_gate` is the room whose gate passage stands open (0 for none).
  bool blocked(int n, Vec2 lp, double r, bool flying, int open_gate);
  // The path grid, built once with the gate as it stood then, and kept so.
  const PathGrid& walkable(int n, int open_gate);
  Vec2 next_step(int n, Vec2 from, Vec2 to, int open_gate);

 private:
  const CatacombData& _d;
  PieceSizes _sizes;
  std::map<int, RoomGrid> _grids;
  std::map<int, PathGrid> _paths;
  std::vector<int> _pred;  // the search's scratch, kept between searches
  std::vector<int> _queue;
};

}  // namespace zint

#pragma once
// A room's baked pictures, made once from its layout and its theme's art:
// "base" (floor, pits, piece shadows) under everything, "top" (water edges,
// the top wall's shadow, the walls) over the water, and "wmask" (where the
// water is). All three are the room's full width and ROWS_N tiles tall,
// whatever the room's own rows; below them they are clear.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "catacombs/catacomb_data.h"
#include "catacombs/room_collision.h"
#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"

namespace zint {

class RoomArt;

struct WallTile {
  std::string_view key;
  int c, r;  // tile coordinates in the walls sheet
};
// The walls sheet's tiles by key ("g", the gate arch, is 2 x 2 tiles).
inline constexpr std::array<WallTile, 15> WALL_T{{{"a", 0, 0},
                                                  {"b", 1, 0},
                                                  {"c", 7, 0},
                                                  {"d", 0, 1},
                                                  {"e", 1, 1},
                                                  {"e2", 2, 1},
                                                  {"f", 7, 1},
                                                  {"g", 3, 0},
                                                  {"l", 0, 2},
                                                  {"m", 0, 5},
                                                  {"r", 7, 2},
                                                  {"n", 7, 5},
                                                  {"h", 0, 11},
                                                  {"i", 1, 11},
                                                  {"j", 7, 11}}};
// The pit sheets' tiles by key.
inline constexpr std::array<WallTile, 13> PIT_T{{{"nw", 0, 0},
                                                 {"n", 1, 0},
                                                 {"ne", 2, 0},
                                                 {"in_nw", 3, 0},
                                                 {"w", 0, 1},
                                                 {"c", 1, 1},
                                                 {"e", 2, 1},
                                                 {"in_ne", 3, 1},
                                                 {"sw", 0, 2},
                                                 {"s", 1, 2},
                                                 {"se", 2, 2},
                                                 {"in_sw", 3, 2},
                                                 {"in_se", 3, 3}}};
// The tile of `key` in a table, or nullptr.
const WallTile* tile_of(std::span<const WallTile> table, std::string_view key);

struct Glint {
  Vec2 pos;  // room-local
  double ph = 0.0;
};

struct BakedRoom {
  // The shadow pieces cast and the top wall drops onto the floor.
  static constexpr Color SHADOW{6, 4, 12, 145};  // alpha 0.569
  static constexpr int SHADOW_DROP = 5;

  Texture base, top, wmask;
  std::vector<Glint> glints;
  bool water = false;  // whether the room has any water to draw
  // Bytes held by the three pictures.
  std::size_t bytes() const;
};

namespace room_bake {

// A pit cell's pieces: its edge piece first, then its inner corners.
struct PitPieces {
  std::array<std::string_view, 5> keys{};
  int n = 0;
  bool operator==(const PitPieces& o) const;
};
PitPieces pit_tiles(const RoomGrid& g, int c, int r);

// The 32 x 32 window at pixel (x, y) (any value: it wraps) of a repeating
// fill picture; a fill of another size than 128 x 128 repeats at its size.
Image wrapped(const Image& fill, int x, int y);

// The dual-grid water index of the piece whose top-left is cell (c, r).
int water_index(const RoomGrid& g, int c, int r);

// Every glint of the room's water.
std::vector<Glint> glints(const RoomGrid& g, const CatacombData& d);

}  // namespace room_bake

// Bakes room n (its layout `L`, its collision grid, its art theme).
BakedRoom bake_room(const CatacombData& d, const RoomLayout& L, const RoomGrid& grid, std::string_view theme,
                    RoomArt& art);

}  // namespace zint

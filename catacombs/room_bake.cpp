// Baking a room's pictures: the floor repeated, the wall columns, the pits
// autotiled through their masks, piece shadows, the water's dual grid and
// glints, the top wall's shadow strip and the walls.
#include "catacombs/room_bake.h"

#include <cmath>

#include "catacombs/room_art.h"
#include "engine/core/banned.h"
#include "engine/gfx/image_ops.h"
#include "game/game.h"

namespace zint {

namespace {

namespace ops = image_ops;

// x mod m, never negative.
int floor_mod(int x, int m) {
  // C++ gives the remainder the sign of x: -40 % 128 is -40, which the next step lifts to 88.
  const int r = x % m;
  return r < 0 ? r + m : r;
}

// Cells off the grid may be asked for too: cell_key gives -1 a key of its own, so edge cells need
// no bounds check on their neighbours.
bool has(const std::unordered_set<std::uint64_t>& set, int c, int r) {
  return set.count(RoomGrid::cell_key(c, r)) != 0;
}

const Image* image_of(const Texture* t) { return t && !t->empty() ? &t->image() : nullptr; }

}  // namespace

// The result points into `table`. bake_room dereferences it directly, so each key used there must
// have an entry in WALL_T or PIT_T.
const WallTile* tile_of(std::span<const WallTile> table, std::string_view key) {
  for (const WallTile& t : table)
    if (t.key == key) return &t;
  return nullptr;
}

std::size_t BakedRoom::bytes() const {
  return (base.image().pixel_count() + top.image().pixel_count() + wmask.image().pixel_count()) *
         sizeof(std::uint32_t);
}

namespace room_bake {

// Only the first n keys count; the slots after them are not compared.
bool PitPieces::operator==(const PitPieces& o) const {
  if (n != o.n) return false;
  for (int i = 0; i < n; ++i)
    if (keys[i] != o.keys[i]) return false;
  return true;
}

// A side is open when the neighbour there is not pit. North is tested before south and west before
// east, so a pit one row tall gets its north edge only. With the cells above and to the left both
// open, vi and hi are 1 and the edge piece is "nw".
PitPieces pit_tiles(const RoomGrid& g, int c, int r) {
  auto open = [&](int dc, int dr) { return !has(g.pit, c + dc, r + dr); };
  PitPieces out;
  const char* v = open(0, -1) ? "n" : open(0, 1) ? "s" : "";
  const char* h = open(-1, 0) ? "w" : open(1, 0) ? "e" : "";
  static constexpr std::string_view EDGES[3][3] = {{"c", "w", "e"}, {"n", "nw", "ne"}, {"s", "sw", "se"}};
  const int vi = *v == 'n' ? 1 : *v == 's' ? 2 : 0;
  const int hi = *h == 'w' ? 1 : *h == 'e' ? 2 : 0;
  out.keys[out.n++] = EDGES[vi][hi];
  // Inner corners: both sides toward the corner are pit, the diagonal is not.
  struct Corner {
    std::string_view key;
    int dc, dr;
  };
  static constexpr Corner CORNERS[4] = {{"in_nw", -1, -1}, {"in_ne", 1, -1}, {"in_sw", -1, 1}, {"in_se", 1, 1}};
  // One edge piece and at most four corners fill the five slots of `keys`. A cell with pit above
  // and to the left but none diagonally between them adds "in_nw".
  for (const Corner& k : CORNERS)
    if (!open(k.dc, 0) && !open(0, k.dr) && open(k.dc, k.dr)) out.keys[out.n++] = k.key;
  return out;
}

Image wrapped(const Image& fill, int x, int y) {
  Image out(32, 32);
  const int w = fill.width(), h = fill.height();
  if (w <= 0 || h <= 0) return out;
  // The first copy starts up and left of the window by the wrapped offset. For x = 112 and a fill
  // 128 wide, copies land at -112 and 16, so the seam falls inside the window.
  const int fx = floor_mod(x, w), fy = floor_mod(y, h);
  // Enough copies to cover the window, even from a fill smaller than it.
  for (int oy = -fy; oy < 32; oy += h)
    for (int ox = -fx; ox < 32; ox += w) ops::blit_replace(out, fill, IRect{0, 0, w, h}, ox, oy);
  return out;
}

int water_index(const RoomGrid& g, int c, int r) {
  auto wet = [&](int dc, int dr) { return has(g.water, c + dc, r + dr) ? 1 : 0; };
  // The weights make each mix of wet cells a distinct number from 0 to 15: own cell 8, right 4,
  // below 2, diagonal 1. Water only to the right and diagonally gives 5.
  return wet(0, 0) * 8 + wet(1, 0) * 4 + wet(0, 1) * 2 + wet(1, 1);
}

std::vector<Glint> glints(const RoomGrid& g, const CatacombData& d) {
  std::vector<Glint> out;
  const int TS = d.TS;
  for (int r = 0; r < d.ROWS_N; ++r)
    for (int c = 0; c < d.COLS; ++c) {
      // Only cells with water on all four sides get glints, which keeps them away from the shore.
      if (!has(g.water, c, r) || !has(g.water, c - 1, r) || !has(g.water, c + 1, r) || !has(g.water, c, r - 1) ||
          !has(g.water, c, r + 1))
        continue;
      for (int k = 0; k < 2; ++k) {
        // A water cell is centred on c * TS, as in RoomCollision::blocked, so the offset is taken
        // around that point. Cell and k are the hash inputs, giving the two glints of a cell
        // different places.
        const double x = c * TS - 10 + std::floor(Game::hash2(c * 7 + r * 13 + k, 3.3) * 20);
        const double y = r * TS - 10 + std::floor(Game::hash2(c * 3 + r * 17 + k * 5, 5.1) * 20);
        out.push_back({{x, y}, Game::hash2(c + r * 31 + k * 3, 1.7) * 6});
      }
    }
  return out;
}

}  // namespace room_bake

// Paint order matters here. In `base` the floor comes first, then the clearing, which it would
// otherwise cover, then pits and shadows. In `top` the walls come last, so they lie over the water
// edges and the shadow strip.
BakedRoom bake_room(const CatacombData& d, const RoomLayout& L, const RoomGrid& grid, std::string_view theme,
                    RoomArt& art) {
  const int TS = d.TS, W = static_cast<int>(d.ROOM_W), H = d.ROWS_N * TS;
  const int RN = L.rows;
  Image base(W, H), top(W, H), wmask(W, H);
  auto tile_rect = [TS](const WallTile& t, int tiles = 1) { return IRect{t.c * TS, t.r * TS, TS * tiles, TS * tiles}; };

  // 1. Floor.
  if (const Image* floor = image_of(art.tex("floor", theme)))
    for (int y = 0; y < H; y += 128)
      for (int x = 0; x < W; x += 128) ops::blit_replace(base, *floor, IRect{0, 0, 128, 128}, x, y);

  // 2. Wall columns; a narrow room's outer columns and everything below the room stay clear.
  const int c0 = L.narrow ? 1 : 0;
  // c0 and c1 are the columns of the left and right walls, both inclusive; a narrow room moves
  // each in by one.
  const int c1 = L.narrow ? d.COLS - 2 : d.COLS - 1;
  if (L.narrow) {
    ops::fill_replace(base, IRect{0, 0, c0 * TS, H}, 0);
    ops::fill_replace(base, IRect{(c1 + 1) * TS, 0, W - (c1 + 1) * TS, H}, 0);
  }
  ops::fill_replace(base, IRect{0, RN * TS, W, H - RN * TS}, 0);

  // 3. Pits.
  const Image* pit = image_of(art.tex("pit", theme));
  const Image* pit_mask = image_of(art.tex("pit_mask", "1"));
  const Image* pit_tiles = image_of(art.tex("pit_tiles", theme));
  // Without both the fill and the mask no pit is painted at all, not even its edge tiles.
  for (int r = 0; r < d.ROWS_N && pit && pit_mask; ++r)
    for (int c = 0; c < d.COLS; ++c) {
      if (!has(grid.pit, c, r)) continue;
      const room_bake::PitPieces pcs = room_bake::pit_tiles(grid, c, r);
      // Taking the window at the cell's own pixel position lets the fill run on unbroken from one
      // pit cell to the next.
      const Image window = room_bake::wrapped(*pit, c * TS, r * TS);
      // The edge piece alone picks the mask; inner corners are only blended on top afterwards.
      const IRect mask = tile_rect(*tile_of(PIT_T, pcs.keys[0]));
      ops::copy_masked(base, window, IRect{0, 0, TS, TS}, *pit_mask, mask, c * TS, r * TS);
      if (pit_tiles)
        for (int i = 0; i < pcs.n; ++i)
          ops::blit_blend(base, *pit_tiles, tile_rect(*tile_of(PIT_T, pcs.keys[i])), c * TS, r * TS);
    }

  // 4. Piece shadows (base theme), bottom-left at the piece's foot, dropped.
  std::string shadow_name;
  for (const RoomPiece& pc : L.pieces) {
    shadow_name.assign(pc.name).append("_shadow");
    const Image* sh = image_of(art.optional_tex(shadow_name, "1"));
    if (!sh) continue;
    // The picture's bottom edge ends SHADOW_DROP below the foot: a shadow 20 px tall at foot y =
    // 100 is drawn from y = 85 to 105.
    ops::blit_blend(base, *sh, static_cast<int>(std::lround(pc.at.x)),
                    static_cast<int>(std::lround(pc.at.y)) + BakedRoom::SHADOW_DROP - sh->height());
  }

  // 5. Water: a dual grid, each piece covering the four cells around its corner.
  const Image* water_mask = image_of(art.tex("water_mask", "1"));
  const Image* water_tiles = image_of(art.tex("water_tiles", "1"));
  bool wet = false;
  if (!grid.water.empty())
    for (int r = -1; r <= d.ROWS_N; ++r)
      for (int c = -1; c <= d.COLS; ++c) {
        const int i = room_bake::water_index(grid, c, r);
        if (i == 0) continue;
        // Set from the cells alone, so the room counts as having water even when the water
        // pictures are missing.
        wet = true;
        // The sheets are four tiles wide in index order: index 5 sits at column 1, row 1.
        const IRect piece{(i % 4) * TS, (i / 4) * TS, TS, TS};
        if (water_mask) ops::blit_blend(wmask, *water_mask, piece, c * TS, r * TS);
        if (water_tiles) ops::blit_blend(top, *water_tiles, piece, c * TS, r * TS);
      }

  // 7. The top wall's shadow strip (replacing, not blending).
  if (!L.open_top)
    ops::fill_replace(top, IRect{(c0 + 1) * TS, static_cast<int>(d.WALL_TOP), (c1 - c0 - 1) * TS, BakedRoom::SHADOW_DROP},
                      premultiply(BakedRoom::SHADOW));

  // 8. Walls.
  if (const Image* walls = image_of(art.tex("walls", theme))) {
    auto put = [&](std::string_view key, int c, int r, int tiles = 1) {
      ops::blit_blend(top, *walls, tile_rect(*tile_of(WALL_T, key), tiles), c * TS, r * TS);
    };
    const int gc = d.gate_c();
    auto gate_col = [gc](int c) { return c == gc || c == gc + 1; };
    // Rows 0 and 1 of a closed top and the bottom row are left out, since the corner pieces below
    // fill them.
    for (int r = L.open_top ? 0 : 2; r <= RN - 2; ++r) {
      // Niches fall on rows 4, 10, 16 and so on, on both sides at once.
      const bool niche = r % 6 == 4;
      put(niche ? "m" : "l", c0, r);
      put(niche ? "n" : "r", c1, r);
    }
    for (int c = c0 + 1; c <= c1 - 1; ++c) {
      // The two gate columns are skipped in the bottom wall as well as the top one, which leaves a
      // gap there.
      if (gate_col(c)) continue;
      put("i", c, RN - 1);
      if (!L.open_top) {
        put("b", c, 0);
        put(c == c0 + 2 || c == c1 - 2 ? "e2" : "e", c, 1);
      }
    }
    if (!L.open_top) {
      put("a", c0, 0);
      put("c", c1, 0);
      put("d", c0, 1);
      put("f", c1, 1);
    }
    put("h", c0, RN - 1);
    put("j", c1, RN - 1);
    // The arch covers both gate columns in rows 0 and 1, the spots the loop left empty.
    if (!L.open_top) put("g", gc, 0, 2);
  }

  BakedRoom out;
  out.glints = room_bake::glints(grid, d);
  out.water = wet;
  out.base = Texture(std::move(base));
  out.top = Texture(std::move(top));
  out.wmask = Texture(std::move(wmask));
  return out;
}

}  // namespace zint

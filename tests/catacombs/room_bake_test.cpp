// Baking a room's pictures from fixture sheets whose every tile is one flat
// colour naming its tile, so each pixel of a bake says which tile put it there.
#include "catacombs/room_bake.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "catacombs/room_art.h"
#include "engine/gfx/image_ops.h"

namespace zint {
namespace {

constexpr int TS = 32;

// A sheet of `cols` x `rows` tiles; tile (c, r) is opaque (tag, c * 16 + 8, r * 16 + 8).
Image sheet(int cols, int rows, int tag) {
  Image img(cols * TS, rows * TS);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      image_ops::fill_replace(img, {c * TS, r * TS, TS, TS}, pack_px(tag, c * 16 + 8, r * 16 + 8, 255));
  return img;
}
// What a fixture sheet's tile (c, r) looks like.
std::uint32_t tile_px(int tag, int c, int r) { return pack_px(tag, c * 16 + 8, r * 16 + 8, 255); }

Image flat(int w, int h, std::uint32_t px) {
  Image img(w, h);
  img.fill(px);
  return img;
}

constexpr int WALLS = 200, PIT_TILES = 150, WATER_TILES = 100;
constexpr std::uint32_t FLOOR = pack_px(40, 30, 20, 255);

// Art with every picture the bake reads, the pit fill with each pixel naming its place.
std::map<std::string, Image> fixture_art() {
  std::map<std::string, Image> a;
  a["assets/sprites/catacombs/floor.png"] = flat(128, 128, FLOOR);
  a["assets/sprites/catacombs/walls.png"] = sheet(8, 12, WALLS);
  Image pit(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) pit.at(x, y) = pack_px(x, y, 1, 255);
  a["assets/sprites/catacombs/pit.png"] = pit;
  a["assets/sprites/catacombs/pit_mask.png"] = sheet(4, 4, 1);
  // Pit edge tiles half transparent so the fill under them still shows.
  Image pt(4 * TS, 4 * TS);
  a["assets/sprites/catacombs/pit_tiles.png"] = pt;
  a["assets/sprites/catacombs/water_mask.png"] = sheet(4, 4, 2);
  a["assets/sprites/catacombs/water_tiles.png"] = sheet(4, 4, WATER_TILES);
  return a;
}

RoomArt::Loader loader(std::map<std::string, Image> files, std::vector<std::string>* asked = nullptr) {
  return [files = std::move(files), asked](std::string_view rel) -> std::optional<Texture> {
    if (asked) asked->emplace_back(rel);
    auto it = files.find(std::string(rel));
    if (it == files.end()) return std::nullopt;
    return Texture(it->second);
  };
}

struct Room {
  CatacombData d;
  RoomCollision col{d, [](std::string_view) { return std::optional<std::pair<int, int>>{}; }};
  RoomLayout L;
  const RoomGrid& grid() {
    d.layouts[1] = L;
    col.reset();
    return col.grid(1);
  }
  BakedRoom bake(RoomArt& art) {
    const RoomGrid& g = grid();
    return bake_room(d, d.layouts[1], g, "1", art);
  }
};

RoomGrid pits(std::initializer_list<std::pair<int, int>> cells) {
  RoomGrid g;
  for (auto [c, r] : cells) g.pit.insert(RoomGrid::cell_key(c, r));
  return g;
}

std::string keys(const room_bake::PitPieces& p) {
  std::string s;
  for (int i = 0; i < p.n; ++i) s += (i ? " " : "") + std::string(p.keys[i]);
  return s;
}

TEST(RoomBake, PitPiecesFollowTheOpenNeighbours) {
  struct Case {
    const char* what;
    RoomGrid g;
    int c, r;
    const char* want;
  };
  const Case cases[] = {
      {"a lone cell: a north-west edge, no inner corners", pits({{2, 2}}), 2, 2, "nw"},
      {"the middle of a one-high row: the north edge, not the south", pits({{1, 2}, {2, 2}, {3, 2}}), 2, 2, "n"},
      {"the east end of a one-high row", pits({{1, 2}, {2, 2}}), 2, 2, "ne"},
      {"the middle of a one-wide column", pits({{2, 1}, {2, 2}, {2, 3}}), 2, 2, "w"},
      {"the bottom of a two-high block", pits({{2, 1}, {3, 1}, {2, 2}, {3, 2}}), 2, 2, "sw"},
      {"inside a 3 x 3 block", pits({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}), 2, 2,
       "c"},
      {"the centre of a plus: every inner corner, in order", pits({{2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}}), 2, 2,
       "c in_nw in_ne in_sw in_se"},
      {"an inner corner needs both sides pits and the diagonal open", pits({{2, 1}, {2, 2}, {3, 2}, {1, 1}}), 2, 2,
       "sw in_ne"},
      {"negative cells key safely", pits({{-1, -1}, {0, -1}}), 0, -1, "ne"},
  };
  for (const Case& k : cases) EXPECT_EQ(keys(room_bake::pit_tiles(k.g, k.c, k.r)), k.want) << k.what;
}

TEST(RoomBake, ALoneWaterCellGivesFourPiecesAndAPoolGlintsOnlyAtItsCentre) {
  RoomGrid g;
  g.water.insert(RoomGrid::cell_key(3, 5));
  std::map<std::pair<int, int>, int> pieces;
  for (int r = -1; r <= 16; ++r)
    for (int c = -1; c <= 8; ++c)
      if (int i = room_bake::water_index(g, c, r)) pieces[{c, r}] = i;
  const std::map<std::pair<int, int>, int> want{{{2, 4}, 1}, {{3, 4}, 2}, {{2, 5}, 4}, {{3, 5}, 8}};
  EXPECT_EQ(pieces, want);

  CatacombData d;
  EXPECT_TRUE(room_bake::glints(g, d).empty());
  for (int c = 2; c <= 4; ++c)
    for (int r = 4; r <= 6; ++r) g.water.insert(RoomGrid::cell_key(c, r));
  const auto gl = room_bake::glints(g, d);
  ASSERT_EQ(gl.size(), 2u);
  for (const Glint& q : gl) {
    // Within ten pixels of the centre cell's corner.
    EXPECT_GE(q.pos.x, 3 * TS - 10);
    EXPECT_LT(q.pos.x, 3 * TS + 10);
    EXPECT_GE(q.pos.y, 5 * TS - 10);
    EXPECT_LT(q.pos.y, 5 * TS + 10);
    EXPECT_GE(q.ph, 0);
    EXPECT_LT(q.ph, 6);
  }
}

TEST(RoomBake, TheFillWindowWrapsAcrossTheSeamAndBelowZero) {
  Image fill(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) fill.at(x, y) = pack_px(x, y, 0, 255);
  for (auto [x, y] : {std::pair{112, 120}, std::pair{-8, -300}, std::pair{128 * 3 + 100, 0}}) {
    const Image w = room_bake::wrapped(fill, x, y);
    for (int j = 0; j < 32; ++j)
      for (int i = 0; i < 32; ++i) {
        const int fx = ((x + i) % 128 + 128) % 128, fy = ((y + j) % 128 + 128) % 128;
        ASSERT_EQ(w.at(i, j), fill.at(fx, fy)) << "window at " << x << "," << y << " pixel " << i << "," << j;
      }
  }
}

TEST(RoomBake, AShortRoomIsClearBelowItsRowsWithItsBottomWallOnItsLastRow) {
  RoomArt art(loader(fixture_art()));
  Room room;
  room.L.rows = 10;
  const BakedRoom b = room.bake(art);
  const Image& base = b.base.image();
  const Image& top = b.top.image();
  ASSERT_EQ(base.width(), 256);
  ASSERT_EQ(base.height(), 16 * TS);
  EXPECT_EQ(base.at(100, 10 * TS - 1), FLOOR);
  for (int y = 10 * TS; y < 16 * TS; y += 7)
    for (int x = 0; x < 256; x += 5) {
      ASSERT_EQ(base.at(x, y), 0u) << x << "," << y;
      ASSERT_EQ(top.at(x, y), 0u) << x << "," << y;
    }
  // Row 9: corners h and j, the bottom wall i, and the gate opening at columns 3 and 4.
  const int y = 9 * TS + 4;
  EXPECT_EQ(top.at(4, y), tile_px(WALLS, 0, 11));
  EXPECT_EQ(top.at(40, y), tile_px(WALLS, 1, 11));
  EXPECT_EQ(top.at(3 * TS + 4, y), 0u);
  EXPECT_EQ(top.at(4 * TS + 4, y), 0u);
  EXPECT_EQ(top.at(7 * TS + 4, y), tile_px(WALLS, 7, 11));
  // Side walls from row 2 to row 8, with the niche at row 4.
  EXPECT_EQ(top.at(4, 2 * TS + 4), tile_px(WALLS, 0, 2));
  EXPECT_EQ(top.at(4, 4 * TS + 4), tile_px(WALLS, 0, 5));
  EXPECT_EQ(top.at(7 * TS + 4, 4 * TS + 4), tile_px(WALLS, 7, 5));
  EXPECT_EQ(top.at(4, 8 * TS + 4), tile_px(WALLS, 0, 2));
}

TEST(RoomBake, TheTopWallItsShadowAndTheGateArch) {
  RoomArt art(loader(fixture_art()));
  Room room;
  const Image top = room.bake(art).top.image();
  EXPECT_EQ(top.at(4, 4), tile_px(WALLS, 0, 0));                // a
  EXPECT_EQ(top.at(TS + 4, 4), tile_px(WALLS, 1, 0));           // b
  EXPECT_EQ(top.at(7 * TS + 4, 4), tile_px(WALLS, 7, 0));       // c
  EXPECT_EQ(top.at(4, TS + 4), tile_px(WALLS, 0, 1));           // d
  EXPECT_EQ(top.at(TS + 4, TS + 4), tile_px(WALLS, 1, 1));      // e
  EXPECT_EQ(top.at(2 * TS + 4, TS + 4), tile_px(WALLS, 2, 1));  // e2, two in from each side
  EXPECT_EQ(top.at(5 * TS + 4, TS + 4), tile_px(WALLS, 2, 1));
  EXPECT_EQ(top.at(6 * TS + 4, TS + 4), tile_px(WALLS, 1, 1));
  // The 2 x 2 arch over the gate columns.
  EXPECT_EQ(top.at(3 * TS + 4, 4), tile_px(WALLS, 3, 0));
  EXPECT_EQ(top.at(4 * TS + 4, TS + 4), tile_px(WALLS, 4, 1));
  // The shadow strip replaces, 5 px deep, between the side walls.
  const std::uint32_t shadow = premultiply(BakedRoom::SHADOW);
  for (int x = TS; x < 7 * TS; ++x) {
    ASSERT_EQ(top.at(x, 64), shadow) << x;
    ASSERT_EQ(top.at(x, 68), shadow) << x;
    ASSERT_EQ(top.at(x, 69), 0u) << x;
  }
}

TEST(RoomBake, NarrowAndOpenTopRooms) {
  RoomArt art(loader(fixture_art()));
  Room narrow;
  narrow.L.narrow = true;
  const BakedRoom n = narrow.bake(art);
  for (int y = 0; y < 16 * TS; y += 9) {
    ASSERT_EQ(n.base.image().at(TS - 1, y), 0u) << y;
    ASSERT_EQ(n.base.image().at(7 * TS, y), 0u) << y;
  }
  EXPECT_EQ(n.top.image().at(TS + 4, 3 * TS + 4), tile_px(WALLS, 0, 2));  // l in column 1
  EXPECT_EQ(n.top.image().at(6 * TS + 4, 3 * TS + 4), tile_px(WALLS, 7, 2));
  // e2 would stand at columns 3 and 4, the gate's: the arch is there.
  EXPECT_EQ(n.top.image().at(3 * TS + 4, TS + 4), tile_px(WALLS, 3, 1));
  EXPECT_EQ(n.top.image().at(2 * TS + 4, TS + 4), tile_px(WALLS, 1, 1));

  Room open;
  open.L.open_top = true;
  const Image top = open.bake(art).top.image();
  EXPECT_EQ(top.at(4, 4), tile_px(WALLS, 0, 2));  // the side wall reaches row 0
  EXPECT_EQ(top.at(TS + 4, 4), 0u);               // no top wall
  EXPECT_EQ(top.at(3 * TS + 4, 4), 0u);           // no arch
  EXPECT_EQ(top.at(TS + 4, 64), 0u);              // no shadow strip
}

TEST(RoomBake, PitsTakeTheFillThroughTheirFirstPiecesMaskAndWaterGoesToTheMaskAndTheTop) {
  auto files = fixture_art();
  // The "nw" mask lets only its left half through.
  Image mask = sheet(4, 4, 1);
  image_ops::fill_replace(mask, {16, 0, 16, 32}, 0);
  files["assets/sprites/catacombs/pit_mask.png"] = mask;
  RoomArt art(loader(files));
  Room room;
  room.L.pit = {{2, 6, 1, 1}};
  room.L.water = {{5, 10, 5, 10}};
  const BakedRoom b = room.bake(art);
  const Image& base = b.base.image();
  EXPECT_EQ(base.at(2 * TS + 3, 6 * TS + 7), pack_px((2 * TS + 3) % 128, (6 * TS + 7) % 128, 1, 255));
  EXPECT_EQ(base.at(2 * TS + 20, 6 * TS + 7), FLOOR);
  // Piece 1 of the lone water cell lands on cell (4, 9), piece 8 on (5, 10).
  EXPECT_EQ(b.wmask.image().at(4 * TS + 3, 9 * TS + 3), tile_px(2, 1, 0));
  EXPECT_EQ(b.wmask.image().at(5 * TS + 3, 10 * TS + 3), tile_px(2, 0, 2));
  EXPECT_EQ(b.top.image().at(5 * TS + 3, 10 * TS + 3), tile_px(WATER_TILES, 0, 2));
  EXPECT_TRUE(b.water);
}

TEST(RoomBake, MissingPicturesLeaveTheirPartClear) {
  RoomArt art(loader({}));
  Room room;
  room.L.pit = {{2, 6, 2, 2}};
  room.L.water = {{5, 10, 5, 10}};
  const BakedRoom b = room.bake(art);
  EXPECT_EQ(b.base.image().at(100, 200), 0u);
  EXPECT_EQ(b.top.image().at(4, 4), 0u);
  // The shadow strip needs no picture.
  EXPECT_EQ(b.top.image().at(40, 64), premultiply(BakedRoom::SHADOW));
  EXPECT_EQ(b.base.image().width(), 256);
}

TEST(RoomArt, TheLookupFallsBackByFolderAndKeepsEveryAnswer) {
  std::map<std::string, Image> files;
  const Image px = flat(2, 2, FLOOR);
  for (const char* f : {"assets/sprites/catacombs_themes/3/floor.png", "assets/sprites/catacombs/floor.png",
                        "assets/sprites/catacombs/pillar.png", "assets/sprites/catacombs_auto/pillar.png",
                        "assets/sprites/catacombs_themes/angel/gate_open.png", "assets/sprites/catacombs_auto/gate_open.png",
                        "assets/sprites/catacombs_auto/walls.png"})
    files[f] = px;
  std::vector<std::string> asked;
  RoomArt art(loader(files, &asked));
  struct Case {
    const char* name;
    const char* theme;
    const char* found;  // the path read, or "" for none
  };
  const Case cases[] = {
      {"floor", "3", "assets/sprites/catacombs_themes/3/floor.png"},
      {"floor", "2", "assets/sprites/catacombs/floor.png"},
      {"floor", "1", "assets/sprites/catacombs/floor.png"},
      {"pillar", "3", "assets/sprites/catacombs_auto/pillar.png"},  // not ground art: never the base folder
      {"gate_open", "angel", "assets/sprites/catacombs_themes/angel/gate_open.png"},
      {"gate_open", "4", "assets/sprites/catacombs_auto/gate_open.png"},
      {"walls", "5", "assets/sprites/catacombs_auto/walls.png"},  // ground art missing from the base folder
      {"candle", "2", ""},
      {"../floor", "1", ""},
      {"Floor", "1", ""},
      {"floor", "6", ""},
      {"floor", "../3", ""},
  };
  for (const Case& c : cases) {
    asked.clear();
    const Texture* t = art.tex(c.name, c.theme);
    EXPECT_EQ(t != nullptr, *c.found != 0) << c.name << " / " << c.theme;
    if (*c.found) {
      EXPECT_EQ(asked.back(), c.found) << c.name << " / " << c.theme;
    }
    for (const std::string& a : asked) EXPECT_EQ(a.find(".."), std::string::npos) << a;
    if (*c.found == 0 && std::string_view(c.name) != "candle") {
      EXPECT_TRUE(asked.empty()) << c.name << " built a path";
    }
  }
  // Asked again, nothing is read again, none included.
  asked.clear();
  for (const Case& c : cases) art.tex(c.name, c.theme);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace zint

// Where walkers and flyers may stand, the gate passage, sliding, and the
// path steps of ground foes.
#include <gtest/gtest.h>

#include "tests/catacombs/rooms_fixture.h"

namespace zint::testing {
namespace {

using Collision = RoomsTest;

// Room 1: water cell (3, 5) centred on (96, 160); pit tile (2, 8) covering
// x 64..96, y 256..288; a solid post and a low crate on the floor; a block.
Json obstacles() {
  Json d = RoomsTest::base();
  d["LAYOUTS"] = {{"1",
                   {{"water", {{3, 5, 3, 5}}},
                    {"pit", {{2, 8, 1, 1}}},
                    {"pieces", {{"post", 150, 200}, {"crate", 150, 300}, {"rug", 60, 350}, {"ghost_art", 180, 400}}},
                    {"blocks", {{40, 420, 20, 20}}}}}};
  d["PIECE"]["ghost_art"] = "solid";  // collides, but has no picture
  return d;
}

TEST_F(Collision, WaterCellsSitOnGridPointsAndPitsCoverTiles) {
  Catacombs& cat = use(obstacles());
  struct Case {
    Vec2 at;
    bool blocked;
  };
  const Case cases[] = {
      {{96, 160}, true},    {{80, 160}, true},    // half a tile before the centre rounds into the cell
      {{112, 160}, false},  {{96, 144}, true},    // ... and after it rounds out
      {{96, 176}, false},   {{64, 256}, true},    // a pit tile from its corner
      {{95.9, 287.9}, true}, {{63.9, 270}, false}, {{96, 270}, false}, {{80, 288}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(cat.blocked(1, k.at, 0, false), k.blocked) << k.at.x << "," << k.at.y;
}

TEST_F(Collision, FlyersCrossWaterPitsAndLowPiecesButNotSolidOnesBlocksOrWalls) {
  Catacombs& cat = use(obstacles());
  struct Case {
    const char* what;
    Vec2 at;
    bool walker, flyer;
  };
  const Case cases[] = {
      {"water", {96, 160}, true, false},
      {"pit", {80, 270}, true, false},
      {"low crate (its 8 px strip)", {160, 296}, true, false},
      {"solid post (its bottom 12 px)", {158, 195}, true, true},
      {"above the post's strip", {158, 180}, false, false},
      {"a piece that does not collide", {70, 345}, false, false},
      {"a solid piece without a picture", {185, 395}, false, false},
      {"block", {50, 430}, true, true},
      {"side wall", {20, 300}, true, true},
      {"top wall", {128, 40}, true, true},
      {"open floor", {128, 380}, false, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(cat.blocked(1, k.at, 1, false), k.walker) << k.what << " (walker)";
    EXPECT_EQ(cat.blocked(1, k.at, 1, true), k.flyer) << k.what << " (flyer)";
  }
}

TEST_F(Collision, ANarrowRoomsWallsStandAColumnIn) {
  Json d = base();
  d["LAYOUTS"] = {{"1", {{"narrow", true}}}};
  Catacombs& cat = use(d);
  EXPECT_TRUE(cat.blocked(1, {60, 300}, 0, true));
  EXPECT_FALSE(cat.blocked(1, {70, 300}, 0, true));
  EXPECT_TRUE(cat.blocked(1, {200, 300}, 0, true));
}

TEST_F(Collision, TheGatePassageOpensOnlyInTheCurrentRoomOnceFullyOpen) {
  Catacombs& cat = use(base());
  EXPECT_TRUE(cat.blocked(1, {128, 40}, 6, false)) << "shut";
  cat.door_open = 0.99;
  EXPECT_TRUE(cat.blocked(1, {128, 40}, 6, false)) << "opening";
  cat.door_open = 1;
  EXPECT_FALSE(cat.blocked(1, {128, 40}, 6, false));
  EXPECT_FALSE(cat.blocked(1, {147.9, 2}, 6, false));
  EXPECT_TRUE(cat.blocked(1, {148, 40}, 6, false)) << "20 px off the door line";
  EXPECT_TRUE(cat.blocked(1, {128, 0}, 6, false)) << "past the room's top edge";
  EXPECT_TRUE(cat.blocked(2, {128, 40}, 6, false)) << "the same place in the room above";
}

TEST_F(Collision, MovesSlideAlongWallsAndABlockedPointCanLeave) {
  Catacombs& cat = use(base());
  const Vec2 at{32 + 6 + 1, 300};  // 1 px off the left wall for the hero
  EXPECT_EQ(cat.move_by(1, at, {-5, -5}, 6, false), at + Vec2(0, -5));
  EXPECT_EQ(cat.move_by(1, at, {-5, 0}, 6, false), at);
  const Vec2 in_wall{20, 300};
  EXPECT_EQ(cat.move_by(1, in_wall, {-1, 0}, 6, false), in_wall);
  // The hero moves by its feet.
  put_feet({128, 300});
  const Vec2 pos = g->p.pos;
  EXPECT_EQ(cat.move_pip(pos, {3, 4}), pos + Vec2(3, 4));
}

TEST_F(Collision, PawPrintsFallOnlyOnTheFloorAndNeverInTheHall) {
  Catacombs& cat = use(obstacles());
  EXPECT_TRUE(cat.on_floor(cat.origin + Vec2(128, 380)));
  EXPECT_FALSE(cat.on_floor(cat.origin + Vec2(96, 160)));
  cat.hall = true;
  EXPECT_FALSE(cat.on_floor(cat.origin + Vec2(128, 380)));
}

TEST_F(Collision, NextStepHeadsAlongThePathOrForTheNearestReachableCell) {
  Json d = base();
  // A wall of blocks across the room at y 240..270 but for a gap on the right,
  // and a box walled in on every side around (60, 420).
  d["LAYOUTS"] = {{"1",
                   {{"blocks",
                     {{30, 240, 150, 30}, {30, 380, 70, 8}, {30, 460, 70, 8}, {92, 380, 8, 88}}}}}};
  Catacombs& cat = use(d);
  EXPECT_EQ(cat.next_step({100, 300}, {104, 302}), Vec2(104, 302)) << "same cell: the target itself";
  // From below the wall to above it: the path goes right, to the gap.
  const Vec2 s = cat.next_step({100, 300}, {100, 200});
  EXPECT_GT(s.x, 100);
  EXPECT_EQ(std::fmod(s.x - 7.5, 15), 0);
  // The walled-in target: the step heads for the reachable cell nearest it.
  const Vec2 w = cat.next_step({150, 430}, {60, 420});
  EXPECT_LE(w.x, 150);
}

TEST_F(Collision, APieceThatCollidesWithoutAPictureHasNoBox) {
  Catacombs& cat = use(obstacles());
  const RoomGrid& grid = cat.grid(1);
  ASSERT_EQ(grid.boxes.size(), 3u);  // post, crate, block
  EXPECT_EQ(grid.boxes[0].box, Rect(150, 188, 16, 12));
  EXPECT_TRUE(grid.boxes[1].low);
  EXPECT_EQ(grid.boxes[1].box, Rect(150, 292, 20, 8));
}

}  // namespace
}  // namespace zint::testing

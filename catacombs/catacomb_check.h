#pragma once
// The catacomb validator: everything the fifty-room stage promises, checked
// on the data as written (and on the rooms stage's row): the room order and
// its pattern of shrines, ante rooms and bosses, what each layout holds, the
// foe sections, and with the model's own collision that every room can be
// walked through. A failing room comes with a text map of it.
#include <string>
#include <vector>

#include "catacombs/catacomb_data.h"
#include "catacombs/room_collision.h"
#include "engine/core/json_read.h"

namespace zint {

struct CatacombProblem {
  int room = 0;  // 0 for the file as a whole
  std::string what;
  std::string map;  // the room drawn as text, for a room that cannot be walked
};

// `stage` is the rooms stage's row of the stages table (its checkpoint, its
// bosses and its "foes" tuning); null checks the file alone.
std::vector<CatacombProblem> check_catacombs(const CatacombData& data, const PieceSizes& sizes,
                                             const Json* stage = nullptr);

// The angel and the chests of a shrine stand here (room-local feet points).
inline constexpr Vec2 SHRINE_ANGEL{128, 120};
inline constexpr Vec2 SHRINE_CHESTS[2] = {{78, 186}, {178, 186}};

// "room 12: ..." lines, with the maps.
std::string describe(const std::vector<CatacombProblem>& problems);

}  // namespace zint

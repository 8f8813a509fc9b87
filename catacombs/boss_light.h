#pragma once
// Where the room bosses' lights sit in their frames: the widow's lantern
// (`WIDOW_ANIMS`, by animation), the king's rod (`KING_ROD`, the cast
// frames) and the mourner's flame (`MOURNER_FLAME`, by sheet). The forge
// writes them beside the art (a sheet's `point` lines become
// <sheet>.points.json),
// so the light follows the picture; they are read on first use.
#include <optional>

#include "engine/core/vec2.h"

namespace zint {

enum class LightSheet { WidowIdle, WidowWalk, WidowSpit, KingCast, MournerFloat, MournerWeep, MournerWail };

// The light's point within a 64-px frame, mirrored with the frame; a frame
// without a point keeps the sheet's first one.
Vec2 light_point(LightSheet sheet, int frame, bool flip);
// The flame's point, or none on frames that hold no flame.
std::optional<Vec2> flame_point(LightSheet sheet, int frame);

}  // namespace zint

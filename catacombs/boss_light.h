#pragma once
// Where the room bosses' lights sit in their frames: the widow's lantern
// by animation (WIDOW_IDLE, WIDOW_WALK, WIDOW_SPIT), the king's rod
// (KING_ROD, the cast frames) and the mourner's flame by sheet
// (MOURNER_FLOAT, MOURNER_WEEP, MOURNER_WAIL). The forge gathers the
// sheets' `point` lines into light_points.json beside the art,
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

#pragma once
#include "engine/core/vec2.h"

namespace zint {

class Hasher;

// A light a producer hands to the darkness pass.
struct LightHole {
  Vec2 pos;
  double radius = 0.0;
  double strength = 0.0;
};
void hash_fields(Hasher& h, const LightHole& l);

}  // namespace zint

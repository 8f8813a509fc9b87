#pragma once
// Circles of whole pixels, painted one row-high rectangle at a time so they
// keep hard pixel edges at every size and blend each pixel exactly once.
#include "engine/core/color.h"
#include "engine/core/vec2.h"

namespace zint {

class Canvas;

struct PixelDraw {
  // The outline of a circle, one pixel thick. The centre is taken to the
  // nearest whole pixel.
  static void ring(Canvas& target, Vec2 centre, double r, Color c);
  // A filled circle.
  static void disc(Canvas& target, Vec2 centre, double r, Color c);
};

}  // namespace zint

#pragma once
// The moving water: inside a room's water mask, every pixel takes the water
// picture sampled at its world position, drifting and swaying with the
// clock, faded by the mask's alpha, on whole pixels. A canvas pass: it
// writes straight into the canvas's image inside its clip and allocates nothing.
#include "engine/core/vec2.h"

namespace zint {

class Canvas;
class Image;

struct WaterPass {
  // The water picture's texel for world pixel (wx, wy) at clock t.
  static void sample_at(int wx, int wy, double t, int& sx, int& sy);
  // Draws `water` through `mask`, whose top-left lands on screen pixel
  // `corner`; `cam` is the world position of screen pixel (0, 0).
  static void draw(Canvas& canvas, const Image& mask, Vec2 corner, const Image& water, Vec2 cam, double t);
};

}  // namespace zint

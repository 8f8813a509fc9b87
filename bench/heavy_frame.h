#pragma once
// The heavy crypt frame that the drawing benchmarks time, natively
// (bench_draw) and in the browser (bench/web): view 270 x 585, 350 foes,
// all 13 weapons at their top level (their effects as a second of firing
// left them, and a set of every effect placed by hand besides), 128 light
// holes, the glow and top layers, 3,000 gems scattered about the hero (most
// outside the view).
#include <memory>

#include "engine/gfx/image.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "game/pixel_art.h"

namespace zint::bench {

constexpr int VIEW_W = 270, VIEW_H = 585;

// Round outlined stand-ins for the pictures the package lacks, so the frame
// draws every foe, pickup and effect even before their art is forged.
void fill_missing_art(PixelArt& art);

// The scene, built and prepared for drawing (the run held, so drawing it
// again and again draws the same frame). Draw `tree` into a canvas on `view`.
struct HeavyFrame {
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  Image view{VIEW_W, VIEW_H};

  HeavyFrame();
};

}  // namespace zint::bench

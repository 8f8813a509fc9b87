#pragma once
// The screen wipe: dark blocks cover the screen in a rough diagonal sweep
// with the hero's head in the middle, hold, run a callback at the midpoint
// and uncover. While it runs it takes every pointer event.
#include <functional>

#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"
#include "engine/ui/control.h"

namespace zint {

class PixelWipe : public Control {
 public:
  static constexpr int CELL = 8;
  static constexpr double IN = 0.35, HOLD = 0.5, OUT = 0.35;
  static constexpr double STEP_MAX = 1.0 / 30;
  static constexpr Color INK{0x0b, 0x08, 0x10};
  static constexpr Color SHADE{0x2a, 0x21, 0x38};
  static constexpr Color SHINE{0xb9, 0xa8, 0xd8};

  PixelWipe();

  // The head silhouette from the first of `frames` equal frames of a strip.
  void setup(const Texture& logo, int frames);
  void play(std::function<void()> midpoint);
  bool busy() const { return t >= 0; }

  // White where the alpha is above one half, clear elsewhere.
  static Image silhouette(int w, int h, const std::function<double(int, int)>& alpha_at);
  // The block's order in the sweep, 0..1.
  static double order(int c, int r, int cols, int rows);
  // The side of block (c, r)'s square at wipe clock `time`: 0..CELL, even.
  static int block_side(double time, int c, int r, int cols, int rows);

  double t = -1;
  const Texture& head() const { return _head; }

  void process(double dt) override;
  // Keys and UI actions are swallowed while it runs, as pointer events are:
  // nothing under a wipe may start another change of screen.
  bool input(const InputEvent& e) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  void draw_head(Canvas& c, IRect clip, double alpha);
  std::function<void()> _midpoint;
  bool _called = false;
  Texture _head;
};

}  // namespace zint

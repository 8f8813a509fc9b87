#pragma once
// The chest reveal: the chest shakes, bursts open with rays and presents its
// item with its name and description, then fades; Hud ends it and hands the
// item to the game exactly once.
#include "data/game_database.h"
#include "engine/ui/control.h"

namespace zint {

class PixelArt;

class ChestReveal : public Control {
 public:
  static constexpr double OPEN_AT = 0.55;
  static constexpr double SKIP_AFTER = OPEN_AT + 0.35;

  explicit ChestReveal(const PixelArt* art) : Control("ChestReveal"), art(art) {
    mouse_filter = MouseFilter::Ignore;
    set_visible(false);
  }
  const PixelArt* art;
  const BitmapFont* font = nullptr;
  const BitmapFont* small = nullptr;
  ChestItem item;
  bool rare = false;
  double duration = 1.8;
  double t = -1;
  int cues = 0;  // times the opening cue played

  void play(const ChestItem& item, bool rare, double seconds);
  // Jumps to the end once past SKIP_AFTER; earlier presses do nothing.
  void skip();
  // Advances the clock; true on the frame the reveal ends (it hides itself).
  bool step(double dt);
  void cancel();
  bool busy() const { return t >= 0; }

 protected:
  void paint(Canvas& c, double alpha) override;
};

}  // namespace zint

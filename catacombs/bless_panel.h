#pragma once
// The shrine's two controls: the gold ASK FOR A BLESSING button that rises
// while the hero stands near the angel, and the blessing panel that turns
// the reel, opens on the landed blessing and asks TAKE IT? and BUY ANOTHER
// ONE?. Neither holds game state: both read the shrine (`Angel`) and send
// its answers back. Both draw and take pointer input only in PLAY, so the
// pause panel, the card chooser and the results stay reachable by touch
// during a visit.
#include "engine/core/rect.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/ui/control.h"

namespace zint {

class Angel;

class AskButton : public Control {
 public:
  static constexpr double W = 168, H = 26, BOTTOM = 64;
  static constexpr double IN_TIME = 0.18, OUT_TIME = 0.12;

  AskButton(Angel& angel, const BitmapFont& font);
  Angel& angel;
  const BitmapFont& font;
  double k = 0;  // show level
  bool pressed = false;

  bool wanted() const;
  // The button's place in this control (the whole view).
  Rect place() const;
  void process(double dt) override;
  bool unhandled_input(const InputEvent& e) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  double _wall = 0;
};

class BlessPanel : public Control {
 public:
  // Back from a level-up the picked card lands in its slot, which the panel's
  // dim covers: the panel stays away while the slot flashes, then fades in,
  // and takes answers once it is whole again.
  static constexpr double BACK_HOLD = 0.4, BACK_FADE = 0.25;

  BlessPanel(Angel& angel, const BitmapFont& font, const BitmapFont& small);
  Angel& angel;
  const BitmapFont& font;
  const BitmapFont& small;

  // Left of the 240-px design frame in this control.
  double frame_left() const;
  // Whether a press at a point of this control hits the left (TAKE IT, YES)
  // or the right (LEAVE IT, NO) button, at the fully opened lift.
  int button_at(Vec2 local) const;  // 0 left, 1 right, -1 none
  void process(double dt) override;
  // How far the panel is back after a level-up, 0..1 (1 with none).
  double back_k() const;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  double _since_level = BACK_HOLD + BACK_FADE;  // s of play since the last level-up
  int _last_whole = 0;
  double _whole_at = -1;
  int _pressed = -1;
  double _pressed_t = 0;
  void draw_reel(Canvas& c, double x0, double y0, double a, double bt, double lk);
  void draw_reward(Canvas& c, double x0, double y0, double a, double lk);
  void draw_question(Canvas& c, double x0, double y0, double a, double ak);
};

}  // namespace zint

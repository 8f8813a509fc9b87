#pragma once
// Plain screens that keep the game playable until the menu hall and the
// briefing are built: each does its screen's job with labels and buttons only.
#include <string>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/gfx/texture.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "hud/mission_hud.h"

namespace zint {

class Hud;

// A dark panel with a gold edge, cut at the corners.
class PanelBox : public Control {
 public:
  PanelBox() : Control("Panel") { mouse_filter = MouseFilter::Ignore; }

 protected:
  void paint(Canvas& c, double alpha) override;
};

class HudStandIns {
 public:
  explicit HudStandIns(Hud& hud) : _hud(hud) {}

  // Built into the layer at their places in the drawing order.
  void build_brief(Control& root);
  void build_backdrop(Control& root);
  void build_home(Control& root);

  void step(double dt);

  // ---- home
  Control* backdrop = nullptr;
  Control* home = nullptr;
  Label* home_stage = nullptr;
  Button* home_start = nullptr;
  // ---- briefing
  Control* brief = nullptr;
  Label* brief_title = nullptr;
  Label* brief_goals = nullptr;
  Button* brief_start = nullptr;
  Button* brief_back = nullptr;
  double brief_delay = -1;   // waits this long before it shows (the wipe's uncover)
  double brief_close = -1;   // the close after START, 0..0.5 s
  void play_brief(double delay);
  void press_brief_start();

 private:
  Hud& _hud;
};

}  // namespace zint

#pragma once
// Plain screens that keep the game playable until the menu hall is built:
// each does its screen's job with labels and buttons only.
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
  void build_backdrop(Control& root);
  void build_home(Control& root);


  // ---- home
  Control* backdrop = nullptr;
  Control* home = nullptr;
  Label* home_stage = nullptr;
  Button* home_start = nullptr;

 private:
  Hud& _hud;
};

}  // namespace zint

/*
 * Builds the home screen from two pieces that start hidden: a painted ground, and a column with
 * the stage label, the start button and a hint. Each is handed to `root`, which owns it from then
 * on, while HudStandIns keeps plain pointers for showing and updating them. PanelBox is a separate
 * painted panel.
 */
#include "hud/stand_ins.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "hud/hud.h"
#include "hud/pixel_wipe.h"
#include "hud/run_reads.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr Color PANEL_FILL{0x17, 0x12, 0x1e};
constexpr Color BACKDROP{0x12, 0x0e, 0x18};

// A control that draws the home screen's ground: the hall in the dark with
// the logo over it.
class HomeGround : public Control {
 public:
  explicit HomeGround(Game& g) : Control("HomeGround"), game(g) { mouse_filter = MouseFilter::Ignore; }
  Game& game;

 protected:
  void paint(Canvas& c, double a) override {
    c.fill_rect({0, 0, size().x, size().y}, BACKDROP.alpha(a));
    // Without art the flat fill alone serves as the ground.
    if (!game.art) return;
    const Texture& hall = game.art->hall_panorama;
    // Centred across and set on the bottom edge: a hall 200 high on a screen 180 high starts at
    // -20 and loses its top.
    if (!hall.empty())
      c.texture(hall, {std::floor((size().x - hall.width()) / 2), std::floor(size().y - hall.height())},
                {.modulate = Color{255, 255, 255}.alpha(a)});
    const Texture& logo = game.art->logotype;
    if (!logo.empty())
      c.texture(logo, {std::floor((size().x - logo.width()) / 2), std::floor(size().y * 0.22)},
                {.modulate = Color{255, 255, 255}.alpha(a)});
  }
};

}  // namespace

void PanelBox::paint(Canvas& c, double a) {
  // The gold shape is painted whole and the fill one pixel inside it, which leaves the edge
  // showing.
  kit::octo(c, {0, 0, size().x, size().y}, 3, kit::GOLD_DEEP.alpha(a));
  kit::octo(c, {1, 1, size().x - 2, size().y - 2}, 3, PANEL_FILL.alpha(a));
}




void HudStandIns::build_backdrop(Control& root) {
  auto b = std::make_unique<HomeGround>(_hud.game);
  b->set_full_rect();
  b->set_visible(false);
  backdrop = root.add_child(std::move(b));
}

void HudStandIns::build_home(Control& root) {
  auto* screen = root.add_child(std::make_unique<Control>("Home"));
  screen->set_full_rect();
  screen->mouse_filter = MouseFilter::Ignore;
  screen->set_visible(false);
  home = screen;
  auto* v = screen->add_child(std::make_unique<VBox>());
  v->anchor_left = 0;
  v->anchor_right = 1;
  // Top and bottom share one line at 0.62 of the height, so the anchors give the column no height
  // of their own.
  v->anchor_top = v->anchor_bottom = 0.62;
  v->separation = 8;
  v->fill_across = false;
  home_stage = v->add_child(_hud._label("Level 1", Hud::TEXT, &_hud.font, kit::BONE));
  home_stage->custom_min_size.x = 200;
  // The handler captures `this`, so this object must live as long as the button can be pressed.
  home_start = v->add_child(_hud._main_button("START", [this] { _hud.home_start(); }));
  v->add_child(_hud._label("TAP START OR PRESS ENTER", 5, &_hud._small, kit::DIM))->custom_min_size.x = 200;
}


}  // namespace zint

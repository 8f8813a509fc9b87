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
#include "hud/mission_draw.h"
#include "hud/pixel_wipe.h"
#include "hud/run_reads.h"

namespace zint {

namespace {

using MD = MissionDraw;
constexpr Color PANEL_FILL{0x17, 0x12, 0x1e};
constexpr Color BACKDROP{0x12, 0x0e, 0x18};

// A column of controls centred in a full-screen control.
VBox* centred_column(Control& parent, double width) {
  auto* v = parent.add_child(std::make_unique<VBox>());
  v->anchor_left = v->anchor_right = 0.5;
  v->anchor_top = 0;
  v->anchor_bottom = 1;
  v->offset_left = -width / 2;
  v->offset_right = width / 2;
  v->separation = 6;
  v->fill_across = false;
  v->align = Align::Center;
  return v;
}

// A framed panel behind a centred column, sized to it.
class ColumnPanel : public PanelBox {
 public:
  Control* column = nullptr;

 protected:
  void paint(Canvas& c, double a) override {
    if (!column) return;
    // Around what the column holds, not the column's whole height.
    double top = 1e9, bottom = -1e9;
    for (const auto& n : column->children())
      if (auto* k = dynamic_cast<Control*>(n.get()); k && k->visible()) {
        top = std::min(top, k->position().y);
        bottom = std::max(bottom, k->position().y + k->size().y);
      }
    if (top > bottom) return;
    const Rect r{column->position().x, column->position().y + top, column->size().x, bottom - top};
    const Rect box{r.x - 12, r.y - 12, r.w + 24, r.h + 24};
    c.push_transform();
    MD::octo(c, {box.x - 1, box.y - 1, box.w + 2, box.h + 3}, 4, MD::DARK.alpha(a));
    MD::octo(c, box, 3, MD::GOLD_DEEP.alpha(a));
    MD::octo(c, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, 3, PANEL_FILL.alpha(a));
    c.fill_rect({box.x + 4, box.y + 1, box.w - 8, 1}, MD::GOLD.alpha(0.6 * a));
    c.pop_transform();
  }
};

// A control that draws the home screen's ground: the hall in the dark with
// the logo over it.
class HomeGround : public Control {
 public:
  explicit HomeGround(Game& g) : Control("HomeGround"), game(g) { mouse_filter = MouseFilter::Ignore; }
  Game& game;

 protected:
  void paint(Canvas& c, double a) override {
    c.fill_rect({0, 0, size().x, size().y}, BACKDROP.alpha(a));
    if (!game.art) return;
    const Texture& hall = game.art->hall_panorama;
    if (!hall.empty())
      c.texture(hall, {std::floor((size().x - hall.width()) / 2), std::floor(size().y - hall.height())}, false,
                Color{255, 255, 255}.alpha(a));
    const Texture& logo = game.art->logotype;
    if (!logo.empty())
      c.texture(logo, {std::floor((size().x - logo.width()) / 2), std::floor(size().y * 0.22)}, false,
                Color{255, 255, 255}.alpha(a));
  }
};

}  // namespace

void PanelBox::paint(Canvas& c, double a) {
  MD::octo(c, {0, 0, size().x, size().y}, 3, MD::GOLD_DEEP.alpha(a));
  MD::octo(c, {1, 1, size().x - 2, size().y - 2}, 3, PANEL_FILL.alpha(a));
}

void HudStandIns::build_brief(Control& root) {
  auto* screen = root.add_child(std::make_unique<Control>("Briefing"));
  screen->set_full_rect();
  screen->mouse_filter = MouseFilter::Stop;
  screen->set_visible(false);
  brief = screen;
  auto* ground = screen->add_child(std::make_unique<ColorRect>(BACKDROP));
  ground->set_full_rect();
  ground->mouse_filter = MouseFilter::Ignore;
  auto* panel = screen->add_child(std::make_unique<ColumnPanel>());
  panel->set_full_rect();
  VBox* v = centred_column(*screen, 210);
  panel->column = v;
  brief_title = v->add_child(_hud._label("", Hud::HEADING, &_hud.font, MD::GOLD_LIGHT));
  brief_goals = v->add_child(_hud._sub(""));
  brief_start = v->add_child(_hud._main_button("START", [this] { press_brief_start(); }));
  brief_back = v->add_child(_hud._secondary_button("BACK", [this] { _hud._go_menu(); }));
}

void HudStandIns::play_brief(double delay) {
  const Game& g = _hud.game;
  brief_title->set_text(g.stage.name.empty() ? "Level 1" : g.stage.name);
  std::string goals = cformat("%d bosses wait below.", static_cast<int>(g.legs().size()));
  for (const StarDef& s : g.stage.stars) goals += "\n" + s.name;
  brief_goals->set_text(goals);
  brief_delay = delay;
  brief_close = -1;
  brief->alpha = 1;
  brief->set_visible(delay <= 0);
  if (delay <= 0) brief_start->grab_focus();
}

void HudStandIns::press_brief_start() {
  if (brief_close >= 0 || !brief->visible()) return;
  brief_close = 0;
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
  v->anchor_top = v->anchor_bottom = 0.62;
  v->separation = 8;
  v->fill_across = false;
  home_stage = v->add_child(_hud._label("Level 1", Hud::TEXT, &_hud.font, MD::BONE));
  home_stage->custom_min_size.x = 200;
  home_start = v->add_child(_hud._main_button("START", [this] { _hud._home_start(); }));
  v->add_child(_hud._label("TAP START OR PRESS ENTER", 5, &_hud._small, MD::DIM))->custom_min_size.x = 200;
}

void HudStandIns::step(double dt) {
  const double capped = std::min(dt, 1.0 / 30);
  if (brief_delay > 0) {
    brief_delay -= capped;
    if (brief_delay <= 0) {
      brief->set_visible(true);
      brief_start->grab_focus();
    }
  }
  if (brief_close >= 0) {
    brief_close += capped;
    brief->alpha = std::max(0.0, 1 - brief_close / 0.5);
    if (brief_close >= 0.5) {
      brief_close = -1;
      brief_delay = -1;
      brief->set_visible(false);
      brief->alpha = 1;
      _hud._briefing_start();
    }
  }
}

}  // namespace zint

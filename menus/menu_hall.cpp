/*
 * Builds the menu's controls under one root, links them and moves the three screens with the
 * backdrop's camera. The root takes ownership of the controls and MenuHall keeps plain pointers to
 * them, so build() must run before the other methods. show() restarts the entrances, place()
 * positions and reveals the screens for a swipe position, and hide() puts everything away. The
 * callbacks capture this, so the hall must live as long as they can be called.
 */
#include "menus/menu_hall.h"

#include <cmath>

#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "menus/home_screen.h"
#include "menus/menu_backdrop.h"
#include "menus/menu_bar.h"
#include "menus/settings_panel.h"
#include "menus/skills_screen.h"

namespace zint {

void MenuHall::build(Control& root, const BitmapFont* font, const BitmapFont* small, int safe_top) {
  PixelArt* art = _game.art.get();
  auto b = std::make_unique<MenuBackdrop>();
  b->art = art;
  b->set_full_rect();
  b->set_visible(false);
  backdrop = root.add_child(std::move(b));

  auto st = std::make_unique<Control>("StoreSlot");
  st->set_full_rect();
  st->mouse_filter = MouseFilter::Ignore;
  st->set_visible(false);
  store = root.add_child(std::move(st));

  auto h = std::make_unique<HomeScreen>();
  h->game = &_game;
  h->art = art;
  h->font = font;
  h->safe_top = safe_top;
  h->set_full_rect();
  h->set_visible(false);
  h->signed_in = [this] { return is_signed_in(); };
  home = root.add_child(std::move(h));

  auto sk = std::make_unique<SkillsScreen>();
  sk->game = &_game;
  sk->art = art;
  sk->font = font;
  sk->small = small;
  sk->safe_top = safe_top;
  sk->set_full_rect();
  sk->set_visible(false);
  sk->room_top = [this] { return backdrop->top(); };
  skills = root.add_child(std::move(sk));
  skills->setup();

  auto tb = std::make_unique<MenuTabs>();
  tb->art = art;
  tb->font = font;
  tb->anchor_left = 0;
  tb->anchor_right = 1;
  tb->anchor_top = tb->anchor_bottom = 1;
  tb->offset_top = -MenuTabs::BAR_H;
  tb->set_visible(false);
  tabs = root.add_child(std::move(tb));
  // The skills screen is made before the tab bar exists, so this link has to wait until here.
  skills->tab_bar = tabs;

  auto tp = std::make_unique<MenuTop>();
  tp->art = art;
  tp->font = font;
  tp->game = &_game;
  tp->safe_top = safe_top;
  tp->set_full_rect();
  tp->set_visible(false);
  tp->signed_in = [this] { return is_signed_in(); };
  top = root.add_child(std::move(tp));

  auto sp = std::make_unique<SettingsPanel>();
  sp->font = font;
  sp->small = small;
  sp->set_full_rect();
  settings = root.add_child(std::move(sp));

  top->settings_pressed.connect([this] { settings->open(); });
  home->blocked = [this] { return settings->visible() || skills->draw_open(); };
  // Choosing a tab just sets these flags; the screens are moved by place(). The store leaves both
  // false.
  tabs->tab_chosen.connect([this](const std::string& id) {
    home->on_tab = id == "home";
    skills->on_tab = id == "skills";
  });
}

// The three screens aren't revealed here, since place() decides their visibility. on_tab is set by
// hand because tabs->play_enter() emits no signal.
void MenuHall::show() {
  backdrop->set_visible(true);
  backdrop->play_enter();
  home->play_enter();
  home->on_tab = true;
  skills->on_tab = false;
  tabs->dim = 0;
  tabs->play_enter();
  tabs->set_visible(true);
  top->play_enter();
  top->set_visible(true);
}

void MenuHall::hide() {
  backdrop->set_visible(false);
  store->set_visible(false);
  home->set_visible(false);
  skills->set_visible(false);
  tabs->set_visible(false);
  top->set_visible(false);
  settings->set_visible(false);
}

void MenuHall::place(double v, bool live) {
  // The camera's clamp needs the view's width, also before the first draw.
  const Vec2 view = backdrop->tree() ? backdrop->tree()->view_size() : _game.view_size;
  if (backdrop->size() != view) backdrop->layout_in(view);
  // Must come before the offsets below, which are measured from the camera it sets.
  backdrop->set_view(v);
  const double w = view.x;
  struct Screen {
    Control* c;
    std::string_view id;
  };
  for (const Screen s : {Screen{store, "store"}, Screen{home, "home"}, Screen{skills, "skills"}}) {
    const double dx = backdrop->screen_offset(s.id);
    // Equal left and right offsets move a screen without resizing it. At v = 0.5 on a 314 px view
    // over the nominal hall, home lands at -157 and skills at 157, both shown if live, while the
    // store at -471 is hidden.
    s.c->offset_left = s.c->offset_right = dx;
    s.c->set_visible(live && std::fabs(dx) < w);
  }
}

void MenuHall::tab_entered(std::string_view id, bool first_visit) {
  if (id != "skills") return;
  if (first_visit) skills->play_enter();
  else skills->settle();
}

}  // namespace zint

#pragma once
// The menu hall as the screen director builds it: the backdrop, the three
// tabs' screens, the tab bar, the top bar and the settings panel, wired to
// one another. The director shows and hides it, places its screens during
// tab swipes and hears its start and tab signals.
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/signal.h"
#include "engine/ui/control.h"

namespace zint {

class Game;
class MenuBackdrop;
class HomeScreen;
class SkillsScreen;
class MenuTabs;
class MenuTop;
class SettingsPanel;

class MenuHall {
 public:
  explicit MenuHall(Game& game) : _game(game) {}

  // Adds the hall's controls to `root` in drawing order (the caller puts
  // whatever must cover them, such as the wipe, after).
  void build(Control& root, const BitmapFont* font, const BitmapFont* small, int safe_top);
  // What showing the menu does: every entry replays, the view is Home.
  void show();
  void hide();
  // Places the backdrop's camera and the screens for view v (-1 store, 0 home, 1 skills);
  // `live` false keeps every screen hidden (the menu is not up).
  void place(double v, bool live);
  // A tab chosen: the Skills screen's entry (first visit) or settle (later).
  void tab_entered(std::string_view id, bool first_visit);

  // Whether a player is signed in; none: nobody is.
  std::function<bool()> signed_in;

  MenuBackdrop* backdrop = nullptr;
  Control* store = nullptr;
  HomeScreen* home = nullptr;
  SkillsScreen* skills = nullptr;
  MenuTabs* tabs = nullptr;
  MenuTop* top = nullptr;
  SettingsPanel* settings = nullptr;

 private:
  bool is_signed_in() const { return signed_in && signed_in(); }
  Game& _game;
};

}  // namespace zint

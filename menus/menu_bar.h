#pragma once
// The two bars that frame the menu hall and stay put while its screens
// swipe: the tab bar along the bottom and the top bar (purse, account and
// settings buttons, the hall's one toast).
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/signal.h"
#include "engine/ui/control.h"

namespace zint {

class Game;
class PixelArt;

class MenuTabs : public Control {
 public:
  struct Tab {
    std::string_view id, label, icon;
  };
  static constexpr std::array<Tab, 3> TABS = {Tab{"store", "Store", "nav2_store"}, Tab{"home", "Home", "nav2_home"},
                                              Tab{"skills", "Skills", "nav2_skills"}};
  static constexpr int BAR_H = 64, TAB_H = 50, LIP = 3;
  static constexpr double RISE_TIME = 0.24, SINK_TIME = 0.12, PRESS_TIME = 0.07;

  MenuTabs();

  const PixelArt* art = nullptr;
  const BitmapFont* font = nullptr;
  std::string current = "home";
  double dim = 0;  // the skill draw's veil; above 0 the bar takes no input

  Signal<std::string> tab_chosen;

  void play_enter();
  // Tab i's rectangle in the bar (also its hit area).
  Rect tab_rect(int i) const;
  // Its lift in px now (the held tab one less).
  int lift(int i) const;
  double raise(int i) const { return _raise[static_cast<std::size_t>(i)]; }
  const std::string& pressed() const { return _pressed; }

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  int index_of(std::string_view id) const;
  int tab_at(Vec2 local) const;
  std::array<double, 3> _raise{0, 1, 0};
  std::array<double, 3> _press{-1, -1, -1};
  std::string _pressed;
  double _entry = 10;
};

class MenuTop : public Control {
 public:
  static constexpr double RISE = 0.3, FALL = 0.22;

  MenuTop();

  Signal<> account_pressed;
  Signal<> settings_pressed;

  const PixelArt* art = nullptr;
  const BitmapFont* font = nullptr;
  Game* game = nullptr;
  int safe_top = 0;
  // Whether a player is signed in (the account client's answer); none: no.
  std::function<bool()> signed_in;

  void play_enter();
  void show_toast(std::string_view title, std::string_view text = "");

  // ---- read back (tests, the director)
  double shown_purse() const { return _shown; }
  bool toast_up() const { return _toast_t >= 0; }
  bool toast_falling() const { return _fall_t >= 0; }
  const std::string& toast_title() const { return _title; }
  Rect toast_rect() const;  // at rest
  Rect toast_x_rect() const;
  Rect gear_rect() const;
  Rect account_rect() const;
  Rect purse_rect() const;
  // The target under a local point: "gear", "account", "toast_x", "toast" or "".
  std::string target_at(Vec2 local) const;
  bool dot_shown() const;

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void gui_motion(Vec2 local, bool inside) override;

 private:
  int coins() const;
  Vec2 toast_size() const;
  void button(Canvas& c, Rect r, std::string_view id, double a);
  double _shown = 0;
  double _entry = 10;
  std::string _hover, _pressed;
  std::string _title, _text;
  double _toast_t = -1, _fall_t = -1;
};

}  // namespace zint

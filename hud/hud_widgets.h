#pragma once
// The in-run HUD's widgets: counts, the timer plaque with its skull or room
// tab, the level caps and experience bar, the equipment slots and the pause
// button. Each draws itself; texts change only when the HUD sets them.
#include <string>

#include "engine/gfx/texture.h"
#include "engine/ui/control.h"
#include "hud/hud.h"
#include "kit/draw.h"

namespace zint {

class Hud::KillCount : public Control {
 public:
  KillCount(const BitmapFont* font, const Texture* icon);
  const BitmapFont* font;
  const Texture* icon;
  const std::string& text() const { return _text; }
  void set_text(std::string_view t);  // always redraws and refits

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  kit::TextCache _tc[2];
  std::string _text;
};

class Hud::TimerFrame : public Control {
 public:
  static constexpr int FLICKER[16] = {2, 1, 2, 4, 2, 3, 2, 0, 1, 2, 4, 1, 2, 3, 0, 2};
  TimerFrame(const BitmapFont* font, const BitmapFont* small);
  const BitmapFont* font;
  const BitmapFont* small;
  double t = 0;
  int skulls = 5;
  int down = 0;
  double filled_at = -9;
  int room = 0;
  int rooms_total = 50;
  const std::string& text() const { return _text; }
  void set_text(std::string_view t);  // refits to the text and the tab under it
  // The flame frame of a candle with `phase` at clock t.
  static int flame(double t, double phase);
  // How skull i is drawn now: "ahead", "beaten", "next_red", "next_dim" or "flash".
  std::string skull_look(int i) const;
  // How room n of the track is drawn: "done", "here_gold", "here_bone" or "ahead".
  std::string room_look(int n) const;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  void candle(Canvas& c, double x, double y, double phase, double a);
  std::string _text = "0:00";
  kit::TextCache _tc[2];
};

class Hud::LevelCap : public Control {
 public:
  LevelCap(const BitmapFont* small, int point);
  const BitmapFont* small;
  std::string text = "LV. 1";
  int point;
  bool lit = true;
  double on_t = 9;
  void refit();

 protected:
  void paint(Canvas& c, double alpha) override;
 private:
  kit::TextCache _tc[2];
};

class Hud::Bar : public Control {
 public:
  explicit Bar(const BitmapFont* small);
  const BitmapFont* small;
  double ratio() const { return _ratio; }
  const std::string& label() const { return _label; }
  void set_ratio(double r);  // redraws only on a real change
  void set_label(std::string_view l);
  double energy = 0;
  double t = 0;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  kit::TextCache _tc[2];
  double _ratio = 0;
  std::string _label;
};

class Hud::Slot : public Control {
 public:
  static constexpr int SIDE = 20;
  Slot();
  const Texture* icon = nullptr;
  int level = 0;
  bool weapon = true;
  int max_level = 5;
  double flash = 0;
  double out() const { return _out; }
  void set_out(double o);
  // The badge text: "E" past the weapons' top level (never for a passive), else the level.
  static std::string badge(int level, bool weapon, int max_level);

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  double _out = 0;
};

class Hud::PauseButton : public Button {
 public:
  PauseButton();

 protected:
  void paint(Canvas& c, double alpha) override;
};

}  // namespace zint

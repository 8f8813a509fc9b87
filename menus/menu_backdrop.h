#pragma once
// The menu hall behind the three menu screens: one wide panorama with the
// store, home and skills rooms side by side, a camera that pans along it as
// the tabs swipe, rooms that lag a little inside their arches, dust motes,
// lanterns, and candles that light one after another when the menu shows.
#include <array>
#include <string_view>

#include "engine/ui/control.h"

namespace zint {

class PixelArt;
class Texture;

class MenuBackdrop : public Control {
 public:
  struct Area {
    std::string_view id;
    double at;  // the area's centre as a fraction of the panorama's width
    int slot;   // the room slot's x on the panorama
  };
  static constexpr std::array<Area, 3> AREAS = {Area{"store", 0.3, 314}, Area{"home", 0.5, 628},
                                                Area{"skills", 0.7, 942}};
  static constexpr int ROOM_W = 314, ROOM_H = 557;
  // Without a panorama the camera still works along a panorama this wide.
  static constexpr int NOMINAL_W = 5 * ROOM_W;
  static constexpr int HOME_LAG = 16;
  static constexpr double HOME_LAG_RATE = 0.05;
  struct CandlePoint {
    int x, y;    // the bottom of the wax, on the panorama
    int height;  // wax height, px
    int order;   // lighting order
  };
  // Candles 0 to 9 stand in the home room, 10 to 13 on the skills room's
  // upper shelves, 14 to 17 on its lower ledges; the skills room's mirrored
  // pairs light together.
  static constexpr std::array<CandlePoint, 18> CANDLES = {{
      {738, 249, 13, 0},  {830, 249, 13, 1},   // the mantel
      {690, 245, 10, 2},  {874, 245, 14, 3},   // the shelves, inner to outer
      {672, 245, 16, 4},  {892, 245, 11, 5},  {656, 245, 12, 6}, {910, 245, 17, 7},
      {671, 437, 18, 8},  {897, 437, 14, 9},   // the floor holders
      {990, 115, 14, 10}, {1008, 115, 10, 11}, {1188, 115, 10, 11}, {1206, 115, 14, 10},
      {1006, 244, 16, 12}, {1018, 244, 12, 13}, {1180, 244, 12, 13}, {1192, 244, 16, 12},
  }};
  struct LanternPoint {
    int x, y, chain;
  };
  static constexpr std::array<LanternPoint, 2> LANTERNS = {{{396, 186, 4}, {546, 186, 4}}};

  MenuBackdrop();

  const PixelArt* art = nullptr;

  void set_view(double v);
  double view() const { return _view; }
  double camera() const { return _camera; }
  // How far right of its home place the tab's screen must sit to stay over its area.
  int screen_offset(std::string_view tab) const;
  void play_enter();
  int top() const;
  double lit(int order) const;
  // The parallax shift of the room whose slot starts at `slot_x`.
  int lag(int slot_x) const;
  // Whether candle i is drawn over the art (not behind an arch's painted one).
  bool candle_drawn(int i) const;
  double entry() const { return _entry; }

  static void draw_candle(Canvas& c, Vec2 base, int height, double lit, double time, int i);

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  double pano_w() const;
  const Texture* pano() const;
  void motes(Canvas& c, Vec2 origin, Vec2 area, int salt, double a) const;
  void lanterns(Canvas& c, Vec2 origin, double a) const;
  double _view = 0, _camera = 785;
  double _t = 0, _entry = 10;
  Vec2 _laid;
};

}  // namespace zint

#pragma once
// The run's goals and boss moments: the mission tracker under the slots, the
// event banner and boss warning, the boss bar, the star row and the unlock
// ribbon of the results. Each ignores the pointer and draws from the run's
// fields and a clock its owner advances.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/bitmap_font.h"
#include "engine/ui/control.h"
#include "kit/draw.h"

namespace zint {

class Game;

class MissionHud {
 public:
  class Tracker : public Control {
   public:
    static constexpr double SHOW_FOR = 4.0;
    explicit Tracker(Game& game);
    Game& game;
    const BitmapFont* font = nullptr;
    double t = 0;
    std::array<double, 3> earned_at{-99, -99, -99};
    void reset();
    // The star list's left shift now (0 in place), or none while it is not shown.
    std::optional<int> list_shift() const;
    // The mission line's left shift after a leg change.
    int line_shift() const;

   protected:
    void paint(Canvas& c, double alpha) override;

   private:
    int _last_leg = -1;
    double _leg_at = -9;
    kit::TextCache _tc[4];
  };

  class Alerts : public Control {
   public:
    explicit Alerts(Game& game);
    Game& game;
    const BitmapFont* font = nullptr;
    const BitmapFont* bold = nullptr;
    double t = 0;
    std::string event_text;
    double event_at = -9;
    // The warning band's left edge at warning clock wt (full width w), or none when gone.
    static int band_left(double wt, double dur, double w);

   protected:
    void paint(Canvas& c, double alpha) override;

   private:
    kit::TextCache _tc[2];
  };

  class BossBar : public Control {
   public:
    explicit BossBar(Game& game);
    Game& game;
    const BitmapFont* bold = nullptr;
    double k = 0;
    double dt = 0;  // the last frame's time, for the chip
    double chip = 1;
    // Health shown and the chip after a redraw.
    double hp() const;
    std::string title() const;

   protected:
    void paint(Canvas& c, double alpha) override;

   private:
    kit::TextCache _tc[1];
  };

  // One star of the row: its kind ("gold", "pending", "empty"), caption and
  // animation ("crack", "fill" or none).
  struct StarShow {
    std::string kind = "empty";
    std::string cap;
    std::string anim;
  };

  class StarRow : public Control {
   public:
    StarRow();
    const BitmapFont* small = nullptr;
    std::vector<StarShow> states;
    double t = 0;

   protected:
    void paint(Canvas& c, double alpha) override;
  };

  class Unlocked : public Control {
   public:
    Unlocked();
    const BitmapFont* bold = nullptr;
    std::string label;
    double t = 0;
    double at = 2.6;
    int ribbon_width() const;

   protected:
    void paint(Canvas& c, double alpha) override;
  };
};

}  // namespace zint

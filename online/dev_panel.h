#pragma once
// The developer panel: for an account with the role "dev" only, a small DEV
// tab at the left edge of every screen; open, it holds the run and edits the
// tunable numbers (hero stats, the start weapon's levels and tuning, the
// rooms foes), which act at once, and deploys them to every player. The
// device's role check only decides whether the panel shows: a deploy rests
// on the service's own check.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/tap_targets.h"
#include "engine/ui/text_field.h"
#include "online/panel_kit.h"

namespace zint {

class Game;

class DevPanel : public Control {
 public:
  static constexpr int PW = 228, PAD = 10, BAR_H = 64;
  static constexpr int TAB_W = 15, TAB_H = 30, TAB_SLOP = 4;
  struct StatRow {
    std::string_view key, label;
    double step;
  };
  static constexpr std::array<StatRow, 4> STATS = {{{"max_health", "MAX HP", 5.0},
                                                    {"move_speed", "SPEED", 2.0},
                                                    {"pickup_radius", "PICKUP", 2.0},
                                                    {"hit_radius", "HIT SIZE", 1.0}}};
  struct FoeRow {
    std::string_view key, label;
    double step, lowest;
  };
  static constexpr std::array<FoeRow, 7> FOE_ROWS = {{{"health", "HEALTH", 0.1, 0.1},
                                                      {"room_health", "HP / ROOM", 0.01, 0.0},
                                                      {"mean_health", "MEAN HP", 0.25, 0.25},
                                                      {"damage", "DAMAGE", 0.1, 0.1},
                                                      {"room_damage", "DMG / ROOM", 0.01, 0.0},
                                                      {"attack_speed", "ATTACK SPD", 0.05, 0.1},
                                                      {"touch", "TOUCH", 0.1, 0.0}}};

  explicit DevPanel(Game& game);
  ~DevPanel() override;
  Game& game;
  panel::Fonts fonts;
  // The cue player (tests record); default Sound::play.
  std::function<void(std::string_view)> cue;

  bool allowed() const;
  bool is_open() const { return _open; }
  const std::string& tab() const { return _tab; }
  bool busy() const { return _busy; }
  const std::string& error() const { return _error; }
  const std::string& note() const { return _note; }
  const std::vector<std::string>& editing() const { return _edit; }
  TextField& field() { return _field; }
  const TapTargets& taps() const { return _taps; }

  void open();
  void close();
  // What a tap on target `id` does (the tap model calls it).
  void tap(const std::string& id);
  // "120", "1.25", "0.1": the value as the cells show it.
  static std::string display(double v);
  // [-]digits[.digits], no locale, no exponent, inf, nan or hex.
  static bool decimal(std::string_view s, double* out);

  Rect tab_rect() const;
  Rect panel_rect() const { return _panel; }

  void process(double dt) override;
  bool input(const InputEvent& e) override;
  void exit_tree() override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void gui_motion(Vec2 local, bool inside) override;

 private:
  double lay(panel::Painter* p, double top);  // the content's height; draws when p is set
  void start_typing(const std::string& target);
  void end_typing();
  void typed(const std::string& text);
  void deploy();
  void changed(bool after_back = false);
  void play(std::string_view c) const;
  double current(const std::vector<std::string>& edit) const;
  std::string start_weapon() const;
  void cell(panel::Painter& p, const std::string& id, Rect r, double value);

  bool _open = false, _busy = false;
  std::string _tab = "pip", _error, _note;
  double _t = 0;
  TapTargets _taps;
  TextField _field;
  std::vector<std::string> _edit;
  Rect _panel;
  bool _tab_down = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace zint

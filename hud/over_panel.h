#pragma once
// The stone panel of the pause screen and of a run's results, and the small
// leave-run confirm. Hud builds both once and fills the panel in one of its
// three variants: won, lost, or paused.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "hud/hud.h"
#include "hud/mission_hud.h"
#include "menus/settings_panel.h"

namespace zint {

class PixelArt;

// "TIME", "KILLS" or "BOSSES": an icon and a caption, the value large under them.
class StatColumn : public Control {
 public:
  StatColumn(const BitmapFont* font, const BitmapFont* small, const Texture* icon, std::string caption);
  const BitmapFont* font;
  const BitmapFont* small;
  const Texture* icon;
  std::string caption;
  std::string value;

 protected:
  void paint(Canvas& c, double alpha) override;
};

// "STAGE CLEAR!" in light gold between two sparkles.
class DawnTitle : public Control {
 public:
  explicit DawnTitle(const BitmapFont* font);
  const BitmapFont* font;
  double t = 0;

 protected:
  void paint(Canvas& c, double alpha) override;
};

// Two teal lines with a paw, or the rising sun on a win, in the gap.
class PawDivider : public Control {
 public:
  PawDivider();
  bool sun = false;

 protected:
  void paint(Canvas& c, double alpha) override;
};

// The bars icon, "REACHED LEVEL" and the level in large candle-gold digits.
class ReachedLevel : public Control {
 public:
  ReachedLevel(const BitmapFont* font, const BitmapFont* small, const Texture* icon);
  const BitmapFont* font;
  const BitmapFont* small;
  const Texture* icon;
  int level = 1;

 protected:
  void paint(Canvas& c, double alpha) override;
};

// The art area over the title: the standing hero (hopping on a win) or the
// sleeping hero under the night with three rising "z"s.
class OverArt : public Control {
 public:
  explicit OverArt(const BitmapFont* font);
  const BitmapFont* font;
  const Texture* pip = nullptr;  // the standing hero; none shows the sleeping group
  IRect pip_src{0, 0, 0, 0};     // a region of `pip` (empty: all of it)
  const Texture* sleep = nullptr;
  bool hop = false;
  double t = 0;

 protected:
  void paint(Canvas& c, double alpha) override;
};

class OverPanel : public Control {
 public:
  OverPanel(Hud& hud);
  Hud& hud;
  bool won = false;
  bool results = false;  // the results timeline runs
  Json result = Json::object();
  std::function<void()> main_action;

  OverArt* art = nullptr;
  Label* title = nullptr;
  DawnTitle* dawn = nullptr;
  PawDivider* divider = nullptr;
  MissionHud::StarRow* stars = nullptr;
  Label* note = nullptr;
  MissionHud::Unlocked* unlocked = nullptr;
  StatColumn* time = nullptr;
  StatColumn* kills = nullptr;
  StatColumn* bosses = nullptr;
  ReachedLevel* reached = nullptr;
  Control* paw_row = nullptr;
  Label* paw_label = nullptr;
  Label* bonus = nullptr;
  SoundToggles* toggles = nullptr;
  Control* toggles_gap = nullptr;
  Button* main_button = nullptr;
  Button* back_button = nullptr;

  void show_results(bool won, const Json& result);
  void show_pause();
  // The results timeline at overlay clock t.
  void step(double t);
  // What the leave-run confirm says for these finds; `win` when a won
  // catacomb's ending has not banked the run yet.
  static std::string lose_note(int paws, int stars, bool win = false);

 protected:
  void paint(Canvas& c, double alpha) override;
  void place_children() override;

 private:
  void fill_common(bool won, const Json& stats);
  VBox* _column = nullptr;
  int _paws = 0;
};

// "LEAVE THIS RUN?": what would be lost, and two glyph buttons, stay and leave.
class ConfirmPanel : public Control {
 public:
  ConfirmPanel(Hud& hud);
  Hud& hud;
  Label* note = nullptr;
  Button* stay = nullptr;
  Button* leave = nullptr;

 protected:
  void paint(Canvas& c, double alpha) override;
  void place_children() override;

 private:
  VBox* _column = nullptr;
  Texture _cross, _check;
};

}  // namespace zint

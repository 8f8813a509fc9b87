#pragma once
// The stage briefing: a stone-framed scroll that unrolls over the crypt with
// the stage's number and title, its bosses, its stars and its rewards, then
// START and BACK. START rolls it up and then signals `start_pressed`.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/rect.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/texture.h"
#include "engine/scene/signal.h"
#include "engine/ui/control.h"

namespace zint {

class Game;

class Briefing : public Control {
 public:
  static constexpr double LAND = 0.67;   // the scroll has opened; the content starts
  static constexpr double END = 1.2;     // the end of the opening, where a tap skips to
  static constexpr double GAP = 0.1;     // between sections
  static constexpr double FALL = 0.14;   // a section's fall
  static constexpr double DROP = 10;     // px a section falls
  static constexpr double CLOSE = 0.5;   // from START to `start_pressed`
  static constexpr double BW = 34;       // portrait box
  static constexpr double BGAP = 5;      // between portrait boxes
  static constexpr int FRAME_W = 240, FW = 228, FH = 388, B = 7;
  static constexpr double BUTTON_W = 190, BUTTON_H = 26;

  struct Portrait {
    Texture pic;           // empty when the file is missing: an empty box
    Texture white, black;  // silhouettes of the cropped picture
    IRect src{0, 0, 0, 0};  // inside the picture (clipped to it)
    int nudge = 0;
    bool secret = false;
    int number = 0;  // the room on rooms stages, else the leg's kills
  };

  explicit Briefing(Game& game);
  Game& game;
  const BitmapFont* font = nullptr;
  const BitmapFont* small = nullptr;
  const BitmapFont* bold = nullptr;
  Button* start_button = nullptr;
  Button* back_button = nullptr;
  double t = 99;
  Signal<> start_pressed;
  int unrolls = 0;  // times the unroll cue played

  // Keeps the buttons, hides them and puts them on the clipping layer.
  void set_buttons(std::unique_ptr<Button> start, std::unique_ptr<Button> back);
  void play(double delay = 0);
  void press_start();
  void step(double dt);
  bool closing() const { return _close_at >= 0; }
  double close_stamp() const { return _close_at; }

  // What was loaded by the last `play`.
  const Texture& title_picture() const { return _title; }
  const std::vector<std::pair<int, int>>& letters() const { return _letters; }
  const std::vector<Portrait>& portraits() const { return _portraits; }

  // The veil's alpha, the scroll's opening (0 closed, about 1 open) and its
  // rectangle, all at the current clock.
  double veil_alpha() const;
  double opening() const;
  Rect scroll_rect() const;
  // Where section i sits against its rest (px down), and whether it is drawn.
  double section_dy(int i) const;
  bool section_shown(int i) const;
  // The second rewards row (blank on the last stage).
  std::string unlock_text() const;

  // Runs of columns holding a pixel with alpha above 0: one letter each.
  static std::vector<std::pair<int, int>> letter_spans(const Image& img);
  // A crop rectangle cut down to a w x h picture.
  static IRect clip_src(IRect src, int w, int h);
  static Texture silhouette(const Texture& pic, IRect src, Color col);
  // Data names that may reach a file path.
  static bool safe_sprite(std::string_view name);
  static bool safe_title(std::string_view path);

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void place_children() override;

 private:
  friend class BriefingInner;
  void load();
  void paint_inner(Canvas& c, double a) const;
  // The stone frame: `open` shows the gold frame inside it, `lit` lights both
  // candles whatever the time, `crests` puts the skull plates on its edges.
  struct Stone {
    bool open = false;
    bool lit = false;
    bool crests = false;
  };
  void paint_stone(Canvas& c, Rect r, double a, Stone st) const;
  void paint_candle(Canvas& c, Vec2 base, double phase, double spark_at, double flame_at, bool lit,
                    double a) const;
  void paint_dust(Canvas& c, Rect r, double k, double a, int specks) const;
  Vec2 shake() const;
  double frame_x() const;
  double scroll_top() const;
  int stage_number() const;
  bool last_stage() const;
  Rect button_rect(int i) const;  // 0 START, 1 BACK, in this control's space

  Control* _inner = nullptr;
  Control* _glint = nullptr;
  Texture _title;
  std::vector<std::pair<int, int>> _letters;
  std::vector<Portrait> _portraits;
  const Texture* _kills = nullptr;
  const Texture* _paw = nullptr;
  double _close_at = -1;
  bool _unrolled = false, _emitted = false, _focused = false;
};

}  // namespace zint

#pragma once
// The Home tab of the menu hall: the title plaque with the cat face peeking
// over it, the stage card with its preview, arrows and dots to browse the
// stages, and "Start Round". Browsing makes a stage current at once; only an
// open stage starts.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/scene/signal.h"
#include "engine/ui/control.h"

namespace zint {

class Game;
class PixelArt;

// The stage list's operations the home screen works with.
struct StageChoice {
  static int count(const Game& g);
  // The current stage's index in the list, -1 when it is not in it.
  static int index(const Game& g);
  // The first stage, every stage while signed in, or one the save has unlocked.
  // Makes stage i current and resets the run in place; ignores an index out
  // of range and the current stage.
  static void select(Game& g, int i);
  // The stage's name, or "Level N" by its place in the list.
  static std::string name(const Game& g, int i);
};

// The timing of the cat-face animation (the logo strip's frames and bob).
struct LogoAnim {
  static constexpr int FRAMES = 4;
  static constexpr double LOOP = 4.8;
  struct Step {
    double start;  // fraction of the loop
    int frame;
  };
  static constexpr std::array<Step, 9> TIMELINE = {Step{0.0, 0},  Step{0.4, 1},   Step{0.42, 2},
                                                   Step{0.45, 1}, Step{0.47, 0},  Step{0.52, 2},
                                                   Step{0.545, 0}, Step{0.78, 3}, Step{0.82, 0}};
  static int frame_at(double time);
  static int bob_at(double time);
};

class HomeScreen : public Control {
 public:
  static constexpr double PLAQUE_LAND = 0.42, SETTLED = 1.1, TOAST_LIFE = 1.2, SWAP_FLASH = 0.25;
  static constexpr double CUE_CARD = 0.45, CUE_FACE = 0.65, CUE_ARROWS = 0.8, CUE_DOTS = 0.9, CUE_BUTTON = 0.95;
  static constexpr int CARD_W = 144, CARD_MIN_H = 110;

  HomeScreen();

  Game* game = nullptr;
  PixelArt* art = nullptr;
  const BitmapFont* font = nullptr;
  int safe_top = 0;
  std::string stage_name = "The Crypt";
  std::function<bool()> signed_in;
  // True while a panel or a skill draw is up: the accept key then starts nothing.
  std::function<bool()> blocked;
  // The hall clears this while another tab is chosen: a wide view would
  // otherwise let this screen take taps meant for its neighbour.
  bool on_tab = true;

  Signal<> start_pressed;

  void play_enter();
  void show_toast(std::string_view text, Vec2 at);
  // What Start does (the button and the accept key).
  void start();
  // What the arrows do: dir -1 left, +1 right.
  void browse(int dir);

  // ---- read back
  bool settled() const { return _entry > SETTLED; }
  double entry() const { return _entry; }
  const std::string& toast() const { return _toast; }
  double toast_life() const { return _toast_life; }
  double swap() const { return _swap; }
  std::size_t dust() const { return _dust.size(); }
  Rect button_rect() const { return _button; }
  Rect left_rect() const { return _left; }
  Rect right_rect() const { return _right; }
  Rect card_rect() const { return _card; }
  // The row of stage dots at rest (one 6-px dot per stage, 4 px apart).
  Rect dots_rect() const;
  Rect plaque_rect() const { return _plaque; }
  // The hit id under a local point: "button", "left", "right" or "".
  std::string hit_at(Vec2 local) const;

  void process(double dt) override;
  bool unhandled_input(const InputEvent& e) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  struct Speck {
    Vec2 pos, vel;
    double life;
  };
  void layout();
  void puff();
  bool stage_is_open() const;
  void paint_face(Canvas& c, int plaque_dy, double a);
  void paint_plaque(Canvas& c, int plaque_dy, double a);
  void paint_card(Canvas& c, double a);
  void paint_crypt_preview(Canvas& c, Rect in, double a);
  void paint_rooms_preview(Canvas& c, Rect in, double a);
  void paint_button(Canvas& c, double a);
  void paint_arrow(Canvas& c, Rect r, int dir, bool held, double a);
  int plaque_offset() const;
  const Texture* room_sprite(std::string_view key);

  double _t = 0, _entry = 0, _swap = 9;
  std::string _toast;
  double _toast_life = 0;
  Vec2 _toast_at;
  std::vector<Speck> _dust;
  std::string _pressed;
  Vec2 _laid{-1, -1};
  Rect _plaque, _face, _card, _left, _right, _button;
  double _dots_y = 0;
  // The rooms preview's sprites, loaded on first use ("" key: tried).
  std::map<std::string, std::optional<Texture>, std::less<>> _room_art;
};

}  // namespace zint

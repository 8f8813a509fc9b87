#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/input/events.h"
#include "engine/scene/node.h"

namespace zint {

class Game;
class Autopilot;
struct Loadout;

// The root of the running game. It keeps a small off-screen view fitted to
// the window (the game draws there, in view pixels), maps window input into
// view pixels, and holds the game node inside the view. Hosts show the view
// enlarged with a sharp upscale driven by source_size() and target_size().
//
// A host builds it with the window's size in pixels, adds it to the tree
// (start-up runs then), calls fit() whenever the window changes size, hands
// it each event in window pixels with push_event(), and calls step() once a
// frame: the pushed events are forwarded into the view, the tree steps, and
// the tree is drawn into view_image(). Hosts step the game only through this
// class, and read the run's facts (state, checksum) through it too.
class PixelScreen : public Node {
 public:
  static constexpr double ASPECT = 780.0 / 360.0;
  static constexpr Vec2 DEFAULT_MIN_VIEW{240, 520};
  static constexpr const char* PROGRESSION_FILE = "data/progression.json";
  // No real window is this large; a bigger view would only exhaust memory.
  static constexpr int MAX_VIEW_SIDE = 4096;
  // Bounds for view_width read from data (a typo must not make a 1 px or a
  // 100 000 px view).
  static constexpr int MIN_VIEW_WIDTH = 16;
  static constexpr int MAX_VIEW_WIDTH = 1024;

  // The off-screen view: the node the game lives under and the image the
  // tree draws into.
  class View : public Node {
   public:
    View() : Node("view") {}
    Image image;
  };

  PixelScreen(Vec2 window, std::uint64_t seed);
  ~PixelScreen() override;

  Game* game = nullptr;
  View* sub = nullptr;

  // The minimum view from the packaged progression table's view_width, or
  // 240 x 520 when the file is missing, unreadable or has no usable value.
  static Vec2 read_min_view();
  // The same from a table's text ("" for a missing file).
  static Vec2 min_view_from_text(std::string_view text);

  // Refits the view to a window of `window` pixels.
  void fit(Vec2 window);
  // The event in view pixels: positions moved by -origin then divided by the
  // scale, motion divided by the scale. Keys and focus pass unchanged.
  InputEvent forward(const InputEvent& e) const;
  // Clears the view and draws the whole tree into it.
  void render(Color background = Color{0, 0, 0, 255});

  // Queues an event (window pixels) for the next step, mapped now with the
  // current fit, so a refit between two events maps each as it was made.
  void push_event(const InputEvent& window_event);
  // The host's frame: the queued events and the frame time go to the tree,
  // then the view is drawn unless `draw` is false (headless runs draw only
  // the frames they keep).
  void step(double dt, bool draw = true);

  // Headless hosts: the title starts a run on its first frame, past the wipe
  // and the briefing.
  void start_runs_at_once(bool on);

  // The run, as hosts report it.
  std::uint64_t run_checksum() const;
  std::string run_state() const;   // "TITLE", "PLAY", ...
  std::string run_stage() const;   // the current stage's id
  double run_elapsed() const;      // seconds of play in this run
  bool account_signed_in() const;  // the account client holds a sign-in
  void open_account_sheet();       // the account button's action
  Vec2 run_move_input() const;     // the keys or the stick, as the run reads them now
  // The test autopilot of the headless host: "careful" or "careless" plays
  // the run by itself from the next step on (false for another name).
  bool set_autopilot(std::string_view mode);
  // A test tool: the level, weapons and passives a run begins with
  // ("lv=N,<id>=<level>,..."); false and `error` for one that does not fit.
  bool set_loadout(std::string_view text, std::string& error);
  std::string run_loadout() const;  // the run's own, in that form
  bool run_over() const;            // the run has ended (won or lost)
  std::string run_summary() const;  // how the run stands or ended, one line
  std::string run_tally() const;    // the balance tool's counts, one line of JSON
  int save_failures() const;        // writes of the save that failed since this screen began

  Vec2 min_view() const { return _min_view; }
  Vec2 view_size() const { return _base; }
  double scale() const { return _scale; }
  Vec2 origin() const { return _origin; }
  Vec2 display_size() const { return _display; }
  Vec2 window() const { return _window; }
  // The upscaler's parameters: the view's size and the display's size, pixels.
  Vec2 source_size() const { return _base; }
  Vec2 target_size() const { return _display; }
  const Image& view_image() const;

  void ready() override;

 private:
  void apply_view_size();

  std::uint64_t _seed;
  Vec2 _window;
  Vec2 _min_view = DEFAULT_MIN_VIEW;
  Vec2 _base{1, 1};
  double _scale = 1.0;
  Vec2 _origin;
  Vec2 _display{1, 1};
  std::unique_ptr<Canvas> _canvas;  // rebuilt when the view changes size
  Image _no_view;                   // what view_image() shows before start-up
  std::vector<InputEvent> _events;  // this frame's, in view pixels
  std::unique_ptr<Autopilot> _pilot;
  std::unique_ptr<Loadout> _loadout;  // put on the run when it begins, then dropped
  int _save_failures_before = 0;
};

}  // namespace zint

#pragma once
// The UI layer: every screen and overlay of the game, built once in code
// when the layer joins the tree and then only shown, hidden and moved. It
// runs the transitions between run states (the wipe, the overlay pop, the
// tab swipe), the in-run HUD and every animation clock of the interface.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/signal.h"
#include "engine/ui/containers.h"
#include "engine/ui/control.h"
#include "engine/ui/tooltip.h"
#include "game/offer.h"
#include "hud/mission_hud.h"
#include "kit/draw.h"

namespace zint {

class Game;
struct ChestItem;
class PixelWipe;
class RunIntro;
class Arrows;
class AccountPanel;
class DevPanel;
class MenuHall;
class LevelUpFlow;
class ChestReveal;
class OverPanel;
class Briefing;
class ConfirmPanel;

class Hud : public Node {
 public:
  class KillCount;
  class TimerFrame;
  class LevelCap;
  class Bar;
  class Slot;
  class PauseButton;

  static constexpr Color BONE = kit::BONE;
  static constexpr Color DIM = kit::DIM;
  static constexpr Color CANDLE = kit::CANDLE;
  static constexpr Color ECTO = kit::ECTO;
  static constexpr Color DIM_FILL{10, 7, 14};  // the dims' colour (0.04, 0.027, 0.055), under their alpha
  static constexpr int TEXT = 9, HEADING = 18;
  static constexpr double SIDE_W = 44;
  static constexpr double SWIPE_TIME = 0.45;
  static constexpr double POP_TIME = 0.45;

  explicit Hud(Game& game);
  ~Hud() override;

  Game& game;

  // The fonts every screen borrows: one main font (held as `font`, `_font`
  // and `_bold`) and the small caption font.
  BitmapFont font;
  BitmapFont _small;
  const BitmapFont* _font = &font;
  const BitmapFont* _bold = &font;

  // The boss-fight swap level 0..2, read by the top layer.
  double _swap = 0;

  Signal<> start_pressed;
  Signal<> pause_pressed;
  Signal<> resume_pressed;
  Signal<int> choice_picked;
  Signal<> menu_pressed;

  // Headless runs and tests that want play from the first frames: the title
  // starts a run on the next frame, past the wipe and the briefing.
  bool autostart = false;

  // ---- what Game calls
  void show_title();
  void show_brief();
  void show_play();
  void show_pause();
  void show_over(bool won, const Json& result);
  void play_level_up(int level, std::vector<LevelUpCard> cards);
  void pick_card(int i);
  bool is_level_animating() const;
  void play_chest(const ChestItem& item, bool rare, double seconds);
  void skip_chest();
  void update_hud();
  void render_slots();
  void reset_run();
  void star_earned(int i);
  void show_event(std::string_view text);
  void refresh_home_stage();
  double under_xp() const;

  // ---- the kit
  std::unique_ptr<Label> _label(std::string_view text, int size, const BitmapFont* f, Color colour = BONE) const;
  std::unique_ptr<Label> _sub(std::string_view text) const;
  static std::unique_ptr<Control> _gap(double h);
  std::unique_ptr<Button> _main_button(std::string_view text, std::function<void()> on_press) const;
  std::unique_ptr<Button> _secondary_button(std::string_view text, std::function<void()> on_press) const;
  static Texture _glyph(GlyphRows rows, Color colour);
  int _safe_top() const;
  // The inset rule: only phones have a status band, converted to view pixels.
  static int safe_top_for(std::string_view os_name, double safe_top, double view_h, double screen_h);

  // ---- the overlays: exclusive full-screen panels, each a dim whose first
  // child is its content. `_show_only(id)` shows the overlay `id` (popping it
  // in when it was hidden) and hides every other one; "" hides them all.
  // Overlays of a higher layer draw over lower ones (and over the run and
  // the menus); the briefing, the confirm and the wipe stay above them all.
  // From PANEL_LAYER up they lie above the briefing and the menu hall too,
  // under the wipe and the card's flight: the account and developer panels.
  static constexpr int SHRINE_LAYER = 4, LEVEL_LAYER = 10, OVER_LAYER = 20, ENDING_LAYER = 30;
  static constexpr int PANEL_LAYER = 100, ACCOUNT_LAYER = 100, DEV_LAYER = 110;
  struct OverlayHooks {
    std::function<void()> shown;   // after it became visible
    std::function<void()> hidden;  // after it was hidden
    // False for a panel that opens and closes itself beside whatever shows
    // (the developer panel's tab is on every screen): _show_only leaves it be.
    bool exclusive = true;
  };
  template <class T>
  T* add_overlay(std::string id, int layer, std::unique_ptr<T> dim, OverlayHooks hooks) {
    T* raw = dim.get();
    return register_overlay(std::move(id), layer, std::move(dim), std::move(hooks)) ? raw : nullptr;
  }
  // No hooks. An overload, not a default argument: the browser build's clang
  // refuses `= {}` for a nested struct with member initialisers inside its class.
  template <class T>
  T* add_overlay(std::string id, int layer, std::unique_ptr<T> dim) {
    return add_overlay(std::move(id), layer, std::move(dim), OverlayHooks{});
  }
  std::vector<std::string> overlay_ids() const;  // in layer order

  // ---- the director
  void _show_only(std::string_view id);
  void _go_menu();
  void home_start();
  void briefing_start();
  void choose_tab(std::string_view id);
  double _anim_t = 0;
  double _view = 0;
  std::set<std::string> _seen;
  // The pop's content offset and alpha at pop clock t (30 px low, rising past rest).
  static double pop_offset(double t);
  static double pop_alpha(double t);
  // The boss-fight fade of the slot in column c at swap level s.
  static double slot_out(double swap, int column);

  // ---- the pieces, for the game's other layers and for tests
  UiRoot* root() const { return _root; }
  PixelWipe* wipe() const { return _wipe; }
  RunIntro* intro() const { return _intro; }
  Arrows* arrows() const { return _arrows; }
  MissionHud::Tracker* tracker() const { return _tracker; }
  MissionHud::Alerts* alerts() const { return _alerts; }
  MissionHud::BossBar* boss_bar() const { return _boss_bar; }
  Control* hud_column() const { return _hud; }
  KillCount* kills_count() const { return _kills; }
  KillCount* paws_count() const { return _paws; }
  TimerFrame* plaque() const { return _plaque; }
  LevelCap* cap_now() const { return _cap_now; }
  LevelCap* cap_next() const { return _cap_next; }
  Bar* xp_bar() const { return _xp_bar; }
  const std::vector<Slot*>& eq_slots() const { return _eq_slots; }
  const std::vector<Slot*>& pv_slots() const { return _pv_slots; }
  Control* confirm() const { return _confirm; }
  Control* overlay(std::string_view id) const;
  ChestReveal* chest_reveal() const { return _chest; }
  OverPanel* over_panel() const { return _over; }
  Briefing* briefing() const { return _brief; }
  ConfirmPanel* confirm_panel() const { return _confirm_panel; }
  Tooltip* tooltip() const { return _tooltip; }
  LevelUpFlow* level_up() const { return _level.get(); }
  PauseButton* pause_button() const { return _pause; }
  MenuHall* menu() const { return _menu.get(); }
  AccountPanel* account_panel() const { return _account_panel; }
  DevPanel* dev_panel() const { return _dev_panel; }

  // ---- Node
  void ready() override;
  void process(double dt) override;
  bool input(const InputEvent& e) override;

 private:
  void _make_theme();
  void _load_fonts();
  void build();
  void build_hud();
  // False (and logged) for an id already taken or no dim.
  bool register_overlay(std::string id, int layer, std::unique_ptr<Control> dim, OverlayHooks hooks);
  void build_account();
  void step_pop(double dt);
  void start_pop(Control* dim);
  void step_swap(double dt);
  void place_screens(double v);
  void step_swipe(double dt);
  void show_level();

  Theme _theme;
  UiRoot* _root = nullptr;
  ColorRect* _dim = nullptr;
  MarginContainer* _hud = nullptr;
  double _hud_rest_top = 0, _hud_rest_bottom = 0;
  MissionHud::Alerts* _alerts = nullptr;
  Arrows* _arrows = nullptr;
  RunIntro* _intro = nullptr;
  PixelWipe* _wipe = nullptr;
  Control* _confirm = nullptr;
  struct Overlay {
    std::string id;
    int layer = 0;
    Control* dim = nullptr;
    OverlayHooks hooks;
    Control* host = nullptr;
  };
  Control* _overlay_host = nullptr;  // the overlays' dims under PANEL_LAYER, in layer order
  Control* _panel_host = nullptr;    // and those from it, above the menus
  std::vector<Overlay> _overlays;    // the same order
  ColorRect* _over_overlay = nullptr;
  Control* _store = nullptr;

  KillCount* _kills = nullptr;
  KillCount* _paws = nullptr;
  TimerFrame* _plaque = nullptr;
  PauseButton* _pause = nullptr;
  LevelCap* _cap_now = nullptr;
  LevelCap* _cap_next = nullptr;
  Bar* _xp_bar = nullptr;
  MissionHud::BossBar* _boss_bar = nullptr;
  std::vector<Slot*> _eq_slots, _pv_slots;
  std::vector<Control*> _slot_lines;
  MissionHud::Tracker* _tracker = nullptr;
  std::string _hud_cache;

  // The pop: which dim, its clock, and what each dim rests at.
  struct PopRest {
    Control* dim = nullptr;
    double alpha = 1;
    double top = 0, bottom = 0;
  };
  std::vector<PopRest> _pop_rest;
  Control* _pop = nullptr;
  double _pop_t = 0;

  // The tab swipe.
  double _swipe_from = 0, _swipe_to = 0, _swipe_t = -1;

  // The level-up flow: the row animation, the chooser and the picked card's flight.
  std::unique_ptr<LevelUpFlow> _level;
  Tooltip* _tooltip = nullptr;
  ChestReveal* _chest = nullptr;
  OverPanel* _over = nullptr;
  Briefing* _brief = nullptr;
  ConfirmPanel* _confirm_panel = nullptr;

  std::unique_ptr<MenuHall> _menu;
  AccountPanel* _account_panel = nullptr;
  DevPanel* _dev_panel = nullptr;
  bool _built = false;
};

}  // namespace zint

#pragma once
// The angel shrine: the angel cat on her pedestal in a shrine room, the
// visit (ask, the reel landing on a free blessing, take or leave it, buy
// more at a rising price, NO), the two chests after it and the room's
// clearing. It owns the visit's state and the reel's arithmetic; the ask
// button and the blessing panel (catacombs/bless_panel.*) only show it and
// send the answers back.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"
#include "game/offer.h"

namespace zint {

class Canvas;
class Catacombs;
class Game;
class Hasher;
class WorldView;
struct SortItem;
class AskButton;
class BlessPanel;
class RoomDrawing;

// The REEL section of the catacomb data: how a reel spins.
struct ReelTune {
  double speed = 14;    // items a second at full race
  double race = 0.8;    // s at full speed
  double glide = 1.5;   // s of slowing down
  double ease = 2.5;    // the slowing curve's exponent
  double hold = 0.3;    // s the landed reel stays still before it counts
  double blurFrom = 5;  // items a second where the motion blur begins
  double blurFull = 12;
  double smear = 6;     // px of the outermost blur copies
  // The section of a catacomb file; a missing or unusable key keeps its
  // built-in with a log line, and zero divisors are held off zero.
  static ReelTune from_json(const Json& section, std::string_view where);
};

// One visit at the shrine.
struct ShrineVisit {
  std::vector<double> bless;      // visit-clock start of each blessing
  std::vector<Blessing> cards;    // one a blessing, the free one first
  int given = 0;                  // blessings landed
  std::vector<bool> took;         // one a decided blessing
  int paid = 0;                   // blessings bought
  double offer_at = -1;           // the question takes answers from here; -1 none on its way
  double no_at = -1;              // when NO was answered
  double seed = 0;                // [0, 1), seeds the reels
  std::vector<std::vector<std::string>> reels;  // built item lists by blessing
  double decided_at = -1;
  std::optional<double> heal_at;
  double healed = 0;
  std::optional<double> coin_at;
};

class Angel {
 public:
  // Room positions (room coordinates).
  static constexpr Vec2 ANGEL{128, 120};
  static constexpr Vec2 HEAL_CHEST{78, 186};
  static constexpr Vec2 CHEST{178, 186};
  static constexpr int CHEST_COINS = 24;
  // The panel's rectangles in the 240-px design frame.
  static constexpr Rect MODAL{18, 240, 204, 146};
  static constexpr Rect STRIP{21, 262, 198, 36};
  static constexpr Rect REWARD{26, 306, 188, 58};
  static constexpr Rect ASK{18, 404, 204, 58};
  static constexpr double STACK_H = 222;
  static constexpr double BLESS_X = 72, NO_X = 168, BTN_TOP = 422, BTN_W = 92, BTN_H = 22;
  static constexpr double SLOT_W = 30, PITCH = 32;
  static constexpr double SHRINK = 0.3, SETTLE = 0.25;
  static constexpr double HUD_TOP = 46;
  static constexpr double SWAP_SHUT = 0.14, SWAP_OPEN = 0.18;
  static constexpr double FREE_AT = 0.5;      // s from asking to the free blessing's start
  static constexpr double QUESTION_AT = 0.3;  // s from landing to the question box's drop
  static constexpr double QUESTION_IN = 0.25;
  static constexpr double OPEN_TIME = 0.3;    // s the frame takes to open into the modal

  explicit Angel(Catacombs& cat);
  ~Angel();
  Angel(const Angel&) = delete;
  Angel& operator=(const Angel&) = delete;

  Catacombs& cat;
  Game& g;
  ReelTune REEL;

  bool active = false;
  bool done = false;
  double t = 0;  // the visit clock
  std::optional<ShrineVisit> tr;
  bool near = false;
  std::vector<std::string> roll;
  AskButton* ask_button = nullptr;  // owned by the HUD once made
  BlessPanel* panel = nullptr;

  // Reads the REEL section from the rooms model's data.
  void use_data();
  void reset();
  void room_update(double dt);
  void ask();
  bool frozen() const { return active && tr && tr->no_at < 0; }
  void take();
  void leave();
  void buy();
  void no_thanks();
  bool deciding() const;
  int price() const;
  int coins() const;
  // Whether a panel answer is taken now (the question is open and NO not said).
  bool answering() const;

  // ---- timing, for the panel
  double bless_start(int i) const;
  double bless_pre(int i) const;
  double spin_time() const;
  int reel_ticks() const;
  // (distance, speed) in items, e seconds into the spin.
  std::pair<double, double> reel_pos(double e) const;
  const std::vector<std::string>& reel_items(int i);
  // The latest blessing's index (-1 without a visit) and its own clock.
  int latest() const;
  double since_start() const;
  // The latest blessing's time since it landed (negative before).
  double since_landed() const;
  // The question box's show level 0..1 for the latest blessing.
  double question_k() const;
  // The panel's lift at a view height, px.
  static double lift_for(double height, double ok);
  double glow() const;
  // The card picture of an id (the snack's when there is none).
  const Texture& card_tex(std::string_view id);
  static bool has_card(std::string_view id);

  // ---- drawing, in a shrine room only
  void sort_items(std::vector<SortItem>& out);
  void draw_glows(Canvas& c);
  // The invitation and the chests' hints, on the top layer.
  void draw_words(Canvas& c);
  // The shrine's part of the rooms' drawing (CatacombsView::angel_drawing).
  RoomDrawing* drawing() { return _drawing.get(); }

  void hash_state(Hasher& h) const;

 private:
  Vec2 feet_local() const;
  void stamp_decision();
  void hide_panel();
  void show_panel();
  void make_ask_button();
  void draw_angel(WorldView& v);
  void draw_chest(WorldView& v, bool heal);

  std::unique_ptr<RoomDrawing> _drawing;
  std::map<std::string, Texture, std::less<>> _cards;
  Texture _idle, _bless, _pedestal;
  bool _loaded = false;
  void load_art();
};

}  // namespace zint

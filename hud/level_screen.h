#pragma once
// The level-up card chooser: a self-drawn full-screen control that shows the
// cards of one level-up over the darkened run, animates them on its own
// clock and reports a tap on a card. The level-up flow (LevelUpFlow) moves its
// keyboard selection, picks, and flies the picked card's picture away.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/rng.h"
#include "engine/gfx/texture.h"
#include "engine/scene/signal.h"
#include "engine/ui/control.h"
#include "game/offer.h"
#include "hud/hud.h"

namespace zint {

class PixelArt;

class LevelScreen : public Control {
 public:
  static constexpr int MAX_CARDS = 3;
  static constexpr double FRAME_W = 240, FRAME_H = 520;
  static constexpr double CARD_W = 72, CARD_H = 166, CARD_STEP = 78, CARD_TOP = 214;
  static constexpr double ROW_END = 61;
  // The stats box and its rows, from the box's left edge: the glyph at 3, a
  // label or a note at LABEL_X (a note wraps at NOTE_W), the values at
  // VALUE_X; the box clips 1 px inside its frame.
  static constexpr double STATS_W = CARD_W - 10;
  static constexpr double LABEL_X = 13, NOTE_W = 42, VALUE_X = 3, ARROW_GAP = 2, ARROW_STEP = 8;

  explicit LevelScreen(const PixelArt* art);
  ~LevelScreen() override;

  const BitmapFont* font = nullptr;   // drawn at 9 px
  const BitmapFont* small = nullptr;  // drawn at 5 px
  std::vector<LevelUpCard> cards;     // the first MAX_CARDS are shown
  std::vector<std::pair<const Texture*, int>> owned_w, owned_p;
  int slots = 6;
  int max_level = 5;  // a weapon above it shows "E"
  double row_end = ROW_END;
  int sel = -1, held = -1;
  bool over = false;
  int picked = -1;
  double t = 0;
  Signal<int> tapped;

  // The copies of the HUD's level row, kept above the backdrop.
  Hud::LevelCap* row_now = nullptr;
  Hud::Bar* row_bar = nullptr;
  Hud::LevelCap* row_next = nullptr;

  void open(const std::vector<LevelUpCard>& cards);
  void select(int i);
  void pick(int i);
  int count() const;
  const Texture* art_of(int i) const;
  // Card i's picture in the chooser's coordinates (18 x 18 without one).
  Rect art_rect(int i) const;
  // The card whose hit box holds `local`, or -1.
  int card_at(Vec2 local) const;
  double glow(int i) const { return i >= 0 && i < MAX_CARDS ? _glow[static_cast<std::size_t>(i)] : 0; }
  int lift(int i) const;
  bool lit(int i) const;
  std::size_t spark_count() const { return _sparks.size(); }
  // How far a stats row ([icon, label, from, to]) reaches right of its box's
  // left edge as drawn in the chooser's fonts.
  double stat_row_width(const StatRow& row) const;
  // The height a stats row takes: 24 px, a note 8 px a line and 9 more.
  double stat_row_height(const StatRow& row) const;
  // Name lines of a card as drawn: capitals, wrapped to 64 px, at most two.
  std::vector<std::string> name_lines(std::string_view name) const;
  // The tab a card carries ("NEW" for new items and snacks).
  static std::string tag_of(const LevelUpCard& card);
  // The picture a card is cached and looked up by: its art, else its icon.
  static std::string art_key(const LevelUpCard& card);

  // Advances the clock, the glows and the sparks (Hud calls it every frame
  // while the chooser shows).
  void step(double dt);

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;

 private:
  Vec2 frame_origin() const;  // the design frame's top-left, before the shift
  double shift() const;
  void spawn_spark(int card);
  void draw_title(Canvas& c, Vec2 o, double a);
  void draw_strip(Canvas& c, Vec2 o, double a);
  void draw_card(Canvas& c, Vec2 o, int i, double a);

  struct Spark {
    Vec2 pos, vel;
    double age = 0, life = 1;
  };
  const PixelArt* _art;
  std::array<double, MAX_CARDS> _glow{};
  std::vector<Spark> _sparks;
  double _spark_acc = 0;
  double _pick_t = -1;
  Rng _rng{0x1e7e1};
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> _pictures;
  Texture _title;
};

}  // namespace zint

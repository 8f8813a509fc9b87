#pragma once
// The closing scene of a rooms stage, from the mourner's fall: her copies
// glide into her, she rises and weeps, two lines type out with a growing
// glitch, she wails, a white veil wipes down, a pale void with the hero
// tumbling in it, and a stone card that banks the run once and offers
// CONTINUE (the next stage's briefing) and HOME (the title). A full-view HUD
// overlay drawn by itself; the game stays in PLAY throughout.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/vec2.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/texture.h"
#include "engine/ui/control.h"

namespace zint {

class Catacombs;
class Game;

// The END section of the catacomb data: the ending clock's marks, seconds.
struct EndTune {
  double snap = 1.4, line1 = 2.2, line2 = 5.6, wail = 9.6, veil = 13.4, veilFor = 1.6, card = 19.5;
  double fade = 0.9, pack = 0.5, glide = 0.8;
  std::array<std::string, 2> lines = {"I LIT EVERY CANDLE FOR THEM", "GO ON, LITTLE CAT. LET ME REST"};
  // A missing or unusable key keeps its built-in with a log line; the marks
  // are put in order and the spans that divide held off zero.
  static EndTune from_json(const Json& section, std::string_view where);
};

// The results card's layout: frame width and border, when the sections land
// (s after the card's start), how far they drop, its top without a view
// height and its height.
struct EndCard {
  double FW = 228, B = 7, LAND = 0.67, GAP = 0.1, FALL = 0.14, DROP = 10, y = 121, h = 294;
};

class Ending : public Control {
 public:
  static constexpr double W0 = 240;
  static constexpr EndCard SC{};
  static constexpr double BTN_W = 190, BTN_H = 26;
  static constexpr double LEAVE_AFTER = 0.85;  // s past `fade` when it leaves
  static constexpr double MAX_STEP = 0.05;

  explicit Ending(const BitmapFont& font);
  const BitmapFont& font;
  Catacombs* cat = nullptr;
  Game* g = nullptr;
  bool active = false;
  double e = 0;  // the ending clock
  EndTune END;
  Vec2 at;
  std::vector<Vec2> ghosts;
  double pick = -1;
  std::optional<Json> stats;  // the banked result, from the card on
  bool left = false;          // left by HOME

  void start(Catacombs& cat, Vec2 at, std::vector<Vec2> copies);
  void stop();
  // The camera shake, px.
  Vec2 shake() const;
  // Seconds since CONTINUE, -1 before.
  double cont() const { return pick < 0 ? -1 : e - pick; }
  void press(std::string_view id);
  // From when the buttons take a press.
  double ready_at() const;
  // The card's x offset and top in this control.
  double card_left() const;
  double card_top() const;
  // The buttons' hit rectangles in card coordinates (at rest).
  Rect button(std::string_view id) const;
  // A copy's place and alpha while they glide in.
  static Vec2 glide_point(Vec2 from, Vec2 to, double e, double snap, double* alpha = nullptr);

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& ev, Vec2 local) override;

 private:
  Texture _title;
  bool _left_for_next = false;
  void leave_for_next();
  void go_home();
  void draw_room(Canvas& c);
  void draw_veil(Canvas& c);
  void draw_void(Canvas& c);
  void draw_hero(Canvas& c);
  void draw_card(Canvas& c);
  void glitch_text(Canvas& c, std::string_view s, double cx, double y, Color col, double k, double seed);
};

}  // namespace zint

#pragma once
// The level-up flow: the 1.35 s animation on the HUD's level row over the
// darkened world, then the card chooser with a copy of that row kept above
// it, the choice by tap or keys, and the picked card's picture flying into
// its slot before the choice is reported. It owns the chooser, the row's
// copies and the flyer; it plays on the HUD's own row, dim and slots, which
// Hud lends it. Hud directs it: it starts a level-up, opens the "level"
// overlay when the row's animation ends and hands the choice to the game
// when the flight lands.
#include <vector>

#include "game/offer.h"
#include "hud/hud.h"

namespace zint {

class Game;
class LevelScreen;

class LevelUpFlow {
 public:
  // The row animation's length, and the flight's timeline from the pick:
  // the flyer shows at FLY_AT, travels for FLY_TIME, and lands at PICKED_AT.
  static constexpr double ROW_TIME = 1.35, FLY_AT = 0.1, FLY_TIME = 0.38, PICKED_AT = 0.48;

  // The HUD's pieces the flow plays on (Hud's own; they outlive the flow's use).
  struct HudParts {
    Hud::LevelCap* cap_now = nullptr;
    Hud::Bar* xp_bar = nullptr;
    Hud::LevelCap* cap_next = nullptr;
    ColorRect* dim = nullptr;  // the world's dim, under the HUD
    const std::vector<Hud::Slot*>* weapons = nullptr;
    const std::vector<Hud::Slot*>* passives = nullptr;
  };

  LevelUpFlow(Game& game, HudParts hud) : _game(game), _hud(hud) {}

  // Builds the chooser, with its copy of the level row, into `overlay`: the
  // dim Hud registered as the "level" overlay.
  void build_chooser(ColorRect& overlay, const BitmapFont* font, const BitmapFont* small);
  // Adds the flyer as `parent`'s last child, so it draws over what is there.
  void build_flyer(Control& parent);

  // Starts the row animation for level `reached` with the cards to offer.
  void play(int reached, std::vector<LevelUpCard> cards);
  // One frame of the row animation; true on the frame it ends, when Hud
  // opens the chooser (fill, then show the overlay).
  bool step_row(double dt);
  // Fills the chooser with the noted cards and what the hero owns.
  void fill_chooser();
  // The overlay shown without its pop: the chooser plays its own entrance.
  void rest_chooser();
  // Picks card i when the game allows it and nothing is picked or animating;
  // the flight starts.
  void pick(int i);
  // One frame of the flight; the index picked on the frame it lands, else -1.
  int step_flight(double dt);
  // One frame of the open chooser and its copy of the row (nothing while hidden).
  void step_chooser(double dt);
  // Left, right and accept on the open chooser; true when taken.
  bool input(const InputEvent& e);
  // Stops the row and the flight (the run is gone); the overlay is Hud's to hide.
  void cancel();

  bool animating() const { return _anim >= 0; }
  bool picking() const { return _picking; }
  ColorRect* overlay() const { return _overlay; }
  LevelScreen* chooser() const { return _chooser; }
  Control* flyer() const { return _flyer; }
  // Where the picked card flies: its slot's icon place, or above the hero.
  Vec2 fly_target(const LevelUpCard& card) const;

 private:
  Hud::Slot* card_slot(const LevelUpCard& card) const;
  void copy_row(double dt);

  Game& _game;
  HudParts _hud;
  ColorRect* _overlay = nullptr;
  LevelScreen* _chooser = nullptr;
  double _anim = -1;  // seconds into the row animation, -1 when none runs
  int _reached = 1;
  std::vector<LevelUpCard> _cards;
  bool _picking = false;  // from a pick until the chooser next opens
  Control* _flyer = nullptr;
  double _fly_t = -1;
  int _fly_i = -1;
  Rect _fly_from;
  Vec2 _fly_to;
  Hud::Slot* _fly_slot = nullptr;
};

}  // namespace zint

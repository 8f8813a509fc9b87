#pragma once
// A test tool for the headless host: plays a run by itself, so a whole
// mission can be run and its tuning judged without a player. It is no part
// of the game's input: it reads the run and makes the input a player would
// (a touch stick, card and chest keys), which the host hands in like any.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "engine/input/events.h"
#include "game/offer.h"

namespace zint {

class Game;

class Autopilot {
 public:
  enum class Mode {
    Careful,   // steers away from the nearest foes, toward gems, coins and chests, and keeps to a
               // fighting field boss when nothing else calls; picks cards by its own judgement
    Careless,  // walks straight on and takes the first card
  };
  // "careful" or "careless".
  static std::optional<Mode> parse(std::string_view name);

  explicit Autopilot(Mode mode) : _mode(mode) {}
  Mode mode() const { return _mode; }

  // This frame's input, in view pixels.
  std::vector<InputEvent> input(const Game& g);
  // The one thing it does to the run itself, through the game's test hook:
  // a leg whose field boss cannot fight yet is cleared once the boss phase
  // has lasted a stand-in fight of STAND_IN_SECONDS. Once a boss can fight
  // the hook refuses and the pilot has to win the fight.
  void stand_in(Game& g);
  int stood_in() const { return _stood_in; }
  static constexpr double STAND_IN_SECONDS = 45.0;
  // Where the careful pilot would walk now (a unit vector, or zero).
  static Vec2 careful_heading(const Game& g);
  // The same on a rooms stage, for either pilot (game/autopilot_rooms.cpp).
  static Vec2 rooms_heading(const Game& g, Mode mode);
  // What a rooms run waits on that the pilot leaves alone ("card": the
  // ending has banked the run); null otherwise. The run can go no further.
  static const char* rooms_wait(const Game& g);
  // The card of the offer the careful pilot takes, by its own judgement (not
  // the game's recommendation): an evolution first, a snack only when low;
  // new weapons until three are held, then levels for those, and passives
  // from the first levels on, the evolution partners of held weapons and,
  // when hurt, the ones that keep it alive above the rest.
  static std::size_t careful_pick(const Game& g);
  static double careful_want(const Game& g, const Offer& offer);

 private:
  Mode _mode;
  bool _touching = false;
  std::optional<Key> _held;  // a card or chest key to let go next frame
  std::optional<Vec2> _tap;  // a mouse press to let go next frame
  // At a shrine: the ask key and the answers to the blessing panel.
  bool shrine_input(const Game& g, std::vector<InputEvent>& out);
  int _stood_in = 0;          // boss legs cleared by the test hook
};

// How the run stands or ended: won or lost, leg, time, level, kills, stars,
// coins banked. One line.
std::string run_summary(const Game& g);
// Whether a rooms run is won: its ending has banked it.
bool rooms_banked(const Game& g);
// On a rooms stage: " room <shown> floor <f> unhurt <n> bless <n> skipped <n>"; else "".
std::string rooms_summary(const Game& g);
// The run's tally for the balance tool, one line of JSON: how it ended (won,
// leg, phase, time, seconds since the boss came in), the coins, and the
// counts of `Game::tally`.
std::string run_tally(const Game& g);

}  // namespace zint

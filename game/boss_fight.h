#pragma once
// A boss fight as the rest of the game sees it, on either kind of stage: the
// open crypt's field bosses (game/bosses/) and the rooms stage's room bosses
// (catacombs/) both implement it, and the game's frame talks to a fight only
// through it.
//
// A fight's bodies are ordinary `Enemy` records in Game::enemies, so weapons
// hit them as they hit any foe. A field boss marks its body `boss`; a room
// boss marks its bodies `custom` with `cs.boss` (or `cs.minion`) and never
// sets `boss`. `owns` tells the game which bodies belong to the fight.
//
// The game reaches the stage's fight through Game::boss_fight() (the room
// boss on a rooms stage, the field bosses on the open crypt), so both kinds
// are called the same way.
//
// Who calls what, in frame order (one PLAY frame, Game::update):
//   1. start(at)          the mission (legs.cpp) or the room sequence, once
//                         per fight; the fight makes its bodies and appends
//                         them to Game::enemies itself.
//   2. update(dt)         every PLAY frame, dt in (0, Game::MAX_STEP]: the
//                         field fight by Game::play_update after the mission
//                         step, the room boss by Catacombs::update after the
//                         room's foes; idle fights return at once. Hazards
//                         hurt the hero here, through Game::hurt_pip.
//   3. can_hurt / poke    the damage rule (Game::hurt), before a hit on an
//                         owned body: a refused hit does no damage and pokes.
//      hit / died         the damage rule after damage / after the killing
//                         blow on an owned body (the kill, gem and count are
//                         already taken).
//   4. pip_slow()         the hero's move (hero.cpp), every frame.
//   5. holes(out)         the darkness (Game::pack_holes), every frame.
//   6. draw(layer, ...)   the world view, every drawn frame, also while the
//                         game is paused: Ground under the pickups and foes,
//                         Body at the body's place among the depth-sorted
//                         foes (once per owned body, `body` being it), Air
//                         over the actors. Drawing changes nothing of the
//                         fight.
//   7. hash_state(h)      the run checksum (Game::hash_state).
// bar(), warn_t(), fighting() and state_name() may be read at any time.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"

namespace zint {

class Canvas;
class Hasher;
struct Enemy;
struct LightHole;

// How a fight is called up.
struct BossStart {
  // Multiplies the health its data gives (a stage's boss health, a room's
  // health unit).
  double health = 1.0;
  // Where its feet stand; none: it comes in from below the view.
  std::optional<Vec2> feet = std::nullopt;
  // The room it fights in; -1 on the open crypt.
  int room = -1;
};

// What the boss bar shows.
struct BossBar {
  std::string_view name = {};  // the bar's title; empty: the caller's own
  double hp = 0.0;        // the health left, 0..1
  bool enraged = false;   // the bar takes its rage frame
};

class BossFight {
 public:
  enum class Layer : std::uint8_t { Ground, Body, Air };

  BossFight() = default;
  BossFight(const BossFight&) = default;
  BossFight& operator=(const BossFight&) = default;
  virtual ~BossFight() = default;

  // ---- the fight's clock
  virtual void start(const BossStart& at) = 0;
  virtual void update(double dt) = 0;

  // ---- hits on its bodies
  // Whether `body` is one of this fight's bodies.
  virtual bool owns(const Enemy& body) const = 0;
  // False: the hit does no damage and `poke` is called instead.
  virtual bool can_hurt(const Enemy& /*body*/) const { return true; }
  virtual void poke(Enemy& /*body*/) {}
  virtual void hit(Enemy& /*body*/) {}
  virtual void died(Enemy& body) = 0;

  // ---- what the game reads
  // Started and neither beaten nor reset.
  virtual bool fighting() const = 0;
  // The machine's state by name, for tools, tests and logs ("" when idle).
  virtual std::string_view state_name() const = 0;
  // None: no bar is shown.
  virtual std::optional<BossBar> bar() const = 0;
  // Seconds since the boss warning was raised while it shows, else -1.
  virtual double warn_t() const { return -1.0; }
  // The factor on the hero's speed (1: no slow-down).
  virtual double pip_slow() const { return 1.0; }
  // Appends the fight's light holes (world positions).
  virtual void holes(std::vector<LightHole>& out) const = 0;

  // ---- drawing and the checksum
  // `body` is the owned body being drawn for Layer::Body, else null.
  virtual void draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const = 0;
  // Feeds every field a frame can change to the run's checksum.
  virtual void hash_state(Hasher& h) const = 0;
};

}  // namespace zint

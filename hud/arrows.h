#pragma once
// Edge pointers: small discs at the screen's edge toward the boss, chests,
// unlit candles (while the candle star is open) and paw coins off screen.
// At most three, by priority then distance; they pop in, bob when near and
// fade out when no longer wanted.
#include <map>
#include <string>
#include <vector>

#include "engine/ui/control.h"

namespace zint {

class Game;

class Arrows : public Control {
 public:
  static constexpr double RANGE = 750, NEAR = 170, FADE = 0.25;
  static constexpr int MOST = 3;
  static constexpr Color PANEL{0x12, 0x0d, 0x17};

  explicit Arrows(Game& game);
  Game& game;
  double top_limit = 168;
  double t = 0;

  struct Target {
    std::string key;
    std::string kind;  // "boss", "chest", "chest_rare", "candle", "coins"
    Vec2 pos;
    int pri = 0;
  };
  struct Shown {
    Vec2 at, dir;
    std::string kind;
    double near = 0;
    double since = 0;  // when it was dropped (fading pointers only)
  };

  void reset();
  // The targets of this frame, in the order they are gathered.
  std::vector<Target> targets() const;
  // The chosen pointers' keys, in the order they are taken.
  std::vector<std::string> choose(const std::vector<Target>& all) const;
  // The same into kept lists, so a steady frame allocates nothing.
  void targets_into(std::vector<Target>& out) const;
  void choose_into(const std::vector<Target>& all, std::vector<std::string>& keys) const;
  // Chooses and places this frame's pointers and updates the memory.
  void update_pointers();

  const std::map<std::string, Shown>& on_show() const { return _show; }
  const std::map<std::string, Shown>& fading() const { return _fading; }
  // Where a pointer from centre `c` toward screen point `s` meets the box.
  Vec2 place(Vec2 c, Vec2 dir) const;

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  void draw_pointer(Canvas& c, Vec2 at, Vec2 dir, const std::string& kind, double near, double fade, double a);
  bool candle_star_open() const;
  std::map<std::string, double> _first;  // key -> first-seen time
  std::map<std::string, Shown> _show;
  std::map<std::string, Shown> _fading;
  struct Draw {
    std::string key;
    Vec2 at, dir;
    std::string kind;
    double near = 0, pop = 9;
    bool boss = false;
  };
  std::vector<Draw> _draw;
  // This frame's scratch, kept for its capacity.
  struct Cand {
    const Target* t;
    double d;
    std::size_t order;
  };
  std::vector<Target> _all;
  std::vector<std::string> _keys;
  mutable std::vector<Cand> _cands;
  mutable std::vector<Vec2> _coins;
};

}  // namespace zint

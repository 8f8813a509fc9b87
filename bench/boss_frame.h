#pragma once
// A field boss frame at its heaviest, view 270 x 585, 350 foes alive about
// the hero: each boss in the attack that draws or checks the most (path
// bands, orb rings, toll waves, the lantern fan, graves), from a state saved
// once and put back before each frame. bench_bosses times it natively,
// bench/web in the browser, and tests/bench checks its pixels.
#include <memory>
#include <span>

#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"

namespace zint {
class FieldBoss;
}

namespace zint::bench {

struct BossCase {
  const char* name;
  const char* id;
  void (*call)(FieldBoss&);  // asks for the attack
  const char* state;         // the state to reach
  double into;               // seconds into that state
  bool rage = false;
};

std::span<const BossCase> boss_cases();

class BossFrame {
 public:
  static constexpr int VIEW_W = 270, VIEW_H = 585;
  static constexpr double DT = 1.0 / 60;

  explicit BossFrame(const BossCase& c);
  ~BossFrame();

  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  Image view{VIEW_W, VIEW_H};

  // The saved fight back, the hero unhurt.
  void restore();
  // The boss's own update and its three drawing layers.
  void boss_part(Canvas& canvas);
  // The boss's update and the whole tree drawn (world, darkness, glow, top, HUD).
  void boss_frame(Canvas& canvas);

 private:
  struct Saved;
  std::unique_ptr<Saved> _saved;
};

}  // namespace zint::bench

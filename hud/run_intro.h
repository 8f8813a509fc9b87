#pragma once
// The run opening: the first second of play after the briefing. An iris
// opens from the hero, a bell hops over it, debris falls, "GO" drops in and
// leaves, and the HUD drops from above the screen into place.
#include <optional>

#include "engine/gfx/texture.h"
#include "engine/ui/control.h"

namespace zint {

class Game;

class RunIntro : public Control {
 public:
  static constexpr double GO_AT = 0.22, LENGTH = 1.0;
  static constexpr double STEP_MAX = 1.0 / 30;
  static constexpr Color DARK_VEIL{10, 7, 14};  // (0.04, 0.027, 0.055)

  explicit RunIntro(Game& game);

  Game& game;
  std::optional<Texture> go_tex;
  const Texture* bell = nullptr;
  double t = -1;
  double drop_height = 200;

  void play();
  bool busy() const { return t >= 0 && t < LENGTH; }
  // The HUD's vertical offset now: held above, dropping in with an overshoot, at rest.
  int hud_drop() const;

  void process(double dt) override;

 protected:
  void paint(Canvas& c, double alpha) override;

 private:
  bool _go_played = false;
};

}  // namespace zint

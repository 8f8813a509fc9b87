#pragma once
// Added light over the darkness: soft glows over candles, orbs, laser dots,
// chests, paw prints, paw coins and gems. Drawn additively, so two glows
// brighten each other and a glow over the dark floor shows its tint.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"
#include "engine/scene/node.h"

namespace zint {

class Game;

// A glow the rooms renderer asks for: world position, radius, colour (its
// alpha is not used).
struct GlowSpec {
  Vec2 pos;
  double radius = 0.0;
  Color color;
};

class GlowView : public Node {
 public:
  explicit GlowView(Game& game);
  Game& game;

  void draw(Canvas& canvas) override;

  // One glow: the soft glow texture stretched over s ± r, tinted, added
  // (s in view px). Skipped when it cannot touch the view.
  void glow(Canvas& canvas, Vec2 s, double r, Color c);

 private:
  // The glow already stretched to each whole radius it is drawn at: the same
  // pixels as stretching it each time, drawn as a plain sprite.
  static constexpr int MAX_CACHED_R = 128;
  const Texture& stretched(int r);
  std::vector<Texture> _stretched;
};

}  // namespace zint

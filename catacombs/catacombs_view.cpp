#include "catacombs/catacombs_view.h"

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

CatacombsView::CatacombsView(Game& g, Catacombs& c) : Node("CatacombsView"), game(g), cat(c) {}

namespace {
// Above the actors, below the darkness.
class CatacombsOver : public Node {
 public:
  CatacombsOver(Game& g, Catacombs& c) : Node("CatacombsOver"), game(g), cat(c) {}
  void draw(Canvas& canvas) override {
    if (game.rooms()) cat.boss.draw_puffs(canvas, game.cam);
  }
  Game& game;
  Catacombs& cat;
};
}  // namespace

std::unique_ptr<Node> CatacombsView::make_over() { return std::make_unique<CatacombsOver>(game, cat); }

// Room floors, walls and foes are drawn here once the rooms art exists; the
// room boss's floor marks lie on top of them.
void CatacombsView::draw(Canvas& canvas) {
  if (game.rooms()) cat.boss.draw_floor(canvas, game.cam);
}

}  // namespace zint

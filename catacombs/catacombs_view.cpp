#include "catacombs/catacombs_view.h"

#include "engine/core/banned.h"

namespace zint {

CatacombsView::CatacombsView(Game& g, Catacombs& c) : Node("CatacombsView"), game(g), cat(c) {}

std::unique_ptr<Node> CatacombsView::make_over() { return std::make_unique<Node>("CatacombsOver"); }

// Room floors, walls and foes are drawn here once the rooms art exists.
void CatacombsView::draw(Canvas&) {}

}  // namespace zint

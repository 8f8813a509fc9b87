// One baked room of each art theme (floors 1 to 5 and the shrine garden),
// side by side on one board beside the forge's contact sheet, to judge the
// rooms art as one game: each the first room of the play order with that
// theme, drawn by the rooms renderer (floor, pits, water, walls, gate,
// pieces, over layer) at 1x, labelled.
//   room_samples [OUT_PNG]      (default build/release/contact_rooms.png)
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image_ops.h"
#include "engine/gfx/png.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "game/world_view.h"
#include "hud/hud.h"
#include "tools/shots/package_check.h"

using namespace zint;

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "build/release/contact_rooms.png";
  const std::filesystem::path user = out.parent_path() / "room-samples-user";
  std::error_code ec;
  std::filesystem::create_directories(user, ec);
  env::set_override("ZINT_USER_DIR", user.string());
  env::set_override("ZINT_STAGE", "catacombs");
  if (!shots::package_ready("room_samples")) return shots::NO_PACKAGE;

  SceneTree tree;
  Game& g = *tree.root().add_child(std::make_unique<Game>(1));
  g.hud->autostart = false;
  g.start_run();
  g.begin_run();
  Catacombs& cat = *g.cat;
  CatacombsView& view = *g.cat_view;
  view.set_visible(true);

  constexpr int PAD = 8, LABEL = 14;
  const int W = static_cast<int>(cat.data.ROOM_W), H = cat.data.ROWS_N * cat.data.TS;
  const char* themes[] = {"1", "2", "3", "4", "5", "angel"};
  Image board((W + PAD) * 6 + PAD, H + 2 * PAD + LABEL);
  board.fill(Color{0x17, 0x12, 0x1e});
  Canvas bc(board);
  int x = PAD, shown = 0;
  for (const char* theme : themes) {
    const auto it = std::find_if(cat.data.rooms.begin(), cat.data.rooms.end(),
                                 [&](int n) { return cat.theme_of(n) == theme; });
    if (it == cat.data.rooms.end()) {
      log::warn("room_samples: no room of theme \"{}\" in the play order", theme);
      x += W + PAD;
      continue;
    }
    const int n = *it;
    g.enemies.clear();
    cat.start(n);
    g.enemies.clear();  // the room alone, without its foes
    cat.next.reset();
    cat.prev.reset();
    cat.garden_light = cat.L->angel ? 1.0 : 0.0;
    const int h = static_cast<int>(cat.height_of(*cat.L));
    Image img(W, h);
    Canvas c(img);
    g.view_size = {static_cast<double>(W), static_cast<double>(h)};
    g.cam = cat.origin;
    g.clock = 1.0;
    view.draw(c);
    view.draw_water(c);
    view.draw_top(c);
    WorldView wv(g);
    wv.bind(c);
    std::vector<SortItem> items;
    view.sort_items(items);
    std::stable_sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) { return a.pos.y < b.pos.y; });
    for (SortItem& s : items) s.draw(wv);
    view.make_over()->draw(c);
    image_ops::blit_replace(board, img, IRect{0, 0, W, h}, x, PAD + LABEL);
    const std::string label = std::string("theme ") + theme + "  room " + std::to_string(n);
    bc.text(g.hud->font, label, Vec2{static_cast<double>(x), PAD + 9.0}, 9, Color{0xeb, 0xe0, 0xc9});
    x += W + PAD;
    ++shown;
  }
  if (!save_png(board, out)) {
    log::error("room_samples: could not write {}", out.string());
    return 1;
  }
  log::info("room_samples: {} rooms on {}", shown, out.string());
  return 0;
}

// Frames of every field boss attack for looking at: each boss of the bosses
// table is fought in a crowd of foes, and each of its attacks is drawn 0.4 s
// after it starts, at 1x and 3x as PNG. The hero stands still and is kept
// alive, so the boss comes to it and runs through its attacks.
//   boss_shots [OUT_DIR]      (default build/boss-shots)
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/png.h"
#include "engine/scene/scene_tree.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "game/run_records.h"
#include "hud/hud.h"
#include "tools/shots/package_check.h"

using namespace zint;

namespace {

constexpr double FRAME = 1.0 / 60;
// How far into an attack a frame is drawn, and how long a boss may take to
// show all its attacks.
constexpr double INTO = 0.4, FIGHT_MAX = 120;
constexpr int CROWD = 160;

bool is_attack(const std::string& s) {
  return s != "enter" && s != "walk" && s != "float" && s != "dead" && !s.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "build/boss-shots";
  std::error_code ec;
  std::filesystem::create_directories(out / "user", ec);
  env::set_override("ZINT_USER_DIR", (out / "user").string());
  if (!shots::package_ready("boss_shots")) return shots::NO_PACKAGE;

  int written = 0;
  Image img, big;
  // Each boss with the stage whose legs hold it, so it fights on its own floor.
  std::vector<std::pair<std::string, std::string>> fights;
  {
    SceneTree probe;
    const Game* g = probe.root().add_child(std::make_unique<Game>(11));
    for (const Json& stage : jr::array(g->db->get_table("stages"), "stages"))
      for (const Json& leg : jr::array(stage, "legs"))
        fights.emplace_back(jr::str(leg, "boss", ""), jr::str(stage, "id", ""));
  }
  for (const auto& [id, stage] : fights) {
    if (id.empty()) continue;
    env::set_override("ZINT_STAGE", stage);
    SceneTree tree;
    tree.set_view_size({270, 585});
    Game* g = tree.root().add_child(std::make_unique<Game>(11));
    g->start_run();
    // No level-up chooser over the fight: a level needs more than it can take.
    g->stage.has_xp_curve = true;
    g->stage.xp_base = 9999;
    tree.frame(FRAME, {});
    g->hud->briefing_start();
    for (int i = 0; i < 90; ++i) tree.frame(FRAME, {});
    // A crowd close around the hero, kept up as the weapons thin it, then the
    // boss in the arena, on the leg that has it (so the HUD names it).
    int spawned = 0;
    auto crowd = [&] {
      while (static_cast<int>(g->enemies.size()) < CROWD) {
        auto foe = g->spawn_enemy("", spawned * 6.2831853 / CROWD);
        if (!foe) break;
        foe->pos = g->p.pos + Vec2::from_angle(spawned * 2.39996) * (60.0 + (spawned * 37) % 150);
        ++spawned;
      }
    };
    crowd();
    for (std::size_t l = 0; l < g->legs().size(); ++l)
      if (g->legs()[l].boss == id) g->leg = static_cast<int>(l);
    if (!g->boss_defs.count(id)) continue;
    g->phase = Phase::Boss;
    g->bosses->call(id).start({});
    std::set<std::string> seen;
    std::string last;
    double into = -1;
    for (double t = 0; t < FIGHT_MAX; t += FRAME) {
      g->p.hp = g->max_hp();
      // Halfway through, the boss drops below half its health, so attacks that
      // come only with its rage show too.
      FieldBoss& b = *g->bosses->fight();
      if (t > FIGHT_MAX / 2 && t < FIGHT_MAX / 2 + FRAME) b.e->hp = std::min(b.e->hp, 0.4 * b.max_hp);
      b.e->hp = std::max(b.e->hp, 1.0);
      crowd();
      tree.frame(FRAME, {});
      const std::string s(g->bosses->state_name());
      if (s != last) {
        last = s;
        into = is_attack(s) && !seen.count(s) ? 0 : -1;
        continue;
      }
      if (into < 0) continue;
      into += FRAME;
      if (into + 1e-9 < INTO) continue;
      into = -1;
      seen.insert(s);
      img.resize(270, 585);
      Canvas c(img);
      c.clear(Color{0, 0, 0});
      tree.draw(c);
      big.resize(img.width() * 3, img.height() * 3);
      for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) big.at(x, y) = img.at(x / 3, y / 3);
      const std::string name = stage + "_" + id + "_" + s;
      const bool ok = save_png(img, (out / (name + ".png")).string()) &&
                      save_png(big, (out / (name + "_3x.png")).string());
      if (!ok) log::error("boss_shots: could not write {}", name);
      written += ok ? 1 : 0;
    }
    log::info("boss_shots: {}: {} attacks seen", id, seen.size());
  }
  log::info("boss_shots: {} frames in {}", written, out.string());
  return written > 0 ? 0 : 1;
}

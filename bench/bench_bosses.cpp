// A field boss frame at its heaviest, view 270 x 585, one core, 350 foes
// alive about the hero: each boss in the attack that draws or checks the
// most (path bands, orb rings, toll waves, the lantern fan, graves), from a
// state saved once and restored before each frame. `boss_ms` is the boss's
// own update and its three drawing layers; `frame_ms` the whole frame drawn
// (world, darkness, glow, top layer, HUD) plus the boss's update; `game_ms`
// the whole game's step (the 350 foes, weapons, pickups and the boss) plus
// the whole frame drawn.
//
// With ZINT_BOSS_FRAMES=DIR set, each case's frame is also written to
// DIR/boss_<case>.png, to look at.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "engine/gfx/png.h"
#include "engine/scene/scene_tree.h"
#include "game/bosses/candle_imp_lord.h"
#include "game/bosses/field_bosses.h"
#include "game/bosses/gravekeeper.h"
#include "game/bosses/mourning_bell.h"
#include "game/bosses/rat_king.h"
#include "game/bosses/wisp_mother.h"
#include "game/game.h"

using namespace zint;

namespace {

constexpr int VIEW_W = 270, VIEW_H = 585;
constexpr double DT = 1.0 / 60;

struct Case {
  const char* name;
  const char* id;
  void (*call)(FieldBoss&);  // asks for the attack
  const char* state;         // the state to reach
  double into;               // seconds into that state
  bool rage = false;
};

template <class Boss, typename Boss::Attack A>
void ask(FieldBoss& b) {
  static_cast<Boss&>(b).next = A;
}

const Case CASES[] = {
    {"rat_king_charge", "rat_king", ask<RatKing, RatKing::Attack::Charge>, "chargeWarn", 0.5},
    {"rat_king_pack", "rat_king", ask<RatKing, RatKing::Attack::Pack>, "packWarn", 0.6},
    {"wisp_mother_ring", "wisp_mother", ask<WispMother, WispMother::Attack::Ring>, "ringFire", 1.05},
    {"wisp_mother_gone", "wisp_mother", ask<WispMother, WispMother::Attack::Fade>, "gone", 0.5},
    {"candle_imp_lord_rain", "candle_imp_lord", ask<CandleImpLord, CandleImpLord::Attack::Rain>, "rainWarn", 0.75},
    {"candle_imp_lord_trail", "candle_imp_lord", ask<CandleImpLord, CandleImpLord::Attack::Trail>, "trail", 1.6},
    {"mourning_bell_toll", "mourning_bell", ask<MourningBell, MourningBell::Attack::Toll>, "toll", 1.5},
    {"mourning_bell_lash", "mourning_bell", ask<MourningBell, MourningBell::Attack::Lash>, "lashWarn", 0.5},
    {"gravekeeper_sweep", "gravekeeper", ask<Gravekeeper, Gravekeeper::Attack::Sweep>, "sweep", 0.5},
    {"gravekeeper_graves", "gravekeeper", ask<Gravekeeper, Gravekeeper::Attack::Graves>, "graveCall", 0.75},
    {"gravekeeper_souls", "gravekeeper", ask<Gravekeeper, Gravekeeper::Attack::SoulRing>, "soulFire", 0.6, true},
};

// The fight as it stood once set up, put back before each frame.
struct Saved {
  std::unique_ptr<FieldBoss> fight;
  Vec2 pos;
  double hp = 0;

  void take(const FieldBoss& b) {
    fight = b.copy();
    pos = b.e->pos;
    hp = b.e->hp;
  }
  FieldBoss& put(Game& g) const {
    g.bosses->put(fight->copy());
    FieldBoss& b = *g.bosses->fight();
    b.e->pos = pos;
    b.e->hp = hp;
    return b;
  }
};

struct Fight {
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;
  Image view{VIEW_W, VIEW_H};
  Saved saved;

  explicit Fight(const Case& c) {
    log::set_min_level(log::Level::Error);
    const auto user =
        std::filesystem::temp_directory_path() / ("zint-bench-bosses-" + std::to_string(::getpid()));
    std::filesystem::create_directories(user);
    env::set_override("ZINT_USER_DIR", user.string());
    tree = std::make_unique<SceneTree>();
    tree->set_view_size({VIEW_W, VIEW_H});
    game = tree->root().add_child(std::make_unique<Game>(1));
    Game& g = *game;
    g.start_run();
    g.begin_run();
    g.p.pos = {1000, 1000};
    g.p.hp = 1e12;
    Rng r(42);
    const char* kinds[] = {"mouse", "brute", "wisp"};
    for (int i = 0; i < 350; ++i) {
      auto e = std::make_shared<Enemy>();
      e->type = kinds[i % 3];
      e->take_row(Game::row(g.enemy_defs, e->type));
      e->pos = g.p.pos + Vec2{r.range(-170, 170), r.range(-170, 170)};
      e->r = i % 3 == 1 ? 10 : 7;
      e->hp = 1e9;
      e->phase = r.range(0, 6.28);
      g.enemies.push_back(e);
    }
    g.arena = Rect{g.p.pos.x - 500, g.p.pos.y - 500, 1000, 1000};
    FieldBoss& b = g.bosses->call(c.id);
    b.start({});
    b.e->pos = g.p.pos + Vec2{30, -90};
    b.stage = FieldBoss::Stage::Fight;  // at rest, past its walk in
    if (c.rage) b.e->hp = b.max_hp * 0.1;
    c.call(b);
    b.cd = DT / 2;
    auto resting = [&] { return b.state_name() == "walk" || b.state_name() == "float"; };
    for (int i = 0; i < 60 * 20 && b.state_name() != c.state; ++i) {
      if (resting()) c.call(b);
      g.p.inv = 1;
      b.update(DT);
    }
    for (double s = 0; s < c.into; s += DT) {
      g.p.inv = 1;
      b.update(DT);
    }
    tree->frame(0, {});  // the frame's preparation: props, orbs, holes
    saved.take(b);
  }
};

void BM_BossFrame(benchmark::State& state) {
  const Case& c = CASES[state.range(0)];
  Fight f(c);
  Canvas canvas(f.view);
  f.tree->draw(canvas);  // first draw makes the dithered discs
  double boss_s = 0, frame_s = 0, game_s = 0;
  long n = 0;
  for (auto _ : state) {
    FieldBoss* b = &f.saved.put(*f.game);
    f.game->p.inv = 1;
    f.view.fill(0xFF000000u);
    const auto t0 = std::chrono::steady_clock::now();
    b->update(DT);
    b->draw(BossFight::Layer::Ground, canvas, f.game->cam, nullptr);
    b->draw(BossFight::Layer::Body, canvas, f.game->cam, b->e.get());
    b->draw(BossFight::Layer::Air, canvas, f.game->cam, nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    b = &f.saved.put(*f.game);
    f.view.fill(0xFF000000u);
    const auto t2 = std::chrono::steady_clock::now();
    b->update(DT);
    f.tree->draw(canvas);
    const auto t3 = std::chrono::steady_clock::now();
    f.saved.put(*f.game);
    f.game->p.inv = 1;
    f.game->p.hp = 1e12;
    const auto t4 = std::chrono::steady_clock::now();
    f.tree->frame(DT, {});
    f.tree->draw(canvas);
    const auto t5 = std::chrono::steady_clock::now();
    game_s += std::chrono::duration<double>(t5 - t4).count();
    boss_s += std::chrono::duration<double>(t1 - t0).count();
    frame_s += std::chrono::duration<double>(t3 - t2).count();
    ++n;
    state.SetIterationTime(std::chrono::duration<double>(t3 - t0).count());
    benchmark::DoNotOptimize(f.view.data());
  }
  state.SetLabel(c.name);
  state.counters["boss_ms"] = n ? boss_s / n * 1000 : 0;
  state.counters["frame_ms"] = n ? frame_s / n * 1000 : 0;
  state.counters["game_ms"] = n ? game_s / n * 1000 : 0;
  state.counters["budget_ms"] = 0.8;  // the time column: the boss part and the whole frame
  state.counters["foes"] = static_cast<double>(f.game->enemies.size());
  if (auto dir = env::get("ZINT_BOSS_FRAMES")) {
    std::filesystem::create_directories(*dir);
    f.saved.put(*f.game);
    f.tree->draw(canvas);
    save_png(f.view, std::filesystem::path(*dir) / (std::string("boss_") + c.name + ".png"));
  }
}

}  // namespace

BENCHMARK(BM_BossFrame)->DenseRange(0, static_cast<int>(std::size(CASES)) - 1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK_MAIN();

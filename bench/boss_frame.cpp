/*
 * Plays a boss fight forward, without drawing, to a chosen moment of a chosen attack, then keeps a
 * copy so that the same frame can be run many times. The constructor does the slow part: game,
 * crowd, boss, steering into the attack. After that, call restore() before each boss_part() or
 * boss_frame(), since both advance the live fight by one DT.
 */
#include "bench/boss_frame.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "game/bosses/candle_imp_lord.h"
#include "game/bosses/field_bosses.h"
#include "game/bosses/gravekeeper.h"
#include "game/bosses/mourning_bell.h"
#include "game/bosses/rat_king.h"
#include "game/bosses/wisp_mother.h"

namespace zint::bench {

namespace {

// Makes a plain function pointer for each boss and attack pair, so the table can hold them all.
// The cast is unchecked: a row's id must name the same boss class as its ask.
template <class Boss, typename Boss::Attack A>
void ask(FieldBoss& b) {
  static_cast<Boss&>(b).next = A;
}

const BossCase CASES[] = {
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

}  // namespace

std::span<const BossCase> boss_cases() { return CASES; }

// The fight as it stood once set up, put back before each frame.
struct BossFrame::Saved {
  // Position and health live in the boss's enemy, not in the fight, so they are kept beside the
  // copy.
  std::unique_ptr<FieldBoss> fight;
  Vec2 pos;
  double hp = 0;

  void take(const FieldBoss& b) {
    fight = b.copy();
    pos = b.e->pos;
    hp = b.e->hp;
  }
  // Puts in a copy of the copy, so the saved fight stays unchanged however often it is used.
  FieldBoss& put(Game& g) const {
    g.bosses->put(fight->copy());
    FieldBoss& b = *g.bosses->fight();
    b.e->pos = pos;
    b.e->hp = hp;
    return b;
  }
};

BossFrame::BossFrame(const BossCase& c) : _saved(std::make_unique<Saved>()) {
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
  // A tenth of full health, set before the attack is asked for.
  if (c.rage) b.e->hp = b.max_hp * 0.1;
  c.call(b);
  b.cd = DT / 2;
  auto resting = [&] { return b.state_name() == "walk" || b.state_name() == "float"; };
  // At most 1200 updates, 20 seconds of play. The attack is asked for again whenever the boss is
  // back at rest, in case it went into another one.
  for (int i = 0; i < 60 * 20 && b.state_name() != c.state; ++i) {
    if (resting()) c.call(b);
    g.p.inv = 1;
    b.update(DT);
  }
  // For example, 0.5 s into the state takes about 30 updates.
  for (double s = 0; s < c.into; s += DT) {
    g.p.inv = 1;
    b.update(DT);
  }
  // Zero seconds, so the fight does not move on; it must come before the copy is taken.
  tree->frame(0, {});  // the frame's preparation: props, orbs, holes
  _saved->take(b);
}

// Defined here, where Saved is complete, as unique_ptr needs to delete it.
BossFrame::~BossFrame() = default;

// Only the fight and the hero's health and invulnerability go back; the crowd is left as it is.
void BossFrame::restore() {
  _saved->put(*game);
  game->p.inv = 1;
  game->p.hp = 1e12;
}

void BossFrame::boss_part(Canvas& canvas) {
  FieldBoss& b = *game->bosses->fight();
  b.update(DT);
  b.draw(BossFight::Layer::Ground, canvas, game->cam, nullptr);
  b.draw(BossFight::Layer::Body, canvas, game->cam, b.e.get());
  b.draw(BossFight::Layer::Air, canvas, game->cam, nullptr);
}

// Updates the boss alone, not the tree, so the crowd's own movement is not part of the cost.
void BossFrame::boss_frame(Canvas& canvas) {
  game->bosses->fight()->update(DT);
  tree->draw(canvas);
}

}  // namespace zint::bench

#include "bench/boss_frame.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "game/bosses.h"

namespace zint::bench {

namespace {

const BossCase CASES[] = {
    {"rat_king_charge", "rat_king", "charge", "chargeWarn", 0.5},
    {"rat_king_pack", "rat_king", "pack", "packWarn", 0.6},
    {"wisp_mother_ring", "wisp_mother", "ring", "ringFire", 1.05},
    {"wisp_mother_gone", "wisp_mother", "fade", "gone", 0.5},
    {"candle_imp_lord_rain", "candle_imp_lord", "rain", "rainWarn", 0.75},
    {"candle_imp_lord_trail", "candle_imp_lord", "trail", "trail", 1.6},
    {"mourning_bell_toll", "mourning_bell", "toll", "toll", 1.5},
    {"mourning_bell_lash", "mourning_bell", "lash", "lashWarn", 0.5},
    {"gravekeeper_sweep", "gravekeeper", "sweep", "sweep", 0.5},
    {"gravekeeper_graves", "gravekeeper", "graves", "graveCall", 0.75},
    {"gravekeeper_souls", "gravekeeper", "soulring", "soulFire", 0.6, true},
};

}  // namespace

std::span<const BossCase> boss_cases() { return CASES; }

struct BossFrame::Saved {
  std::string state;
  double st, t, cd;
  int face, waves, tolled;
  bool rage, second;
  Vec2 pos, dir, to;
  double alpha, travelled, drop_at, gap_at, hp;
  std::vector<Vec2> pack;
  std::vector<Bosses::Orb> orbs;
  std::vector<Bosses::Drop> rain;
  std::vector<Bosses::Puddle> puddles;
  std::vector<Bosses::Fire> fires;
  std::vector<Bosses::Wave> sound;
  std::optional<Bosses::Lash> lash;
  std::vector<Bosses::Grave> graves;
  std::optional<Bosses::Sweep> sweep;

  void take(const Bosses& b) {
    state = b.state, st = b.st, t = b.t, cd = b.cd, face = b.face, waves = b.waves, tolled = b.tolled;
    rage = b.rage, second = b.second, pos = b.e->pos, dir = b.dir, to = b.to, alpha = b.alpha;
    travelled = b.travelled, drop_at = b.drop_at, gap_at = b.gap_at, hp = b.e->hp;
    pack = b.pack, orbs = b.orbs, rain = b.rain, puddles = b.puddles, fires = b.fires, sound = b.sound;
    lash = b.lash, graves = b.graves, sweep = b.sweep;
  }
  void put(Bosses& b) const {
    b.state = state, b.st = st, b.t = t, b.cd = cd, b.face = face, b.waves = waves, b.tolled = tolled;
    b.rage = rage, b.second = second, b.e->pos = pos, b.dir = dir, b.to = to, b.alpha = alpha;
    b.travelled = travelled, b.drop_at = drop_at, b.gap_at = gap_at, b.e->hp = hp;
    b.pack = pack, b.orbs = orbs, b.rain = rain, b.puddles = puddles, b.fires = fires, b.sound = sound;
    b.lash = lash, b.graves = graves, b.sweep = sweep;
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
  Bosses& b = *g.bosses;
  b.call(c.id).start({});
  auto body = b.e;
  body->pos = g.p.pos + Vec2{30, -90};
  b.state = c.id == std::string("wisp_mother") || c.id == std::string("mourning_bell") ? "float" : "walk";
  if (c.rage) body->hp = b.max_hp * 0.1;
  b.next = c.attack;
  b.cd = DT / 2;
  for (int i = 0; i < 60 * 20 && b.state != c.state; ++i) {
    b.next = b.state == "walk" || b.state == "float" ? c.attack : b.next;
    g.p.inv = 1;
    b.update(DT);
  }
  for (double s = 0; s < c.into; s += DT) {
    g.p.inv = 1;
    b.update(DT);
  }
  tree->frame(0, {});  // the frame's preparation: props, orbs, holes
  _saved->take(b);
}

BossFrame::~BossFrame() = default;

void BossFrame::restore() {
  _saved->put(*game->bosses);
  game->p.inv = 1;
  game->p.hp = 1e12;
}

void BossFrame::boss_part(Canvas& canvas) {
  Bosses& b = *game->bosses;
  b.update(DT);
  b.draw(BossFight::Layer::Ground, canvas, game->cam, nullptr);
  b.draw(BossFight::Layer::Body, canvas, game->cam, b.e.get());
  b.draw(BossFight::Layer::Air, canvas, game->cam, nullptr);
}

void BossFrame::boss_frame(Canvas& canvas) {
  game->bosses->update(DT);
  tree->draw(canvas);
}

}  // namespace zint::bench

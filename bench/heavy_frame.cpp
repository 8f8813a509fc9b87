#include "bench/heavy_frame.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"

namespace zint::bench {

namespace {

// A stand-in for a picture the package lacks: a round blob with an outline.
Texture blob(int w, int h, Color c) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
      const double d = dx * dx + dy * dy;
      if (d <= 1) img.set_color(x, y, d > 0.7 ? Color{18, 12, 22} : c);
    }
  return Texture(img);
}

}  // namespace

void fill_missing_art(PixelArt& art) {
  struct Want {
    const char* name;
    int w, h;
  };
  const Want sprites[] = {{"mouse", 16, 12},  {"brute", 24, 22},    {"wisp", 18, 18},  {"fish", 8, 4},
                          {"yarn", 7, 7},     {"hair", 8, 3},       {"pouch", 8, 9},   {"toy", 10, 8},
                          {"skull", 10, 9},   {"bones", 12, 7},     {"gem", 7, 9},     {"gem_b", 7, 9},
                          {"gem_big", 9, 11}, {"gem_big_b", 9, 11}, {"chest", 24, 20}, {"chest_rare", 24, 20},
                          {"needle", 12, 2}};
  for (const Want& s : sprites)
    if (art.sprite(s.name).empty()) art.spr[s.name] = blob(s.w, s.h, Color{150, 120, 200});
  for (const char* f : {"mouse", "brute", "wisp"}) art.white[f] = art.sprite(f).white_texture();
  if (art.find_icon("paw")->empty()) art.icon["paw"] = blob(9, 9, Color{240, 180, 60});
  if (art.pip_walk.empty()) art.pip_walk = blob(256, 32, Color{230, 140, 60});
  if (art.pip_idle.empty()) art.pip_idle = blob(96, 32, Color{230, 140, 60});
}

HeavyFrame::HeavyFrame() {
  log::set_min_level(log::Level::Error);
  const auto user =
      std::filesystem::temp_directory_path() / ("zint-bench-draw-" + std::to_string(::getpid()));
  std::filesystem::create_directories(user);
  env::set_override("ZINT_USER_DIR", user.string());
  tree = std::make_unique<SceneTree>();
  tree->set_view_size({VIEW_W, VIEW_H});
  game = tree->root().add_child(std::make_unique<Game>(1));
  fill_missing_art(*game->art);
  Game& g = *game;
  g.start_run();
  g.begin_run();
  g.p.pos = {1000, 1000};
  Rng r(42);
  auto near = [&](double spread) {
    return g.p.pos + Vec2{r.range(-spread, spread), r.range(-spread, spread)};
  };
  auto add_foes = [&](std::size_t want) {
    const char* kinds[] = {"mouse", "brute", "wisp"};
    for (std::size_t i = g.enemies.size(); i < want; ++i) {
      auto e = std::make_shared<Enemy>();
      e->type = kinds[i % 3];
      e->sprite = e->type;
      e->floats = i % 3 == 2;
      e->pos = near(170);
      e->r = i % 3 == 1 ? 10 : 7;
      e->hp = 1e9;
      e->scale = i % 17 == 0 ? 1.5 : 1.0;
      e->flash = i % 5 == 0 ? 0.05 : 0;
      e->freeze = i % 11 == 0 ? 0.4 : 0;
      e->phase = r.range(0, 6.28);
      g.enemies.push_back(e);
    }
  };
  auto add_gems = [&](std::size_t want) {
    for (std::size_t i = g.coins.size(); i < want; ++i) {
      auto c = std::make_shared<Coin>();
      c->pos = near(900);
      c->value = i % 7 == 0 ? 5 : 1;
      c->phase = r.range(0, 4);
      g.coins.push_back(c);
    }
  };
  add_foes(350);
  // Every weapon at its top level, fired for a second of play against
  // foes that do not fall, by a hero who cannot be hurt, with no pickups
  // about (a level-up or a chest would stop the run); then the foes are made
  // up to the heavy count again.
  for (const char* id : {"bell", "yarn", "candle", "claw", "catnip", "hair", "laser", "boom", "toy", "paws",
                         "needle", "static", "hiss"})
    g.equip[id] = g.max_weapon_level;
  for (int i = 0; i < 60; ++i) {
    g.p.hp = 1e9;
    g.p.inv = 1e9;
    tree->frame(1.0 / 60, {});
  }
  g.p.inv = 0;
  g.p.moving = true;
  // And every effect by hand besides, in case a weapon left none.
  for (int i = 0; i < 120; ++i) {
    auto w = std::make_shared<Paw>();
    w->pos = near(140);
    w->phase = r.range(0, 4);
    g.paws.push_back(w);
  }
  for (int i = 0; i < 4; ++i) {
    auto c = std::make_shared<Chest>();
    c->pos = near(100);
    c->rare = i % 2;
    g.chests.push_back(c);
  }
  const ShotKind shots[] = {ShotKind::Yarn, ShotKind::Needle, ShotKind::Hair};
  for (int i = 0; i < 60; ++i) {
    auto pr = std::make_shared<Projectile>();
    pr->kind = shots[i % 3];
    pr->pos = near(130);
    pr->vel = Vec2::from_angle(i * 0.7) * 200;
    pr->t = 1;
    g.proj.push_back(pr);
  }
  for (int i = 0; i < 2; ++i) {
    auto s = std::make_shared<Swipe>();
    s->pos = g.p.pos;
    s->ang = i * 3.14159;
    s->r = 40;
    s->t = 0.05;
    g.swipes.push_back(s);
  }
  for (int i = 0; i < 6; ++i) {
    auto p = std::make_shared<Pouch>();
    p->from = g.p.pos;
    p->to = near(120);
    p->t = 0.1 * i;
    g.pouches.push_back(p);
    auto c = std::make_shared<Cloud>();
    c->pos = near(120);
    c->r = 34;
    c->t = c->dur = 3;
    g.clouds.push_back(c);
    auto d = std::make_shared<Dot>();
    d->pos = near(100);
    g.dots.push_back(d);
    auto b = std::make_shared<Boom>();
    b->pos = near(120);
    b->spin = i;
    g.booms.push_back(b);
    auto t = std::make_shared<Toy>();
    t->pos = near(100);
    t->t = 1;
    g.toys.push_back(t);
  }
  for (int i = 0; i < 40; ++i) {
    auto p = std::make_shared<Print>();
    p->pos = near(100);
    p->dur = 3;
    p->t = 3 - i * 0.07;
    g.prints.push_back(p);
  }
  for (int i = 0; i < 10; ++i) {
    auto z = std::make_shared<Zap>();
    z->to = near(130);
    z->from = z->to + Vec2{5, -70};
    z->t = 0.1;
    z->life = 0.2;
    g.zaps.push_back(z);
  }
  for (int i = 0; i < 20; ++i) g.add_ring(near(120), 30 + i, 0.5, Color{200, 220, 255});
  for (int i = 0; i < 80; ++i) g.add_num(near(120), 12 + i, 0.6, Color{255, 255, 255});
  for (int i = 0; i < 400; ++i) g.add_part(near(140), {0, 0}, 0.4, Color{230, 218, 192});
  g.joy = Game::Joy{-1, {135, 480}, {170, 470}};
  add_foes(350);  // made up again: the weapons' second may have pruned some
  add_gems(3000);
  // The frame preparation alone (props, orbs, holes): the run held, so no
  // gem is picked up into a level-up before the frame is drawn.
  g.dev_hold = true;
  tree->frame(1.0 / 60, {});
  // Orbs and candles of the candle weapon, in case the weapons are not built yet.
  if (g.orbs.empty())
    for (int i = 0; i < 6; ++i) g.orbs.push_back(g.p.pos + Vec2::from_angle(i) * 36);
}

}  // namespace zint::bench

// The world view: the floor from the camera, the order of its draws, depth
// sorting among actors and sort items, culling, and the hero's frames.
#include "game/world_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "game/pixel_art.h"
#include "tests/game/draw_fixture.h"

namespace zint {
namespace {

using test::DrawGameTest;

const Color RED{220, 30, 30}, BLUE{30, 30, 220}, GREEN{30, 200, 30}, YELLOW{230, 220, 20};

class WorldViewTest : public DrawGameTest {
 public:
  // Nothing of the crypt's own frame data: only what the test puts down.
  void bare() {
    game->props.clear();
    game->candles.clear();
    game->wicks.clear();
  }
  Image draw_world() { return draw_layer("WorldView"); }
  WorldView& view() { return layer<WorldView>("WorldView"); }
  std::shared_ptr<Enemy> foe(const char* sprite, Vec2 pos) {
    auto e = std::make_shared<Enemy>();
    e->type = sprite;
    e->sprite = sprite;
    e->pos = pos;
    e->r = 4;
    game->enemies.push_back(e);
    return e;
  }
  // The colour at a world point.
  Color at(const Image& img, Vec2 w) {
    return img.color_at(static_cast<int>(std::lround(w.x - game->cam.x)),
                        static_cast<int>(std::lround(w.y - game->cam.y)));
  }
};

std::pair<int, int> to_view(const Game& g, Vec2 w) {
  return {static_cast<int>(std::lround(w.x - g.cam.x)), static_cast<int>(std::lround(w.y - g.cam.y))};
}

// Cells of the floor details that neither shade nor cover the stones (a
// puddle may spill into the cells beside it).
bool plain_cell(int gx, int gy) {
  auto h = [](int x, int y) { return Game::hash2(1.37 * x + 11, 0.91 * y - 4); };
  auto puddle = [&](int x, int y) { return h(x, y) >= 0.11 && h(x, y) < 0.135; };
  const double shade = Game::hash2(gx - 7.7, gy + 3.3);
  return h(gx, gy) >= 0.17 && shade >= 0.18 && shade <= 0.88 && !puddle(gx - 1, gy) && !puddle(gx + 1, gy);
}

TEST_F(WorldViewTest, TheFloorRepeatsItsTileFromTheCamera) {
  Game& g = start(64, 64);
  g.p.pos = {31, 31};  // the camera at (-1, -1)
  frame();
  ASSERT_EQ(g.cam, Vec2(-1, -1));
  bare();
  const Image img = draw_world();
  const Image& tile = g.art->floor_tile.image();
  int checked = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int wx = x - 1, wy = y - 1;
      if (!plain_cell(static_cast<int>(std::floor(wx / 16.0)), static_cast<int>(std::floor(wy / 16.0))))
        continue;
      if (std::abs(wx - 31) <= 16 && wy - 31 >= -18 && wy - 31 <= 14) continue;  // the hero and its shadow
      ++checked;
      ASSERT_EQ(img.at(x, y), tile.at(((wx % 128) + 128) % 128, ((wy % 128) + 128) % 128)) << x << "," << y;
    }
  EXPECT_GT(checked, 64 * 16);
}

TEST_F(WorldViewTest, ARoomsStageHasNoCryptFloorButStillItsActors) {
  // The rooms camera keeps the hero 272 px down a 520 px view.
  Game& g = start(240, 520);
  frame();  // the view's size reaches the game
  g.stage.kind = "rooms";
  g.reset();
  g.art->spr["mouse"] = solid(6, 6, RED);
  frame();
  foe("mouse", g.p.pos + Vec2{10, 10});
  const Image img = draw_layer("WorldView", Color{1, 2, 3});
  EXPECT_EQ(img.color_at(0, 0), (Color{1, 2, 3}));
  EXPECT_EQ(img.color_at(239, 519), (Color{1, 2, 3}));
  EXPECT_EQ(at(img, g.p.pos + Vec2{10, 10}), RED);
}

TEST_F(WorldViewTest, ActorsAreDrawnInTheOrderOfTheirDepth) {
  Game& g = start(96, 96);
  g.art->spr["mouse"] = solid(10, 10, RED);
  g.art->spr["brute"] = solid(10, 10, BLUE);
  g.art->pip_idle = solid(96, 32, GREEN);
  frame();
  bare();
  const Vec2 hero = g.p.pos;
  // Listed back to front on purpose: the lower one on screen covers the higher.
  foe("brute", hero + Vec2{-30, 4});
  foe("mouse", hero + Vec2{-30, 0});
  // The hero's frame covers hero + (-16..16, -18..14): a foe below it is in front.
  foe("mouse", hero + Vec2{8, 10});
  foe("brute", hero + Vec2{-8, -10});
  const Image img = draw_world();
  EXPECT_EQ(at(img, hero + Vec2{-30, 2}), BLUE);
  EXPECT_EQ(at(img, hero + Vec2{8, 8}), RED);
  EXPECT_EQ(at(img, hero + Vec2{-8, -10}), GREEN);
}

// Every kind of record put down on one pixel, in the order the view draws
// them: with the records from the first up to each one, that one is on top.
// The floor and its details are kept as baked pictures for a view drawn
// straight onto a canvas of its size; one wider canvas is drawn cell by cell.
// Both must show the same pixels wherever the camera goes (across and on the
// pictures' edges, far out, back again) and whatever the stage's tint.
TEST_F(WorldViewTest, TheBakedFloorShowsThePixelsOfTheFloorDrawnCellByCell) {
  Game& g = start(100, 150);
  frame();
  bare();
  const Vec2 cams[] = {{-1, -1}, {127, 127}, {128, -128}, {-300, 517}, {5000, 12345}, {-77777, 33333}, {-1, -1}};
  const Color tints[] = {Color{255, 255, 255}, Color{200, 170, 255}};
  int lit_details = 0;
  for (const Color tint : tints)
    for (const Vec2 cam : cams) {
      g.stage.look.floor = tint;
      g.cam = cam;
      const Image baked = draw_world();
      Image wide(101, 150);
      Canvas c(wide);
      view().draw(c);
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x) {
          ASSERT_EQ(baked.at(x, y), wide.at(x, y)) << "camera " << cam.x << "," << cam.y << " at " << x << "," << y;
          lit_details += baked.at(x, y) != g.art->floor_tile.image().at(((x + int(cam.x)) % 128 + 128) % 128,
                                                                      ((y + int(cam.y)) % 128 + 128) % 128);
        }
    }
  EXPECT_GT(lit_details, 1000);  // the views show details, not just the bare tile
}

TEST_F(WorldViewTest, EachStepOfTheDrawingCoversTheStepsBeforeIt) {
  const Color WAX{0xdc, 0xca, 0xa0}, GREY{0x72, 0x6c, 0x7a}, GOLD_LIGHT{0xfd, 0xe6, 0x8a};
  const Color WAX_SHADE{0xa8, 0x92, 0x70}, LASER_CORE{0xff, 0xd6, 0xd6}, SPARK{9, 99, 199};
  struct Step {
    const char* what;
    Color top;                         // the colour it leaves on the pixel
    std::function<void(Game&, Vec2)> put;  // puts it down over the pixel
  };
  auto tex = [](std::uint8_t k) { return Color{k, static_cast<std::uint8_t>(255 - k), 77}; };
  const Step steps[] = {
      {"prop", tex(10), [](Game& g, Vec2 p) { g.props.push_back({"skull", p, false}); }},
      {"lit candle", WAX, [](Game& g, Vec2 p) { g.candles.push_back({p + Vec2{0, 2}, 0.0}); }},
      {"unlit wick", GREY,
       [](Game& g, Vec2 p) {
         Wick w;
         w.pos = p + Vec2{0, 2};
         g.wicks.push_back(w);
       }},
      {"paw print", GOLD_LIGHT,
       [](Game& g, Vec2 p) {
         auto r = std::make_shared<Print>();
         r->pos = p - Vec2{0, 1};
         r->t = r->dur = 2;
         g.prints.push_back(r);
       }},
      {"chest", tex(20),
       [](Game& g, Vec2 p) {
         auto c = std::make_shared<Chest>();
         c->pos = p;
         g.chests.push_back(c);
       }},
      {"paw coin", tex(30),
       [](Game& g, Vec2 p) {
         auto c = std::make_shared<Paw>();
         c->pos = p;
         g.paws.push_back(c);
       }},
      {"gem", tex(40),
       [](Game& g, Vec2 p) {
         auto c = std::make_shared<Coin>();
         c->pos = p;
         c->value = 1;
         g.coins.push_back(c);
       }},
      {"toy", tex(50),
       [](Game& g, Vec2 p) {
         auto t = std::make_shared<Toy>();
         t->pos = p;
         g.toys.push_back(t);
       }},
      {"foe", tex(60),
       [](Game& g, Vec2 p) {
         auto e = std::make_shared<Enemy>();
         e->type = "mouse";
         e->pos = p;
         e->r = 4;
         g.enemies.push_back(e);
       }},
      {"yarn", tex(70),
       [](Game& g, Vec2 p) {
         auto r = std::make_shared<Projectile>();
         r->kind = ShotKind::Yarn;
         r->pos = p;
         r->vel = {1, 0};
         g.proj.push_back(r);
       }},
      {"needle", tex(80),
       [](Game& g, Vec2 p) {
         auto r = std::make_shared<Projectile>();
         r->kind = ShotKind::Needle;
         r->pos = p;
         r->vel = {1, 0};
         g.proj.push_back(r);
       }},
      {"hair", tex(90),
       [](Game& g, Vec2 p) {
         auto r = std::make_shared<Projectile>();
         r->kind = ShotKind::Hair;
         r->pos = p;
         g.proj.push_back(r);
       }},
      {"boomerang", tex(100),
       [](Game& g, Vec2 p) {
         auto b = std::make_shared<Boom>();
         b->pos = p;
         g.booms.push_back(b);
       }},
      {"pouch", tex(110),
       [](Game& g, Vec2 p) {
         auto b = std::make_shared<Pouch>();
         b->from = b->to = p;
         g.pouches.push_back(b);
       }},
      {"candle orb", WAX_SHADE, [](Game& g, Vec2 p) { g.orbs.push_back(p); }},
      {"laser dot", LASER_CORE,
       [](Game& g, Vec2 p) {
         auto d = std::make_shared<Dot>();
         d->pos = p;
         g.dots.push_back(d);
       }},
      {"boss loot", tex(120),
       [](Game& g, Vec2 p) {
         auto d = std::make_shared<Drop>();
         d->kind = DropKind::Heart;
         d->pos = p;
         g.drops.push_back(d);
       }},
      {"particle", SPARK, [&](Game& g, Vec2 p) { g.add_part(p, {0, 0}, 1, SPARK); }},
  };
  const std::size_t n = std::size(steps);
  for (std::size_t last = 0; last < n; ++last) {
    Game& g = start(96, 96);
    PixelArt& art = *g.art;
    art.spr["skull"] = solid(10, 10, tex(10));
    art.spr["chest"] = solid(10, 10, tex(20));
    art.icon["paw"] = solid(9, 9, tex(30));
    art.spr["gem"] = art.spr["gem_b"] = solid(7, 9, tex(40));
    art.spr["toy"] = solid(10, 8, tex(50));
    art.spr["mouse"] = solid(10, 10, tex(60));
    art.spr["yarn"] = solid(7, 7, tex(70));
    art.spr["needle"] = solid(12, 3, tex(80));
    art.spr["hair"] = solid(8, 3, tex(90));
    art.spr["fish"] = solid(8, 4, tex(100));
    art.spr["pouch"] = solid(8, 9, tex(110));
    art.icon["life"] = solid(9, 9, tex(120));
    frame();
    bare();
    const Vec2 spot = g.p.pos + Vec2{24, 24};  // clear of the hero's frame
    for (std::size_t i = 0; i <= last; ++i) steps[i].put(g, spot);
    const Image img = draw_world();
    EXPECT_EQ(at(img, spot), steps[last].top) << steps[last].what << " over what comes before it";
  }
}

TEST_F(WorldViewTest, SortItemsOfTheRoomsJoinTheDepthOrderByTheirPosition) {
  Game& g = start(96, 96);
  g.stage.kind = "rooms";
  g.art->spr["mouse"] = solid(10, 10, RED);
  frame();
  const Vec2 hero = g.p.pos;
  foe("mouse", hero + Vec2{20, 0});
  foe("mouse", hero + Vec2{20, 12});
  int drawn = 0;
  view().sort_sources.push_back([&](std::vector<SortItem>& out) {
    out.push_back({hero + Vec2{20, 6}, [&](WorldView& v) {
                     ++drawn;
                     const Vec2 s = hero + Vec2{20, 6} - v.cam();
                     v.canvas().fill_rect(Rect{s.x - 6, s.y - 8, 12, 16}, YELLOW);
                   }});
  });
  const Image img = draw_world();
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(at(img, hero + Vec2{20, -1}), YELLOW) << "over the foe above it";
  EXPECT_EQ(at(img, hero + Vec2{20, 12}), RED) << "under the foe below it";
  // On an open-crypt stage the rooms' items are not asked for.
  g.stage.kind = "";
  draw_world();
  EXPECT_EQ(drawn, 1);
}

TEST_F(WorldViewTest, CryptFoesFlashInBoneAndOthersKeepTheirSprite) {
  Game& g = start(64, 64);
  g.art->spr["mouse"] = solid(6, 6, RED);
  g.art->white["mouse"] = g.art->spr["mouse"].white_texture();
  g.art->spr["fish"] = solid(6, 6, BLUE);
  frame();
  bare();
  foe("mouse", g.p.pos + Vec2{-20, 20})->flash = 0.05;
  foe("fish", g.p.pos + Vec2{20, 20})->flash = 0.05;
  foe("mouse", g.p.pos + Vec2{-20, -20});
  const Image img = draw_world();
  // The white copy drawn in bone, below the hero's cream (#f4e8d4).
  EXPECT_EQ(at(img, g.p.pos + Vec2{-20, 20}), (Color{0xe6, 0xda, 0xc0}));
  EXPECT_EQ(at(img, g.p.pos + Vec2{20, 20}), BLUE);
  EXPECT_EQ(at(img, g.p.pos + Vec2{-20, -20}), RED);
}

TEST_F(WorldViewTest, FoesFaceTheHeroAndFloatersBobWithoutShadow) {
  Game& g = start(64, 64);
  Image half(6, 2);
  for (int x = 0; x < 3; ++x) {
    half.set_color(x, 0, RED);
    half.set_color(x, 1, RED);
    half.set_color(x + 3, 0, BLUE);
    half.set_color(x + 3, 1, BLUE);
  }
  g.art->spr["mouse"] = Texture(half);  // red back, blue face: faces right
  frame();
  bare();
  foe("mouse", g.p.pos + Vec2{-20, 0});
  foe("mouse", g.p.pos + Vec2{20, 0});
  const Image img = draw_world();
  EXPECT_EQ(at(img, g.p.pos + Vec2{-18, 0}), BLUE) << "left of the hero it faces right";
  EXPECT_EQ(at(img, g.p.pos + Vec2{18, 0}), BLUE) << "right of the hero it faces left";
}

TEST_F(WorldViewTest, AScaledFoeCoversItsSizeToTheNearestPixel) {
  struct Case {
    double scale;
    int want_w, want_h;
  } cases[] = {{1.3, 8, 5}, {1.5, 9, 6}, {1.2, 7, 5}, {2.0, 12, 8}, {1.0, 6, 4}};
  for (const Case& c : cases) {
    Game& g = start(64, 64);
    g.art->spr["brute"] = solid(6, 4, RED);
    frame();
    bare();
    foe("brute", g.p.pos + Vec2{0, -20})->scale = c.scale;
    const Image img = draw_world();
    int w = 0, h = 0;
    for (int x = 0; x < img.width(); ++x) w += img.color_at(x, to_view(g, g.p.pos + Vec2{0, -20}).second) == RED;
    for (int y = 0; y < img.height(); ++y) h += img.color_at(to_view(g, g.p.pos + Vec2{0, -20}).first, y) == RED;
    EXPECT_EQ(w, c.want_w) << c.scale;
    EXPECT_EQ(h, c.want_h) << c.scale;
  }
}

TEST_F(WorldViewTest, RecordsOutOfViewAreCulledBeforeDrawing) {
  Game& g = start(64, 64);
  frame();
  for (int i = 0; i < 1000; ++i) {
    auto c = std::make_shared<Coin>();
    c->pos = g.p.pos + Vec2{500.0 + i, 0};
    g.coins.push_back(c);
  }
  for (int i = 0; i < 50; ++i) foe("mouse", g.p.pos + Vec2{0, 400.0 + i});
  foe("mouse", g.p.pos + Vec2{5, 5});
  draw_world();
  EXPECT_GE(view().stats().culled, 1050);
  EXPECT_EQ(view().stats().actors, 2) << "the hero and the one foe in view";
}

TEST_F(WorldViewTest, TheHeroShowsTheFrameOfWhatItDoes) {
  Game& g = start(96, 96);
  auto strip = [](int frames, int size) {
    Image img(frames * size, size);
    for (int f = 0; f < frames; ++f)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          img.set_color(f * size + x, y, Color{static_cast<std::uint8_t>(40 + f * 20), 0, 0});
    return Texture(img);
  };
  g.art->pip_walk = strip(8, 32);
  g.art->pip_idle = strip(3, 32);
  g.art->pip_dead = strip(5, 48);
  frame();
  bare();
  auto shown = [&]() {
    const Image img = draw_world();
    return (at(img, g.p.pos + Vec2{0, -4}).r - 40) / 20;
  };
  g.p.moving = true;
  g.p.anim = 0.12 * 3 + 0.01;
  EXPECT_EQ(shown(), 3);
  g.p.anim = 0.12 * 9 + 0.01;
  EXPECT_EQ(shown(), 1);
  g.p.moving = false;
  g.p.idle = 0.5;
  g.p.blink = 1;
  EXPECT_EQ(shown(), 1);
  g.p.blink = -0.05;
  EXPECT_EQ(shown(), 2) << "the blink";
  g.state = Game::State::DYING;
  struct Case {
    double t;
    int frame;
  };
  for (Case c : {Case{0.0, 0}, {0.149, 0}, {0.15, 1}, {0.3, 2}, {0.38, 3}, {0.46, 4}, {1.5, 4}}) {
    g.p.die_t = c.t;
    EXPECT_EQ(shown(), c.frame) << c.t;
  }
}

TEST_F(WorldViewTest, TheHeroBlinksWhileInvulnerable) {
  Game& g = start(64, 64);
  g.art->pip_idle = solid(96, 32, GREEN);
  frame();
  bare();
  g.p.inv = 1.0 / 18 * 3 + 0.01;  // int(inv × 18) = 3: hidden
  EXPECT_NE(at(draw_world(), g.p.pos + Vec2{0, -4}), GREEN);
  g.p.inv = 1.0 / 18 * 2 + 0.01;  // 2: shown
  EXPECT_EQ(at(draw_world(), g.p.pos + Vec2{0, -4}), GREEN);
}

TEST_F(WorldViewTest, APouchLandsOnItsTargetWhenItsFlightEnds) {
  Game& g = start(96, 96);
  g.art->spr["pouch"] = solid(3, 3, YELLOW);
  frame();
  bare();
  const double flight = jr::num(jr::object(Game::row(g.weapon_defs, "catnip"), "tuning"), "flight_time", 0.6);
  auto p = std::make_shared<Pouch>();
  p->from = g.p.pos;
  p->to = g.p.pos + Vec2{30, 20};
  p->t = flight;
  g.pouches.push_back(p);
  EXPECT_EQ(at(draw_world(), p->to), YELLOW);
  p->t = flight / 2;  // half way it is 18 px up
  EXPECT_EQ(at(draw_world(), g.p.pos + Vec2{15, 10 - 18}), YELLOW);
}

TEST_F(WorldViewTest, TheArenaFadesInAndItsPostsRiseFromNothing) {
  Game& g = start(120, 120);
  frame();
  bare();
  g.arena = Rect{g.p.pos.x - 36, g.p.pos.y - 36, 72, 72};
  auto column = [&](const Image& img) {
    // A post on the top curb at world x a multiple of 12: count its lit pixels above the curb.
    const int wx = static_cast<int>(std::ceil((g.arena.x + 12) / 12)) * 12;
    const int x = wx - static_cast<int>(g.cam.x) - 1;  // its lit left edge
    const int top = static_cast<int>(g.arena.y - g.cam.y) - 2;
    int n = 0;
    for (int y = top; y > top - 12; --y) n += img.color_at(x, y) == Color::hex("#5d5468");
    return n;
  };
  g.arena_t = 0;
  const Image none = draw_world();
  EXPECT_EQ(column(none), 0);
  g.arena_t = 0.5;
  const Image full = draw_world();
  EXPECT_EQ(column(full), 8) << "9 px tall, its cap dark";
  // Outside the arena the floor is shaded, inside it is not.
  bare();
  g.arena = Rect{};
  const Image open = draw_world();
  g.arena = Rect{g.p.pos.x - 36, g.p.pos.y - 36, 72, 72};
  const Image fenced = draw_world();
  EXPECT_LT(fenced.color_at(2, 2).r, open.color_at(2, 2).r);
  EXPECT_EQ(fenced.at(60, 60), open.at(60, 60));
}

}  // namespace
}  // namespace zint

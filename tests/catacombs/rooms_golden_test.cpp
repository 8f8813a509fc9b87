// One rooms frame, compared pixel for pixel with the reviewed golden image:
// the mist, three visible rooms (floors, pits, water, walls, the hall and
// its arches), gates with their light and plates, pieces, glints, the hint,
// foes with bars, a shot and its light, a corpse, a mark and the minimap.
// The pictures are the test's own flat fixtures, so the golden changes only
// with the drawing, never with the art. After a deliberate change:
//   ZINT_UPDATE_GOLDEN=1 build/release/test_catacombs --gtest_filter='RoomsGolden.*'
// then look at tests/catacombs/golden/rooms_frame.png before committing.
#include <gtest/gtest.h>

#include "catacombs/catacombs_view.h"
#include "catacombs/foe_looks.h"
#include "catacombs/room_art.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image_ops.h"
#include "game/glow_view.h"
#include "game/world_view.h"
#include "tests/catacombs/rooms_fixture.h"
#include "tests/support/golden.h"

namespace zint::testing {
namespace {

Image tiles(int cols, int rows, int ts, auto colour) {
  Image img(cols * ts, rows * ts);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const Color k = colour(c, r);
      image_ops::fill_replace(img, {c * ts, r * ts, ts, ts}, premultiply(k));
      // A lit top edge and a dark bottom edge, so tile seams show.
      image_ops::fill_replace(img, {c * ts, r * ts, ts, 1}, premultiply(Color{uint8_t(k.r + 30), uint8_t(k.g + 30), uint8_t(k.b + 30)}));
      image_ops::fill_replace(img, {c * ts, r * ts + ts - 2, ts, 2}, premultiply(Color{10, 8, 14}));
    }
  return img;
}

// The water pieces: each wet corner of a piece's four quarters, filled.
Image quarters(Color k) {
  Image img(128, 128);
  for (int i = 0; i < 16; ++i) {
    const int x = (i % 4) * 32, y = (i / 4) * 32;
    if (i & 8) image_ops::fill_replace(img, {x, y, 16, 16}, premultiply(k));
    if (i & 4) image_ops::fill_replace(img, {x + 16, y, 16, 16}, premultiply(k));
    if (i & 2) image_ops::fill_replace(img, {x, y + 16, 16, 16}, premultiply(k));
    if (i & 1) image_ops::fill_replace(img, {x + 16, y + 16, 16, 16}, premultiply(k));
  }
  return img;
}

std::map<std::string, Image> fixture_art() {
  std::map<std::string, Image> a;
  const std::string base = "assets/sprites/catacombs/", autos = "assets/sprites/catacombs_auto/";
  Image floor(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      floor.at(x, y) = premultiply(((x / 16 + y / 16) % 2) ? Color{46, 39, 56} : Color{42, 35, 51});
  a[base + "floor.png"] = floor;
  a[base + "walls.png"] = tiles(8, 12, 32, [](int c, int r) { return Color{uint8_t(60 + c * 6), uint8_t(50 + r * 4), 80}; });
  a[base + "pit.png"] = tiles(4, 4, 32, [](int, int) { return Color{8, 6, 12}; });
  a[base + "pit_mask.png"] = tiles(4, 4, 32, [](int, int) { return Color{0, 0, 0}; });
  a[base + "pit_tiles.png"] = Image(128, 128);
  a[base + "water_mask.png"] = quarters(Color{0, 0, 0});
  a[base + "water_tiles.png"] = Image(128, 128);
  Image water(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) water.at(x, y) = premultiply(Color{20, uint8_t(60 + (x * 3 + y) % 40), uint8_t(110 + (y * 2) % 50)});
  a[base + "water.png"] = water;
  a[autos + "gate_open.png"] = tiles(1, 1, 40, [](int, int) { return Color{30, 24, 36}; });
  a[autos + "gate_closed.png"] = tiles(1, 1, 40, [](int, int) { return Color{90, 70, 50}; });
  a[autos + "brazier.png"] = tiles(1, 1, 22, [](int, int) { return Color{70, 60, 55}; });
  a[base + "brazier_fire.png"] = tiles(2, 1, 22, [](int c, int) { return Color{uint8_t(200 + c * 40), 140, 40}; });
  a[autos + "candle.png"] = tiles(1, 1, 8, [](int, int) { return Color{230, 220, 190}; });
  a[autos + "post.png"] = tiles(1, 1, 16, [](int, int) { return Color{100, 90, 110}; });
  return a;
}

// A strip of n frames: a body standing on the feet row, leaning by frame, with a bright eye.
Image strip(int n, int feet, Color body) {
  Image img(32 * n, 32);
  for (int f = 0; f < n; ++f) {
    image_ops::fill_replace(img, {f * 32 + 10 + f % 3, feet - 16, 12, 16}, premultiply(body));
    image_ops::fill_replace(img, {f * 32 + 9 + f % 3, feet - 17, 14, 1}, premultiply(Color{12, 8, 16}));
    image_ops::fill_replace(img, {f * 32 + 12 + f % 3, feet - 12, 2, 2}, premultiply(Color{255, 220, 120}));
  }
  return img;
}

std::map<std::string, Image> fixture_sheets() {
  const std::string dir(FoeLooks::DIR);
  return {{dir + "candle_imp_idle.png", strip(4, 28, {200, 120, 60})},
          {dir + "candle_imp_attack.png", strip(7, 28, {210, 110, 50})},
          {dir + "candle_imp_death.png", strip(6, 28, {150, 90, 50})},
          {dir + "lantern_moth_fly.png", strip(4, 30, {150, 130, 110})},
          {dir + "lantern_moth_swoop.png", strip(7, 30, {150, 130, 110})}};
}

RoomArt::Loader loader(std::map<std::string, Image> files) {
  return [files = std::move(files)](std::string_view rel) -> std::optional<Texture> {
    auto it = files.find(std::string(rel));
    if (it == files.end()) return std::nullopt;
    return Texture(it->second);
  };
}

class RoomsGolden : public RoomsTest {};

TEST_F(RoomsGolden, AFrameMatchesTheReviewedGolden) {
  Json d = base();
  d["LAYOUTS"]["1"] = {{"foes", {{"imp", 90, 300, 1}, {"moth", 170, 260, 1, {{"elite", true}}}}},
                       {"water", {{1, 9, 2, 12}}},
                       {"pit", {{5, 10, 2, 2}}},
                       {"pieces", {{"brazier", 40, 120}, {"candle", 200, 140}, {"post", 120, 200}}},
                       {"hint", {{"lines", {"CATCH EVERY RAT", "THEN THE GATE OPENS"}}, {"y", 330}}}};
  d["LAYOUTS"]["2"] = {{"water", {{2, 4, 5, 6}}}, {"narrow", true}};
  Catacombs& cat = use(d);
  g->view_size = {270, 585};
  g->cat_view->set_visible(true);
  CatacombsView view(*g, cat, std::make_shared<RoomArt>(loader(fixture_art())));
  view.font = g->cat_view->font;
  auto looks = std::make_unique<FoeLooks>(nullptr, loader(fixture_sheets()));
  for (const char* sheet : {"lantern_moth_fly", "lantern_moth_swoop"})
    looks->set_points(sheet, Json::parse(R"({"frames": 4, "points": {"MOTH_LIGHT": [[16, 26], [17, 26], null, [16, 25]]}})"),
                      "fixture");
  cat.foes.set_looks(std::move(looks));
  // A fixed moment: the imp aiming, a shot in flight, a corpse, a slam mark, the hint in.
  auto foes = room_foes();
  ASSERT_EQ(foes.size(), 2u);
  for (Enemy* e : foes) e->cs.awake = 0, e->cs.ph = 0.3;
  foes[0]->cs.aim_at = cat.t;
  foes[0]->cs.tgt = cat.origin + Vec2{140, 380};
  cat.t = 3.0;
  g->clock = 7.25;
  foes[0]->cs.aim_at = 2.7;
  foes[1]->hp = foes[1]->cs.max / 2;
  cat.foes.bolts.push_back({cat.origin + Vec2{150, 350}, {40, 30}, 0.5, Foes::Bolt::Kind::Orb, 1, false});
  cat.foes.marks.push_back({cat.origin + Vec2{200, 320}, 2.8, 30, Color{200, 180, 150}});
  cat.foes.corpses.push_back({RoomKind::Imp, cat.origin + Vec2{60, 380}, 1, 2.2, false, 0});
  cat.hint_at = 0;
  cat.hint_done = -1;
  cat.door_open = 0.6;
  g->p.pos = cat.origin + Vec2{128, 300} - Catacombs::FEET;
  g->cam = cat.origin + Vec2{-7, -190};

  Image img(270, 585);
  Canvas c(img);
  view.draw(c);
  view.draw_water(c);
  view.draw_top(c);
  WorldView wv(*g);
  wv.bind(c);
  std::vector<SortItem> items;
  view.sort_items(items);
  std::stable_sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) { return a.pos.y < b.pos.y; });
  for (Enemy* e : foes) view.draw_body(wv, *e);
  for (SortItem& s : items) s.draw(wv);
  view.make_over()->draw(c);
  c.set_blend(BlendMode::Additive);
  GlowView glow(*g);
  view.draw_glow_layer(c, glow);
  c.set_blend(BlendMode::Normal);
  view.draw_minimap(c);

  test::expect_golden(img, "tests/catacombs/golden/rooms_frame.png", "rooms_frame_actual.png");
}

}  // namespace
}  // namespace zint::testing

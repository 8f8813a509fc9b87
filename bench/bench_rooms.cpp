// Rooms stage: one PLAY update with 40 awake room foes (imps, moths, shades
// and urns, ten each) throwing and dashing at a hero that never falls, their
// shots in the air; budget 0.5 ms and no heap allocation per update once play
// has settled (counted by bench/alloc_count.cpp). And one path step
// of a ground foe across a zig-zag room of full height. Drawing, at 270 x
// 585: a whole rooms frame with three visible rooms holding water and the
// forty foes with their shots and lights (budget 1.5 ms, no allocation),
// the water pass alone, and baking one room (with what the bake cache holds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench/alloc_count.h"
#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "catacombs/room_art.h"
#include "catacombs/water_pass.h"
#include "engine/gfx/canvas.h"
#include "engine/audio/audio.h"
#include "engine/audio/backends.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "hud/hud.h"

using namespace zint;

namespace {

struct Rooms {
  audio::SilentBackend silent;
  std::unique_ptr<SceneTree> tree;
  Game* game = nullptr;

  explicit Rooms(int room, Vec2 view = {240, 520}) {
    log::set_min_level(log::Level::Error);
    env::set_override("ZINT_STAGE", "catacombs");
    env::set_override("ZINT_ROOM", std::to_string(room));
    silent.start(audio::main_mixer());
    tree = std::make_unique<SceneTree>();
    tree->set_view_size(view);
    game = tree->root().add_child(std::make_unique<Game>(11));
    game->hud->autostart = false;
    game->start_run();
    game->begin_run();
    game->p.hp = 1e12;
    game->xp = -1'000'000'000;  // no level-up opens while measuring
  }
  ~Rooms() {
    silent.stop();
    env::clear_overrides();
  }
  double step(bool measuring = false) {
    bench::measuring = measuring;
    const auto t0 = std::chrono::steady_clock::now();
    tree->frame(1.0 / 60.0, {});
    const auto t1 = std::chrono::steady_clock::now();
    bench::measuring = false;
    silent.advance(1.0 / 60.0);
    return std::chrono::duration<double>(t1 - t0).count();
  }
};

// Forty foes of the four fighting kinds in room 1, awake and unkillable,
// around a hero below the crowd (within every kind's sight); with `water`,
// rooms 1, 2 and 3 hold pools and room 2 lies just below, still in view.
void crowd(Rooms& r, bool water) {
  Game& g = *r.game;
  Catacombs& c = *g.cat;
  Json data = c.data.json;
  Json foes = Json::array();
  const char* kinds[] = {"imp", "moth", "shade", "urn"};
  for (int i = 0; i < 40; ++i) foes.push_back({kinds[i % 4], 48 + (i % 8) * 22, 100 + (i / 8) * 40, 1});
  data["LAYOUTS"]["1"] = {{"foes", foes}};
  if (water) {
    data["ROOMS"] = {1, 2, 3};
    data["LAYOUTS"]["1"]["water"] = {{1, 9, 2, 12}, {5, 4, 6, 6}};
    data["LAYOUTS"]["2"] = {{"water", {{1, 2, 6, 5}}}};
    data["LAYOUTS"]["3"] = {{"water", {{2, 6, 5, 12}}}, {"pit", {{1, 2, 2, 2}}}};
  }
  g.enemies.clear();
  c.use_data(CatacombData::from_json(data, "bench"));
  c.start(1);
  g.p.pos = c.origin + Vec2{128, 300} - Catacombs::FEET;
  for (const auto& e : g.enemies) {
    e->hp = 1e12;
    e->cs.awake = 0;
  }
  for (int i = 0; i < 1200; ++i) r.step();  // settle: lists reach their working sizes
  if (water) c.prev = RoomAt{3, &c.layout(3), c.origin + Vec2{0, c.height_of(*c.L)}};
}

void BM_RoomsPlayUpdate(benchmark::State& state) {
  Rooms r(1);
  Game& g = *r.game;
  Catacombs& c = *g.cat;
  crowd(r, false);
  long long allocs = 0, frames = 0;
  double bolts = 0;
  for (auto _ : state) {
    g.p.inv = 1e9;  // hits land and are spent, the hero stays
    const long long before = bench::allocs.load();
    const double seconds = r.step(true);
    allocs += bench::allocs.load() - before;
    state.SetIterationTime(seconds);
    bolts += static_cast<double>(c.foes.bolts.size());
    ++frames;
  }
  if (g.state != Game::State::PLAY) state.SkipWithError("the run left PLAY");
  int awake = 0;
  for (const auto& e : g.enemies) awake += e->custom && !e->cs.asleep() ? 1 : 0;
  state.counters["budget_us"] = 500.0;
  state.counters["awake_foes"] = awake;
  state.counters["shots_in_air"] = frames ? bolts / frames : 0.0;
  state.counters["allocs_per_update"] = frames ? static_cast<double>(allocs) / frames : 0.0;
}

// Across room 13 (16 rows, two water channels to walk round): from the
// bottom-left corner to the top-right.
void BM_RoomsNextStep(benchmark::State& state) {
  Rooms r(13);
  Catacombs& c = *r.game->cat;
  benchmark::DoNotOptimize(c.next_step({40, 460}, {210, 80}));  // the path grid, built once
  for (auto _ : state) benchmark::DoNotOptimize(c.next_step({40, 460}, {210, 80}));
  state.counters["rows"] = c.L->rows;
}

// The crowd beside water in three visible rooms, and a 270 x 585 view to draw it into.
struct DrawnRooms : Rooms {
  Image view{270, 585};
  Canvas canvas{view};
  DrawnRooms() : Rooms(1, {270, 585}) { crowd(*this, true); }
};

void BM_RoomsDrawFrame(benchmark::State& state) {
  DrawnRooms r;
  Game& g = *r.game;
  Catacombs& c = *g.cat;
  Image& view = r.view;
  Canvas& canvas = r.canvas;
  r.tree->draw(canvas);  // first draw bakes the rooms and makes the recolours
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    view.fill(0xFF000000u);
    const long long before = bench::allocs.load();
    bench::measuring = true;
    r.tree->draw(canvas);
    bench::measuring = false;
    allocs += bench::allocs.load() - before;
    ++frames;
    benchmark::DoNotOptimize(view.data());
  }
  int lit = 0;
  for (const auto& e : g.enemies) lit += e->custom && !e->dead ? 1 : 0;
  state.counters["budget_ms"] = 1.5;
  state.counters["visible_rooms"] = static_cast<double>(c.visible_rooms().size());
  state.counters["foes"] = lit;
  state.counters["shots"] = static_cast<double>(c.foes.bolts.size());
  state.counters["allocs"] = frames ? static_cast<double>(allocs) / frames : 0;
  state.counters["baked_MB"] = static_cast<double>(g.cat_view->baked_bytes()) / (1024.0 * 1024.0);
}

void BM_RoomsWaterPass(benchmark::State& state) {
  DrawnRooms r;
  Game& g = *r.game;
  Catacombs& c = *g.cat;
  Image& view = r.view;
  Canvas& canvas = r.canvas;
  const Texture* water = g.cat_view->tex("water");
  if (!water) {
    state.SkipWithError("no water picture");
    return;
  }
  double t = 0;
  for (auto _ : state) {
    for (const VisibleRoom& v : c.visible_rooms())
      WaterPass::draw(canvas, g.cat_view->baked(v.at.room).wmask.image(), v.at.origin - g.cam, water->image(), g.cam, t);
    t += 1.0 / 60;
    benchmark::DoNotOptimize(view.data());
  }
  state.counters["visible_rooms"] = static_cast<double>(c.visible_rooms().size());
}

void BM_RoomsBakeOne(benchmark::State& state) {
  DrawnRooms r;
  Catacombs& c = *r.game->cat;
  CatacombsView& view = *r.game->cat_view;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const BakedRoom b = bake_room(c.data, c.layout(3), c.grid(3), c.theme_of(3), view.art());
    bytes = b.bytes();
    benchmark::DoNotOptimize(b.base.image().data());
  }
  state.counters["room_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["cache_max_MB"] =
      static_cast<double>(bytes * CatacombsView::KEEP_BAKED) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_RoomsDrawFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsWaterPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsBakeOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomsPlayUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomsNextStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

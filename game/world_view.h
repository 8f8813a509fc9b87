#pragma once
// The run's world, under the darkness: the crypt floor and its details, the
// boss arena, props and candles, weapon effects on the ground, pickups, every
// actor sorted by depth, the effects in the air, boss loot and particles. It
// draws what the game's fields hold and keeps no state but the camera.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/texture.h"
#include "engine/scene/node.h"

namespace zint {

class Game;
class Texture;
class WorldView;
namespace boss_pen {
struct BossPen;
class Dots;
struct Ink;
}  // namespace boss_pen

// A depth-sorted drawing entry of the rooms stage: drawn among the actors in
// the order of `pos`.y, by its own callback.
struct SortItem {
  Vec2 pos;
  std::function<void(WorldView&)> draw;
};

class WorldView : public Node {
 public:
  static constexpr std::array<std::string_view, 4> ZED = {"1111", "0010", "0100", "1111"};
  static constexpr std::array<std::string_view, 5> PAW = {"#.#.#", ".....", ".###.", "#####", ".###."};

  explicit WorldView(Game& game);
  Game& game;

  // On a rooms stage the rooms parts (renderer, foes, boss, shrine, in that
  // order) hand their sort items in through these, once a frame.
  std::vector<std::function<void(std::vector<SortItem>&)>> sort_sources;

  void draw(Canvas& canvas) override;
  // Points the drawing at `canvas` and the game's camera without drawing a
  // frame, for drawing single items (tools, tests).
  void bind(Canvas& canvas);

  // While drawing: the target and the camera, for the callbacks drawn onto the view.
  Canvas& canvas() { return *_c; }
  Vec2 cam() const { return _cam; }

  // What the last drawing did, for tests and benchmarks.
  struct Stats {
    int actors = 0;  // actors sorted and drawn (after culling)
    int culled = 0;  // records skipped as out of view
  };
  const Stats& stats() const { return _stats; }

 private:
  struct Actor {
    double y;
    std::uint32_t kind;  // HERO, FOE or ITEM
    std::uint32_t index;
    std::uint32_t seq = 0;
  };
  struct Puddle {
    int gx, gy;
  };
  // What a floor cell shows, from its hashes: worked out when the cell first
  // comes into view and kept in a slot of its own (the hashes were a tenth of
  // a heavy frame when drawn afresh each frame).
  struct Detail {
    int gx = 0, gy = 0;
    bool known = false;
    std::uint8_t kind = 0;   // DETAIL_* in world_view.cpp
    std::uint8_t pick = 0;   // which picture of its kind
    std::uint8_t shade = 0;  // 0 none, 1 darker, 2 lighter
    double k = 0;            // a puddle's own hash: its picture and glint
  };
  static constexpr int DETAIL_COLS = 64, DETAIL_ROWS = 128;  // slots by cell, a view and its margin
  const Detail& detail(int gx, int gy);

  // The floor with its cells' shades and details, baked by world-aligned
  // chunks of FLOOR_CHUNK px and kept in a slot by chunk (as many slots as
  // chunks a view can show at once), made again when the stage's tint or
  // floor picture changes.
  static constexpr int FLOOR_CHUNK = 128;
  struct FloorChunk {
    int cx = 0, cy = 0;
    bool known = false;
    Color tint;
    const Texture* tile = nullptr;
    Texture tex;
  };
  std::vector<FloorChunk> _chunks;
  int _chunk_cols = 0, _chunk_rows = 0;

  bool in_view(Vec2 world, double margin) const;
  Vec2 screen(Vec2 world) const;
  void sprite(const Texture& t, Vec2 centre, const TextureOptions& o = {});
  void shadow(Vec2 at, int width);
  void rect(int x, int y, int w, int h, Color c);
  void rect(int x, int y, int w, int h, const boss_pen::Ink& ink);
  void dot(int x, int y, Color c);
  void disc(Vec2 centre, double r, Color c);
  void ring(Vec2 centre, double r, Color c);
  void flame(int x, int y, double ph);
  void candle(int x, int y, double ph);
  void cold_candle(int x, int y);
  void candle_stem(int x, int y, Color light, Color mid, Color shade);
  void plus(int x, int y, int arm, Color c);
  void turned(const Texture& t, Vec2 at, double angle, Vec2 top_left);

  void draw_floor();
  void draw_details();
  bool floor_cells(int& x0, int& y0, int& x1, int& y1) const;  // the cells the view draws, or false
  void detail_cell(Canvas& c, const Detail& d, Vec2 at);
  void draw_puddles();  // those in _puddles
  bool draw_floor_chunks();  // false where the chunks would not give the same pixels
  const Texture& floor_chunk(int cx, int cy);
  void draw_arena();
  void draw_props();
  void draw_ground_effects();
  void draw_pickups();
  void draw_actors();
  void draw_hero();
  void draw_foe(std::size_t i);
  void draw_air_effects();

  // A foe's picture and its white flash copy, found by name once and kept:
  // a search of the texture store by name for every foe in every frame was
  // string compares the browser build pays dearly for.
  struct FoeLook {
    std::string name;
    const Texture* tex;
    const Texture* white;  // null when the foe has no flash copy
  };
  const FoeLook& foe_look(std::string_view name);

  Canvas* _c = nullptr;
  // Set by draw() for the frame, which is where every drawing helper below
  // runs: the pen that blends its many small fills (dots, shadows, candles,
  // paw prints) straight into the image, the bytes the canvas's fill gives
  // without its per-call rounding and clipping.
  const boss_pen::BossPen* _pen = nullptr;
  const boss_pen::Dots* _dots = nullptr;
  Vec2 _cam;
  double _vw = 0, _vh = 0;
  Stats _stats;
  std::vector<Actor> _actors;
  std::vector<SortItem> _items;
  std::vector<Puddle> _puddles;
  std::vector<Detail> _details;  // DETAIL_COLS x DETAIL_ROWS, made on first use
  std::vector<FoeLook> _foe_looks;  // one per foe picture met so far
  std::size_t _last_look = 0;       // foes of a kind often follow each other
};

}  // namespace zint

#pragma once
// The rooms renderer. It draws the catacomb in four places among the game's
// layers, bottom to top:
//   1. itself: the mist, the room floors (baked "base"), the hall floors;
//   2. its child layer "water": the water pass inside each room's water mask;
//   3. its child layer "top": the baked walls, glints, the closing shutter,
//      the edge shade, the gates with their light and plates, the floor
//      telegraphs (the foes', then the room boss's and the shrine's), the
//      shrine's flowers and the room's hint;
//   (the world view: the actors, with this renderer's sort items)
//   4. the over layer that `make_over()` returns: the room boss's puffs,
//      the shrine garden's wash, the hall arches.
// The glow layer draws `draw_glow_layer` (brazier and candle glows, foe and
// shot lights, the shrine's and the boss's, fireflies) and the top layer
// `draw_top_layer` (the boss's bar and the minimap).
//
// The room boss and the shrine join through `RoomDrawing`: set `boss_drawing`
// and `angel_drawing`, and each hook below is called at its place, the boss
// before the shrine where both draw, every frame of a rooms stage.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catacombs/room_bake.h"
#include "engine/core/color.h"
#include "engine/scene/node.h"

namespace zint {

class BitmapFont;
class Catacombs;
class Game;
class GlowView;
class RoomArt;
class WorldView;
struct Enemy;
struct SortItem;
struct VisibleRoom;

// What the room boss and the shrine add to the rooms' drawing. All drawing
// is on whole pixels relative to the game's camera; every hook may draw nothing.
class RoomDrawing {
 public:
  virtual ~RoomDrawing() = default;
  // Depth-sorted items among the actors (after the pieces and the foes' own).
  virtual void sort_items(std::vector<SortItem>& /*out*/) {}
  // A boss body or minion record of the world's actors.
  virtual void draw_body(WorldView& /*view*/, const Enemy& /*e*/) {}
  // On the floor, under the actors: after the foes' telegraphs, before the flowers.
  virtual void draw_floor(Canvas& /*canvas*/) {}
  // Above the actors, before the garden wash and the hall arches.
  virtual void draw_over(Canvas& /*canvas*/) {}
  // Additive lights: after the foes', before the fireflies.
  virtual void draw_glows(Canvas& /*canvas*/) {}
  // The top layer, before the minimap (the boss's bar).
  virtual void draw_top(Canvas& /*canvas*/) {}
  // Whether a boss bar shows now (the minimap gives way to it).
  virtual bool bar_showing() const { return false; }
};

// One of the renderer's drawing layers; it draws nothing while the renderer is hidden.
class CatacombsLayer : public Node {
 public:
  enum class Part : std::uint8_t { Water, Top, Over };
  CatacombsLayer(class CatacombsView& view, Part part);
  CatacombsView& view;
  const Part part;
  void draw(Canvas& canvas) override;
};

class CatacombsView : public Node {
 public:
  static constexpr std::array<int, 3> HALL_ARCHES = {-90, -58, -26};
  static constexpr int BRAZIER_FPS = 8;
  // The spirit teal of gates, minimap marks and the room bosses, defined here once.
  // The spirit teal of gates and minimap marks, and of the room bosses' drawing: defined here once.
  static constexpr Color SPIRIT{0x8f, 0xd3, 0xc7};
  static constexpr Color MIST{0x07, 0x05, 0x0b};
  // Rooms kept baked beyond the visible ones (least recently drawn goes first).
  static constexpr std::size_t KEEP_BAKED = 6;

  // `art` is the picture lookup the collision grid's sizes come from too;
  // a fresh package lookup when null.
  CatacombsView(Game& game, Catacombs& cat, std::shared_ptr<RoomArt> art = nullptr);
  ~CatacombsView() override;
  Game& game;
  Catacombs& cat;
  const BitmapFont* font = nullptr;  // lent by the HUD at start-up
  RoomDrawing* boss_drawing = nullptr;
  RoomDrawing* angel_drawing = nullptr;

  std::unique_ptr<Node> make_over();

  // The picture lookup (Part of the baking, and of the pieces).
  RoomArt& art() { return *_art; }
  const Texture* tex(std::string_view name, std::string_view theme = "1");
  // Room n's pictures, baked on first use.
  const BakedRoom& baked(int n);
  // Bytes the bake cache holds now.
  std::size_t baked_bytes() const;
  std::size_t baked_count() const { return _rooms.size(); }

  void process(double dt) override;
  void draw(Canvas& canvas) override;  // the base layer
  void draw_water(Canvas& canvas);
  void draw_top(Canvas& canvas);
  void draw_over(Canvas& canvas);
  void sort_items(std::vector<SortItem>& out);
  void draw_glow_layer(Canvas& canvas, GlowView& glow);
  void draw_top_layer(Canvas& canvas);
  void draw_minimap(Canvas& canvas);
  // A rooms body of the world's actors: a boss part to the boss, a foe to `Foes`.
  void draw_body(WorldView& view, const Enemy& e);

  // A brazier or candle glow.
  struct GlowSpec {
    Vec2 pos;  // world
    double r = 0.0;
    Color color;
  };
  const std::vector<GlowSpec>& glows();
  void draw_fireflies(Canvas& canvas);

  // The gate light of room n: what lies beyond it.
  Color gate_color(int n) const;
  // Whether room n's gate carries the next room's number.
  bool has_plate(int n) const;

 private:
  struct Look;  // a baked room with its theme and glow colour
  struct PieceDraw {
    Vec2 foot;  // world
    const RoomPiece* piece;
    const Look* look;
  };
  const Look& look(int n);
  bool drawing() const;
  Vec2 corner(const VisibleRoom& v) const;
  void draw_mist(Canvas& c);
  void draw_hall(Canvas& c, const VisibleRoom& v, const Look& lk);
  void draw_room_top(Canvas& c, const VisibleRoom& v, const Look& lk);
  void draw_gate(Canvas& c, const VisibleRoom& v, const Look& lk, double door);
  void draw_plate(Canvas& c, int n, Vec2 at, bool open);
  void draw_flowers(Canvas& c, const VisibleRoom& v);
  void draw_hint(Canvas& c, const VisibleRoom& v);
  void draw_arches(Canvas& c, Vec2 at);
  void draw_piece(Canvas& c, const PieceDraw& pd);
  void draw_gate_front(Canvas& c);

  std::shared_ptr<RoomArt> _art;
  std::vector<std::unique_ptr<Look>> _rooms;
  std::uint64_t _use = 0;
  int _revision = -1;
  std::vector<PieceDraw> _pieces;  // this frame's pieces, for the sort items' callbacks
  std::vector<GlowSpec> _glows;
};

}  // namespace zint

/*
 * Draws a rooms stage in passes, each walking the model's visible rooms: mist, baked floors and
 * halls first, then water, then gates and floor marks, with an over layer for washes and arches.
 * Standing pieces and the open gate do not belong to a fixed pass; they go out as sort items, so
 * that they interleave with bodies. The passes share one cache of baked rooms, filled on first use
 * by `look` and emptied when the model's data revision changes. Foes, and the boss and angel
 * drawings when set, are called from inside these passes, so their place in the order is decided
 * here.
 */
#include "catacombs/catacombs_view.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "catacombs/catacombs.h"
#include "catacombs/room_art.h"
#include "catacombs/water_pass.h"
#include "engine/core/banned.h"
#include "engine/core/trig.h"
#include "engine/gfx/bitmap_font.h"
#include "engine/gfx/canvas.h"
#include "game/game.h"
#include "game/glow_view.h"
#include "game/run_records.h"
#include "game/world_view.h"
#include "hud/hud.h"
#include "kit/palette.h"

namespace zint {

namespace {

double nearest(double x) { return std::round(x); }  // halves away from zero
Vec2 nearest(Vec2 v) { return {nearest(v.x), nearest(v.y)}; }
// NaN and both infinities give 0, so a bad fade value hides the drawing; std::clamp alone would
// let NaN through into an alpha.
double clamp01(double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; }
// x mod m in [0, m): the mist wraps on both sides.
double floor_mod(double x, double m) { return x - std::floor(x / m) * m; }

constexpr Color WATER_DIM{0x6f, 0xa8, 0xb8};
constexpr Color WATER_BRIGHT{0xd8, 0xf4, 0xee};
constexpr Color PLATE_OPEN{0x3f, 0x7d, 0x80};      // ECTO_D
constexpr Color PLATE_CLOSED{0x23, 0x1d, 0x2a};    // STONE_DEEP
constexpr Color ARCH_STONE{0x3a, 0x32, 0x46};
constexpr Color ARCH_LIT{0x7d, 0x73, 0x90};
constexpr Color ARCH_SLAT{0x23, 0x1d, 0x2a};
constexpr Color CANDLE_GLOW{0xf4, 0xb6, 0x3a};
constexpr Color MAP_WATER{0x4a, 0x8c, 0xc8};
constexpr Color MAP_BOX{0x7d, 0x73, 0x90};
constexpr Color MAP_HERO{0xfd, 0xe6, 0x8a};
constexpr int PLATE_SIZE = 9;
constexpr int HINT_SIZE = 9;

void rect(Canvas& c, double x, double y, double w, double h, Color col) { c.fill_rect(Rect{x, y, w, h}, col); }

}  // namespace

// What the cache keeps for one room: its baked pictures and the colours read from the data. Each
// Look sits behind its own unique_ptr, so its address holds while other entries are added or
// dropped; `PieceDraw` relies on that, as it keeps a bare pointer to one.
struct CatacombsView::Look {
  int n = 0;
  // The value of `_use` at the last lookup; the smallest stamp marks the entry to drop.
  std::uint64_t used = 0;
  std::string theme;
  Color glow;
  Color wash;  // the shrine garden's
  double wash_a = 0.0;
  BakedRoom baked;
};

// ---------------------------------------------------------------- layers

CatacombsLayer::CatacombsLayer(CatacombsView& v, Part p)
    : Node(p == Part::Water ? "water" : p == Part::Top ? "top" : "over"), view(v), part(p) {}

// Asks the view whether it is visible because the over layer is handed to the caller by
// `make_over` and not added as a child in the constructor, so hiding the view has to be honoured
// here.
void CatacombsLayer::draw(Canvas& canvas) {
  if (!view.visible()) return;
  switch (part) {
    case Part::Water: view.draw_water(canvas); break;
    case Part::Top: view.draw_top(canvas); break;
    case Part::Over: view.draw_over(canvas); break;
  }
}

// Without an art store the view makes its own; passing one lets several users share its textures.
// Only the water and top layers become children here, water added first.
CatacombsView::CatacombsView(Game& g, Catacombs& c, std::shared_ptr<RoomArt> art)
    : Node("CatacombsView"), game(g), cat(c), _art(art ? std::move(art) : std::make_shared<RoomArt>()) {
  add_child(std::make_unique<CatacombsLayer>(*this, CatacombsLayer::Part::Water));
  add_child(std::make_unique<CatacombsLayer>(*this, CatacombsLayer::Part::Top));
}

// Defaulted here and not in the class, because destroying the cached unique_ptrs needs the
// complete `Look`, which only this source file defines.
CatacombsView::~CatacombsView() = default;

std::unique_ptr<Node> CatacombsView::make_over() {
  return std::make_unique<CatacombsLayer>(*this, CatacombsLayer::Part::Over);
}

const Texture* CatacombsView::tex(std::string_view name, std::string_view theme) { return _art->tex(name, theme); }

// ---------------------------------------------------------------- the bake cache

const CatacombsView::Look& CatacombsView::look(int n) {
  // Baked pictures, themes and colours all derive from the replaced data, so the whole cache goes
  // at once. Every Look reference or pointer taken before that is dead afterwards.
  if (_revision != cat.revision) {
    _rooms.clear();
    _revision = cat.revision;
  }
  // Steps once per lookup, not once per frame, so no two lookups share a stamp and the order of
  // use is exact even within a frame.
  ++_use;
  for (auto& r : _rooms)
    if (r->n == n) {
      r->used = _use;
      return *r;
    }
  // Make room: the least recently drawn goes (the visible ones were drawn this frame).
  if (_rooms.size() >= KEEP_BAKED) {
    // Drops a single entry, which is enough because the cache grows by one per miss. Erasing moves
    // the unique_ptrs but not the Looks they own; only references to the dropped room become
    // invalid.
    auto old = std::min_element(_rooms.begin(), _rooms.end(), [](const auto& a, const auto& b) { return a->used < b->used; });
    _rooms.erase(old);
  }
  auto lk = std::make_unique<Look>();
  lk->n = n;
  lk->used = _use;
  lk->theme = cat.theme_of(n);
  const RoomLayout& L = cat.layout(n);
  lk->baked = bake_room(cat.data, L, cat.grid(n), lk->theme, *_art);
  // The braziers' glow: the floor's own, the garden's in a shrine room.
  const Json& j = cat.data.json;
  std::string glow;
  if (L.angel)
    glow = jr::str(jr::object(jr::object(jr::object(j, "ANGEL_STYLES"), "garden"), "theme"), "glow", "");
  else
    glow = jr::str(jr::object(jr::object(j, "FLOOR_THEME"), std::to_string(Catacombs::floor_of(n))), "glow", "");
  // An empty string in the data falls back to SPIRIT. `glows` later gives this colour to each
  // brazier of the room.
  lk->glow = glow.empty() ? SPIRIT : Color::hex(glow, SPIRIT);
  const Json& garden = jr::object(jr::object(j, "ANGEL_STYLES"), "garden");
  const std::string wash = jr::str(garden, "wash", "");
  lk->wash = wash.empty() ? kit::GOLD_LIGHT : Color::hex(wash, kit::GOLD_LIGHT);
  // The wash's strength at full garden light; `draw_over` multiplies it by `garden_light`, so 0.12
  // at half light tints by 0.06.
  lk->wash_a = jr::num(garden, "washA", 0.12);
  _rooms.push_back(std::move(lk));
  return *_rooms.back();
}

const BakedRoom& CatacombsView::baked(int n) { return look(n).baked; }

std::size_t CatacombsView::baked_bytes() const {
  std::size_t b = 0;
  for (const auto& r : _rooms) b += r->baked.bytes();
  return b;
}

// ---------------------------------------------------------------- shared

bool CatacombsView::drawing() const { return visible() && game.rooms() && cat.L != nullptr; }

// Rounds after subtracting the camera, so a room lands on whole pixels: an origin of 100 and a
// camera at 37.4 give 63. The base, water mask, top and over passes all start from this corner;
// rounding separately in one of them could shift it a pixel against the others.
Vec2 CatacombsView::corner(const VisibleRoom& v) const { return nearest(v.at.origin - game.cam); }

// The colour tells what lies beyond the gate, so it looks at the next room and not at n. The boss
// test comes first: a room with both a boss and an angel shows blood, not gold.
Color CatacombsView::gate_color(int n) const {
  const int after = cat.next_room_of(n);
  const RoomLayout& L = cat.layout(after);
  if (L.ante || !L.boss.empty()) return kit::BLOOD;
  if (L.angel) return kit::GOLD;
  return SPIRIT;
}

// A number is shown only between ordinary rooms: none on an ante room, none on the gate leading to
// one, and none on the last room, whose successor wraps round to the first.
bool CatacombsView::has_plate(int n) const {
  return !cat.layout(n).ante && !cat.layout(cat.next_room_of(n)).ante && !cat.is_last(n);
}

// Nothing to advance: the motion drawn here is worked out at draw time from the game clock and the
// model's own values.
void CatacombsView::process(double) {}

// ---------------------------------------------------------------- base layer

void CatacombsView::draw_mist(Canvas& c) {
  // Hashing the index gives each puff the same place and speed every frame, so nothing is stored.
  // The wrap runs over the view width plus 120, shifted by 60, so x stays between -60 and width +
  // 60. A puff reaches 22 pixels to either side, so its jump from one edge to the other happens
  // out of sight.
  const double vw = game.view_size.x, vh = game.view_size.y, clock = game.clock;
  c.fill_rect(Rect{0, 0, vw, vh}, MIST);
  const double W = cat.data.ROOM_W;
  for (int i = 0; i < 40; ++i) {
    const double wx = Game::hash2(i * 3.1, 1) * (W + 400) - 200 + clock * (4 + Game::hash2(i, 2) * 6);
    const double x = nearest(floor_mod(wx - game.cam.x, vw + 120) - 60);
    const double y = nearest(Game::hash2(i * 7.7, 3) * (vh + 600) - 300 + floor_mod(clock * 2 + i * 37, 40));
    // A faint flattened cloud: three stacked slabs, widest in the middle.
    const Color puff{0x2a, 0x23, 0x33, 14};
    rect(c, x - 22, y - 3, 44, 6, puff);
    rect(c, x - 15, y - 6, 30, 12, puff);
    rect(c, x - 8, y - 8, 16, 16, puff);
  }
}

void CatacombsView::draw(Canvas& c) {
  if (!drawing()) return;
  // Must come first: it fills the whole view and would cover the rooms.
  draw_mist(c);
  const auto& rooms = cat.visible_rooms();
  for (const VisibleRoom& v : rooms) {
    const Look& lk = look(v.at.room);
    c.texture(lk.baked.base, corner(v));
    // The hall above the next room leads on to a room further up, so it is left out. The `here`
    // test matters if next carries the current room's number, as when an order of one room wraps
    // to itself; without it the current room would lose its hall.
    const bool is_next = cat.next && v.at.room == cat.next->room && !v.here;
    if (cat.hall_after(*v.at.L) > 0 && !is_next) draw_hall(c, v, lk);
  }
}

void CatacombsView::draw_hall(Canvas& c, const VisibleRoom& v, const Look& lk) {
  const CatacombData& d = cat.data;
  const Vec2 o = corner(v);
  // The hall occupies negative y, from -hall up to the room's top edge at 0. It is 128 pixels wide
  // about the door, with one wall tile on each side and floor between.
  const double TS = d.TS, hall = cat.hall_after(*v.at.L), dx = d.DOOR.x;
  if (const Texture* floor = tex("floor", lk.theme)) {
    const double x0 = dx - 64 + TS, x1 = dx + 64 - TS;
    // Lined up with the room's own floor tiles below.
    c.tiled(*floor, Rect{o.x + x0, o.y - hall, x1 - x0, hall}, Vec2{x0, -hall});
  }
  if (const Texture* walls = tex("walls", lk.theme)) {
    // The result of `tile_of` is dereferenced unchecked, so the wall table has to keep its "l" and
    // "r" entries.
    const WallTile& l = *tile_of(WALL_T, "l");
    const WallTile& r = *tile_of(WALL_T, "r");
    const int ts = d.TS;
    // Steps in whole tiles from the far end, which fits only if the hall is a whole number of
    // tiles long. With 16-pixel tiles a hall of 40 would put the last tile at -8, reaching 8
    // pixels into the room.
    for (double y = -hall; y < 0; y += TS) {
      c.texture_region(*walls, IRect{l.c * ts, l.r * ts, ts, ts}, Vec2{o.x + dx - 64, o.y + y});
      c.texture_region(*walls, IRect{r.c * ts, r.r * ts, ts, ts}, Vec2{o.x + dx + 64 - TS, o.y + y});
    }
  }
  // The shadows belong to the floor and are drawn here; the arches come later in `draw_over` from
  // the same HALL_ARCHES offsets. The 14 is the pillar height, so the shadow begins where the
  // pillars end.
  for (int ay : HALL_ARCHES)
    rect(c, o.x + dx - 64 + TS, o.y + ay + 14, 128 - 2 * TS, BakedRoom::SHADOW_DROP, BakedRoom::SHADOW);
}

// ---------------------------------------------------------------- water layer

void CatacombsView::draw_water(Canvas& c) {
  if (!drawing()) return;
  // Every floor uses the water picture of theme "1", whatever the room's own theme.
  const Texture* water = tex("water", "1");
  if (!water) return;
  for (const VisibleRoom& v : cat.visible_rooms()) {
    const Look& lk = look(v.at.room);
    if (!lk.baked.water) continue;
    WaterPass::draw(c, lk.baked.wmask.image(), corner(v), water->image(), game.cam, game.clock);
  }
}

// ---------------------------------------------------------------- top layer

void CatacombsView::draw_top(Canvas& c) {
  if (!drawing()) return;
  // Points into the list returned by `visible_rooms`, so nothing may rebuild that list before the
  // last use below.
  const VisibleRoom* here = nullptr;
  for (const VisibleRoom& v : cat.visible_rooms()) {
    draw_room_top(c, v, look(v.at.room));
    if (v.here) here = &v;
  }
  // Floor marks wait until all rooms are drawn, since a later room's top picture could otherwise
  // cover them.
  cat.foes.draw_floor(c, boss_drawing);
  if (angel_drawing) angel_drawing->draw_floor(c);
  if (here && here->at.L->angel) draw_flowers(c, *here);
  if (here) draw_hint(c, *here);
}

void CatacombsView::draw_room_top(Canvas& c, const VisibleRoom& v, const Look& lk) {
  const CatacombData& d = cat.data;
  const Vec2 o = corner(v);
  const double clock = game.clock;
  c.texture(lk.baked.top, o);
  // A glint shows only near the crest of its sine, for a bit under a fifth of each cycle, and
  // turns bright above 0.95. The phase `ph` keeps neighbours from flashing together.
  for (const Glint& g : lk.baked.glints) {
    const double k = trig::sin(clock * 1.7 + g.ph * 3);
    if (k < 0.85) continue;
    const double x = o.x + g.pos.x, y = o.y + g.pos.y;
    const bool bright = k > 0.95;
    rect(c, x, y, 2, 1, bright ? WATER_BRIGHT : WATER_DIM);
    if (bright) rect(c, x + 2, y, 1, 1, WATER_DIM);
  }
  // The shutter: the bottom wall rising over the gate the hero came in by.
  const double k2 = nearest(d.TS * v.shut);
  const double H = cat.height_of(*v.at.L);
  if (k2 > 0)
    if (const Texture* walls = tex("walls", lk.theme)) {
      // Takes the lowest kk rows of the tile and sets them against the room's bottom edge, so the
      // picture stays in place and is uncovered upward. With 16-pixel tiles and `shut` at 0.5, the
      // tile's lower 8 rows fill the last 8 pixels of the room.
      const WallTile& i = *tile_of(WALL_T, "i");
      const int ts = d.TS, kk = static_cast<int>(k2);
      for (int col = 0; col < 2; ++col)
        c.texture_region(*walls, IRect{i.c * ts, i.r * ts + ts - kk, ts, kk},
                         Vec2{o.x + (d.gate_c() + col) * ts, o.y + H - kk});
    }
  // Edge shade: the room sinks into the mist below and at its sides.
  const double vw = game.view_size.x, W = d.ROOM_W;
  // Six bands of 4 pixels fade outward from the edge, with alpha falling from 0.5 to 0.1. They lie
  // outside the room, the bottom ones across the whole view.
  for (int b = 0; b < 6; ++b) {
    const Color col = MIST.alpha(0.5 - 0.08 * b);
    rect(c, 0, o.y + H + 4 * b, vw, 4, col);
    rect(c, o.x - 4 * (b + 1), o.y, 4, H, col);
    rect(c, o.x + W + 4 * b, o.y, 4, H, col);
  }
  if (!v.at.L->open_top) draw_gate(c, v, lk, v.door);
}

void CatacombsView::draw_gate(Canvas& c, const VisibleRoom& v, const Look& lk, double door) {
  const CatacombData& d = cat.data;
  const Vec2 o = corner(v);
  const Vec2 foot = o + d.DOOR;
  // Light spills down from the gate as it opens: ten strips of 5 pixels widening from 28 to 64,
  // each fainter than the one above. The picture itself stays closed until `door` reaches 1, the
  // same limit at which the model lets the hero through.
  if (door > 0) {
    const Color col = gate_color(v.at.room);
    for (int r = 0; r < 10; ++r) {
      const double w = 28 + 4 * r;
      rect(c, foot.x - w / 2, foot.y + 5 * r, w, 5, col.alpha(0.14 * door * (1 - r / 10.0)));
    }
  }
  if (const Texture* g = tex(door >= 1 ? "gate_open" : "gate_closed", lk.theme))
    c.texture(*g, Vec2{foot.x - std::floor(g->width() / 2.0), foot.y - g->height()});
  draw_plate(c, v.at.room, o, door >= 1);
}

void CatacombsView::draw_plate(Canvas& c, int n, Vec2 o, bool open) {
  if (!font || !has_plate(n)) return;
  char text[12];
  // No terminator is written, so the view below takes its length from `end.size`. That is the full
  // formatted length, not the part written; the two agree because the longest 32-bit int,
  // -2147483648, has 11 characters and just fits.
  const auto end = fmt::format_to_n(text, sizeof text - 1, "{}", cat.shown(cat.next_room_of(n)));
  const std::string_view s(text, end.size);
  const int tw = font->line_width(s, PLATE_SIZE);
  const int k = font->scale_for(PLATE_SIZE);
  const double w = tw + 8, h = font->line_height() * k + 2;
  const double x = nearest(o.x + cat.data.DOOR.x - w / 2), y = o.y + 17;
  rect(c, x, y, w, h, kit::DARK);
  rect(c, x + 1, y + 1, w - 2, h - 2, open ? PLATE_OPEN : PLATE_CLOSED);
  c.text(*font, s, Vec2{x + 4, y + 1 + font->baseline() * k}, PLATE_SIZE, open ? kit::ECTO_PALE : kit::DIM);
}

void CatacombsView::draw_flowers(Canvas& c, const VisibleRoom& v) {
  const CatacombData& d = cat.data;
  const Vec2 o = corner(v);
  const RoomGrid& g = cat.grid(v.at.room);
  const double H = cat.height_of(*v.at.L);
  // Fifteen tries whose places depend on the index and the room's size, not its number, so shrine
  // rooms of equal size share a pattern. A flower that falls on water or a pit is skipped, not
  // moved.
  for (int i = 0; i < 60; i += 4) {
    const double x = d.WALL_SIDE + 6 + std::floor(Game::hash2(i * 3.1, 1) * (d.ROOM_W - 2 * d.WALL_SIDE - 12));
    const double y = d.WALL_TOP + 10 + std::floor(Game::hash2(i * 7.7, 1) * (H - d.WALL_TOP - d.WALL_BOT - 20));
    // Off water (nearest cell) and pits (the cell it lies in), as walkers are.
    const auto wc = static_cast<std::int64_t>(nearest(x / d.TS)), wr = static_cast<std::int64_t>(nearest(y / d.TS));
    // Pit cells start on the grid lines while water cells are centred on them, hence floor here
    // and rounding above. With 16-pixel tiles, x = 28 lies in pit column 1 but water column 2.
    const auto pc = static_cast<std::int64_t>(std::floor(x / d.TS)), pr = static_cast<std::int64_t>(std::floor(y / d.TS));
    if (g.water.count(RoomGrid::cell_key(wc, wr)) || g.pit.count(RoomGrid::cell_key(pc, pr))) continue;
    const double fx = o.x + x, fy = o.y + y;
    const Color petal = i % 8 == 0 ? kit::WHITE : kit::CORAL;
    rect(c, fx, fy - 2, 1, 3, kit::LEAF);  // stem
    rect(c, fx - 1, fy - 4, 3, 1, petal);
    rect(c, fx, fy - 5, 1, 3, petal);
    rect(c, fx, fy - 4, 1, 1, kit::GOLD_LIGHT);
  }
}

void CatacombsView::draw_hint(Canvas& c, const VisibleRoom& v) {
  const HintStep* h = cat.hint();
  if (!h || !font || h->lines.empty()) return;
  // A shrine room shows no other hint than the checkpoint one, recognised by its exact first line,
  // so rewording that line in the data would hide it.
  if (v.at.L->angel && h->lines.front() != "CHECKPOINT") return;
  const double t = cat.t;
  // Fades in over 0.4 after a wait of 0.3, and out over 0.5 once `hint_done` is set; a negative
  // `hint_done` means still showing. With `hint_at` 2, a clock of 2.5 gives half strength; with
  // `hint_done` 6, so does 6.25.
  const double a = cat.hint_done < 0 ? clamp01((t - cat.hint_at - 0.3) / 0.4) : 1 - clamp01((t - cat.hint_done) / 0.5);
  if (a <= 0) return;
  const Vec2 o = corner(v);
  const int k = font->scale_for(HINT_SIZE);
  for (std::size_t i = 0; i < h->lines.size(); ++i) {
    const std::string_view line = h->lines[i];
    const double x = nearest(o.x + cat.data.DOOR.x - font->line_width(line, HINT_SIZE) / 2.0);
    const double y = nearest(o.y + h->y + 12.0 * i) + font->baseline() * k;
    c.text(*font, line, Vec2{x, y + 1}, HINT_SIZE, kit::DARK.alpha(a));
    c.text(*font, line, Vec2{x, y}, HINT_SIZE, (i == 0 ? kit::CREAM : kit::DIM).alpha(a));
  }
}

// ---------------------------------------------------------------- sort items

void CatacombsView::sort_items(std::vector<SortItem>& out) {
  // The callbacks below look up `_pieces` by index when they run, so the items of one call must be
  // drawn or dropped before the next call refills the list.
  _pieces.clear();
  if (!drawing()) return;
  for (const VisibleRoom& v : cat.visible_rooms()) {
    const Look& lk = look(v.at.room);
    for (const RoomPiece& pc : v.at.L->pieces) _pieces.push_back({v.at.origin + pc.at, &pc, &lk});
  }
  // Callbacks hold the renderer and an index: small enough to live in the item.
  for (std::size_t i = 0; i < _pieces.size(); ++i)
    out.push_back({_pieces[i].foot - Vec2{0, 14}, [this, i](WorldView& w) { draw_piece(w.canvas(), _pieces[i]); }});
  // `draw_top` has already drawn this gate beneath the bodies; once open it is drawn again as a
  // sorted item, so that it can cover whoever sorts behind it.
  if (cat.L && !cat.L->open_top && cat.door_open >= 1)
    out.push_back({cat.origin + Vec2{cat.data.DOOR.x, cat.data.WALL_TOP - 14},
                   [this](WorldView& w) { draw_gate_front(w.canvas()); }});
  cat.foes.sort_items(out);
  if (boss_drawing) boss_drawing->sort_items(out);
  if (angel_drawing) angel_drawing->sort_items(out);
}

void CatacombsView::draw_piece(Canvas& c, const PieceDraw& pd) {
  // The foot is the picture's bottom-left corner: the height is subtracted to find the top, but x
  // is used as it is.
  const Vec2 foot = nearest(pd.foot - game.cam);
  const std::string& name = pd.piece->name;
  if (name == "brazier") {
    const Texture* body = tex("brazier", pd.look->theme);
    const Texture* fire = tex("brazier_fire", pd.look->theme);
    if (!body || !fire || body->width() <= 0) return;
    // The fire strip holds frames as wide as the body picture, so the body only measures here. The
    // checks on both widths keep the division and the remainder below from dividing by zero.
    const int fw = body->width(), count = fire->width() / fw;
    if (count <= 0) return;
    // The foot's x offsets the frame, so braziers standing apart burn out of step: x = 100 adds 37
    // frames, which in a strip of 4 is one frame ahead.
    const int frame = static_cast<int>(
        (static_cast<long long>(std::floor(game.clock * BRAZIER_FPS)) + static_cast<long long>(nearest(pd.foot.x * 0.37))) %
        count);
    // The remainder keeps the sign of its left side in C++, so a brazier at negative x may give -3
    // of 4, which becomes frame 1.
    const int f = frame < 0 ? frame + count : frame;
    c.texture_region(*fire, IRect{f * fw, 0, fw, fire->height()}, Vec2{foot.x, foot.y - fire->height()});
    return;
  }
  const Texture* t = tex(name, name == "candle" ? "1" : std::string_view(pd.look->theme));
  if (t) c.texture(*t, Vec2{foot.x, foot.y - t->height()});
}

// Repeats the gate picture at the place `draw_gate` used, without the spilled light, then the
// plate, which the second picture could otherwise hide.
void CatacombsView::draw_gate_front(Canvas& c) {
  for (const VisibleRoom& v : cat.visible_rooms())
    if (v.here) {
      const Look& lk = look(v.at.room);
      const Vec2 o = corner(v);
      if (const Texture* g = tex("gate_open", lk.theme))
        c.texture(*g, Vec2{o.x + cat.data.DOOR.x - std::floor(g->width() / 2.0), o.y + cat.data.DOOR.y - g->height()});
      draw_plate(c, v.at.room, o, true);
    }
}

// ---------------------------------------------------------------- glows

const std::vector<CatacombsView::GlowSpec>& CatacombsView::glows() {
  // Positions are in world coordinates and measured from the piece's bottom-left foot;
  // `draw_glow_layer` takes off the camera. The returned list is reused, so it holds only until
  // the next call.
  _glows.clear();
  if (!drawing()) return _glows;
  for (const VisibleRoom& v : cat.visible_rooms()) {
    const Look& lk = look(v.at.room);
    for (const RoomPiece& pc : v.at.L->pieces) {
      if (pc.name == "brazier")
        _glows.push_back({v.at.origin + pc.at + Vec2{11, -32}, 30, lk.glow});
      else if (pc.name == "candle")
        _glows.push_back({v.at.origin + pc.at + Vec2{4, -15}, 14, CANDLE_GLOW});
    }
  }
  return _glows;
}

void CatacombsView::draw_fireflies(Canvas& c) {
  const double k = cat.garden_light;
  if (!(k > 0)) return;
  const double clock = game.clock;
  for (const VisibleRoom& v : cat.visible_rooms()) {
    // Fireflies appear in the current and next rooms, so a garden ahead is already alive as it
    // scrolls into view, while the one left behind goes dark.
    const bool want = v.here || (cat.next && v.at.room == cat.next->room && !v.here);
    if (!want || !v.at.L->angel) continue;
    const Vec2 o = corner(v);
    for (int i = 0; i < 16; ++i) {
      const double x = nearest(48 + Game::hash2(i, 1) * 160 + trig::sin(clock * 0.6 + 1.7 * i) * 18);
      const double y = nearest(40 + Game::hash2(i + 4, 1) * 380 + trig::cos(clock * 0.5 + i) * 14);
      // Maps the sine to 0..1 and scales it by the garden light, so each fly blinks on its own
      // phase and all of them fade together.
      const double on = (0.5 + 0.5 * trig::sin(clock * 2.5 + 3 * i)) * k;
      if (on <= 0.01) continue;
      const Color glow{0xc8, 0xf0, 0x6a};
      rect(c, o.x + x - 1, o.y + y - 1, 3, 3, glow.alpha(0.25 * on));
      rect(c, o.x + x, o.y + y, 1, 1, kit::GOLD_LIGHT.alpha(on));
    }
  }
}

void CatacombsView::draw_glow_layer(Canvas& c, GlowView& gv) {
  if (!drawing()) return;
  for (const GlowSpec& g : glows()) gv.glow(c, g.pos - game.cam, g.r, g.color.alpha(0.22));
  cat.foes.draw_glows(c);
  if (angel_drawing) angel_drawing->draw_glows(c);
  if (boss_drawing) boss_drawing->draw_glows(c);
  draw_fireflies(c);
}

// ---------------------------------------------------------------- over layer

void CatacombsView::draw_over(Canvas& c) {
  if (!drawing()) return;
  if (boss_drawing) boss_drawing->draw_over(c);
  if (angel_drawing) angel_drawing->draw_over(c);
  for (const VisibleRoom& v : cat.visible_rooms()) {
    const Vec2 o = corner(v);
    if (v.at.L->angel && cat.garden_light > 0) {
      const Look& lk = look(v.at.room);
      rect(c, o.x, o.y, cat.data.ROOM_W, cat.height_of(*v.at.L), lk.wash.alpha(clamp01(lk.wash_a * cat.garden_light)));
    }
    // The same test as in `draw`: arches may stand only where the hall beneath them was drawn, so
    // the two conditions have to change together.
    const bool is_next = cat.next && v.at.room == cat.next->room && !v.here;
    if (cat.hall_after(*v.at.L) > 0 && !is_next)
      for (int ay : HALL_ARCHES) draw_arches(c, Vec2{o.x + cat.data.DOOR.x, o.y + ay});
  }
}

// One stone arch across the hall, centred on `at` (its top edge).
void CatacombsView::draw_arches(Canvas& c, Vec2 at) {
  // The arch is 136 pixels wide: pillars of 16 at either end and a beam of 104 between. The hall
  // is 128, so each pillar stands 4 pixels beyond its outer edge.
  const double x0 = at.x - 68, y = at.y;
  // Beam between the pillars, with slats and a lit top edge.
  rect(c, x0 + 16, y + 2, 104, 8, kit::DARK);
  rect(c, x0 + 16, y + 3, 104, 6, ARCH_STONE);
  rect(c, x0 + 16, y + 3, 104, 1, ARCH_LIT);
  for (double sx = x0 + 22; sx < x0 + 120; sx += 7) rect(c, sx, y + 4, 1, 5, ARCH_SLAT);
  // Pillars at both ends.
  for (double px : {x0, x0 + 120}) {
    rect(c, px, y, 16, 14, kit::DARK);
    rect(c, px + 1, y + 1, 14, 12, ARCH_STONE);
    rect(c, px + 1, y + 1, 14, 1, ARCH_LIT);
    rect(c, px + 1, y + 1, 1, 12, ARCH_LIT.alpha(0.5));
  }
  // The keystone.
  rect(c, at.x - 6, y, 12, 12, kit::DARK);
  rect(c, at.x - 5, y + 1, 10, 10, ARCH_STONE);
  rect(c, at.x - 5, y + 1, 10, 1, ARCH_LIT);
}

// ---------------------------------------------------------------- top of the view

void CatacombsView::draw_top_layer(Canvas& c) {
  if (!drawing()) return;
  using State = Game::State;
  const State st = game.state;
  if (st != State::PLAY && st != State::LEVEL && st != State::PAUSE) return;
  if (boss_drawing) boss_drawing->draw_top(c);
  if (angel_drawing) angel_drawing->draw_top(c);
  // The map gives way to the boss bar and to a HUD swap in progress; with no HUD at all it is
  // still drawn.
  const bool bar = boss_drawing && boss_drawing->bar_showing();
  if (!bar && (!game.hud || game.hud->_swap <= 0)) draw_minimap(c);
}

void CatacombsView::draw_minimap(Canvas& c) {
  if (!cat.L) return;
  const CatacombData& d = cat.data;
  const RoomLayout& L = *cat.L;
  constexpr double k = 0.12;
  const double H = cat.height_of(L);
  const double mw = nearest(d.ROOM_W * k), mh = nearest(H * k);
  const double mx = game.view_size.x - mw - 6;
  const double my = (game.hud ? game.hud->under_xp() : 0.0) + 8;
  rect(c, mx - 1, my - 1, mw + 2, mh + 2, kit::STONE_EDGE.alpha(0.8));
  rect(c, mx, my, mw, mh, kit::DARK.alpha(0.75));
  // Takes room coordinates and scales them to the map, keeping every mark at least one pixel: a
  // box 4 pixels wide scales to 0.48, rounds to 0 and is still drawn 1 wide.
  auto cell = [&](double lx, double ly, double w, double h, Color col) {
    rect(c, mx + nearest(lx * k), my + nearest(ly * k), std::max(1.0, nearest(w * k)), std::max(1.0, nearest(h * k)),
         col);
  };
  const double TS = d.TS;
  const RoomGrid& g = cat.grid(cat.room);
  for (int r = 0; r < L.rows; ++r)
    for (int col = 0; col < d.COLS; ++col) {
      // Shifted back by half a tile because water cells are centred on the grid lines; pits on the
      // next line are not.
      if (g.water.count(RoomGrid::cell_key(col, r))) cell(col * TS - TS / 2, r * TS - TS / 2, TS, TS, MAP_WATER);
      if (g.pit.count(RoomGrid::cell_key(col, r))) cell(col * TS, r * TS, TS, TS, kit::DARK);
    }
  for (const RoomGrid::Box& b : g.boxes) cell(b.box.x, b.box.y, b.box.w, b.box.h, MAP_BOX);
  // The view's outline, clipped to the map, faint under the marks.
  const Vec2 cl = game.cam - cat.origin;
  const double x0 = std::max(0.0, nearest(cl.x * k)), y0 = std::max(0.0, nearest(cl.y * k));
  const double x1 = std::min(mw, nearest((cl.x + game.view_size.x) * k));
  const double y1 = std::min(mh, nearest((cl.y + game.view_size.y) * k));
  // The side lines are two pixels shorter than the outline, so it is drawn only when more than 2
  // pixels remain each way and their height stays positive.
  if (x1 - x0 > 2 && y1 - y0 > 2) {
    const Color line = kit::BONE.alpha(0.25);
    rect(c, mx + x0, my + y0, x1 - x0, 1, line);
    rect(c, mx + x0, my + y1 - 1, x1 - x0, 1, line);
    rect(c, mx + x0, my + y0 + 1, 1, y1 - y0 - 2, line);
    rect(c, mx + x1 - 1, my + y0 + 1, 1, y1 - y0 - 2, line);
  }
  if (!L.open_top) {
    const RoomLayout& after = cat.layout(cat.next_room_of(cat.room));
    // Only boss and ante rooms are told apart here; a shrine ahead gets SPIRIT, where `gate_color`
    // gives gold.
    const Color lit = after.ante || !after.boss.empty() ? kit::BLOOD : SPIRIT;
    rect(c, mx + nearest(d.DOOR.x * k) - 1, my, 3, 1, cat.door_open >= 1 ? lit : kit::STONE_DEEP);
  }
  for (const auto& e : game.enemies) {
    // Foes of other visible rooms are left out, as their positions would fall outside this room's
    // map.
    if (!e->custom || e->dead || e->cs.room != cat.room) continue;
    const Vec2 lp = e->cs.f - cat.origin;
    const bool plain = e->cs.kind == RoomKind::Rat || e->cs.kind == RoomKind::Ghost;
    rect(c, mx + nearest(lp.x * k), my + nearest(lp.y * k), 1, 1, plain ? kit::DIM : kit::BLOOD);
  }
  // Marks the feet rather than the body's centre, matching the foot points used for foes, and
  // comes last so that no other mark hides the hero.
  const Vec2 hp = game.p.pos + Catacombs::FEET - cat.origin;
  rect(c, mx + nearest(hp.x * k) - 1, my + nearest(hp.y * k) - 1, 2, 2, MAP_HERO);
}

// ---------------------------------------------------------------- bodies

void CatacombsView::draw_body(WorldView& view, const Enemy& e) {
  if (!drawing()) return;
  // Boss and minion bodies never fall through to the room foes' drawing: without a boss drawing
  // they are simply not drawn.
  if (e.cs.boss || e.cs.minion) {
    if (boss_drawing) boss_drawing->draw_body(view, e);
    return;
  }
  cat.foes.draw(view, e);
}

}  // namespace zint

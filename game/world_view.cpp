/*
 * Draws the world as the camera sees it, from the floor up to the effects in the air. draw first
 * copies the camera and view size and sets up the pen and dots; the shape helpers need these, so
 * they work only during a draw. World positions are turned into whole screen pixels, and much of
 * what lies out of view is skipped and counted. The floor comes from baked pictures when the view
 * allows it and is otherwise drawn cell by cell. Foes, hero and room items are gathered into one
 * list and sorted by depth before drawing. Floor cells, baked floor and foe pictures are cached on
 * first use.
 */
#include "game/world_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "catacombs/catacombs_view.h"
#include "engine/core/banned.h"
#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/trig.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/texture.h"
#include "game/bosses/boss_pen.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "game/pixel_art.h"

namespace zint {

namespace {

constexpr double PI = 3.14159265358979323846;
// What an actor's index refers to: the list of foes or the list of items. The hero needs no index.
constexpr std::uint32_t HERO = 0, FOE = 1, ITEM = 2;
constexpr double FOE_MARGIN = 64;    // past the view a big foe may still show
constexpr double SMALL_MARGIN = 24;  // pickups and effects

// A hit flash: the white copy drawn in bone (#e6dac0, the foes' death colour).
constexpr Color FLASH_TINT{0xe6, 0xda, 0xc0};

// Floats in code, bytes on the canvas.
Color rgbf(double r, double g, double b, double a = 1.0) {
  // Clamped before scaling, so a value outside 0 to 1 cannot wrap round in the byte. 0.435 gives
  // 110.9 and is stored as 111.
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return Color{byte(r), byte(g), byte(b), byte(a)};
}

// A double is a power of two when its 52 fraction bits are all zero: 2.0 passes, 1.6 does not. The
// lower bound also turns away zero, negative values and NaN, since comparisons with NaN are false.
bool power_of_two(double m) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &m, sizeof bits);
  return m >= 0x1p-16 && m <= 0x1p16 && (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
}

// Non-negative remainder. Over a power-of-two period the floor form gives
// fmod's very bytes (v / m, its floor and their product are exact, and so is
// the difference, or it rounds as fmod's r + m does), for far less than the
// browser libc's bit-by-bit fmod; every gem's twinkle pays it. (A v so small
// that v / m underflows to zero leaves r = v, mended below as fmod's is.)
double wrap(double v, double m) {
  // 5.25 over a period of 2 has a floor of 2 and leaves 1.25. A period such as 1.6, or a v of 2^52
  // and more, goes through fmod.
  const double r = power_of_two(m) && std::fabs(v) < 0x1p52 ? v - std::floor(v / m) * m : std::fmod(v, m);
  // fmod keeps the sign of v, so -0.25 over 1 is lifted to 0.75.
  return r < 0 ? r + m : r;
}
// The % of C++ gives -1 for -1 % 4; adding m and taking the rest again gives 3. m must be above
// zero.
int wrap_int(int v, int m) { return ((v % m) + m) % m; }

// Timers from tuning may be zero: a share of such a life counts as spent.
double share(double t, double life) { return life > 0 ? t / life : 1.0; }

// Converting a double outside the range of int is undefined in C++, so the value is clamped first,
// and infinities and NaN become 0.
int to_int(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e7, 1e7)) : 0; }
int floor_int(double v) { return to_int(std::floor(v)); }
int round_int(double v) { return std::isfinite(v) ? round_px(std::clamp(v, -1e7, 1e7)) : 0; }

// How far a pickup's hop lifts it: an arc of `height` px over `time`. Most
// pickups lie still (hop 0, a sine of 0): no sine for those.
int hop_lift(double hop, double time, double height) {
  // Half a sine wave: with a time of 0.3 and a height of 5, a hop of 0.15 stands at the top, 5 px
  // up. The test for 0 also spares the division.
  return hop == 0 ? 0 : round_int(trig::sin(hop / time * PI) * height);
}

// Headings snapped to the eight directions the pixel sprites turn to.
double snap45(double a) { return std::round(a / (PI / 4)) * (PI / 4); }

const Color SHADOW{0, 0, 0, 90};
const Color WAX_LIGHT{0xf3, 0xe6, 0xc4}, WAX{0xdc, 0xca, 0xa0}, WAX_SHADE{0xa8, 0x92, 0x70};
const Color GREY_LIGHT{0x8a, 0x84, 0x90}, GREY{0x72, 0x6c, 0x7a}, GREY_SHADE{0x55, 0x50, 0x5e};
const Color OUTLINE{0x12, 0x0c, 0x16};
const Color WICK_DARK{0x2a, 0x20, 0x30};
const Color FLAME_PALE{0xff, 0xf6, 0xdd}, FLAME_GOLD{0xf4, 0xb6, 0x3a}, FLAME_DEEP{0xe0, 0x7a, 0x2e};
const Color SMOKE{0x9a, 0x94, 0xa0};
const Color GOLD_LIGHT{0xfd, 0xe6, 0x8a}, RED{0xd0, 0x50, 0x4a}, ASH{0x6b, 0x64, 0x70};
const Color SWIPE = rgbf(1.0, 0.965, 0.867);
const Color YARN_TRAIL{0xe0, 0x70, 0x8a};
const Color ICE{0xbf, 0xe8, 0xff};
const Color LASER{0xff, 0x3b, 0x3b}, LASER_CORE{0xff, 0xd6, 0xd6};
const Color GLINT{0xa8, 0xc0, 0xf0};
const Color CURB_DARK{0x12, 0x0c, 0x16}, CURB{0x4a, 0x40, 0x5a}, CURB_LIT{0x5d, 0x54, 0x68};
const Color POST_CAP{0x2e, 0x27, 0x38};
const Color ZED_COLOR{0xe8, 0xe0, 0xff};

// The sprite a foe's row names, without copying the name.
std::string_view foe_sprite(const Enemy& e) { return e.sprite.empty() ? e.type : e.sprite; }

}  // namespace

WorldView::WorldView(Game& g) : Node("WorldView"), game(g) {}

// ------------------------------------------------------------------ helpers

bool WorldView::in_view(Vec2 w, double margin) const {
  // The near edges belong to the view and the far ones do not: with a width of 320 and a margin of
  // 24, x may run from -24 to just under 344. A position that is NaN fails these tests and counts
  // as out of view.
  const double x = w.x - _cam.x, y = w.y - _cam.y;
  return x >= -margin && y >= -margin && x < _vw + margin && y < _vh + margin;
}

// The difference is rounded, not its two parts: a point at 10.4 under a camera at 0.6 lands on 10,
// where rounding each first would give 9.
Vec2 WorldView::screen(Vec2 w) const {
  return {static_cast<double>(round_int(w.x - _cam.x)), static_cast<double>(round_int(w.y - _cam.y))};
}

// c is the sprite's centre in the world. The corner is rounded after half the size is taken off,
// so odd and even sizes both start on a whole pixel.
void WorldView::sprite(const Texture& t, Vec2 c, const TextureOptions& o) {
  const double scale = o.scale;
  // Written as a negation so that a NaN scale is turned away together with zero and negative ones.
  if (t.empty() || !(scale > 0)) return;
  const double w = t.width() * scale, h = t.height() * scale;
  const double x = round_int(c.x - _cam.x - w / 2), y = round_int(c.y - _cam.y - h / 2);
  // A scaled sprite covers whole pixels: its size to the nearest pixel.
  const double dw = scale == 1.0 ? w : std::max(1, round_int(w)), dh = scale == 1.0 ? h : std::max(1, round_int(h));
  // Tested on the final pixel rectangle, so a sprite is dropped only when no pixel of it would
  // show.
  if (x >= _vw || y >= _vh || x + dw <= 0 || y + dh <= 0) {
    ++_stats.culled;
    return;
  }
  if (scale == 1.0)
    _c->texture(t, {x, y}, {.mirror = o.mirror, .modulate = o.modulate});
  else
    _c->texture_rect(t, Rect{x, y, dw, dh}, {.mirror = o.mirror, .modulate = o.modulate});
}

void WorldView::shadow(Vec2 at, int width) {
  if (width <= 0) return;
  const Vec2 s = screen(at);
  const int x = to_int(s.x) - width / 2, y = to_int(s.y);
  // The inset shortens the rows above and below, which makes a flat oval: a width of 14 has an
  // inset of 3 and rows of 8, 14 and 8 px.
  const int inset = std::max(1, round_int(width * 0.18));
  const boss_pen::Ink ink(SHADOW);
  rect(x, y, width, 1, ink);
  // At a width of 2 the inset of 1 on both sides leaves nothing, and the middle row stands alone.
  if (width > 2 * inset) {
    rect(x + inset, y - 1, width - 2 * inset, 1, ink);
    rect(x + inset, y + 1, width - 2 * inset, 1, ink);
  }
}

void WorldView::rect(int x, int y, int w, int h, Color c) { rect(x, y, w, h, boss_pen::Ink(c)); }

// One span per row, all with the same ink. A width or height worked out as zero needs no care for
// the height, as the loop then does not run.
void WorldView::rect(int x, int y, int w, int h, const boss_pen::Ink& ink) {
  for (int j = 0; j < h; ++j) _dots->span(x, y + j, w, ink);
}

void WorldView::dot(int x, int y, Color c) { _dots->put(x, y, boss_pen::Ink(c)); }

// PixelDraw's shapes at a whole radius, their rows blended by the frame's pen.
void WorldView::disc(Vec2 c, double r, Color col) { _pen->disc(c, r, col); }

void WorldView::ring(Vec2 c, double r, Color col) { _pen->ring(c, r, col); }

void WorldView::flame(int x, int y, double ph) {
  // The flame flips between two shapes about 1.6 times a second (10 / TAU). ph shifts the moment,
  // so neighbouring flames do not flip together.
  const bool on = trig::sin(game.clock * 10 + ph * 20) > 0;
  dot(x, y, FLAME_PALE);
  if (on) {
    dot(x, y - 1, FLAME_GOLD);
    dot(x, y - 2, FLAME_GOLD);
    dot(x - 1, y, FLAME_DEEP);
  } else {
    dot(x, y - 1, FLAME_GOLD);
    dot(x + 1, y - 2, FLAME_GOLD);
    dot(x + 1, y, FLAME_DEEP);
  }
}

// A wax candle standing on (x, y): five rows of wax, lit from the left, its
// wick on top and the flame above it.
void WorldView::candle(int x, int y, double ph) {
  candle_stem(x, y, WAX_LIGHT, WAX, WAX_SHADE);
  flame(x, y - 6, ph);
}

// A wick not yet lit: the same candle in grey wax, no flame.
void WorldView::cold_candle(int x, int y) { candle_stem(x, y, GREY_LIGHT, GREY, GREY_SHADE); }

void WorldView::candle_stem(int x, int y, Color light, Color mid, Color shade) {
  rect(x - 2, y - 4, 1, 5, OUTLINE);
  rect(x + 2, y - 4, 1, 5, OUTLINE);
  rect(x - 1, y - 5, 3, 1, OUTLINE);
  rect(x - 1, y - 4, 1, 5, light);
  rect(x, y - 4, 1, 5, mid);
  rect(x + 1, y - 4, 1, 5, shade);
  rect(x - 2, y + 1, 5, 1, SHADOW);
  // Drawn after the outline's top row, whose middle pixel it replaces.
  dot(x, y - 5, WICK_DARK);
}

// The upright is drawn as two pieces that leave out the centre. With a see-through colour the
// centre would otherwise be blended twice and show as a darker or brighter spot.
void WorldView::plus(int x, int y, int arm, Color c) {
  const boss_pen::Ink ink(c);
  rect(x - arm, y, 2 * arm + 1, 1, ink);
  rect(x, y - arm, 1, arm, ink);
  rect(x, y + 1, 1, arm, ink);
}

// A sprite in a frame at `at` turned by `angle`, its top-left at `top_left` of that frame.
void WorldView::turned(const Texture& t, Vec2 at, double angle, Vec2 top_left) {
  // Tested before the transform is pushed, so this way out leaves the canvas's transforms
  // balanced.
  if (t.empty() || !in_view(at, SMALL_MARGIN)) return;
  _c->push_transform();
  _c->translate(screen(at));
  _c->rotate(snap45(angle));
  _c->texture(t, top_left);
  _c->pop_transform();
}

// -------------------------------------------------------------------- drawing

void WorldView::bind(Canvas& canvas) {
  // The camera and view size are copied once, so everything drawn afterwards uses the same values.
  _c = &canvas;
  _cam = game.cam;
  _vw = game.view_size.x;
  _vh = game.view_size.y;
}

void WorldView::draw(Canvas& canvas) {
  bind(canvas);
  _stats = Stats{};
  if (!game.art) return;
  // The pen takes the canvas and the camera by way of the members, so bind must have run before
  // this line.
  const boss_pen::BossPen pen{*_c, _cam};
  const boss_pen::Dots dots(pen);
  // _pen and _dots point at locals of this call. The destructor clears them however the call ends,
  // and as unset is declared after both it runs before they are gone.
  struct Unset {
    WorldView& v;
    ~Unset() { v._pen = nullptr, v._dots = nullptr; }
  } unset{*this};
  _pen = &pen;
  _dots = &dots;
  // In the rooms no floor is drawn here at all. Elsewhere the baked floor is tried first, and the
  // cell by cell floor is drawn only when that reports false.
  if (!game.rooms() && !draw_floor_chunks()) {
    draw_floor();
    draw_details();
  }
  if (!game.arena.empty()) draw_arena();
  draw_props();
  draw_ground_effects();
  game.bosses->draw(BossFight::Layer::Ground, *_c, _cam, nullptr);
  draw_pickups();
  draw_actors();
  draw_air_effects();
  _c = nullptr;
}

// The stage's look tints its floor, its details and props and its puddles
// (white for the first crypt leaves every colour as it is).
void WorldView::draw_floor() {
  // The camera is the tile pattern's offset, so the pattern stays fixed to the world while the
  // rectangle stays fixed to the view.
  _c->tiled(game.art->floor_tile, Rect{0, 0, _vw, _vh}, _cam, {.modulate = game.stage.look.floor});
}

namespace {
constexpr std::uint8_t DETAIL_NONE = 0, DETAIL_SOIL = 1, DETAIL_CRACKS = 2, DETAIL_PUDDLE = 3, DETAIL_RUBBLE = 4;
}  // namespace

// A cell's look follows from its coordinates alone, so it can be forgotten and worked out again
// the same. The table has one slot per wrapped coordinate, and cells DETAIL_COLS apart share a
// slot; the reference is good until another cell claims it.
const WorldView::Detail& WorldView::detail(int gx, int gy) {
  if (_details.empty()) _details.resize(static_cast<std::size_t>(DETAIL_COLS) * DETAIL_ROWS);
  Detail& d = _details[static_cast<std::size_t>(wrap_int(gy, DETAIL_ROWS)) * DETAIL_COLS +
                       static_cast<std::size_t>(wrap_int(gx, DETAIL_COLS))];
  // The stored coordinates tell whether the slot holds this cell or one that shares the slot.
  if (d.known && d.gx == gx && d.gy == gy) return d;
  const double h = Game::hash2(1.37 * gx + 11, 0.91 * gy - 4);
  const double shade = Game::hash2(gx - 7.7, gy + 3.3);
  // The same hash chooses the kind by its range and the picture by its thousandths: h = 0.05 falls
  // among the cracks, and pick = 50 gives 50 % 4 = picture 2.
  const int pick = to_int(1000 * h);
  d = Detail{.gx = gx, .gy = gy, .known = true};
  d.shade = shade < 0.18 ? 1 : shade > 0.88 ? 2 : 0;
  if (h < 0.035) {
    d.kind = DETAIL_SOIL, d.pick = static_cast<std::uint8_t>(pick % 3);
  } else if (h < 0.11) {
    d.kind = DETAIL_CRACKS, d.pick = static_cast<std::uint8_t>(pick % 4);
  } else if (h < 0.135) {
    d.kind = DETAIL_PUDDLE;
    d.k = Game::hash2(gx + 0.5, gy - 0.5);
    // The second hash is split into thirds, 0.5 giving picture 1. The wrap brings a k of exactly 1
    // back to 0, within the table.
    d.pick = static_cast<std::uint8_t>(wrap_int(to_int(3 * d.k), 3));
  } else if (h < 0.17) {
    d.kind = DETAIL_RUBBLE, d.pick = static_cast<std::uint8_t>(pick % 3);
  }
  return d;
}

bool WorldView::floor_cells(int& x0, int& y0, int& x1, int& y1) const {
  // Far out or without a finite camera no cells are named: to_int would clamp the coordinates
  // there and the cells would no longer match the view.
  if (!std::isfinite(_cam.x) || !std::isfinite(_cam.y) || std::abs(_cam.x) > 1e8 || std::abs(_cam.y) > 1e8)
    return false;
  // One cell is added before the view and the ends are inclusive. For a camera at 40 and a width
  // of 320, cells 1 to 23 cover 16 to 384, which holds the view's 40 to 360.
  x0 = floor_int(_cam.x / 16) - 1, y0 = floor_int(_cam.y / 16) - 1;
  x1 = x0 + to_int(_vw / 16) + 2, y1 = y0 + to_int(_vh / 16) + 2;
  return true;
}

// One cell's shade and its detail picture at (x, y), the top-left of its
// inner 15 px; a puddle is left to the caller, drawn over every cell.
void WorldView::detail_cell(Canvas& c, const Detail& d, Vec2 at) {
  const PixelArt& art = *game.art;
  const TextureOptions floor{.modulate = game.stage.look.floor};
  const int ax = to_int(at.x), ay = to_int(at.y);
  if (d.shade == 1)
    c.fill_rect(Rect{double(ax), double(ay), 15, 15}, Color{0, 0, 0, 28});
  else if (d.shade == 2)
    c.fill_rect(Rect{double(ax), double(ay), 15, 15}, Color{0x8a, 0x7c, 0xa0, 14});
  // Rubble lies 3 and 5 px further in than the other details. draw_floor_chunks tests its size
  // with 4 and 6, which is this plus the cell's 1 px border; change them together.
  if (d.kind == DETAIL_SOIL)
    c.texture(art.soil[d.pick], at, floor);
  else if (d.kind == DETAIL_CRACKS)
    c.texture(art.cracks[d.pick], at, floor);
  else if (d.kind == DETAIL_RUBBLE)
    c.texture(art.rubble[d.pick], at + Vec2{3, 5}, floor);
}

void WorldView::draw_details() {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!floor_cells(x0, y0, x1, y1)) return;
  _puddles.clear();
  for (int gy = y0; gy <= y1; ++gy) {
    for (int gx = x0; gx <= x1; ++gx) {
      const Detail& d = detail(gx, gy);
      if (d.kind == DETAIL_NONE && d.shade == 0) continue;
      detail_cell(*_c, d, screen(Vec2{16.0 * gx + 1, 16.0 * gy + 1}));
      // Puddles are kept for last, since they may reach over cells that are drawn later in this
      // loop.
      if (d.kind == DETAIL_PUDDLE) _puddles.push_back({gx, gy});
    }
  }
  draw_puddles();
}

void WorldView::draw_puddles() {
  const PixelArt& art = *game.art;
  const StageLook& look = game.stage.look;
  for (const Puddle& p : _puddles) {
    const Detail& d = detail(p.gx, p.gy);
    const double k = d.k;
    const Texture& t = art.puddles[d.pick];
    const double w = t.width(), h = t.height();
    // The picture is centred on the cell, whose middle lies 8 px from its corner.
    const int x = round_int(16.0 * p.gx + 8 - _cam.x - w / 2),
              y = round_int(16.0 * p.gy + 8 - _cam.y - h / 2);
    _c->texture(t, Vec2{double(x), double(y)}, {.modulate = look.puddles.alpha(235 / 255.0)});
    // The glint travels w - 6 px, so a narrower puddle has no room for it.
    if (w < 7) continue;
    // One crossing takes 4 s, and the puddle's own k shifts its start so that puddles do not glint
    // in step.
    const double u = wrap(game.clock * 0.25 + 7 * k, 1.0);
    const int gx = x + 2 + round_int(u * (w - 6));
    const Color glint{static_cast<std::uint8_t>(GLINT.r * look.puddles.r / 255),
                      static_cast<std::uint8_t>(GLINT.g * look.puddles.g / 255),
                      static_cast<std::uint8_t>(GLINT.b * look.puddles.b / 255)};
    // The sine is 0 at both ends of the crossing, so the jump from the right edge back to the left
    // is not seen.
    rect(gx, y + to_int(h / 2) - 1, 2, 1, glint.alpha(0.6 * trig::sin(u * PI)));
  }
}

// The floor and its cells' shades and details never change where they lie,
// so they are baked into world-aligned pictures of FLOOR_CHUNK px, made as
// each first comes into view, and a frame is a copy of the few in view and
// its puddles (whose glints move). The same pixels as the floor tiled over
// the view and every cell drawn on it, so they are used only where those
// would land on whole pixels the same way: a whole-pixel camera, a canvas
// of the view's size drawn without a transform, an opaque floor, and
// details that reach no further than their own cell.
bool WorldView::draw_floor_chunks() {
  const PixelArt& art = *game.art;
  const Color tint = game.stage.look.floor;
  const Transform& xf = _c->transform();
  const bool plain = xf.is_translation() && xf.tx == 0 && xf.ty == 0 && _c->width() == _vw &&
                     _c->height() == _vh && _cam.x == std::floor(_cam.x) && _cam.y == std::floor(_cam.y);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // All reasons to refuse come before the first pixel is drawn, so on false the caller can draw
  // the floor the other way over an untouched view.
  if (!plain || !floor_cells(x0, y0, x1, y1) || !art.floor_tile.opaque() || tint.a != 255) return false;
  auto within_cell = [](const Texture& t, int dx, int dy) { return dx + t.width() <= 16 && dy + t.height() <= 16; };
  for (const Texture& t : art.soil)
    if (!within_cell(t, 1, 1)) return false;
  for (const Texture& t : art.cracks)
    if (!within_cell(t, 1, 1)) return false;
  for (const Texture& t : art.rubble)
    if (!within_cell(t, 4, 6)) return false;

  // One more than fit in the view, as it rarely starts on a chunk's edge: a view 2.5 chunks wide
  // can touch four, and ceil gives 3 + 1. With fewer, two chunks in view would share a slot and be
  // baked anew each frame.
  const int cols = to_int(std::ceil(_vw / FLOOR_CHUNK)) + 1, rows = to_int(std::ceil(_vh / FLOOR_CHUNK)) + 1;
  if (cols != _chunk_cols || rows != _chunk_rows) {
    // The slot of a chunk depends on the number of columns and rows, so a change of view size
    // drops all the pictures.
    _chunks.assign(static_cast<std::size_t>(cols) * rows, FloorChunk{});
    _chunk_cols = cols, _chunk_rows = rows;
  }
  const int cam_x = to_int(_cam.x), cam_y = to_int(_cam.y);
  // floor, not a plain cast: a camera at -1 lies in chunk -1, and a cast would say 0.
  const int cx0 = floor_int(_cam.x / FLOOR_CHUNK), cy0 = floor_int(_cam.y / FLOOR_CHUNK);
  for (int cy = cy0; cy * FLOOR_CHUNK < cam_y + _vh; ++cy)
    for (int cx = cx0; cx * FLOOR_CHUNK < cam_x + _vw; ++cx)
      _c->texture(floor_chunk(cx, cy), Vec2{double(cx * FLOOR_CHUNK - cam_x), double(cy * FLOOR_CHUNK - cam_y)});

  _puddles.clear();
  for (int gy = y0; gy <= y1; ++gy)
    for (int gx = x0; gx <= x1; ++gx)
      if (detail(gx, gy).kind == DETAIL_PUDDLE) _puddles.push_back({gx, gy});
  draw_puddles();
  return true;
}

const Texture& WorldView::floor_chunk(int cx, int cy) {
  const Color tint = game.stage.look.floor;
  FloorChunk& f = _chunks[static_cast<std::size_t>(wrap_int(cy, _chunk_rows)) * _chunk_cols +
                          static_cast<std::size_t>(wrap_int(cx, _chunk_cols))];
  // The tint and the address of the tile are part of the key, so a stage with another floor colour
  // does not get the old picture.
  if (f.known && f.cx == cx && f.cy == cy && f.tint == tint && f.tile == &game.art->floor_tile) return f.tex;
  Image img(FLOOR_CHUNK, FLOOR_CHUNK);
  Canvas c(img);
  const int wx = cx * FLOOR_CHUNK, wy = cy * FLOOR_CHUNK;
  // Tiled from the chunk's place in the world, so the pattern runs on unbroken from one chunk to
  // the next.
  c.tiled(game.art->floor_tile, Rect{0, 0, double(FLOOR_CHUNK), double(FLOOR_CHUNK)}, Vec2{double(wx), double(wy)},
          {.modulate = tint});
  // The chunk's own cells, in the order the view draws them.
  const int n = FLOOR_CHUNK / 16;
  for (int gy = cy * n; gy < (cy + 1) * n; ++gy)
    for (int gx = cx * n; gx < (cx + 1) * n; ++gx) {
      const Detail& d = detail(gx, gy);
      if (d.kind != DETAIL_NONE || d.shade != 0) detail_cell(c, d, Vec2{16.0 * gx + 1 - wx, 16.0 * gy + 1 - wy});
    }
  // Overwrites whatever chunk held the slot, picture included. The reference returned points into
  // the slot and ends with the next chunk that takes it.
  f = FloorChunk{.cx = cx, .cy = cy, .known = true, .tint = tint, .tile = &game.art->floor_tile,
                 .tex = Texture(std::move(img))};
  return f.tex;
}

void WorldView::draw_arena() {
  const Rect& a = game.arena;
  const int rx = round_int(a.x - _cam.x), ry = round_int(a.y - _cam.y);
  const int rw = round_int(a.w), rh = round_int(a.h);
  // The arena fades in over half a second: at arena_t = 0.25 the dark and the curb stand at half
  // strength.
  const double k = std::clamp(game.arena_t / 0.5, 0.0, 1.0);
  const int vw = to_int(_vw), vh = to_int(_vh);
  const Color out = rgbf(0.03, 0.02, 0.05, 0.6 * k);
  auto cut = [&](int x, int y, int w, int h) {
    // Cut to the view first, since rect draws row by row and an arena reaching far out would cost
    // rows nobody sees.
    const IRect r = IRect{x, y, w, h}.intersect(IRect{0, 0, vw, vh});
    if (!r.empty()) rect(r.x, r.y, r.w, r.h, out);
  };
  // The strips above and below take the full width, those at the sides only the arena's height.
  // None overlap, so the see-through dark is laid once everywhere.
  if (ry > 0) cut(0, 0, vw, ry);
  if (vh - (ry + rh) > 0) cut(0, ry + rh, vw, vh - (ry + rh));
  if (rx > 0) cut(0, ry, rx, rh);
  if (vw - (rx + rw) > 0) cut(rx + rw, ry, vw - (rx + rw), rh);

  // The curb: a lit stone band with a dark outer edge.
  const Color edge = CURB_DARK.alpha(k), stone = CURB.alpha(k), lit = CURB_LIT.alpha(k);
  // The edge runs 2 px outside the arena and the stone 1 px outside, leaving the arena's own
  // pixels free. Top and left are lit, bottom and right are not.
  rect(rx - 2, ry - 2, rw + 4, 1, edge);
  rect(rx - 2, ry + rh + 1, rw + 4, 1, edge);
  rect(rx - 2, ry - 1, 1, rh + 2, edge);
  rect(rx + rw + 1, ry - 1, 1, rh + 2, edge);
  rect(rx - 1, ry - 1, rw + 2, 1, lit);
  rect(rx - 1, ry + rh, rw + 2, 1, stone);
  rect(rx - 1, ry, 1, rh, lit);
  rect(rx + rw, ry, 1, rh, stone);

  // Posts every 12 px of the world, so they stay put on the curb as the
  // camera follows the hero.
  const int ph = round_int(9 * k);
  // The posts grow with the fade, up to 9 px; before the first whole pixel there is nothing to
  // draw.
  if (ph < 1) return;
  auto post = [&](int x, int base) {
    rect(x - 1, base - ph, 3, ph, CURB);
    rect(x - 1, base - ph, 1, ph, CURB_LIT);
    rect(x - 1, base - ph, 3, 1, POST_CAP);
  };
  const int cam_x = round_int(_cam.x), cam_y = round_int(_cam.y);
  // The first multiple of 12 at or past the arena's corner: for 30 that is 36.
  const int first_x = to_int(std::ceil(a.x / 12)) * 12, first_y = to_int(std::ceil(a.y / 12)) * 12;
  for (int wx = first_x; wx <= a.x + a.w && wx - cam_x < vw + 2; wx += 12) {
    if (wx - cam_x < -2) continue;
    post(wx - cam_x, ry - 1);
    post(wx - cam_x, ry + rh);
  }
  // A post rises up to 9 px above its base, so one standing just below the view still shows its
  // top; hence 10 here and only 2 to the side.
  for (int wy = first_y; wy <= a.y + a.h && wy - cam_y < vh + 10; wy += 12) {
    if (wy - cam_y < -2) continue;
    post(rx - 1, wy - cam_y);
    post(rx + rw, wy - cam_y);
  }
}

void WorldView::draw_props() {
  const PixelArt& art = *game.art;
  for (const Prop& p : game.props)
    sprite(art.sprite(p.kind), p.pos, {.mirror = p.flip, .modulate = game.stage.look.props});
  for (const Candle& c : game.candles) {
    const Vec2 s = screen(c.pos);
    candle(to_int(s.x), to_int(s.y), c.ph);
  }
  for (const Wick& w : game.wicks) {
    const Vec2 s = screen(w.pos);
    const int x = to_int(s.x), y = to_int(s.y);
    cold_candle(x, y);
    // Smoke climbs 6 px and fades in 1.25 s, then starts again. The wick's position shifts the
    // time, so wicks do not puff together.
    const double k = wrap(game.clock * 0.8 + w.pos.x * 0.01, 1.0);
    dot(x, y - 6 - round_int(6 * k), SMOKE.alpha(0.5 * (1 - k)));
    // A spark of about 0.13 s every 2.2 s or so, a sign that the wick can be lit.
    if (wrap(game.clock * 0.9 + w.pos.y * 0.013, 2.0) < 0.12) dot(x, y - 6, FLAME_GOLD);
  }
}

void WorldView::draw_ground_effects() {
  PixelArt& art = *game.art;
  const Color cloud_tint = rgbf(0.56, 0.82, 0.435);
  const int swap = wrap_int(floor_int(game.clock * 6), 2);
  for (const auto& cl : game.clouds) {
    if (!in_view(cl->pos, cl->r + 2)) {
      ++_stats.culled;
      continue;
    }
    // The least of three: full strength, a fade over the last 0.4 s, and a fade-in. A new cloud
    // starts at 0.2 and is full after 0.16 s.
    const double a = std::clamp(std::min({1.0, cl->t / 0.4, (cl->dur - cl->t) / 0.2 + 0.2}), 0.0, 1.0);
    // The dither picture is made for a whole radius, which is held to 0 to 256 here. The picture's
    // corner lies r up and left of the centre.
    const int r = std::clamp(to_int(cl->r), 0, 256);
    _c->texture(art.dither(r, swap), screen(cl->pos) - Vec2{double(r), double(r)},
                {.modulate = cloud_tint.alpha(0.32 * a)});
  }
  for (const auto& pr : game.prints) {
    if (!in_view(pr->pos, 4)) {
      ++_stats.culled;
      continue;
    }
    const double k = share(pr->t, pr->dur);
    // The print cools from gold to ash as its time runs out. The opacity below stays full until
    // the last quarter.
    const Color c = k > 0.7 ? GOLD_LIGHT : k > 0.45 ? FLAME_GOLD : k > 0.2 ? RED : ASH;
    const Color col = c.alpha(std::min(1.0, 4 * k));
    const Vec2 s = screen(pr->pos);
    const int x0 = to_int(s.x) - 2, y0 = to_int(s.y) - 2;
    for (int j = 0; j < 5; ++j) {
      const std::string_view row = PAW[static_cast<std::size_t>(j)];
      for (int i = 0; i < 5;) {
        if (row[static_cast<std::size_t>(i)] != '#') {
          ++i;
          continue;
        }
        // Neighbouring pixels of a row are joined into one run and drawn as one rect; i then jumps
        // past the run.
        int n = 1;
        while (i + n < 5 && row[static_cast<std::size_t>(i + n)] == '#') ++n;
        rect(x0 + i, y0 + j, n, 1, col);
        i += n;
      }
    }
  }
}

void WorldView::draw_pickups() {
  const PixelArt& art = *game.art;
  const double clock = game.clock;
  const Texture& chest = art.sprite("chest");
  const Texture& chest_rare = art.sprite("chest_rare");
  for (const auto& ch : game.chests) {
    if (!in_view(ch->pos, SMALL_MARGIN)) {
      ++_stats.culled;
      continue;
    }
    shadow(ch->pos + Vec2{0, 5}, 12);
    sprite(ch->rare ? chest_rare : chest, ch->pos);
    if (!ch->rare) continue;
    const double run = clock * 1.6 + ch->phase;
    // The whole part of run picks the spot and the rest the brightness. At run = 5.2 the star is
    // at spot 1, and 1 - 0.2 / 0.35 leaves it at 0.43.
    const double k = wrap(run, 1.0);
    if (k >= 0.35) continue;
    static constexpr int SPOTS[4][2] = {{-5, -4}, {4, -5}, {6, 1}, {-3, 2}};
    const int spot = wrap_int(floor_int(run), 4);
    const Vec2 s = screen(ch->pos);
    const Color c = Color{255, 255, 255}.alpha(1 - k / 0.35);
    plus(to_int(s.x) + SPOTS[spot][0], to_int(s.y) + SPOTS[spot][1], 1, c);
  }
  const Texture* paw = art.find_icon("paw");
  for (const auto& w : game.paws) {
    if (!in_view(w->pos, SMALL_MARGIN)) {
      ++_stats.culled;
      continue;
    }
    // The hop from being dropped, plus a resting bob of 1 px. The shadow keeps to the ground and
    // does not rise with it.
    const int lift = hop_lift(w->hop, 0.3, 5) + wrap_int(floor_int(clock * 2 + w->phase), 2);
    shadow(w->pos + Vec2{0, 5}, 7);
    if (paw) sprite(*paw, w->pos - Vec2{0, double(lift)});
    if (wrap(clock * 1.1 + w->phase, 1.6) < 0.15) {
      const Vec2 s = screen(w->pos + Vec2{2, -lift - 3.0});
      dot(to_int(s.x), to_int(s.y), Color{255, 255, 255});
    }
  }
  // First index big or small, second twinkling or not. Looked up once here and not for each gem.
  const Texture* gems[2][2] = {{&art.sprite("gem"), &art.sprite("gem_b")},
                               {&art.sprite("gem_big"), &art.sprite("gem_big_b")}};
  int culled = 0;  // counted here: a store to the stats each gem would chain the loop
  for (const auto& g : game.coins) {
    if (!in_view(g->pos, SMALL_MARGIN)) {
      ++culled;
      continue;
    }
    const int lift = hop_lift(g->hop, 0.25, 4) + wrap_int(floor_int(clock * 2 + g->phase), 2);
    const bool twinkle = wrap(clock * 1.3 + g->phase, 2.0) < 0.18;
    sprite(*gems[g->value >= 5 ? 1 : 0][twinkle ? 1 : 0], g->pos - Vec2{0, double(lift)});
  }
  _stats.culled += culled;
  for (const auto& r : game.rings) {
    if (!in_view(r->pos, r->max_r + 2)) {
      ++_stats.culled;
      continue;
    }
    const double k = std::clamp(share(r->t, r->life), 0.0, 1.0);
    // The ring reaches its full size at k = 0.625 and spends the rest of its life only fading.
    const double radius = round_int(r->max_r * std::min(1.0, 1.6 * k));
    const Vec2 c = screen(r->pos);
    disc(c, radius - 1, r->color.alpha((1 - k) * 0.12));
    ring(c, radius, r->color.alpha((1 - k) * 0.9));
  }
  const Texture& toy = art.sprite("toy");
  for (const auto& t : game.toys)
    sprite(toy, t->pos - Vec2{0, double(wrap_int(floor_int(clock * 20), 2))}, {.mirror = t->face < 0});
}

void WorldView::draw_actors() {
  _actors.clear();
  _items.clear();
  const auto& foes = game.enemies;
  int culled = 0;
  for (std::size_t i = 0; i < foes.size(); ++i) {
    const Enemy& e = *foes[i];
    // A scaled-up foe needs a wider margin. The scale counts as at least 1, so a small one does
    // not narrow it.
    if (!in_view(e.pos, FOE_MARGIN + e.r * std::max(1.0, e.scale))) {
      ++culled;
      continue;
    }
    // No depth guard is needed here: a foe whose y is NaN or infinite has already failed in_view.
    _actors.push_back({e.pos.y, FOE, static_cast<std::uint32_t>(i)});
  }
  _stats.culled += culled;
  // A depth that is not a number would break the sort's ordering.
  auto depth = [](double y) { return std::isfinite(y) ? y : 0.0; };
  _actors.push_back({depth(game.p.pos.y), HERO, 0});
  // The sources add their items to the list themselves. They are asked only in the rooms, so
  // elsewhere the list stays empty.
  if (game.rooms())
    for (auto& source : sort_sources) source(_items);
  for (std::size_t i = 0; i < _items.size(); ++i)
    _actors.push_back({depth(_items[i].pos.y), ITEM, static_cast<std::uint32_t>(i)});
  // Equal depths keep their list order: foes, then the hero, then the items
  // (a plain sort with the order as tie-break: a stable sort would allocate).
  for (std::size_t i = 0; i < _actors.size(); ++i) _actors[i].seq = static_cast<std::uint32_t>(i);
  std::sort(_actors.begin(), _actors.end(),
            [](const Actor& a, const Actor& b) { return a.y < b.y || (a.y == b.y && a.seq < b.seq); });
  _stats.actors = static_cast<int>(_actors.size());
  for (const Actor& a : _actors) {
    if (a.kind == HERO)
      draw_hero();
    else if (a.kind == FOE)
      draw_foe(a.index);
    else if (_items[a.index].draw)
      _items[a.index].draw(*this);
  }
}

void WorldView::draw_foe(std::size_t i) {
  const Enemy& e = *game.enemies[i];
  // Rooms bodies are drawn by the rooms stage's drawing, the field boss by its own.
  if (e.boss) game.bosses->draw(BossFight::Layer::Body, *_c, _cam, &e);
  // Without a rooms view a rooms foe is not drawn at all, as the next line leaves for it either
  // way.
  if (e.custom && game.cat_view) game.cat_view->draw_body(*this, e);
  if (e.custom || e.boss) return;
  const FoeLook& look = foe_look(foe_sprite(e));
  const Texture* t = look.tex;
  // The white copy is drawn in bone, a step below the hero's cream: a hit
  // reads at once, yet a flashing brute never outshines the cat.
  Color tint{255, 255, 255};
  if (e.flash > 0 && look.white) t = look.white, tint = FLASH_TINT;
  // The pictures face right, so a foe is mirrored when the hero stands to its left.
  const bool mirror = game.p.pos.x < e.pos.x;
  // A floating foe bobs by up to 1.5 px, is slightly see-through and casts no shadow. Its scale is
  // not applied.
  if (e.floats) {
    sprite(*t, e.pos + Vec2{0, trig::sin(game.clock * 4 + e.phase) * 1.5},
           {.mirror = mirror, .modulate = tint.alpha(224 / 255.0)});
  } else {
    shadow(e.pos + Vec2{0, e.r - 1}, round_int(2 * e.r));
    sprite(*t, e.pos, {.mirror = mirror, .modulate = tint, .scale = e.scale});
  }
}

const WorldView::FoeLook& WorldView::foe_look(std::string_view name) {
  auto same = [name](const FoeLook& l) { return l.name == name; };
  // Foes of one kind tend to follow each other, so the last look found is tried before the list.
  // The size test covers the first call, when the list is empty.
  if (_last_look < _foe_looks.size() && same(_foe_looks[_last_look])) return _foe_looks[_last_look];
  for (std::size_t i = 0; i < _foe_looks.size(); ++i)
    if (same(_foe_looks[i])) return _foe_looks[_last_look = i];
  // The store is built at start-up and never changes: what is found stays found.
  const PixelArt& art = *game.art;
  const auto white = art.white.find(name);
  // The name is copied, because the view passed in may belong to a foe that is gone by the next
  // frame. Adding an entry may move the others, so use a returned look before asking for another.
  _foe_looks.push_back({std::string(name), &art.sprite(name), white == art.white.end() ? nullptr : &white->second});
  _last_look = _foe_looks.size() - 1;
  return _foe_looks.back();
}

void WorldView::draw_hero() {
  const PixelArt& art = *game.art;
  const Player& p = game.p;
  // Rounded in the world first, so that the hero and the shadow share one whole-pixel base and
  // cannot drift a pixel apart.
  const Vec2 base{double(round_int(p.pos.x)), double(round_int(p.pos.y))};
  shadow(base + Vec2{0, 12}, 14);
  const Vec2 at = screen(base);
  if (game.pip_down()) {
    const double t = p.die_t;
    // The fall is timed by hand: t = 0.35 shows frame 2, and from 0.46 on the last frame stays. As
    // it lands, the body is lifted 1 px for 0.08 s.
    const int f = t < 0.15 ? 0 : t < 0.3 ? 1 : t < 0.38 ? 2 : t < 0.46 ? 3 : 4;
    const int bounce = t >= 0.46 && t < 0.54 ? 1 : 0;
    const Texture& dead = art.pip_dead;
    _c->texture_region(dead, IRect{f * 48, 0, 48, dead.height()}, at - Vec2{24, 18.0 + bounce},
                       {.mirror = p.face < 0});
    if (t <= 0.8) return;
    for (int k = 0; k < 3; ++k) {
      // Three letters a third of a cycle apart, drifting up and to the side the hero faces. The
      // sine fades each in and out, which hides its jump back to the start.
      const double ph = wrap(game.clock * 0.6 + k / 3.0, 1.0);
      const Color c = ZED_COLOR.alpha(trig::sin(ph * PI) * 0.9);
      const int x0 = to_int(at.x) + p.face * (4 + round_int(6 * ph)),
                y0 = to_int(at.y) - 8 - round_int(18 * ph);
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
          if (ZED[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] == '1') dot(x0 + i, y0 + j, c);
    }
    return;
  }
  // While the hero cannot be hurt, the body is left out in every other eighteenth of a second: inv
  // = 0.2 gives 3, an odd number, and hides it. The shadow is already drawn and stays.
  if (p.inv > 0 && to_int(p.inv * 18) % 2 == 1) return;
  const Texture* strip = &art.pip_walk;
  int frame = 0;
  if (p.moving) {
    frame = wrap_int(to_int(p.anim / 0.12), 8);
  } else {
    strip = &art.pip_idle;
    // A blink below zero shows the closed-eye frame, the third of the strip; otherwise two frames
    // take turns every 0.45 s.
    frame = p.blink < 0 ? 2 : wrap_int(to_int(p.idle / 0.45), 2);
  }
  _c->texture_region(*strip, IRect{frame * 32, 0, 32, strip->height()}, at - Vec2{16, 18}, {.mirror = p.face < 0});
}

void WorldView::draw_air_effects() {
  PixelArt& art = *game.art;
  const double clock = game.clock;
  for (const auto& s : game.swipes) {
    if (!in_view(s->pos, s->r + 4)) continue;
    const double k = std::clamp(s->t / 0.16, 0.0, 1.0);
    const Vec2 c = screen(s->pos) + Vec2{0.5, -3.5};
    // Three arcs at 0.6, 0.8 and 1.0 of the reach, fainter outwards. As k grows they shorten from
    // both ends and fade.
    for (int i = 0; i < 3; ++i)
      _c->arc(c, s->r * (0.6 + 0.2 * i), s->ang - 1 + 0.4 * k, s->ang + 1 - 0.4 * k + 0.05 * i,
              SWIPE.alpha((1 - k) * (1 - 0.25 * i)), {.segments = 11});
  }
  const Texture& yarn = art.sprite("yarn");
  const Texture& needle = art.sprite("needle");
  const Texture& hair = art.sprite("hair");
  const bool hair_flip = wrap_int(floor_int(clock * 10), 2) == 0;
  for (const auto& pr : game.proj) {
    if (!in_view(pr->pos, SMALL_MARGIN)) {
      ++_stats.culled;
      continue;
    }
    if (pr->kind == ShotKind::Yarn) {
      const Vec2 back = pr->vel.normalized() * -1.0;
      for (int j = 1; j <= 3; ++j) {
        // The trail lies 4, 6 and 8 px behind the ball, at opacities 0.6, 0.4 and 0.2.
        const Vec2 s = screen(pr->pos + back * (2.0 + 2 * j));
        dot(to_int(s.x), to_int(s.y), YARN_TRAIL.alpha(0.8 - 0.2 * j));
      }
      sprite(yarn, pr->pos);
    } else if (pr->kind == ShotKind::Needle) {
      turned(needle, pr->pos, std::atan2(pr->vel.y, pr->vel.x), Vec2{-6, -1});
    } else if (pr->kind == ShotKind::Hair) {
      sprite(hair, pr->pos, {.mirror = hair_flip});
    }
  }
  for (const auto& z : game.zaps) {
    const double k = std::clamp(share(z->t, z->life), 0.0, 1.0);
    if (k <= 0) continue;
    const Vec2 a = screen(z->from), b = screen(z->to);
    Vec2 pts[7];
    for (int i = 0; i <= 6; ++i) {
      pts[i] = a + (b - a) * (i / 6.0);
      pts[i].x = round_int(pts[i].x);
      pts[i].y = round_int(pts[i].y);
      // The inner points are pushed sideways by up to 4 px, while both ends stay on the sky point
      // and the foe. The sine depends on the bolt's start and not on the clock, so a bolt keeps
      // its shape while it fades.
      if (i > 0 && i < 6) pts[i].x += round_int(trig::sin(i * 2.7 + z->from.x) * 4);
    }
    Vec2 side[7];
    // Two copies, 1 px to the left and to the right, make the golden rim; the pale core goes over
    // them.
    for (int off : {-1, 1}) {
      for (int i = 0; i <= 6; ++i) side[i] = pts[i] + Vec2{double(off), 0};
      _c->polyline(side, FLAME_GOLD.alpha(0.8 * k));
    }
    _c->polyline(pts, FLAME_PALE.alpha(k));
    disc(b, 2, FLAME_PALE.alpha(0.8 * k));
    ring(b, 3, FLAME_GOLD.alpha(0.6 * k));
  }
  for (const auto& e : game.enemies) {
    if (e->dead || e->freeze <= 0 || !in_view(e->pos, FOE_MARGIN)) continue;
    // The frost marks stay at full strength until half a second of the freeze is left, then fade.
    const Color c = ICE.alpha(std::min(1.0, 2 * e->freeze) * 0.9);
    const Vec2 s = screen(e->pos);
    const int d = std::max(3, round_int(e->r * 0.8) + 1);
    plus(to_int(s.x) - d, to_int(s.y) - d, 1, c);
    plus(to_int(s.x) + d, to_int(s.y) - d, 1, c);
    plus(to_int(s.x) - d, to_int(s.y) + d, 1, c);
    plus(to_int(s.x) + d, to_int(s.y) + d, 1, c);
  }
  const Texture& fish = art.sprite("fish");
  for (const auto& b : game.booms) turned(fish, b->pos, b->spin, Vec2{-4, -2});
  const Texture& pouch = art.sprite("pouch");
  // The same key that the catnip's step compares a pouch's time with, so the drawn flight ends
  // where and when the cloud opens.
  const double flight =
      jr::num(jr::object(Game::row(game.weapon_defs, "catnip"), "tuning"), "flight_time", 0.6);
  for (const auto& p : game.pouches) {
    const double k = std::clamp(share(p->t, flight), 0.0, 1.0);
    // A straight line from hand to target, lifted by half a sine: 18 px at the halfway point,
    // nothing at either end.
    sprite(pouch, p->from + (p->to - p->from) * k - Vec2{0, trig::sin(k * PI) * 18});
  }
  for (std::size_t i = 0; i < game.orbs.size(); ++i) {
    const Vec2 s = screen(game.orbs[i]);
    const int x = to_int(s.x), y = to_int(s.y);
    rect(x - 1, y - 1, 1, 3, WAX_LIGHT);
    rect(x, y - 1, 1, 3, WAX_SHADE);
    rect(x - 2, y - 1, 1, 3, OUTLINE);
    rect(x + 1, y - 1, 1, 3, OUTLINE);
    flame(x, y - 2, static_cast<double>(i));
  }
  for (const auto& d : game.dots) {
    const Vec2 s = screen(d->pos);
    plus(to_int(s.x), to_int(s.y), 2, LASER);
    dot(to_int(s.x), to_int(s.y), LASER_CORE);
  }
  // The bosses' air layer covers the hero's shots but lies under the drops and sparks that follow,
  // which stay visible.
  game.bosses->draw(BossFight::Layer::Air, *_c, _cam, nullptr);
  for (const auto& d : game.drops) {
    const std::string_view icon = d->kind == DropKind::Heart      ? "life"
                                  : d->kind == DropKind::Moonbell ? "moonbell"
                                  : d->kind == DropKind::Paw      ? "paw"
                                                          : "";
    // A kind without a picture is passed over without being drawn.
    if (const Texture* t = art.find_icon(icon)) sprite(*t, d->pos);
  }
  for (const auto& q : game.parts) {
    if (!in_view(q->pos, 1)) continue;
    const Vec2 s = screen(q->pos);
    dot(to_int(s.x), to_int(s.y), q->color);
  }
}

}  // namespace zint

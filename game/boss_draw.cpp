// The field boss fight on screen: warnings and hazards on the ground, the
// boss among the actors, and what flies above them. Drawing reads the fight
// and changes nothing of it (the dirt a grave about to burst throws up is
// the fight's own, made in its update).
//
// Anchors, relative to the body's `pos` (its feet, where the shadow lies):
// the light sits at pos - (0, 16), the middle of every body; the gravekeeper's
// lantern at pos + (+-17, -18); a body reaches about BOSS_R to either side.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/rect.h"
#include "engine/gfx/canvas.h"
#include "game/bosses.h"
#include "game/game.h"
#include "game/pixel_draw.h"
#include "game/run_records.h"
#include "engine/core/banned.h"

namespace zint {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TAU = 6.283185307179586;
// The tuning values lash_arc and beam_width are full angles in degrees; multiplying by DEG and
// halving gives the half angle in radians that the fan and the beam are drawn with.
constexpr double DEG = PI / 180.0;

const Color RED = Color::hex("#d0504a");
const Color RED_DEEP = Color::hex("#7a2630");
const Color VIOLET = Color::hex("#9a6ac0");
const Color ORANGE = Color::hex("#f0903a");
const Color GOLD = Color::hex("#f4b63a");
const Color PALE_BLUE = Color::hex("#8fd3f0");
const Color WHITE = Color::hex("#fffbf2");
const Color DARK = Color::hex("#0b0810");
const Color WAX_POOL = Color::hex("#e8dcc0");
const Color WAX_EDGE = Color::hex("#a89c86");
const Color WAX_LIGHT = Color::hex("#fff6dd");
const Color DIRT = Color::hex("#6f665a");
const Color DIRT_DARK = Color::hex("#3b2a22");
const Color SOUL_VIOLET = Color::hex("#7a4a9a");
const Color FLAME_RED = Color::hex("#e0603a");
const Color FLAME_GOLD = Color::hex("#fde68a");
const Color FLAME_CORE = Color::hex("#fffbf2");
// Warnings must read in a crowd at 1x: each mark sits on a dark line, its
// threat colour at full weight with a bright rim inside it, and each has a
// shape of its own (rings with crosshair ticks, bands with chevrons, fans
// with thick edges), so none is told apart by its colour alone.
const Color RED_RIM = Color::hex("#ffb8a8");
const Color ORANGE_RIM = Color::hex("#fde68a");
const Color VIOLET_RIM = Color::hex("#dcc8f4");
const Color UNDER = Color::hex("#0b0810");
const Color SHADOW{0, 0, 0, 90};

// Rounds to the nearest pixel, halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN,
// infinity and anything of 1e8 or more become -100000, a spot far off the canvas, because
// converting such a value to int would be undefined.
int ri(double v) { return std::isfinite(v) && std::abs(v) < 1e8 ? static_cast<int>(std::lround(v)) : -100000; }

}  // namespace

// ------------------------------------------------------------------ helpers

namespace boss_look {

// Noise without a random generator: the fraction of a large sine, from 0 up to 1. The same three
// inputs give the same answer, so a caller that floors its time holds a pattern still for a tick,
// and drawing uses up no random numbers.
double hash3(double a, double b, double c) {
  const double v = std::sin(127.1 * a + 311.7 * b + 74.7 * c) * 43758.5453;
  return v - std::floor(v);
}

// A sideways shake of one pixel that flips 40 times per unit of st. With st at 0.03 the product is
// 1.2, its floor 1 is odd, and the result is 1; at 0.01 the floor is 0 and the result is -1.
int tremble(double st) { return static_cast<long>(std::floor(st * 40)) % 2 != 0 ? 1 : -1; }

// On for the first twelfth of a unit, off for the next, so six full blinks per unit of st. It
// starts on at zero, which makes a warning visible from its first frame.
bool blink12(double st) { return static_cast<long>(std::floor(st * 12)) % 2 == 0; }
bool blink10(double st) { return static_cast<long>(std::floor(st * 10)) % 2 == 0; }

// Finds a frame's cell on a sheet laid out row by row. The doubled modulo wraps negative frames
// too: with 8 frames, -1 becomes 7. Frame and column counts are raised to at least 1, so an empty
// layout cannot divide by zero.
IRect frame_rect(const SheetLayout& s, int f) {
  const int n = std::max(1, s.frames);
  f = ((f % n) + n) % n;
  const int cols = std::max(1, s.cols);
  return {(f % cols) * s.fw, (f / cols) * s.fh, s.fw, s.fh};
}

int frame_at(double v, int n) {
  if (!std::isfinite(v) || n <= 0) return 0;
  const double f = std::fmod(std::floor(v), static_cast<double>(n));
  return static_cast<int>(f < 0 ? f + n : f);
}

// A hit flash wins over a warning tint, so a boss struck during its wind-up still shows the hit.
BodyLayer body_layer(double flash, bool has_tint) {
  if (flash > 0) return BodyLayer::FLASH;
  return has_tint ? BodyLayer::TINT : BodyLayer::PLAIN;
}

// As k goes from 0 to 1 the ring shrinks from 12 to 9 while the shadow below grows from 2 to 8.
// The two nearly meet at the moment of landing, which lets the player read the time left.
double rain_ring_radius(double k) { return 12 - 3 * k; }
double rain_shadow_radius(double k) { return 2 + 6 * k; }
// Height of the falling wax above its mark. Before k = 0.45 it returns -1, which draw_air takes as
// not in sight yet. From there it falls evenly from 90 to 0; at k = 0.725 it is at 45.
double drop_height(double k) { return k < 0.45 ? -1 : (1 - (k - 0.45) / 0.55) * 90; }
// Sound waves fade evenly as they widen: half strength at radius 160, nothing from 320 on, where
// draw_air stops drawing them.
double wave_alpha(double r) { return std::max(0.0, 1 - r / 320); }
// How many rows of the hand stand out of the grave. It rises within 0.12 after the warning, holds,
// and sinks between 0.55 and 0.85 after it. At 0.06 past the warning, up is 0.5 and 4 rows show.
// The clamp to 0..9 keeps draw_air inside the HAND table.
int hand_rows(double t, double warn) {
  const double up = std::min(1.0, (t - warn) / 0.12);
  const double down = std::max(0.0, (t - warn - 0.55) / 0.3);
  return std::clamp(static_cast<int>(std::floor(9 * std::max(0.0, up - down))), 0, 9);
}
double pack_disc_radius(double k) { return 3 + 4 * k; }
double return_ring_radius(double k) { return 24 - 10 * k; }

}  // namespace boss_look

using namespace boss_look;

// A missing sheet gives a shared empty texture, not an error, so the reference is valid either way
// and callers can test empty() before drawing. With whiteout set the lookup goes to the
// silhouettes used for flashes and tints.
const Texture& Bosses::sheet(std::string_view name, bool whiteout) const {
  static const Texture none;
  const auto& m = whiteout ? white : tex;
  auto it = m.find(name);
  return it == m.end() ? none : it->second;
}

// The drawing state of one layer: target, camera and a few shapes.
struct BossPen {
  // Held by reference: a pen is made for one draw call and must not outlive the canvas it was
  // given.
  Canvas& c;
  Vec2 cam;

  // Takes the camera off and rounds once. Parts placed by whole offsets from the result move
  // together; rounding each part by itself would let them shift by a pixel against one another as
  // the camera glides.
  Vec2 at(Vec2 world) const { return {static_cast<double>(ri(world.x - cam.x)), static_cast<double>(ri(world.y - cam.y))}; }
  void px(int x, int y, Color col) const {
    c.fill_rect(Rect{static_cast<double>(x), static_cast<double>(y), 1, 1}, col);
  }
  void rect(int x, int y, int w, int h, Color col) const {
    // Callers work out widths that can come to zero or below, such as w - 4 for a narrow shadow or
    // the span of a flame row, so those are dropped here.
    if (w <= 0 || h <= 0) return;
    c.fill_rect(Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(w), static_cast<double>(h)},
                col);
  }
  void disc(Vec2 s, double r, Color col) const { PixelDraw::disc(c, s, std::round(r), col); }
  void ring(Vec2 s, double r, Color col) const { PixelDraw::ring(c, s, std::round(r), col); }
  // A warning ring: a dark line outside, the colour 2 px wide, its inner
  // line in the rim colour, all at alpha a.
  void warn_ring(Vec2 s, double r, Color col, Color rim, double a) const {
    ring(s, r + 1, UNDER.alpha(0.6 * a));
    ring(s, r, col.alpha(a));
    ring(s, r - 1, rim.alpha(0.9 * a));
  }
  // Four ticks outside a ring, pointing in: the crosshair of a spot that will be struck.
  void ticks(Vec2 s, double r, Color col, double a) const {
    // For r = 12, d is 14: the left tick covers x - 16 to x - 14 and its dark plate x - 17 to x -
    // 13, one pixel more on each side. The plates are drawn first so that the coloured ticks lie
    // on top.
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y), d = static_cast<int>(std::round(r)) + 2;
    rect(x - d - 3, y - 1, 5, 3, UNDER.alpha(0.6 * a));
    rect(x + d - 1, y - 1, 5, 3, UNDER.alpha(0.6 * a));
    rect(x - 1, y - d - 3, 3, 5, UNDER.alpha(0.6 * a));
    rect(x - 1, y + d - 1, 3, 5, UNDER.alpha(0.6 * a));
    rect(x - d - 2, y, 3, 1, col.alpha(a));
    rect(x + d, y, 3, 1, col.alpha(a));
    rect(x, y - d - 2, 1, 3, col.alpha(a));
    rect(x, y + d, 1, 3, col.alpha(a));
  }
  // The margin has to cover how far a mark reaches from its anchor. If it is too small, a mark
  // vanishes at the screen edge while part of it should still show.
  bool near_view(Vec2 s, double margin) const {
    return s.x > -margin && s.y > -margin && s.x < c.width() + margin && s.y < c.height() + margin;
  }
  // A flattened ring (y scaled by `flat`) of radius r about s, leaving out the
  // points whose angle lies within `half` of `gap` (half < 0: no gap).
  void ellipse(Vec2 s, double r, double flat, Color col, double gap = 0, double half = -1) const {
    // Written as a negated test so that a NaN radius is turned away as well; the upper bound
    // limits the number of samples below.
    if (!(r > 0) || r > 2000) return;
    // About one sample per pixel of the unflattened circle's edge, which leaves no holes in the
    // line.
    const int n = std::max(12, static_cast<int>(TAU * r));
    // A start value that ri can never return, so the first point is not mistaken for a repeat.
    int lx = 1 << 30, ly = 1 << 30;
    for (int i = 0; i < n; ++i) {
      const double a = TAU * i / n;
      // The gap is tested on the angle before flattening. On screen the opening is squeezed along
      // with the ring, so its visible edges do not lie at exactly gap plus or minus half.
      if (half >= 0 && Bosses::angle_gap(a, gap) <= half) continue;
      const int x = ri(s.x + std::cos(a) * r), y = ri(s.y + std::sin(a) * r * flat);
      // Neighbouring samples often round to the same pixel. Drawing it twice would lay a
      // translucent colour over itself and leave darker or brighter specks along the line.
      if (x == lx && y == ly) continue;
      if (x < 0 || y < 0 || x >= c.width() || y >= c.height()) {
        lx = x;
        ly = y;
        continue;
      }
      px(x, y, col);
      lx = x;
      ly = y;
    }
  }
  // The three-row shadow under a body.
  void shadow(Vec2 s, int w) const {
    const int x = ri(s.x) - w / 2, y = ri(s.y);
    rect(x + 2, y - 1, w - 4, 1, SHADOW);
    rect(x, y, w, 1, SHADOW);
    rect(x + 2, y + 1, w - 4, 1, SHADOW);
  }
  // The inner disc lies over the outer one, so the middle is covered twice and looks brighter than
  // the edge without a real gradient.
  void glow(Vec2 s, double r, Color col, double a) const {
    disc(s, r, col.alpha(a * 0.35));
    disc(s, r * 0.6, col.alpha(a * 0.35));
  }
};

namespace {

using Pen = BossPen;

// The boss flame at (x, y) (its foot), size z, phase ph, alpha a.
void boss_flame(const BossPen& p, Vec2 foot, double z, double ph, double a, double clock) {
  // The negated tests also stop a NaN size or alpha, not just zero and negative ones.
  if (!(z > 0) || !(a > 0)) return;
  const int g = frame_at(12 * clock + ph, 3);
  static constexpr std::array<double, 3> TALL = {1.0, 0.85, 1.1};
  const double h = z * TALL[static_cast<std::size_t>(g)];
  const double w = 0.45 * z;
  p.disc(foot - Vec2{0, h * 0.4}, 1.2 * z, FLAME_GOLD.alpha(0.10 * a));
  const int rows = std::max(2, ri(h));
  for (int j = 0; j < rows; ++j) {
    const double k = static_cast<double>(j) / rows;
    // Two sways added together: the slower one is strongest at the foot and fades upward, the
    // quicker one grows with k squared and whips the tip. All of it scales with z, so big and
    // small flames bend alike.
    const double lean = std::sin(7 * clock + ph + 2 * k) * (1 - k) * 0.12 * z + k * k * std::sin(9 * clock + ph) * 0.15 * z;
    // The outline starts at three quarters of its full width, swells until k = 0.25 and then
    // narrows with the square root toward the tip. The lower bound of 0.5 keeps the topmost rows
    // from shrinking to nothing.
    const double half = std::max(0.5, w / 2 * std::sqrt(1 - k) * (k < 0.25 ? 0.75 + k : 1.0));
    const int x0 = ri(foot.x + lean - half), x1 = ri(foot.x + lean + half);
    const int y = ri(foot.y) - j;
    const Color col = k < 0.45 ? FLAME_RED : k < 0.8 ? GOLD : FLAME_GOLD;
    p.rect(x0, y, x1 - x0, 1, col.alpha(a));
    // The bright core is drawn only on rows at least 3 px wide, so one pixel of the outer colour
    // is left on either side.
    if (k > 0.12 && k < 0.5 && x1 - x0 >= 3) p.rect(x0 + 1, y, x1 - x0 - 2, 1, FLAME_CORE.alpha(0.85 * a));
  }
}

// A warning band along `dir` from the body (path warnings), filled to `k`:
// brighter near its end when it blinks, its edges flickering with time `t`.
// The band's edges are 2 px (the colour outside, the rim inside) over a dark
// line; chevrons along it show the way the boss will come.
struct PathLook {
  // Lets the caller pass its blink phase; it brightens the band only once k is past 0.7.
  bool blink = false;
  bool flicker = false;
  // Read only when flicker is set, where it picks the pattern of missing edge pixels.
  double t = 0;
  Color rim = Color::hex("#fffbf2");
};
// Works in screen pixels, and dir must be a unit vector, because both the steps along the band and
// the offsets across it are multiplied by it directly.
void path_warning(const BossPen& p, Vec2 from, Vec2 dir, double k, double len, Color col, PathLook look) {
  if (!(len > 6)) return;
  // Each step along the band visits 19 pixels across it, so the cap bounds the cost when a tuning
  // value is very long.
  len = std::min(len, 600.0);
  const Vec2 side{-dir.y, dir.x};
  const double strong = look.blink && k > 0.7 ? 1.4 : 1.0;
  // The fill runs from the band's start at 6 px to its end. For a length of 106 and k = 0.5 it has
  // reached 56.
  const double filled_to = 6 + (len - 6) * k;
  for (double s = 6; s <= len; s += 1) {
    const bool filled = s < filled_to;
    const Vec2 mid = from + dir * s;
    // Across the band, 9 px out is the dark line, 8 the colour, 7 the rim, and 6 or less the
    // inside.
    for (int q = -9; q <= 9; ++q) {
      const int side_q = std::abs(q);
      const bool under = side_q == 9, edge = side_q == 8, rim = side_q == 7;
      // The part of the inside not yet filled is a sparse screen: only even steps with even
      // offsets are drawn, one pixel in four, so the ground stays visible through it.
      if (!under && !edge && !rim && !filled && (static_cast<int>(s) % 2 != 0 || q % 2 != 0)) continue;
      const Vec2 at = mid + side * q;
      // Drops about three in ten edge pixels. Time is floored to tenths, so the ragged pattern
      // stands still for a tenth of a unit and then changes; unfloored, it would be fresh noise
      // every frame.
      if ((under || edge || rim) && look.flicker &&
          hash3(std::floor(at.x), std::floor(at.y), std::floor(10 * look.t)) < 0.3)
        continue;
      Color c = col;
      double a = filled ? 0.4 : 0.12;
      if (under)
        c = UNDER, a = 0.55;
      else if (edge)
        a = filled ? 0.95 : 0.6;
      else if (rim)
        c = look.rim, a = filled ? 0.8 : 0.3;
      // The blink can push the strength past full, as 0.95 times 1.4 is 1.33, so it is capped. The
      // dark line is left out of the boost to keep its contrast with the colour.
      a = std::min(1.0, a * (under ? 1.0 : strong));
      p.px(ri(at.x), ri(at.y), c.alpha(a));
    }
  }
  // Chevrons pointing along the path, 2 px thick on a dark line.
  for (double s = 24; s < len - 8; s += 22) {
    const bool filled = s < filled_to;
    const double a = std::min(1.0, (filled ? 0.95 : 0.5) * strong);
    for (int q = -4; q <= 4; ++q) {
      // Pixels further from the middle line are set further back, which makes the tip lead and the
      // mark point along dir.
      const double back = s - std::abs(q);
      const Vec2 under = from + dir * (back - 2) + side * q, a0 = from + dir * (back - 1) + side * q,
                 a1 = from + dir * back + side * q;
      p.px(ri(under.x), ri(under.y), UNDER.alpha(0.55));
      p.px(ri(a0.x), ri(a0.y), col.alpha(a));
      p.px(ri(a1.x), ri(a1.y), (filled ? look.rim : col).alpha(a));
    }
  }
}

}  // namespace

// Called once per layer. The body layer draws only when the actor handed in is this fight's own,
// which lets the caller place the boss in its order among other actors; the ground and air layers
// ignore body.
void Bosses::draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const {
  switch (layer) {
    case Layer::Ground: draw_ground(target, cam); break;
    case Layer::Body:
      if (body && owns(*body)) draw_boss(target, cam);
      break;
    case Layer::Air: draw_air(target, cam); break;
  }
}

// ------------------------------------------------------------------ ground

void Bosses::draw_ground(Canvas& target, Vec2 cam) const {
  if (state.empty()) return;
  const BossPen p{target, cam};
  const double clock = game.clock;

  // Read only when there is a puddle to draw; with none, the loop below does not run and the 0 is
  // not used. The rain, fire and grave timings follow the same pattern.
  const double puddle_time = puddles.empty() ? 0 : num("puddle_time");
  for (const Puddle& q : puddles) {
    const Vec2 s = p.at(q.pos);
    if (!p.near_view(s, 20)) continue;
    // Full strength until the last 0.5 of its life, then an even fade. With a puddle_time of 4, a
    // puddle at 3.75 is at one half.
    const double a = std::clamp((puddle_time - q.t) / 0.5, 0.0, 1.0);
    const int hw = ri(q.r);
    // A flattened pool: rows narrowing above and below its middle.
    for (int dy = -3; dy <= 3; ++dy) {
      // The half width follows a curve that ends at one half, not zero. For a radius of 10 the
      // rows from the middle outward reach 10, 10, 8 and 5 px, giving the pool a blunt end.
      const double f = std::sqrt(std::max(0.0, 1 - (dy * dy) / 12.0));
      const int w = ri(hw * f);
      const Color col = dy == -3 || dy == 3 ? WAX_EDGE : dy < 0 ? WAX_LIGHT : WAX_POOL;
      p.rect(ri(s.x) - w, ri(s.y) + dy, 2 * w + 1, 1, col.alpha(a * (dy == -3 || dy == 3 ? 0.7 : 0.85)));
    }
    p.rect(ri(s.x) - hw / 2, ri(s.y) - 1, 3, 1, WHITE.alpha(0.7 * a));
  }

  const double rain_warn = rain.empty() ? 0 : num("rain_warn");
  for (const Drop& d : rain) {
    if (d.landed) continue;
    // All drops share the state's time, and each adds its own delay to the warning, so they come
    // down one after another. draw_air works out k by the same formula; the two must stay alike or
    // the wax would land out of step with its mark.
    const double k = prog(st, rain_warn + d.delay);
    const Vec2 s = p.at(d.pos);
    if (!p.near_view(s, 20)) continue;
    const double r = rain_ring_radius(k);
    const bool on = k > 0.7 && blink12(st);
    p.disc(s, r - 1, ORANGE.alpha(0.12 + 0.16 * k));  // where the wax will splash
    p.disc(s, rain_shadow_radius(k), DARK.alpha(0.35));
    p.warn_ring(s, r, on ? WHITE : ORANGE, on ? WHITE : ORANGE_RIM, 0.95);
    p.ticks(s, r, on ? WHITE : ORANGE, 0.95);
  }

  const double fire_life = fires.empty() ? 0 : num("fire_life");
  for (const Fire& f : fires) {
    const Vec2 s = p.at(f.pos);
    if (!p.near_view(s, 24)) continue;
    // The lowest of three limits: full strength, a quick rise over the first 0.1 and a fade over
    // the last 0.4. With a fire_life of 2, a fire at 1.8 is at one half.
    const double a = std::min({1.0, f.t / 0.1, (fire_life - f.t) / 0.4});
    boss_flame(p, s, 8 + 1.5 * std::sin(f.ph), f.ph, std::max(0.0, a), clock);
  }

  if (lash && e) draw_lash_arc(p);

  const double grave_warn = graves.empty() ? 0 : num("grave_warn");
  for (const Grave& g : graves) {
    // A grave with a time below zero is still waiting for its turn and shows nothing.
    if (g.t < 0) continue;
    const Vec2 s = p.at(g.pos);
    if (!p.near_view(s, 20)) continue;
    // The mound shakes by one pixel until it bursts. The warning ring below uses the unshaken
    // position, so the marked spot itself holds still.
    const int jit = g.burst ? 0 : frame_at(g.t * 20, 2);
    const int x = ri(s.x) + jit, y = ri(s.y);
    p.rect(x - 5, y - 1, 11, 1, DIRT);
    p.rect(x - 4, y - 2, 9, 1, DIRT);
    p.rect(x - 2, y - 3, 5, 1, DIRT.alpha(0.9));
    p.rect(x - 6, y, 13, 1, DIRT_DARK);
    if (!g.burst) {
      const double k = prog(g.t, grave_warn);
      // Steady for the first 60 percent of the warning, then blinking, so the change of rhythm
      // tells that the burst is near.
      const bool on = k <= 0.6 || blink10(g.t);
      if (on) {
        p.warn_ring(s, 11, RED, RED_RIM, 0.5 + 0.5 * k);
        p.ticks(s, 11, RED, 0.5 + 0.5 * k);
      }
    } else {
      p.rect(x - 2, y - 1, 5, 1, DARK);
    }
  }

  // The hazards above are drawn whether or not the boss is active, so what is left on the ground
  // stays visible. The wind-ups below are placed from the body and need it.
  if (!active() || !e) return;
  const Vec2 body = p.at(e->pos);

  if (state == "chargeWarn" && (id == "rat_king" || id == "gravekeeper")) {
    const double k = prog(st, num("charge_warn"));
    const bool rat = id == "rat_king";
    path_warning(p, body + Vec2{0, 6}, dir, k, num("dash_length") + 14, rat ? RED : VIOLET,
                 {.blink = blink12(st), .t = t, .rim = rat ? RED_RIM : VIOLET_RIM});
  } else if (state == "trailWarn" && id == "candle_imp_lord") {
    const double k = prog(st, num("trail_warn"));
    // The band shows at most 170 px, and otherwise 70 percent of speed times duration: 100 for 2
    // units of time gives 140.
    const double len = std::min(170.0, num("trail_speed") * num("trail_time") * 0.7);
    path_warning(p, body + Vec2{0, 6}, dir, k, len, ORANGE,
                 {.blink = blink12(st), .flicker = true, .t = t, .rim = ORANGE_RIM});
  }

  if (state == "packWarn") {
    const double k = prog(st, num("pack_warn"));
    for (const Vec2& m : pack) {
      const Vec2 s = p.at(m);
      // The disc grows from 3 to 7 px, filling the ring at 7 just as the pack is due.
      p.disc(s, pack_disc_radius(k), RED.alpha(0.55));
      p.ring(s, 8, UNDER.alpha(0.6));
      if (blink10(st)) {
        p.ring(s, 7, RED.alpha(0.95));
        p.ring(s, 6, RED_RIM.alpha(0.8));
      }
      if (k > 0.6) p.disc(s, 1.5, DARK);
    }
  }

  if (sweep) draw_beam(p);
}

// Relies on lash and e being set, which draw_ground checks before calling. The centre 10 px above
// the feet, the 0.75 flattening and the cap of 400 are repeated by the whip in draw_air; change
// them together or the whip leaves its fan.
void Bosses::draw_lash_arc(const BossPen& p) const {
  const double reach = num("lash_reach");
  const double half = num("lash_arc") * DEG / 2;
  if (!(reach > 8) || !(half > 0)) return;
  // Outside the warning the fan counts as full, so during the strike the whole area stays marked.
  const double k = state == "lashWarn" ? prog(st, num("lash_warn")) : 1.0;
  const double strong = blink12(st) && k > 0.7 ? 1.4 : 1.0;
  const Vec2 c = p.at(e->pos - Vec2{0, 10});
  const double fill = 8 + (std::min(reach, 400.0) - 8) * k;
  for (double r = 8; r <= std::min(reach, 400.0); r += 2) {
    // True for the last radius the steps reach. With a reach of 60, 58 + 2 is not more than 60,
    // but 60 + 2 is, so only the arc at 60 is outlined.
    const bool rim = r + 2 > reach;
    const bool filled = r < fill;
    // Samples lie about 2 px apart along the arc, to match the 2 px step outward. An arc of 90
    // degrees at radius 60 gets 47 steps.
    const int n = std::max(4, static_cast<int>(2 * half * r / 2));
    for (int i = 0; i <= n; ++i) {
      const double a = lash->dir - half + 2 * half * i / n;
      const bool side = i == 0 || i == n;
      double al = rim || side ? (filled ? 0.95 : 0.45) : (filled ? 0.32 : 0.06);
      // Ahead of the fill only the outline shows, so the player sees the full reach at once and
      // the inside closing in on it.
      if (!filled && !rim && !side) continue;
      al = std::min(1.0, al * strong);
      const int x = ri(c.x + std::cos(a) * r), y = ri(c.y + std::sin(a) * r * 0.75);
      if (rim || side) {
        // The fan's outline: 2 px, bright on top, on a dark line.
        p.rect(x, y + 1, 2, 2, UNDER.alpha(0.5));
        p.rect(x, y, 2, 1, RED.alpha(al));
        p.px(x, y - 1, RED_RIM.alpha(al));
      } else {
        p.px(x, y, RED.alpha(al));
      }
    }
  }
}

// Needs sweep to be set, which draw_ground checks. The beam starts at the lantern and, unlike the
// lash fan, is not flattened.
void Bosses::draw_beam(const BossPen& p) const {
  const double R = std::min(num("beam_reach"), 600.0);
  const double half = num("beam_width") * DEG / 2;
  if (!(R > 6)) return;
  const Color col = rage ? PALE_BLUE : GOLD_LIGHT;
  const Vec2 c = p.at(lantern());
  const bool warn = state == "sweepWarn";
  // The warning holds at the angle where the sweep will begin; once it runs, the beam follows the
  // moving angle.
  const double a0 = warn ? sweep->from : sweep->a;
  for (double r = 6; r <= R; r += 2) {
    const double fade = 1 - 0.6 * r / R;
    // At least 1, which avoids dividing by zero below and keeps the two edges apart even close to
    // the lantern, where the arc is shorter than a step.
    const int n = std::max(1, static_cast<int>(2 * half * r / 2));
    for (int i = 0; i <= n; ++i) {
      const bool edge = i == 0 || i == n;
      // During the warning only the two edges are drawn, so an empty wedge reads as a threat and a
      // filled one as the beam itself.
      if (warn && !edge) continue;
      const double a = a0 - half + 2 * half * i / n;
      const int x = ri(c.x + std::cos(a) * r), y = ri(c.y + std::sin(a) * r);
      if (edge) {
        // The beam's edges: 2 x 2 dots on a dark line, near full strength.
        const double al = (warn ? 0.95 : 0.9) * (1 - 0.4 * r / R);
        // The dark dot sits one pixel right and down and is then partly covered by the coloured
        // one, leaving a thin shadow at its corner.
        p.rect(x + 1, y + 1, 2, 2, UNDER.alpha(0.55));
        p.rect(x, y, 2, 2, col.alpha(al));
      } else {
        p.px(x, y, col.alpha(0.32 * fade));
      }
    }
  }
}

// -------------------------------------------------------------------- body

void Bosses::body_region(const BossPen& p, std::string_view name, const SheetLayout& lay, int frame, Vec2 top_left,
                         bool mirror, double a, std::optional<Color> tint) const {
  const Texture& t = sheet(name, false);
  if (t.empty()) return;
  const IRect src = frame_rect(lay, frame);
  p.c.texture_region(
      t, src, top_left,
      {.mirror = mirror,
       .modulate = Color{255, 255, 255, static_cast<std::uint8_t>(ri(255 * std::clamp(a, 0.0, 1.0)))}});
  // The plain body is drawn first, and the flash or tint goes over it as a silhouette from the
  // whiteout sheet with the same cell, place and mirroring, so the two match pixel for pixel. The
  // tint's alpha sets its strength and is scaled by a, so a faded body gets a faded tint.
  const BodyLayer over = body_layer(e ? e->flash : 0, tint.has_value());
  const Texture& w = sheet(name, true);
  if (over == BodyLayer::FLASH)
    p.c.texture_region(w, src, top_left,
                       {.mirror = mirror, .modulate = Color{255, 255, 255, 255}.alpha(0.85 * a)});
  else if (over == BodyLayer::TINT)
    p.c.texture_region(w, src, top_left, {.mirror = mirror, .modulate = tint->alpha(a * tint->a / 255.0)});
}

void Bosses::draw_boss(Canvas& target, Vec2 cam) const {
  // The drawing methods called below use e without testing it, so this check has to come before
  // them.
  if (!active() || !e) return;
  const BossPen p{target, cam};
  const Vec2 s = p.at(e->pos);
  if (!p.near_view(s, 90)) return;
  if (id == "rat_king")
    draw_rat_king(p, s);
  else if (id == "wisp_mother")
    draw_wisp_mother(p, s);
  else if (id == "candle_imp_lord")
    draw_imp(p, s);
  else if (id == "mourning_bell")
    draw_bell(p, s);
  else if (id == "gravekeeper")
    draw_keeper(p, s);
  else {
    // An id without a look of its own still gets a shadow and a plain disc of radius BOSS_R, so
    // the boss can be seen and its size judged.
    p.shadow(s, 24);
    p.disc(s - Vec2{0, 14}, BOSS_R, Color::hex("#5d5468"));
  }
}

void Bosses::draw_rat_king(const BossPen& p, Vec2 s) const {
  p.shadow(s, 30);
  const bool moving = state == "walk" || state == "dash" || state == "enter";
  const bool winding = state == "chargeWarn" || state == "packWarn";
  const int dx = winding ? tremble(st) : 0;
  const std::optional<Color> tint =
      winding && blink10(st) ? std::optional<Color>(RED.alpha(0.55)) : std::nullopt;
  if (moving) {
    const SheetLayout& l = RAT_WALK;
    const int f = frame_at(t * (state == "dash" ? 28 : 14), l.frames);
    // The frame is centred on s.x with its foot row on s.y. As dx is taken off an offset that is
    // itself subtracted, a positive dx moves the body right. A positive face mirrors this sheet,
    // while the imp's is mirrored for a negative one.
    body_region(p, "rat_king_walk2", l, f, s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)}, face > 0, 1, tint);
  } else {
    const SheetLayout& l = RAT_STAND;
    body_region(p, "rat_king", l, 0, s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)}, face > 0, 1, tint);
  }
  if (state == "packWarn") {
    const int bob = frame_at(st * 8, 2);
    const int x = ri(s.x), y = ri(s.y) - 46 - bob;
    p.rect(x - 1, y - 1, 4, 8, DARK);
    p.rect(x - 1, y + 8, 4, 4, DARK);
    p.rect(x, y, 2, 6, GOLD_LIGHT);
    p.rect(x, y + 9, 2, 2, GOLD_LIGHT);
  } else if (state == "recover") {
    // Three sparks a third of a turn apart circle on a flat ellipse, 10 px wide and 3 high to each
    // side, above the head.
    for (int i = 0; i < 3; ++i) {
      const double a = 6 * t + i * TAU / 3;
      const int x = ri(s.x + std::cos(a) * 10), y = ri(s.y - 38 + std::sin(a) * 3);
      p.rect(x, y, 2, 1, GOLD_LIGHT);
      p.rect(x, y + 1, 2, 1, GOLD);
    }
  }
}

void Bosses::draw_wisp_mother(const BossPen& p, Vec2 s) const {
  // While she is gone nothing is drawn at her body's place. The sign of her return is drawn at the
  // target, and the early return skips her shadow and glow.
  if (state == "gone") {
    const Vec2 m = p.at(to);
    const double k = prog(st, num("fade_warn"));
    p.glow(m - Vec2{0, 6}, 16, ECTO, 0.35);
    if (blink12(st)) p.ellipse(m - Vec2{0, 2}, return_ring_radius(k), 0.6, ECTO.alpha(0.9));
    for (int i = 0; i < 6; ++i) {
      const double a = i * TAU / 6 + 2 * t;
      const double r = 30 * (1 - k) + 4;
      p.rect(ri(m.x + std::cos(a) * r), ri(m.y - 16 + std::sin(a) * r * 0.6), 1, 2, ECTO.alpha(0.8));
    }
    // In the second half of the wait she shows through faintly: at k = 0.8 the alpha is 0.15, and
    // it reaches 0.25 at the end.
    if (k > 0.5) draw_wisp(p, m, (k - 0.5) * 0.5, std::nullopt);
    return;
  }
  p.shadow(s + Vec2{0, 4}, 18);
  if (state == "ringWarn") {
    const double k = prog(st, num("ring_warn"));
    p.glow(s - Vec2{0, 16}, 14 + 8 * k, ECTO, 0.6);
    for (int i = 0; i < 10; ++i) {
      // The motes start 40 px out and close in to 6 as the warning runs, so their distance shows
      // the time left.
      const double d = 34 * (1 - k) + 6, a = 0.63 * i + 2 * t;
      p.rect(ri(s.x + std::cos(a) * d), ri(s.y - 16 + std::sin(a) * d), 1, 2, Color::hex("#d8f4ee"));
    }
  } else {
    p.glow(s - Vec2{0, 16}, 14, ECTO, 0.3 * alpha);
  }
  std::optional<Color> tint;
  // She and the bell choose the flash by hand because their bodies do not go through body_region.
  // As there, the flash comes before the warning tint.
  if (e->flash > 0)
    tint = Color{255, 255, 255, static_cast<std::uint8_t>(ri(255 * 0.85))};
  else if (state == "ringWarn" && blink10(st))
    tint = Color::hex("#d8f4ee").alpha(0.6);
  draw_wisp(p, s, alpha, tint);
}

void Bosses::draw_wisp(const BossPen& p, Vec2 s, double a, std::optional<Color> tint) const {
  if (!(a > 0)) return;
  const Vec2 mid = s - Vec2{0, 16};
  const SheetLayout& l = WISP_BODY;
  const Vec2 top_left = s - Vec2{l.fw / 2.0, static_cast<double>(l.foot)};
  const int f = frame_at(8 * t, l.frames);
  // Spirits behind her first, then her body, then those in front.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      const Texture& body = sheet("wisp_mother_float_body", false);
      if (!body.empty()) {
        const IRect src = frame_rect(l, f);
        p.c.texture_region(body, src, top_left, {.modulate = Color{255, 255, 255}.alpha(a)});
        if (tint)
          p.c.texture_region(sheet("wisp_mother_float_body", true), src, top_left,
                             {.modulate = tint->alpha(a * tint->a / 255.0)});
      }
    }
    for (int i = 0; i < 3; ++i) {
      const double ang = 1.7 * t + i * TAU / 3;
      const bool front = std::sin(ang) > 0;
      // Each spirit is drawn in exactly one of the two passes: with a positive sine after the
      // body, otherwise before it.
      if (front != (pass == 1)) continue;
      const Vec2 at = mid + Vec2{std::cos(ang) * 22, std::sin(ang) * 7 + 1.5 * std::sin(3 * t + i)};
      // The direction of travel along the ellipse, without the small bob. Its length does not
      // matter, since draw_spirit scales it to 1.
      const Vec2 vel{-std::sin(ang) * 22, std::cos(ang) * 7};
      draw_spirit(p, at, vel, i, a, tint);
    }
  }
}

void Bosses::draw_spirit(const BossPen& p, Vec2 at, Vec2 vel, int i, double a, std::optional<Color> tint) const {
  const auto& cols = SPIRITS[static_cast<std::size_t>(i) % SPIRITS.size()];
  // Shade 0 is the bright core, 1 the body and 2 the rim. A tint replaces all three with one
  // colour, its own alpha scaling the result.
  auto col = [&](int k) {
    const Color base = tint ? *tint : Color::hex(cols[static_cast<std::size_t>(k)]);
    return base.alpha(a * (tint ? tint->a / 255.0 : 1.0));
  };
  // A spirit with no motion is given a direction to the right, which avoids dividing by zero.
  const Vec2 v = vel.length() > 0 ? vel / vel.length() : Vec2{1, 0};
  const Vec2 side{-v.y, v.x};
  // The tail: 11 px behind its motion, swaying and fraying toward its end.
  for (int c = 1; c <= 11; ++c) {
    const double k = c / 11.0;
    const double sv = c;
    const Vec2 q = at - v * (2 + sv) + side * (std::sin(9 * t - 0.6 * sv + i) * k * 2.2);
    // Past 55 percent of the tail, pixels drop out with rising chance, up to 0.72 at the last one.
    // The noise changes 12 times per unit of t, so the end looks ragged and alive.
    if (k > 0.55 && hash3(std::floor(q.x), std::floor(q.y) + i, std::floor(12 * t)) < (k - 0.55) * 1.6) continue;
    const Color cc = col(k < 0.35 ? 1 : 2).alpha(1 - 0.5 * k);
    const int w = k < 0.3 ? 3 : k < 0.7 ? 2 : 1;
    const Vec2 sc = p.at(q);
    p.rect(ri(sc.x) - w / 2, ri(sc.y), w, 1, cc);
  }
  for (int k = 0; k < 3; ++k) {
    const double ph = std::fmod(t * 3 + k * 0.33 + i * 0.17, 1.0);
    const Vec2 q = at - v * (12 + 5 * ph) + side * ((k - 1) * 2.5 * ph);
    const Vec2 sc = p.at(q);
    p.px(ri(sc.x), ri(sc.y), col(0).alpha(1 - ph));
  }
  // The head: a haloed rim, its body, a bright core and two dark eyes.
  const Vec2 h = p.at(at) - Vec2{3, 3};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      if (SPIRIT_HEAD[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != '#') continue;
      // The border tests come first and short-circuit, so the neighbour lookups after them never
      // read outside the 7 by 7 table.
      const bool rim = x == 0 || y == 0 || x == 6 || y == 6 ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x)] != '#' ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x)] != '#' ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y)][static_cast<std::size_t>(x - 1)] != '#' ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + 1)] != '#';
      const bool core = x >= 2 && x <= 3 && y >= 1 && y <= 3;
      p.px(ri(h.x) + x, ri(h.y) + y, col(rim ? 2 : core ? 0 : 1));
    }
  p.ring(p.at(at), 5, col(1).alpha(0.25));
  const int ex = v.x < -0.3 ? -1 : v.x > 0.3 ? 1 : 0;
  const int ey = v.y > 0.5 ? 1 : 0;
  const Color eye = (tint ? *tint : DARK).alpha(a);
  p.px(ri(h.x) + 2 + ex, ri(h.y) + 3 + ey, eye);
  p.px(ri(h.x) + 4 + ex, ri(h.y) + 3 + ey, eye);
}

void Bosses::draw_imp(const BossPen& p, Vec2 s) const {
  p.glow(s - Vec2{0, 18}, 22, GOLD, 0.25);
  p.shadow(s, 24);
  const bool moving = state == "walk" || state == "trail" || state == "enter";
  const bool warn = state == "rainWarn" || state == "trailWarn";
  const std::optional<Color> tint = warn && blink10(st) ? std::optional<Color>(ORANGE.alpha(0.6)) : std::nullopt;
  Vec2 wick;
  if (moving) {
    const SheetLayout& l = IMP_WALK;
    const int f = frame_at(t * (state == "trail" ? 16 : 9), l.frames);
    const Vec2 tl = s - Vec2{l.fw / 2.0, static_cast<double>(l.foot)};
    body_region(p, "candle_imp_walk_pl2", l, f, tl, face < 0, 1, tint);
    // Mirroring flips the column within the frame: at a width of 32, a wick at 12 moves to 31 - 12
    // = 19. Without this the flame would stand beside the head when the imp turns.
    const double wx = face < 0 ? l.fw - 1 - IMP_WICK_X : IMP_WICK_X;
    // The wick's height changes with each step, so it is looked up by frame; the table needs an
    // entry for every frame of the walk.
    wick = tl + Vec2{wx, static_cast<double>(IMP_WALK_CROWN[static_cast<std::size_t>(f)])};
  } else {
    const SheetLayout& l = IMP_STAND;
    const int dx = warn ? tremble(st) : 0;
    // The shake is part of the top left corner, and the wick is measured from that, so the flame
    // shakes with the body.
    const Vec2 tl = s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)};
    body_region(p, "candle_imp_noflame", l, 0, tl, face < 0, 1, tint);
    const double wx = face < 0 ? l.fw - 1 - IMP_STAND_WICK.x : IMP_STAND_WICK.x;
    wick = tl + Vec2{wx, IMP_STAND_WICK.y};
  }
  double z = 7;
  if (state == "trailWarn")
    z = 9 + 7 * prog(st, num("trail_warn"));
  else if (state == "trail")
    z = 15;
  else if (state == "rainWarn")
    z = 11;
  boss_flame(p, wick, z, 1.3, 1.0, game.clock);
}

void Bosses::draw_bell(const BossPen& p, Vec2 s) const {
  p.shadow(s + Vec2{0, 6}, 26);
  int dx = 0;
  // The shake grows with the warning: the rounded-up product gives 1 px until k = 0.5 and 2 px
  // after it.
  if (state == "tollWarn") dx = tremble(st) * static_cast<int>(std::ceil(prog(st, num("toll_warn")) * 2));
  const int hover = ri(2 * std::sin(2 * t));
  const SheetLayout& l = BELL_BODY;
  const int f = frame_at(8 * t, l.frames);
  const Vec2 tl = s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot - hover)};
  const Texture& body = sheet("mourning_bell_body", false);
  const Texture& ghost = sheet("mourning_bell_ghost", false);
  const IRect bsrc = frame_rect(l, f);
  const IRect gsrc = frame_rect(BELL_GHOST, frame_at(7 * t, BELL_GHOST.frames));
  // The ghost is placed from the mouth's offset in the body's current frame, so it swings with the
  // bell though its own frames run at another rate. BELL_MOUTH needs an entry for every body
  // frame.
  const Vec2 gat = tl + GHOST_AT + BELL_MOUTH[static_cast<std::size_t>(f)];
  // The ghost hangs out of the mouth, under the rim.
  if (!body.empty()) p.c.texture_region(body, bsrc, tl);
  if (!ghost.empty()) p.c.texture_region(ghost, gsrc, gat);
  std::optional<Color> tint;
  if (e->flash > 0)
    tint = Color{255, 255, 255}.alpha(0.8);
  else if ((state == "tollWarn" || state == "lashWarn") && blink10(st))
    tint = (state == "tollWarn" ? GOLD_LIGHT : RED).alpha(0.55);
  if (tint) {
    if (!body.empty()) p.c.texture_region(sheet("mourning_bell_body", true), bsrc, tl, {.modulate = *tint});
    if (!ghost.empty())
      p.c.texture_region(sheet("mourning_bell_ghost", true), gsrc, gat, {.modulate = *tint});
  }
}

void Bosses::draw_keeper(const BossPen& p, Vec2 s) const {
  p.shadow(s, 30);
  const double sp = speed_factor();
  const bool moving = state == "walk" || state == "dash" || state == "enter";
  // The grave call counts as a wind-up only until its warning is over; after that the shaking and
  // the tint stop though the state goes on.
  const bool winding = state == "sweepWarn" || state == "chargeWarn" || state == "soulWarn" ||
                       (state == "graveCall" && st < num("grave_warn"));
  const SheetLayout& l = KEEPER_WALK;
  int f = 0;
  if (state == "dash")
    f = frame_at(t * 20, l.frames);
  else if (moving)
    f = frame_at(t * 8 * sp, l.frames);
  const int dx = winding ? tremble(st) : 0;
  const std::optional<Color> tint =
      winding && blink10(st) ? std::optional<Color>((rage ? PALE_BLUE : VIOLET).alpha(0.55)) : std::nullopt;
  body_region(p, "gravekeeper_walk", l, f, s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot)}, face > 0, 1,
              tint);
  // The same shake as the body's is added, so the light stays in the lantern.
  const Vec2 lamp = p.at(lantern()) + Vec2{static_cast<double>(dx), 0};
  const double flick = 0.5 + 0.5 * std::sin(9 * t);
  const double big = state == "sweepWarn" || state == "sweep" ? 1.6 : 1.0;
  const Color halo = rage ? PALE_BLUE : GOLD;
  p.glow(lamp, (9 + 3 * flick) * big, halo, std::min(1.0, (0.35 + 0.25 * flick) * big));
  if (rage) {
    p.px(ri(lamp.x), ri(lamp.y), WHITE);
    p.px(ri(lamp.x), ri(lamp.y) - 1, Color::hex("#d8f4ff"));
  }
}

// --------------------------------------------------------------------- air

void Bosses::draw_air(Canvas& target, Vec2 cam) const {
  if (state.empty()) return;
  const BossPen p{target, cam};
  for (const Orb& o : orbs) {
    const Vec2 s = p.at(o.pos);
    if (!p.near_view(s, 8)) continue;
    p.disc(s, 4, ECTO.alpha(0.25));
    p.disc(s, 2.5, ECTO);
    p.rect(ri(s.x) - 1, ri(s.y) - 1, 2, 1, Color::hex("#d8f4ee"));
  }
  const double rain_warn = rain.empty() ? 0 : num("rain_warn");
  for (const Drop& d : rain) {
    if (d.landed) continue;
    const double k = prog(st, rain_warn + d.delay);
    const double h = drop_height(k);
    if (h < 0) continue;
    // The height is rounded before it is taken from the already rounded position, which keeps the
    // drop on whole pixels.
    const Vec2 s = p.at(d.pos) - Vec2{0, std::round(h)};
    if (!p.near_view(s, 8)) continue;
    const int x = ri(s.x), y = ri(s.y);
    p.rect(x - 1, y - 5, 2, 1, WAX_EDGE);
    p.rect(x - 2, y - 4, 4, 3, WAX_POOL);
    p.rect(x - 1, y - 1, 2, 1, WAX_EDGE);
    p.px(x - 1, y - 4, WHITE);
  }
  for (const Wave& w : sound) {
    const double a = wave_alpha(w.r);
    if (!(a > 0)) continue;
    const Vec2 c = p.at(w.pos);
    p.ellipse(c, w.r, 0.75, GOLD_LIGHT.alpha(a), w.gap, w.half);
    if (w.r > 4) p.ellipse(c, w.r - 3, 0.75, SOUL_VIOLET.alpha(0.5 * a), w.gap, w.half);
  }
  if (state == "lash" && lash && e) {
    const double half = num("lash_arc") * DEG / 2;
    // The whip crosses the fan from one side to the other within 0.35 and then rests at the far
    // side. At 0.175 it points along the middle.
    const double a = lash->dir - half + 2 * half * std::min(1.0, st / 0.35);
    const Vec2 c = p.at(e->pos - Vec2{0, 10});
    const double reach = std::min(num("lash_reach"), 400.0);
    for (double r = 10; r <= reach; r += 3) {
      const Vec2 q = c + Vec2{std::cos(a) * r, std::sin(a) * r * 0.75};
      p.rect(ri(q.x) - 1, ri(q.y) - 1, 2, 2, DARK.alpha(0.8));
      p.px(ri(q.x), ri(q.y) - 1, r + 3 > reach ? WHITE : Color::hex("#b9a8d8"));
    }
  }
  const double grave_warn = graves.empty() ? 0 : num("grave_warn");
  for (const Grave& g : graves) {
    if (!g.burst) continue;
    const int rows = hand_rows(g.t, grave_warn);
    if (rows <= 0) continue;
    const Vec2 s = p.at(g.pos);
    for (int j = 0; j < rows; ++j) {
      // The first rows of HAND are shown first and move up as more appear: with 4 rows they lie
      // from 5 to 2 px above the grave's position, so the hand rises out of the ground instead of
      // being uncovered in place.
      const int y = ri(s.y) - rows + j - 1;
      const std::string_view row = HAND[static_cast<std::size_t>(j)];
      for (int x = 0; x < 9; ++x) {
        if (row[static_cast<std::size_t>(x)] != '#') continue;
        const bool lit = x < 4;
        p.px(ri(s.x) - 4 + x, y, lit ? Color::hex("#b9a8d8") : Color::hex("#7d7390"));
      }
      // A dark outline on either side of each row.
      const std::size_t first = row.find('#'), last = row.rfind('#');
      // A row without any mark has no ends to outline, and npos must not be turned into a column.
      if (first != std::string_view::npos) {
        p.px(ri(s.x) - 4 + static_cast<int>(first) - 1, y, DARK.alpha(0.9));
        p.px(ri(s.x) - 4 + static_cast<int>(last) + 1, y, DARK.alpha(0.9));
      }
    }
  }
}

}  // namespace zint

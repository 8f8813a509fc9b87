// How the room bosses, their minions, shots, hazards, telegraphs and lights
// are drawn, layer by layer (floor marks, sorted actors, puffs, glows, over
// the dark). Immediate: redone every frame from the fight state.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "catacombs/boss.h"
#include "catacombs/boss_light.h"
#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "game/bosses/boss_pen.h"
#include "game/game.h"
#include "game/pixel_draw.h"
#include "game/world_view.h"

namespace zint {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TAU = 2 * PI;

// Colours that carry a meaning, from the game's palette.
constexpr Color OUTLINE{0x0b, 0x08, 0x10};
constexpr Color GHOST_LINE{0x18, 0x1c, 0x2e};
constexpr Color SPIRIT = CatacombsView::SPIRIT;  // the rooms' one spirit teal
constexpr Color SPIRIT_PALE{0xd8, 0xf4, 0xee};
constexpr Color BLOOD{0xd0, 0x50, 0x4a};
constexpr Color BLOOD_BRIGHT{0xef, 0x8a, 0x7f};
constexpr Color MAGIC{0x7a, 0x4a, 0x9a};
constexpr Color MAGIC_PALE{0xb9, 0xa8, 0xd8};
constexpr Color SHADOW{0x0b, 0x08, 0x10};
constexpr Color BONE{0xeb, 0xe0, 0xc9};
constexpr Color BONE_DIM{0xa8, 0x9c, 0x86};
constexpr Color TEAR{0xb8, 0xe8, 0xff};
constexpr Color TEAR_D{0x5a, 0x6a, 0x9a};
constexpr Color WEB{0xd6, 0xc0, 0xae};
constexpr Color LANTERN{0xf4, 0xb6, 0x3a};
constexpr Color SOIL{0x3b, 0x2a, 0x22};
constexpr Color SOIL_LIT{0x6e, 0x4a, 0x32};
constexpr Color SOIL_TOP{0x9a, 0x6a, 0x42};
constexpr Color WHITE{0xff, 0xfb, 0xf2};
constexpr Color INK{0x2b, 0x1e, 0x1b};

// The roller's face and a sung note, one row a string.
constexpr std::array<std::string_view, 5> ROLL_SKULL = {".###.", "#.#.#", "#####", ".#.#.", ".###."};
constexpr std::array<std::string_view, 5> NOTE = {"..##", "..#.", "..#.", "###.", "##.."};

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int ri(double v) { return static_cast<int>(std::lround(v)); }
double clamp01(double k) { return std::clamp(k, 0.0, 1.0); }
// Rounds down rather than towards zero, so a slightly negative phase gives -1, which `wrap` then
// turns into the last frame.
int fl(double v) { return static_cast<int>(std::floor(v)); }
// Keeps the result in 0..n-1 for negative v too: wrap(-1, 8) is (-1 + 8) % 8 = 7. A plain % would
// give -1 and a source rectangle left of the sheet. n must be positive.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// Pairs a canvas with the camera for one drawing pass. It keeps a reference to the canvas, so it
// is built on the spot and must not outlive it. Apart from `at`, the methods take screen
// coordinates.
struct Pen {
  Canvas& c;
  Vec2 cam;
  // World to screen, snapped to whole pixels. Parts placed at whole offsets from one snapped point
  // move together and don't jitter against each other as the camera scrolls.
  Vec2 at(Vec2 w) const { return {static_cast<double>(ri(w.x - cam.x)), static_cast<double>(ri(w.y - cam.y))}; }
  // Empty sizes and zero alpha are dropped here, so callers can pass a faded-out colour or a
  // height that has come out negative without checking first.
  void rect(double x, double y, double w, double h, Color col) const {
    if (w > 0 && h > 0 && col.a > 0) c.fill_rect(Rect{x, y, w, h}, col);
  }
  void px(double x, double y, Color col) const { rect(std::round(x), std::round(y), 1, 1, col); }
  // n dots on an ellipse squashed in y; n 0 takes max(16, 1.6 r).
  void dots(Vec2 s, double r, double squash, Color col, int n = 0) const {
    // For example r 30 gives 48 dots and r 6 gives the floor of 16, so small rings still close.
    if (n <= 0) n = std::max(16, ri(1.6 * r));
    for (int j = 0; j < n; ++j) {
      const double a = static_cast<double>(j) / n * TAU;
      px(s.x + std::cos(a) * r, s.y + std::sin(a) * r * squash, col);
    }
  }
  // Filled row by row, each row 2w + 1 wide so the shape stays centred on s. With rx 8 and ry 3
  // the rows are 17 wide in the middle, then 15, 11 and 1 towards the top and bottom.
  void ellipse(Vec2 s, double rx, double ry, Color col) const {
    const int h = std::max(0, ri(ry));
    for (int yy = -h; yy <= h; ++yy) {
      // A ry that rounds to 0 leaves one full-width row. When ry is rounded up, as 2.6 to 3, the
      // outermost k passes 1, and the max(0, ...) in the next step keeps the square root valid.
      const double k = h > 0 ? static_cast<double>(yy) / (ry > 0 ? ry : 1) : 0.0;
      const int w = fl(rx * std::sqrt(std::max(0.0, 1 - k * k)));
      rect(s.x - w, s.y + yy, 2.0 * w + 1, 1, col);
    }
  }
  // half is the half-width; the height follows from it but stays at least one row each way. half
  // 18 gives ry of about 5.1.
  void shadow(Vec2 s, double half) const { ellipse(s, half, std::max(1.0, half / 3.5), SHADOW.alpha(0.45)); }
  // Marks '#' cells as single pixels with (x, y) as the top-left cell; other characters leave the
  // background alone.
  template <std::size_t N>
  void glyph(const std::array<std::string_view, N>& g, double x, double y, Color col) const {
    for (std::size_t r = 0; r < N; ++r)
      for (std::size_t k = 0; k < g[r].size(); ++k)
        if (g[r][k] == '#') px(x + static_cast<double>(k), y + static_cast<double>(r), col);
  }
  // A disc stack: discs from large and faint to small and strong.
  void glow(Vec2 s, double r, Color col, double strength) const {
    if (strength <= 0) return;
    const double rs[] = {r, r * 0.66, r * 0.4};
    const double as[] = {0.10, 0.14, 0.20};
    // The discs overlap, so the centre gets all three layers and the rim just the faintest.
    // Strength may go above 1: at 1.6 the inner disc has alpha 0.32. Discs with a radius below one
    // pixel are left out.
    for (int i = 0; i < 3; ++i)
      if (rs[i] >= 1) boss_pen::BossPen{c, {}}.disc(s, rs[i], col.alpha(std::min(1.0, as[i] * strength)));
  }
};

double warn_k(double t, double from, double at) {
  return clamp01((t - from) / std::max(BossConfigs::EPS, at - from));
}

}  // namespace

// ---------------------------------------------------------------- sheets

const Texture& Boss::sheet(std::string_view name) const {
  // Loads on first use and then serves from the cache. A failed load is stored as an empty
  // texture, so a missing image is tried once and not again every frame; callers check empty().
  auto it = _sheets.find(name);
  if (it != _sheets.end()) return it->second;
  auto t = Texture::load_package(std::string(FOLDER) + std::string(name) + ".png");
  return _sheets.emplace(std::string(name), t ? *t : Texture{}).first->second;
}

// A white copy of the sheet, cached the same way. White takes on whatever colour it is modulated
// with, so one copy serves both the outlines and the hit flash.
const Texture& Boss::silhouette(std::string_view name) const {
  auto it = _silhouettes.find(name);
  if (it != _silhouettes.end()) return it->second;
  const Texture& t = sheet(name);
  return _silhouettes.emplace(std::string(name), t.empty() ? Texture{} : t.white_texture()).first->second;
}

// Draws one frame of a horizontal strip of size x size frames, with tl as its top-left on screen.
// `clip` keeps just that many rows from the top, which is how a body sinks into the ground;
// without it the whole frame is shown.
void Boss::outlined(Canvas& c, std::string_view name, int frame, int size, Vec2 tl, bool flip, Color outline,
                    double alpha, bool flash, std::optional<int> clip) const {
  const int h = clip ? std::clamp(*clip, 0, size) : size;
  // Written as a negated test so that a NaN alpha is turned away along with zero and negative
  // ones.
  if (h <= 0 || !(alpha > 0)) return;
  // This reference stays in use while `silhouette` runs. That call asks `sheet` for the same name
  // again, but finds the entry made here and adds nothing to this cache.
  const Texture& t = sheet(name);
  if (t.empty()) return;
  const Texture& w = silhouette(name);
  const IRect src{frame * size, 0, size, h};
  const double a = std::min(1.0, alpha);
  const Vec2 p{std::round(tl.x), std::round(tl.y)};
  // Four tinted copies, each shifted by one pixel, go down first; the body then covers their
  // middle and leaves a one-pixel rim. Drawing the body earlier would bury it. The outline's own
  // alpha is multiplied in, so a translucent outline stays translucent.
  for (const Vec2 o : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
    c.texture_region(w, src, p + o, {.mirror = flip, .modulate = outline.alpha(a * outline.a / 255.0)});
  c.texture_region(t, src, p, {.mirror = flip, .modulate = Color{255, 255, 255}.alpha(a)});
  // Laid over the finished body, so at full alpha the frame turns into a plain white shape inside
  // its outline.
  if (flash) c.texture_region(w, src, p, {.mirror = flip, .modulate = WHITE.alpha(a)});
}

// ---------------------------------------------------------------- poses

namespace {

// Which frame to show and how many pixels it is lowered into the ground; a sink of 0 stands on the
// floor.
struct Pose {
  std::string_view sheet;
  int frame = 0;
  int sink = 0;
};

}  // namespace

// Picks sheet and frame from the foe's kind and the mode of the running fight, and changes no
// fight state. `draw_glows` repeats much of this frame choice to place lights on the sprites, so
// timing changes here have to be made there as well.
void Boss::draw_body(Canvas& canvas, Vec2 cam, const Enemy& e) const {
  const Pen pen{canvas, cam};
  const RoomFoe& s = e.cs;
  const double t = cat.t;
  const double time = tm();
  const Vec2 f = pen.at(s.f);
  // The hit flash comes from either source: 0.09 after the foe's own hit time, or as long as the
  // enemy's flash counter is above zero.
  const bool flash = t - s.hit < 0.09 || e.flash > 0;
  const bool flip = s.face == 1;
  switch (s.kind) {
    case RoomKind::Widow: {
      // Null when another fight is held in C; the fallbacks below then give a plain idle pose on
      // the ground.
      const auto* W = std::get_if<WidowFight>(&C);
      const int lift = W ? W->lift : 0;
      const double dim = W ? W->dim_k : 0;
      using M = WidowFight::Mode;
      const M mode = W ? W->mode : M::None;
      const BossConfigs::Widow& c = cfg.widow;
      // The shadow narrows as she rises: lift 0 gives a half-width of 22, lift 80 gives 12, and
      // from 128 up it stays at 6.
      pen.shadow(f, std::max(6.0, 22 - lift / 8.0));
      std::string_view sh = "widow_idle";
      int fr = wrap(fl(t * 6), 8);
      // Aim and Spit share one sheet. Aim spreads frames 0 to 4 over its length, Spit goes on from
      // 5 to 8 over 0.45. The min holds the last frame if the mode runs longer than that.
      if (mode == M::Aim) {
        sh = "widow_spit";
        fr = std::min(4, fl(time / std::max(BossConfigs::EPS, c.aim) * 5));
      } else if (mode == M::Spit) {
        sh = "widow_spit";
        fr = std::min(8, 5 + fl(time / 0.45 * 4));
      } else if (mode == M::Walk || mode == M::Dim) {
        sh = "widow_walk2";
        fr = wrap(fl(t * 10 + s.ph), 8);
      }
      // Half of the 64-pixel frame centres it on the foot point; the feet row lands on the floor,
      // raised by lift.
      const Vec2 tl = f - Vec2{32, static_cast<double>(WIDOW_FEET + lift)};
      // The thread runs from the top of the canvas to 20 rows below the top of the frame. It goes
      // down before the body, which covers its lower end. If the frame is far above the view the
      // height is negative and `rect` skips it.
      if (lift > 0) pen.rect(f.x, 0, 1, tl.y + 20, WEB.alpha(0.8));
      // Dimming fades just the outline, down to a quarter at dim 1; the body itself stays opaque.
      outlined(canvas, sh, std::max(0, fr), 64, tl, flip, OUTLINE.alpha(1 - 0.75 * dim), 1.0, flash);
      return;
    }
    case RoomKind::Hound: {
      const auto* H = std::get_if<HoundFight>(&C);
      using M = HoundFight::Mode;
      const M mode = H ? H->mode : M::None;
      // Below ground there is no body to draw. `draw_floor` shows the mound or the burst mark for
      // these two modes.
      if (mode == M::Under || mode == M::Mark) return;
      const BossConfigs::Hound& c = cfg.hound;
      // The run cycle is the starting pose, and modes not named in the switch keep it.
      Pose p{"hound_run", wrap(fl(t * 12 + s.ph), 8), 0};
      switch (mode) {
        case M::Crouch: p = {"hound_lunge", std::min(2, fl(time / c.crouch * 3)), 0}; break;
        // Follows distance covered, not time, so the leap fits a run of any length: 50 of 100
        // gives 3 + 2 = frame 5. The divisor is at least 1 in case run_to is zero.
        case M::Lunge: p = {"hound_lunge", 3 + std::min(3, fl(H->went / std::max(1.0, H->run_to) * 4)), 0}; break;
        case M::Skid: p = {"hound_lunge", time < c.skid / 2 ? 7 : 8, 0}; break;
        case M::Dig: {
          const double q = time / c.dig;
          // The digging frames span the whole mode, but the body starts to sink at q 0.35 and is
          // fully down at q 1; at q 0.675 the easing gets 0.5.
          p = {"hound_dig", std::min(5, fl(6 * q)), ri(ease_in(clamp01((q - 0.35) / 0.65)) * HOUND_SINK)};
          break;
        }
        // The reverse of digging: the body starts at full depth and comes up over `rise`, holding
        // one frame of the lunge.
        case M::Burst: p = {"hound_lunge", 4, ri((1 - ease_out(clamp01(time / c.rise))) * HOUND_SINK)}; break;
        case M::Howl: p = {"hound_lunge", 4, 0}; break;
        default: break;
      }
      // Past 30 pixels of sink so little shows above ground that the shadow is dropped.
      if (p.sink <= 30) pen.shadow(f, 18);
      const Vec2 tl = f - Vec2{32, static_cast<double>(HOUND_FEET - p.sink)};
      std::optional<int> clip;
      if (p.sink > 0) {
        // Cuts the frame just below the foot line. Since tl.y is f.y - HOUND_FEET + sink, this
        // comes to HOUND_FEET - sink + 1 rows, one fewer for each pixel sunk. `outlined` clamps
        // it, so a deep sink simply draws nothing.
        clip = ri(f.y + 1 - tl.y);
        // Clods of soil circle the hole on a flat ellipse, a quarter turn apart. They are drawn
        // before the body, which covers those it overlaps.
        for (int i = 0; i < 4; ++i) {
          const double a = t * 6 + i * PI / 2;
          pen.rect(f.x + std::cos(a) * 12, f.y + std::sin(a) * 3 - 1, 2, 2, SOIL);
        }
      }
      outlined(canvas, p.sheet, std::max(0, p.frame), 64, tl, flip, OUTLINE, 1.0, flash, clip);
      if (mode == M::Howl) {
        const Vec2 mouth = f + Vec2{14.0 * s.face, -30};
        for (double k = std::fmod(time, 0.4); k < time && k < 1.2; k += 0.4) {
          const double age = time - k;
          if (age < 0.8) pen.dots(mouth, 4 + age * 40, 0.7, BONE.alpha(1 - age / 0.8));
        }
      }
      return;
    }
    case RoomKind::King: {
      const auto* K = std::get_if<KingFight>(&C);
      using M = KingFight::Mode;
      const M mode = K ? K->mode : M::None;
      const BossConfigs::King& c = cfg.king;
      Pose p{"bone_king", 0, 0};
      double shake = 0;
      switch (mode) {
        case M::Raise: p = {"king_cast", std::min(5, fl(time / c.raise * 6)), 0}; break;
        // Strike carries on from Raise on the same sheet. With a rate of 4 for three frames, frame
        // 8 is reached halfway through and held for the rest.
        case M::Strike: p = {"king_cast", std::min(8, 6 + fl(time / c.strike * 4)), 0}; break;
        case M::Fall: p = {"king_fall", std::min(8, fl(time / c.fall * 9)), 0}; break;
        // Lies on the last frame of the fall and shakes sideways by at most one pixel, with the
        // rate rising from 20 towards 50 as the pile nears its end.
        case M::Pile:
          p = {"king_fall", 8, 0};
          shake = std::round(std::sin(t * (20 + 30 * time / c.pile)));
          break;
        // Plays the fall backwards, from frame 8 to 0, so the king gets up from the very picture
        // `Pile` held.
        case M::Rise: p = {"king_fall", std::max(0, 8 - fl(time / c.rise * 9)), 0}; break;
        default:
          if (K && K->moving) p = {"king_walk", wrap(fl(t * 6), 8), 0};
          break;
      }
      pen.shadow(f, 18);
      outlined(canvas, p.sheet, std::max(0, p.frame), 64, f - Vec2{32 - shake, static_cast<double>(KING_FEET)}, flip,
               OUTLINE, 1.0, flash);
      return;
    }
    case RoomKind::Mourner: {
      const auto* M = std::get_if<MournerFight>(&C);
      using Mo = MournerFight::Mode;
      const Mo mode = M ? M->mode : Mo::None;
      const BossConfigs::Mourner& c = cfg.mourner;
      // An unset `gone` counts as time -9, long enough ago for a ghost that was not struck away to
      // be fully visible.
      const double since = t - s.gone.value_or(-9.0);
      // Hidden at first, then faded in over the last 0.6 before popBack. With popBack 2: nothing
      // until 1.4, half at 1.7, full from 2 on. `draw_glows` uses the same sum so the light
      // returns with the body.
      const double a = since >= c.popBack ? 1.0 : since < c.popBack - 0.6 ? 0.0 : (since - c.popBack + 0.6) / 0.6;
      if (a <= 0) return;
      // Hovers up to 2 pixels around c.lift, with each ghost at its own phase. The glow code
      // computes the same value; if the two differ, the flame drifts off the sprite.
      const int lift = ri(c.lift + std::sin(t * 2.2 + s.ph) * 2);
      Pose p{"mourner_float", wrap(fl(t * 7 + s.ph), 8), 0};
      const double W = c.wailWind, L = c.wailFor;
      if (mode == Mo::Weep) {
        // Three stretches: frames 0 to 4 until q 0.3, then 3 and 4 by turns until 0.75, then back
        // down. At q 0.875 the last stretch gives 4 - 2 = frame 2.
        const double q = time / c.weep;
        int fr = q < 0.3 ? fl(q / 0.3 * 5) : q < 0.75 ? 3 + wrap(fl(t * 8), 2) : std::max(0, 4 - fl((q - 0.75) / 0.25 * 5));
        p = {"mourner_weep", std::min(4, fr), 0};
      } else if (mode == Mo::Wail) {
        // The wind-up plays frames 0 to 5, the wail itself swaps between 5 and 6, and the last
        // 0.25 steps through 8, 7 and 6. The max guards against running below frame 0 if the mode
        // lasts longer.
        if (time < W)
          p = {"mourner_wail", std::min(5, fl(time / W * 6)), 0};
        else if (time < W + L - 0.25)
          p = {"mourner_wail", 5 + wrap(fl(t * 10), 2), 0};
        else
          p = {"mourner_wail", std::max(0, 8 - fl((time - W - L + 0.25) / 0.25 * 3)), 0};
      }
      // Just copy 0 shows the white hit flash; a struck copy keeps its normal look. Ghosts are
      // also not mirrored, whichever way they face.
      const bool real = s.copy == 0;
      outlined(canvas, p.sheet, std::max(0, p.frame), 64, f - Vec2{32, static_cast<double>(MOURNER_HEM + lift)}, false,
               GHOST_LINE.alpha(0.9), a, real && flash);
      return;
    }
    case RoomKind::Skull: {
      const auto* Q = std::get_if<ChoirFight>(&C);
      // Finds out whether this enemy is the skull whose turn it is, by comparing addresses. The
      // empty check has to come first, as the index is taken modulo the list size.
      const bool current = Q && !Q->skulls.empty() && Q->skulls[static_cast<std::size_t>(Q->cur) % Q->skulls.size()].get() == &e;
      const bool sings = current && t - Q->sing_at < 0.4;
      // The skull is drawn at its own position while its shadow stays at the foot point, so it
      // appears to float.
      const Vec2 p = pen.at(e.pos);
      pen.shadow(f, 7);
      // The place in the ring shifts the frame, so neighbouring skulls are not all at the same
      // point of the cycle.
      const int fr = wrap(fl(t * (current ? 10 : 6) + s.ring_i), 6);
      outlined(canvas, "skull_sing", fr, 32, p - Vec2{16, static_cast<double>(SKULL_MID + (sings ? 2 : 0))}, false,
               current ? SPIRIT : OUTLINE, 1.0, flash);
      return;
    }
    case RoomKind::Pup: {
      pen.shadow(f, 7);
      const bool idle = !s.moving;
      const int fr = wrap(fl(t * (idle ? 8 : 12) + s.ph), 8);
      outlined(canvas, idle ? "pup_idle" : "pup_run", fr, 32, f - Vec2{16, static_cast<double>(PUP_FEET)}, flip,
               OUTLINE, 1.0, flash);
      return;
    }
    case RoomKind::Ling: {
      pen.shadow(f, 4);
      const double x = f.x, y = f.y - 4;
      // There is no sheet to whiten for this small foe, so a plain white block stands in for the
      // whole drawing during a flash.
      if (flash) {
        pen.rect(x - 4, y - 2, 8, 4, WHITE);
        return;
      }
      // Flips between 0 and 1. The legs whose row plus step is odd reach one pixel further out, so
      // the middle pair and the outer pairs take turns and the legs seem to scuttle.
      const int step = wrap(fl(t * 12 + s.ph), 2);
      for (int side : {-1, 1})
        for (int l = 0; l < 3; ++l) {
          const int out = (l + step) % 2;
          pen.rect(x + side * (3 + out), y - 1 + l, 1, 1, OUTLINE);
          pen.rect(x + side * (4 + out), y + l, 1, 1, OUTLINE);
        }
      pen.rect(x - 3, y - 2, 5, 4, OUTLINE);
      pen.rect(x - 2, y - 2, 3, 3, INK);
      // The head sits on the side it faces, with one red pixel as the eye at its outer edge.
      pen.rect(x + (s.face == 1 ? 2 : -4), y - 2, 2, 2, OUTLINE);
      pen.px(x + (s.face == 1 ? 3 : -4), y - 2, BLOOD);
      return;
    }
    case RoomKind::Roller: {
      pen.shadow(f, 4);
      const double cx = f.x, cy = f.y - 4;
      if (flash) {
        pen.rect(cx - 3, cy - 3, 7, 7, WHITE);
        return;
      }
      pen.rect(cx - 3, cy - 3, 7, 7, OUTLINE);
      // Number of quarter turns, 0 to 3, advancing ten times per unit of time.
      const int q = wrap(fl(t * 10 + s.ph), 4);
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 5; ++k) {
          if (ROLL_SKULL[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] != '#') continue;
          int x = k - 2, y = r - 2;
          // One quarter turn about the centre cell: (2, 0) goes to (0, 2), then to (-2, 0). The
          // pair is built from the old values before either is assigned; setting x first would
          // spoil y.
          for (int i = 0; i < q; ++i) std::tie(x, y) = std::pair{-y, x};
          pen.px(cx + x, cy + y, BONE);
        }
      // The eyes go on after the turning loop at fixed spots, so they stay in place while the
      // skull pattern turns beneath them.
      pen.px(cx - 1, cy - 1, INK);
      pen.px(cx + 1, cy - 1, INK);
      return;
    }
    default: return;
  }
}

// ---------------------------------------------------------------- sorted

void Boss::sort_items(std::vector<SortItem>& out) const {
  const double t = cat.t;
  // Each item gives a world point to sort by and a callback that draws later. The callback
  // captures the index, not a reference, and looks the spike up again when it runs.
  for (std::size_t i = 0; i < spikes.size(); ++i)
    out.push_back({spikes[i].p - Vec2{0, 14}, [this, i](WorldView& v) {
                     // The list may have shrunk since the item was queued, in which case there is
                     // nothing left to draw. The bolts and the fallen boss below are checked again
                     // for the same reason.
                     if (i >= spikes.size()) return;
                     const Pen pen{v.canvas(), v.cam()};
                     const Spike& s = spikes[i];
                     const Vec2 p = pen.at(s.p);
                     const double tt = cat.t;
                     // Before `at` this is just a warning crack on the floor, growing stronger as
                     // the moment nears; from `at` on the spear itself is shown.
                     if (tt < s.at) {
                       const double k = warn_k(tt, s.from, s.at);
                       // Swings between 0.5 and 1, so the crack flickers but does not vanish.
                       const double pulse = 0.75 + 0.25 * std::sin(tt * 20);
                       const double a = (0.45 + 0.55 * k) * pulse;
                       pen.ellipse(p, 5, 2, SHADOW.alpha(0.5 * a));
                       pen.rect(p.x - 3, p.y, 3, 1, MAGIC.alpha(a));
                       pen.rect(p.x, p.y - 1, 3, 1, MAGIC.alpha(a));
                       if (k > 0.6) pen.px(p.x, p.y, WHITE.alpha(std::min(1.0, (k - 0.6) * 2 * pulse)));
                       return;
                     }
                     const double u = (tt - s.at) / cfg.king.spearUp;
                     // Shoots up during the first quarter, stands at 13 pixels until u 0.6, then
                     // sinks back by u 1. At u 0.7 the height is 13 * 0.75, rounded to 10. After u
                     // 1 it is 0 and the next line leaves.
                     const int h = ri(13 * (u < 0.25 ? ease_out(u / 0.25) : 1 - clamp01((u - 0.6) / 0.4)));
                     if (h <= 0) return;
                     pen.ellipse(p, 4, 1, SHADOW.alpha(0.5));
                     pen.rect(p.x - 2, p.y - 1, 5, 2, BONE_DIM);
                     pen.rect(p.x - 1, p.y - h, 3, h, OUTLINE);
                     pen.rect(p.x, p.y - h, 1, h, BONE);
                     pen.px(p.x, p.y - h - 1, OUTLINE);
                   }});
  for (std::size_t i = 0; i < bolts.size(); ++i)
    out.push_back({bolts[i].p - Vec2{0, 8}, [this, i](WorldView& v) {
                     if (i >= bolts.size()) return;
                     const Pen pen{v.canvas(), v.cam()};
                     const Bolt& b = bolts[i];
                     const Vec2 p = pen.at(b.p);
                     const double sp = b.v.length();
                     // A bolt that is not moving has no direction, so it is taken as heading down
                     // the screen; this avoids dividing by zero.
                     const Vec2 u = sp > 1e-9 ? b.v / sp : Vec2{0, 1};
                     // Dots behind the bolt along its flight, 3 pixels apart and fading: 0.52,
                     // 0.34, 0.16 for the first three.
                     auto trail = [&](int n, Color col) {
                       for (int k = 1; k <= n; ++k) pen.px(p.x - u.x * 3 * k, p.y - u.y * 3 * k, col.alpha(0.7 - 0.18 * k));
                     };
                     switch (b.kind) {
                       case BoltKind::Note:
                         trail(3, SPIRIT);
                         pen.glyph(NOTE, p.x - 2, p.y - 3, SPIRIT);
                         break;
                       case BoltKind::Tear:
                         pen.rect(p.x, p.y - 7, 1, 5, TEAR.alpha(0.4));
                         pen.rect(p.x - 1, p.y - 1, 3, 3, TEAR_D);
                         pen.rect(p.x, p.y - 2, 1, 4, TEAR);
                         break;
                       case BoltKind::Bone:
                         // Tumbles by swapping between an upright and a flat bone twelve times per
                         // unit of time, counted from the bolt's own start.
                         if (fl((cat.t - b.t) * 12) % 2 == 1)
                           pen.rect(p.x - 1, p.y - 3, 2, 6, BONE), pen.px(p.x - 1, p.y - 3, OUTLINE);
                         else
                           pen.rect(p.x - 3, p.y - 1, 6, 2, BONE), pen.px(p.x + 2, p.y, BONE_DIM);
                         break;
                       case BoltKind::Orb:
                         trail(4, MAGIC);
                         PixelDraw::disc(v.canvas(), p, 3, MAGIC);
                         pen.rect(p.x - 1, p.y - 1, 2, 2, MAGIC_PALE);
                         break;
                       case BoltKind::Web:
                         trail(3, WEB);
                         PixelDraw::disc(v.canvas(), p, 2, WEB);
                         pen.px(p.x - 1, p.y - 1, WHITE);
                         break;
                     }
                   }});
  // A fallen widow, hound or king stays among the sorted actors and fades out over FADE. The
  // mourner and the choir leave no body here.
  if (down && down->kind != Kind::Mourner && down->kind != Kind::Choir && t - down->t < FADE)
    out.push_back({down->f - Vec2{0, 14}, [this](WorldView& v) {
                     if (!down) return;
                     const double a = 1 - clamp01((cat.t - down->t) / FADE);
                     const Vec2 f = Pen{v.canvas(), v.cam()}.at(down->f);
                     const bool flip = down->face == 1;
                     // Each lies or stands at the spot stored in `down`, so this needs no live
                     // enemy. The king uses the last frame of his fall, the others the first frame
                     // of their usual sheet.
                     if (down->kind == Kind::Widow)
                       outlined(v.canvas(), "widow_idle", 0, 64, f - Vec2{32, WIDOW_FEET}, flip, OUTLINE, a);
                     else if (down->kind == Kind::Hound)
                       outlined(v.canvas(), "hound_run", 0, 64, f - Vec2{32, HOUND_FEET}, flip, OUTLINE, a);
                     else if (down->kind == Kind::King)
                       outlined(v.canvas(), "king_fall", 8, 64, f - Vec2{32, KING_FEET}, flip, OUTLINE, a);
                   }});
}

// ---------------------------------------------------------------- floor

void Boss::draw_floor(Canvas& canvas, Vec2 cam) const {
  const Pen pen{canvas, cam};
  const double t = cat.t;
  // Webs come before the check for a running fight, so those still in the list are drawn when it
  // is over as well.
  for (const Web& w : webs) {
    const double age = t - w.t;
    // Fades in over 0.15 and out over the last 1.0 of its life; the smaller of the two wins. With
    // webLife 5, an age of 4.5 gives 0.5.
    const double a = std::min(clamp01(age / 0.15), clamp01((cfg.widow.webLife - age) / 1.0));
    if (a <= 0) continue;
    const Vec2 p = pen.at(w.p);
    const double R = cfg.widow.webR;
    const Color col = WEB.alpha(0.55 * a);
    for (int k = 0; k < 8; ++k) {
      // The web's start time doubles as its rotation, so webs differ from one another, yet each
      // keeps its angle as long as it lies there.
      const double ang = w.t + k * PI / 4;
      for (double r = 2; r <= R; r += 3) pen.px(p.x + std::cos(ang) * r, p.y + std::sin(ang) * r * 0.6, col);
    }
    pen.dots(p, 0.45 * R, 0.6, col);
    pen.dots(p, 0.85 * R, 0.6, col);
  }
  // All that follows reads the mode and the main foe of a live fight, so it stops here without
  // one.
  if (!fighting() || !main) return;
  const double time = tm();
  const Vec2 f = pen.at(main->cs.f);
  if (const auto* W = std::get_if<WidowFight>(&C)) {
    using M = WidowFight::Mode;
    const BossConfigs::Widow& c = cfg.widow;
    if (W->mode == M::Aim) {
      const double k = clamp01(time / std::max(BossConfigs::EPS, c.aim));
      const Vec2 h = pen.at(main->cs.f + Vec2{18.0 * main->cs.face, -18});
      const Vec2 d = pen.at(W->aim) - h;
      const double len = d.length();
      // Dots from head to target, brighter as the shot nears. Starting at 8 also means a target
      // closer than that draws nothing, so the division by len is not reached when len is 0.
      for (double r = 8; r < len; r += 6) pen.px(h.x + d.x / len * r, h.y + d.y / len * r, WEB.alpha(0.3 + 0.6 * k));
    } else if (W->mode == M::Mark || W->mode == M::Fall) {
      // The shadow grows from 40% to the full slam radius during Mark and stays full during Fall.
      // `draw_over_dark` puts a ring of the same radius around it, so the two sums must agree.
      const double k = W->mode == M::Mark ? clamp01(time / std::max(BossConfigs::EPS, c.mark)) : 1.0;
      pen.ellipse(pen.at(W->tgt), c.slam * (0.4 + 0.6 * k), c.slam * (0.4 + 0.6 * k) * 0.5,
                  SHADOW.alpha(0.2 + 0.35 * k));
    }
  } else if (const auto* H = std::get_if<HoundFight>(&C)) {
    using M = HoundFight::Mode;
    const BossConfigs::Hound& c = cfg.hound;
    if (H->mode == M::Crouch) {
      const double k = clamp01(time / c.crouch);
      const Vec2 u = Vec2::from_angle(H->dir);
      // Dashes along the coming charge, from just outside the body out to run_to, which is also
      // the distance the lunge frames are measured by.
      for (double r = 14; r < H->run_to; r += 6)
        pen.rect(std::round(f.x + u.x * r), std::round(f.y + u.y * r), 2, 1, BLOOD.alpha(0.3 + 0.6 * k));
    } else if (H->mode == M::Under) {
      // A moving mound of turned earth, lit on its top-left.
      pen.ellipse(f, 8, 3, SHADOW.alpha(0.6));
      pen.ellipse(f - Vec2{0, 1}, 7, 2, SOIL_LIT);
      pen.rect(f.x - 4, f.y - 3, 5, 1, SOIL_TOP);
      pen.rect(f.x + 2, f.y - 1, 2, 1, BONE_DIM);
    } else if (H->mode == M::Mark) {
      const double k = clamp01(time / std::max(BossConfigs::EPS, c.mark));
      const Vec2 p = pen.at(H->tgt);
      pen.ellipse(p, c.burstR, c.burstR * 0.5, SHADOW.alpha(0.2 + 0.3 * k));
      // The edge of the burst, at c.burstR, switches to the brighter red for the last 40% of the
      // warning.
      pen.dots(p, c.burstR, 0.5, (k > 0.6 ? BLOOD_BRIGHT : BLOOD).alpha(0.4 + 0.6 * k), 32);
    }
  } else if (const auto* Q = std::get_if<ChoirFight>(&C)) {
    const Vec2 c = pen.at(Q->center);
    const double R = cfg.choir.ring;
    pen.dots(c, R, 0.7, SPIRIT.alpha(0.25), 48);
    for (int k = 0; k < 5; ++k) {
      // Each line spans two fifths of a turn and starts where the one before ended, so five of
      // them close into a star with one tip at the top. The factor 0.56 is 0.8 * 0.7, matching the
      // squash of the ring around it.
      const double a0 = -PI / 2 + k * 2 * TAU / 5, a1 = a0 + 2 * TAU / 5;
      const Vec2 p0 = c + Vec2{std::cos(a0) * R * 0.8, std::sin(a0) * R * 0.56};
      const Vec2 p1 = c + Vec2{std::cos(a1) * R * 0.8, std::sin(a1) * R * 0.56};
      for (double s = 0; s < 1; s += 0.08) pen.px(p0.x + (p1.x - p0.x) * s, p0.y + (p1.y - p0.y) * s, SPIRIT.alpha(0.2));
    }
  } else if (const auto* K = std::get_if<KingFight>(&C)) {
    using M = KingFight::Mode;
    if (K->mode == M::Raise) {
      const double k = clamp01(time / cfg.king.raise);
      pen.dots(f, 14 + 12 * k, 0.5, MAGIC.alpha(0.4 + 0.5 * k), 36);
    } else if (K->mode == M::Pile) {
      const double q = time / cfg.king.pile;
      for (int i = 0; i < 6; ++i) {
        const double a = i * 1.05 + 0.4;
        // Bones slide in from 30 pixels to the centre, again and again, one and a half rounds per
        // pile. The i / 6 staggers them: at q 0 the fourth is already halfway, at 15.
        const double d = 30 * (1 - std::fmod(q * 1.5 + i / 6.0, 1.0));
        pen.rect(std::round(f.x + std::cos(a) * d), std::round(f.y + std::sin(a) * d * 0.5), 2, 1, BONE);
      }
    }
  }
}

// ---------------------------------------------------------------- puffs

void Boss::draw_puffs(Canvas& canvas, Vec2 cam) const {
  const Pen pen{canvas, cam};
  const double t = cat.t;
  // Every speck is worked out from the puff's age alone, so nothing is stored per speck. A puff
  // past its span draws nothing but is not removed here.
  for (const Puff& p : puffs) {
    const double d = t - p.t;
    const Vec2 s = pen.at(p.p);
    switch (p.kind) {
      case PuffKind::Shards:
        if (d >= 0.6) break;
        for (int i = 0; i < 8; ++i) {
          // Eight directions with speeds 30, 38 and 46 by turns. The 80 * d * d term pulls the
          // shards down: after 0.5 it adds 20 pixels.
          const double a = i * TAU / 8, sp = 30 + (i % 3) * 8;
          pen.rect(std::round(s.x + std::cos(a) * sp * d), std::round(s.y + std::sin(a) * sp * 0.7 * d + 80 * d * d), 2, 1,
                   BONE.alpha(1 - d / 0.6));
        }
        break;
      case PuffKind::Dirt:
        if (d >= 0.45) break;
        for (int i = 0; i < 5; ++i) {
          // A fan around straight up, 0.45 radians between clods, which then fall back faster than
          // the shards do.
          const double a = -PI / 2 + (i - 2) * 0.45, sp = 26 + (i % 2) * 10;
          pen.rect(std::round(s.x + std::cos(a) * sp * d), std::round(s.y + std::sin(a) * sp * d + 120 * d * d), 2, 2,
                   SOIL.alpha(1 - d / 0.45));
        }
        break;
      case PuffKind::Wave:
        if (d >= 0.3) break;
        // The ring opens from 30% of p.r to the whole of it while fading out.
        pen.dots(s, p.r * (0.3 + 0.7 * d / 0.3), 0.5, BONE.alpha(1 - d / 0.3), 36);
        break;
      default: {
        if (d >= 0.35) break;
        const Color col = p.kind == PuffKind::Note ? SPIRIT : p.kind == PuffKind::Curse ? MAGIC : BONE_DIM;
        // Plain puffs spread twice as fast as the coloured ones: at age 0.3 they are 12 pixels
        // out, not 6.
        const double reach = d * (p.kind == PuffKind::Puff ? 40 : 20);
        for (int i = 0; i < 6; ++i)
          pen.px(s.x + std::cos(i * 1.1) * reach, s.y + std::sin(i * 1.1) * reach, col.alpha(1 - d / 0.35));
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- over the dark

void Boss::draw_over_dark(Canvas& canvas, Vec2 cam) const {
  // Nothing is shown unless there is a boss and the room in view is the boss's own.
  if (kind == Kind::None || room != cat.room) return;
  const Pen pen{canvas, cam};
  const double t = cat.t;
  // Falling-tear warnings are handled before the check on the boss, so lines still in the list
  // show even after it is down. Those that have fallen are skipped.
  for (const TearLine& l : tears) {
    if (l.fell) continue;
    const double k = warn_k(t, l.from, l.at);
    const Vec2 a = pen.at({l.x, l.y0}), b = pen.at({l.x, l.y1});
    // Moves the dashes, 4 on and 4 off, down the line; since the pattern repeats every 8 pixels,
    // the wrap at 8 is not visible.
    const double creep = std::fmod(t * 30, 8);
    for (double y = a.y + creep; y < b.y; y += 8) pen.rect(a.x, y, 1, 4, TEAR.alpha(0.25 + 0.6 * k));
  }
  if (down || !main) return;
  const double time = tm();
  if (const auto* W = std::get_if<WidowFight>(&C)) {
    using M = WidowFight::Mode;
    // Darkens the whole canvas, up to 0.35 at full dim. It comes before the ring below, which
    // therefore keeps its brightness.
    if (W->dim_k > 0) pen.rect(0, 0, canvas.width(), canvas.height(), SHADOW.alpha(0.35 * W->dim_k));
    if (W->mode == M::Mark || W->mode == M::Fall) {
      const double k = W->mode == M::Mark ? clamp01(time / std::max(BossConfigs::EPS, cfg.widow.mark)) : 1.0;
      const double pulse = 0.75 + 0.25 * std::sin(t * 18);
      const Vec2 p = pen.at(W->tgt);
      const double r = cfg.widow.slam * (0.4 + 0.6 * k);
      pen.dots(p, r, 0.5, BLOOD.alpha(pulse), 36);
      // In the second half of the mark four ticks appear around the centre as a crosshair.
      if (k > 0.5) {
        const Color c = BLOOD_BRIGHT.alpha(pulse);
        pen.rect(p.x - 3, p.y, 2, 1, c);
        pen.rect(p.x + 2, p.y, 2, 1, c);
        pen.rect(p.x, p.y - 2, 1, 1, c);
        pen.rect(p.x, p.y + 2, 1, 1, c);
      }
    }
  } else if (const auto* M = std::get_if<MournerFight>(&C)) {
    using Mo = MournerFight::Mode;
    const BossConfigs::Mourner& c = cfg.mourner;
    const Vec2 f = pen.at(main->cs.f);
    if (M->mode != Mo::Merge && M->mode != Mo::Scatter) pen.ellipse(f, 10, 3, SHADOW.alpha(0.5));
    if (M->mode == Mo::Wail) {
      const bool wind = time < c.wailWind;
      // While winding up, the wedge grows from 40% to its full reach; after that it stays at full
      // reach.
      const double reach = wind ? c.wailReach * (0.4 + 0.6 * time / c.wailWind) : c.wailReach;
      for (double r = 16; r < reach; r += 8) {
        // More dots further out keep the spacing across the wedge about even: r 80 gives n 8, so 9
        // dots from one edge to the other.
        const int n = std::max(2, ri(r / 10));
        for (int j = 0; j <= n; ++j) {
          // During the wind-up just the two edges are drawn, so the area shows as an outline
          // before it fills with sound.
          if (wind && j != 0 && j != n) continue;
          const double a = M->dir - c.wailWide + 2 * c.wailWide * j / n;
          double al = 0.45;
          if (!wind) {
            // Three wave fronts run outwards, a third of the reach apart, wrapping back to the
            // centre. With a reach of 120 and 0.25 after the wind-up they stand at 40, 80 and 0;
            // dots within 5 pixels of one light up.
            const double front = std::fmod((time - c.wailWind) * 160, std::max(24.0, c.wailReach));
            for (int w = 0; w < 3; ++w)
              if (std::fabs(r - std::fmod(front + w * c.wailReach / 3, c.wailReach)) < 5) al = 0.95;
          }
          pen.px(f.x + std::cos(a) * r, f.y + std::sin(a) * r, SPIRIT_PALE.alpha(al));
        }
      }
    }
  }
}

// ---------------------------------------------------------------- glows

void Boss::draw_glows(Canvas& canvas, Vec2 cam) const {
  const Pen pen{canvas, cam};
  const double t = cat.t;
  // Bone and web bolts give off no light.
  for (const Bolt& b : bolts) {
    const Vec2 p = pen.at(b.p);
    if (b.kind == BoltKind::Orb) pen.glow(p, 9, MAGIC, 1);
    if (b.kind == BoltKind::Note) pen.glow(p, 8, SPIRIT, 1);
    if (b.kind == BoltKind::Tear) pen.glow(p, 6, TEAR, 0.8);
  }
  // The glow grows with the warning and ends the moment the spear comes up.
  for (const Spike& s : spikes)
    if (t < s.at) pen.glow(pen.at(s.p), 8, MAGIC, warn_k(t, s.from, s.at));
  // The lantern of the fallen widow fades over the same FADE as the body queued in `sort_items`,
  // using the same frame and flip.
  if (down && down->kind == Kind::Widow && t - down->t < FADE) {
    const Vec2 lp = light_point(LightSheet::WidowIdle, 0, down->face == 1);
    pen.glow(pen.at(down->f - Vec2{32, WIDOW_FEET}) + lp, 20, LANTERN, 1 - (t - down->t) / FADE);
  }
  if (!fighting() || !main) return;
  const double time = tm();
  const RoomFoe& s = main->cs;
  if (const auto* W = std::get_if<WidowFight>(&C)) {
    using M = WidowFight::Mode;
    // Sheet and frame follow the same rules as the widow's pose in `draw_body`. They have to stay
    // equal, since the lantern sits at a different point in each frame.
    LightSheet sh = LightSheet::WidowIdle;
    int fr = wrap(fl(t * 6), 8);
    if (W->mode == M::Aim) {
      sh = LightSheet::WidowSpit;
      fr = std::min(4, fl(time / std::max(BossConfigs::EPS, cfg.widow.aim) * 5));
    } else if (W->mode == M::Spit) {
      sh = LightSheet::WidowSpit;
      fr = std::min(8, 5 + fl(time / 0.45 * 4));
    } else if (W->mode == M::Walk || W->mode == M::Dim) {
      sh = LightSheet::WidowWalk;
      fr = wrap(fl(t * 10 + s.ph), 8);
    }
    const Vec2 tl = pen.at(s.f - Vec2{32, static_cast<double>(WIDOW_FEET + W->lift)});
    // Two sines of unrelated speed make an uneven flicker between 0.7 and 1.
    const double flicker = 0.85 + 0.15 * std::sin(t * 9) * std::sin(t * 5.3);
    // Full dimming still leaves the lantern 30% of its light.
    pen.glow(tl + light_point(sh, std::max(0, fr), s.face == 1), 22, LANTERN, (1 - 0.7 * W->dim_k) * flicker);
  } else if (const auto* Q = std::get_if<ChoirFight>(&C)) {
    if (!main->dead) {
      double g;
      if (t - Q->sing_at < 0.3) {
        g = 1.6;
      } else {
        // A negative warn_at means no warning is running. Otherwise the glow climbs from 1 to 2.2
        // with a quick tremble on top, then holds 1.6 for 0.3 once the note is sung.
        const double w = Q->warn_at < 0 ? 0.0 : clamp01((t - Q->warn_at) / std::max(BossConfigs::EPS, cfg.choir.warn));
        g = 1 + 1.2 * w + (w > 0 ? 0.3 * std::sin(t * 30) : 0.0);
      }
      pen.glow(pen.at(main->pos), 16, SPIRIT, g);
    }
  } else if (const auto* K = std::get_if<KingFight>(&C)) {
    using M = KingFight::Mode;
    const Vec2 tl = pen.at(s.f - Vec2{32, static_cast<double>(KING_FEET)});
    if (K->mode == M::Raise || K->mode == M::Strike) {
      // The same frame sums as the king's Raise and Strike poses, so the light stays on the right
      // spot of the sprite. Its strength climbs from 0.4 to 1.6 and stays there through Strike.
      const int fr = K->mode == M::Raise ? std::min(5, fl(time / cfg.king.raise * 6))
                                         : std::min(8, 6 + fl(time / cfg.king.strike * 4));
      const double k = K->mode == M::Raise ? clamp01(time / cfg.king.raise) : 1.0;
      pen.glow(tl + light_point(LightSheet::KingCast, std::max(0, fr), s.face == 1), 16, MAGIC_PALE, 0.4 + 1.2 * k);
    } else if (K->mode == M::Pile) {
      pen.glow(pen.at(s.f), 22, MAGIC, 1);
    }
  } else if (const auto* M = std::get_if<MournerFight>(&C)) {
    using Mo = MournerFight::Mode;
    const BossConfigs::Mourner& c = cfg.mourner;
    // Every ghost is lit by the same rule, without looking at its copy number, so the light does
    // not tell the real one from the others.
    for (const auto& g : M->ghosts) {
      const RoomFoe& gs = g->cs;
      const double since = t - gs.gone.value_or(-9.0);
      const double a = since >= c.popBack ? 1.0 : since < c.popBack - 0.6 ? 0.0 : (since - c.popBack + 0.6) / 0.6;
      if (a <= 0) continue;
      const int lift = ri(c.lift + std::sin(t * 2.2 + gs.ph) * 2);
      const Vec2 tl = pen.at(gs.f - Vec2{32, static_cast<double>(MOURNER_HEM + lift)});
      LightSheet sh = LightSheet::MournerFloat;
      int fr = wrap(fl(t * 7 + gs.ph), 8);
      if (M->mode == Mo::Weep) {
        sh = LightSheet::MournerWeep;
        fr = 0;
      } else if (M->mode == Mo::Wail) {
        sh = LightSheet::MournerWail;
        fr = std::min(5, fl(time / c.wailWind * 6));
      }
      // Some frames may have no flame point; the ghost then keeps just the wide glow at its feet.
      // Both lights are scaled by a, so they fade in with the body.
      if (const auto lp = flame_point(sh, fr)) pen.glow(tl + *lp, 14, SPIRIT, (0.8 + 0.2 * std::sin(t * 9 + gs.ph)) * a);
      pen.glow(pen.at(gs.f), 18, SPIRIT, 0.5 * a);
    }
  }
}

// ---------------------------------------------------------------- hooks

namespace {
// The rooms renderer calls these at its layers; the bodies come through
// `draw_body` in the order of the sorted actors.
class BossDrawing final : public RoomDrawing {
 public:
  // Holds a plain reference. The boss owns this object through `_drawing`, so the reference stays
  // good for as long as the object exists.
  explicit BossDrawing(Boss& b) : _b(b) {}
  void sort_items(std::vector<SortItem>& out) override { _b.sort_items(out); }
  void draw_body(WorldView& view, const Enemy& e) override { _b.draw_body(view.canvas(), view.cam(), e); }
  // These hooks are handed just a canvas, so the camera is taken from the game; the body hook uses
  // the one of its view instead.
  void draw_floor(Canvas& c) override { _b.draw_floor(c, _b.cat.game.cam); }
  void draw_over(Canvas& c) override { _b.draw_puffs(c, _b.cat.game.cam); }
  void draw_glows(Canvas& c) override { _b.draw_glows(c, _b.cat.game.cam); }
  void draw_top(Canvas& c) override { _b.draw_over_dark(c, _b.cat.game.cam); }
  bool bar_showing() const override { return _b.bar().has_value(); }

 private:
  Boss& _b;
};
}  // namespace

Boss::~Boss() = default;

// Draws a single layer with a canvas and camera chosen by the caller. The body layer does nothing
// when no body is given. Glows and the marks over the dark are not reached this way; they go
// through `drawing`.
void Boss::draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const {
  switch (layer) {
    case Layer::Ground: draw_floor(target, cam); break;
    case Layer::Body:
      if (body) draw_body(target, cam, *body);
      break;
    case Layer::Air: draw_puffs(target, cam); break;
  }
}

// Made on the first call and kept, so later calls return the same object. The reference is good
// for as long as the boss keeps it.
RoomDrawing& Boss::drawing() {
  if (!_drawing) _drawing = std::make_unique<BossDrawing>(*this);
  return *_drawing;
}

}  // namespace zint

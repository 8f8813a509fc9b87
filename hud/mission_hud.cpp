/*
 * Paints the run's mission displays: the goal line with its list of stars, the event and boss
 * warnings, the boss bar, the row of stars with its crack and fill shows, and a ribbon with a
 * label. Each control works out its picture at paint time from a clock and, for the ones that hold
 * the game, from the game's current phase. Most motion is therefore a plain function of time and
 * needs no stepping. Tracker and BossBar do keep state in paint: the leg last seen, and the pale
 * chip that trails the boss's health. Steady texts go through numbered caches, one for each text
 * shown at once.
 */
#include "hud/mission_hud.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/boss_fight.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "hud/run_reads.h"
#include "kit/draw.h"

namespace zint {

namespace {

constexpr Color PALE{0xff, 0xe8, 0xd8};
constexpr Color PALE_RED{0xff, 0xa8, 0x9c};
constexpr Color BANNER_RED{0x5a, 0x16, 0x1c};
constexpr Color BAND_RED{0x3a, 0x0c, 0x12};
constexpr Color BAR_BACK{0x1a, 0x14, 0x22};
constexpr Color CHIP_PALE{0xf6, 0xd8, 0xc8};
constexpr Color ICE{0x8f, 0xd3, 0xf0};
constexpr Color GREY{0x6e, 0x64, 0x78};

// The warning lasts 2 seconds when the stage settings don't say; Alerts and BossBar both read it
// here so that band and bar keep the same time.
double boss_warning_seconds(const Game& g) { return jr::num(*g.stages_cfg, "boss_warning_seconds", 2.0); }

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast. It
  // works byte by byte.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

int text_w(const BitmapFont* f, std::string_view s, int size) { return f ? f->line_width(s, size) : 0; }

}  // namespace

// ------------------------------------------------------------------ tracker

MissionHud::Tracker::Tracker(Game& g) : Control("Tracker"), game(g) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {0, 58};
}

void MissionHud::Tracker::reset() {
  // -99 marks a star not earned in this run; list_shift and paint test for it.
  earned_at.fill(-99);
  // With no leg seen yet, the next paint takes the current leg as the first and shows its line
  // without a slide.
  _last_leg = -1;
  _leg_at = -9;
}

std::optional<int> MissionHud::Tracker::list_shift() const {
  // The newest star decides for the whole list, so another star earned while it shows starts its
  // time again.
  const double last = *std::max_element(earned_at.begin(), earned_at.end());
  const double since = t - last;
  // No value means the list isn't drawn at all, unlike 0, which is a list at rest.
  if (last <= -99 || since > SHOW_FOR || since < 0) return std::nullopt;
  // How far left the list is pushed: it slides in over 0.3 s and out between 3.65 and 4 s. At 0.15
  // s the first ease is 0.875, so the shift is 19 px. The sum needs the ease to hold at 0 before
  // its start and at 1 after its end.
  return round_px(150 * (1 - ease::out_cubic(since / 0.3))) +
         round_px(150 * ease::out_cubic((since - 3.65) / 0.35));
}

int MissionHud::Tracker::line_shift() const {
  // Negative while the line comes in from the left; the ease overshoots, so it swings slightly
  // past its place before it rests.
  return round_px(-110 * (1 - ease::back_out((t - _leg_at) / 0.35)));
}

void MissionHud::Tracker::paint(Canvas& c, double a) {
  if (!font) return;
  const Game& g = game;
  if (g.leg != _last_leg) {
    // Later legs slide in from now; the first gets a start far enough back that its slide is
    // already over.
    _leg_at = _last_leg < 0 ? -9 : t;
    _last_leg = g.leg;
  }
  const Texture* kills_icon = g.art ? g.art->find_icon("kills") : nullptr;
  // The frame is one pixel larger on each side than the 96 x 4 fill; a share of 0.5 fills 48 px.
  auto bar = [&](double x, double y, double share) {
    kit::frame(c, {x - 1, y - 1, 98, 6}, kit::DARK.alpha(a), BAR_BACK.alpha(a));
    const double w = std::round(96 * clamp01(share));
    if (w > 0) {
      c.fill_rect({x, y, w, 4}, kit::CANDLE.alpha(a));
      c.fill_rect({x, y, w, 1}, kit::GOLD_LIGHT.alpha(a));
    }
  };
  const Phase phase = g.phase;
  if (phase == Phase::Hunt) {
    const double x = 2 + line_shift();
    // A leg outside the list falls back to a goal of 1, and a goal is never below 1, so the share
    // passed to the bar can't divide by zero.
    const std::size_t li = static_cast<std::size_t>(std::max(0, g.leg));
    const int goal = std::max(1, li < g.legs().size() ? g.legs()[li].kills : 1);
    const int n = std::min(g.leg_kills, goal);
    if (kills_icon && !kills_icon->empty())
      c.texture(*kills_icon, {x, 0}, {.modulate = Color{255, 255, 255}.alpha(a)});
    _tc[0].draw(c, *font, cformat("Defeat %d/%d", n, goal), {x + 12, 8}, 9,
                (n >= goal ? kit::GOLD_LIGHT : kit::BONE).alpha(a));
    bar(x + 12, 12, static_cast<double>(n) / goal);
  } else if (phase == Phase::Warn || phase == Phase::Boss) {
    // The colour flips every eighth of a second, and only during the warning; in the fight itself
    // it stays red.
    const bool pale = phase == Phase::Warn && static_cast<long>(std::floor(8 * t)) % 2 == 0;
    const Color col = (pale ? PALE : kit::BLOOD).alpha(a);
    kit::shadowed_glyph(c, kit::glyphs::SKULL, {4, 1}, col);
    _tc[0].draw(c, *font, "Defeat the boss", {14, 8}, 9, col);
  } else if (phase == Phase::Down) {
    const double dy = std::round(-3 * (1 - ease::back_out(g.phase_t / 0.3)));
    if (kills_icon && !kills_icon->empty())
      c.texture(*kills_icon, {2, 0}, {.modulate = Color{255, 255, 255}.alpha(a)});
    _tc[0].draw(c, *font, g.final_leg() ? "Stage clear!" : "Boss defeated!", {14, 8 + dy}, 9,
                kit::GOLD_LIGHT.alpha(a));
    bar(14, 12, 1.0);
  }

  // The star list is drawn in any phase, under whatever line was painted above.
  const auto shift = list_shift();
  if (!shift) return;
  const double top = g.rooms() ? 6 : 19;
  for (std::size_t i = 0; i < g.stage.stars.size() && i < earned_at.size(); ++i) {
    const StarDef& s = g.stage.stars[i];
    const int ii = static_cast<int>(i);
    std::string label = s.name;
    // A star of kind "level" shows its name alone. The others get a count capped at the goal, so
    // it never reads more than full.
    if (s.kind != "level")
      label += cformat(" %d/%d", std::min(run_reads::star_value(g, ii), std::max(1, s.goal)), std::max(1, s.goal));
    const bool bank = run_reads::banked(g, ii);
    const bool now = g.stars_now[i];
    const double x = 2 - *shift, y = top + 13.0 * static_cast<double>(i);
    // Seconds since this star was earned; the -99 mark is tested beside it so that unearned stars
    // don't animate.
    const double k = t - earned_at[i];
    double hop = 0, glow = 0;
    if (earned_at[i] > -99 && k >= 0) {
      // Half a sine wave: up 3 px at 0.25 s and down again at 0.5 s.
      if (k < 0.5) hop = std::round(3 * std::sin(std::numbers::pi * k / 0.5));
      glow = std::max(0.0, 1 - k / 0.4);
    }
    kit::star(c, {x, y - hop}, 1, bank ? "gold" : now ? "pending" : "empty", {.glow = glow, .alpha = a});
    if (earned_at[i] > -99 && k >= 0 && k < 0.8)
      kit::ring(c, {x + 4, y + 4}, 2 + 20 * k, kit::GOLD_LIGHT.alpha((1 - k / 0.8) * a));
    const Color col = bank ? GREY : now ? kit::GOLD_LIGHT : kit::BONE;
    // Cache 0 belongs to the goal line, so the stars start at 1.
    _tc[1 + i].draw(c, *font, label, {x + 13, y + 8}, 9, col.alpha(a));
    // A banked star's label is struck through.
    if (bank) c.fill_rect({x + 12, y + 4, 1.0 * text_w(font, label, 9) + 2, 1}, GREY.alpha(a));
  }
}

// ------------------------------------------------------------------- alerts

MissionHud::Alerts::Alerts(Game& g) : Control("Alerts"), game(g) {
  set_full_rect();
  mouse_filter = MouseFilter::Ignore;
}

// The band's left edge: it enters from the left in 0.25 s, rests at 0 and leaves to the right,
// gone 0.1 s before the end. With dur 2 and w 240 it is at -240 at the start, -30 at 0.125 s, 120
// at 1.75 s and 240 at 1.9 s.
int MissionHud::Alerts::band_left(double wt, double dur, double w) {
  const double in_k = ease::out_cubic(wt / 0.25);
  const double out_k = clamp01((wt - (dur - 0.4)) / 0.3);
  return round_px((out_k - (1 - in_k)) * w);
}

void MissionHud::Alerts::paint(Canvas& c, double a) {
  const double W = size().x, H = size().y;
  const Game& g = game;
  if (!event_text.empty() && font) {
    const double e = t - event_at;
    if (e >= 0 && e < 2.2) {
      // The smallest of three ramps wins: in over 0.15 s, full, out over the last 0.3 s. At 0.075
      // s the opacity is a half.
      const double ea = std::min({1.0, e / 0.15, (2.2 - e) / 0.3}) * a;
      const double bw = text_w(font, event_text, 9) + 24;
      const double x = std::floor((W - bw) / 2);
      const double y = std::round(0.3 * H - 6 * (1 - ease::out_cubic(e / 0.3)));
      kit::octo(c, {x - 1, y - 1, bw + 2, 17}, 3, kit::DARK.alpha(ea));
      kit::octo(c, {x, y, bw, 15}, 2, kit::BLOOD.alpha(ea));
      kit::octo(c, {x + 1, y + 1, bw - 2, 12}, 2, BANNER_RED.alpha(ea));
      _tc[0].draw(c, *font, event_text, {x + 12, y + 10}, 9, PALE_RED.alpha(ea));
    }
  }
  // The event text above is painted before this test, so it can show in any phase.
  if (g.phase != Phase::Warn) return;
  const double wt = g.phase_t;
  const double dur = boss_warning_seconds(g);
  // The same leaving ramp as in band_left, so the red border fades while the band slides away.
  const double out_k = clamp01((wt - (dur - 0.4)) / 0.3);
  const double pulse = 0.5 + std::sin(14 * wt) / 2;
  // Six nested lines weaken towards the middle. The upright ones start 6 px down, below the level
  // ones, so the corners aren't tinted twice.
  for (int j = 0; j < 6; ++j) {
    const Color col = kit::BLOOD.alpha((1 - out_k) * (0.25 + 0.35 * pulse) * (1 - j / 6.0) * a);
    c.fill_rect({0, 1.0 * j, W, 1}, col);
    c.fill_rect({0, H - 1 - j, W, 1}, col);
    c.fill_rect({1.0 * j, 6, 1, H - 12}, col);
    c.fill_rect({W - 1 - j, 6, 1, H - 12}, col);
  }
  const double left = band_left(wt, dur, W);
  if (left >= W || left <= -W) return;
  const double y0 = std::round(0.38 * H);
  c.fill_rect({left, y0, W, 34}, BAND_RED.alpha(0.92 * a));
  c.fill_rect({left, y0, W, 1}, kit::BLOOD.alpha(a));
  c.fill_rect({left, y0 + 33, W, 1}, kit::BLOOD.alpha(a));
  // The dashes repeat every 8 px, so wrapping the step at 8 shows no jump. The upper row runs
  // right and the lower one left.
  const int step = static_cast<int>(std::floor(20 * wt)) % 8;
  for (double x = -8; x < W + 8; x += 8) {
    c.fill_rect({left + x + step, y0 + 3, 4, 1}, kit::BLOOD.alpha(0.8 * a));
    c.fill_rect({left + x - step + 8, y0 + 30, 4, 1}, kit::BLOOD.alpha(0.8 * a));
  }
  const BitmapFont* f = bold ? bold : font;
  if (!f) return;
  const char* msg = "BOSS INCOMING";
  const double tw = text_w(f, msg, 18);
  const Color col = (pulse > 0.5 ? PALE : PALE_RED).alpha(a);
  const double tx = std::floor(left + (W - tw) / 2);
  _tc[1].draw(c, *f, msg, {tx, y0 + 9 + f->baseline() * f->scale_for(18)}, 18, col, kit::DARK, 2);
  kit::shadowed_glyph(c, kit::glyphs::SKULL, {tx - 12, y0 + 14}, kit::BLOOD.alpha(a));
  kit::shadowed_glyph(c, kit::glyphs::SKULL, {tx + tw + 7, y0 + 14}, kit::BLOOD.alpha(a));
}

// ----------------------------------------------------------------- boss bar

MissionHud::BossBar::BossBar(Game& g) : Control("BossBar"), game(g) {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {0, 46};
}

double MissionHud::BossBar::hp() const {
  const Game& g = game;
  if (g.rooms())
    if (const auto b = g.boss_fight().bar()) return b->hp;
  // During the warning the bar fills instead of showing health: 0.5 s into 2 s gives 0.25. A
  // length of zero gives a full bar rather than a division by zero.
  if (g.phase == Phase::Warn) {
    const double dur = boss_warning_seconds(g);
    return dur > 0 ? clamp01(g.phase_t / dur) : 1.0;
  }
  return g.bosses ? run_reads::boss_hp(*g.bosses) : 1.0;
}

std::string MissionHud::BossBar::title() const {
  const Game& g = game;
  if (g.rooms())
    if (const auto b = g.boss_fight().bar()) return std::string(b->name);
  // A leg outside the list, or a boss without a name entry, is titled "BOSS". Names from the room
  // fight are used as they come, the others in capitals.
  const std::size_t li = static_cast<std::size_t>(std::max(0, g.leg));
  if (li >= g.legs().size()) return "BOSS";
  return upper(jr::str(Game::row(g.boss_defs, g.legs()[li].boss), "name", "BOSS"));
}

void MissionHud::BossBar::paint(Canvas& c, double a) {
  const Game& g = game;
  const double ek = 1 - std::pow(1 - clamp01(k), 3);
  const double h = hp();
  // The chip follows the health at once when it rises, and trails a loss at 0.6 of the bar a
  // second: a hit from 1.0 to 0.7 takes 0.5 s to catch up. It moves by dt inside paint, so its
  // speed relies on one paint per frame.
  if (g.phase == Phase::Warn || h > chip)
    chip = h;
  else
    chip = std::max(h, chip - 0.6 * std::max(0.0, dt));
  const double W = size().x;
  const double bar_y = size().y - 16;
  // The name waits until the bar is nearly half open, then fades in while dropping 5 px into
  // place.
  if (ek > 0.45 && bold) {
    const double nk = clamp01((ek - 0.45) / 0.55);
    const std::string name = title();
    const double tw = text_w(bold, name, 9);
    const double tx = std::floor((W - tw) / 2);
    const double ty = bar_y - 6 - std::round(5 * (1 - nk));
    _tc[0].draw(c, *bold, name, {tx, ty}, 9, kit::BONE.alpha(nk * a));
    kit::shadowed_glyph(c, kit::glyphs::SKULL, {tx - 10, ty - 6}, kit::BLOOD.alpha(nk * a));
    kit::shadowed_glyph(c, kit::glyphs::SKULL, {tx + tw + 4, ty - 6}, kit::BLOOD.alpha(nk * a));
  }
  // An even width lets the bar open equally to both sides; the minimum of 4 leaves 2 px inside the
  // frame.
  const double bw = std::max(4.0, 2 * std::round((W - 8) * ek / 2));
  const double bx = std::floor((W - bw) / 2);
  const Rect outer{bx, bar_y, bw, 10};
  kit::frame(c, outer, (run_reads::boss_rage(*g.bosses) ? ICE : kit::DARK).alpha(a), BAR_BACK.alpha(a));
  const double inner = bw - 2;
  const double fill = std::round(inner * clamp01(h)), ch = std::round(inner * clamp01(chip));
  // The chip covers only the part between the present health and the trailing one, to the right of
  // the fill.
  if (ch > fill) c.fill_rect({bx + 1 + fill, bar_y + 1, ch - fill, 8}, CHIP_PALE.alpha(a));
  if (fill > 0) {
    c.fill_rect({bx + 1, bar_y + 1, fill, 8}, kit::BLOOD.alpha(a));
    c.fill_rect({bx + 1, bar_y + 1, fill, 2}, Color{0xf0, 0x7a, 0x6a}.alpha(a));
    c.fill_rect({bx + 1, bar_y + 7, fill, 2}, Color{0x9a, 0x30, 0x30}.alpha(a));
  }
  // A second outline one pixel further out; its clear fill leaves the bar under it visible.
  if (run_reads::boss_rage(*g.bosses))
    kit::frame(c, {bx - 1, bar_y - 1, bw + 2, 12}, ICE.alpha(a), Color{0, 0, 0, 0});
}

// ----------------------------------------------------------------- star row

MissionHud::StarRow::StarRow() : Control("StarRow") {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {0, 40};
}

void MissionHud::StarRow::paint(Canvas& c, double a) {
  const double n = static_cast<double>(states.size());
  // Each star has a 64 px column: three of them in 240 px start at 24 and have their centres at
  // 56, 120 and 184.
  const double left = std::floor((size().x - 64 * n) / 2);
  for (std::size_t i = 0; i < states.size(); ++i) {
    const StarShow& s = states[i];
    const double cx = left + 64.0 * static_cast<double>(i) + 32;
    std::string kind = s.kind;
    double dx = 0, hop = 0, glow = 0;
    bool crack = false;
    // A lost star is whole until 0.9 s, shakes a pixel to each side with its crack until 1.3 s,
    // then stays empty and cracked.
    if (s.anim == "crack") {
      kind = t < 1.3 ? "pending" : "empty";
      if (t >= 0.9 && t < 1.3) {
        crack = true;
        dx = static_cast<long>(std::floor(30 * t)) % 2 ? 1 : -1;
      }
      if (t >= 1.3) crack = true;
    } else if (s.anim == "fill") {
      // Turns gold at 0.9 s and hops, 6 px up at 1.1 s and back at 1.3 s; the clamp keeps it still
      // before and after.
      kind = t < 0.9 ? "pending" : "gold";
      hop = std::round(6 * std::sin(std::numbers::pi * clamp01((t - 0.9) / 0.4)));
      if (t >= 0.9) glow = 1 - clamp01((t - 0.9) / 0.5);
    }
    // At scale 2 the star is 18 px wide, so 9 to the left centres it.
    const Vec2 at{cx - 9 + dx, 2 - hop};
    kit::star(c, at, 2, kind, {.glow = glow, .crack = crack, .alpha = a});
    const Vec2 mid{cx, 11};
    if (s.anim == "crack" && t >= 1.3 && t < 2.0) {
      const double k = (t - 1.3) / 0.7;
      // One pair per splinter: where it starts beside the centre, and how far it drifts sideways.
      // All fall with the square of time, 40 px in 0.7 s.
      static constexpr double AB[4][2] = {{-6, -14}, {2, 10}, {-2, -4}, {5, 16}};
      for (const auto& ab : AB)
        c.fill_rect({std::round(cx + ab[0] + ab[1] * k), std::round(2 + 8 + 40 * k * k), 2, 2},
                    kit::CANDLE.alpha((1 - k) * a));
    }
    if (s.anim == "fill" && t >= 0.9) {
      const double u = t - 0.9;
      if (u < 0.7) kit::ring(c, mid, 6 + 40 * u, kit::GOLD_LIGHT.alpha((1 - u / 0.7) * a));
      if (u < 0.9)
        for (int j = 0; j < 8; ++j) {
          // Eight sparks 45 degrees apart, turned by 0.3 radians off the axes, fly outwards from 8
          // px.
          const double ang = j * 2 * std::numbers::pi / 8 + 0.3, d = 8 + 30 * u;
          c.fill_rect({std::round(mid.x + std::cos(ang) * d), std::round(mid.y + std::sin(ang) * d), 1, 1},
                      kit::GOLD_LIGHT.alpha((1 - u / 0.9) * a));
        }
    }
    if (small && !s.cap.empty()) {
      // This reads the kind after the animation changed it, so a filling star's caption turns gold
      // together with the star.
      const Color col = s.anim == "crack" ? kit::DIM.alpha(0.6) : kind == "gold" ? kit::GOLD_LIGHT : GREY;
      const double tw = small->line_width(s.cap, 5);
      kit::text(c, *small, s.cap, {std::floor(cx - tw / 2), 2 + 30 + 5}, 5, col.alpha(col.a / 255.0 * a),
                kit::DARK.alpha(a));
    }
  }
}

// ----------------------------------------------------------------- unlocked

MissionHud::Unlocked::Unlocked() : Control("Unlocked") {
  mouse_filter = MouseFilter::Ignore;
  custom_min_size = {0, 16};
}

int MissionHud::Unlocked::ribbon_width() const {
  if (t < at) return 0;
  // Opens to 150 px and goes slightly beyond before it settles.
  return round_px(150 * ease::back_out((t - at) / 0.3));
}

void MissionHud::Unlocked::paint(Canvas& c, double a) {
  const int w = ribbon_width();
  // The ribbon's corners are cut by 3 px on each side, so at 6 px or less its top row and
  // highlight would have no width.
  if (w <= 6) return;
  const double x = std::floor((size().x - w) / 2);
  kit::octo(c, {x, 0, 1.0 * w, 16}, 3, kit::GOLD_DEEP.alpha(a));
  kit::octo(c, {x, 0, 1.0 * w, 14}, 3, kit::CANDLE.alpha(a));
  c.fill_rect({x + 3, 1, w - 6.0, 1}, kit::GOLD_LIGHT.alpha(a));
  // The label waits until the ribbon is over nine tenths open, as it would otherwise stick out at
  // the sides.
  if (bold && ease::back_out((t - at) / 0.3) > 0.9) {
    const double tw = bold->line_width(label, 9);
    kit::text(c, *bold, label, {std::floor((size().x - tw) / 2), 10}, 9, Color{0x2a, 0x1a, 0x05}.alpha(a),
              Color{0, 0, 0, 0});
  }
}

}  // namespace zint

/*
 * Draws the pointers at the rim of the screen that lead to a boss, chests, candles and coins out
 * of view. On each step process() advances the clock `t`, gathers the targets, chooses among them
 * and places a pointer for each; paint() then only draws what that step left in _draw and _fading.
 * A target's key ties the steps together: it links the pointer last shown, the time it first
 * appeared and the copy that fades out once the target is no longer chosen.
 */
#include "hud/arrows.h"

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "hud/run_reads.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr Color FLASH{255, 245, 222};
}  // namespace

Arrows::Arrows(Game& g) : Control("Arrows"), game(g) {
  set_full_rect();
  mouse_filter = MouseFilter::Ignore;
}

// Pointers vanish at once here, without a fade. The clock `t` runs on, which does no harm because
// every time measured against it is dropped too.
void Arrows::reset() {
  _first.clear();
  _show.clear();
  _fading.clear();
  _draw.clear();
}

bool Arrows::candle_star_open() const {
  const Game& g = game;
  for (std::size_t i = 0; i < g.stage.stars.size(); ++i) {
    if (g.stage.stars[i].kind != "candles") continue;
    // `i` indexes the stage's stars and stars_now alike; a star beyond the end of stars_now counts
    // as not yet earned. The first "candles" star settles the answer.
    const bool earned = i < g.stars_now.size() && g.stars_now[i];
    return !earned && !run_reads::banked(g, static_cast<int>(i));
  }
  return false;
}

std::vector<Arrows::Target> Arrows::targets() const {
  std::vector<Target> out;
  targets_into(out);
  return out;
}

std::vector<std::string> Arrows::choose(const std::vector<Target>& all) const {
  std::vector<std::string> keys;
  choose_into(all, keys);
  return keys;
}

void Arrows::targets_into(std::vector<Target>& out) const {
  const Game& g = game;
  out.clear();
  // In these phases nothing but the boss may be pointed at, so the list stays empty until the boss
  // is active and has a position.
  if (g.phase == Phase::Warn || g.phase == Phase::Boss) {
    if (g.bosses && run_reads::boss_active(*g.bosses))
      if (const auto pos = run_reads::boss_pos(*g.bosses)) out.push_back({"boss", "boss", *pos - Vec2{0, 16}, -1});
    return;
  }
  // Keys are the records' identities, never reused, so a new chest is never
  // mistaken for a taken one whose pointer still fades.
  for (const auto& ch : g.chests)
    out.push_back({"c" + std::to_string(ch->id.value()), ch->rare ? "chest_rare" : "chest", ch->pos, 0});
  if (candle_star_open())
    for (const Wick& w : g.far_wicks) out.push_back({cformat("w%d,%d", w.key.first, w.key.second), "candle", w.pos, 2});
  for (const auto& p : g.paws) out.push_back({"p" + std::to_string(p->id.value()), "coins", p->pos, 3});
}

void Arrows::choose_into(const std::vector<Target>& all, std::vector<std::string>& keys) const {
  const Game& g = game;
  // Before layout the control has no width, so the game's view size stands in.
  const Vec2 view = size().x > 0 ? size() : g.view_size;
  std::vector<Cand>& cands = _cands;
  cands.clear();
  for (const Target& t : all) {
    const Vec2 s = t.pos - g.cam;
    // A target within 4 px of the edge already counts as out of view: in a view 320 wide, x = 316
    // gets a pointer and x = 315 does not.
    const bool off = s.x <= 4 || s.y <= 4 || s.x >= view.x - 4 || s.y >= view.y - 4;
    const double d = (t.pos - g.p.pos).length();
    // The boss is pointed at from any distance, other targets only within RANGE. A candidate
    // points into `all`, so it is good only while that list stands unchanged.
    if (off && (t.kind == "boss" || d < RANGE)) cands.push_back({&t, d, cands.size()});
  }
  // Gathering order breaks ties: as stable as stable_sort, without its buffer.
  std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
    if (a.t->pri != b.t->pri) return a.t->pri < b.t->pri;
    if (a.d != b.d) return a.d < b.d;
    return a.order < b.order;
  });
  keys.clear();
  std::vector<Vec2>& coins = _coins;
  coins.clear();
  for (const Cand& c : cands) {
    if (static_cast<int>(keys.size()) >= MOST) break;
    if (c.t->kind == "coins") {
      // Coins are compared with the coins kept, not with those skipped. With coins in a line at
      // 100, 150 and 200, the first is kept, the second is skipped at 50 away, and the third is
      // kept at 100 away. A skipped one uses up no place.
      const bool near_other =
          std::any_of(coins.begin(), coins.end(), [&](Vec2 p) { return (p - c.t->pos).length() <= 60; });
      if (near_other) continue;
      coins.push_back(c.t->pos);
    }
    keys.push_back(c.t->key);
  }
}

Vec2 Arrows::place(Vec2 c, Vec2 dir) const {
  const double x0 = 12, y0 = top_limit, x1 = size().x - 12, y1 = size().y - 14;
  // Finds the shortest way along `dir` to a side of the box. With a size of 320 x 180, from (160,
  // 90) along (0.6, 0.8), the right side is about 247 away and the bottom 95, so the pointer lands
  // at (217, 166).
  double len = 1e18;
  if (dir.x > 0) len = std::min(len, (x1 - c.x) / dir.x);
  if (dir.x < 0) len = std::min(len, (x0 - c.x) / dir.x);
  if (dir.y > 0) len = std::min(len, (y1 - c.y) / dir.y);
  if (dir.y < 0) len = std::min(len, (y0 - c.y) / dir.y);
  if (len > 1e17) len = 0;
  // A centre outside the box (the hero above the top limit) gives a negative
  // length: the pointer stays on the box, never behind the hero.
  len = std::max(0.0, len);
  const Vec2 p = c + dir * len;
  // The inner max keeps the upper bound from falling below the lower one on a tiny control, which
  // std::clamp does not allow.
  return {std::clamp(p.x, x0, std::max(x0, x1)), std::clamp(p.y, y0, std::max(y0, y1))};
}

void Arrows::update_pointers() {
  const Game& g = game;
  targets_into(_all);
  choose_into(_all, _keys);
  const std::vector<Target>& all = _all;
  const std::vector<std::string>& keys = _keys;
  const auto taken = [&](const std::string& key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
  // Drop what is no longer taken.
  _show.erase_if([&](const std::string& key, const Shown& s) {
    if (taken(key)) return false;
    // The copy keeps the last place and nearness, so the pointer fades where it stood. Forgetting
    // its first time lets it pop afresh if the target is chosen again.
    Shown f = s;
    f.since = t;
    _fading[key] = f;
    _first.erase(key);
    return true;
  });
  // A target chosen again loses its fading copy at once, or it would be drawn twice.
  _fading.erase_if([&](const std::string& key, const Shown& f) { return taken(key) || t - f.since >= FADE; });
  _draw.clear();
  const Vec2 hs = g.p.pos - g.cam;
  const Vec2 C{static_cast<double>(round_px(hs.x)), static_cast<double>(round_px(hs.y)) - 8};
  for (const std::string& key : keys) {
    const Target* tg = nullptr;
    for (const Target& x : all)
      if (x.key == key) tg = &x;
    if (!tg) continue;
    const Vec2 s = tg->pos - g.cam;
    const Vec2 d = s - C;
    // A target exactly at the centre has no direction, and dividing by its length would give NaN.
    if (d.x == 0 && d.y == 0) continue;
    const Vec2 dir = d / d.length();
    const Vec2 at = place(C, dir);
    // The boss keeps these values: full nearness, and a pop age of 9, well past the opening
    // effect.
    Draw dr{key, at, dir, tg->kind, 1.0, 9, tg->kind == "boss"};
    if (!dr.boss) {
      if (!_first.find(key)) _first[key] = t;
      const double dist = (tg->pos - g.p.pos).length();
      // Nearness runs from 0 at RANGE to 1 at NEAR, and is 0.5 halfway between.
      dr.near = clamp01((RANGE - dist) / (RANGE - NEAR));
      dr.pop = t - *_first.find(key);
      const double bob = dr.near > 0.85 ? std::round(1.5 * std::sin(6 * t)) : 0;
      // A new pointer starts 2 px towards the hero and steps out to its place by 0.14.
      const double out = dr.pop < 0.08 ? 2 : dr.pop < 0.14 ? 1 : 0;
      dr.at = at + dir * (bob - out);
      // For its first 0.2 even a distant pointer shows at half nearness or more.
      if (dr.pop < 0.2) dr.near = std::max(dr.near, 0.5);
    }
    dr.at = {static_cast<double>(round_px(dr.at.x)), static_cast<double>(round_px(dr.at.y))};
    _show[key] = {dr.at, dir, dr.kind, dr.near, 0};
    _draw.push_back(dr);
  }
}

void Arrows::process(double dt) {
  // While hidden the clock stands still, so pops and fades resume where they stopped.
  if (!visible_in_tree()) return;
  // A negative or non-finite step counts as zero; a single NaN would otherwise stay in `t` for
  // good.
  t += std::max(0.0, std::isfinite(dt) ? dt : 0.0);
  update_pointers();
  queue_redraw();
}

void Arrows::draw_pointer(Canvas& c, Vec2 at, Vec2 dir, const std::string& kind, double n, double f, double a) {
  // Nearness sets the opacity between 0.25 and 1, so 0.5 gives 0.625 before the fade `f` and the
  // overall `a`.
  const double al = (0.25 + 0.75 * n) * f * a;
  const bool boss = kind == "boss";
  const Color edge = boss ? kit::BLOOD : (kind == "chest" || kind == "chest_rare") ? kit::GOLD : kit::CANDLE;
  const double r = boss ? 8 : 7;
  if (boss) {
    const double p = std::fmod(1.6 * t, 1.0);
    kit::ring(c, at, r + 7 * p, kit::BLOOD.alpha(0.6 * (1 - p) * f * a));
  }
  kit::disc(c, at, r, PANEL.alpha(al));
  kit::ring(c, at, r, edge.alpha(al));
  const Vec2 across{-dir.y, dir.x};
  // The arrowhead is four rows of 7, 5, 3 and 1 pixels, starting 2 px beyond the disc.
  for (int i = 0; i < 4; ++i) {
    const Vec2 base = at + dir * (r + 2 + i);
    for (int k = -(3 - i); k <= 3 - i; ++k) {
      const Vec2 q = base + across * k;
      c.fill_rect({std::round(q.x), std::round(q.y), 1, 1}, edge.alpha(al));
    }
  }
  const Game& g = game;
  if (boss) {
    const bool bright = static_cast<long>(std::floor(8 * t)) % 2 == 0;
    kit::glyph(c, kit::glyphs::SKULL, {at.x - 2, at.y - 3},
               (bright ? Color{0xff, 0x8a, 0x7a} : kit::BLOOD).alpha(al));
  } else if (kind == "chest" || kind == "chest_rare") {
    if (g.art) {
      const Texture& tx = g.art->sprite(kind == "chest" ? "chest" : "chest_rare");
      if (!tx.empty()) {
        // Chest sprites are larger than the disc: drawn at the size that fits.
        const double k = std::max(1.0, std::ceil(std::max(tx.width(), tx.height()) / 10.0));
        const double w = tx.width() / k, h = tx.height() / k;
        c.texture_rect(tx, {std::round(at.x - w / 2), std::round(at.y - h / 2), std::round(w), std::round(h)},
                       {.modulate = Color{255, 255, 255}.alpha(al)});
      }
    }
  } else if (kind == "coins") {
    const Texture* paw = g.art ? g.art->find_icon("paw") : nullptr;
    if (paw && !paw->empty()) {
      const double k = std::max(1.0, std::ceil(std::max(paw->width(), paw->height()) / 10.0));
      const double w = paw->width() / k, h = paw->height() / k;
      c.texture_rect(*paw, {std::round(at.x - w / 2), std::round(at.y - h / 2), std::round(w), std::round(h)},
                     {.modulate = Color{255, 255, 255}.alpha(al)});
    } else {
      kit::glyph(c, kit::glyphs::PAW, {at.x - 2, at.y - 2}, kit::CANDLE.alpha(al));
    }
  } else {  // a tiny candle: wax with a shaded side, a base and a wick
    const double x = at.x - 1, y = at.y - 2;
    c.fill_rect({x, y, 3, 6}, kit::BONE.alpha(al));
    c.fill_rect({x + 2, y, 1, 6}, kit::DIM.alpha(al));
    c.fill_rect({x - 1, y + 5, 5, 1}, kit::GOLD_DEEP.alpha(al));
    c.fill_rect({x + 1, y - 1, 1, 1}, kit::DARK.alpha(al));
  }
}

void Arrows::paint(Canvas& c, double a) {
  // Fading pointers go first, so live ones lie on top.
  for (const auto& [key, f] : _fading) {
    const double fade = 1 - (t - f.since) / FADE;
    if (fade > 0) draw_pointer(c, f.at, f.dir, f.kind, f.near, fade, a);
  }
  for (const Draw& d : _draw) {
    draw_pointer(c, d.at, d.dir, d.kind, d.near, 1, a);
    if (!d.boss && d.pop < 0.2) {
      // At a pop of 0.1 the flash disc is at 0.4 opacity and the ring, at 0.5, has grown from 7 to
      // 11 px.
      const double k = d.pop / 0.2;
      kit::disc(c, d.at, 7, FLASH.alpha(0.8 * (1 - k) * a));
      kit::ring(c, d.at, 7 + 40 * d.pop, FLASH.alpha((1 - k) * a));
    }
  }
}

}  // namespace zint

// The open crypt's props, its candle wicks and the frame's light holes. The
// floor is endless, so nothing of it is stored but the cells whose wicks the
// hero has lit: every cell decides its prop by a hash of its coordinates.
#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/trig.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "game/sound.h"

namespace zint {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double WICK_REACH = 16.0;  // from the hero's feet
constexpr double FAR_WICKS = 750.0;  // how far the edge pointers look
constexpr double WICK_SCAN = 0.25;   // seconds between far scans
const Color LIT_RING{0xfd, 0xe6, 0x8a};
const Color LIT_SPARK{0xf4, 0xb6, 0x3a};

constexpr double NOTHING = 0.15, WICK = 0.015, CANDLE = 0.05, SKULL = 0.09;

Vec2 cell_point(int gx, int gy) {
  return {gx * 40.0 + 6 + Game::hash2(gx + 17.3, gy - 9.1) * 28,
          gy * 40.0 + 6 + Game::hash2(gx - 3.7, gy + 5.5) * 28};
}

int cell_of(double v) { return static_cast<int>(std::floor(v / Game::PROP_CELL)); }

// Cell ranges from data-driven positions must stay finite and small.
bool sane(double v) { return std::isfinite(v) && std::abs(v) < 1e8; }

}  // namespace

void Game::rebuild_props() {
  props.clear();
  candles.clear();
  wicks.clear();
  if (rooms()) {
    far_wicks.clear();
    return;
  }
  if (!sane(cam.x) || !sane(cam.y) || !sane(view_size.x) || !sane(view_size.y)) return;
  const int gx0 = cell_of(cam.x) - 1, gx1 = cell_of(cam.x + view_size.x) + 1;
  const int gy0 = cell_of(cam.y) - 1, gy1 = cell_of(cam.y + view_size.y) + 1;
  for (int gy = gy0; gy <= gy1; ++gy) {
    for (int gx = gx0; gx <= gx1; ++gx) {
      const double h = hash2(gx, gy);
      if (h > NOTHING) continue;
      const Vec2 pos = cell_point(gx, gy);
      if (h < WICK && !candles_lit.count({gx, gy}))
        wicks.push_back({{gx, gy}, pos});
      else if (h < CANDLE)
        candles.push_back({pos, h * 100});
      else if (h < SKULL)
        props.push_back({"skull", pos, h < 0.07});
      else
        props.push_back({"bones", pos, h < 0.12});
    }
  }
}

void Game::update_wicks(double dt) {
  const Vec2 feet = p.pos + Vec2{0, 8};
  for (const Wick& w : wicks) {
    if (candles_lit.count(w.key) || w.pos.distance_to(feet) >= WICK_REACH) continue;
    candles_lit.insert(w.key);
    Sound::play("candle_lit");
    const Vec2 at = w.pos + Vec2{0, -6};
    add_ring(at, 14, 0.4, LIT_RING);
    for (int i = 0; i < 8; ++i) {
      const double a = rng.range(0, 2 * PI);
      const double v = rng.range(15, 40);
      add_part(at, Vec2::from_angle(a) * v, 0.4, LIT_SPARK);
    }
  }

  _wick_scan -= dt;
  if (_wick_scan > 0) return;
  _wick_scan = WICK_SCAN;
  if (rooms()) return;
  far_wicks.clear();
  if (!sane(p.pos.x) || !sane(p.pos.y)) return;
  const int gx0 = cell_of(p.pos.x - FAR_WICKS), gx1 = cell_of(p.pos.x + FAR_WICKS);
  const int gy0 = cell_of(p.pos.y - FAR_WICKS), gy1 = cell_of(p.pos.y + FAR_WICKS);
  for (int gy = gy0; gy <= gy1; ++gy)
    for (int gx = gx0; gx <= gx1; ++gx) {
      if (hash2(gx, gy) >= WICK || candles_lit.count({gx, gy})) continue;
      const Vec2 pos = cell_point(gx, gy);
      if (pos.distance_to(p.pos) < FAR_WICKS) far_wicks.push_back({{gx, gy}, pos});
    }
}

// A hole whose square cannot touch the view lights nothing: it is not packed,
// so far-off coins left behind never crowd out the lights on screen.
void Game::add_hole(Vec2 world, double radius, double strength) {
  if (_hole_count >= MAX_HOLES || static_cast<std::size_t>(_hole_count) >= _holes.size()) return;
  const Vec2 at = world - cam;
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(radius) || !std::isfinite(strength))
    return;
  if (radius <= 0 || strength <= 0) return;
  if (at.x + radius < 0 || at.y + radius < 0 || at.x - radius > view_size.x || at.y - radius > view_size.y)
    return;
  _holes[static_cast<std::size_t>(_hole_count++)] = {static_cast<float>(at.x), static_cast<float>(at.y),
                                                     static_cast<float>(radius),
                                                     static_cast<float>(std::min(1.0, strength))};
}

void Game::pack_holes() {
  _hole_count = 0;
  const bool is_rooms = rooms();
  add_hole(p.pos, is_rooms ? 150.0 : 0.55 * std::max(view_size.x, view_size.y), 1.0);
  // The fight's lights: a room boss's before the rooms' own, a field boss's
  // after the crypt's (the order the darkness has always taken them in).
  _boss_holes.clear();
  boss_fight().holes(_boss_holes);
  if (is_rooms) {
    for (const LightHole& h : _boss_holes) add_hole(h.pos, h.radius, h.strength);
    for (const LightHole& h : cat->holes()) add_hole(h.pos, h.radius, h.strength);
  }
  for (const Candle& c : candles) add_hole(c.pos + Vec2{0, -6}, 38 + 2 * trig::sin(7 * clock + c.ph), 0.85);
  for (const Vec2& o : orbs) add_hole(o, 22, 0.7);
  for (const auto& d : dots) add_hole(d->pos, 16, 0.6);
  for (const auto& c : clouds) add_hole(c->pos, c->r + 8, 0.35);
  for (const auto& r : rings)
    if (r->life > 0) add_hole(r->pos, r->max_r, 0.35 * (1 - r->t / r->life));
  for (const auto& c : chests) add_hole(c->pos, c->rare ? 20 : 14, 0.5);
  for (const auto& w : paws) add_hole(w->pos, 12, 0.45);
  for (const auto& pr : prints)
    if (pr->dur > 0) add_hole(pr->pos, 10, 0.45 * pr->t / pr->dur);
  if (!is_rooms)
    for (const LightHole& h : _boss_holes) add_hole(h.pos, h.radius, h.strength);

  const double dark = is_rooms ? 0.6 * (1 - cat->garden_light) : 0.8;
  shade.a = static_cast<std::uint8_t>(std::lround(std::clamp(dark, 0.0, 1.0) * 255));
}

}  // namespace zint

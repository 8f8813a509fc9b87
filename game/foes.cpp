// Open-crypt foe steering: the cell index, the lure, separation and contact.
#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {

constexpr double CELL = 16.0;

// Cell coordinates kept well inside int, whatever the position.
std::int32_t cell_of(double v) {
  const double c = std::floor(v / CELL);
  if (!(c > -1e9)) return -1'000'000'000;
  if (c > 1e9) return 1'000'000'000;
  return static_cast<std::int32_t>(c);
}

// Rows first, so the three cells of a row are neighbours in the sorted index.
std::uint64_t cell_key(std::int32_t cx, std::int32_t cy) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy) ^ 0x8000'0000u) << 32) |
         (static_cast<std::uint32_t>(cx) ^ 0x8000'0000u);
}

}  // namespace

void Game::index_cells() {
  _cells.clear();
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    Enemy* e = enemies[i].get();
    _cells.push_back({cell_key(cell_of(e->pos.x), cell_of(e->pos.y)), i, e});
  }
  // std::sort with the list order as tie-break: as stable as stable_sort,
  // without its scratch buffer each frame.
  std::sort(_cells.begin(), _cells.end(), [](const CellEntry& a, const CellEntry& b) {
    return a.cell != b.cell ? a.cell < b.cell : a.order < b.order;
  });
}

void Game::separate(Enemy& e) {
  const std::int32_t cx = cell_of(e.pos.x), cy = cell_of(e.pos.y);
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    const std::uint64_t first = cell_key(cx - 1, cy + dy), last = cell_key(cx + 1, cy + dy);
    auto it = std::lower_bound(_cells.begin(), _cells.end(), first,
                               [](const CellEntry& a, std::uint64_t k) { return a.cell < k; });
    for (; it != _cells.end() && it->cell <= last; ++it) {
      const Enemy& q = *it->e;
      if (&q == &e) continue;
      const Vec2 s = e.pos - q.pos;
      const double md = 0.8 * (e.r + q.r);
      const double sd2 = s.length_squared();
      if (!(md > 0 && sd2 > 0 && sd2 < md * md)) continue;
      const double sd = std::sqrt(sd2);
      e.pos += s / sd * ((md - sd) * 0.5);
    }
  }
}

void Game::update_foes(double dt) {
  for (const auto& e : enemies)
    if (!e->dead) e->orb_cd -= dt;
  index_cells();

  double lure_r = -1;
  if (eq_lv("laser") > 0 && st("laser", "lure") > 0) lure_r = jr::as_num(tune("laser", "lure_radius"), 0.0);
  const double hit_radius = jr::num(jr::object(*hero, "base_stats"), "hit_radius", 6.0);
  const double decay = std::max(0.0, 1.0 - 9.0 * dt);

  // Contact can reach the hiss, which hurts and kills; the list does not
  // grow here, but its size is read each turn all the same.
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    Enemy& e = *enemies[i];
    if (e.dead || e.boss || e.custom) continue;
    e.flash -= dt;
    e.slow -= dt;
    if (e.freeze > 0) {
      e.freeze -= dt;
      continue;
    }
    Vec2 target = p.pos;
    if (lure_r > 0 && !e.ignores_lure) {
      const double r2 = lure_r * lure_r;
      for (const auto& d : dots)
        if (d->pos.distance_squared_to(e.pos) < r2) {
          target = d->pos;
          break;
        }
    }
    const Vec2 off = target - e.pos;
    Vec2 vel = off / len1(off) * (e.spd * (e.slow > 0 ? 0.5 : 1.0));
    const double w = e.wobble;
    if (w > 0) {
      const double a = 3.0 * elapsed + e.phase;
      vel += Vec2{std::cos(a), std::sin(a)} * w;
    }
    e.pos += (vel + e.knock) * dt;
    e.knock *= decay;
    if (!arena.empty()) {
      e.pos.x = std::clamp(e.pos.x, arena.x + 6, std::max(arena.x + 6, arena.x + arena.w - 6));
      e.pos.y = std::clamp(e.pos.y, arena.y + 6, std::max(arena.y + 6, arena.y + arena.h - 6));
    }
    separate(e);
    if (e.pos.distance_to(p.pos) < e.r + hit_radius) hurt_pip(e.dmg);
  }
}

}  // namespace zint

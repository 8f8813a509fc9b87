// The mourner: a ghost among decoy copies that drift the room; it weeps
// lines of falling tears, wails a slowing cone, and merges with its copies
// to scatter them anew. Its fall hands over to the ending.
#include <algorithm>
#include <cmath>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
constexpr double PI = 3.141592653589793;
constexpr double TAU = 2 * PI;
}  // namespace

// Lays out one volley around the hero's present place. Later entries fall later by tearGap, so the
// tears run from left to right.
void Boss::place_tears(MournerFight& M) {
  const BossConfigs::Mourner& c = cfg.mourner;
  const double t = cat.t;
  const Vec2 pf = feet();
  std::vector<double> offs = M.half ? std::vector<double>{-60, -20, 20, 60}
                                    : std::vector<double>{-c.tearSpread, 0, c.tearSpread};
  // One jitter serves the whole volley and keeps its spacing: with 4, the offsets -60 and 60
  // become -56 and 64.
  const double jitter = uniform() * 16 - 8;
  // Lines are clamped to the floor between the side walls, so near a wall two of them may share
  // one x.
  const double lo = cat.origin.x + cat.data.WALL_SIDE + 6;
  const double hi = cat.origin.x + cat.data.ROOM_W - cat.data.WALL_SIDE - 6;
  for (std::size_t i = 0; i < offs.size(); ++i)
    tears.push_back({std::clamp(pf.x + offs[i] + jitter, lo, hi), pf.y - 120, pf.y + 120, t,
                     t + c.tearWarn + static_cast<double>(i) * c.tearGap, false});
}

void Boss::mourner(double dt) {
  MournerFight& M = std::get<MournerFight>(C);
  const BossConfigs::Mourner& c = cfg.mourner;
  using Mo = MournerFight::Mode;
  const double t = cat.t;
  const Vec2 pf = feet();
  auto enter = [&](Mo m) {
    M.mode = m;
    M.mode_at = t;
  };
  // The same pointer goes into M.ghosts and parts, so both lists speak of one body.
  auto add_copy = [&](int n, double ph) {
    auto e = make_body("mourner", 1, 12, main->cs.f);
    e->cs.copy = n;
    e->cs.ph = ph;
    e->xp = 0;
    M.ghosts.push_back(e);
    parts.push_back(e);
    e->cs.f = spot(e.get());
    return e;
  };
  if (M.mode == Mo::None) {
    for (int i = 1; i < c.copies; ++i) add_copy(i, 1.7 * i);
    enter(Mo::Drift);
    M.cd = 1.4;
  }
  // This can happen in any mode, so a new copy may join halfway through a merge or scatter; the
  // value_or fallbacks below cover a ghost without stored points.
  if (!M.half && main->hp <= main->cs.max / 2) {
    M.half = true;
    auto e = add_copy(static_cast<int>(M.ghosts.size()), 5.0);
    // Backdates gone so that popBack runs out 0.6 seconds from now.
    e->cs.gone = t - c.popBack + 0.6;
  }
  const double time = t - M.mode_at;
  auto done = [&] {
    enter(Mo::Drift);
    M.cd = c.every * (M.half ? c.faster : 1.0);
  };
  if (M.mode == Mo::Drift || M.mode == Mo::Weep) {
    for (const auto& g : M.ghosts) {
      RoomFoe& s = g->cs;
      // Within 3 px counts as arrived, and the min below keeps a step from passing the target.
      if (!s.to || s.f.distance_to(*s.to) < 3) s.to = spot(g.get());
      const Vec2 d = *s.to - s.f;
      const double len = d.length();
      if (len > 1e-9) s.f += d / len * std::min(len, c.drift * dt);
    }
  }
  switch (M.mode) {
    case Mo::Drift: {
      M.cd -= dt;
      if (M.cd > 0) break;
      const std::string name =
          c.pattern.empty() ? std::string() : c.pattern[static_cast<std::size_t>(M.atk) % c.pattern.size()];
      M.atk += 1;
      if (name == "weep") {
        enter(Mo::Weep);
        place_tears(M);
      } else if (name == "wail") {
        enter(Mo::Wail);
        // The cone's direction is fixed here, so the hero has the wailWind time to get out of it.
        M.dir = (pf - main->cs.f).angle();
        M.wail_hit = false;
      } else {
        enter(Mo::Merge);
        M.mid = cat.origin + Vec2{cat.data.ROOM_W / 2, cat.data.WALL_TOP + 150};
        // Merge blends from a fixed start; reading the moving f instead would bend the easing.
        for (const auto& g : M.ghosts) g->cs.from = g->cs.f;
      }
      break;
    }
    case Mo::Weep:
      if (time >= c.weep) done();
      break;
    case Mo::Wail: {
      if (time >= c.wailWind) {
        const Vec2 off = pf - main->cs.f;
        // The remainder wraps the difference into half a turn either way: angles 3.0 and -3.0
        // differ by about 0.28, not 6. wailWide is thus the half width of the cone.
        const bool in = off.length() <= c.wailReach && std::fabs(std::remainder(off.angle() - M.dir, TAU)) <= c.wailWide;
        if (in) {
          // Damage and the long slow come once per wail. Staying inside then keeps the slow at
          // least 0.2 seconds ahead without shortening it.
          if (!M.wail_hit) {
            M.wail_hit = true;
            slow_until = t + c.slowFor;
            hurt_pip(c.wailDmg);
          }
          slow_until = std::max(slow_until, t + 0.2);
        }
      }
      if (time >= c.wailWind + c.wailFor) done();
      break;
    }
    case Mo::Merge: {
      const double k = ease_in(std::clamp(time / c.merge, 0.0, 1.0));
      for (const auto& g : M.ghosts) {
        const Vec2 from = g->cs.from.value_or(g->cs.f);
        g->cs.f = from + (M.mid - from) * k;
      }
      if (time >= c.merge) {
        enter(Mo::Scatter);
        // Every old drift target is cleared before the first spot() call, so none of those calls
        // runs while a stale one is left.
        for (const auto& g : M.ghosts) {
          g->cs.from = M.mid;
          g->cs.to.reset();
        }
        for (const auto& g : M.ghosts) {
          g->cs.dest = spot(g.get());
          g->cs.f = M.mid;
          g->cs.bend = uniform() * 80 - 40;
        }
      }
      break;
    }
    case Mo::Scatter: {
      const double k = ease_out(std::clamp(time / c.scatter, 0.0, 1.0));
      for (const auto& g : M.ghosts) {
        const Vec2 from = g->cs.from.value_or(g->cs.f);
        const Vec2 dest = g->cs.dest.value_or(g->cs.f);
        const Vec2 line = dest - from;
        const double len = line.length();
        // A line of no length has no side to bow to.
        const Vec2 side = len > 1e-9 ? Vec2{-line.y, line.x} / len : Vec2{};
        // The sine is 0 at both ends, so the bow leaves start and goal exact; a bend of 40 pushes
        // the ghost 40 px aside when k is 0.5.
        g->cs.f = from + line * k + side * (std::sin(k * PI) * g->cs.bend);
      }
      if (time >= c.scatter) done();
      break;
    }
    case Mo::None: break;
  }
}

}  // namespace zint

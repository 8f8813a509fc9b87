// The test autopilot on a rooms stage: it fights the room's foes in weapon
// range, lets the gems come, and leaves by the open gate; the careful one
// also steps out of the way of shots, dashes and slams.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "catacombs/ending.h"
#include "engine/core/banned.h"
#include "game/autopilot.h"
#include "game/game.h"

namespace zint {

namespace {

constexpr double FIGHT_AT = 30;       // px from a foe: inside the bell's ring, outside its touch
constexpr double SHOT_SEEN = 0.9;     // s ahead the careful pilot reads a shot's line
constexpr double SHOT_MISS = 18;      // px it wants a shot to pass it by
constexpr double KEEP_OFF = 26;       // px it keeps from a foe's body

Vec2 unit(Vec2 v) {
  const double l = v.length();
  return l > 1e-9 ? v / l : Vec2{};
}

bool boss_part(const Enemy& e) { return e.cs.boss || e.cs.minion; }

// Away from a point when inside r of it, stronger the nearer.
Vec2 flee(Vec2 feet, Vec2 from, double r, double k) {
  const Vec2 away = feet - from;
  const double d = away.length();
  if (d >= r) return {};
  return (d > 1e-6 ? away / d : Vec2{1, 0}) * (1.0 - d / r) * k;
}

// Off a line from `from` along the unit `dir` for `len` px, when within `w` of it.
Vec2 off_line(Vec2 feet, Vec2 from, Vec2 dir, double len, double w, double k) {
  const Vec2 rel = feet - from;
  const double along = rel.dot(dir);
  if (along < -10 || along > len + 10) return {};
  const Vec2 off = rel - dir * along;
  const double miss = off.length();
  if (miss >= w) return {};
  return (miss > 1e-6 ? off / miss : Vec2{-dir.y, dir.x}) * (1.0 - miss / w) * k;
}

// The room boss's telegraphs, hazards and bodies, read as a careful player reads them.
Vec2 boss_dodge(const Catacombs& c, Vec2 feet) {
  const Boss& b = c.boss;
  Vec2 dodge;
  const Vec2 chest = feet - Vec2{0, 4};
  for (const Boss::Bolt& bolt : b.bolts) {
    const double vv = bolt.v.length_squared();
    if (vv < 1e-9) continue;
    const double tca = (chest - bolt.p).dot(bolt.v) / vv;
    if (tca < 0 || tca > SHOT_SEEN) continue;
    dodge += off_line(chest, bolt.p, bolt.v / std::sqrt(vv), std::sqrt(vv) * SHOT_SEEN, SHOT_MISS, 3.0);
  }
  for (const Boss::Spike& s : b.spikes)
    if (!s.hit) dodge += flee(feet, s.p, b.cfg.king.spearR + 8, 3.0);
  for (const Boss::TearLine& l : b.tears)
    if (!l.fell && std::fabs(feet.x - l.x) < 12) dodge += Vec2{feet.x < l.x ? -1.0 : 1.0, 0} * 2.5;
  if (!b.fighting() || !b.main) return dodge;
  const Vec2 f = b.main->cs.f;
  if (const auto* W = std::get_if<Boss::WidowFight>(&b.C)) {
    using M = Boss::WidowFight::Mode;
    if (W->mode == M::Mark || W->mode == M::Fall || W->mode == M::Climb) dodge += flee(feet, W->tgt, b.cfg.widow.slam + 14, 3.5);
  } else if (const auto* H = std::get_if<Boss::HoundFight>(&b.C)) {
    using M = Boss::HoundFight::Mode;
    if (H->mode == M::Crouch || H->mode == M::Lunge)
      dodge += off_line(feet, f, Vec2::from_angle(H->dir), H->run_to, 30, 4.0);
    if (H->mode == M::Mark) dodge += flee(feet, H->tgt, b.cfg.hound.burstR + 14, 4.0);
    if (H->mode == M::Under || H->mode == M::Dig) dodge += flee(feet, f, 70, 2.5);
  } else if (const auto* M = std::get_if<Boss::MournerFight>(&b.C)) {
    if (M->mode == Boss::MournerFight::Mode::Wail) {
      const Vec2 rel = feet - f;
      if (rel.length() < b.cfg.mourner.wailReach + 12)
        dodge += off_line(feet, f, Vec2::from_angle(M->dir), b.cfg.mourner.wailReach, 60, 3.0);
    }
  }
  return dodge;
}

}  // namespace

Vec2 Autopilot::rooms_heading(const Game& g, Mode mode) {
  Catacombs& c = *g.cat;
  if (c.hall) return {};
  const Vec2 feet = g.p.pos + Catacombs::FEET;
  const Vec2 lf = c.local(feet);

  // The nearest foe of this room, by its feet.
  const Enemy* foe = nullptr;
  double best = 1e18;
  for (const auto& e : g.enemies) {
    if (e->dead || !e->custom || e->cs.room != c.room) continue;
    const double d = e->cs.f.distance_squared_to(feet);
    if (d < best) {
      best = d;
      foe = e.get();
    }
  }

  Vec2 goal = c.origin + Vec2{c.data.ROOM_W / 2, c.height_of(*c.L) / 2};
  const Angel& a = c.angel;
  const bool shrine = c.L->angel && !a.done;
  if (shrine && !a.tr) {
    goal = c.origin + Angel::ANGEL + Vec2{0, 80};  // close enough to ask
  } else if (shrine && a.tr && a.tr->no_at >= 0 && (!a.tr->heal_at || !a.tr->coin_at)) {
    goal = c.origin + (a.tr->heal_at ? Angel::CHEST : Angel::HEAL_CHEST) + Vec2{0, 4};
  } else if (c.door_open >= 1) {
    goal = c.origin + Vec2{c.data.DOOR.x, c.L->open_top ? 4.0 : c.data.WALL_TOP - 12};
  } else if (foe) {
    const double at = mode == Mode::Careful ? FIGHT_AT : 0.0;
    goal = foe->cs.f + unit(feet - foe->cs.f) * at;
  }
  Vec2 dir;
  if (mode == Mode::Careless && foe && c.door_open < 1) {
    dir = unit(goal - feet);  // straight at it, walls or not
  } else {
    const Vec2 step = c.next_step(lf, c.local(goal));
    dir = unit(step - lf);
    if (dir == Vec2{} && goal.distance_to(feet) > 2) dir = unit(goal - feet);
  }
  if (mode == Mode::Careless) return dir;

  // Shots: step off the line of one that would pass close.
  Vec2 dodge;
  const Vec2 chest = feet - Vec2{0, 4};
  for (const Foes::Bolt& b : c.foes.bolts) {
    const Vec2 rel = chest - b.p;
    const double vv = b.v.length_squared();
    if (vv < 1e-9) continue;
    const double tca = rel.dot(b.v) / vv;
    if (tca < 0 || tca > SHOT_SEEN) continue;
    const Vec2 off = rel - b.v * tca;
    const double miss = off.length();
    if (miss >= SHOT_MISS) continue;
    const Vec2 side = miss > 1e-6 ? off / miss : unit(Vec2{-b.v.y, b.v.x});
    dodge += side * (1.0 - miss / SHOT_MISS) * 3.0;
  }
  dodge += boss_dodge(c, feet);
  for (const auto& e : g.enemies) {
    if (e->dead || !e->custom || e->cs.room != c.room) continue;
    if (boss_part(*e)) {
      dodge += flee(feet, e->cs.f, KEEP_OFF, 1.5);
      continue;
    }
    const RoomFoe& s = e->cs;
    // A moth winding up or dashing: off its line.
    if (s.kind == RoomKind::Moth && (s.wind_at >= 0 || s.dash_at >= 0)) {
      const Vec2 rel = feet - s.f;
      const double along = rel.dot(s.dir);
      if (along > -10 && along < 170) {
        const Vec2 off = rel - s.dir * along;
        const double miss = off.length();
        if (miss < 22) dodge += (miss > 1e-6 ? off / miss : Vec2{-s.dir.y, s.dir.x}) * (1.0 - miss / 22) * 3.0;
      }
    }
    // An urn in the air: away from where it lands.
    if (s.kind == RoomKind::Urn && s.jump_at >= 0 && s.big) {
      const Vec2 away = feet - s.f1;
      if (away.length() < 56) dodge += unit(away) * 2.5;
    }
    // Bodies that bite or hurt by touch: not too close.
    const Vec2 away = feet - s.f;
    const double d = away.length();
    if (d < KEEP_OFF && s.kind != RoomKind::Rat && s.kind != RoomKind::Ghost)
      dodge += unit(away) * (1.0 - d / KEEP_OFF) * 1.5;
  }
  return unit(dir + dodge);
}

const char* Autopilot::rooms_wait(const Game& g) {
  // A won catacomb waits on its card: the run is banked, the rest is the player's.
  return rooms_banked(g) ? "card" : nullptr;
}

bool rooms_banked(const Game& g) {
  return g.rooms() && g.cat && g.cat->ending && g.cat->ending->active && g.cat->ending->stats.has_value();
}

bool Autopilot::shrine_input(const Game& g, std::vector<InputEvent>& out) {
  if (!g.rooms() || !g.cat || !g.cat->L->angel || g.cat->hall) return false;
  const Angel& a = g.cat->angel;
  if (!a.tr && a.near && !a.done) {
    // Ask with the accept key, as a keyboard player would.
    _held = Key::Space;
    out.push_back(InputEvent::key_down(*_held));
    return true;
  }
  if (!a.frozen()) return false;
  if (_touching) {
    out.push_back(InputEvent::touch(EventType::TouchUp, 0, g.view_size / 2));
    _touching = false;
    return true;
  }
  if (!a.answering()) return true;
  // The free blessing is taken, more bought while the purse allows, then NO.
  const bool left = a.deciding() || a.coins() >= a.price();
  const double lift = Angel::lift_for(g.view_size.y, 1.0);
  const double x0 = std::round((g.view_size.x - 240) / 2);
  const Vec2 at{x0 + (left ? Angel::BLESS_X : Angel::NO_X), Angel::BTN_TOP - lift + Angel::BTN_H / 2};
  _tap = at;
  out.push_back(InputEvent::mouse(EventType::MouseDown, at));
  return true;
}

std::string rooms_summary(const Game& g) {
  if (!g.rooms() || !g.cat) return "";
  const Catacombs& c = *g.cat;
  int total = 0;
  for (int r : c.data.rooms) total += c.layout(r).boss.empty() ? 0 : 1;
  std::string out = fmt::format(" room {} floor {} unhurt {} bless {} skipped {}", c.shown(c.room),
                                Catacombs::floor_of(c.room), c.unhurt, c.bless_rooms, c.bless_skipped);
  if (const auto b = c.boss.bar()) out += fmt::format(" boss \"{}\" {:.3f}", b->name, b->hp);
  return out + fmt::format(" bosses {}/{}", g.bosses_down, total);
}

}  // namespace zint

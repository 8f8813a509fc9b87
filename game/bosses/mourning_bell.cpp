/*
 * Runs a boss that alternates between rings of sound with a gap in them and an arm swept across a
 * fan. act drives the state machine from Float through a warning into Toll or Lash and back, with
 * st timing the current state and cd the wait in Float. Toll pushes waves into sound, and hazards
 * grows, tests and retires them whatever the state, so a ring can outlive the toll that made it.
 * The lash is filled in at its warning and reset after the swing; the drawing reads these same
 * fields and changes none of them.
 */
#include "game/bosses/mourning_bell.h"

#include <algorithm>
#include <cmath>

#include "engine/core/hasher.h"
#include "game/bosses/boss_look.h"
#include "game/bosses/boss_pen.h"
#include "game/game.h"
#include "game/run_records.h"
#include "game/sound.h"
#include "engine/core/banned.h"

namespace zint {

using namespace boss_pen;
using namespace boss_look;

namespace {
const Color SOUL_VIOLET = Color::hex("#7a4a9a");
const Color LASH_LIT = Color::hex("#b9a8d8");
}  // namespace

void MourningBellTuning::read(const FieldBoss& b) {
  gap_min = b.num("gap_min");
  gap_width = b.num("gap_width");
  gap_shrink = b.num("gap_shrink");
  wave_speed = b.num("wave_speed");
  wave_damage = b.num("wave_damage");
  touch_damage = b.num("touch_damage");
  float_speed = b.num("float_speed");
  lash_reach = b.num("lash_reach");
  toll_warn = b.num("toll_warn");
  toll_waves = b.count("toll_waves");
  wave_gap = b.num("wave_gap");
  gap_step = b.num("gap_step");
  gap_slant = b.num("gap_slant");
  attack_gap = b.num("attack_gap");
  lash_warn = b.num("lash_warn");
  lash_arc = b.num("lash_arc");
  lash_damage = b.num("lash_damage");
}

// Starts at gap_width and loses gap_shrink degrees per 60 of t, down to gap_min. With 70, 10 and
// 40 the gap is 50 at t = 120 and stays at 40 from t = 180 on.
double MourningBell::gap_deg() const {
  return std::max(tune().gap_min, tune().gap_width - tune().gap_shrink * t / 60.0);
}

void MourningBell::hazards(double dt) {
  if (sound.empty()) return;
  const Vec2 f = feet();
  const double speed = tune().wave_speed;
  const double damage = tune().wave_damage;
  for (Wave& w : sound) {
    w.r += speed * dt;
    w.life += dt;
    // The rings are drawn 0.75 as high as they are wide, so the vertical distance is divided by
    // 0.75 to test against a true circle: 30 px straight below the centre counts as 40. draw_air
    // uses the same factor, and the two must change together.
    const Vec2 rel{f.x - w.pos.x, (f.y - 6 - w.pos.y) / 0.75};
    // The hero is struck within 4 px of the ring's line and outside its gap. The band can take
    // several steps to pass, so the flag holds each wave to one hit.
    if (!w.hit && std::abs(rel.length() - w.r) < 4 && angle_gap(rel.angle(), w.gap) > w.half) {
      w.hit = true;
      hurt(damage);
    }
  }
  std::erase_if(sound, [](const Wave& w) { return w.r >= 320 || w.life >= WAVE_LIFE_MAX; });
}

void MourningBell::act(double dt) {
  const Vec2 dv = feet() - e->pos;
  // The floor of 1 keeps dv / d finite when the hero stands exactly on the boss.
  const double d = std::max(1.0, dv.length());
  if (d < BOSS_R + 8) hurt(tune().touch_damage);
  switch (state) {
    case State::Float: {
      if (d > 40) e->pos += dv / d * (tune().float_speed * dt);
      face = dv.x < 0 ? -1 : 1;
      cd -= dt;
      if (cd > 0) return;
      // A lash due against a hero more than 20 px beyond its reach becomes a toll. next is then
      // set to Lash again, so the lash stays due: with a reach of 60, a hero at 90 draws tolls
      // until a choice finds him within 80.
      const Attack kind = next == Attack::Lash && d > tune().lash_reach + 20 ? Attack::Toll : next;
      next = kind == Attack::Toll ? Attack::Lash : Attack::Toll;
      st = 0;
      if (kind == Attack::Toll) {
        state = State::TollWarn;
        tolled = 0;
        // The first gap opens within 40 degrees either side of the hero, measured in the same
        // unflattened space as the hit test in hazards.
        gap_at = std::atan2(dv.y / 0.75, dv.x) + (game.rng.uniform() - 0.5) * 80 * DEG;
        zig = game.rng.chance(0.5) ? 1 : -1;
        Sound::play("cry_mourning_bell", {.db = -8.0, .gap = 0.3});
      } else {
        state = State::LashWarn;
        lash = Lash{dv.angle(), false};
      }
      break;
    }
    case State::TollWarn:
      if (st >= tune().toll_warn) {
        enter(State::Toll);
        tolled = 0;
      }
      break;
    case State::Toll: {
      const int n = tune().toll_waves;
      const double gap = tune().wave_gap;
      // Wave number k is due at st = k * gap, and one call sends at most one. With 3 waves 0.8
      // apart they go at 0, 0.8 and 1.6, and the toll ends at 2.7.
      if (tolled < n && st >= tolled * gap) {
        if (tolled > 0) {
          gap_at += zig * tune().gap_step * DEG;
          // With no slant the step flips after each use, so a step of 30 puts the gaps at 0, 30,
          // 0, 30 from the first. With a slant the sign holds and they go 0, 30, 60.
          if (tune().gap_slant == 0) zig = -zig;
        }
        const Vec2 at = e->pos - Vec2{0, 14};
        // The gap's half width is fixed at launch, so a ring in flight keeps its gap while gap_deg
        // goes on shrinking.
        sound.push_back({at, 10, gap_at, gap_deg() * DEG / 2, false, 0});
        game.add_ring(at, 16, 0.25, GOLD_LIGHT);
        tolled += 1;
        e->flash = 0.06;
        Sound::play("bell_ring", {.db = -3.0, .gap = 0.08});
      }
      if (st >= n * gap + 0.3) {
        enter(State::Float);
        cd = tune().attack_gap;
      }
      break;
    }
    case State::LashWarn:
      if (st >= tune().lash_warn) {
        enter(State::Lash);
        if (lash) lash->hit = false;
        Sound::play("claw", {.db = -2.0});
      }
      break;
    case State::Lash:
      if (lash) {
        // The arm crosses the fan in the first 0.35 of the state, then rests on the far edge until
        // 0.6. For an arc of 120 degrees it starts at dir - 60, passes dir at 0.175 and stops at
        // dir + 60.
        const double k = std::min(1.0, st / 0.35);
        const double half = tune().lash_arc * DEG / 2;
        const double swept = lash->dir - half + 2 * half * k;
        const Vec2 rel = (feet() - Vec2{0, 6}) - (e->pos - Vec2{0, 10});
        const double ra = rel.angle();
        // Reach and fan bound the danger area, and the last test asks that the arm be within 0.35
        // rad (about 20 degrees) of the hero now. dir was fixed when the warning began, so he can
        // walk out of the fan.
        if (!lash->hit && rel.length() < tune().lash_reach && angle_gap(ra, lash->dir) < half &&
            angle_gap(ra, swept) < 0.35) {
          lash->hit = true;
          hurt(tune().lash_damage);
        }
      }
      if (st >= 0.6) {
        enter(State::Float);
        cd = tune().attack_gap;
        // draw_ground shows the fan for as long as lash holds a value, so this is also what takes
        // it off the ground.
        lash.reset();
      }
      break;
  }
}

// ------------------------------------------------------------------ drawing

void MourningBell::draw_ground(const BossPen& p) const {
  if (!lash || !e) return;
  const double reach = tune().lash_reach;
  // Wider than a whole turn draws the whole turn: an arc from data cannot
  // make the fan's point count run away.
  const double half = std::min(tune().lash_arc * DEG / 2, PI);
  // Negated comparisons also turn away a NaN, which a plain reach <= 8 would let through.
  if (!(reach > 8) || !(half > 0)) return;
  const double k = is(State::LashWarn) ? prog(st, tune().lash_warn) : 1.0;
  const double strong = blink12(st) && k > 0.7 ? 1.4 : 1.0;
  const Vec2 c = p.at(e->pos - Vec2{0, 10});
  // The filled part grows outward with the warning: at a reach of 48 and k = 0.5 it ends at 28.
  // During the lash k is 1.
  const double fill = 8 + (std::min(reach, 400.0) - 8) * k;
  const Dots dots(p);
  const Ink under(UNDER.alpha(0.5));
  for (double r = 8; r <= std::min(reach, 400.0); r += 2) {
    const bool rim = r + 2 > reach;
    const bool filled = r < fill;
    // One step for about each 2 px of arc length: a half angle of 1 rad at r = 40 spans 80 px and
    // gets 40 steps.
    const int n = std::max(4, static_cast<int>(2 * half * r / 2));
    // The outline's inks (its sides, and the whole row at the rim) and the inside's.
    const double al_out = std::min(1.0, (filled ? 0.95 : 0.45) * strong);
    const double al_in = std::min(1.0, (filled ? 0.32 : 0.06) * strong);
    const Ink line(RED.alpha(al_out)), top(RED_RIM.alpha(al_out)), inside(RED.alpha(al_in));
    arc_pixels(c, r, 0.75, lash->dir - half, 2 * half, n, [&](int i, int x, int y) {
      const bool side = i == 0 || i == n;
      if (rim || side) {
        // The fan's outline: 2 px, bright on top, on a dark line.
        dots.rect(x, y + 1, 2, 2, under);
        dots.rect(x, y, 2, 1, line);
        dots.put(x, y - 1, top);
      } else if (filled) {
        dots.put(x, y, inside);
      }
    });
  }
}

void MourningBell::draw_body(const BossPen& p, Vec2 s) const {
  p.shadow(s + Vec2{0, 6}, 26);
  int dx = 0;
  // Rounding up makes the shake one tremble wide in the first half of the warning and two in the
  // second.
  if (is(State::TollWarn)) dx = tremble(st) * static_cast<int>(std::ceil(prog(st, tune().toll_warn) * 2));
  const int hover = ri(2 * std::sin(2 * t));
  const SheetLayout& l = BELL_BODY;
  const int f = frame_at(8 * t, l.frames);
  const Vec2 tl = s - Vec2{l.fw / 2.0 - dx, static_cast<double>(l.foot - hover)};
  const Texture& body = sheet("mourning_bell_body", false);
  const Texture& ghost = sheet("mourning_bell_ghost", false);
  const IRect bsrc = frame_rect(l, f);
  const IRect gsrc = frame_rect(BELL_GHOST, frame_at(7 * t, BELL_GHOST.frames));
  // The mouth's offset is looked up by the body's own frame f, so the ghost stays in the mouth as
  // the bell swings; BELL_MOUTH needs an entry for each body frame.
  const Vec2 gat = tl + GHOST_AT + BELL_MOUTH[static_cast<std::size_t>(f)];
  // The ghost hangs out of the mouth, under the rim.
  if (!body.empty()) p.c.texture_region(body, bsrc, tl);
  if (!ghost.empty()) p.c.texture_region(ghost, gsrc, gat);
  std::optional<Color> tint;
  // A flash wins over the warning blink, which is gold for a toll and red for a lash.
  if (e->flash > 0)
    tint = Color{255, 255, 255}.alpha(0.8);
  else if ((is(State::TollWarn) || is(State::LashWarn)) && blink10(st))
    tint = (is(State::TollWarn) ? GOLD_LIGHT : RED).alpha(0.55);
  if (tint) {
    if (!body.empty()) p.c.texture_region(sheet("mourning_bell_body", true), bsrc, tl, {.modulate = *tint});
    if (!ghost.empty())
      p.c.texture_region(sheet("mourning_bell_ghost", true), gsrc, gat, {.modulate = *tint});
  }
}

void MourningBell::draw_air(const BossPen& p) const {
  for (const Wave& w : sound) {
    const double a = wave_alpha(w.r);
    if (!(a > 0)) continue;
    const Vec2 c = p.at(w.pos);
    p.ellipse(c, w.r, 0.75, GOLD_LIGHT.alpha(a), w.gap, w.half);
    if (w.r > 4) p.ellipse(c, w.r - 3, 0.75, SOUL_VIOLET.alpha(0.5 * a), w.gap, w.half);
  }
  if (is(State::Lash) && lash && e) {
    const double half = tune().lash_arc * DEG / 2;
    // The same sweep as in act's Lash case, repeated here; a change to the 0.35 must be made in
    // both or the drawn arm leaves the one that hits.
    const double a = lash->dir - half + 2 * half * std::min(1.0, st / 0.35);
    const double ca = std::cos(a), sa = std::sin(a);
    const Vec2 c = p.at(e->pos - Vec2{0, 10});
    const double reach = std::min(tune().lash_reach, 400.0);
    const Dots dots(p);
    const Ink dark(DARK.alpha(0.8)), tip(WHITE), lit(LASH_LIT);
    for (double r = 10; r <= reach; r += 3) {
      const Vec2 q = c + Vec2{ca * r, sa * r * 0.75};
      dots.rect(ri(q.x) - 1, ri(q.y) - 1, 2, 2, dark);
      dots.put(ri(q.x), ri(q.y) - 1, r + 3 > reach ? tip : lit);
    }
  }
}

// ----------------------------------------------------------------- checksum

static void hash_fields(Hasher& h, const MourningBell::Wave& r) { ZINT_HASH_FIELDS(h, r, pos, rr, gap, half, hit, life); }
static void hash_fields(Hasher& h, const MourningBell::Lash& r) { ZINT_HASH_FIELDS(h, r, d, hit); }

// Takes in each field the class itself declares, plus state. A new field that affects play has to
// be added for the checksum to notice it.
void MourningBell::hash_kind(Hasher& h) const { hash_each(h, state, next, sound, gap_at, zig, tolled, lash); }
ZINT_HASHED_SIZE(MourningBell, 456);

}  // namespace zint

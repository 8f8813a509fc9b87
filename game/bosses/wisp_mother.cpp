/*
 * Runs a floating boss that keeps its distance from the hero and takes turns between firing rings
 * and vanishing to reappear on him. act drives Float to RingWarn and RingFire, or to FadeOut, Gone
 * and FadeIn, and then back to Float with a new cd. alpha is shared by play and drawing: it fades
 * the picture and also switches off touch damage. The return point is stored in to when she
 * vanishes, and draw_body marks that point while she is away. draw_wisp paints the body with three
 * spirits circling it, each made by draw_spirit.
 */
#include "game/bosses/wisp_mother.h"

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

void WispMotherTuning::read(const FieldBoss& b) {
  touch_damage = b.num("touch_damage");
  keep_away = b.num("keep_away");
  float_speed = b.num("float_speed");
  ring_warn = b.num("ring_warn");
  ring_waves = b.count("ring_waves");
  attack_gap = b.num("attack_gap");
  fade_warn = b.num("fade_warn");
  fade_damage = b.num("fade_damage");
}

void WispMother::act(double dt) {
  const Vec2 dv = feet() - e->pos;
  const double d = std::max(1.0, dv.length());
  // Contact hurts only while she is more than half visible. alpha still holds the previous step's
  // value here, since the fades below update it afterwards.
  if (alpha > 0.5 && d < 20) hurt(tune().touch_damage);
  switch (state) {
    case State::Float: {
      const double want = d - tune().keep_away;
      // Pulls toward the keep_away distance, at full strength from 20 px off and easing to nothing
      // at it. With keep_away 90, a hero at 100 gives 0.5, at 150 gives 1 and at 80 gives -0.5,
      // which backs her off.
      const double pull = (want > 0 ? 1.0 : want < 0 ? -1.0 : 0.0) * std::min(1.0, std::abs(want) / 20);
      // The second term is at right angles to the hero and adds half speed sideways, so she
      // circles him even when the pull is 0.
      e->pos += (dv / d * pull + Vec2{-dv.y, dv.x} / d * 0.5) * (tune().float_speed * dt);
      face = dv.x < 0 ? -1 : 1;
      cd -= dt;
      if (cd > 0) return;
      const Attack kind = next;
      next = kind == Attack::Ring ? Attack::Fade : Attack::Ring;
      enter(kind == Attack::Ring ? State::RingWarn : State::FadeOut);
      waves = 0;
      Sound::play("cry_wisp_mother", {.db = -8.0, .gap = 0.3});
      break;
    }
    case State::RingWarn:
      if (st >= tune().ring_warn) {
        enter(State::RingFire);
        // The first ring goes with the state change, and waves = 1 makes the next one due at 0.5.
        // With 3 rings they leave at 0, 0.5 and 1.0, and the state ends at 1.7. This first ring
        // does not depend on ring_waves.
        fire_ring(0);
        waves = 1;
      }
      break;
    case State::RingFire:
      if (waves < tune().ring_waves && st >= 0.5 * waves) {
        fire_ring(waves);
        waves += 1;
      }
      if (st >= 0.5 * tune().ring_waves + 0.2) {
        enter(State::Float);
        cd = tune().attack_gap;
      }
      break;
    case State::FadeOut:
      alpha = std::max(0.0, 1 - st / 0.4);
      // These sparks draw from game.rng, the generator the bosses' attacks use too, so adding or
      // dropping a draw shifts later results. Braces evaluate left to right, which fixes the order
      // of the two draws.
      if (game.rng.chance(0.5))
        game.add_part(e->pos + Vec2{game.rng.range(-15, 15), -30 * game.rng.uniform()}, {0, -20}, 0.4, ECTO);
      if (st >= 0.4) {
        enter(State::Gone);
        alpha = 0;
        // The return point is the hero's place at the moment she is gone, and it does not follow
        // him. He has fade_warn to get 32 px away.
        to = feet();
      }
      break;
    case State::Gone:
      if (st >= tune().fade_warn) {
        // Her position must move before the distance test below, which measures from where she
        // lands. The state has changed by then, so the blow falls once per return.
        e->pos = to;
        enter(State::FadeIn);
        game.add_ring(to - Vec2{0, 6}, 26, 0.35, ECTO);
        puff(to - Vec2{0, 6}, 12, ECTO, 60);
        if (feet().distance_to(e->pos) < 32) hurt(tune().fade_damage);
      }
      break;
    case State::FadeIn:
      // She is fully visible at 0.25 but stays in this state until 0.5, a short pause before she
      // floats on.
      alpha = std::min(1.0, st / 0.25);
      if (st >= 0.5) {
        enter(State::Float);
        cd = tune().attack_gap;
        alpha = 1;
      }
      break;
  }
}

// ------------------------------------------------------------------ drawing

void WispMother::draw_body(const BossPen& p, Vec2 s) const {
  // While she is away e->pos is still the place she left, so this branch draws at to and returns
  // before the normal body.
  if (is(State::Gone)) {
    const Vec2 m = p.at(to);
    const double k = prog(st, tune().fade_warn);
    p.glow(m - Vec2{0, 6}, 16, ECTO, 0.35);
    if (blink12(st)) p.ellipse(m - Vec2{0, 2}, return_ring_radius(k), 0.6, ECTO.alpha(0.9));
    for (int i = 0; i < 6; ++i) {
      const double a = i * TAU / 6 + 2 * t;
      // The motes close in from 34 px to 4 as the warning runs, with 19 at its middle.
      const double r = 30 * (1 - k) + 4;
      p.rect(ri(m.x + std::cos(a) * r), ri(m.y - 16 + std::sin(a) * r * 0.6), 1, 2, ECTO.alpha(0.8));
    }
    // Her faint shape shows from halfway on, rising from 0 to an opacity of 0.25 at the return.
    if (k > 0.5) draw_wisp(p, m, (k - 0.5) * 0.5, std::nullopt);
    return;
  }
  p.shadow(s + Vec2{0, 4}, 18);
  if (is(State::RingWarn)) {
    const double k = prog(st, tune().ring_warn);
    p.glow(s - Vec2{0, 16}, 14 + 8 * k, ECTO, 0.6);
    for (int i = 0; i < 10; ++i) {
      // Ten motes at 0.63 rad make very nearly a full turn, drawn in from 40 px to 6 while the
      // glow widens from 14 to 22.
      const double d = 34 * (1 - k) + 6, a = 0.63 * i + 2 * t;
      p.rect(ri(s.x + std::cos(a) * d), ri(s.y - 16 + std::sin(a) * d), 1, 2, Color::hex("#d8f4ee"));
    }
  } else {
    p.glow(s - Vec2{0, 16}, 14, ECTO, 0.3 * alpha);
  }
  std::optional<Color> tint;
  if (e->flash > 0)
    tint = Color{255, 255, 255, static_cast<std::uint8_t>(ri(255 * 0.85))};
  else if (is(State::RingWarn) && blink10(st))
    tint = Color::hex("#d8f4ee").alpha(0.6);
  draw_wisp(p, s, alpha, tint);
}

void WispMother::draw_wisp(const BossPen& p, Vec2 s, double a, std::optional<Color> tint) const {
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
      // A positive sine is the lower half of the orbit, which reads as nearer the viewer. Each
      // spirit is therefore drawn in exactly one of the two passes.
      const bool front = std::sin(ang) > 0;
      if (front != (pass == 1)) continue;
      const Vec2 at = mid + Vec2{std::cos(ang) * 22, std::sin(ang) * 7 + 1.5 * std::sin(3 * t + i)};
      // The direction of travel along the ellipse, without the small bob. Its length does not
      // matter, as draw_spirit normalises it.
      const Vec2 vel{-std::sin(ang) * 22, std::cos(ang) * 7};
      draw_spirit(p, at, vel, i, a, tint);
    }
  }
}

void WispMother::draw_spirit(const BossPen& p, Vec2 at, Vec2 vel, int i, double a, std::optional<Color> tint) const {
  const auto& cols = SPIRITS[static_cast<std::size_t>(i) % SPIRITS.size()];
  // Picks from the spirit's palette: 0 for the core, 1 for the body, 2 for the rim. A tint
  // replaces all three with one colour.
  auto col = [&](int k) {
    const Color base = tint ? *tint : Color::hex(cols[static_cast<std::size_t>(k)]);
    return base.alpha(a * (tint ? tint->a / 255.0 : 1.0));
  };
  // A spirit without motion is taken to face right, which avoids dividing by zero.
  const Vec2 v = vel.length() > 0 ? vel / vel.length() : Vec2{1, 0};
  const Vec2 side{-v.y, v.x};
  // The tail: 11 px behind its motion, swaying and fraying toward its end.
  for (int c = 1; c <= 11; ++c) {
    const double k = c / 11.0;
    const double sv = c;
    const Vec2 q = at - v * (2 + sv) + side * (std::sin(9 * t - 0.6 * sv + i) * k * 2.2);
    // Tail pixels past 55 percent drop out more often toward the tip, by a threshold of about 0.43
    // at c = 9 and 0.72 at c = 11. The noise comes from position and time, so drawing takes
    // nothing from game.rng, and the pattern changes 12 times per unit of t.
    if (k > 0.55 && hash3(std::floor(q.x), std::floor(q.y) + i, std::floor(12 * t)) < (k - 0.55) * 1.6) continue;
    const Color cc = col(k < 0.35 ? 1 : 2).alpha(1 - 0.5 * k);
    const int w = k < 0.3 ? 3 : k < 0.7 ? 2 : 1;
    const Vec2 sc = p.at(q);
    p.rect(ri(sc.x) - w / 2, ri(sc.y), w, 1, cc);
  }
  for (int k = 0; k < 3; ++k) {
    // Three sparks at staggered phases drift from 12 to 17 px behind the head, spreading and
    // fading out, then start again.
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
      // The edge tests must come first: they stop the evaluation before y - 1 or x + 1 could index
      // outside the 7 by 7 mask.
      const bool rim = x == 0 || y == 0 || x == 6 || y == 6 ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x)] != '#' ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x)] != '#' ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y)][static_cast<std::size_t>(x - 1)] != '#' ||
                       SPIRIT_HEAD[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + 1)] != '#';
      const bool core = x >= 2 && x <= 3 && y >= 1 && y <= 3;
      p.px(ri(h.x) + x, ri(h.y) + y, col(rim ? 2 : core ? 0 : 1));
    }
  p.ring(p.at(at), 5, col(1).alpha(0.25));
  // The eyes shift one pixel toward the motion, which keeps them in columns 1 to 5 and rows 3 to 4
  // of the head.
  const int ex = v.x < -0.3 ? -1 : v.x > 0.3 ? 1 : 0;
  const int ey = v.y > 0.5 ? 1 : 0;
  const Color eye = (tint ? *tint : DARK).alpha(a);
  p.px(ri(h.x) + 2 + ex, ri(h.y) + 3 + ey, eye);
  p.px(ri(h.x) + 4 + ex, ri(h.y) + 3 + ey, eye);
}

// ----------------------------------------------------------------- checksum

void WispMother::hash_kind(Hasher& h) const { hash_each(h, state, next, alpha, waves, to); }
ZINT_HASHED_SIZE(WispMother, 352);

}  // namespace zint

// The choir of skulls: a turning ring of which only the current skull can
// be hurt; each skull sings its own volley, the last one cycles them all.
#include <algorithm>
#include <cmath>

#include "catacombs/boss.h"
#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
constexpr double TAU = 6.283185307179586;
}

void Boss::choir(double dt) {
  ChoirFight& Q = std::get<ChoirFight>(C);
  const BossConfigs::Choir& c = cfg.choir;
  const double t = cat.t;
  int broken = 0;
  for (const auto& s : Q.skulls) broken += s->dead ? 1 : 0;
  const int left = static_cast<int>(Q.skulls.size()) - broken;
  // The ring speeds up with each dead skull: at the built-in 0.5 and 0.15, two broken skulls give
  // 0.8 a second.
  Q.rot += (c.spin + c.spinUp * broken) * dt;
  Q.cd -= dt;
  // The negative value means no warning is set, so the start time is stamped once per volley and
  // not moved on later frames.
  if (Q.cd <= c.warn && Q.warn_at < 0) Q.warn_at = t;
  if (Q.cd > 0 || Q.skulls.empty()) return;
  Q.warn_at = -1;
  const Enemy& cur = *Q.skulls[static_cast<std::size_t>(Q.cur) % Q.skulls.size()];
  const Vec2 p = cur.pos;
  const double a = (feet() - Vec2{0, 4} - p).angle();
  std::string name;
  if (!c.patterns.empty()) {
    // With several skulls left, the current skull's index picks its song; the last one steps
    // through the list by its own counter.
    const int i = left == 1 ? Q.pat++ : Q.cur;
    name = c.patterns[static_cast<std::size_t>(i) % c.patterns.size()];
  }
  const double s = c.note;
  auto note = [&](double ang, double speed, bool wave = false) {
    bolt(p, ang, speed, BoltKind::Note, c.noteDmg);
    bolts.back().wave = wave;
  };
  if (name == "fan") {
    for (double k : {-1.5, -0.5, 0.5, 1.5}) note(a + k * 0.28, s);
  } else if (name == "spiral") {
    for (int k = 0; k < 6; ++k) note(t * 2 + k / 6.0 * TAU, 0.9 * s);
  } else if (name == "ring") {
    // The min keeps the gap on one of the eight notes even if a scripted source returns exactly 1.
    const int gap = std::min(7, static_cast<int>(std::floor(uniform() * 8)));
    for (int k = 0; k < 8; ++k)
      if (k != gap) note(k / 8.0 * TAU, 0.8 * s);
  } else if (name == "burst") {
    for (int k = 0; k < 3; ++k) note(a + (k - 1) * 0.12, s * (1 + 0.15 * k));
  } else {
    // Any other name, or an empty pattern list, ends up here.
    for (int k = -1; k <= 1; ++k) note(a + k * 0.4, 0.9 * s, true);
  }
  Q.sing_at = t;
  // Built-in pace: 2.4 s at first, 2.4 * 0.9 * 0.9 = 1.944 s after two losses, 1.5 s for the last
  // skull.
  Q.cd = left == 1 ? c.solo : c.every * std::pow(c.faster, broken);
}

}  // namespace zint

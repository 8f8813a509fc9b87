// Damage: to the hero, to bodies, by area; deaths and their loot.
#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/saturate.h"
#include "game/bosses/field_bosses.h"
#include "game/game.h"
#include "game/sound.h"
#include "game/weapons.h"

namespace zint {

namespace {
const Color HURT_COLOR = Color{0xff, 0x6a, 0x5a};
const Color WHITE{255, 255, 255};
const Color BLAST_A{0xef, 0x8a, 0x7f};
const Color BLAST_B{0xf4, 0xb6, 0x3a};
constexpr double TAU = 6.283185307179586;
constexpr double HIT_FLASH = 0.09;  // s a hit lights a foe white
}  // namespace

// Death is not handled here: p.hp may end at or below zero, and the check in play_update turns
// that into DYING.
void Game::hurt_pip(double damage) {
  if (p.inv > 0 || state != State::PLAY) return;
  // Nothing hurts the hero through the ending: it cannot die into a lost run.
  if (rooms() && cat->ending_on()) return;
  if (rooms()) cat->hurt_here = true;
  const double reduction =
      std::min(bonus("damage_reduction"), jr::num(*skills_cfg, "damage_reduction_cap", 0.75));
  // A hit of 10 at 0.25 reduction gives 7.5 and rounds to 8; the floor of 1 keeps small or heavily
  // reduced hits from costing nothing.
  const double taken = std::max(1.0, std::round(damage * (1.0 - reduction)));
  // Must run before the subtraction: it counts only health the hero still had, so 8 taken at 3 hp
  // adds 3.
  tally.taken(std::min(taken, std::max(0.0, p.hp)), max_hp(), phase == Phase::Hunt);
  p.hp -= taken;
  p.inv = jr::num(*progression, "player_invulnerability_seconds", 0.6);
  Sound::play("pip_hurt");
  add_num(p.pos + Vec2{0, -32}, taken, 0.7, HURT_COLOR);
  weapons->hiss();
}

void Game::hurt(Enemy& e, double damage, Vec2 knock) {
  if (e.dead) return;
  BossFight& fight = boss_fight();
  const bool fights = fight.owns(e);
  if (fights && !fight.can_hurt(e)) {
    fight.poke(e);
    return;
  }
  // The bonus is applied here, so damage that already held it would be raised twice: 10 at a 0.2
  // bonus lands as 12.
  damage *= 1.0 + bonus("damage_bonus");
  tally.dealt_by(std::min(damage, std::max(0.0, e.hp)));
  e.hp -= damage;
  // Every hit relights the flash: a body under steady fire stays white.
  e.flash = HIT_FLASH;
  e.knock += knock;
  if (fights)
    fight.hit(e);
  else if (e.custom)
    cat->foes.hit(e);
  add_num(e.pos + Vec2{rng.range(-3.0, 3.0), -e.r - 4}, damage, 0.6, WHITE);
  if (e.boss)
    Sound::play("boss_hit", {.db = -2, .gap = 0.12, .jitter = 0.04});
  else if (e.hp > 0)
    Sound::hit();
  if (e.hp > 0) return;

  // Set before the loot and death calls, so a hurt that comes back to this body returns at once
  // and cannot pay out twice. The body stays in the list until prune_lists.
  e.dead = true;
  kills = add_sat(kills, 1);
  // A boss counts in kills but leaves before the coin, paw and leg_kills steps; its loot comes
  // from boss_defeat.
  if (e.boss) {
    boss_defeat(e);
    return;
  }
  Sound::death();
  if (e.chest) drop_chest(e.pos);
  if (phase == Phase::Hunt) leg_kills = add_sat(leg_kills, 1);
  auto c = pools.coins.make();
  c->pos = e.pos;
  c->value = e.xp;
  c->phase = rng.range(0.0, 4.0);
  coins.push_back(std::move(c));
  const double chance = jr::num(jr::object(*paw_cfg, "drop_chance"), e.type, 0.0);
  if (rng.chance(chance)) {
    auto w = pools.paws.make();
    w->pos = e.pos + Vec2{rng.range(-4.0, 4.0), rng.range(-3.0, 3.0)};
    w->value = jr::integer(jr::object(*paw_cfg, "value"), e.type, 10);
    w->phase = rng.range(0.0, 4.0);
    paws.push_back(std::move(w));
  }
  if (e.custom) cat->foes.died(e);
  if (fights) fight.died(e);
  const Color col = e.death_color;
  for (int i = 0; i < 6; ++i) {
    const Vec2 dir = Vec2::from_angle(rng.range(0.0, TAU));
    const double speed = rng.range(20.0, 60.0);
    add_part(e.pos, dir * speed, rng.range(0.35, 0.55), col);
  }
}

void Game::blast(Vec2 at, double r, double damage, Color color, double knock_speed) {
  add_ring(at, r, 0.3, color);
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    Enemy& e = *enemies[i];
    const Vec2 off = e.pos - at;
    // len1 turns a zero length into 1, so a body exactly at the centre gets no knock instead of a
    // division by zero.
    const double d = len1(off);
    if (d < r + e.r) hurt(e, damage, off / d * knock_speed);
  }
  for (int i = 0; i < 10; ++i) {
    const Vec2 dir = Vec2::from_angle(rng.range(0.0, TAU));
    const double speed = rng.range(30.0, 70.0);
    add_part(at, dir * speed, rng.range(0.25, 0.45), i % 2 == 0 ? BLAST_A : BLAST_B);
  }
}

std::shared_ptr<Enemy> Game::nearest(Vec2 from, double max_dist, const HitSet* skip) const {
  std::shared_ptr<Enemy> best;
  // Squared distances compare the same way and save a root per body.
  double best_d2 = max_dist * max_dist;
  // Squaring hides the sign: -5 would search as far as 5, so a range not above zero, NaN included,
  // finds nothing.
  if (!(max_dist > 0)) return best;
  for (const auto& e : enemies) {
    if (e->dead || (skip && skip->contains(*e))) continue;
    const double d2 = e->pos.distance_squared_to(from);
    if (d2 < best_d2) {
      best_d2 = d2;
      best = e;
    }
  }
  return best;
}

void Game::boss_defeat(Enemy& e) {
  tally.boss_fell(std::string(bosses->id()), elapsed);
  bosses->died(e);
  bosses_down += 1;
  Sound::music("");
  Sound::play("boss_defeated");
  phase = Phase::Down;
  // play_update compares phase_t with the wait before the final leg is won, so the count must
  // start from zero here.
  phase_t = 0;
  drop_paws = 0;
  const Json& range = jr::array(row(boss_defs, bosses->id()), "coins");
  // Both ends fall back together: a one-entry array gives 24 to 34, whatever it holds.
  const int lo = range.size() >= 2 ? jr::as_int(range[0], 24) : 24;
  const int hi = range.size() >= 2 ? jr::as_int(range[1], 34) : 34;
  boss_loot(e.pos, lo, hi);
}

}  // namespace zint

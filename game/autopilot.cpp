/*
 * Plays the game by reading its state and answering with input events, as a player's keys and
 * finger would. input() first finishes a pending press, then acts by state: it picks a card, opens
 * a chest or steers with a held touch. The careful mode steers by summed pushes and pulls and
 * picks cards by score. Two report functions describe the run, one as a line of text and one as
 * JSON.
 */
#include "game/autopilot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/banned.h"
#include "game/game.h"

namespace zint {

namespace {
constexpr double THREAT_REACH = 90.0;  // px beyond a foe's edge that the careful pilot shies from
constexpr double SEEK_REACH = 260.0;   // px within which it goes for a pickup
constexpr double WALL_MARGIN = 90.0;   // px from an arena wall where it turns back in
constexpr int FINGER = 0;
}  // namespace

std::optional<Autopilot::Mode> Autopilot::parse(std::string_view name) {
  if (name == "careful") return Mode::Careful;
  if (name == "careless") return Mode::Careless;
  return std::nullopt;
}

// Sums a push away from each near foe, a pull towards one goal and a push off the arena walls,
// then scales the sum to length 1. The goal is a near pickup or, only when no foe is in reach, the
// boss or a far wick.
Vec2 Autopilot::careful_heading(const Game& g) {
  const Vec2 me = g.p.pos;
  Vec2 flee;
  double threat = 0.0;
  const Enemy* boss = nullptr;
  for (const auto& e : g.enemies) {
    if (e->dead) continue;
    if (e->boss) boss = e.get();
    const Vec2 away = me - e->pos;
    const double d = away.length();
    const double reach = THREAT_REACH + e->r;
    if (d >= reach) continue;
    double w = 1.0 - d / reach;
    // Squaring makes the push rise steeply close up: halfway into the reach a foe weighs 0.25, at
    // a tenth of it 0.81. A boss then counts three times.
    w *= w;
    if (e->boss) w *= 3.0;
    // A foe exactly on the player gives no direction, so an arbitrary one stands in rather than a
    // division by zero.
    flee += (d > 1e-9 ? away / d : Vec2{1, 0}) * w;
    threat += w;
  }

  // The nearest pickup, chests first, then paw coins, gems and unlit wicks.
  Vec2 target;
  bool have = false;
  double best = SEEK_REACH * SEEK_REACH;
  auto consider = [&](Vec2 at, double bias) {
    // The bias scales the squared distance, so 0.25 makes a chest seem half as far as it is: it is
    // noticed up to 520 px away, a coin only up to 260.
    const double d2 = at.distance_squared_to(me) * bias;
    if (d2 < best) {
      best = d2;
      target = at;
      have = true;
    }
  };
  for (const auto& c : g.chests) consider(c->pos, 0.25);
  for (const auto& w : g.paws) consider(w->pos, 0.6);
  for (const auto& c : g.coins)
    if (!c->got) consider(c->pos, 1.0);
  for (const Wick& w : g.wicks) consider(w.pos - Vec2{0, 8}, 0.5);  // its feet on the wick

  Vec2 dir = flee * 2.0;
  if (have) {
    const Vec2 to = target - me;
    const double l = to.length();
    // Danger weakens the pull but never below 0.2, since the threat sum can pass 1. With one foe
    // at weight 0.25 the push is 0.5 and the pull 0.75.
    if (l > 1e-9) dir += to / l * std::max(0.2, 1.0 - threat);
  } else if (threat == 0.0 && boss) {
    // A field boss fights: keep to it, just outside its reach, so the
    // weapons keep finding it (no wandering off after far wicks).
    const Vec2 to = boss->pos - me;
    const double l = to.length();
    if (l > 1e-9) dir += to / l * 0.6;
  } else if (threat == 0.0 && !g.far_wicks.empty()) {
    // Nothing near: go and light the nearest wick the scan knows of.
    const Wick* near = &g.far_wicks.front();
    for (const Wick& w : g.far_wicks)
      if (w.pos.distance_squared_to(me) < near->pos.distance_squared_to(me)) near = &w;
    const Vec2 to = near->pos - me;
    const double l = to.length();
    if (l > 1e-9) dir += to / l * 0.6;
  }
  if (!g.arena.empty()) {
    const Rect& a = g.arena;
    // Distance to the nearest wall, negative outside the arena. At 45 px the inward push is 1.0;
    // at the wall or beyond it is 2.0, its largest.
    const double edge = std::min({me.x - a.x, a.x + a.w - me.x, me.y - a.y, a.y + a.h - me.y});
    if (edge < WALL_MARGIN) {
      const Vec2 in = a.center() - me;
      const double l = in.length();
      if (l > 1e-9) dir += in / l * (1.0 - std::max(0.0, edge) / WALL_MARGIN) * 2.0;
    }
  }
  const double l = dir.length();
  return l > 1e-9 ? dir / l : Vec2{};
}

// Scores an offer on one common scale, where only the order matters. An evolution (100) beats
// everything, and a snack below 40% health (30) beats all but that; weapons and passives stay far
// lower.
double Autopilot::careful_want(const Game& g, const Offer& offer) {
  const std::string& id = offer.id;
  // A maximum of zero counts as full health, which avoids the division.
  const double health = g.max_hp() > 0 ? g.p.hp / g.max_hp() : 1.0;
  const bool hurt = health < 0.6;
  if (offer.kind == CardKind::Evolve) return 100;
  if (offer.kind == CardKind::Snack) return health < 0.4 ? 30 : 0;
  if (offer.kind == CardKind::Weapon) {
    const int l = g.eq_lv(id);
    if (l == 0) {
      // Three weapons make a build; more spread the levels thin.
      const std::size_t held = g.equip.size();
      return held < 3 ? 9.0 : held < 5 ? 5.0 : 4.0;
    }
    // The level before the last is worth more once the evolution's partner is held.
    const std::string with = g.evolve_with(id);
    const bool near_evolution = l == g.max_weapon_level - 1 && !with.empty() && g.pl(with) > 0;
    // Each level held lowers the score by half a point: level 4 gives 6, or 8 when the evolution
    // bonus applies.
    return 8.0 - 0.5 * l + (near_evolution ? 2.0 : 0.0);
  }
  if (offer.kind == CardKind::Passive) {
    const int l = g.pl(id);
    bool partner = false;
    for (auto it = g.equip.begin(); it != g.equip.end(); ++it)
      partner = partner || g.evolve_with(it.key()) == id;
    const bool keeps_alive = id == "life" || id == "fur" || id == "nap";
    // A new passive and one at level 1 both score 6; level 3 scores 5. Being the partner of a held
    // weapon and helping a hurt player add to this.
    double want = l == 0 ? 6.0 : 6.5 - 0.5 * l;
    if (partner) want += 1.5;
    if (keeps_alive && hurt) want += 3.0;
    return want;
  }
  return 0;
}

std::size_t Autopilot::careful_pick(const Game& g) {
  std::size_t best = 0;
  double best_want = -1e300;
  for (std::size_t i = 0; i < g.offered.size(); ++i) {
    const double w = careful_want(g, g.offered[i]);
    // The strict test lets the first of equal offers win. With nothing offered the result is still
    // 0, so callers must check for an empty list.
    if (w > best_want) best_want = w, best = i;
  }
  return best;
}

void Autopilot::stand_in(Game& g) {
  // The order matters: clear_boss_leg() acts on the game, so it may run only once the other tests
  // have passed. The count rises only when it reports success.
  if (g.state == Game::State::PLAY && g.phase == Phase::Boss && g.phase_t >= STAND_IN_SECONDS &&
      g.clear_boss_leg())
    ++_stood_in;
}

std::vector<InputEvent> Autopilot::input(const Game& g) {
  std::vector<InputEvent> out;
  // A release goes out alone and before the state is looked at. So press and release fall in
  // separate calls, and a key is let go even if its press changed the state.
  if (_held) {
    out.push_back(InputEvent::key_up(*_held));
    _held.reset();
    return out;
  }
  if (_tap) {
    out.push_back(InputEvent::mouse(EventType::MouseUp, *_tap));
    _tap.reset();
    return out;
  }
  const Vec2 anchor = g.view_size / 2;
  switch (g.state) {
    case Game::State::LEVEL: {
      // The careless mode takes the first card. The cap at 2 keeps the key within the first three
      // number keys, as the next line adds the index to Num1.
      const std::size_t i =
          _mode == Mode::Careful && !g.offered.empty() ? std::min<std::size_t>(careful_pick(g), 2) : 0;
      _held = static_cast<Key>(static_cast<int>(Key::Num1) + static_cast<int>(i));
      out.push_back(InputEvent::key_down(*_held));
      return out;
    }
    case Game::State::CHEST:
      _held = Key::Space;
      out.push_back(InputEvent::key_down(*_held));
      return out;
    case Game::State::PLAY: {
      // The shrine gets the first say; when it answers, no steering is sent in this call.
      if (shrine_input(g, out)) return out;
      const Vec2 dir = g.rooms()                ? rooms_heading(g, _mode)
                       : _mode == Mode::Careless ? Vec2{1, 0}
                                                 : careful_heading(g);
      if (!g.joy) {
        // The run let go of the stick (a chest, a pause): touch it again.
        if (_touching) out.push_back(InputEvent::touch(EventType::TouchUp, FINGER, anchor));
        out.push_back(InputEvent::touch(EventType::TouchDown, FINGER, anchor));
        _touching = true;
      }
      // The drag is measured from the point touched, so a unit heading pushes the stick to its
      // full throw and a zero heading leaves it centred.
      out.push_back(InputEvent::touch(EventType::TouchDrag, FINGER, anchor + dir * Game::JOY_MAX));
      return out;
    }
    default:
      // Any other state lifts the finger once; later calls send nothing. The card and chest states
      // do not lift it, which is why play may have to before touching again.
      if (_touching) out.push_back(InputEvent::touch(EventType::TouchUp, FINGER, anchor));
      _touching = false;
      return out;
  }
}

std::string run_summary(const Game& g) {
  // Health at zero counts as lost only in the dying or over state. Over with health left is a win.
  const bool down = g.p.hp <= 0 && (g.state == Game::State::DYING || g.state == Game::State::OVER);
  const bool won = g.state == Game::State::OVER || rooms_banked(g);
  const char* how = down ? "lost" : won ? "won" : "playing";
  const auto banked = g.banked_stars();
  int earned = 0, kept = 0;
  for (std::size_t i = 0; i < g.star_count(); ++i) {
    // A star both banked and collected now counts once. With one banked and another only
    // collected, earned is 2 and kept is 1.
    earned += banked[i] || g.stars_now[i] ? 1 : 0;
    kept += banked[i] ? 1 : 0;
  }
  // Health is rounded up, so a player with 0.4 left shows 1 and not 0.
  return fmt::format(
      "{} stage {} leg {}/{} {} time {} level {} kills {} health {}/{} stars {}/{} (banked {}) paw coins {} "
      "(save {})",
      how, g.stage.id, g.leg + 1, g.legs().size(), phase_name(g.phase), Game::fmt_time(g.elapsed), g.lv,
      g.kills, jr::saturate_int(std::ceil(g.p.hp), 0), jr::saturate_int(std::ceil(g.max_hp()), 0), earned,
      g.star_count(), kept, g.run_paws, jr::integer(g.save, "paw_coins", 0)) +
         rooms_summary(g);
}

std::string run_tally(const Game& g) {
  const bool down = g.p.hp <= 0 && (g.state == Game::State::DYING || g.state == Game::State::OVER);
  // The result follows the same rule as run_summary(), so change both together. boss_for is -1
  // outside the boss phase or without a recorded start; a boss met at 300 gives 42.5 at 342.5.
  Json out = {
      {"result", down                                            ? "lost"
                 : g.state == Game::State::OVER || rooms_banked(g) ? "won"
                                                                 : "playing"},
      {"stage", g.stage.id},
      {"leg", g.leg + 1},
      {"legs", g.legs().size()},
      {"phase", phase_name(g.phase)},
      {"time", g.elapsed},
      {"boss_for", g.phase == Phase::Boss && g.tally.boss_in >= 0 ? g.elapsed - g.tally.boss_in : -1.0},
      {"level", g.lv},
      {"kills", g.kills},
      {"max_health", g.max_hp()},
      {"run_paws", g.run_paws},
      {"banked", jr::integer(g.save, "paw_coins", 0)},
      {"weapons", g.equip},
      {"passives", g.passives}};
  out.update(g.tally.report());
  return out.dump();
}

}  // namespace zint

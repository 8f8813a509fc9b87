/*
 * Carries the part of a fight that all field bosses share: sheets, table values, the body's life,
 * movement, orb rings, drawing and checksum. start resets the shared fields, lets the kind set its
 * own in begin, and puts a new Enemy into the game's list. From then on update advances the
 * clocks, runs the kind's hazards, walks the boss in, and once the fight is on calls act, the
 * arena clamp and the orbs in that order. on_dead empties the lists but keeps the body pointer,
 * from which bar still reads. Drawing goes through draw, which hands each layer to the kind.
 */
#include "game/bosses/field_boss.h"

#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/hasher.h"
#include "engine/core/log.h"
#include "engine/gfx/canvas.h"
#include "game/bosses/boss_pen.h"
#include "game/game.h"
#include "game/run_records.h"
#include "engine/core/banned.h"

namespace zint {

using namespace boss_pen;

namespace {

const Color BODY_PUFF = Color::hex("#e6dac0");

// Halves away from zero.
long round_half_away(double v) { return std::lround(v); }

}  // namespace

// ------------------------------------------------------------------- sheets

void BossSheets::load(std::string_view name) {
  if (_tex.find(name) != _tex.end()) return;
  std::string rel(FOLDER);
  rel += name;
  rel += ".png";
  std::optional<Texture> loaded = Texture::load_package(rel);
  Texture sheet_tex = loaded ? std::move(*loaded) : Texture();
  // The white copy has to be made before the next line moves the texture away. A sheet that fails
  // to load is stored as an empty texture, so it is not tried again.
  _white.emplace(std::string(name), sheet_tex.empty() ? Texture() : sheet_tex.white_texture());
  _tex.emplace(std::string(name), std::move(sheet_tex));
}

const Texture& BossSheets::get(std::string_view name, bool whiteout) const {
  // An unknown name yields this shared empty texture, so the returned reference is valid in every
  // case and callers test empty().
  static const Texture none;
  const auto& m = whiteout ? _white : _tex;
  auto it = m.find(name);
  return it == m.end() ? none : it->second;
}

// ------------------------------------------------------------------ readers

FieldBoss::FieldBoss(Game& g, const BossSheets& s, std::string_view boss_id)
    : game(g), sheets(s), id(boss_id), row(&Game::row(g.boss_defs, boss_id)) {}

// A missing key is warned about once for each boss and key, then reads 0; code that uses these
// values has to cope with zero speeds, times and counts.
double FieldBoss::num(std::string_view key) const {
  if (!jr::has(*row, key)) {
    log::warn_once("boss:" + id + ":" + std::string(key), "data: boss \"{}\" has no \"{}\"; it reads 0", id,
                   key);
    return 0.0;
  }
  return jr::num(*row, key, 0.0);
}

std::optional<std::uint64_t> FieldBoss::game_revision() const {
  return game.db ? std::optional(game.db->revision()) : std::nullopt;
}

void FieldBoss::read_all() const {
  _read_at = game_revision();
  read_tuning();
}

void FieldBoss::read_dash() const {
  _dash = {.speed = num("dash_speed"), .damage = num("dash_damage"), .length = num("dash_length")};
}

void FieldBoss::read_ring() const {
  _ring = {.orbs = count("ring_orbs"), .gaps = count("ring_gaps"), .speed = num("orb_speed"),
           .damage = num("orb_damage")};
}

int FieldBoss::count_of(double v) {
  // Zero, negative values and not-a-number all become 0. The cap comes before the cast because
  // converting a double too large for an int is undefined; 7.9 becomes 7.
  if (!(v > 0)) return 0;
  return static_cast<int>(std::min(v, static_cast<double>(MAX_COUNT)));
}

Vec2 FieldBoss::feet() const { return game.p.pos + Vec2{0, 8}; }

double FieldBoss::prog(double s, double w) {
  // A warning of no length counts as finished at once, which also avoids dividing by zero.
  if (!(w > 0)) return 1.0;
  return std::clamp(s / w, 0.0, 1.0);
}

// The smallest angle between two directions, from 0 to PI: for 350 and 10 degrees, 340 + 180 wraps
// to 160, and 160 - 180 gives a gap of 20.
double FieldBoss::angle_gap(double a, double b) {
  const double m = std::fmod(a - b + PI, TAU);
  return std::abs((m < 0 ? m + TAU : m) - PI);
}

// Chooses which of n orbs are left out. With n = 24, g = 3, an even w and u = 0, per is 8 and g0
// is 4, so the gaps centre on 4, 12 and 20 and take 3 orbs each, leaving 15. An odd w shifts every
// gap by one place, and u moves them further by up to per - 4.
FieldBoss::RingGaps FieldBoss::ring_gaps(int n, int g, int w, double u) {
  RingGaps out;
  out.n = std::clamp(n, 0, MAX_COUNT);
  n = out.n;
  if (n <= 0 || g <= 0) return out;
  g = std::min(g, n);
  const double per = static_cast<double>(n) / g;
  const long g0 = static_cast<long>(std::floor(n / (2.0 * g))) + (w % 2 != 0 ? 1 : 0) +
                  static_cast<long>(std::floor(u * std::max(1.0, per - 4.0)));
  for (int k = 0; k < g; ++k) {
    long c = ((g0 + round_half_away(k * per)) % n + n) % n;
    // A gap centred on orb 0 or beside it would swallow the aimed orb, so its centre moves out to
    // 2, 3 or n - 3. In a tiny ring the new place can pass the end, hence the wrap after it: with
    // n = 2, centre 1 becomes 3 and then 1 again.
    if (std::min(c, n - c) <= 1) {
      if (c == 0) c = 2;
      else if (c == 1) c = 3;
      else c = n - 3;
      c = (c % n + n) % n;
    }
    // The gap's place and its two neighbours round the ring.
    for (const long i : {c - 1, c, c + 1}) out.empty.set(static_cast<std::size_t>((i % n + n) % n));
  }
  // The orb aimed at the hero always flies, however small the ring.
  out.empty.reset(0);
  return out;
}

double FieldBoss::hp_ratio() const {
  if (!e || !(max_hp > 0)) return 0.0;
  return std::clamp(e->hp / max_hp, 0.0, 1.0);
}

std::string_view FieldBoss::state_name() const {
  switch (stage) {
    case Stage::Enter: return "enter";
    case Stage::Dead: return "dead";
    case Stage::Fight: break;
  }
  return kind_state();
}

// From the start on, fallen too (its health then 0, the rage frame kept):
// the open crypt's HUD shows the bar by the mission's phase.
std::optional<BossBar> FieldBoss::bar() const {
  if (!e) return std::nullopt;
  return BossBar{.hp = hp_ratio(), .enraged = enraged()};
}

void FieldBoss::holes(std::vector<LightHole>& out) const {
  // Outside the fight no holes are added, neither the shared ones nor the kind's.
  if (!fighting()) return;
  out.push_back({e->pos - Vec2{0, 16}, 56, 0.8});
  for (const Orb& o : orbs) out.push_back({o.pos, 10, 0.5});
  more_holes(out);
}

const Texture& FieldBoss::sheet(std::string_view name, bool whiteout) const { return sheets.get(name, whiteout); }

// ---------------------------------------------------------------- lifecycle

void FieldBoss::start(const BossStart& at) {
  orbs.clear();
  clear();
  t = 0;
  st = 0;
  cd = 1.6;
  face = -1;
  dir = {1, 0};
  travelled = 0;
  // Runs after the shared resets, so a kind can replace any of them, but before the body exists:
  // begin must not use e from this start.
  begin();

  e = std::make_shared<Enemy>();
  e->boss = true;
  e->take_row(game.look_row(Json{{"sprite", id}, {"ignores_lure", true}, {"death_color", "#e6dac0"}}));
  e->type = id;
  max_hp = num("boss_hp") * at.health;
  // Health that is negative or not finite becomes 0, and hp_ratio then returns 0 instead of
  // dividing by it.
  if (!std::isfinite(max_hp) || max_hp < 0) max_hp = 0;
  e->hp = max_hp;
  e->r = BOSS_R;
  e->scale = 1;
  e->flash = 0.0;
  const double below = game.view_size.y * 0.5 + 40;
  // Without a given spot the boss starts below the view: for a view 240 px high, 160 px under the
  // hero and up to 40 px to either side. The random draw happens only in that case.
  e->pos = at.feet ? *at.feet : game.p.pos + Vec2{game.rng.range(-40, 40), below};
  stage = Stage::Enter;
  // The game's list and this object share ownership, so e stays valid here even after the game
  // removes the foe from its list.
  game.enemies.push_back(e);
}

void FieldBoss::died(Enemy&) { on_dead(); }

void FieldBoss::on_dead() {
  if (e) {
    puff(e->pos, 18, BODY_PUFF, 70);
    game.add_ring(e->pos, 36, 0.4, GOLD_LIGHT);
  }
  // The puffs need the orbs' positions, so they come before the list is emptied.
  for (const Orb& o : orbs) puff(o.pos, 3, ECTO, 40);
  orbs.clear();
  clear();
  stage = Stage::Dead;
}

// -------------------------------------------------------------------- shared

void FieldBoss::puff(Vec2 at, int n, Color c, double speed) {
  for (int i = 0; i < n; ++i) {
    const double a = game.rng.range(0, TAU);
    const double k = game.rng.range(0.4, 1.0);
    const double life = game.rng.range(0.3, 0.55);
    game.add_part(at, Vec2::from_angle(a) * (speed * k), life, c);
  }
}

void FieldBoss::hurt(double damage) { game.hurt_pip(damage); }

void FieldBoss::walk_toward(double speed, double dt) {
  const Vec2 dv = feet() - e->pos;
  // Below a distance of 1 px the step shrinks with the distance, and at 0 the boss stays put
  // instead of dividing by zero.
  const double d = std::max(1.0, dv.length());
  e->pos += dv / d * (speed * dt);
  face = dv.x < 0 ? -1 : 1;
}

bool FieldBoss::dash(double dt, Color dust, double reach) {
  const Dash& k = dash_tuning();
  const double step = k.speed * dt;
  e->pos += dir * step;
  // Counts the intended step, not the ground gained, so a dash pressed against a wall still ends.
  // At speed 300 and 60 updates a second a step is 5 px, and a length of 150 takes 30 of them.
  travelled += step;
  if (game.rng.chance(0.6))
    game.add_part(e->pos - dir * 14 + Vec2{game.rng.range(-4, 4), 12}, {-20 * dir.x, -6}, 0.35, dust);
  if (feet().distance_to(e->pos) < 14 + reach) hurt(k.damage);
  // A dash with no speed would never reach its length: it ends at once.
  return travelled >= k.length || !(step > 0);
}

void FieldBoss::fire_ring(int w) {
  const Ring& k = ring_tuning();
  const int n = k.orbs;
  const int g = k.gaps;
  const Vec2 s = e->pos - Vec2{0, 8};
  const double aim = (feet() - s).angle();
  // A ring without orbs or gaps takes no random number, so it leaves the game's random sequence as
  // it was.
  const double u = n > 0 && g > 0 ? game.rng.uniform() : 0.0;
  const RingGaps empty = ring_gaps(n, g, w, u);
  const double speed = k.speed;
  for (int i = 0; i < empty.size(); ++i) {
    if (empty[i]) continue;
    // Orb 0 flies straight at the feet and the rest follow at equal angles, 15 degrees apart for
    // 24 orbs. The aim is measured from s, where the orbs start, not from the boss's feet.
    orbs.push_back({s, Vec2::from_angle(aim + static_cast<double>(i) / n * TAU) * speed, false});
  }
  game.add_ring(s, 18, 0.25, ECTO);
}

// ------------------------------------------------------------------- update

void FieldBoss::update(double dt) {
  if (!e) return;
  t += dt;
  st += dt;
  // Comes before the stage checks, so it is also called while the boss walks in and after it has
  // fallen; a kind's hazards must allow for both.
  hazards(dt);
  if (!fighting()) return;

  e->flash -= dt;
  e->pos += e->knock * (0.15 * dt);
  e->knock *= 0.85;

  if (stage == Stage::Enter) {
    walk_toward(ENTER_SPEED, dt);
    if (feet().distance_to(e->pos) < ENTER_NEAR) {
      stage = Stage::Fight;
      st = 0;
      rest();
    }
    // The walk-in skips the clamp below, which would otherwise snap a boss starting outside the
    // arena to its edge.
    return;
  }

  act(dt);
  // Asked again because act may have ended the fight; the clamp and the orbs are then left alone.
  if (!fighting()) return;

  clamp_to_arena();
  step_orbs(dt);
}

void FieldBoss::clamp_to_arena() {
  const Rect& a = game.arena;
  if (a.empty()) return;
  double x0 = a.x + 16, x1 = a.x + a.w - 16;
  // The margins differ by side: an arena from y = 0 with a height of 300 lets the feet range from
  // 60 to 292.
  double y0 = a.y + 60, y1 = a.y + a.h - 8;
  // An arena too small for its margins holds the boss at its middle line.
  if (x0 > x1) x0 = x1 = (x0 + x1) / 2;
  // With a height of 50 the limits would be 60 and 42, and both become 51.
  if (y0 > y1) y0 = y1 = (y0 + y1) / 2;
  const Vec2 was = e->pos;
  e->pos.x = std::clamp(e->pos.x, x0, x1);
  e->pos.y = std::clamp(e->pos.y, y0, y1);
  // A side counts as hit only if the clamp moved the boss, so standing exactly on the limit does
  // not call on_wall.
  const bool cx = e->pos.x != was.x, cy = e->pos.y != was.y;
  if (cx || cy) on_wall(cx, cy);
}

void FieldBoss::step_orbs(double dt) {
  if (orbs.empty()) return;
  // The target is 2 px below the hero's position, since feet() lies 8 px below it.
  const Vec2 aim = feet() - Vec2{0, 6};
  const double damage = ring_tuning().damage;
  for (Orb& o : orbs) {
    o.pos += o.vel * dt;
    if (o.pos.distance_to(aim) < 9) {
      hurt(damage);
      o.dead = true;
      puff(o.pos, 4, ECTO, 25);
    } else if (o.pos.distance_to(game.p.pos) > 420) {
      o.dead = true;
    }
  }
  // Orbs are only marked in the loop and removed here, so the list does not change while it is
  // being walked.
  std::erase_if(orbs, [](const Orb& o) { return o.dead; });
}

// ------------------------------------------------------------------ drawing

void FieldBoss::body_region(const BossPen& p, std::string_view name, const boss_look::SheetLayout& lay, int frame,
                            Vec2 top_left, bool mirror, double a, std::optional<Color> tint) const {
  const Texture& tx = sheet(name, false);
  if (tx.empty()) return;
  const IRect src = boss_look::frame_rect(lay, frame);
  p.c.texture_region(
      tx, src, top_left,
      {.mirror = mirror,
       .modulate = Color{255, 255, 255, static_cast<std::uint8_t>(ri(255 * std::clamp(a, 0.0, 1.0)))}});
  // At most one overlay is drawn over the body. It uses the white sheet with the same source and
  // corner, so its colour covers exactly the body's shape.
  const boss_look::BodyLayer over = boss_look::body_layer(e ? e->flash : 0, tint.has_value());
  const Texture& w = sheet(name, true);
  if (over == boss_look::BodyLayer::Flash)
    p.c.texture_region(w, src, top_left,
                       {.mirror = mirror, .modulate = Color{255, 255, 255, 255}.alpha(0.85 * a)});
  else if (over == boss_look::BodyLayer::Tint)
    p.c.texture_region(w, src, top_left, {.mirror = mirror, .modulate = tint->alpha(a * tint->a / 255.0)});
}

void FieldBoss::draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const {
  if (!e) return;
  const BossPen p{target, cam};
  switch (layer) {
    case Layer::Ground: draw_ground(p); break;
    case Layer::Body: {
      // The caller passes the foe being drawn, and only this boss's own body gets through.
      if (!body || !owns(*body) || !fighting()) return;
      const Vec2 s = p.at(e->pos);
      if (p.near_view(s, 90)) draw_body(p, s);
      break;
    }
    case Layer::Air:
      for (const Orb& o : orbs) {
        const Vec2 s = p.at(o.pos);
        if (!p.near_view(s, 8)) continue;
        p.disc(s, 4, ECTO.alpha(0.25));
        p.disc(s, 2.5, ECTO);
        p.rect(ri(s.x) - 1, ri(s.y) - 1, 2, 1, Color::hex("#d8f4ee"));
      }
      draw_air(p);
      break;
  }
}

// ----------------------------------------------------------------- checksum

// The shared fields of a fight; each kind adds its own in hash_kind (each
// kind's size check fails when a field is added, to send you there first).
// Left out: the row (the table's) and its typed cache (the tunings), the
// sheets (loaded once). The body `e` is
// hashed with the game's foes; here only whether there is one.
static void hash_fields(Hasher& h, const FieldBoss::Orb& r) { ZINT_HASH_FIELDS(h, r, pos, vel, dead); }

void FieldBoss::hash_state(Hasher& h) const {
  // The order of the fields is part of the result, so reordering them changes the checksum even
  // for an identical fight.
  hash_each(h, id, e != nullptr, max_hp, stage, st, t, cd, face, dir, travelled, orbs);
  hash_kind(h);
}
ZINT_HASHED_SIZE(FieldBoss, 240);

}  // namespace zint

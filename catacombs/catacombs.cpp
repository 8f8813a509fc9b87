#include "catacombs/catacombs.h"

#include <algorithm>
#include <cmath>

#include "catacombs/ending.h"
#include "engine/core/banned.h"
#include "engine/core/hasher.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "hud/hud.h"

namespace zint {

namespace {
constexpr double GEM_RUSH = 320;     // px/s of gems flying to the hero once a room clears
constexpr double GATE_WAIT = 0.25;   // s from clearing to the gate moving
constexpr double GATE_OPEN = 0.4;    // s the gate takes to open
constexpr double SHUT_FROM = 0.45;   // room clock at which the bottom gate starts to close
constexpr double SHUT_TIME = 0.3;
constexpr double GARDEN_FADE = 1.2;  // s of a full change of the garden light
constexpr double BOSS_FALL = 1.6;    // s from a boss's fall to its room clearing
constexpr double UNHURT_AFTER = 0.5;
constexpr double HALL_STEER = 40;    // px/s sideways toward the door line in the hall
constexpr double FIRST_ROOM_BELOW = 48;  // px the view may show below the first room

double nearest(double x) { return std::round(x); }  // halves away from zero
}  // namespace

Catacombs::Catacombs(Game& g) : Catacombs(g, CatacombData::load(), package_piece_sizes()) {}

Catacombs::Catacombs(Game& g, CatacombData d, PieceSizes sizes)
      : game(g), data(std::move(d)), foes(*this), angel(*this), boss(*this), _col(data, std::move(sizes)) {
  L = &layout(room);
  angel.use_data();
}

void Catacombs::use_data(CatacombData d, PieceSizes sizes) {
  data = std::move(d);
  ++revision;
  _col.reset(std::move(sizes));
  angel.use_data();
  L = &layout(room);
  next.reset();
  prev.reset();
}

// ---------------------------------------------------------------- lookups

int Catacombs::next_room_of(int n) const {
  const std::vector<int>& r = data.rooms;
  if (r.empty()) return 0;
  auto it = std::find(r.begin(), r.end(), n);
  if (it == r.end() || std::next(it) == r.end()) return r.front();
  return *std::next(it);
}

bool Catacombs::is_last(int n) const { return !data.rooms.empty() && data.rooms.back() == n; }

int Catacombs::shown(int n) const {
  const int s = layout(n).shown;
  return s > 0 ? s : n;
}

int Catacombs::floor_of(int n) { return n >= 100 ? n / 100 : (n + 9) / 10; }

std::string Catacombs::theme_of(int n) const {
  if (layout(n).angel) return "angel";
  const int f = floor_of(n);
  const auto& th = data.themed_floors;
  return std::find(th.begin(), th.end(), f) != th.end() ? std::to_string(f) : "1";
}

int Catacombs::shrine_rooms() const {
  int n = 0;
  for (int r : data.rooms) n += layout(r).angel ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------- sequence

Vec2 Catacombs::feet() const { return game.p.pos + FEET; }

void Catacombs::start(int n) {
  if (ending) ending->stop();
  first_room = true;
  boss.reset();
  unhurt = bless_rooms = bless_skipped = 0;
  enter(n, {0, 0});
  prev.reset();
  shut_at = -9.0;
  foes.setup();
  foes.clear_room_effects();
  foes.corpses.clear();
  foes.spawn_room(n, origin);
  garden_light = L->angel ? 1.0 : 0.0;
  game.p.pos = origin + Vec2{data.ROOM_W / 2, height_of(*L) - data.WALL_BOT - 24} - FEET;
  cam_w = cam_target();
}

void Catacombs::enter(int n, Vec2 at) {
  room = n;
  L = &layout(n);
  origin = at;
  t = 0.0;
  clear_at = -1.0;
  door_open = 0.0;
  hall = false;
  room_kills = 0;
  hurt_here = false;
  hint_done = -1.0;
  hint_step = 0;
  hint_at = 0.0;
  next.reset();
  angel.reset();
  boss.warn_at = -1.0;
  // A boss placed during the hall walk into this room stays.
  if (boss.room != n) boss.reset();
  if (n == game.stage.checkpoint) game.take_checkpoint();
  const int up = next_room_of(n);
  if (up > 0) {
    const RoomLayout& nl = layout(up);
    next = RoomAt{up, &nl, origin - Vec2{0, hall_after(*L) + height_of(nl)}};
  }
}

bool Catacombs::room_clear() const {
  if (L->angel) return false;
  // A boss room waits for the fall and for its last minion and wave too.
  if (!L->boss.empty() && !(boss.down && t - boss.down->t >= BOSS_FALL)) return false;
  return foes.room_clear();
}

void Catacombs::update(double dt) {
  t += dt;
  const RoomLayout& walking_into = hall && next ? *next->L : *L;
  const double light_to = walking_into.angel ? 1.0 : 0.0;
  const double step = dt / GARDEN_FADE;
  garden_light = garden_light < light_to ? std::min(light_to, garden_light + step)
                                         : std::max(light_to, garden_light - step);
  foes.update(dt);
  boss.update(dt);
  if (L->angel && !hall) angel.room_update(dt);
  if (hall) {
    walk_hall(dt);
    return;
  }
  if (clear_at < 0 && room_clear()) {
    clear_at = t;
    for (const auto& c : game.coins) c->rush = GEM_RUSH;
    for (const auto& w : game.paws) w->pull = true;
    if (L->fights() && !hurt_here && t > UNHURT_AFTER) unhurt += 1;
  }
  update_hints();
  if (clear_at >= 0) door_open = clamp01((t - clear_at - GATE_WAIT) / GATE_OPEN);
  const double fy = local(feet()).y;
  const double way_out = L->open_top ? 10.0 : data.WALL_TOP - 6;
  if (door_open >= 1 && next && fy < way_out) {
    hall = true;
    foes.clear_room_effects();
    foes.spawn_room(next->room, next->origin);
  }
  follow_camera(dt);
}

void Catacombs::walk_hall(double dt) {
  Player& p = game.p;
  Vec2 lf = local(feet());
  const double dx = data.DOOR.x - lf.x;
  lf.x += std::clamp(dx, -HALL_STEER * dt, HALL_STEER * dt);
  lf.y -= data.HALL_SPEED * dt;
  p.pos = origin + lf - FEET;
  p.moving = true;
  p.anim += dt;
  p.idle = 0;
  if (std::fabs(data.DOOR.x - lf.x) > 1) p.face = data.DOOR.x - lf.x < 0 ? -1 : 1;
  const Vec2 target{cam_x(lf.x), origin.y + lf.y - cam_drop()};
  cam_w += (target - cam_w) * std::min(1.0, 6 * dt);
  if (lf.y < -hall_after(*L) - data.WALL_BOT - 10 && next) {
    prev = RoomAt{room, L, origin};
    const RoomAt up = *next;
    enter(up.room, up.origin);
    first_room = false;
    shut_at = SHUT_FROM;
  }
}

const HintStep* Catacombs::hint() const {
  const auto i = static_cast<std::size_t>(hint_step);
  return i < L->hint.size() ? &L->hint[i] : nullptr;
}

void Catacombs::update_hints() {
  const HintStep* h = hint();
  if (h && hint_done >= 0 && static_cast<std::size_t>(hint_step) + 1 < L->hint.size() && t - hint_done > 0.7) {
    hint_step += 1;
    hint_at = t;
    hint_done = -1;
    h = hint();
  }
  if (!h || hint_done >= 0 || t < 2.5 || t - hint_at < 1.0) return;
  const std::string& u = h->until;
  bool done = false;
  if (u == "time")
    done = t > 3.5;
  else if (u == "move")
    done = game.p.moving;
  else if (u == "kill")
    done = room_kills > 0;
  else if (u == "clear")
    done = clear_at >= 0;
  else if (u == "pass")
    done = local(feet()).y < h->at;
  else if (u == "dodge")
    done = foes.dodged || !foes.imps_left();
  if (done) hint_done = t;
}

// ---------------------------------------------------------------- movement

Vec2 Catacombs::move_by(int n, Vec2 at, Vec2 d, double r, bool flying) {
  const Vec2 o = n != room && next && n == next->room ? next->origin : origin;
  const Vec2 lp = at - o;
  for (const Vec2 s : {d, Vec2{d.x, 0}, Vec2{0, d.y}})
    if (!blocked(n, lp + s, r, flying)) return at + s;
  return at;
}

Vec2 Catacombs::move_pip(Vec2 pos, Vec2 d) { return move_by(room, pos + FEET, d, HERO_R, false) - FEET; }

bool Catacombs::on_floor(Vec2 world) { return !hall && !blocked(room, local(world), 2, false); }


Vec2 Catacombs::next_step(Vec2 from, Vec2 to) { return _col.next_step(room, from, to, open_gate()); }

// ---------------------------------------------------------------- camera

double Catacombs::cam_x(double lx) const {
  const double w = game.view_size.x;
  if (w >= data.ROOM_W) return -std::floor((w - data.ROOM_W) / 2);
  return std::clamp(lx - w / 2, 0.0, data.ROOM_W - w);
}

double Catacombs::cam_drop() const {
  const double H = game.view_size.y;
  return nearest(FREE_TOP + (H - FREE_TOP) / 4) + 20 - TOP;
}

Vec2 Catacombs::cam_target() const {
  const Vec2 lf = local(feet());
  double ly = lf.y - cam_drop();
  if (first_room) ly = std::min(ly, height_of(*L) - (game.view_size.y - TOP) + FIRST_ROOM_BELOW);
  return {cam_x(lf.x), origin.y + ly};
}

void Catacombs::follow_camera(double dt) { cam_w += (cam_target() - cam_w) * std::min(1.0, 6 * dt); }

Vec2 Catacombs::game_cam() const {
  const Vec2 shake = ending ? ending->shake() : Vec2{};
  return Vec2{nearest(cam_w.x), nearest(cam_w.y) - TOP} + shake;
}

// ---------------------------------------------------------------- drawing lists

const std::vector<VisibleRoom>& Catacombs::visible_rooms() {
  _visible.clear();
  if (next) _visible.push_back({*next, 0.0, 0.0, false});
  if (prev && game.cam.y + game.view_size.y < prev->origin.y) prev.reset();
  if (prev) _visible.push_back({*prev, 1.0, 1.0, false});
  _visible.push_back({RoomAt{room, L, origin}, door_open, clamp01((t - shut_at) / SHUT_TIME), true});
  return _visible;
}

const std::vector<LightHole>& Catacombs::holes() {
  _holes.clear();
  for (const VisibleRoom& v : visible_rooms()) {
    for (const RoomPiece& pc : v.at.L->pieces) {
      if (pc.name == "brazier")
        _holes.push_back({v.at.origin + pc.at + Vec2{11, -32}, 34, 0.75});
      else if (pc.name == "candle")
        _holes.push_back({v.at.origin + pc.at + Vec2{4, -16}, 22, 0.6});
    }
  }
  return _holes;
}

// ---------------------------------------------------------------- counters

Json Catacombs::counters() const {
  return {{"unhurt", unhurt}, {"bless_rooms", bless_rooms}, {"bless_skipped", bless_skipped}};
}

void Catacombs::set_counters(const Json& c) {
  unhurt = std::max(0, jr::integer(c, "unhurt", 0));
  bless_rooms = std::max(0, jr::integer(c, "bless_rooms", 0));
  bless_skipped = std::max(0, jr::integer(c, "bless_skipped", 0));
  // Entering the checkpoint room took the checkpoint anew with the counters
  // zeroed: keep the restored ones in it, so every later restart gets them.
  if (game.checkpoint.is_object() && !game.checkpoint.empty()) game.checkpoint["cat"] = counters();
}

bool Catacombs::blessed_all() const {
  return bless_rooms >= shrine_rooms() && bless_skipped == 0 && !angel.active;
}

bool Catacombs::ending_on() const { return ending && ending->active; }

void Catacombs::final_boss_down(Vec2 at, const std::vector<Vec2>& copies) {
  // Whatever is left in the room goes with her: nothing may hurt the hero
  // into a lost run while the ending plays, nor bank a second time.
  for (const auto& e : game.enemies)
    if (!e->dead && e->custom && e->cs.room == room) e->dead = true;
  foes.bolts.clear();
  if (!ending && game.hud)
    ending = game.hud->add_overlay("ending", Hud::ENDING_LAYER, std::make_unique<Ending>(game.hud->font));
  if (ending) ending->start(*this, at, copies);
}

// ---------------------------------------------------------------- checksum

void hash_fields(Hasher& h, const LightHole& l) { ZINT_HASH_FIELDS(h, l, pos, radius, strength); }

namespace {
void hash_at(Hasher& h, const std::optional<RoomAt>& a) {
  h.add(a.has_value());
  if (a) hash_each(h, a->room, a->origin);
}
}  // namespace

// The hash list of the rooms: every field a frame can change goes in here.
// The size check fails when a field is added, to send you here first.
void Catacombs::hash_state(Hasher& h) const {
  hash_each(h, room, origin, t, clear_at, door_open, shut_at, hall, cam_w, room_kills, first_room, garden_light,
            hurt_here, unhurt, bless_rooms, bless_skipped, hint_step, hint_at, hint_done);
  hash_at(h, next);
  hash_at(h, prev);
  foes.hash_state(h);
  boss.hash_state(h);
  // The shrine's state lives only in a shrine room (every entry resets it),
  // the ending's only while it plays.
  if (L->angel) angel.hash_state(h);
  if (ending_on()) hash_each(h, ending->e, ending->pick, ending->stats.has_value());
}

}  // namespace zint

#include "catacombs/catacombs.h"

#include "engine/core/banned.h"
#include "engine/core/hasher.h"
#include "game/game.h"

namespace zint {

Catacombs::Catacombs(Game& g) : game(g) {}

// The room sequence, collision and rooms foes come with the rooms stage.
void Catacombs::start(int room_number) { room = room_number; }
void Catacombs::update(double) {}
Vec2 Catacombs::move_pip(Vec2 pos, Vec2 step) { return pos + step; }
bool Catacombs::ending_on() const { return false; }

// Until rooms have their own framing, centre on the hero like the open crypt.
Vec2 Catacombs::game_cam() const {
  const Vec2 v = game.view_size;
  return {static_cast<double>(round_px(game.p.pos.x)) - std::floor(v.x / 2),
          static_cast<double>(round_px(game.p.pos.y)) - std::floor(v.y / 2)};
}

bool Catacombs::shown(int) const { return false; }
bool Catacombs::blessed_all() const { return false; }
Json Catacombs::counters() const { return Json::object(); }
void Catacombs::set_counters(const Json&) {}

void hash_fields(Hasher& h, const LightHole& l) { ZINT_HASH_FIELDS(h, l, pos, radius, strength); }

// The hash list of the rooms: every field a frame can change goes in here.
// The size check fails when a field is added, to send you here first.
void Catacombs::hash_state(Hasher& h) const { hash_each(h, room, hall, hurt_here, unhurt, garden_light, _holes); }
ZINT_HASHED_SIZE(Catacombs, 56);

}  // namespace zint

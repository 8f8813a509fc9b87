#include "catacombs/catacombs.h"

#include "engine/core/banned.h"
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

}  // namespace zint

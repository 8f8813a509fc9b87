#include "game/bosses.h"

#include "engine/core/banned.h"
#include "engine/core/hasher.h"

namespace zint {

Bosses::Bosses(Game& g) : game(g) {}

// The fights themselves come with the field bosses: until then no body
// enters and the leg waits for a fall that only a test hook brings.
std::shared_ptr<Enemy> Bosses::start(std::string_view boss_id, const Json&, double) {
  id = std::string(boss_id);
  return nullptr;
}

void Bosses::on_dead() { state.clear(); }

void Bosses::clear() { state.clear(); }

// The bosses' own steps come with the field bosses.
void Bosses::update(double) {}

// The hash list of the boss fight: every field it steps goes in here. The
// size check fails when a field is added, to send you here first.
void Bosses::hash_state(Hasher& h) const {
  h.add(state);
  h.add(id);
}
ZINT_HASHED_SIZE(Bosses, 72);

}  // namespace zint

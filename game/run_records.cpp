#include "game/run_records.h"

#include <algorithm>

#include "engine/core/banned.h"

namespace zint {
namespace {
std::uint64_t g_next_enemy_id = 0;
}

Enemy::Enemy() : id(++g_next_enemy_id) {}

bool HitSet::contains(const Enemy& e) const { return std::binary_search(_ids.begin(), _ids.end(), e.id); }

bool HitSet::insert(const Enemy& e) {
  auto at = std::lower_bound(_ids.begin(), _ids.end(), e.id);
  if (at != _ids.end() && *at == e.id) return false;
  _ids.insert(at, e.id);
  return true;
}

}  // namespace zint

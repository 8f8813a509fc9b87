#include "game/run_records.h"

#include <algorithm>

#include "engine/core/banned.h"

namespace zint {
namespace {
std::uint64_t g_next_body_id = 0;
}

BodyId::BodyId() : _value(++g_next_body_id) {}

bool HitSet::contains(const Enemy& e) const {
  return std::binary_search(_ids.begin(), _ids.end(), e.id.value());
}

bool HitSet::insert(const Enemy& e) {
  const std::uint64_t id = e.id.value();
  auto at = std::lower_bound(_ids.begin(), _ids.end(), id);
  if (at != _ids.end() && *at == id) return false;
  _ids.insert(at, id);
  return true;
}

}  // namespace zint

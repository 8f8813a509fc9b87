#include "catacombs/boss_light.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

namespace {

constexpr int FRAME = 64;
constexpr std::array<const char*, 7> FILES = {"widow_idle", "widow_walk2", "widow_spit", "king_cast",
                                              "mourner_float", "mourner_weep", "mourner_wail"};

struct Table {
  std::vector<std::optional<Vec2>> at;  // by frame
};

Table read_table(const char* name) {
  Table t;
  const std::string rel = std::string("assets/sprites/catacombs_bosses/") + name + ".points";
  const io::ReadResult r = io::read_package(rel);
  if (!r.ok()) {
    log::warn_once(rel, "{}: no light points; the light sits at the frame's middle", rel);
    return t;
  }
  std::istringstream in(r.bytes);
  int f = 0, x = 0, y = 0;
  while (in >> f >> x >> y) {
    if (f < 0 || f >= 64 || x < 0 || x >= FRAME || y < 0 || y >= FRAME) continue;
    if (t.at.size() <= static_cast<std::size_t>(f)) t.at.resize(static_cast<std::size_t>(f) + 1);
    t.at[static_cast<std::size_t>(f)] = Vec2{static_cast<double>(x), static_cast<double>(y)};
  }
  return t;
}

const Table& table(LightSheet s) {
  static std::array<std::optional<Table>, FILES.size()> cache;
  auto& slot = cache[static_cast<std::size_t>(s)];
  if (!slot) slot = read_table(FILES[static_cast<std::size_t>(s)]);
  return *slot;
}

}  // namespace

std::optional<Vec2> flame_point(LightSheet s, int frame) {
  const Table& t = table(s);
  if (frame < 0 || static_cast<std::size_t>(frame) >= t.at.size()) return std::nullopt;
  return t.at[static_cast<std::size_t>(frame)];
}

Vec2 light_point(LightSheet s, int frame, bool flip) {
  std::optional<Vec2> p = flame_point(s, frame);
  if (!p) {
    const Table& t = table(s);
    for (const auto& q : t.at)
      if (q) {
        p = q;
        break;
      }
  }
  Vec2 v = p.value_or(Vec2{FRAME / 2.0, FRAME / 2.0});
  if (flip) v.x = FRAME - 1 - v.x;
  return v;
}

}  // namespace zint

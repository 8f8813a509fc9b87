/*
 * Answers where the light sits in a sprite frame, from point lists kept in a JSON file of the
 * package. light_point builds on flame_point, and both go through table(), which has read_table
 * load a sheet's list on first request and then keeps it. KEYS and the cache are indexed by the
 * value of LightSheet, so their order must follow that enum.
 */
#include "catacombs/boss_light.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/banned.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {

namespace {

constexpr int FRAME = 64;
constexpr std::array<const char*, 7> FILES = {"widow_idle", "widow_walk2", "widow_spit", "king_cast",
                                              "mourner_float", "mourner_weep", "mourner_wail"};

constexpr std::array<const char*, 7> KEYS = {"WIDOW_IDLE", "WIDOW_WALK", "WIDOW_SPIT", "KING_ROD",
                                             "MOURNER_FLOAT", "MOURNER_WEEP", "MOURNER_WAIL"};

struct Table {
  std::vector<std::optional<Vec2>> at;  // by frame
};

// The forge's table of the folder, {"NAME": [[x, y] or null, ...]}, a
// point (or none) for frames 0, 1, 2...
Table read_table(std::size_t i) {
  Table t;
  const std::string rel = "assets/sprites/catacombs_bosses/light_points.json";
  const io::ReadResult r = io::read_package(rel);
  // With exceptions turned off, malformed JSON gives a discarded value instead of throwing.
  const Json j = r.ok() ? Json::parse(r.bytes, nullptr, false) : Json();
  const Json& list = jr::array(j, KEYS[i]);
  if (list.empty()) {
    log::warn_once(std::string(rel) + KEYS[i], "{}: no {} points; the light sits at the frame's middle", rel, KEYS[i]);
    return t;
  }
  for (const Json& e : list) {
    std::optional<Vec2> p;
    if (e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number()) {
      const double x = e[0].get<double>(), y = e[1].get<double>();
      if (x >= 0 && x < FRAME && y >= 0 && y < FRAME) p = Vec2{std::floor(x), std::floor(y)};
    }
    // Null, misshapen and out-of-frame entries are stored as empty points; skipping them would
    // shift every later frame's index.
    t.at.push_back(p);
  }
  return t;
}

const Table& table(LightSheet s) {
  static std::array<std::optional<Table>, FILES.size()> cache;
  auto& slot = cache[static_cast<std::size_t>(s)];
  // An empty table fills the slot too, so a failed read is not tried again.
  if (!slot) slot = read_table(static_cast<std::size_t>(s));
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
  // Pixels run from 0 to 63, so x 10 mirrors to 53.
  if (flip) v.x = FRAME - 1 - v.x;
  return v;
}

}  // namespace zint

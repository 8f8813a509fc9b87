/*
 * Resolves a room picture from its name and theme. Both tex and optional_tex go through lookup,
 * which calls find only for a theme and name it holds no entry for; find checks the two strings,
 * builds the candidate paths and asks the loader for each in turn. The pointers handed out point
 * into the cache, so they last no longer than the RoomArt itself.
 */
#include "catacombs/room_art.h"

#include "catacombs/catacomb_data.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/gfx/png.h"
#include "engine/io/files.h"

namespace zint {

RoomArt::Loader RoomArt::package_loader() {
  return [](std::string_view rel) -> std::optional<Texture> {
    // An absent picture is an answer here, not a fault: the lookup tries the next folder.
    if (!io::package_exists(rel)) return std::nullopt;
    return Texture::load_package(rel);
  };
}

RoomArt::RoomArt(Loader load) : _load(std::move(load)) {}

// The returned function holds a share of `art`, so the pictures stay alive for as long as the
// sizes can be asked.
PieceSizes RoomArt::sizes(std::shared_ptr<RoomArt> art) {
  return [art = std::move(art)](std::string_view name) -> std::optional<std::pair<int, int>> {
    const Texture* t = art->piece_tex(name, "1");
    if (!t) return std::nullopt;
    return std::pair{t->width(), t->height()};
  };
}

bool RoomArt::good_theme(std::string_view t) {
  return t == "angel" || (t.size() == 1 && t[0] >= '1' && t[0] <= '5');
}

bool RoomArt::ground_name(std::string_view n) {
  return n == "floor" || n == "walls" || n == "brazier_fire" || n.starts_with("pit") || n.starts_with("water");
}

std::optional<Texture> RoomArt::find(std::string_view name, std::string_view theme) const {
  if (!CatacombData::good_name(name) || !good_theme(theme)) return std::nullopt;
  auto at = [&](std::string_view dir, std::string_view sub) {
    std::string rel(dir);
    if (!sub.empty()) rel.append(sub).push_back('/');
    rel.append(name).append(".png");
    return _load(rel);
  };
  // For "floor" in theme "3" the order is catacombs_themes/3/floor.png, catacombs/floor.png, then
  // catacombs_auto/floor.png; theme "1" skips the first step.
  if (theme != "1")
    if (auto t = at(THEME_DIR, theme)) return t;
  if (ground_name(name))
    if (auto t = at(BASE_DIR, "")) return t;
  return at(AUTO_DIR, "");
}

const Texture* RoomArt::tex(std::string_view name, std::string_view theme) { return lookup(name, theme, false); }
const Texture* RoomArt::optional_tex(std::string_view name, std::string_view theme) {
  return lookup(name, theme, true);
}

const Texture* RoomArt::lookup(std::string_view name, std::string_view theme, bool quiet) {
  auto th = _cache.find(theme);
  if (th == _cache.end()) th = _cache.emplace(std::string(theme), decltype(th->second){}).first;
  auto it = th->second.find(name);
  if (it == th->second.end()) {
    std::optional<Texture> t = find(name, theme);
    if (!t || t->empty()) {
      t.reset();
      if (!quiet) log::warn("rooms art: no picture \"{}\" for theme \"{}\"; it is left out", name, theme);
    }
    it = th->second.emplace(std::string(name), std::move(t)).first;
  }
  // Map entries stay put when others are added, so this address survives later lookups.
  return it->second ? &*it->second : nullptr;
}

}  // namespace zint

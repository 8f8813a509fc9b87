#include "game/pixel_art.h"

#include <string>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/core/banned.h"

namespace zint {

namespace {

// A missing picture is logged by the loader; drawing goes on with an empty
// texture, which draws nothing.
Texture load_or_empty(std::string_view dir, std::string_view name) {
  std::string rel(dir);
  rel += name;
  rel += ".png";
  std::optional<Texture> t = Texture::load_package(rel);
  return t ? std::move(*t) : Texture();
}

}  // namespace

PixelArt::PixelArt() {
  for (std::string_view n : SPRITES) spr.emplace(std::string(n), load_or_empty(SPRITE_DIR, n));
  for (std::string_view n : FLASHES) white.emplace(std::string(n), sprite(n).white_texture());
  for (std::string_view n : ICONS) icon.emplace(std::string(n), load_or_empty(ICON_DIR, n));
  pip_walk = load_or_empty(SPRITE_DIR, "pip_walk");
  pip_idle = load_or_empty(SPRITE_DIR, "pip_idle");
  pip_dead = load_or_empty(SPRITE_DIR, "pip_dead");
  pip_happy = load_or_empty(SPRITE_DIR, "pip_happy");
  pip_sleep = load_or_empty(SPRITE_DIR, "pip_sleep");
  win_bg = load_or_empty(SPRITE_DIR, "win_bg");
  hall_panorama = load_or_empty(SPRITE_DIR, "hall_panorama");
  home_arch = load_or_empty(SPRITE_DIR, "home_arch");
  home_room = load_or_empty(SPRITE_DIR, "home_room");
  store_room = load_or_empty(SPRITE_DIR, "store_room");
  skills_arch = load_or_empty(SPRITE_DIR, "skills_arch");
  skills_room = load_or_empty(SPRITE_DIR, "skills_room");
  pip_logo = load_or_empty(SPRITE_DIR, "pip_logo");
  logotype = load_or_empty(SPRITE_DIR, "logotype");
  // The lantern is optional: without its file the store room simply hangs none.
  const std::string lantern_file = std::string(SPRITE_DIR) + "lantern.png";
  if (io::package_exists(lantern_file)) lantern = Texture::load_package(lantern_file);
}

const Texture& PixelArt::sprite(std::string_view name) const {
  static const Texture none;
  auto it = spr.find(name);
  return it == spr.end() ? none : it->second;
}

const Texture* PixelArt::find_icon(std::string_view name) const {
  auto it = icon.find(name);
  return it == icon.end() ? nullptr : &it->second;
}

}  // namespace zint

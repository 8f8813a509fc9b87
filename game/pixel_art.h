#pragma once
// The texture store: every sprite, icon and picture of the game, the white
// hit-flash copies of the crypt foes, and the generated crypt floor, detail
// tiles, soft glow and dithered discs. Built once at start-up (the dithered
// discs on first request) and never rebuilt; the UI layer lends it to every
// screen.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gfx/texture.h"

namespace zint {

class PixelArt {
 public:
  using TextureMap = std::map<std::string, Texture, std::less<>>;

  // Packaged folders; a name n is the file n + ".png" in its folder.
  static constexpr std::string_view SPRITE_DIR = "assets/sprites/zintwold/";
  static constexpr std::string_view ICON_DIR = "assets/icons/";

  static constexpr std::array<std::string_view, 19> SPRITES = {
      "mouse", "brute", "wisp", "fish",      "yarn",  "hair",       "pouch",
      "toy",   "skull", "bones", "gem",      "gem_b", "gem_big",    "gem_big_b",
      "chest", "chest_open", "chest_rare", "chest_rare_open", "needle"};
  static constexpr std::array<std::string_view, 3> FLASHES = {"mouse", "brute", "wisp"};
  static constexpr std::array<std::string_view, 40> ICONS = {
      "bell",         "yarn",         "candle",       "claw",          "catnip",
      "hair",         "laser",        "boom",         "toy",           "needle",
      "static",       "hiss",         "zoom",         "life",          "nap",
      "fur",          "whisk",        "reflex",       "snack",         "level",
      "kills",        "sardine",      "moonbell",     "paws",          "stopwatch",
      "bars",         "paw",          "nav_home",     "nav_store",     "nav_skills",
      "nav2_home",    "nav2_store",   "nav2_skills",  "skill_health",  "skill_armor",
      "skill_attack", "skill_speed",  "skill_magnet", "skill_recovery", "paw_bag"};

  PixelArt();

  TextureMap spr;    // SPRITES by name
  TextureMap white;  // white silhouettes of FLASHES
  TextureMap icon;   // ICONS by name; an id the list lacks finds none
  Texture pip_walk;  // 8 frames of 32 px
  Texture pip_idle;  // 32-px frames; frame 2 is the blink
  Texture pip_dead;  // 48-px frames
  Texture pip_happy, pip_sleep, win_bg, pip_logo, logotype, hall_panorama;
  Texture home_arch, home_room, store_room, skills_arch, skills_room;
  std::optional<Texture> lantern;  // none when its file is absent
  Texture floor_tile;              // 128 x 128
  std::array<Texture, 3> soil;     // 15 x 15
  std::array<Texture, 4> cracks;   // 15 x 15
  std::array<Texture, 3> puddles;  // 14 x 8, 20 x 10, 28 x 13
  std::array<Texture, 3> rubble;   // 9 x 6
  Texture glow;                    // 64 x 64 radial white fade

  // A lookup that never fails: the texture of `name`, or an empty one.
  const Texture& sprite(std::string_view name) const;
  const Texture* find_icon(std::string_view name) const;

  // The dithered disc of radius r and phase 0 or 1, made on first request.
  const Texture& dither(int r, int phase);

 private:
  std::map<int, Texture> _dither;
};

}  // namespace zint

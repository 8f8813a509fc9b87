#pragma once
// The rooms' pictures by theme: a picture is looked for in the theme's own
// folder, then (for the ground art) in the base folder, then among the
// pieces; every answer, none included, is kept, so each file is looked at
// once. Names and themes come from the catacomb data, which a patch may
// replace: a name outside [a-z0-9_] or a theme other than "1".."5" or
// "angel" builds no path and finds nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catacombs/room_collision.h"
#include "engine/gfx/texture.h"

namespace zint {

class RoomArt {
 public:
  static constexpr std::string_view BASE_DIR = "assets/sprites/catacombs/";
  static constexpr std::string_view THEME_DIR = "assets/sprites/catacombs_themes/";
  static constexpr std::string_view AUTO_DIR = "assets/sprites/catacombs_auto/";

  // Reads a package picture by relative path; none when the file is absent.
  // Tests hand in their own.
  using Loader = std::function<std::optional<Texture>(std::string_view rel)>;
  static Loader package_loader();

  explicit RoomArt(Loader load = package_loader());

  // The picture `name` of `theme`, or null (logged once per theme and name).
  const Texture* tex(std::string_view name, std::string_view theme = "1");
  // The same lookup; the collision grid asks it with the base theme.
  // The same for a picture that may be absent (a piece's shadow): no log line.
  const Texture* optional_tex(std::string_view name, std::string_view theme = "1");
  const Texture* piece_tex(std::string_view name, std::string_view theme = "1") { return tex(name, theme); }

  // The collision grid's piece sizes, from the base theme's pictures of `art`.
  static PieceSizes sizes(std::shared_ptr<RoomArt> art);

  static bool good_theme(std::string_view theme);
  // The base folder's own art: floor, walls, pit and water pictures, the brazier's fire.
  static bool ground_name(std::string_view name);

 private:
  std::optional<Texture> find(std::string_view name, std::string_view theme) const;
  const Texture* lookup(std::string_view name, std::string_view theme, bool quiet);

  Loader _load;
  // theme -> name -> picture (nullopt: none anywhere).
  std::map<std::string, std::map<std::string, std::optional<Texture>, std::less<>>, std::less<>> _cache;
};

}  // namespace zint

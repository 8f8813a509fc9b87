#pragma once
// The room foes' pictures: their sheets (the catacomb foes' folder, else the
// texture store's sprite of that name), the elite and mean recolours, the
// texture store's white copies, the forming clouds and the light points that
// follow each frame. Everything is made once, on first use, and kept.
//
// Light points: the forge writes each sheet's beside it (x.png and
// x.points.json: {"frames": n, "points": {"MOTH_LIGHT": [[x, y] or null,
// ...]}}), a frame pixel facing left, or none, for frames 0, 1, 2...; a frame
// past the end takes the last entry. A sheet with no such file (the texture
// store's stand-ins) uses the built-in points.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catacombs/room_foe.h"
#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"

namespace zint {

class PixelArt;

class FoeLooks {
 public:
  static constexpr std::string_view DIR = "assets/sprites/catacombs_enemies/";
  static constexpr int FRAME = 32;
  static constexpr int IMP_FEET = 28, MOTH_BOTTOM = 30, SHADE_BOTTOM = 31, URN_BOTTOM = 31;

  struct Death {
    RoomKind kind;
    std::string_view sheet;
    int bottom;
    double seconds;
    double fall;  // share of the animation a foe that died in the air falls over
  };
  static constexpr std::array<Death, 4> DEATH{{{RoomKind::Imp, "candle_imp_death", 28, 2.0, 0.6},
                                               {RoomKind::Moth, "lantern_moth_death", 30, 2.375, 0.3},
                                               {RoomKind::Shade, "hooded_shade_death", 31, 2.125, 0.25},
                                               {RoomKind::Urn, "urn_mimic_death", 31, 0.7, 0.6}}};
  static const Death* death(RoomKind k);

  enum class Points : std::uint8_t { MothLight, ShadeOrb, ShadeEyes, UrnEyes };

  // Reads a package picture by relative path, none when absent (tests hand in their own).
  using Loader = std::function<std::optional<Texture>(std::string_view rel)>;
  explicit FoeLooks(const PixelArt* store, Loader load = {});

  // A sheet by name, or null (logged once).
  const Texture* sheet(std::string_view name);
  // Its elite recolour (made once), or null when the sheet is missing.
  const Texture* elite(std::string_view name);
  // The texture store's sprite, its mean recolour and its white copy.
  const Texture* store(std::string_view name) const;
  const Texture* mean(std::string_view name);
  const Texture* store_white(std::string_view name) const;
  // Logs once that a sheet lacks a frame a pose asked for.
  void missing_frame(std::string_view sheet, int frame);

  // The opaque pixels a forming foe of `kind` gathers from.
  struct Cloud {
    struct Px {
      int x, y;
      Color col;  // opaque
    };
    std::vector<Px> px;
    int w = 0, h = 0;
  };
  const Cloud* forming(RoomKind kind);

  // The light point of a frame of `sheet`, in frame pixels facing left;
  // none when the frame shows no light.
  std::optional<Vec2> point(std::string_view sheet, Points which, int frame);
  // Sets a sheet's points from a parsed points file (tests hand in their own).
  void set_points(std::string_view sheet, const Json& j, std::string_view where);

  // Recolours every visible pixel onto a ramp by its luminance, or to `hot`
  // when it is saturated (above `sat`) and bright (above `bright`), 0..255.
  static Image ramped(const Image& src, std::span<const Color> ramp, Color hot, int sat, int bright);

 private:
  const PixelArt* _store;
  Loader _load;
  std::map<std::string, std::optional<Texture>, std::less<>> _sheets;
  std::map<std::string, Texture, std::less<>> _elite, _mean;  // recoloured, by sheet name
  std::map<std::string, Cloud, std::less<>> _clouds;
  std::set<std::string, std::less<>> _logged;
  using Table = std::vector<std::optional<Vec2>>;
  // By sheet: its tables by light (none read: the built-in ones).
  std::map<std::string, std::optional<std::array<Table, 4>>, std::less<>> _points;
  std::array<Table, 4> _built_in;
};

}  // namespace zint

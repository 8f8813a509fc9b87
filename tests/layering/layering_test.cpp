// The one-way dependencies of ARCHITECTURE.md, checked on every #include of
// the tree: the engine knows nothing of the game, screen or hosts; the game
// side knows nothing of the hosts or SDL; a host reaches the game only
// through the screen host. The 3D hero sits beside the game, not in it: the
// 3D module (engine/scene3d) uses only core and gfx, the 3D characters
// (characters/) only the engine, and nothing else includes either (that the
// game's programs link none of it is checked on the programs themselves, by
// the layering.*_links_no_3d tests). A small fake tree beside this file
// plants each kind of bad include, so the check is seen to fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zint {
namespace {

namespace fs = std::filesystem;

enum class Layer { Engine, Scene3D, GameSide, Characters, Platform, None };

const char* const GAME_SIDE[] = {"game", "hud", "kit", "data", "catacombs", "menus", "online", "screen"};
// Within the game side: the drawing kit sits under both the HUD and the menu
// hall, and the hall draws with the kit, never with the HUD.
const char* const KIT = "kit";
const char* const KIT_BELOW[] = {"hud", "menus"};
const char* const SCENE3D = "engine/scene3d/";
const char* const CHARACTERS = "characters";
// All the 3D module may use of the rest of the engine.
const char* const SCENE3D_NEEDS[] = {"engine/core/", "engine/gfx/"};
// The headers of the game side a host may include: the screen host and the
// boot that runs before it.
const char* const SCREEN_HOST = "screen/pixel_screen.h";
const char* const BOOT = "screen/ota_boot.h";

std::string top_folder(const std::string& path) { return path.substr(0, path.find('/')); }

Layer layer_of(const std::string& path) {
  const std::string top = top_folder(path);
  if (path.find('/') == std::string::npos) return Layer::None;
  if (path.rfind(SCENE3D, 0) == 0) return Layer::Scene3D;
  if (top == "engine") return Layer::Engine;
  if (top == CHARACTERS) return Layer::Characters;
  if (top == "platform") return Layer::Platform;
  for (const char* g : GAME_SIDE)
    if (top == g) return Layer::GameSide;
  return Layer::None;
}

bool is_sdl(const std::string& header) { return header.rfind("SDL", 0) == 0; }
bool is_browser(const std::string& header) { return header.rfind("emscripten", 0) == 0; }

struct Violation {
  std::string file;  // relative to the tree's root
  int line = 0;
  std::string header;
  std::string rule;

  bool operator<(const Violation& o) const { return std::tie(file, line) < std::tie(o.file, o.line); }
};

// Why `file` may not include `header`, or "" when it may. `quoted` headers
// are project paths from the root; a bare name is a neighbour in the same folder.
std::string rule_broken(const std::string& file, const std::string& header, bool quoted) {
  const std::string path = quoted && header.find('/') == std::string::npos
                               ? (fs::path(file).parent_path() / header).string()
                               : header;
  const Layer from = layer_of(file);
  const Layer to = quoted ? layer_of(path) : Layer::None;
  switch (from) {
    case Layer::Engine:
      if (to == Layer::GameSide || to == Layer::Platform || to == Layer::Characters)
        return "the engine includes the game, screen or a host";
      if (to == Layer::Scene3D) return "the 2D engine includes the 3D module";
      return "";
    case Layer::Scene3D:
      if (to == Layer::Engine &&
          std::none_of(std::begin(SCENE3D_NEEDS), std::end(SCENE3D_NEEDS),
                       [&](const char* p) { return path.rfind(p, 0) == 0; }))
        return "the 3D module includes the engine beyond core and gfx";
      if (to != Layer::Engine && to != Layer::Scene3D && to != Layer::None)
        return "the 3D module includes the game, screen or a host";
      if (is_sdl(header) || is_browser(header)) return "the 3D module includes a platform library";
      return "";
    case Layer::Characters:
      if (to == Layer::GameSide || to == Layer::Platform) return "the 3D characters include more than the engine";
      if (is_sdl(header) || is_browser(header)) return "the 3D characters include a platform library";
      return "";
    case Layer::GameSide:
      if (to == Layer::Platform) return "the game side includes a host";
      if (quoted && top_folder(file) == "menus" && top_folder(path) == "hud")
        return "the menus include the HUD";
      if (quoted && top_folder(file) == KIT &&
          std::any_of(std::begin(KIT_BELOW), std::end(KIT_BELOW),
                      [&](const char* t) { return top_folder(path) == t; }))
        return "the kit includes the HUD or the menus";
      if (to == Layer::Scene3D || to == Layer::Characters) return "the game side includes the 3D hero";
      if (is_sdl(header) || is_browser(header)) return "the game side includes a platform library";
      return "";
    case Layer::Platform:
      if (to == Layer::Scene3D || to == Layer::Characters) return "a host includes the 3D hero";
      if (to == Layer::GameSide && path != SCREEN_HOST && path != BOOT)
        return "a host includes the game other than the screen host";
      return "";
    case Layer::None:
      return "";
  }
  return "";
}

struct Scan {
  std::vector<Violation> violations;
  int files = 0;
};

// Every #include of the layer folders under `root` (build folders, tests and
// tools are outside the layers).
Scan scan_tree(const fs::path& root) {
  static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  static const std::set<std::string> sources = {".h", ".hpp", ".c", ".cc", ".cpp", ".inl"};
  Scan scan;
  std::vector<std::string> tops = {"engine", "platform", CHARACTERS};
  tops.insert(tops.end(), std::begin(GAME_SIDE), std::end(GAME_SIDE));
  std::vector<fs::path> files;
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top))
      if (entry.is_regular_file() && sources.count(entry.path().extension().string()))
        files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string rel = fs::relative(path, root).generic_string();
    if (layer_of(rel) == Layer::None) continue;
    ++scan.files;
    std::ifstream in(path);
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(text, m, include_line)) continue;
      const std::string rule = rule_broken(rel, m[2], m[1] == "\"");
      if (!rule.empty()) scan.violations.push_back({rel, n, m[2], rule});
    }
  }
  return scan;
}

std::string describe(const std::vector<Violation>& v) {
  std::ostringstream out;
  for (const Violation& x : v)
    out << "  " << x.file << ":" << x.line << " includes " << x.header << ": " << x.rule << "\n";
  return out.str();
}

TEST(Layering, TheTreeKeepsItsLayers) {
  const Scan scan = scan_tree(ZINT_SOURCE_DIR);
  // Not a vacuous pass: the engine, the game and both hosts were read.
  EXPECT_GT(scan.files, 60);
  EXPECT_TRUE(scan.violations.empty()) << "includes against the layers (see ARCHITECTURE.md):\n"
                                       << describe(scan.violations);
}

// The fake tree plants one bad include of each kind beside good ones.
TEST(Layering, EveryPlantedBadIncludeIsFound) {
  const Scan scan = scan_tree(fs::path(ZINT_SOURCE_DIR) / "tests/layering/fixture");
  struct Expected {
    const char* file;
    const char* header;
  };
  const Expected expected[] = {
      {"catacombs/map.cpp", "platform/web/page.h"},
      {"characters/cat.cpp", "game/game.h"},
      {"characters/cat.cpp", "platform/sdl/sdl_host.h"},
      {"engine/core/uses_game.h", "game/game.h"},
      {"engine/gfx/uses_host.cpp", "platform/sdl/sdl_host.h"},
      {"engine/scene/uses_screen.cpp", "screen/pixel_screen.h"},
      {"engine/scene3d/mesh.cpp", "engine/io/files.h"},
      {"engine/scene3d/mesh.cpp", "characters/cat.h"},
      {"engine/ui/uses_3d.cpp", "engine/scene3d/mesh.h"},
      {"engine/ui/uses_3d.cpp", "characters/cat.h"},
      {"game/window.cpp", "SDL.h"},
      {"game/window.cpp", "characters/cat.h"},
      {"hud/hud.h", "SDL2/SDL_events.h"},
      {"kit/draw.cpp", "hud/hud_widgets.h"},
      {"kit/draw.cpp", "menus/menu_kit.h"},
      {"menus/home.cpp", "hud/hud.h"},
      {"online/bridge.cpp", "emscripten.h"},
      {"platform/headless/reach.cpp", "game/game.h"},
      {"platform/sdl/host.cpp", "screen/fit.h"},
      {"platform/sdl/host.cpp", "engine/scene3d/node3d.h"},
      {"screen/screen.cpp", "platform/headless/options.h"},
  };
  std::vector<std::pair<std::string, std::string>> got;
  for (const Violation& v : scan.violations) got.push_back({v.file, v.header});
  std::vector<std::pair<std::string, std::string>> want;
  for (const Expected& e : expected) want.push_back({e.file, e.header});
  EXPECT_EQ(got, want) << describe(scan.violations);
}

TEST(Layering, Rules) {
  struct Case {
    const char* file;
    const char* header;
    bool quoted;
    bool broken;
  };
  const Case cases[] = {
      {"engine/gfx/canvas.cpp", "engine/core/vec2.h", true, false},
      {"engine/gfx/canvas.cpp", "blend.h", true, false},  // a neighbour
      {"engine/gfx/canvas.cpp", "hud/hud.h", true, true},
      {"engine/os/page_bridge.cpp", "emscripten/em_js.h", false, false},
      {"game/game.cpp", "catacombs/catacombs.h", true, false},
      {"game/game.cpp", "SDL.h", false, true},
      {"game/game.cpp", "SDL.h", true, true},
      {"data/tables.cpp", "platform/sdl/sdl_host.h", true, true},
      {"screen/pixel_screen.cpp", "game/game.h", true, false},
      {"platform/sdl/sdl_host.cpp", "screen/pixel_screen.h", true, false},
      {"platform/sdl/sdl_host.cpp", "SDL.h", false, false},
      {"platform/sdl/sdl_host.cpp", "data/game_database.h", true, true},
      {"platform/headless/main.cpp", "menus/menu.h", true, true},
      {"tests/game/game_test.cpp", "platform/sdl/sdl_host.h", true, false},  // tests are outside the layers
      {"engine/scene3d/mesh.cpp", "engine/core/color.h", true, false},
      {"engine/scene3d/preview_renderer.h", "engine/gfx/image.h", true, false},
      {"engine/scene3d/node3d.h", "mesh.h", true, false},  // a neighbour
      {"engine/scene3d/mesh.cpp", "engine/io/files.h", true, true},
      {"engine/scene3d/mesh.cpp", "engine/scene/node.h", true, true},
      {"engine/scene3d/mesh.cpp", "data/tables.h", true, true},
      {"engine/gfx/canvas.cpp", "engine/scene3d/mesh.h", true, true},
      {"characters/pip.cpp", "engine/io/files.h", true, false},
      {"characters/pip.cpp", "engine/scene3d/node3d.h", true, false},
      {"characters/pip_biped.h", "pip.h", true, false},
      {"characters/pip.cpp", "game/game.h", true, true},
      {"characters/pip.cpp", "hud/hud.h", true, true},
      {"game/game.cpp", "characters/pip.h", true, true},
      {"menus/home.cpp", "engine/scene3d/node3d.h", true, true},
      {"menus/home.cpp", "kit/draw.h", true, false},
      {"menus/home.cpp", "hud/hud.h", true, true},
      {"hud/hud.cpp", "kit/draw.h", true, false},
      {"hud/hud.cpp", "menus/menu_hall.h", true, false},
      {"kit/draw.cpp", "game/top_view.h", true, false},
      {"kit/draw.cpp", "hud/hud.h", true, true},
      {"kit/draw.cpp", "menus/menu_kit.h", true, true},
      {"screen/pixel_screen.cpp", "characters/pip.h", true, true},
      {"platform/headless/main.cpp", "engine/scene3d/mesh.h", true, true},
      {"tools/pip_preview/pip_preview.cpp", "characters/pip.h", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!rule_broken(c.file, c.header, c.quoted).empty(), c.broken) << c.file << " -> " << c.header;
}

}  // namespace
}  // namespace zint

// The 3D module and the 3D characters sit beside the game, not in it, more
// narrowly than the general layers (tests/layering) say: engine/scene3d uses
// only core and gfx, characters/ only the engine, and nothing else includes
// either. (That the game's programs link none of it is checked on the
// programs themselves, by the layering.*_links_no_3d tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path ROOT = ZINT_SOURCE_DIR;

struct Include {
  std::string file, target;
};

std::vector<Include> includes_under(const std::string& folder) {
  std::vector<Include> out;
  const fs::path dir = ROOT / folder;
  if (!fs::is_directory(dir)) return out;
  static const std::regex inc(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, inc)) out.push_back({fs::relative(e.path(), ROOT).string(), m[1]});
  }
  return out;
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(Layering3D, TheThreeDModuleNeedsOnlyCoreAndGfx) {
  const auto incs = includes_under("engine/scene3d");
  ASSERT_FALSE(incs.empty());
  for (const auto& i : incs)
    EXPECT_TRUE(starts(i.target, "engine/core/") || starts(i.target, "engine/gfx/") ||
                starts(i.target, "engine/scene3d/"))
        << i.file << " includes " << i.target;
}

TEST(Layering3D, CharactersNeedOnlyTheEngine) {
  const auto incs = includes_under("characters");
  ASSERT_FALSE(incs.empty());
  for (const auto& i : incs)
    EXPECT_TRUE(starts(i.target, "engine/") || starts(i.target, "characters/")) << i.file << " includes " << i.target;
}

TEST(Layering3D, NothingOfTheGameOrTheRestOfTheEngineIncludesThem) {
  std::vector<std::string> folders = {"game", "hud", "data", "catacombs", "menus", "online", "screen", "platform"};
  for (const auto& e : fs::directory_iterator(ROOT / "engine"))
    if (e.is_directory() && e.path().filename() != "scene3d") folders.push_back("engine/" + e.path().filename().string());
  int seen = 0;
  for (const std::string& f : folders)
    for (const auto& i : includes_under(f)) {
      ++seen;
      EXPECT_FALSE(starts(i.target, "engine/scene3d/") || starts(i.target, "characters/"))
          << i.file << " includes " << i.target;
    }
  EXPECT_GT(seen, 50);  // the scan found the game's sources
}

}  // namespace

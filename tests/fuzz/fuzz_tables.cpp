// Arbitrary bytes as one data table, loaded into the game's database and
// played: the loader, its check and every system that reads the numbers
// (spawning, weapons, pickups, bosses, the autopilot's summary) must neither
// crash, hang nor reach undefined behaviour, whatever the file holds.
//
// Input: the table's name on the first line ("enemies"), then its text. An
// input without a name line is the text of the table picked by its size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/game_database.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/game.h"
#include "platform/headless/headless_host.h"
#include "screen/pixel_screen.h"
#include "tests/fuzz/fuzz_check.h"

namespace fs = std::filesystem;
using namespace zint;

namespace {

// A short stretch of play with the careful pilot: long enough for foes,
// gems, coins, weapons and the first level-ups.
constexpr int FRAMES = 240;

// A package of the fuzzer's own: the real assets, and copies of the data
// tables that each input overwrites one of.
const fs::path& package() {
  static const fs::path dir = [] {
    log::set_sink([](log::Level, std::string_view) {});
    const fs::path real = io::package_dir();
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path p = base / ("zint-fuzz-tables-" + std::to_string(::getpid()));
    fs::create_directories(p / "data", ec);
    fs::create_directory_symlink(fs::absolute(real / "assets", ec), p / "assets", ec);
    fs::create_directories(p / "user", ec);
    env::set_override("ZINT_USER_DIR", (p / "user").string());
    io::set_package_dir(p);
    return p;
  }();
  return dir;
}

void restore_tables(const fs::path& real) {
  for (const auto& f : GameDatabase::DATA_FILES)
    io::write_atomic(package() / f.path, io::read_file(real / f.path).bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path real = io::package_dir();
  const fs::path& pkg = package();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const GameDatabase::DataFile* file = &GameDatabase::DATA_FILES[size % GameDatabase::DATA_FILES.size()];
  const std::size_t nl = bytes.find('\n');
  for (const auto& f : GameDatabase::DATA_FILES)
    if (nl != std::string_view::npos && bytes.substr(0, nl) == f.name) {
      file = &f;
      bytes.remove_prefix(nl + 1);
    }

  // The typed readers on the table as it stands.
  const Json parsed = GameDatabase::parse_table(bytes, "fuzz.json");
  FUZZ_CHECK(parsed.is_object());
  for (const char* list : {"stages", "items", "heroes", "weapons", "legs", "stars"})
    for (const Json& row : jr::array(parsed, list)) {
      FUZZ_CHECK(StageDef::from_json(row).stars.size() <= StageDef::MAX_STARS);
      ChestItem::from_json(row);
      LegDef::from_json(row);
    }

  // The game on it: loaded, checked, and played for a few seconds.
  restore_tables(real);
  io::write_atomic(pkg / file->path, bytes);
  headless::RunSpec spec;
  spec.seed = 1 + size % 7;
  spec.frames = FRAMES;
  spec.autopilot = "careful";
  spec.after_frame = [&](headless::Session& s, int frame) {
    if (frame != 1) return;
    Game& g = *s.screen().game;
    // The check holds what it mended: a second pass finds nothing.
    FUZZ_CHECK(g.db->check(file->name).total() == 0);
    FUZZ_CHECK(!g.legs().empty() || g.rooms());
  };
  const headless::RunOutcome out = headless::run_session(spec);
  FUZZ_CHECK(out.frames_run > 0);
  FUZZ_CHECK(!out.run_summary.empty());
  return 0;
}

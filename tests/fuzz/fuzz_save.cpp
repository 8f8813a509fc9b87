// save.json from arbitrary bytes: loading never crashes, always gives a tidy
// record, and a stored record loads back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/save_data.h"
#include "tests/fuzz/fuzz_check.h"

namespace fs = std::filesystem;
using zint::Json;
using zint::SaveData;

namespace {

// The static initialiser does the setup once per process: it makes a directory named after the
// process id, so fuzzers running side by side never share a save file, points ZINT_USER_DIR at it
// and silences the log. It has to run before the first SaveData call, which is why the entry point
// below starts with it.
const fs::path& dir() {
  static const fs::path d = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path p = base / ("zint-fuzz-save-" + std::to_string(::getpid()));
    fs::create_directories(p);
    zint::env::set_override("ZINT_USER_DIR", p.string());
    zint::log::set_sink([](zint::log::Level, std::string_view) {});
    return p;
  }();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& d = dir();
  std::error_code ec;
  // Nothing stored for the previous input may stay behind, or a result would depend on the order
  // of inputs.
  for (const auto& e : fs::directory_iterator(d, ec)) fs::remove_all(e.path(), ec);
  zint::io::write_atomic(d / SaveData::FILE, std::string_view(reinterpret_cast<const char*>(data), size));

  Json r = SaveData::load_save();
  FUZZ_CHECK(r.is_object());
  FUZZ_CHECK(r["paw_coins"].is_number_integer() && r["draws"].is_number_integer() &&
             r["updated"].is_number_integer());
  FUZZ_CHECK(r["owner"].is_string() && r["upgrades"].is_object());
  FUZZ_CHECK(r["paw_coins"] >= 0 && r["draws"] >= 0 && r["updated"] >= 0);
  for (const Json& level : r["upgrades"])
    FUZZ_CHECK(level.is_number_integer() && level >= 0 && level <= SaveData::MAX_LEVEL);
  // These three keys are optional: a record without them passes, but one that is present must have
  // the right type.
  if (r.contains("stars")) FUZZ_CHECK(r["stars"].is_object());
  if (r.contains("unlocked")) FUZZ_CHECK(r["unlocked"].is_array());
  if (r.contains("star_bonus")) FUZZ_CHECK(r["star_bonus"].is_object());

  // The tidied value is a copy, so r stays as loaded for this comparison and for the round trip
  // through the file.
  Json again = r;
  FUZZ_CHECK(SaveData::tidy(again) == r);  // tidy is settled after one pass

  SaveData::store(r);
  const Json back = SaveData::load_save();
  FUZZ_CHECK(back == r);
  return 0;
}

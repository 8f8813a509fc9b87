// save.json from arbitrary bytes: loading never crashes, always gives a tidy
// record, and a stored record loads back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "game/save_data.h"

namespace fs = std::filesystem;
using zint::Json;
using zint::SaveData;

namespace {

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

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& d = dir();
  std::error_code ec;
  for (const auto& name : {SaveData::FILE, SaveData::BACKUP, SaveData::BAD}) fs::remove(d / name, ec);
  {
    std::ofstream out(d / SaveData::FILE, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  Json r = SaveData::load_save();
  check(r.is_object());
  check(r["paw_coins"].is_number_integer() && r["draws"].is_number_integer() &&
        r["updated"].is_number_integer());
  check(r["owner"].is_string() && r["upgrades"].is_object());
  if (r.contains("stars")) check(r["stars"].is_object());
  if (r.contains("unlocked")) check(r["unlocked"].is_array());
  if (r.contains("star_bonus")) check(r["star_bonus"].is_object());

  Json again = r;
  check(SaveData::tidy(again) == r);  // tidy is settled after one pass

  SaveData::store(r);
  const Json back = SaveData::load_save();
  check(back == r);
  return 0;
}

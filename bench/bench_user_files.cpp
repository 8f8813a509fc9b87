// Start-up reading of hostile user files: a save.json and a settings.json of
// many keys (each just under the 1 MB cap at 40,000 keys). Both must load in
// time linear in the key count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/save_data.h"
#include "game/sound.h"

using namespace zint;
namespace fs = std::filesystem;

namespace {

std::string many_keys(int n) {
  std::string s = "{";
  for (int i = 0; i < n; ++i) {
    if (i) s += ',';
    s += "\"key_" + std::to_string(i) + "\":" + std::to_string(i);
  }
  s += '}';
  return s;
}

struct UserDir {
  fs::path dir = fs::temp_directory_path() / ("zint-bench-user-" + std::to_string(::getpid()));
  UserDir() {
    fs::create_directories(dir);
    env::set_override("ZINT_USER_DIR", dir.string());
    log::set_min_level(log::Level::Error);
  }
  ~UserDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_LoadSaveWithManyKeys(benchmark::State& state) {
  UserDir user;
  const std::string text = many_keys(static_cast<int>(state.range(0)));
  io::write_user(SaveData::FILE, text);
  for (auto _ : state) benchmark::DoNotOptimize(SaveData::load_save());
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ParseSettingsWithManyKeys(benchmark::State& state) {
  const std::string text = many_keys(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Sound::parse_settings(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_LoadSaveWithManyKeys)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSettingsWithManyKeys)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

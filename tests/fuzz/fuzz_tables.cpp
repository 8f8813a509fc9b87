// Arbitrary bytes as a data table: the loader and the typed readers of its
// rows must neither crash nor hang, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/game_database.h"
#include "engine/core/log.h"

using namespace zint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    log::set_sink([](log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Json table = GameDatabase::parse_table(bytes, "fuzz.json");
  if (!table.is_object()) __builtin_trap();

  for (const char* list : {"stages", "items", "heroes", "weapons", "legs", "stars"}) {
    const Json& rows = jr::array(table, list);
    GameDatabase::find_in(rows, "pip");
    for (const Json& row : rows) {
      const StageDef s = StageDef::from_json(row);
      if (s.stars.size() > StageDef::MAX_STARS) __builtin_trap();
      ChestItem::from_json(row);
      LegDef::from_json(row);
    }
  }
  StageDef::from_json(table);
  ChestItem::from_json(table);
  return 0;
}

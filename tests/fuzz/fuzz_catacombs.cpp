// Arbitrary bytes as the catacomb data file (a signed patch may replace it):
// the loader and the validator must neither crash nor hang, and what the
// loader keeps stays within the bounds the model relies on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catacombs/catacomb_check.h"
#include "engine/core/log.h"
#include "tests/fuzz/fuzz_check.h"

using namespace zint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    log::set_sink([](log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const CatacombData d = CatacombData::from_bytes(bytes, "fuzz.json");
  FUZZ_CHECK(d.TS > 0 && d.COLS > 0 && d.ROWS_N >= 3);
  for (int n : d.rooms) FUZZ_CHECK(n >= 1 && n <= CatacombData::MAX_ROOM);
  for (const auto& [n, l] : d.layouts) {
    FUZZ_CHECK(n >= 1 && n <= CatacombData::MAX_ROOM);
    FUZZ_CHECK(l.rows >= 3 && l.rows <= d.ROWS_N);
    for (const auto& w : l.water) FUZZ_CHECK(w[0] >= 0 && w[2] <= d.COLS && w[1] >= 0 && w[3] <= l.rows);
    for (const auto& p : l.pit) FUZZ_CHECK(p[0] >= 0 && p[0] + p[2] <= d.COLS && p[1] >= 0 && p[1] + p[3] <= l.rows);
    for (const auto& g : l.foes) FUZZ_CHECK(g.count >= 0 && g.count <= CatacombData::MAX_COUNT);
    for (const auto& p : l.pieces) FUZZ_CHECK(CatacombData::good_name(p.name));
  }
  const Json stage = {{"checkpoint", 3}, {"bosses", Json::array()}, {"foes", Json::object()}};
  check_catacombs(d, [](std::string_view) -> std::optional<std::pair<int, int>> { return std::pair{12, 40}; },
                  &stage);
  return 0;
}

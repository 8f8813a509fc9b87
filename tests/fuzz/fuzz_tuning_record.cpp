// A tuning record (the service's answer or the cache) from arbitrary bytes:
// cleaning never crashes and keeps only finite numbers under whitelisted,
// bounded keys.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/json_read.h"
#include "online/tuning.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Walks objects and arrays to any depth and traps on an infinite or NaN number; strings, booleans
// and nulls pass.
void all_finite(const zint::Json& v) {
  if (v.is_number()) FUZZ_CHECK(std::isfinite(v.get<double>()));
  if (v.is_object() || v.is_array())
    for (const auto& e : v) all_finite(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool ok = false;
  const zint::Json j = zint::jr::parse(std::string_view(reinterpret_cast<const char*>(data), size), &ok);
  // Text that does not parse goes in as a default Json, so the cleaner must still answer with an
  // object holding an integer version.
  const zint::Json r = zint::Tuning::clean_record(ok ? j : zint::Json());
  FUZZ_CHECK(r.is_object() && r["version"].is_number_integer());
  const zint::Json& d = r["data"];
  FUZZ_CHECK(d.is_object() || d.is_null());
  // A null here is a valid result, a record with no tuning in it, and leaves nothing more to
  // check.
  if (!d.is_object()) return 0;
  all_finite(d);
  if (d.contains("foes")) FUZZ_CHECK(d["foes"].size() <= zint::Tuning::FOES.size());
  if (d.contains("weapons")) {
    // The caps hold for the cleaned record however many weapons, or entries in a level list, the
    // input had.
    FUZZ_CHECK(d["weapons"].size() <= zint::Tuning::MAX_WEAPONS);
    for (const auto& w : d["weapons"])
      if (w.contains("levels"))
        for (const auto& list : w["levels"])
          FUZZ_CHECK(list.is_array() && list.size() <= zint::Tuning::MAX_LEVELS);
  }
  return 0;
}

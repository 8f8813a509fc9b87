// A patch manifest from arbitrary bytes: parsing never crashes, and what it
// keeps can only name a pack inside the ota folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/ota_boot.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto m = zint::OtaBoot::parse_manifest(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!m) return 0;
  FUZZ_CHECK(m->hash.empty() || zint::OtaBoot::valid_hash(m->hash));
  FUZZ_CHECK(m->size >= 0 && m->size <= zint::OtaBoot::MAX_PACK);
  FUZZ_CHECK(!m->base.empty() && m->base.size() <= zint::OtaBoot::MAX_TEXT);
  FUZZ_CHECK(m->build.find('\n') == std::string::npos);
  if (!m->hash.empty()) FUZZ_CHECK(zint::OtaBoot::pack_name(m->hash).size() == 24);
  return 0;
}

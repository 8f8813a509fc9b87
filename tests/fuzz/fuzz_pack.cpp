// A pack index from arbitrary bytes: reading never crashes, and every entry
// it keeps is a safe package path lying wholly inside the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/io/files.h"
#include "engine/io/pack.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The file may claim to be longer than what was read (a short read).
  for (std::uint64_t file_size : {static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(size) * 4}) {
    const auto index = zint::io::Pack::read_index(bytes, file_size, nullptr);
    if (!index) continue;
    for (const auto& [path, e] : *index) {
      FUZZ_CHECK(zint::io::safe_relative(path));
      FUZZ_CHECK(e.offset <= file_size && e.size <= file_size - e.offset);
    }
  }
  return 0;
}

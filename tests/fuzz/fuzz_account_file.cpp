// account.json from arbitrary bytes: start-up never crashes, keeps only
// bounded printable profile texts, and the file written back never holds the
// token (an older version's token moves to the secret store).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/account_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = zint::fuzz::user_dir("account-file");
  zint::fuzz::empty_user_dir(dir);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zint::io::write_atomic(dir / zint::Account::PATH, bytes);
  zint::fuzz::Rig rig;
  rig.planted = std::string(bytes);
  rig.secrets.set(zint::Account::SECRET_KEY, "kept-token");
  rig.start();
  rig.check();
  // A token without an id is never kept.
  if (rig.acc->signed_in()) FUZZ_CHECK(!rig.acc->uid().empty());
  // The file never held the stored token, so start-up sends only what it read.
  for (const auto& s : rig.http.sent()) FUZZ_CHECK(s.request.body.find("kept-token") == std::string::npos);
  return 0;
}

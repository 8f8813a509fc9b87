// The web page's account-sheet answers from arbitrary bytes: never a crash,
// a sign-in only with a bounded printable token and id, and nothing from the
// page ever in account.json's token place.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/account_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = zint::fuzz::user_dir("page-answer");
  zint::fuzz::empty_user_dir(dir);
  zint::fuzz::Rig rig;
  rig.page.sheet = true;
  rig.page.page_origin = "https://play.zintwold.example";
  rig.start(true);
  rig.acc->open_sheet();
  FUZZ_CHECK(rig.page.opened.size() == 1);
  rig.page.answer(0, std::string_view(reinterpret_cast<const char*>(data), size));
  rig.check();
  // Each request the answer started goes to the page's own origin.
  for (const auto& s : rig.http.sent())
    FUZZ_CHECK(s.request.url.rfind("https://play.zintwold.example/", 0) == 0);
  return 0;
}

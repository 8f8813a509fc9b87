// The service's answers from arbitrary bytes: the first byte picks the
// status, the rest is the body given to every request in flight (the sync,
// the profile, a rename, a name request, a delete). Nothing crashes, the
// save stays a tidy record, profile texts stay bounded and printable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/account_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = zint::fuzz::user_dir("account-answer");
  zint::fuzz::empty_user_dir(dir);
  if (size == 0) return 0;
  static const int STATUSES[] = {200, 200, 200, 201, 204, 302, 400, 401, 403, 404, 429, 500, 503, 0};
  const int status = STATUSES[data[0] % (sizeof STATUSES / sizeof STATUSES[0])];
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  zint::io::write_user(zint::Account::PATH, R"({"uid":"u_1","name":"SleepyWhisker7"})");
  zint::fuzz::Rig rig;
  rig.secrets.set(zint::Account::SECRET_KEY, "tok-1");
  rig.save["paw_coins"] = 3;
  rig.save["updated"] = 1000;
  rig.start();
  rig.acc->rename("Brave", "Tail", 3, [](zint::Json out) { FUZZ_CHECK(out.is_object()); });
  rig.acc->request_name("Mochi", [](zint::Json out) {
    FUZZ_CHECK(out.is_object());
    if (out.contains("error"))
      FUZZ_CHECK(out["error"].is_string() && out["error"].get<std::string>().size() <= 600);
  });
  rig.acc->delete_account([](std::string) {});
  // Every request, and those the answers start (a push), answered in turn.
  for (int round = 0; round < 4; ++round) {
    for (int i : rig.http.pending()) {
      if (status == 0)
        rig.http.fail(i);
      else
        rig.http.answer(i, status, body);
      rig.check();
    }
  }
  return 0;
}

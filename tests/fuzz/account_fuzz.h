#pragma once
// The account client on fakes for the fuzz targets: a user folder in memory
// space, a transport that answers when told, a secret store, a page.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/env.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/fake_http.h"
#include "engine/os/page_bridge.h"
#include "engine/os/secret_store.h"
#include "game/save_data.h"
#include "online/account.h"
#include "online/account_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace zint::fuzz {

namespace fs = std::filesystem;

inline const fs::path& user_dir(const char* tag) {
  static const fs::path d = [tag] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path p = base / (std::string("zint-fuzz-") + tag + "-" + std::to_string(::getpid()));
    fs::create_directories(p);
    env::set_override("ZINT_USER_DIR", p.string());
    log::set_sink([](log::Level, std::string_view) {});
    return p;
  }();
  return d;
}

inline void empty_user_dir(const fs::path& d) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(d, ec)) fs::remove_all(e.path(), ec);
}

struct Rig {
  Json save = SaveData::fresh();
  net::FakeHttp http;
  os::FakeSecretStore secrets;
  os::FakePageBridge page;
  std::unique_ptr<Account> acc;
  // Bytes the target itself planted in the user folder: a token-shaped text in
  // them is the fuzzer's own, not a leak from the secret store.
  std::string planted;

  void start(bool web = false) {
    Account::Services s;
    s.http = &http;
    s.secrets = &secrets;
    s.page = &page;
    s.cue = [](std::string_view) {};
    s.has_feature = [web](std::string_view t) { return web && t == "web"; };
    OnlineConfig c;
    c.api = "https://svc.test";
    s.config = c;
    acc = std::make_unique<Account>(save, s);
    acc->enter_tree();
  }
  ~Rig() {
    if (acc) acc->exit_tree();
  }

  // What always holds, whatever came in: bounded printable profile texts, a
  // tidy save, and no token in account.json.
  void check() const {
    auto fits = [](const std::string& s, std::size_t max) {
      return s.empty() || account_text::printable(s, max);
    };
    FUZZ_CHECK(fits(acc->token(), Account::MAX_TOKEN));
    FUZZ_CHECK(fits(acc->uid(), Account::MAX_UID));
    FUZZ_CHECK(fits(acc->user_name(), Account::MAX_NAME));
    FUZZ_CHECK(acc->signed_in() == !acc->token().empty());
    FUZZ_CHECK(acc->name_request().is_object());
    for (const std::string& p : acc->providers()) FUZZ_CHECK(fits(p, 32));
    FUZZ_CHECK(save.is_object());
    Json again = save;
    SaveData::tidy(again);
    FUZZ_CHECK(again == save);
    const io::ReadResult file = io::read_user(Account::PATH);
    if (file.ok()) {
      Json j;
      FUZZ_CHECK(jr::parse_object(file.bytes, j));
      FUZZ_CHECK(!j.contains("token"));
      // The token's text appears nowhere in the file, unless it is short or
      // part of a field the file rightly holds (an id "u_9" and a token "u_").
      const std::string& t = acc->token();
      bool in_field = false;
      for (const std::string& f : {acc->uid(), acc->user_name(), acc->google_email(), acc->role(),
                                   acc->next_rename(), jr::dump(acc->name_request())})
        in_field = in_field || f.find(t) != std::string::npos;
      for (const std::string& p : acc->providers()) in_field = in_field || p.find(t) != std::string::npos;
      in_field = in_field || planted.find(t) != std::string::npos;
      if (t.size() >= 8 && !in_field) FUZZ_CHECK(file.bytes.find(t) == std::string::npos);
    }
  }
};

}  // namespace zint::fuzz

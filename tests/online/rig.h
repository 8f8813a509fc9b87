/*
 * Runs a real Account against fakes, so a test can play the server, the sign-in plugins and the
 * clock by hand. A test sets the flags, features, config and files it wants, calls start() or
 * start_signed_in(), then finds a sent request by method and path and answers it by its index.
 * What the account tells its surroundings is collected in `cues`, `events` and `notices`. The
 * account holds pointers into the fixture, so it is torn down before the rest, and the teardown
 * then searches the captured log for the secrets.
 */
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/fake_http.h"
#include "engine/os/page_bridge.h"
#include "engine/os/secret_store.h"
#include "game/save_data.h"
#include "online/account.h"
#include "tests/support/temp_folder.h"

namespace zint::test {

namespace fs = std::filesystem;

// The secrets the tests hand out; none may ever reach the log.
inline constexpr const char* TOKEN_A = "tok-AAAA-secret-1111";
inline constexpr const char* TOKEN_B = "tok-BBBB-secret-2222";
inline constexpr const char* CODE = "code-CCCC-secret-3333";

// Only records what it is asked; no call here produces a result by itself.
struct FakePlayClient final : PlayGamesClient {
  int asked = 0, signins = 0;
  std::vector<std::pair<std::string, bool>> access;  // client id, force refresh
  void is_authenticated() override { ++asked; }
  void sign_in() override { ++signins; }
  void request_server_side_access(const std::string& id, bool force) override {
    access.emplace_back(id, force);
  }
};

struct FakePlayPlugin final : PlayGamesPlugin {
  // What init() returns; set it before start(), since SetUp puts a fresh plugin in place.
  int init_result = 0;
  // Null until make_client() runs, and usable only as long as the owner keeps the client.
  FakePlayClient* client = nullptr;  // owned by the account
  int init() override { return init_result; }
  std::unique_ptr<PlayGamesClient> make_client() override {
    auto c = std::make_unique<FakePlayClient>();
    client = c.get();
    return c;
  }
};

struct FakeZintAuth final : ZintPlayAuth {
  std::vector<std::string> asked;
  void requestServerCode(const std::string& id) override { asked.push_back(id); }
};

// An account client on fakes: transport, secret store, page, sound cues,
// features, clock and a user folder of its own; the log is captured.
class AccountRig : public ::testing::Test {
 public:
  void SetUp() override {
    folder = std::make_unique<TempFolder>("zint-online");
    root = folder->path();
    env::set_override("ZINT_USER_DIR", root.string());
    // The source reads `now` at each call, so a test moves time by changing that field.
    clock::set_unix_ms_source([this] { return now; });
    save = SaveData::fresh();
    http = net::FakeHttp();
    secrets = os::FakeSecretStore();
    page = os::FakePageBridge();
    plugin = FakePlayPlugin();
    zint.asked.clear();
    features.clear();
    with_play = with_zint = false;
    cues.clear();
    events.clear();
    notices.clear();
    config.api = "https://svc.test";
    config.client_id = "client-1";
  }
  void TearDown() override {
    // The account goes first because its services point at members of this fixture.
    if (acc) acc->exit_tree();
    acc.reset();
    // This hook, the clock source and the overrides outlive the fixture; left set, they would
    // carry over into the next test, and the clock source would read a destroyed object.
    SaveData::on_store = nullptr;
    clock::set_unix_ms_source(nullptr);
    env::clear_overrides();
    folder.reset();
    // No secret handed out by a test ever reaches the log.
    for (const char* s : {TOKEN_A, TOKEN_B, CODE})
      EXPECT_FALSE(logs.contains(s)) << "the log holds " << s << ":\n" << logs.text();
  }

  // Reads `config`, `with_play` and `with_zint` once, so they must be set before the call.
  void start() {
    Account::Services s;
    s.http = &http;
    s.secrets = &secrets;
    s.page = &page;
    s.cue = [this](std::string_view c) { cues.emplace_back(c); };
    // Looks in `features` at each call, so a change made after the start is seen as well.
    s.has_feature = [this](std::string_view t) { return features.count(std::string(t)) > 0; };
    s.config = config;
    if (with_play) s.play = &plugin;
    if (with_zint) s.zint = &zint;
    acc = std::make_unique<Account>(save, s);
    // The handlers are connected before enter_tree(), so that anything emitted while entering is
    // recorded too.
    acc->notice.connect([this](std::string t, std::string x) { notices.emplace_back(t, x); });
    acc->panel_requested.connect([this] { events.push_back("panel_requested"); });
    acc->unavailable.connect([this] { events.push_back("unavailable"); });
    acc->enter_tree();
  }

  // A signed-in start: account.json with the uid, the token in the store.
  void start_signed_in(const std::string& uid = "u_1", const char* token = TOKEN_A) {
    // The file and the token are put in place before start(), so the account finds them from the
    // outset.
    write_user("account.json", Json{{"uid", uid}, {"name", "SleepyWhisker7"}}.dump());
    secrets.set(Account::SECRET_KEY, token);
    start();
  }

  void write_user(const std::string& name, const std::string& text) {
    // A failed assertion ends only this helper; the test is marked failed but its body runs on.
    ASSERT_TRUE(io::write_user(name, text));
  }
  std::string read_user(const std::string& name) { return io::read_user(name).bytes; }
  bool user_exists(const std::string& name) { return fs::exists(root / name); }

  // Gives an index into http.sent(), or a negative number when there is no such request.
  int find(std::string_view method, std::string_view path) const { return http.find(method, path); }
  int count(std::string_view method, std::string_view path) const {
    int n = 0;
    // Compares the whole URL, so a request with a query string does not count for the bare path.
    for (const auto& s : http.sent())
      if (s.request.method == method && s.request.url == config.api + std::string(path)) ++n;
    return n;
  }
  // The index is not checked: pass one from find() that is known to be 0 or more.
  Json body_of(int i) const { return jr::parse(http.sent()[i].request.body); }
  std::string bearer(int i) const { return http.sent()[i].header("Authorization"); }

  // The sync's GET answered.
  void answer_sync(int status, const Json& answer) {
    const int i = find("GET", "/v1/save");
    ASSERT_GE(i, 0);
    http.answer(i, status, answer.dump());
  }
  void answer_me(const Json& me = Json{{"name", "SleepyWhisker7"}}) {
    const int i = find("GET", "/v1/me");
    // Unlike answer_sync(), does nothing when the request was not sent, so a test can call it
    // either way.
    if (i >= 0) http.answer(i, 200, me.dump());
  }

  std::unique_ptr<TempFolder> folder;
  fs::path root;
  std::int64_t now = 1'700'000'000'000;
  Json save;
  OnlineConfig config;
  net::FakeHttp http;
  os::FakeSecretStore secrets;
  os::FakePageBridge page;
  FakePlayPlugin plugin;
  FakeZintAuth zint;
  bool with_play = false, with_zint = false;
  std::vector<std::string> cues, events;
  std::vector<std::pair<std::string, std::string>> notices;
  std::set<std::string> features;
  log::Capture logs;
  // Declared last and so destroyed first, before the fakes it points to.
  std::unique_ptr<Account> acc;
};

}  // namespace zint::test

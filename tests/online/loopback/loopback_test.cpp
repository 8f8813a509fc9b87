// The real libcurl client against our loopback service over TLS, with a
// throwaway CA made for this run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/curl_http.h"
#include "engine/os/secret_store.h"
#include "game/save_data.h"
#include "online/account.h"
#include "tests/online/rig.h"
#include "tests/online/service/service.h"
#include "tests/support/temp_folder.h"

namespace zint::test {
namespace {

namespace fs = std::filesystem;
using service::Fault;
using service::Service;

// Distinctive strings, so that a search of the captured log in TearDown cannot match by chance.
constexpr const char* LOOP_TOKEN = "loop-token-secret-9999";
constexpr const char* LOOP_CODE = "loop-code-secret-8888";

// A CA, a certificate for 127.0.0.1 and localhost signed by it, and a second
// CA nobody trusts with its own certificate, made once for the program.
struct Pki {
  fs::path dir, ca, cert, key, rogue_cert, rogue_key;
  // Stays false unless each openssl step succeeded; the paths are filled in either way.
  bool ok = false;
};

// Starts a program with these arguments (no shell) and the environment
// plus `env`; its output goes to `out` ("" for nowhere). The process id, or -1.
pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& env = {},
            const std::string& out = "") {
  // argv points into the strings of `args`, so `args` must not change or go away before the spawn.
  // The list ends with a null pointer, as exec requires.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store(env);
  std::vector<char*> envp;
  // The extra variables go ahead of the inherited ones, because a lookup from the front finds the
  // first match. A ZINT_USER_DIR passed here therefore wins over one already set.
  for (std::string& e : env_store) envp.push_back(e.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string to = out.empty() ? "/dev/null" : out;
  // Order matters: descriptor 1 is opened on the file first, then 2 is made a copy of it, so both
  // streams share one file and one write position.
  posix_spawn_file_actions_addopen(&files, 1, to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  // Searches PATH, which lets callers name "openssl" without a folder. Errors come back as the
  // return value, not through errno.
  const int err = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  return err == 0 ? pid : -1;
}

// The exit code of `pid`, or -1 when it did not exit by itself.
int wait_for(pid_t pid) {
  int status = 0;
  // A failed spawn hands over -1, and waitpid(-1) would wait for whichever child ends first, so
  // such ids are turned away before the call.
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A process ended by a signal has no exit code and gives -1, so run() counts it as a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Blocks until the program ends, so the files it writes are complete for the next step.
bool run(std::vector<std::string> args) { return wait_for(spawn(std::move(args))) == 0; }

// Makes two self-signed CAs and one server certificate under each, all in `folder`. The two server
// certificates differ in their signer but carry the same names, so a refusal of the rogue one
// comes down to who signed it.
Pki make_pki(const TempFolder& folder) {
  Pki p;
  p.dir = folder.path();
  const std::string d = p.dir.string() + "/";
  // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase.
  auto ca = [&](const std::string& name) {
    return run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                "/CN=" + name, "-keyout", d + name + ".key", "-out", d + name + ".crt"});
  };
  // Two steps: a key with a signing request, then the CA's signature over that request.
  auto leaf = [&](const std::string& name, const std::string& ca_name) {
    // Clients match an address against subjectAltName, so the names go into an extension file that
    // the signing step reads.
    folder.write(name + ".ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    return run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                d + name + ".key", "-out", d + name + ".csr"}) &&
           run({"openssl", "x509", "-req", "-in", d + name + ".csr", "-CA", d + ca_name + ".crt", "-CAkey",
                d + ca_name + ".key", "-CAcreateserial", "-days", "2", "-extfile", d + name + ".ext", "-out",
                d + name + ".crt"});
  };
  // The CAs come first because signing reads their .crt and .key files. The chain stops at the
  // first failure.
  p.ok = ca("testca") && ca("rogueca") && leaf("server", "testca") && leaf("rogue", "rogueca");
  p.ca = p.dir / "testca.crt";
  p.cert = p.dir / "server.crt";
  p.key = p.dir / "server.key";
  p.rogue_cert = p.dir / "rogue.crt";
  p.rogue_key = p.dir / "rogue.key";
  return p;
}

const Pki& pki() {
  // Declared before the Pki so that it exists when make_pki writes into it. Both are built on the
  // first call, which keeps the slow key generation to one time per program.
  static TempFolder folder("zint-pki");  // removed when the program ends
  static Pki p = make_pki(folder);
  return p;
}

// Gives each test its own user folder, TLS service and client. The service is watched directly
// through its counters and stored saves, while the client moves when a test pumps it.
class Loopback : public ::testing::Test {
 public:
  void SetUp() override {
    // Skipping here leaves the pointers null. TearDown still runs, and its resets accept that.
    if (!pki().ok) GTEST_SKIP() << "openssl could not make the test certificates";
    folder = std::make_unique<TempFolder>("zint-loop");
    root = folder->path();
    // Set before an Account exists, so account.json and save.json land in the temporary folder and
    // not in the real user folder.
    env::set_override("ZINT_USER_DIR", root.string());
    Service::Options o;
    o.tls_cert = pki().cert;
    o.tls_key = pki().key;
    svc = std::make_unique<Service>(o);
    ASSERT_TRUE(svc->ok());
    // 1.5 s, well past the 0.4 s timeout that the slow case in HostileAnswers allows.
    svc->slow_ms = 1500;
    // The client is told of the test CA; with default options it refuses this service, as
    // AnUntrustedCertificateGivesStatusZero shows.
    curl = std::make_unique<net::CurlHttp>(net::CurlHttp::Options{pki().ca.string()});
  }
  void TearDown() override {
    // The account holds raw pointers to the client and the secret store, so it goes before them.
    acc.reset();
    // A static hook outlives the fixture, so it is cleared before the next test.
    SaveData::on_store = nullptr;
    curl.reset();
    svc.reset();
    env::clear_overrides();
    folder.reset();
    // Runs after each test of this fixture, so a token or code in the log fails whichever test
    // caused it.
    EXPECT_FALSE(logs.contains(LOOP_TOKEN));
    EXPECT_FALSE(logs.contains(LOOP_CODE));
  }

  // Pumps the transport until `done` holds (or 10 s pass).
  template <class F>
  bool pump_until(F done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      // Callbacks run inside pump(), so it comes before the check, which then sees what they have
      // just set.
      curl->pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last look, for a condition that became true during the final sleep.
    return done();
  }
  // Sends one GET with the bearer and waits for its answer. It has its own loop because `via` may
  // be a different client from the one pump_until pumps. The 10 s limit lies above the default 5 s
  // request timeout, so a timeout is reported as an answer.
  net::Response get(const std::string& path, double timeout = 5.0, net::Http* via = nullptr) {
    net::Request r;
    r.url = svc->base() + path;
    r.timeout = timeout;
    r.headers.emplace_back("Authorization", std::string("Bearer ") + LOOP_TOKEN);
    net::Response out;
    bool got = false;
    net::Http& h = via ? *via : *curl;
    EXPECT_EQ(h.start(r, [&](const net::Response& a) { out = a, got = true; }), net::StartError::Started);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!got && std::chrono::steady_clock::now() < end) {
      h.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(got);
    return out;
  }

  // The service must know the token, and the identity file and secret must be in place, before
  // enter_tree(), where the account starts its sync. The token goes to the secret store and not
  // into account.json.
  void start_account() {
    svc->add_account("u_1", LOOP_TOKEN, "");
    io::write_user("account.json", R"({"uid":"u_1","name":"SleepyWhisker7"})");
    secrets.set(Account::SECRET_KEY, LOOP_TOKEN);
    Account::Services s;
    s.http = curl.get();
    s.secrets = &secrets;
    s.cue = [](std::string_view) {};
    s.has_feature = [](std::string_view) { return false; };
    OnlineConfig c;
    c.api = svc->base();
    s.config = c;
    // The account works on the fixture's own `save`, which is why tests set fields before this and
    // read merged values from it afterwards.
    acc = std::make_unique<Account>(save, s);
    acc->enter_tree();
  }

  std::unique_ptr<TempFolder> folder;
  fs::path root;
  log::Capture logs;
  std::unique_ptr<Service> svc;
  std::unique_ptr<net::CurlHttp> curl;
  os::FakeSecretStore secrets;
  Json save = SaveData::fresh();
  std::unique_ptr<Account> acc;
};

TEST_F(Loopback, ASignInPushesTheSave) {
  save["paw_coins"] = 12;
  // A foreign owner on the device; the pushed copy must carry the signed-in uid instead.
  save["owner"] = "someone_else";
  start_account();
  // The service stores a save before the client has its answer, so the wait also asks for an idle
  // client.
  ASSERT_TRUE(pump_until([&] { return svc->save_versions("u_1").size() == 1 && curl->in_flight() == 0; }));
  const Json v = svc->save_versions("u_1")[0];
  EXPECT_EQ(v["data"]["paw_coins"], 12);
  EXPECT_EQ(v["data"]["owner"], "u_1");
  EXPECT_TRUE(v["updated"].is_number_integer());
  for (const auto& r : svc->requests()) EXPECT_TRUE(r.bearer) << r.path;
  EXPECT_EQ(svc->count("GET", "/v1/me"), 1);
}

// The whole road: Play Games (a double) hands a code, the service trades it
// for a token of a new account, whose sync finds no cloud save and pushes
// the device's one.
TEST_F(Loopback, APlayGamesSignInCreatesTheAccountAndPushes) {
  // The service will trade this code for a token of "u_new".
  svc->add_code(LOOP_CODE, "u_new");
  save["paw_coins"] = 33;
  FakePlayPlugin plugin;
  Account::Services s;
  s.http = curl.get();
  s.secrets = &secrets;
  s.cue = [](std::string_view) {};
  s.has_feature = [](std::string_view) { return false; };
  s.play = &plugin;
  OnlineConfig c;
  c.api = svc->base();
  c.client_id = "client-1";
  s.config = c;
  acc = std::make_unique<Account>(save, s);
  std::vector<std::string> titles;
  acc->notice.connect([&](std::string t, std::string) { titles.push_back(t); });
  acc->enter_tree();
  // enter_tree() must have attached a client to the plugin; the signals below go through it.
  ASSERT_NE(plugin.client, nullptr);
  // Signing in to Play Games leads to exactly one request for a server code. The test then answers
  // it by emitting the code.
  plugin.client->authenticated.emit(true);
  ASSERT_EQ(plugin.client->access.size(), 1u);
  plugin.client->server_side_access.emit(LOOP_CODE);
  ASSERT_TRUE(pump_until([&] { return svc->save_versions("u_new").size() == 1 && curl->in_flight() == 0; }));
  EXPECT_TRUE(acc->signed_in());
  EXPECT_EQ(acc->uid(), "u_new");
  // Comparing the whole list also proves that no second notice appeared.
  EXPECT_EQ(titles, std::vector<std::string>{"ACCOUNT CREATED"});
  const Json v = svc->save_versions("u_new")[0];
  EXPECT_EQ(v["data"]["paw_coins"], 33);
  EXPECT_EQ(v["data"]["owner"], "u_new");
  // The issued token went to the store, never into account.json or the log.
  const std::string issued = secrets.all().at(std::string(Account::SECRET_KEY));
  EXPECT_EQ(acc->token(), issued);
  EXPECT_EQ(io::read_user("account.json").bytes.find(issued), std::string::npos);
  EXPECT_FALSE(logs.contains(issued));
  EXPECT_EQ(svc->count("POST", "/v1/auth/playgames"), 1);
}

TEST_F(Loopback, TheCloudWins) {
  // The cloud stamp, 1.9e12 ms, is later than the device's 1.8e12, so the cloud copy replaces the
  // local one.
  svc->plant_save("u_1", Json{{"paw_coins", 500}, {"owner", "u_1"}}, 1'900'000'000'000);
  save["paw_coins"] = 2;
  save["owner"] = "u_1";
  save["updated"] = 1'800'000'000'000;
  start_account();
  ASSERT_TRUE(pump_until([&] { return save["paw_coins"] == 500 && curl->in_flight() == 0; }));
  EXPECT_EQ(svc->count("PUT", "/v1/save"), 0);
  // The cloud copy must reach the disk as well as memory.
  EXPECT_EQ(jr::parse(io::read_user("save.json").bytes)["paw_coins"], 500);
}

// Compares stamps against a device save of 4 coins at 1.5e12. A later cloud copy is taken, giving
// 9 coins and no PUT; an earlier one is overwritten with one PUT. Equal stamps leave both sides
// alone. Null data counts as no cloud save even with a stamp, and data without a stamp loses to
// the device's.
TEST_F(Loopback, EachPlantedCopyDecides) {
  struct Case {
    const char* name;
    Json data;
    std::optional<std::int64_t> updated;
    int want_puts;
    int want_coins;
  };
  const Case cases[] = {
      {"newer", Json{{"paw_coins", 9}}, 2'000'000'000'000, 0, 9},
      {"older", Json{{"paw_coins", 9}}, 1'000, 1, 4},
      {"equal", Json{{"paw_coins", 9}}, 1'500'000'000'000, 0, 4},
      {"null", nullptr, 5, 1, 4},
      {"no updated", Json{{"paw_coins", 9}}, std::nullopt, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Swaps in a fresh service by hand, so request counts start from zero in each case. The last
    // SetUp is paired with the TearDown that gtest runs.
    TearDown();
    SetUp();
    svc->plant_save("u_1", c.data, c.updated);
    // `save` is a member that SetUp does not rebuild, so the previous case's coins would carry
    // over.
    save = SaveData::fresh();
    save["paw_coins"] = 4;
    save["owner"] = "u_1";
    save["updated"] = 1'500'000'000'000;
    start_account();
    // Some cases send no PUT, so the wait cannot be for a push; it takes the profile request and
    // an idle client as the end of the sync.
    ASSERT_TRUE(pump_until([&] { return svc->count("GET", "/v1/me") == 1 && curl->in_flight() == 0; }));
    EXPECT_EQ(svc->count("PUT", "/v1/save"), c.want_puts);
    EXPECT_EQ(save["paw_coins"], c.want_coins);
  }
}

TEST_F(Loopback, AnUntrustedCertificateGivesStatusZero) {
  // The system's roots do not know the test CA...
  net::CurlHttp plain;
  // Status 0 means that no HTTP answer was received; the failed handshake shows in `result`.
  net::Response r = get("/v1/me", 5.0, &plain);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.result, net::Result::Failed);
  // ...and a server whose certificate another CA signed is refused too.
  Service::Options o;
  o.tls_cert = pki().rogue_cert;
  o.tls_key = pki().rogue_key;
  Service rogue(o);
  ASSERT_TRUE(rogue.ok());
  net::Request req;
  req.url = rogue.base() + "/v1/me";
  // Starts at -1 because 0 is the status expected here and could not mark "no answer yet".
  int status = -1;
  ASSERT_EQ(curl->start(req, [&](const net::Response& a) { status = a.status; }), net::StartError::Started);
  ASSERT_TRUE(pump_until([&] { return status != -1; }));
  EXPECT_EQ(status, 0);
}

// `result` tells how the transfer went and `status` what the server said, so a 302 or a 500 that
// arrives whole is still Ok, while a broken transfer has status 0.
struct FaultCase {
  const char* name;
  Fault fault;
  double timeout;
  int want_status;
  net::Result want_result;
};

TEST_F(Loopback, HostileAnswers) {
  svc->add_account("u_1", LOOP_TOKEN);
  const FaultCase cases[] = {
      {"redirect not followed", Fault::Redirect, 5.0, 302, net::Result::Ok},
      {"2 MiB", Fault::Huge, 5.0, 0, net::Result::TooLarge},
      {"slow", Fault::Slow, 0.4, 0, net::Result::TimedOut},
      {"dropped mid-body", Fault::Dropped, 5.0, 0, net::Result::Failed},
      {"chunked", Fault::Chunked, 5.0, 200, net::Result::Ok},
      {"long 500", Fault::Long500, 5.0, 500, net::Result::Ok},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued per case, so it meets the one request sent on the next line.
    svc->queue_fault("GET", "/v1/save", c.fault);
    const net::Response r = get("/v1/save", c.timeout);
    EXPECT_EQ(r.status, c.want_status);
    EXPECT_EQ(r.result, c.want_result);
    // The chunks have to be joined again for the JSON to parse.
    if (c.fault == Fault::Chunked) {
      EXPECT_EQ(jr::parse(r.body)["data"]["paw_coins"], 31);
    }
  }
  // The 302 was handed back as it came, so its target must have had no visit.
  EXPECT_EQ(svc->redirect_hits(), 0);
}

TEST_F(Loopback, AThrottledDownloadHitsTheStallLimit) {
  svc->add_account("u_1", LOOP_TOKEN);
  svc->queue_fault("GET", "/ota/x.pck", Fault::Throttled);
  net::DownloadRequest d;
  d.url = svc->base() + "/ota/x.pck";
  d.to = root / "x.pck.part";
  // Gives up once the rate stays below 100 bytes per second for 1 s, so a slow trickle cannot hold
  // the download open.
  d.stall_seconds = 1;
  d.stall_bytes_per_s = 100;
  net::Response out;
  bool got = false;
  int progress_calls = 0;
  ASSERT_EQ(curl->download(
                d, [&](const net::Progress&) { ++progress_calls; },
                [&](const net::Response& r) { out = r, got = true; }),
            net::StartError::Started);
  ASSERT_TRUE(pump_until([&] { return got; }));
  EXPECT_EQ(out.result, net::Result::TimedOut);
  EXPECT_EQ(out.status, 0);
  // Shows that the transfer had begun, so the limit ended a running download and not a failed
  // connection.
  EXPECT_GT(progress_calls, 0);
  EXPECT_FALSE(fs::exists(d.to)) << "half a download is left";
  // A 404's page is not left as the download either.
  got = false;
  // The queued fault was used up by the first try, so this one gets the service's plain 404. The
  // null progress callback is allowed.
  ASSERT_EQ(curl->download(d, nullptr, [&](const net::Response& r) { out = r, got = true; }),
            net::StartError::Started);
  ASSERT_TRUE(pump_until([&] { return got; }));
  EXPECT_EQ(out.status, 404);
  EXPECT_FALSE(fs::exists(d.to));
}

TEST_F(Loopback, ADownloadLandsInItsFile) {
  svc->add_account("u_1", LOOP_TOKEN);
  net::DownloadRequest d;
  d.url = svc->base() + "/rules";
  d.to = root / "rules.html";
  net::Response out;
  bool got = false;
  net::Progress last;
  ASSERT_EQ(
      curl->download(
          d, [&](const net::Progress& p) { last = p; }, [&](const net::Response& r) { out = r, got = true; }),
      net::StartError::Started);
  ASSERT_TRUE(pump_until([&] { return got; }));
  EXPECT_EQ(out.status, 200);
  EXPECT_GT(fs::file_size(d.to), 10u);
  // The last progress report must cover the whole file, so a progress display can reach its end.
  EXPECT_EQ(last.received, static_cast<std::int64_t>(fs::file_size(d.to)));
}

// The steps share one account and depend on their order: the second rename is refused because the
// first went through, and the deletion comes last because it ends the account.
TEST_F(Loopback, TheServiceRefuses) {
  start_account();
  // Lets the first sync finish, so its requests do not mix with the steps below.
  ASSERT_TRUE(pump_until([&] { return curl->in_flight() == 0; }));
  struct Step {
    const char* name;
    std::function<void(std::function<void(Json)>)> act;
    const char* want_error;  // "" for success
  };
  Json got;
  // Runs one call with a callback that stores its answer in `got`, then pumps until it has come.
  // Each step overwrites the answer before.
  auto wait = [&](const std::function<void(std::function<void(Json)>)>& act) {
    bool done = false;
    act([&](Json j) { got = j, done = true; });
    EXPECT_TRUE(pump_until([&] { return done; }));
  };
  // "Loud" is not on the service's word list; "Brave" in the next step is.
  wait([&](auto d) { acc->rename("Loud", "Tail", 3, d); });
  EXPECT_EQ(got["error"], "Pick a name from the lists");
  wait([&](auto d) { acc->rename("Brave", "Tail", 3, d); });
  EXPECT_EQ(got["name"], "BraveTail3");
  // The time of the next allowed rename is in UTC, marked by a closing Z.
  EXPECT_EQ(acc->next_rename().back(), 'Z');
  // These words are acceptable, so the refusal comes from the waiting time after the last rename.
  wait([&](auto d) { acc->rename("Swift", "Paw", 4, d); });
  EXPECT_EQ(got["error"], "You can change your name again later");
  wait([&](auto d) { acc->request_name("no spaces allowed", d); });
  EXPECT_EQ(got["error"], "Names use letters, digits and _ (3 to 16)");
  svc->queue_fault("POST", "/v1/account/name-request", Fault::Control);
  wait([&](auto d) { acc->request_name("Mochi_Cat", d); });
  EXPECT_EQ(got["error"], "badname[31m");  // control characters dropped
  // The same name again: the fault served one request, so this one reaches the real route.
  wait([&](auto d) { acc->request_name("Mochi_Cat", d); });
  EXPECT_EQ(got["name_request"]["status"], "waiting");

  // Tuning: a non-dev deploy is refused by the service itself.
  int status = 0;
  Json answer;
  const Json body = Json{{"data", {{"hp", 3}}}};
  acc->_call("PUT", "/v1/tuning", &body, [&](int s, const Json& a) { status = s, answer = a; });
  ASSERT_TRUE(pump_until([&] { return status != 0; }));
  EXPECT_EQ(status, 403);
  EXPECT_EQ(answer["error"], "Only developers can deploy tuning");

  // Linking needs the bearer; a code works once.
  svc->add_code(LOOP_CODE, "u_1");
  // Built by hand so that it carries no Authorization header, which linking requires.
  net::Request link;
  link.method = "POST";
  link.url = svc->base() + "/v1/auth/playgames";
  link.body = Json{{"server_auth_code", LOOP_CODE}, {"link", true}}.dump();
  int link_status = -1;
  curl->start(link, [&](const net::Response& r) { link_status = r.status; });
  ASSERT_TRUE(pump_until([&] { return link_status != -1; }));
  EXPECT_EQ(link_status, 401);
  // Back to -1, or the wait below would end at once on the previous 401.
  link_status = -1;
  curl->start(link, [&](const net::Response& r) { link_status = r.status; });
  ASSERT_TRUE(pump_until([&] { return link_status != -1; }));
  EXPECT_EQ(link_status, 401) << "the code was used up";

  // Delete, then 404, and an expired token signs out.
  std::string del = "unset";
  acc->delete_account([&](std::string e) { del = e; });
  ASSERT_TRUE(pump_until([&] { return del != "unset"; }));
  EXPECT_EQ(del, "");
  EXPECT_FALSE(acc->signed_in());
  net::Response again = get("/v1/account", 5.0);  // GET is not a route: 404 either way
  // The account has signed out and dropped its token, so the repeat is built by hand with the old
  // one. The token's account is gone, hence 404.
  net::Request d2;
  d2.method = "DELETE";
  d2.url = svc->base() + "/v1/account";
  d2.headers.emplace_back("Authorization", std::string("Bearer ") + LOOP_TOKEN);
  int d2s = -1;
  curl->start(d2, [&](const net::Response& r) { d2s = r.status; });
  ASSERT_TRUE(pump_until([&] { return d2s != -1; }));
  EXPECT_EQ(d2s, 404);
  (void)again;
}

// The status of one request sent byte for byte to the plain service: no
// client library would send a header with a NUL in it.
int raw_status(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // Reads only after the whole request went out; if connecting or sending fails, `answer` stays
  // empty and the result is -1.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
    char buf[512];
    // Reads until the service closes the connection, so the request must ask for that with
    // "Connection: close".
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::string head = "HTTP/1.1 ";
  // atoi stops at the space after the number, so "HTTP/1.1 400 Bad Request" gives 400. An answer
  // that starts otherwise gives -1.
  return answer.rfind(head, 0) == 0 ? std::atoi(answer.c_str() + head.size()) : -1;
}

TEST(LoopbackService, RefusesControlCharactersInHeadersAndStampsThatDoNotFit) {
  // Without a certificate the service speaks plain HTTP, which raw_status needs.
  Service svc(Service::Options{});
  ASSERT_TRUE(svc.ok());
  svc.add_account("u_1", "tok-good", "");
  // The length is taken from the string's size, so it matches the bytes sent. GET goes to /v1/me
  // and other methods to /v1/save.
  auto request = [](const std::string& method, const std::string& token, const std::string& body) {
    return method + (method == "GET" ? " /v1/me" : " /v1/save") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           "Authorization: Bearer " + token + "\r\nConnection: close\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  struct Case {
    const char* what;
    std::string method, token, body;
    int status;
  };
  // Left open on purpose: each case adds its number and the closing brace.
  const std::string save = R"({"data": {"paw_coins": 1}, "updated": )";
  // The NUL case passes its length, 12 (8 letters, the NUL and 3 more), since a bare literal would
  // end at the NUL. 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold.
  const Case cases[] = {
      {"a good token", "GET", "tok-good", "", 200},
      {"a NUL inside the token", "GET", std::string("tok-good\0xyz", 12), "", 400},
      {"a control character", "GET", "tok-good\x01", "", 400},
      {"a delete character", "GET", "tok-good\x7f", "", 400},
      {"a stamp in range", "PUT", "tok-good", save + "1700000000000}", 200},
      {"a stamp of 0", "PUT", "tok-good", save + "0}", 200},
      {"a stamp past 64 bits signed", "PUT", "tok-good", save + "18446744073709551615}", 400},
      {"a stamp below 0", "PUT", "tok-good", save + "-1}", 400},
      {"a stamp with a fraction", "PUT", "tok-good", save + "1.5}", 400},
      {"a stamp past 2^53", "PUT", "tok-good", save + "9007199254740993}", 400},
  };
  for (const Case& c : cases) EXPECT_EQ(raw_status(svc.port(), request(c.method, c.token, c.body)), c.status) << c.what;
  // Only the two good stamps were kept.
  EXPECT_EQ(svc.save_versions("u_1").size(), 2u);
}

TEST_F(Loopback, AnExpiredTokenSignsOut) {
  start_account();
  ASSERT_TRUE(pump_until([&] { return curl->in_flight() == 0; }));
  svc->expire(LOOP_TOKEN);
  bool done = false;
  // The callback ignores its value; it marks that the answer came, and the sign-out is then read
  // from the account itself.
  acc->refresh_me([&](std::optional<AccountState>) { done = true; });
  ASSERT_TRUE(pump_until([&] { return done; }));
  EXPECT_FALSE(acc->signed_in());
}

// The two programs together: a headless game whose account.json still holds
// a token from an older version, pointed at zint_service by ZINT_API.
TEST(Programs, AHeadlessRunMovesTheTokenOutAndPushes) {
  const std::string bin = ZINT_BINARY_DIR;
  TempFolder dir("zint-programs");
  const char* token = "legacy-token-secret-7777";
  dir.write("user/account.json", Json{{"uid", "u_7"}, {"name", "BraveTail3"}, {"token", token}}.dump());
  // Port 0 lets the system pick a free port, which the service prints on its first line.
  const pid_t svc = spawn({bin + "/zint_service", "--listen", "127.0.0.1:0", "--account",
                           std::string("u_7:") + token, "--log", (dir / "service.log").string()},
                          {}, (dir / "service.out").string());
  ASSERT_GT(svc, 0);
  std::string port;
  // Up to 500 looks, 10 ms apart, so about 5 s for the service to start.
  for (int i = 0; i < 500 && port.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string first = dir.read("service.out").value_or("");
    if (first.rfind("listening on 127.0.0.1:", 0) == 0 && first.find('\n') != std::string::npos)
      port = first.substr(23, first.find('\n') - 23);
  }
  ASSERT_FALSE(port.empty()) << "the service printed: " << dir.read("service.out").value_or("");
  const int code =
      wait_for(spawn({bin + "/zint_headless", "--max-frames", "30", "--summary"},
                     {"ZINT_USER_DIR=" + (dir / "user").string(), "ZINT_API=http://127.0.0.1:" + port,
                      "ZINT_PACKAGE_DIR=" + bin + "/package", "DBUS_SESSION_BUS_ADDRESS=disabled:"},
                     (dir / "headless.out").string()));
  // Stopped before its log is read, so that the file is complete. Exit code 0 shows that it ended
  // by itself on SIGTERM and was not killed by it.
  kill(svc, SIGTERM);
  EXPECT_EQ(wait_for(svc), 0);
  const std::string out = dir.read("headless.out").value_or("");
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("account signed-in"), std::string::npos) << out;

  // The service saw the sync and the push, each with the bearer.
  std::vector<Json> lines;
  const std::string log = dir.read("service.log").value_or("");
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    lines.push_back(jr::parse(log.substr(at, end - at)));
    // A last line without a newline still counts: substr cuts the oversized length, and the loop
    // then ends.
    at = end == std::string::npos ? log.size() : end + 1;
  }
  bool got = false, put = false;
  for (const Json& l : lines) {
    EXPECT_EQ(l["bearer"], true) << l.dump();
    got = got || (l["method"] == "GET" && l["path"] == "/v1/save");
    if (l["method"] == "PUT" && l["path"] == "/v1/save") {
      put = true;
      EXPECT_EQ(l["body"]["data"]["owner"], "u_7");
    }
  }
  EXPECT_TRUE(got) << log;
  EXPECT_TRUE(put) << log;
  // No copy of the token in the account file, the output or the service's log.
  const std::string account = dir.read("user/account.json").value_or("");
  // The uid must still be there, so that the missing token below is not just the sign of an empty
  // file.
  EXPECT_NE(account.find("\"uid\":\"u_7\""), std::string::npos) << account;
  for (const std::string& text : {account, out, log}) EXPECT_EQ(text.find(token), std::string::npos) << text;
}

// Needs its own service, since the lifetime of 300 ms is an option given at construction. The
// token works at first and, after a sleep of 400 ms, gives 401 without a call to expire().
TEST_F(Loopback, TokensExpireByThemselves) {
  Service::Options o;
  o.tls_cert = pki().cert;
  o.tls_key = pki().key;
  o.token_ttl_ms = 300;
  Service brief(o);
  ASSERT_TRUE(brief.ok());
  brief.add_account("u_1", LOOP_TOKEN);
  auto me = [&] {
    net::Request r;
    r.url = brief.base() + "/v1/me";
    r.headers.emplace_back("Authorization", std::string("Bearer ") + LOOP_TOKEN);
    int status = -1;
    EXPECT_EQ(curl->start(r, [&](const net::Response& a) { status = a.status; }), net::StartError::Started);
    EXPECT_TRUE(pump_until([&] { return status != -1; }));
    return status;
  };
  EXPECT_EQ(me(), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(me(), 401);
}

TEST(UrlRule, OnlyHttpsOrLoopback) {
  net::CurlHttp c;
  for (const char* bad : {"http://example.org/v1/me", "http://127.0.0.1.example.org/", "file:///etc/passwd",
                          "http://localhost@evil.example/", "https://a b/"}) {
    SCOPED_TRACE(bad);
    net::Request r;
    r.url = bad;
    // Refused by start() itself, so no callback is needed.
    EXPECT_EQ(c.start(r, nullptr), net::StartError::BadUrl);
  }
  EXPECT_TRUE(net::allowed_url("http://127.8.9.10:80/x"));
  EXPECT_TRUE(net::allowed_url("https://example.org/x"));
}

}  // namespace
}  // namespace zint::test

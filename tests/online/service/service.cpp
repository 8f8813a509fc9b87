#include "tests/online/service/service.h"

#include <httplib.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>

namespace zint::service {

namespace {

// The wait between two renames: 604,800,000 ms.
constexpr std::int64_t WEEK_MS = 7LL * 24 * 3600 * 1000;
// The rename route takes only words from these two lists, matched with their case: "sleepy" is
// refused.
const std::set<std::string> ADJECTIVES = {"Sleepy", "Brave", "Fuzzy", "Quiet", "Swift"};
const std::set<std::string> NOUNS = {"Whisker", "Tail", "Paw", "Mittens", "Pounce"};

// Wall-clock time since the Unix epoch, so it can be compared with the stamps that clients send.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whole seconds only: the division drops the rest, so 1999 ms is written as second 01.
std::string iso_utc(std::int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// An account as the service keeps it. Deleting sets a flag and leaves the entry in place, which is
// how a later request can be told that the account is already gone.
struct Acct {
  std::string uid, name, role, email;
  std::vector<std::string> providers{"playgames"};
  // Unix ms from which a rename is allowed again; 0 allows one at once.
  std::int64_t next_rename = 0;
  Json name_request = nullptr;
  bool deleted = false;
  Json save_data = nullptr;
  // Empty until a save comes with a stamp; GET /v1/save then leaves "updated" out.
  std::optional<std::int64_t> save_updated;
  std::vector<Json> versions;
};

}  // namespace

// The state shared by the server threads and the test's thread, guarded by `m`. Entries are never
// erased from `accounts` and map nodes do not move, so a pointer from who() stays good for the
// whole request.
struct Service::Impl {
  Options options;
  // Held by pointer because it may be a plain or a TLS server, chosen in the constructor.
  std::unique_ptr<httplib::Server> server;
  httplib::Server elsewhere;  // the redirect target
  int elsewhere_port = 0;
  std::thread thread, elsewhere_thread;
  // Mutable so that the const readers of Service can lock it.
  mutable std::mutex m;
  std::map<std::string, Acct> accounts;       // uid -> account
  std::map<std::string, std::string> tokens;  // token -> uid
  // Tokens refused whatever their time limit. Nothing takes one out, so adding an account with the
  // same token does not revive it.
  std::set<std::string> expired;
  std::map<std::string, std::int64_t> expires;       // token -> Unix ms it stops working
  std::map<std::string, std::string> codes;          // code -> uid
  std::map<std::string, std::vector<Fault>> faults;  // "METHOD path" -> queue
  Json tuning = Json{{"version", 1}, {"data", Json::object()}, {"by", ""}};
  std::vector<LoggedRequest> log;
  int redirect_hits = 0;
  // One counter for both new names and token endings. A first new account takes 100 for its name,
  // "SleepyWhisker0" (100 % 100), and its token then ends in 101.
  int next_uid = 100;
  // Length of a Slow fault; queue_fault() overwrites it with the value set on the Service.
  int slow_ms = 3000;
  Service* owner = nullptr;

  static void json(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
  }
  static void error(httplib::Response& res, int status, const std::string& text) {
    json(res, status, Json{{"error", text}});
  }

  // The caller's account, or null (the answer then set to 401).
  Acct* who(const httplib::Request& req, httplib::Response& res) {
    // A missing header, an unknown or outdated token and a deleted account all end in the same
    // 401, so a client cannot tell them apart here.
    const std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (h.rfind(prefix, 0) == 0) {
      const std::string t = h.substr(prefix.size());
      auto it = tokens.find(t);
      auto until = expires.find(t);
      // A token without an entry in `expires` has no time limit; one with an entry stops working
      // at that very millisecond.
      const bool live = until == expires.end() || now_ms() < until->second;
      if (it != tokens.end() && !expired.count(t) && live) {
        auto a = accounts.find(it->second);
        if (a != accounts.end() && !a->second.deleted) return &a->second;
      }
    }
    error(res, 401, "Sign in again");
    return nullptr;
  }

  Json me(const Acct& a) const {
    Json j = Json::object();
    j["uid"] = a.uid;
    j["name"] = a.name;
    j["providers"] = a.providers;
    // The field is always present and turns null once the wait is over, while name_request appears
    // only after a request was made.
    j["next_rename"] = a.next_rename > now_ms() ? Json(iso_utc(a.next_rename)) : Json(nullptr);
    if (!a.name_request.is_null()) j["name_request"] = a.name_request;
    j["google_email"] = a.email;
    j["role"] = a.role;
    return j;
  }

  // The rising counter keeps two tokens apart even when they are issued in the same millisecond.
  // Earlier tokens of the account keep working.
  std::string issue(const std::string& uid) {
    std::string t =
        "svc-token-" + uid + "-" + std::to_string(now_ms() % 100000) + "-" + std::to_string(next_uid++);
    tokens[t] = uid;
    expires[t] = now_ms() + options.token_ttl_ms;
    return t;
  }

  // A queued fault for this request, answered here; true when one was.
  bool fault(const httplib::Request& req, httplib::Response& res) {
    // The key is the path without its query string, the same form that queue_fault() builds.
    auto it = faults.find(req.method + " " + req.path);
    if (it == faults.end() || it->second.empty()) return false;
    const Fault f = it->second.front();
    // Taken off before it is answered, so each queued fault serves one request.
    it->second.erase(it->second.begin());
    switch (f) {
      // Uses up its place and lets the route answer: with None and then Long500 queued, the first
      // request goes through and the second gets the 500.
      case Fault::None:
        return false;
      case Fault::Long500:
        res.status = 500;
        res.set_content(std::string(300, 'x'), "text/plain");
        return true;
      // Valid JSON with status 200, but a list where a client expects an object.
      case Fault::List:
        res.status = 200;
        res.set_content("[1,2,3]", "application/json");
        return true;
      case Fault::Text:
        res.status = 200;
        res.set_content("all is well", "text/plain");
        return true;
      case Fault::Huge:
        res.status = 200;
        // The padding alone is 2 << 20 = 2,097,152 bytes, inside otherwise valid JSON.
        res.set_content("{\"pad\":\"" + std::string(2u << 20, 'p') + "\"}", "application/json");
        return true;
      case Fault::Control:
        // The JSON text carries these characters escaped; a client gets the raw newline, 0x01 and
        // escape character back when it parses the message.
        error(res, 400, "bad\nname\x01\x1b[31m");
        return true;
      case Fault::Redirect:
        res.status = 302;
        // Keeps the path but leads to the second server, where any GET raises redirect_hits.
        res.set_header("Location", "http://127.0.0.1:" + std::to_string(elsewhere_port) + req.path);
        return true;
      case Fault::Slow: {
        // Copied while the lock is still held, since queue_fault() may change it during the sleep.
        const int ms = slow_ms;
        // Without the lock, other requests and the test's own calls go on during the wait. It must
        // be taken again afterwards, because the route's unique_lock still counts itself as the
        // owner and will unlock it.
        m.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        m.lock();
        json(res, 200, Json{{"late", true}});
        return true;
      }
      case Fault::Dropped:
        res.status = 200;
        // Promises 1000 bytes and sends 13: the first call has offset 0 and writes, the next has
        // offset 13 and returns false.
        res.set_content_provider(1000, "application/json",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   if (offset == 0) sink.write("{\"data\":{\"paw", 13);
                                   return offset == 0;  // then the connection is dropped
                                 });
        return true;
      case Fault::Throttled:
        res.status = 200;
        // One space every 250 ms for offsets 0 to 40, so 41 bytes in about ten seconds, and then a
        // break without a proper end. The provider runs while the response is written, after the
        // route has returned and released the lock, so its sleep holds up no other route.
        res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
          if (offset > 40) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(250));
          sink.write(" ", 1);
          return true;
        });
        return true;
      case Fault::Chunked:
        res.status = 200;
        res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
          // The pieces are 21, 4 and 12 bytes long, so they go out at offsets 0, 21 and 25. At
          // offset 37 no piece matches and the body is finished:
          // {"data":{"paw_coins":31},"updated":5}, cut between a key and its value.
          static const char* const parts[] = {"{\"data\":{\"paw_coins\":", "31},", "\"updated\":5}"};
          std::size_t at = 0;
          for (const char* part : parts) {
            const std::size_t n = std::strlen(part);
            if (offset == at) {
              sink.write(part, n);
              return true;
            }
            at += n;
          }
          sink.done();
          return true;
        });
        return true;
    }
    return false;
  }

  void record(const httplib::Request& req) {
    LoggedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.body = req.body;
    // Notes only that a bearer was sent; the token itself is not kept.
    r.bearer = req.get_header_value("Authorization").rfind("Bearer ", 0) == 0;
    log.push_back(r);
    if (!options.log_file.empty()) {
      // Opened for each request and closed at the end of the block, so a line is written out
      // before the answer goes back.
      std::ofstream f(options.log_file, std::ios::app);
      Json body = nullptr;
      bool ok = false;
      Json parsed = jr::parse(req.body, &ok);
      // A body that is not JSON, an empty one included, is written as null.
      if (ok) body = parsed;
      // The sign-in route's codes and tokens never go in the log.
      if (req.path.rfind("/v1/auth/", 0) == 0) body = "(not logged)";
      f << Json{{"method", r.method}, {"path", r.path}, {"bearer", r.bearer}, {"body", body}}.dump() << "\n";
    }
  }

  // A header value holding a NUL or another control character: read as a C
  // text it would be cut short and taken for a shorter, valid one.
  static bool clean_headers(const httplib::Request& req) {
    for (const auto& [key, value] : req.headers)
      for (const unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
  }

  // Every route first logs the request, refuses one with a broken header,
  // then answers a queued fault if any.
  bool enter(const httplib::Request& req, httplib::Response& res) {
    // Comes first so that refused and faulted requests are counted as well. True means that the
    // answer is already set and the route must return.
    record(req);
    if (!clean_headers(req)) {
      error(res, 400, "Header values may not hold control characters");
      return true;
    }
    return fault(req, res);
  }

  // Each route holds the lock from start to end, so requests are handled one at a time and may use
  // the maps freely; a Slow fault is the exception.
  void routes(httplib::Server& s) {
    s.Get("/v1/me", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      if (Acct* a = who(req, res)) json(res, 200, me(*a));
    });
    s.Post("/v1/account/name", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      Acct* a = who(req, res);
      if (!a) return;
      Json b;
      if (!jr::parse_object(req.body, b)) return error(res, 400, "Send a JSON object");
      const std::string adj = jr::str(b, "adjective", ""), noun = jr::str(b, "noun", "");
      const Json& num = jr::get(b, "number");
      if (!ADJECTIVES.count(adj) || !NOUNS.count(noun) || !num.is_number_integer() || num.get<int>() < 0 ||
          num.get<int>() > 99)
        return error(res, 400, "Pick a name from the lists");
      // Checked after the pick itself, so a bad pick gets 400 even during the wait, and only a
      // rename that succeeds starts a new week.
      if (a->next_rename > now_ms()) return error(res, 429, "You can change your name again later");
      // "Brave", "Paw" and 7 give "BravePaw7"; the number is not padded.
      a->name = adj + noun + std::to_string(num.get<int>());
      a->next_rename = now_ms() + WEEK_MS;
      json(res, 200, Json{{"name", a->name}, {"next_rename", iso_utc(a->next_rename)}});
    });
    s.Post("/v1/account/name-request", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      Acct* a = who(req, res);
      if (!a) return;
      Json b;
      if (!jr::parse_object(req.body, b)) return error(res, 400, "Send a JSON object");
      const std::string name = jr::str(b, "name", "");
      static const std::regex NAME_RE("^[A-Za-z0-9_]{3,16}$");
      if (!std::regex_match(name, NAME_RE))
        return error(res, 400, "Names use letters, digits and _ (3 to 16)");
      // Only the JSON value true will do: the text "true" or a missing field is refused.
      if (jr::get(b, "agreed") != Json(true)) return error(res, 400, "Agree to the naming rules first");
      // Replaces an earlier request and leaves the account's current name as it is.
      a->name_request = Json{{"status", "waiting"}, {"name", name}};
      json(res, 200, Json{{"name_request", a->name_request}});
    });
    s.Delete("/v1/account", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      // A token of a deleted account is answered 404, any other unknown one 401.
      const std::string h = req.get_header_value("Authorization");
      // Has to come before who(), which answers 401 for a deleted account. The 7 is the length of
      // "Bearer ".
      if (h.rfind("Bearer ", 0) == 0) {
        auto t = tokens.find(h.substr(7));
        // count() is asked before the brackets, which would otherwise create an empty account for
        // an unknown uid.
        if (t != tokens.end() && accounts.count(t->second) && accounts[t->second].deleted)
          return error(res, 404, "Already gone");
      }
      Acct* a = who(req, res);
      if (!a) return;
      a->deleted = true;
      json(res, 200, Json::object());
    });
    s.Post("/v1/auth/playgames", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      Json b;
      if (!jr::parse_object(req.body, b)) return error(res, 400, "Send a JSON object");
      const std::string code = jr::str(b, "server_auth_code", "");
      auto c = codes.find(code);
      if (code.empty() || c == codes.end()) return error(res, 401, "That code is not valid");
      const std::string code_uid = c->second;
      // Spent before the link branch, so a link that is then refused for want of a valid bearer
      // has used its code up too.
      codes.erase(c);  // single use
      if (jr::boolean(b, "link", false)) {
        // Linking goes by the bearer's account: the uid behind the code is not used, and the new
        // token is for the account already signed in.
        Acct* a = who(req, res);  // linking only with a bearer
        if (!a) return;
        // Linking a second time must not list the provider twice.
        if (std::find(a->providers.begin(), a->providers.end(), "google") == a->providers.end())
          a->providers.push_back("google");
        a->email = a->uid + "@mail.example";
        return json(res, 200,
                    Json{{"token", issue(a->uid)},
                         {"uid", a->uid},
                         {"name", a->name},
                         {"providers", a->providers},
                         {"created", false}});
      }
      // Has to be worked out before the next line, which creates the entry.
      const bool created = !accounts.count(code_uid);
      Acct& a = accounts[code_uid];
      if (created) {
        a.uid = code_uid;
        a.name = "SleepyWhisker" + std::to_string(next_uid++ % 100);
      }
      json(res, 200,
           Json{{"token", issue(code_uid)},
                {"uid", a.uid},
                {"name", a.name},
                {"providers", a.providers},
                {"created", created}});
    });
    s.Get("/v1/save", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      Acct* a = who(req, res);
      if (!a) return;
      Json j = Json::object();
      // Null for an account that has not saved yet; the answer is still a 200.
      j["data"] = a->save_data;
      if (a->save_updated) j["updated"] = *a->save_updated;
      json(res, 200, j);
    });
    s.Put("/v1/save", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      Acct* a = who(req, res);  // the token decides the account, never data.owner
      if (!a) return;
      Json b;
      // `updated` is Unix milliseconds: a whole number from 0, read only
      // when it fits (18446744073709551615 would read as -1).
      // (The parser keeps every whole number from 0 up as unsigned.)
      constexpr std::uint64_t MAX_UPDATED = std::uint64_t{1} << 53;
      if (!jr::parse_object(req.body, b) || !jr::get(b, "data").is_object())
        return error(res, 400, "Send {updated, data}");
      const Json& u = jr::get(b, "updated");
      // Refuses fractions, negatives and text. The limit itself, 9007199254740992, is accepted and
      // one more is not.
      if (!u.is_number_unsigned() || u.get<std::uint64_t>() > MAX_UPDATED)
        return error(res, 400, "Send {updated, data}");
      a->save_data = b["data"];
      // A stamp far in the future would win every later sync: held to now + a day.
      a->save_updated = std::min<std::int64_t>(static_cast<std::int64_t>(u.get<std::uint64_t>()),
                                               now_ms() + 24LL * 3600 * 1000);
      // Keeps the body as it was sent: with a stamp two days ahead, save_versions() shows that
      // stamp, while GET /v1/save answers the one held to a day ahead.
      a->versions.push_back(b);
      json(res, 200, Json::object());
    });
    s.Get("/v1/tuning", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      json(res, 200, tuning);
    });
    s.Put("/v1/tuning", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      Acct* a = who(req, res);
      if (!a) return;
      // Asked after who(), so a caller without a valid token gets 401 and one without the role
      // gets 403.
      if (a->role != "dev") return error(res, 403, "Only developers can deploy tuning");
      Json b;
      if (!jr::parse_object(req.body, b) || !jr::get(b, "data").is_object())
        return error(res, 400, "Send {data}");
      // The count starts at 1, so the first deploy answers version 2.
      tuning["version"] = tuning["version"].get<int>() + 1;
      tuning["data"] = b["data"];
      tuning["by"] = a->name;
      json(res, 200, tuning);
    });
    // The patch routes: the manifest, its signature and the packs, as files
    // of the ota folder; only those three kinds of name are ever served.
    s.Get("/ota/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      const std::string name = req.matches[1];
      // regex_match needs the whole name to fit, so "sub/android.json" gets a 404 although its end
      // matches.
      static const std::regex SERVED("android\\.json|android\\.json\\.sig|[0-9a-f]{64}\\.pck");
      if (options.ota_dir.empty() || !std::regex_match(name, SERVED)) return error(res, 404, "No such pack");
      // Read anew at each request, so files put in the folder while the service runs are served
      // without a restart.
      std::ifstream f(options.ota_dir / name, std::ios::binary);
      if (!f) return error(res, 404, "No such pack");
      std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      res.status = 200;
      // Only packs count as binary; the signature goes out as application/json like the manifest.
      res.set_content(bytes, name.size() > 4 && name.substr(name.size() - 4) == ".pck" ? "application/octet-stream"
                                                                                      : "application/json");
    });
    s.Get("/rules", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(m);
      if (enter(req, res)) return;
      res.set_content("<!doctype html><title>Naming rules</title><p>Be kind.</p>", "text/html");
    });
  }
};

// Either early return leaves before a thread is started, so the destructor finds nothing to join.
Service::Service(Options options) : _impl(std::make_unique<Impl>()) {
  _impl->options = options;
  _impl->owner = this;
  if (!options.tls_cert.empty() && !options.tls_key.empty())
    _impl->server = std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
  else
    _impl->server = std::make_unique<httplib::Server>();
  // For a TLS server this fails when the certificate or the key cannot be loaded.
  if (!_impl->server->is_valid()) return;
  _impl->routes(*_impl->server);
  if (!options.site_dir.empty()) {
    // Files found under this folder are answered by the library without passing enter(), so they
    // are not logged and take no queued faults.
    _impl->server->set_mount_point("/", options.site_dir.string());
    _impl->server->set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    _impl->server->set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
  }
  _impl->server->set_read_timeout(5, 0);
  _impl->server->set_write_timeout(5, 0);
  // Binding here, before the thread starts, makes the port known when the constructor returns.
  // Port 0 asks the system for a free one, and a failed bind gives -1.
  _port = options.port > 0 ? (_impl->server->bind_to_port("127.0.0.1", options.port) ? options.port : -1)
                           : _impl->server->bind_to_any_port("127.0.0.1");
  if (_port <= 0) {
    _port = 0;
    return;
  }
  // Started only after the routes are in place, since the loop reads them from its own thread.
  _impl->thread = std::thread([this] { _impl->server->listen_after_bind(); });
  // Answers a GET on any path, so each redirect that is followed leaves a count.
  _impl->elsewhere.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(_impl->m);
    ++_impl->redirect_hits;
    res.set_content("{\"followed\":true}", "application/json");
  });
  _impl->elsewhere_port = _impl->elsewhere.bind_to_any_port("127.0.0.1");
  _impl->elsewhere_thread = std::thread([this] { _impl->elsewhere.listen_after_bind(); });
  // stop() does nothing to a server whose loop has not begun yet, and the
  // destructor would then wait for it forever: wait for both loops first.
  for (int i = 0; i < 500 && !(_impl->server->is_running() && _impl->elsewhere.is_running()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Both loops are told to stop before either is joined. The joins are needed because destroying a
// thread that is still joinable ends the program.
Service::~Service() {
  if (_impl->server) _impl->server->stop();
  _impl->elsewhere.stop();
  if (_impl->thread.joinable()) _impl->thread.join();
  if (_impl->elsewhere_thread.joinable()) _impl->elsewhere_thread.join();
}

std::string Service::base() const {
  const bool tls = !_impl->options.tls_cert.empty();
  return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

// Calling it again for the same uid adds one more token, replaces the role and keeps the name.
void Service::add_account(const std::string& uid, const std::string& token, const std::string& role) {
  std::lock_guard<std::mutex> lock(_impl->m);
  Acct& a = _impl->accounts[uid];
  a.uid = uid;
  if (a.name.empty()) a.name = "SleepyWhisker7";
  a.role = role;
  _impl->tokens[token] = uid;
  _impl->expires[token] = now_ms() + _impl->options.token_ttl_ms;
}

// The uid need not have an account yet; the first sign-in with the code creates it.
void Service::add_code(const std::string& code, const std::string& uid) {
  std::lock_guard<std::mutex> lock(_impl->m);
  _impl->codes[code] = uid;
}

void Service::expire(const std::string& token) {
  std::lock_guard<std::mutex> lock(_impl->m);
  _impl->expired.insert(token);
}

// Sets the save directly: the stamp is not held to a day ahead, and save_versions() does not list
// it. An unknown uid gets an account, but no token.
void Service::plant_save(const std::string& uid, Json data, std::optional<std::int64_t> updated) {
  std::lock_guard<std::mutex> lock(_impl->m);
  Acct& a = _impl->accounts[uid];
  a.uid = uid;
  a.save_data = std::move(data);
  a.save_updated = updated;
}

// Returns a copy, since a server thread may add to the list as soon as the lock is released.
std::vector<Json> Service::save_versions(const std::string& uid) const {
  std::lock_guard<std::mutex> lock(_impl->m);
  auto it = _impl->accounts.find(uid);
  return it == _impl->accounts.end() ? std::vector<Json>{} : it->second.versions;
}

// A deleted account is still returned; an unknown uid gives an empty object and creates nothing.
Json Service::account(const std::string& uid) const {
  std::lock_guard<std::mutex> lock(_impl->m);
  auto it = _impl->accounts.find(uid);
  return it == _impl->accounts.end() ? Json::object() : _impl->me(it->second);
}

void Service::queue_fault(const std::string& method, const std::string& path, Fault fault) {
  std::lock_guard<std::mutex> lock(_impl->m);
  // Taken over at this moment, so slow_ms must be set before the call. One value serves all the
  // queued Slow faults, and the latest call decides it.
  _impl->slow_ms = slow_ms;
  _impl->faults[method + " " + path].push_back(fault);
}

int Service::redirect_hits() const {
  std::lock_guard<std::mutex> lock(_impl->m);
  return _impl->redirect_hits;
}

std::vector<LoggedRequest> Service::requests() const {
  std::lock_guard<std::mutex> lock(_impl->m);
  return _impl->log;
}

// Counts requests that were refused or answered by a fault too. The path must match exactly and
// without a query string.
int Service::count(const std::string& method, const std::string& path) const {
  std::lock_guard<std::mutex> lock(_impl->m);
  int n = 0;
  for (const auto& r : _impl->log) n += r.method == method && r.path == path ? 1 : 0;
  return n;
}

}  // namespace zint::service

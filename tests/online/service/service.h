#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/json_read.h"

namespace zint::service {

// Answers a test can queue for the next request to a route.
enum class Fault {
  None,
  Long500,    // 500 with 300 characters of text
  List,       // 200 with a JSON list
  Text,       // 200 with plain text
  Huge,       // 200 with 2 MiB
  Control,    // 400 whose "error" holds control characters
  Redirect,   // 302 to another address
  Slow,       // the answer after `slow_ms`
  Dropped,    // the connection closes in the middle of the body
  Throttled,  // one byte every 250 ms, chunked
  Chunked,    // a good answer, chunked with no length
};

struct LoggedRequest {
  std::string method, path, body;
  bool bearer = false;
};

// The game's web service in miniature, for tests and local runs: accounts
// with expiring tokens, names, name requests, single-use sign-in codes,
// saves kept under the token's account (every PUT a version), tuning with
// the developer check, and hostile answers on demand. Listens on 127.0.0.1
// only, in a thread of its own; stopped by its destructor.
class Service {
 public:
  struct Options {
    int port = 0;                                    // 0: any free port
    std::filesystem::path tls_cert, tls_key;         // both set: HTTPS
    std::filesystem::path log_file;                  // a JSON line per request
    std::filesystem::path site_dir;                  // served as static files (the web build)
    std::filesystem::path ota_dir;                   // the patch routes' files (android.json, .sig, packs)
    std::int64_t token_ttl_ms = 24LL * 3600 * 1000;  // a token stops working this long after it is given
  };
  explicit Service(Options options);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // False when the service could not listen.
  bool ok() const { return _port > 0; }
  int port() const { return _port; }
  std::string base() const;  // "https://127.0.0.1:<port>" (or http)

  // ---- state
  void add_account(const std::string& uid, const std::string& token, const std::string& role = "");
  void add_code(const std::string& code, const std::string& uid);  // single use
  void expire(const std::string& token);
  // The account's cloud copy as GET /v1/save answers it: `data` may be null,
  // and `updated` absent (nullopt).
  void plant_save(const std::string& uid, Json data, std::optional<std::int64_t> updated);
  std::vector<Json> save_versions(const std::string& uid) const;  // every PUT body in order
  Json account(const std::string& uid) const;                     // {} when none

  // ---- faults: the next request to `method path` gets `fault`.
  void queue_fault(const std::string& method, const std::string& path, Fault fault);
  int slow_ms = 3000;
  // Hits on the redirect target (a client following the redirect lands there).
  int redirect_hits() const;

  std::vector<LoggedRequest> requests() const;
  int count(const std::string& method, const std::string& path) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
  int _port = 0;
};

}  // namespace zint::service

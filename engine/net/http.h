#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zint::net {

// One HTTP exchange. Answers always arrive on the frame thread: a backend
// collects finished transfers and hands them over from pump(), which the
// host calls once a frame (the browser's fetch answers between frames by
// itself).
struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeout = 15.0;                          // whole exchange, seconds; 0 = none
  std::size_t max_answer = std::size_t{1} << 20;  // a longer answer fails
};

// How a transfer ended (a backend's own codes are mapped to these).
enum class Result : int {
  Ok = 0,
  Failed = 1,     // no connection, refused, reset, a certificate not trusted
  TimedOut = 2,   // the time-out or the stall limit
  TooLarge = 3,   // over max_answer (or a download's max_bytes)
  FileError = 4,  // a download's file could not be written
};

struct Response {
  int status = 0;  // 0 when the transfer failed
  Result result = Result::Ok;
  std::string body;
  bool ok() const { return result == Result::Ok && status != 0; }
};

// Whether a request went out. Unless Started, it was never sent and its
// callback never runs.
enum class StartError : int {
  Started = 0,
  BadUrl = 1,       // not https://, or http:// to a host that is not loopback
  NoBackend = 2,    // this host has no network
  StartFailed = 3,  // the backend refused it
};

using Done = std::function<void(const Response&)>;

struct DownloadRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::filesystem::path to;  // written as it arrives
  std::int64_t max_bytes = std::int64_t{256} << 20;
  double stall_seconds = 30.0;  // slower than stall_bytes_per_s for this long fails
  std::int64_t stall_bytes_per_s = 1024;
};
struct Progress {
  std::int64_t received = 0;
  std::int64_t total = -1;  // the announced size, -1 when unknown
};
using OnProgress = std::function<void(const Progress&)>;

class Http {
 public:
  virtual ~Http() = default;
  // Started, or why nothing was sent. `done` runs once, from pump().
  virtual StartError start(Request request, Done done) = 0;
  // The answer body is written to `to` instead of being kept; Response.body
  // stays empty. A failed transfer or an answer other than 2xx leaves no file.
  virtual StartError download(DownloadRequest request, OnProgress progress, Done done) = 0;
  // Moves finished transfers forward and runs their callbacks.
  virtual void pump() = 0;
  virtual int in_flight() const = 0;
};

// The only addresses we send to: https:// anywhere, http:// only to a
// loopback host (127.0.0.0/8, ::1, localhost). No user part, no spaces or
// control characters.
bool allowed_url(std::string_view url);
// The same rule for a base address (no path beyond "/").
bool allowed_base(std::string_view base);
bool loopback_host(std::string_view host);

// A transport that sends nothing: every start answers NoBackend.
class NullHttp final : public Http {
 public:
  StartError start(Request, Done) override { return StartError::NoBackend; }
  StartError download(DownloadRequest, OnProgress, Done) override { return StartError::NoBackend; }
  void pump() override {}
  int in_flight() const override { return 0; }
};

// Pumps `transport` until nothing is in flight or `seconds` have passed
// (a host's last frames before it exits); true when nothing is left.
bool finish_in_flight(Http& transport, double seconds);

// The installed transport, or the null one. The host keeps ownership and
// installs nullptr before it goes away.
Http& http();
void install_http(Http* transport);

}  // namespace zint::net

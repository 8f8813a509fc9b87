#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/net/http.h"

namespace zint::net {

// A transport for tests: it records every request and answers only when the
// test says so, in whatever order the test picks. The URL rule still holds.
class FakeHttp final : public Http {
 public:
  struct Sent {
    Request request;
    Done done;
    bool answered = false;
    // Downloads: answering 2xx writes the body to `to` (over `max_bytes`
    // fails as TooLarge and leaves no file), as the real transports do.
    bool download = false;
    std::filesystem::path to;
    std::int64_t max_bytes = 0;
    OnProgress progress;
    std::string header(std::string_view name) const;  // "" when absent
  };

  StartError start(Request request, Done done) override;
  StartError download(DownloadRequest request, OnProgress progress, Done done) override;
  void pump() override {}
  int in_flight() const override;

  // Every request so far, answered or not, in the order sent.
  const std::vector<Sent>& sent() const { return _sent; }
  // Indexes of the requests still waiting.
  std::vector<int> pending() const;
  // The request still waiting with this method and path ending, or -1.
  int find(std::string_view method, std::string_view path_end) const;
  // Answers request `i` now (its callback runs inside this call).
  void answer(int i, int status, std::string body = "");
  void fail(int i, Result result = Result::Failed);
  // Reports a download's progress (its callback runs inside this call).
  void progress(int i, std::int64_t received, std::int64_t total);
  // Makes the next start() fail with this error.
  void refuse_next(StartError error) { _refuse = error; }

 private:
  std::vector<Sent> _sent;
  StartError _refuse = StartError::Started;
};

}  // namespace zint::net

#pragma once
#include "engine/net/http.h"

namespace zint::net {

// The browser transport: the page's fetch. Answers come back between frames
// on the one thread, so pump() has nothing to do. The browser checks the
// certificates; redirects are not ours to refuse there, but the page talks
// only to its own origin.
class FetchHttp final : public Http {
 public:
  StartError start(Request request, Done done) override;
  StartError download(DownloadRequest request, OnProgress progress, Done done) override;
  void pump() override {}
  int in_flight() const override { return _in_flight; }

 private:
  int _in_flight = 0;  // the fetch callbacks count themselves off
};

}  // namespace zint::net

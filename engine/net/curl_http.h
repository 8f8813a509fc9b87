#pragma once
#include <memory>
#include <string>

#include "engine/net/http.h"

namespace zint::net {

// The desktop transport: libcurl's multi interface, moved forward by pump()
// once a frame (no thread of its own). The peer's certificate and host name
// are always checked against the system's trusted roots, redirects are never
// followed (one could carry the bearer elsewhere) and only http and https
// are spoken.
class CurlHttp final : public Http {
 public:
  struct Options {
    // Tests only: trust this CA file instead of the system's roots. The
    // checks themselves stay on.
    std::string test_ca_file;
  };
  CurlHttp();
  explicit CurlHttp(Options options);
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  StartError start(Request request, Done done) override;
  StartError download(DownloadRequest request, OnProgress progress, Done done) override;
  void pump() override;
  int in_flight() const override;

  struct Impl;

 private:
  std::unique_ptr<Impl> _impl;
};

}  // namespace zint::net

// zint_service: the game's web service in miniature on 127.0.0.1, for local
// runs and the browser tests.
//   zint_service --listen 127.0.0.1:0 [--account UID:TOKEN[:ROLE]]... [--code CODE:UID]...
//                [--log FILE] [--tls CERT KEY] [--site DIR] [--ota DIR] [--token-ttl SECONDS]
// Prints "listening on 127.0.0.1:<port>" first, then serves until SIGTERM or SIGINT.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>

#include "tests/online/service/service.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t c = s.find(':', start);
    out.push_back(s.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  return out;
}
// A whole number in [lo, hi], or the program stops with a usage error.
long number(const std::string& text, long lo, long hi) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < lo || v > hi) {
    std::cerr << "zint_service: " << text << " is not a number from " << lo << " to " << hi << "\n";
    std::exit(2);
  }
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  zint::service::Service::Options o;
  std::vector<std::vector<std::string>> accounts, codes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "zint_service: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--listen") {
      const std::string v = next();
      if (v.rfind("127.0.0.1:", 0) != 0) {
        std::cerr << "zint_service: listens on 127.0.0.1 only\n";
        return 2;
      }
      o.port = number(v.substr(10), 0, 65535);
    } else if (a == "--account") {
      accounts.push_back(split(next()));
    } else if (a == "--code") {
      codes.push_back(split(next()));
    } else if (a == "--log") {
      o.log_file = next();
    } else if (a == "--tls") {
      o.tls_cert = next();
      o.tls_key = next();
    } else if (a == "--token-ttl") {
      o.token_ttl_ms = 1000LL * number(next(), 1, 365 * 24 * 3600);
    } else if (a == "--site") {
      o.site_dir = next();
    } else if (a == "--ota") {
      o.ota_dir = next();
    } else {
      std::cerr << "zint_service: unknown option " << a << "\n";
      return 2;
    }
  }
  zint::service::Service s(o);
  if (!s.ok()) {
    std::cerr << "zint_service: could not listen\n";
    return 1;
  }
  for (const auto& p : accounts) {
    if (p.size() < 2 || p[0].empty() || p[1].empty()) {
      std::cerr << "zint_service: --account wants UID:TOKEN[:ROLE]\n";
      return 2;
    }
    s.add_account(p[0], p[1], p.size() > 2 ? p[2] : "");
  }
  for (const auto& p : codes)
    if (p.size() == 2) s.add_code(p[0], p[1]);
  std::cout << "listening on 127.0.0.1:" << s.port() << std::endl;
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  while (!g_stop) usleep(100000);
  return 0;
}

/*
 * Decides which addresses may be used and holds the installed transport. allowed_url() and
 * allowed_base() both rest on parse(), which cuts an address into views without copying and sets
 * ok only when every check has passed. g_http is never null, so http() can be called before a host
 * installs anything.
 */
#include "engine/net/http.h"

#include <cctype>
#include <chrono>
#include <thread>

#include "engine/core/clock.h"

namespace zint::net {
namespace {

NullHttp g_null;
Http* g_http = &g_null;

// Only `a` is folded, so `b` must be given in lower case: "HTTPS" matches "https".
bool lower_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// A dotted quad of decimal parts 0..255 whose first part is 127.
bool loopback_v4(std::string_view h) {
  int parts = 0;
  int first = -1;
  std::size_t i = 0;
  // The <= lets a trailing dot start one more, empty part, which is then refused: "127.0.0.1."
  // fails, and so does an empty host.
  while (i <= h.size()) {
    std::size_t j = i;
    int v = 0;
    while (j < h.size() && std::isdigit(static_cast<unsigned char>(h[j]))) {
      v = v * 10 + (h[j] - '0');
      // Stops at a fourth digit or a value over 255, so v cannot overflow.
      if (v > 255 || j - i >= 3) return false;
      ++j;
    }
    if (j == i) return false;
    if (parts == 0) first = v;
    ++parts;
    if (j == h.size()) break;
    if (h[j] != '.') return false;
    i = j + 1;
  }
  // "127.1" has two parts and is refused.
  return parts == 4 && first == 127;
}

// Views into the parsed address, valid only as long as its text is.
struct Parsed {
  std::string_view scheme, host, rest;
  bool ok = false;
};

Parsed parse(std::string_view url) {
  Parsed p;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return p;
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return p;
  p.scheme = url.substr(0, colon);
  std::string_view after = url.substr(colon + 3);
  std::size_t end = after.find_first_of("/?#");
  std::string_view authority = after.substr(0, end);
  p.rest = end == std::string_view::npos ? std::string_view{} : after.substr(end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return p;
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return p;
    // The brackets stay in the host, which is why loopback_host() knows both "[::1]" and "::1".
    p.host = authority.substr(0, close + 1);
    std::string_view port = authority.substr(close + 1);
    if (!port.empty() && port.front() != ':') return p;
    authority = port;
  } else {
    const std::size_t c = authority.find(':');
    p.host = authority.substr(0, c);
    authority = c == std::string_view::npos ? std::string_view{} : authority.substr(c);
  }
  if (!authority.empty()) {  // ":port"
    // A colon and one to five digits; a bare ":" is refused.
    if (authority.size() < 2 || authority.size() > 6) return p;
    for (char c : authority.substr(1))
      if (!std::isdigit(static_cast<unsigned char>(c))) return p;
  }
  p.ok = !p.host.empty();
  return p;
}

}  // namespace

bool loopback_host(std::string_view host) {
  return lower_equal(host, "localhost") || host == "[::1]" || host == "::1" || loopback_v4(host);
}

bool allowed_url(std::string_view url) {
  const Parsed p = parse(url);
  if (!p.ok) return false;
  if (lower_equal(p.scheme, "https")) return true;
  return lower_equal(p.scheme, "http") && loopback_host(p.host);
}

bool allowed_base(std::string_view base) {
  const Parsed p = parse(base);
  return p.ok && (p.rest.empty() || p.rest == "/") && allowed_url(base);
}

bool finish_in_flight(Http& transport, double seconds) {
  const double end = clock::monotonic_seconds() + seconds;
  // Pumping before the first clock check gives finished transfers one chance even when `seconds`
  // is 0. Requests started by callbacks are waited for too.
  transport.pump();
  while (transport.in_flight() > 0 && clock::monotonic_seconds() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    transport.pump();
  }
  return transport.in_flight() == 0;
}

Http& http() { return *g_http; }
void install_http(Http* transport) { g_http = transport ? transport : &g_null; }

}  // namespace zint::net

/*
 * Turns text from the service into something fit for a log line or the player's screen.
 * answer_for_log() works on the whole answer first, starring out the bearer and the secret JSON
 * values, and then passes the result to for_log(), which cuts and escapes it. shown_error() and
 * for_log() share cut(), so their limits count code points and not bytes.
 */
#include "online/account_text.h"

#include <fmt/format.h>

#include "engine/core/banned.h"
#include "online/service_paths.h"

namespace zint::account_text {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool secret_key(std::string_view k) {
  return k == "token" || k == "server_auth_code" || k == "code" || k == "google_email" || k == "email";
}

// Changes the tree in place. A secret key's value is replaced whole, even when it is an object,
// while a null stays, so the log still shows that the field was empty.
void mask(Json& v, int depth) {
  if (depth > jr::MAX_DEPTH) return;
  if (v.is_object()) {
    for (auto& [k, child] : v.items()) {
      if (secret_key(k) && !child.is_null())
        child = "***";
      else
        mask(child, depth + 1);
    }
  } else if (v.is_array()) {
    for (Json& child : v) mask(child, depth + 1);
  }
}

}  // namespace

std::string cut(std::string_view s, std::size_t max_points) {
  std::size_t points = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!continuation(static_cast<unsigned char>(s[i]))) {
      // The limit is tested only on a lead byte, so the last counted point keeps all its bytes:
      // "aéb" cut to 2 stops at the b, with i at 3.
      if (points == max_points) break;
      ++points;
    }
    ++i;
  }
  return std::string(s.substr(0, i));
}

std::string for_log(std::string_view s, std::size_t max_points) {
  // Cutting comes before escaping, so the result may be longer than the limit: the one byte 0x1b
  // becomes the four characters \x1b.
  const std::string c = cut(s, max_points);
  std::string out;
  out.reserve(c.size());
  for (char ch : c) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '\n')
      out += "\\n";
    else if (ch == '\r')
      out += "\\r";
    else if (ch == '\t')
      out += "\\t";
    else if (u < 0x20 || u == 0x7f)
      out += fmt::format("\\x{:02x}", u);
    else
      out += ch;
  }
  return out;
}

std::string answer_for_log(std::string_view path, std::string_view raw, std::string_view held,
                           std::size_t max_points) {
  if (path.substr(0, service_paths::AUTH_PREFIX.size()) == service_paths::AUTH_PREFIX)
    return "(answer not logged)";
  // A service that echoes the bearer back (a plain-text error, a debug page)
  // must not put it in the log.
  std::string unmasked(raw);
  // An empty `held` would match at every position. The search resumes behind the three stars just
  // written, since a `held` of "*" would otherwise be found in them without end.
  if (!held.empty())
    for (std::size_t at = unmasked.find(held); at != std::string::npos; at = unmasked.find(held, at + 3))
      unmasked.replace(at, held.size(), "***");
  const std::string_view text = unmasked;
  if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
    bool ok = false;
    Json j = jr::parse(text, &ok);
    if (ok) {
      mask(j, 0);
      return for_log(jr::dump(j), max_points);
    }
  }
  // Not JSON: it may still hold a token the service echoed; cut short.
  return for_log(text, max_points);
}

std::string shown_error(const Json& answer, std::string_view fallback) {
  const Json& e = jr::get(answer, "error");
  if (!e.is_string()) return std::string(fallback);
  std::string clean;
  for (char ch : e.get_ref<const std::string&>()) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f) continue;
    clean += ch;
  }
  // The control characters are gone by now, so they use up none of the 120 points.
  std::string out = cut(clean, 120);
  if (out.empty()) return std::string(fallback);
  return out;
}

bool printable(std::string_view s, std::size_t max_bytes) {
  if (s.empty() || s.size() > max_bytes) return false;
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace zint::account_text

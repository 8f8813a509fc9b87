#pragma once
#include <string>
#include <string_view>

namespace zint {

// The online services' settings, from the packaged data/online.json:
// {"api": "https://<service host>", "client_id": "...", "contact": "...",
//  "rules": "/rules"}. $ZINT_API replaces the address. An address must be
// https://, or http:// to a loopback host; any other is logged and the
// built-in one kept.
struct OnlineConfig {
  static constexpr std::string_view FILE = "data/online.json";
  static constexpr std::string_view DEFAULT_API = "https://api.zintwold.example";

  std::string api = std::string(DEFAULT_API);
  std::string client_id;
  std::string contact;
  std::string rules_path = "/rules";

  // The rules page, always on the service host.
  std::string rules_url() const { return api + rules_path; }

  static OnlineConfig load();
  // Parses the settings text (tests); ZINT_API is applied by load().
  static OnlineConfig parse(std::string_view text);
  // `base` without a trailing "/", when it passes the address rule; else "".
  static std::string checked_base(std::string_view base);
};

}  // namespace zint

/*
 * Builds the settings in layers: the built-in values, then the packaged file, then the address
 * from the environment. An address or rules path is replaced only when the new one passes its
 * check, so a bad setting costs a log line and the earlier value stays. Both address sources go
 * through the same check.
 */
#include "online/online_config.h"

#include "engine/core/banned.h"
#include "engine/core/env.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/http.h"
#include "online/account_text.h"

namespace zint {

std::string OnlineConfig::checked_base(std::string_view base) {
  if (!net::allowed_base(base)) return "";
  std::string b(base);
  if (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

OnlineConfig OnlineConfig::parse(std::string_view text) {
  OnlineConfig c;
  Json j;
  if (!jr::parse_object(text, j)) {
    log::error("online: {} is not a JSON object; using the built-in settings", FILE);
    return c;
  }
  const std::string api = jr::str(j, "api", c.api);
  if (std::string b = checked_base(api); !b.empty())
    c.api = b;
  else
    log::error("online: \"api\" {} is not https:// (or http:// to this machine); keeping {}",
               account_text::for_log(api, 120), c.api);
  c.client_id = jr::str(j, "client_id", "");
  c.contact = jr::str(j, "contact", "");
  const std::string rules = jr::str(j, "rules", c.rules_path);
  if (!rules.empty() && rules.front() == '/' && rules.find("//") == std::string::npos &&
      account_text::printable(rules, 200))
    c.rules_path = rules;
  else
    log::error("online: \"rules\" must be a path on the service host; keeping {}", c.rules_path);
  return c;
}

OnlineConfig OnlineConfig::load() {
  const io::ReadResult r = io::read_package(FILE);
  OnlineConfig c;
  if (r.ok())
    c = parse(r.bytes);
  else
    log::error("online: {} could not be read; using the built-in settings", FILE);
  // Runs last, so it overrides the file and still applies when the file could not be read; an
  // empty variable counts as unset.
  if (auto api = env::get("ZINT_API"); api && !api->empty()) {
    if (std::string b = checked_base(*api); !b.empty())
      c.api = b;
    else
      log::error("ZINT_API: {} is not https:// (or http:// to this machine); keeping {}",
                 account_text::for_log(*api, 120), c.api);
  }
  return c;
}

}  // namespace zint

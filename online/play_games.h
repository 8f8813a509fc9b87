#pragma once
#include <memory>
#include <string>

#include "engine/scene/signal.h"

namespace zint {

// The Play Games sign-in, as the account client sees it. Only Android has a
// real one; desktop and browser builds have none, and tests use doubles.
// Every answer comes later, between frames, never inside the request call.
class PlayGamesClient {
 public:
  virtual ~PlayGamesClient() = default;
  virtual void is_authenticated() = 0;  // answered by `authenticated`
  virtual void sign_in() = 0;           // answered by `authenticated`
  // Answered by `server_side_access` with a server auth code, "" on failure.
  virtual void request_server_side_access(const std::string& client_id, bool force_refresh) = 0;
  Signal<bool> authenticated;
  Signal<std::string> server_side_access;
};

// The plug-in: its initialisation answers 0 on success.
class PlayGamesPlugin {
 public:
  virtual ~PlayGamesPlugin() = default;
  virtual int init() = 0;
  virtual std::unique_ptr<PlayGamesClient> make_client() = 0;
};

// The game's own Android add-on for server auth codes.
class ZintPlayAuth {
 public:
  virtual ~ZintPlayAuth() = default;
  virtual void requestServerCode(const std::string& client_id) = 0;
  Signal<std::string, std::string> server_code;  // code, scopes
  Signal<std::string> server_code_failed;        // reason
};

}  // namespace zint

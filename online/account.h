#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/scene/node.h"
#include "engine/scene/signal.h"
#include "online/online_config.h"
#include "online/play_games.h"

namespace zint {

class Game;
namespace net {
class Http;
}
namespace os {
class SecretStore;
class PageBridge;
}  // namespace os

// What the account panel shows.
struct AccountState {
  bool signed_in = false;
  std::string name;
  std::vector<std::string> providers;
  std::string next_rename;
  Json name_request = Json::object();
  std::string google_email;
};

// The game's client of its web service: sign-in state and profile (kept in
// account.json, the token only in the secret store), the one transport call
// every online request goes through, the cloud save and the sign-in roads.
// Everything runs on the frame thread; answers resume their callers later.
class Account : public Node {
 public:
  static constexpr std::string_view PATH = "account.json";
  static constexpr std::string_view UNSYNCED = "save.unsynced.json";  // a sign-out's unsent save
  static constexpr std::string_view REPLACED = "save.replaced.json";  // the save a cloud copy replaced
  static constexpr std::string_view SECRET_KEY = "account.token";
  static constexpr double TIMEOUT = 15.0;
  static constexpr std::size_t MAX_TOKEN = 4096;
  static constexpr std::size_t MAX_UID = 128;
  static constexpr std::size_t MAX_NAME = 64;
  static constexpr std::string_view NO_CONNECTION = "No connection. Try again";

  // What the client talks to; null members take the installed services.
  struct Services {
    net::Http* http = nullptr;
    os::SecretStore* secrets = nullptr;
    os::PageBridge* page = nullptr;
    PlayGamesPlugin* play = nullptr;  // Android only; tests
    ZintPlayAuth* zint = nullptr;
    std::function<void(std::string_view cue)> cue;           // default: Sound::play
    std::function<bool(std::string_view tag)> has_feature;  // default: os::has_feature
    std::optional<OnlineConfig> config;                     // default: OnlineConfig::load()
  };

  explicit Account(Game& game);
  // Works on `save` (the game's save record) alone: tests.
  Account(Json& save, Services services);
  ~Account() override;

  Json& save() { return *_save; }

  // ---- fields (read-only outside)
  const std::string& token() const { return _token; }
  const std::string& uid() const { return _uid; }
  const std::string& user_name() const { return _user_name; }
  const std::vector<std::string>& providers() const { return _providers; }
  const std::string& next_rename() const { return _next_rename; }
  const Json& name_request() const { return _name_request; }
  const std::string& google_email() const { return _google_email; }
  const std::string& role() const { return _role; }
  const std::string& api() const { return _api; }
  const OnlineConfig& config() const { return _config; }
  bool play_auto() const { return _play_auto; }
  bool google_link_tried() const { return _google_link_tried; }
  bool pushing() const { return _pushing; }
  bool syncing() const { return _syncing; }

  // ---- signals
  Signal<std::string, std::string> notice;  // title, text
  Signal<> panel_requested;
  Signal<> unavailable;

  // ---- operations
  bool signed_in() const { return !_token.empty(); }
  AccountState panel_state() const;
  // The callbacks run once the answer is in (at once when nothing is sent).
  void refresh_me(std::function<void(std::optional<AccountState>)> done = nullptr);
  // {name, next_rename} or {error}.
  void rename(const std::string& adjective, const std::string& noun, int number, std::function<void(Json)> done);
  // {name_request} or {error}.
  void request_name(const std::string& wanted, std::function<void(Json)> done);
  // "" when gone, else the error text.
  void delete_account(std::function<void(std::string)> done);
  void sign_out(const std::string& event = "signed_out");

  using Answer = std::function<void(int status, const Json& answer)>;
  // The one transport call: 15 s, JSON body, the bearer while signed in.
  // `body` null sends the empty text.
  void _call(std::string_view method, std::string_view path, const Json* body, Answer done);

  void _signed_in(const std::string& token, const std::string& uid, const std::string& name,
                  const std::string& event = "signed_in");
  void _notice(const std::string& event, const std::string& who = "");

  // ---- cloud save
  void _sync(bool linking);
  void push();
  void _on_store(const Json& data);

  // ---- sign-in roads
  void open_sheet();
  void add_google();
  void play_sign_in();
  // The page sheet's answer (the bridge hands it over with its callback id).
  void on_page_answer(int callback_id, std::string_view text);

  void enter_tree() override;
  void exit_tree() override;

 private:
  void _start();
  void _read_file();
  void _write_file();
  void _send(std::string_view method, std::string_view path, const Json* body, const std::string& token, Answer done);
  void _put_save(const std::string& token);
  void _keep_unsynced();
  bool _open_page_sheet();
  void _setup_play();
  void _on_authenticated(bool ok);
  void _link_check();
  void _request_code(bool link);
  void _on_code(const std::string& code);
  void _on_code_failed();
  void _apply_profile(const Json& me);
  bool _feature(std::string_view tag) const;
  void _cue(std::string_view cue) const;
  net::Http& _http() const;
  os::SecretStore& _secrets() const;
  os::PageBridge& _page() const;

  Game* _game = nullptr;
  Json* _save = nullptr;
  Services _services;
  OnlineConfig _config;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  bool _started = false;

  std::string _token, _uid, _user_name;
  std::vector<std::string> _providers;
  std::string _next_rename;
  Json _name_request = Json::object();
  std::string _google_email, _role;
  std::string _api;
  bool _google_link_tried = false, _play_auto = true;

  // cloud save
  bool _pushing = false, _push_again = false;
  std::string _push_again_token;  // the account the follow-up was queued for
  bool _syncing = false;
  int _sync_gen = 0;
  std::int64_t _acked_updated = -1;  // the stamp last answered 2xx
  std::int64_t _unsynced_updated = -1;  // save.unsynced.json holds this stamp

  // sign-in roads
  int _js_done = 0;
  int _next_callback = 0;
  std::unique_ptr<PlayGamesClient> _play;
  ZintPlayAuth* _zint = nullptr;
  bool _play_tapped = false, _code_link = false;
};

}  // namespace zint

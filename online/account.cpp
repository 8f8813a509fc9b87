/*
 * Holds the player's session with the online service and keeps the local save and the account's
 * cloud copy in step. A sign-in arrives as an answer from the web page or as a Play Games server
 * code, and both roads end in _signed_in, which stores the session, starts a sync and refreshes
 * the profile. Requests leave through _send, and profile and save answers are checked against the
 * token they were sent with, since the account may have changed meanwhile. Each store of the save
 * becomes a push through the SaveData::on_store hook. _syncing and _pushing hold such pushes back,
 * and _push_again remembers that one is owed.
 */
#include "online/account.h"

#include <algorithm>
#include <limits>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/net/http.h"
#include "engine/os/features.h"
#include "engine/os/page_bridge.h"
#include "engine/os/secret_store.h"
#include "game/game.h"
#include "game/save_data.h"
#include "game/sound.h"
#include "online/account_text.h"
#include "online/service_paths.h"

namespace zint {

namespace sp = service_paths;

namespace {

constexpr std::size_t MAX_PAGE_ANSWER = 64 * 1024;

bool holds(const std::vector<std::string>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// A list of short printable texts (providers); anything else is left out.
std::vector<std::string> text_list(const Json& v) {
  std::vector<std::string> out;
  if (!v.is_array()) return out;
  // Entries that fail a check are skipped, not fatal: ["google", 5] gives just "google". After 16
  // kept entries the rest are dropped.
  for (const Json& e : v)
    if (e.is_string() && account_text::printable(e.get_ref<const std::string&>(), 32) && out.size() < 16)
      out.push_back(e.get<std::string>());
  return out;
}

// A short profile text from an answer: control characters are never kept.
std::string short_text(const Json& obj, std::string_view key, std::size_t max) {
  // Text that fails the check is refused whole, never cut to fit, so a caller sees either the full
  // value or "".
  const std::string s = jr::str(obj, key, "");
  if (s.empty() || !account_text::printable(s, max)) return "";
  return s;
}

// The name_request object: {status, name}, each a short text.
Json tidy_request(const Json& v) {
  Json out = Json::object();
  if (!v.is_object()) return out;
  // A field that is missing or refused stays out of the object instead of being stored as "", and
  // keys other than these two are dropped.
  if (auto s = short_text(v, "status", 32); !s.empty()) out["status"] = s;
  if (auto n = short_text(v, "name", Account::MAX_NAME); !n.empty()) out["name"] = n;
  return out;
}

// The next_rename field: its text, "" when absent, null or not a short text.
std::string rename_time(const Json& answer) {
  const Json& v = jr::get(answer, "next_rename");
  if (!v.is_string()) return "";
  return short_text(answer, "next_rename", 40);
}

// A stamp from an answer: a whole number of Unix ms; a missing, negative or
// non-finite one reads 0.
std::int64_t stamp(const Json& obj, std::string_view key) {
  const Json& v = jr::get(obj, key);
  if (!v.is_number()) return 0;
  // Zero therefore reads as older than any real stamp: in _sync a cloud copy without a usable
  // stamp loses to a local one at 900, and sign_out treats a save at 0 as having nothing to send.
  return std::max<std::int64_t>(0, jr::as_int64(v, 0));
}

}  // namespace

// _save points into the game's own save, which has to outlive this node. sign_out and _sync
// replace its contents in place.
Account::Account(Game& game) : Node("Account"), _game(&game), _save(&game.save) {}

Account::Account(Json& save, Services services)
    : Node("Account"), _save(&save), _services(std::move(services)) {}

Account::~Account() {
  // Callbacks still in flight find the client gone.
  _alive.reset();
  // Only _start installs the handler, so a node that never entered the tree leaves the page's
  // handler alone.
  if (_started) _page().set_account_handler(nullptr);
}

// This accessor and the four below prefer what the constructor was given and fall back to the
// process-wide one when that entry is empty.
net::Http& Account::_http() const { return _services.http ? *_services.http : net::http(); }
os::SecretStore& Account::_secrets() const {
  return _services.secrets ? *_services.secrets : os::secret_store();
}
os::PageBridge& Account::_page() const { return _services.page ? *_services.page : os::page_bridge(); }
bool Account::_feature(std::string_view tag) const {
  return _services.has_feature ? _services.has_feature(tag) : os::has_feature(tag);
}
void Account::_cue(std::string_view cue) const {
  if (_services.cue)
    _services.cue(cue);
  else
    Sound::play(cue);
}

// ---------------------------------------------------------------- start-up

void Account::enter_tree() {
  // Start-up runs once per node; entering the tree again only sets the store hook again.
  if (!_started) _start();
  SaveData::on_store = [this](const Json& data) { _on_store(data); };
}

// The hook captures this node. Left in place, a store made after the node is gone would call into
// freed memory.
void Account::exit_tree() { SaveData::on_store = nullptr; }

void Account::_start() {
  _started = true;
  _config = _services.config ? *_services.config : OnlineConfig::load();
  _api = _config.api;
  // On the web the page's own origin becomes the service address when checked_base accepts it.
  // Otherwise the configured address set just above stays in use.
  if (_feature("web")) {
    const std::string origin = _page().origin();
    if (std::string b = OnlineConfig::checked_base(origin); !b.empty())
      _api = b;
    else if (!origin.empty())
      log::warn("account: the page's origin {} is not https:// (or http:// to this machine); using {}",
                account_text::for_log(origin, 80), _api);
  }
  // The handler holds a weak pointer on purpose: a shared copy would keep the count above zero,
  // and lock() would still succeed after the destructor's reset.
  std::weak_ptr<int> alive = _alive;
  _page().set_account_handler([this, alive](int id, std::string_view text) {
    if (alive.lock()) on_page_answer(id, text);
  });
  // The file must be read before Play Games is set up and before signed_in() is asked: the token,
  // _play_auto and _google_link_tried steer both.
  _read_file();
  if (_services.play) _setup_play();
  if (signed_in()) {
    // A restored session is not a new link, so here the stamps alone decide whether the cloud copy
    // replaces the local one.
    _sync(false);
    refresh_me();
  }
}

void Account::_read_file() {
  const io::ReadResult r = io::read_user(PATH);
  Json j = Json::object();
  if (r.ok()) {
    if (!jr::parse_object(r.bytes, j)) {
      log::error("account: {} is not a JSON object; starting as a guest (kept as {}.bad)", PATH, PATH);
      io::keep_aside_user(PATH, r);
      // Emptied again in case the failed parse left something behind, so that every field below
      // falls back to its default.
      j = Json::object();
    }
  } else if (r.status != io::ReadStatus::Missing) {
    log::error("account: {} could not be read; starting as a guest", PATH);
  }
  _uid = short_text(j, "uid", MAX_UID);
  _user_name = short_text(j, "name", MAX_NAME);
  _google_link_tried = jr::boolean(j, "google_link_tried", false);
  // True when absent: on a first run, a successful Play Games check signs the player in without a
  // tap. sign_out turns it off.
  _play_auto = jr::boolean(j, "play_auto", true);
  _providers = text_list(jr::get(j, "providers"));
  _next_rename = short_text(j, "next_rename", 40);
  _name_request = tidy_request(jr::get(j, "name_request"));
  _google_email = short_text(j, "google_email", 254);
  _role = short_text(j, "role", 32);

  bool rewrite = false;
  if (j.contains("token")) {
    // An older version kept the token in the file: it moves to the secret
    // store, and the file is written again without it whatever happens.
    const std::string legacy = jr::str(j, "token", "");
    rewrite = true;
    if (!legacy.empty() && _uid.empty()) {
      log::warn("account: {} held a token but no account id; the token was dropped", PATH);
    } else if (!legacy.empty() && account_text::printable(legacy, MAX_TOKEN)) {
      _token = legacy;
      log::info("account: moved the token out of {}", PATH);
    } else if (!legacy.empty()) {
      log::warn("account: {} held a token that is not usable; dropped", PATH);
    }
  }
  // A token key in the file takes precedence over the secret store. The store is not read then,
  // and _write_file below brings its entry in line with _token.
  if (_token.empty() && !rewrite) {
    std::optional<std::string> kept = _secrets().get(SECRET_KEY);
    if (kept && !kept->empty()) {
      // The id is needed because _sync compares it with the save's owner. A save without an owner
      // reads as "", which would match an empty id and pass for this account's own.
      if (_uid.empty()) {
        log::warn("account: a stored token has no account id beside it; dropped");
        _secrets().clear(SECRET_KEY);
      } else if (account_text::printable(*kept, MAX_TOKEN)) {
        _token = *kept;
      } else {
        log::warn("account: the stored token is not usable; dropped");
        _secrets().clear(SECRET_KEY);
      }
    }
  }
  if (rewrite) _write_file();
}

void Account::_write_file() {
  Json j = Json::object();
  j["uid"] = _uid;
  j["name"] = _user_name;
  j["google_link_tried"] = _google_link_tried;
  j["play_auto"] = _play_auto;
  j["providers"] = _providers;
  j["next_rename"] = _next_rename;
  j["name_request"] = _name_request;
  j["google_email"] = _google_email;
  j["role"] = _role;
  // The token never goes in the file; the store holds it (or nothing).
  if (!io::write_user(PATH, jr::dump(j))) log::warn("account: could not write {}", PATH);
  // The store follows _token even when the file could not be written. Code that changes _token
  // must therefore call _write_file afterwards, or the old token comes back at the next start.
  if (_token.empty())
    _secrets().clear(SECRET_KEY);
  else if (!_secrets().set(SECRET_KEY, _token))
    log::warn("account: the token could not be stored; it lasts for this session only");
}

// ---------------------------------------------------------------- transport

void Account::_call(std::string_view method, std::string_view path, const Json* body, Answer done) {
  // The token is the one held at the moment of the call. sign_out goes through _put_save and _send
  // instead, naming the token it is about to clear.
  _send(method, path, body, _token, std::move(done));
}

void Account::_send(std::string_view method, std::string_view path, const Json* body,
                    const std::string& token, Answer done) {
  net::Request req;
  req.method = std::string(method);
  req.url = _api + std::string(path);
  req.timeout = TIMEOUT;
  req.headers.emplace_back("Content-Type", "application/json");
  if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token);
  req.body = body ? jr::dump(*body) : std::string();
  // Copies, because the answer comes after this function has returned and the views may no longer
  // point at anything.
  const std::string p(path), m(method);
  std::weak_ptr<int> alive = _alive;
  auto on_answer = [this, alive, p, token, done](const net::Response& r) {
    // This has to come before any use of a member: the node may have been destroyed while the
    // request was out.
    if (!alive.lock()) return;
    // Only transport failures and 5xx answers are logged here. A 4xx goes to the caller without a
    // log line.
    if (r.result != net::Result::Ok || r.status >= 500)
      log::warn("account: {} failed (result {}, status {}) {}", p, static_cast<int>(r.result), r.status,
                account_text::answer_for_log(p, r.body, token));
    // Callers get an object in every case: an empty body, an array or broken JSON all arrive as
    // {}, so they can look up keys without checking first.
    Json answer = Json::object();
    if (!r.body.empty() && r.body.front() == '{' && !jr::parse_object(r.body, answer))
      answer = Json::object();
    // A 401 ends the session only when it was answered to the token held
    // now: a late one for an earlier account, or for a request sent without
    // a token, leaves the current one alone.
    if (r.status == 401 && !_token.empty() && token == _token) {
      // Unlike sign_out, this leaves the save and its owner field as they are. When the same
      // account signs in again, _sync sees the save as its own and compares stamps instead of
      // taking the cloud copy outright.
      _token.clear();
      _uid.clear();
      _user_name.clear();
      _write_file();
      _notice("expired");
    }
    if (done) done(r.status, answer);
  };
  const net::StartError err = _http().start(std::move(req), on_answer);
  // On this path done runs before _send returns, with status 0. Callers must set their flags
  // before the call, as _sync does with _syncing and _put_save with _pushing; set afterwards, a
  // flag would stay on with no answer left to clear it.
  if (err != net::StartError::Started) {
    log::warn("account: {} {} not sent (error {})", p, m, static_cast<int>(err));
    if (done) done(0, Json::object());
  }
}

// ---------------------------------------------------------------- profile

AccountState Account::panel_state() const {
  AccountState s;
  s.signed_in = signed_in();
  s.name = _user_name;
  s.providers = _providers;
  s.next_rename = _next_rename;
  s.name_request = _name_request;
  s.google_email = _google_email;
  return s;
}

void Account::_apply_profile(const Json& me) {
  // The name and the providers keep their old values when the answer lacks them.
  if (jr::get(me, "name").is_string()) {
    if (auto n = short_text(me, "name", MAX_NAME); !n.empty()) _user_name = n;
  }
  if (jr::get(me, "providers").is_array()) _providers = text_list(jr::get(me, "providers"));
  // From here on, an absent field clears the stored one: an answer without name_request means that
  // no request is pending any more. Nothing is saved here; the caller writes the file.
  _next_rename = rename_time(me);
  _name_request = tidy_request(jr::get(me, "name_request"));
  _google_email = short_text(me, "google_email", 254);
  _role = short_text(me, "role", 32);
  // The service's id wins over whatever the page said.
  if (auto u = short_text(me, "uid", MAX_UID); !u.empty() && u != _uid) {
    if (!_uid.empty())
      log::warn("account: the service names another account id than the sign-in did; using the service's");
    _uid = u;
  }
}

void Account::refresh_me(std::function<void(std::optional<AccountState>)> done) {
  if (!signed_in()) {
    // done gets an empty optional for a guest, a failed request or an outdated answer, so a caller
    // waiting on it is released in each case.
    if (done) done(std::nullopt);
    return;
  }
  const std::string sent = _token;
  _call("GET", sp::ME, nullptr, [this, sent, done](int status, const Json& me) {
    // An answer for an account that is no longer the one held changes nothing.
    if (status != 200 || sent != _token) {
      if (done) done(std::nullopt);
      return;
    }
    _apply_profile(me);
    _write_file();
    if (done) done(panel_state());
  });
}

void Account::rename(const std::string& adjective, const std::string& noun, int number,
                     std::function<void(Json)> done) {
  Json body = Json::object();
  body["adjective"] = adjective;
  body["noun"] = noun;
  body["number"] = number;
  const std::string sent = _token;
  _call("POST", sp::NAME, &body, [this, adjective, noun, number, sent, done](int status, const Json& a) {
    Json out = Json::object();
    // A 200 that arrives after the account changed is also reported as an error, since the new
    // name must not land on the account held now.
    if (status != 200 || sent != _token) {
      out["error"] = account_text::shown_error(a, NO_CONNECTION);
      if (done) done(out);
      return;
    }
    std::string name = short_text(a, "name", MAX_NAME);
    // When the answer carries no usable name, it is built from the parts sent: "Red", "Fox" and 7
    // give "RedFox7".
    if (name.empty()) name = adjective + noun + std::to_string(number);
    _user_name = name;
    _next_rename = rename_time(a);
    _write_file();
    _notice("renamed");
    // done receives either "error" alone or "name" with "next_rename", so the presence of "error"
    // tells the two outcomes apart.
    out["name"] = _user_name;
    out["next_rename"] = _next_rename;
    if (done) done(out);
  });
}

void Account::request_name(const std::string& wanted, std::function<void(Json)> done) {
  Json body = Json::object();
  body["name"] = wanted;
  body["agreed"] = true;
  const std::string sent = _token;
  _call("POST", sp::NAME_REQUEST, &body, [this, sent, done](int status, const Json& a) {
    Json out = Json::object();
    // A 200 without a name_request object counts as a failure too. On success only the request is
    // recorded; _user_name stays as it was.
    if (status != 200 || !jr::get(a, "name_request").is_object() || sent != _token) {
      out["error"] = account_text::shown_error(a, NO_CONNECTION);
      if (done) done(out);
      return;
    }
    _name_request = tidy_request(jr::get(a, "name_request"));
    _write_file();
    _notice("request_sent");
    out["name_request"] = _name_request;
    if (done) done(out);
  });
}

void Account::delete_account(std::function<void(std::string)> done) {
  const std::string sent = _token;
  _call("DELETE", sp::ACCOUNT, nullptr, [this, sent, done](int status, const Json& a) {
    // A 404 counts as success, because an account that is already gone is the result asked for. An
    // empty text passed to done means deleted.
    if (status != 200 && status != 404) {
      if (done) done(account_text::shown_error(a, NO_CONNECTION));
      return;
    }
    // If another account signed in while the request was out, that session is left alone.
    if (sent == _token) sign_out("deleted");
    if (done) done("");
  });
}

void Account::sign_out(const std::string& event) {
  // Copied first, because the fields are cleared below while the last push and the notice still
  // need them.
  const std::string who = _user_name;
  const std::string old_token = _token;
  const std::string old_uid = _uid;
  const std::int64_t updated = stamp(save(), "updated");
  // Progress the service has not acknowledged is not thrown away: it is kept
  // in save.unsynced.json (the file goes once a PUT of it is answered), and
  // unless a PUT is already in flight, sent once more with the old token.
  const bool unacked = !old_token.empty() && event != "deleted" && updated > 0 && updated != _acked_updated &&
                       jr::str(save(), "owner", "") == old_uid;
  if (unacked) {
    _keep_unsynced();
    // This has to happen before the clearing below: the request body is built at once from save(),
    // which is about to become a fresh one. If a PUT is already out, the file alone holds the
    // latest progress.
    if (!_pushing) _put_save(old_token);
  }
  _token.clear();
  _uid.clear();
  _user_name.clear();
  _providers.clear();
  _next_rename.clear();
  _name_request = Json::object();
  _google_email.clear();
  _role.clear();
  // Otherwise the next successful Play Games check would sign the player straight back in.
  // play_sign_in turns it on again.
  _play_auto = false;
  _push_again = false;
  // The new generation makes a sync answer still on its way return early, before it clears
  // _syncing, so the flag has to be cleared here.
  _syncing = false;
  ++_sync_gen;
  _write_file();
  save() = SaveData::fresh();
  SaveData::write(save());
  // The old name is passed along because _user_name is already empty.
  _notice(event, who);
}

void Account::_keep_unsynced() {
  if (io::write_user(UNSYNCED, jr::dump(save()))) {
    // The answer to a PUT is matched against this stamp to decide whether the file can go. It is
    // set only when the file was really written.
    _unsynced_updated = stamp(save(), "updated");
    log::info("account: signing out before the save was acknowledged; kept it as {}", UNSYNCED);
  } else {
    log::warn("account: could not keep the unsent save as {}", UNSYNCED);
  }
}

void Account::_signed_in(const std::string& token, const std::string& uid, const std::string& name,
                         const std::string& event) {
  // The session fields must be in place before the calls below: _write_file stores them, and _sync
  // and refresh_me send the token and compare it when the answer comes.
  _token = token;
  _uid = uid;
  _user_name = name;
  // A push queued under the previous session is dropped; _sync decides anew what to send.
  _push_again = false;
  _write_file();
  _sync(true);
  refresh_me();
  _notice(event);
}

void Account::_notice(const std::string& event, const std::string& who) {
  const bool star = event == "created" || event == "signed_in" || event == "google_added" ||
                    event == "renamed" || event == "request_sent";
  // Events can come from the page, so an unknown one is possible: it plays the plain cue and emits
  // no notice.
  _cue(star ? "star" : "ui_confirm");
  const std::string& name = _user_name;
  if (event == "created")
    notice.emit("ACCOUNT CREATED", "You're " + name);
  else if (event == "signed_in")
    notice.emit("WELCOME BACK", "Signed in as " + name);
  else if (event == "google_added")
    notice.emit("GOOGLE ADDED", "Sign in with it on any device");
  else if (event == "signed_out")
    notice.emit("SIGNED OUT", who.empty() ? std::string("See you soon") : "Progress kept in " + who);
  else if (event == "deleted")
    notice.emit("ACCOUNT DELETED", "Everything in it is gone");
  else if (event == "expired")
    notice.emit("SIGNED OUT", "Sign in again to keep syncing");
  else if (event == "failed")
    notice.emit("COULDN'T SIGN IN", "Check your connection and try again");
  else if (event == "renamed")
    notice.emit("NAME CHANGED", "You're " + name + " now");
  else if (event == "request_sent")
    notice.emit("REQUEST SENT", "A person will look at it");
}

// ---------------------------------------------------------------- cloud save

void Account::_sync(bool linking) {
  if (!signed_in()) return;
  // Each sync outdates the one before it, so only the latest answer may decide.
  const int gen = ++_sync_gen;
  const bool mine = jr::str(save(), "owner", "") == _uid;  // judged before anything changes
  const std::string sent = _token;
  // Until the decision, stores only queue a push: a guest's save must not
  // reach the account's cloud copy before the copies are compared.
  _syncing = true;
  _call("GET", sp::SAVE, nullptr, [this, gen, mine, linking, sent](int status, const Json& a) {
    // An outdated answer leaves _syncing untouched, because the flag now belongs to the newer sync
    // or was already cleared by sign_out.
    if (gen != _sync_gen || sent != _token) return;  // another account or sync since
    _syncing = false;
    if (status != 200) {
      // No decision: what was stored meanwhile goes out only if the local
      // copy was this account's already.
      if (!mine) _push_again = false;
      if (_push_again) {
        // Cleared before the call, because push() sets it again when a PUT is still in flight.
        _push_again = false;
        push();
      }
      return;
    }
    const Json& data = jr::get(a, "data");
    const std::int64_t cloud = stamp(a, "updated");
    const std::int64_t local = stamp(save(), "updated");
    if (!data.is_object()) {
      // The account has no cloud save yet, so the local one becomes its first, including a guest's
      // progress. The store below pushes by itself; a queued push left standing would send the
      // same save a second time.
      _push_again = false;
      save()["owner"] = _uid;
      SaveData::store(save());  // stamps, writes and pushes through the hook
      return;
    }
    // A new sign-in over a save that is not this account's takes the cloud copy whatever the
    // stamps say: local 900 against cloud 400 still loses. In the other cases only a newer cloud
    // copy replaces the local one.
    if ((linking && !mine) || cloud > local) {
      _push_again = false;
      // The copy being replaced is kept once, so no progress vanishes unseen.
      if (!io::write_user(REPLACED, jr::dump(save()))) log::warn("account: could not keep the replaced save");
      // Starting from a fresh save gives keys the cloud copy lacks their default values. The owner
      // is set after the copying, so a value in the cloud data cannot override it.
      Json record = SaveData::fresh();
      for (auto& [k, v] : data.items()) record[k] = v;
      record["owner"] = _uid;
      SaveData::tidy(record);
      save() = std::move(record);
      // Written directly instead of through store(), which would stamp the save anew and push back
      // what was just received.
      SaveData::write(save());
      _acked_updated = stamp(save(), "updated");
      log::info("account: the cloud save replaced the local one (kept as {})", REPLACED);
      return;
    }
    if (local > cloud) {
      _push_again = false;
      push();
      return;
    }
    // Equal stamps mean that the service already holds this save, so sign_out will not send it
    // again.
    _acked_updated = local;
    if (_push_again) {
      _push_again = false;
      push();
    }
  });
}

void Account::push() {
  if (!signed_in()) return;
  // Stores made during a request collapse into one later push. With 100 in flight and stores at
  // 101, 102 and 103, a single further PUT carries 103, since the save is read when it is sent.
  if (_syncing || _pushing) {
    _push_again = true;
    _push_again_token = _token;
    return;
  }
  _put_save(_token);
}

void Account::_put_save(const std::string& token) {
  // Settled now, because by the time the answer comes the token held may be another one.
  const bool current = token == _token;
  if (current) {
    _pushing = true;
    save()["owner"] = _uid;
  }
  Json body = Json::object();
  // Remembered for the answer: the save may be stored again while the request is out, and only the
  // stamp that was sent is acknowledged.
  const std::int64_t updated = stamp(save(), "updated");
  body["updated"] = updated;
  body["data"] = save();
  _send("PUT", sp::SAVE, &body, token, [this, current, updated, token](int status, const Json&) {
    const bool acked = status >= 200 && status < 300;
    // The token check keeps a late answer for one account from marking the next account's save as
    // acknowledged.
    if (acked && token == _token) _acked_updated = updated;
    // No token check here: this answer usually comes after the sign-out that wrote the file, and
    // the matching stamp is enough.
    if (acked && _unsynced_updated == updated) {
      std::error_code ec;
      std::filesystem::remove(io::user_dir() / std::string(UNSYNCED), ec);
      _unsynced_updated = -1;
    }
    if (!current) return;
    // Cleared on failure as well, or no later push would ever go out. A failed PUT is not repeated
    // by itself; the next store or sync sends the save.
    _pushing = false;
    if (_push_again) {
      _push_again = false;
      // Only for the account it was queued for (a sign-out or switch drops it).
      if (_push_again_token == _token) push();
    }
  });
}

// The argument is not needed, because _put_save reads the whole save itself.
void Account::_on_store(const Json&) { push(); }

// ---------------------------------------------------------------- sign-in roads

void Account::open_sheet() {
  // The order matters: a signed-in web player gets the game's panel, while a web guest gets the
  // page's sheet if there is one. The panel also serves where Play Games or the account_panel
  // feature is present.
  if (_feature("web") && signed_in()) {
    panel_requested.emit();
    return;
  }
  if (_open_page_sheet()) return;
  if (_play || _feature("account_panel")) {
    panel_requested.emit();
    return;
  }
  unavailable.emit();
}

// The outcome comes back through on_page_answer as a "google_added" event. Without a page sheet
// the call does nothing.
void Account::add_google() { _open_page_sheet(); }

bool Account::_open_page_sheet() {
  if (!_feature("web") || !_page().has_account_sheet()) return false;
  // A new id for each opening, so an answer from an earlier sheet no longer matches. Ids start
  // above 0, which stands for no sheet opened yet.
  _js_done = ++_next_callback;
  Json state = Json::object();
  state["signed_in"] = signed_in();
  state["name"] = _user_name;
  state["token"] = _token;
  _page().open_account_sheet(_js_done, jr::dump(state));
  return true;
}

void Account::on_page_answer(int callback_id, std::string_view text) {
  // Only the callback of the latest opening is alive.
  if (callback_id != _js_done || _js_done == 0) return;
  if (text.size() > MAX_PAGE_ANSWER) {
    log::warn("account: the page's answer is too long; ignored");
    return;
  }
  Json a;
  if (text.empty() || text.front() != '{' || !jr::parse_object(text, a)) return;
  const std::string event = short_text(a, "event", 32);
  // Sign-out is looked at first, so an answer that carries both this and a token signs out. The id
  // stays valid afterwards, and one opening can deliver several answers.
  if (jr::boolean(a, "sign_out", false)) {
    sign_out(event.empty() ? "signed_out" : event);
    return;
  }
  if (a.contains("token")) {
    const std::string token = jr::str(a, "token", "");
    const std::string uid = jr::str(a, "uid", "");
    // An unusable token or id discards the whole answer, its event included, and the current
    // session goes on.
    if (!account_text::printable(token, MAX_TOKEN) || !account_text::printable(uid, MAX_UID)) {
      log::warn("account: the page handed over a sign-in that is not usable; ignored");
      return;
    }
    _signed_in(token, uid, short_text(a, "name", MAX_NAME), event.empty() ? "signed_in" : event);
    return;
  }
  if (!event.empty()) {
    _notice(event);
    // The event itself carries no provider list, so the profile is fetched to bring it up to date.
    if (event == "google_added") refresh_me();
  }
}

void Account::_setup_play() {
  PlayGamesPlugin* plugin = _services.play;
  if (!plugin || plugin->init() != 0) {
    log::info("account: Play Games is not available");
    return;
  }
  _play = plugin->make_client();
  if (!_play) return;
  std::weak_ptr<int> alive = _alive;
  _play->authenticated.connect([this, alive](bool ok) {
    if (alive.lock()) _on_authenticated(ok);
  });
  _play->server_side_access.connect([this, alive](const std::string& code) {
    if (alive.lock()) _on_code(code);
  });
  if (_services.zint) {
    _zint = _services.zint;
    _zint->server_code.connect([this, alive](const std::string& code, const std::string&) {
      if (alive.lock()) _on_code(code);
    });
    _zint->server_code_failed.connect([this, alive](const std::string&) {
      if (alive.lock()) _on_code_failed();
    });
  }
  // Asked last, so that the signals are already connected when the result arrives in
  // _on_authenticated.
  _play->is_authenticated();
}

void Account::play_sign_in() {
  if (!_play) {
    unavailable.emit();
    return;
  }
  // Marks that the player is waiting for a result. Failures on this road are announced only while
  // it is set; automatic attempts fail silently.
  _play_tapped = true;
  _play_auto = true;
  _write_file();
  _play->sign_in();
}

void Account::_on_authenticated(bool ok) {
  if (ok && !signed_in()) {
    // After a sign-out _play_auto is off, so a successful check alone does nothing until the
    // player taps.
    if (_play_auto || _play_tapped) _request_code(false);
  } else if (ok && signed_in() && !_google_link_tried) {
    _link_check();
  } else if (!ok && _play_tapped) {
    _play_tapped = false;
    _notice("failed");
  }
}

void Account::_link_check() {
  _call("GET", sp::ME, nullptr, [this](int status, const Json& me) {
    if (status != 200) return;
    const std::vector<std::string> p = text_list(jr::get(me, "providers"));
    // Linking is tried only for an account that has Play Games but not Google.
    if (holds(p, "google") || !holds(p, "playgames")) return;
    // Saved before the code is requested, so the attempt is made once whatever comes of it. A
    // failed profile request returns earlier and leaves the flag unset for the next check.
    _google_link_tried = true;
    _write_file();
    _request_code(true);
  });
}

void Account::_request_code(bool link) {
  // The code arrives later without saying what it was asked for, so the purpose is kept here until
  // _on_code reads it.
  _code_link = link;
  if (_zint)
    _zint->requestServerCode(_config.client_id);
  else if (_play)
    _play->request_server_side_access(_config.client_id, false);
}

void Account::_on_code_failed() {
  // A failed link attempt is dropped quietly. A sign-in goes on to the Play Games client's own
  // request, whose code reaches the same _on_code.
  if (_code_link) return;
  if (_play) _play->request_server_side_access(_config.client_id, false);
}

void Account::_on_code(const std::string& code) {
  const bool tapped = _play_tapped, link = _code_link;
  // Both flags are reset before anything can return, so they do not leak into the next attempt;
  // the answer below works with the copies.
  _play_tapped = false;
  _code_link = false;
  // A code that arrives when someone is already signed in is of use only for linking.
  if (code.empty() || (signed_in() && !link)) {
    if (code.empty() && tapped) _notice("failed");
    return;
  }
  Json body = Json::object();
  body["server_auth_code"] = code;
  if (link) body["link"] = true;
  _call("POST", sp::AUTH_PLAYGAMES, &body, [this, tapped, link](int status, const Json& a) {
    const std::string token = jr::str(a, "token", "");
    if (status == 200 && !token.empty()) {
      // Linking keeps the current session: the token in this answer only shows that it worked and
      // is not taken over.
      if (link) {
        if (holds(text_list(jr::get(a, "providers")), "google")) _notice("google_added");
        return;
      }
      const std::string uid = jr::str(a, "uid", "");
      if (account_text::printable(token, MAX_TOKEN) && account_text::printable(uid, MAX_UID)) {
        // Set before _signed_in, which writes the provider list to the file along with the rest.
        _providers = text_list(jr::get(a, "providers"));
        _signed_in(token, uid, short_text(a, "name", MAX_NAME),
                   jr::boolean(a, "created", false) ? "created" : "signed_in");
        return;
      }
      log::warn("account: the sign-in answer is not usable");
    }
    // Reached by a failed request, a missing token and an unusable answer alike.
    if (tapped) _notice("failed");
  });
}

}  // namespace zint

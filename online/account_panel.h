#pragma once
// The in-game account panel: a modal control over the whole screen with five
// views (guest, user, delete confirmation, and the two name views: a cat name
// from the packaged parts, or a name of one's own asked for). What the player
// chooses leaves as signals; the screen director calls the account client
// and answers through rename_done, request_done, failed and delete_failed.
// Texts that come from the service are cleaned and capped before drawing.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_read.h"
#include "engine/core/rng.h"
#include "engine/scene/signal.h"
#include "engine/ui/control.h"
#include "engine/ui/tap_targets.h"
#include "engine/ui/text_field.h"
#include "online/account.h"
#include "online/panel_kit.h"

namespace zint {

// The packaged name parts (data/name_parts.json); a missing or broken file
// leaves every list empty.
struct NameParts {
  static constexpr std::string_view FILE = "data/name_parts.json";
  std::vector<std::string> adjectives, nouns;
  std::vector<int> numbers;
  static NameParts load();
  static NameParts parse(std::string_view text);
};

// Days left of the rename cool-down: the first 19 characters of `next`
// read strictly as YYYY-MM-DDTHH:MM:SS (UTC, no locale), ceil of the seconds
// left over a day when ahead of `now_s`, else 0; a malformed time gives 0.
int days_left(std::string_view next, std::int64_t now_s);
// The same time as Unix seconds, or false when malformed.
bool parse_utc(std::string_view text, std::int64_t* out);

class AccountPanel : public Control {
 public:
  static constexpr int PW = 208, PAD = 14, BAR_H = 64;
  static constexpr double RISE = 0.3, VEIL_IN = 0.15, FADE = 0.18, HIDE = 0.2, VEIL = 0.72;
  static constexpr std::size_t MAX_NAME = 16;

  AccountPanel();
  ~AccountPanel() override;

  panel::Fonts fonts;
  bool web = false;              // the build has the feature "web"
  std::string contact;           // "Questions? " follows it
  std::string service_host;      // for the non-web user view's paragraph
  std::string rules_url;         // the rules page (a setting)
  std::function<void(std::string_view)> cue;  // default Sound::play
  std::function<std::int64_t()> now_s;       // default the wall clock

  Signal<> sign_in_pressed, sign_out_pressed, add_google_pressed, delete_confirmed;
  Signal<std::string, std::string, int> rename_requested;
  Signal<std::string> request_requested;

  // ---- operations
  void open(const AccountState& state);
  void update(const AccountState& state);
  void close();
  void rename_done(const std::string& name, const std::string& next);
  void request_done(const Json& request);
  void failed(const std::string& message);
  void delete_failed(const std::string& message);

  // ---- reads (tests, the director)
  const std::string& view() const { return _view; }
  bool busy() const { return _busy; }
  const std::string& error() const { return _error; }
  bool closing() const { return _closing >= 0; }
  const std::string& user_name() const { return _name; }
  std::string built_name() const;
  int days() const;
  const std::array<int, 3>& pick() const { return _pick; }
  bool agreed() const { return _agreed; }
  TextField& name_field() { return _field; }
  TextField& number_field() { return _num_field; }
  const TapTargets& taps() const { return _taps; }
  Rect panel_rect() const { return _panel; }
  void set_parts(NameParts parts) { _parts = std::move(parts); }
  // What a tap on target `id` does.
  void tap(const std::string& id);

  void enter_tree() override;
  void process(double dt) override;
  bool input(const InputEvent& e) override;

 protected:
  void paint(Canvas& c, double alpha) override;
  bool gui_input(const InputEvent& e, Vec2 local) override;
  void gui_motion(Vec2 local, bool inside) override;

 private:
  void enter(const std::string& view);
  void copy(const AccountState& s, bool with_name);
  double lay(panel::Painter* p, double top);
  double lay_guest(panel::Painter* p, double y);
  double lay_user(panel::Painter* p, double y);
  double lay_confirm(panel::Painter* p, double y);
  double lay_rename(panel::Painter* p, double y);
  double lay_request(panel::Painter* p, double y);
  double lines(panel::Painter* p, std::string_view text, double y, Color col, bool centre = false);
  void match_pick();
  void shuffle();
  void start_number();
  void end_number();
  void number_typed(const std::string& text);
  void name_typed(const std::string& text);
  void save();
  void send();
  void back();
  void play(std::string_view c) const;
  bool linked_google() const;

  std::string _view = "guest";
  std::string _name;
  std::vector<std::string> _providers;
  std::string _next_rename;
  Json _name_request = Json::object();
  std::string _google_email;
  bool _busy = false;
  std::string _error;
  double _t = 0, _view_at = 0, _closing = -1;
  TapTargets _taps;
  Rect _panel;

  NameParts _parts;
  std::array<int, 3> _pick{0, 0, 0};
  int _num_before = 0;
  bool _typing_number = false, _agreed = false;
  TextField _field, _num_field;
  Rng _rng;
};

}  // namespace zint

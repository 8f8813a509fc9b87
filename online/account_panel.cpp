/*
 * Shows the account panel: it draws the view named by _view, turns taps and keys into edits or
 * signals, and leaves the account work to whoever listens. A listener answers through rename_done,
 * request_done or failed, and _busy holds back further requests until then. Each paint runs the
 * same layout code twice, first with a null painter to measure the height, then for real, which
 * also registers the tap targets that the next pointer event is tested against. All timing hangs
 * on _t, which process advances: _view_at marks when a view began and _closing when the fade-out
 * began, with -1 meaning not closing. The name parts and UTC date helpers the rename view relies
 * on are here too.
 */
#include "online/account_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/utf8.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "engine/os/open_url.h"
#include "engine/ui/tween.h"
#include "game/sound.h"
#include "kit/draw.h"
#include "menus/menu_kit.h"
#include "online/account_text.h"

namespace zint {
namespace {

using namespace menu;

// Caps handed to panel::shown for text that arrives with the account state or an answer, so a long
// name, error or address can't flood the layout.
constexpr std::size_t SHOWN_NAME = 24, SHOWN_ERROR = 120, SHOWN_EMAIL = 80;

// Pixel rows for Painter::glyph, top row first. An initializer_list doesn't own its strings, but
// the arrays behind these live as long as the namespace-scope objects, so passing copies around,
// as the chip lambda does, is fine.
const std::initializer_list<std::string_view> CAT = {"#...#", "##.##", "#####", "#.#.#", "#####", ".###."};
const std::initializer_list<std::string_view> PLAY = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
const std::initializer_list<std::string_view> TICK = {"....#", "...#.", "#.#..", ".#..."};
const std::initializer_list<std::string_view> PENCIL = {"...##", "..###", ".###.", "###..", "##...", "#...."};
const std::initializer_list<std::string_view> G = {".###.", "#....", "#.##.", "#..#.", ".###."};
const std::initializer_list<std::string_view> DIE = {"#####", "#.#.#", "#####", "#.#.#", "#####"};
const std::initializer_list<std::string_view> LEFT = {"..#", ".##", "###", ".##", "..#"};
const std::initializer_list<std::string_view> RIGHT = {"#..", "##.", "###", "##.", "#.."};

// ASCII is tested by range and not with isalnum, so the result doesn't depend on the locale and
// any accented letter is refused.
bool name_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Size is in bytes, which equals characters here because a multi-byte UTF-8 sequence consists of
// bytes from 0x80 up and name_char refuses those.
bool name_ok(std::string_view s) {
  return s.size() >= 3 && s.size() <= 16 &&
         std::all_of(s.begin(), s.end(), [](char c) { return name_char(static_cast<unsigned char>(c)); });
}

// Days from 1970-01-01 to a Gregorian date, negative before it. The caller must pass a real month
// and day. Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
// 146097 + 135080 - 719468 = 0.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end, where it shifts no other month.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is moved down by 399 first to get the
  // floor; yoe then stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0. The 153/5 factor reproduces the 31 and 30 day month
  // lengths: 1 March gives (0 + 2) / 5 + 0 = 0 and 1 April gives 155 / 5 + 0 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

// ---------------------------------------------------------------- name parts

NameParts NameParts::parse(std::string_view text) {
  // Bad input costs only what is bad: text that isn't an object gives empty lists, and a single
  // entry of the wrong type or range is skipped while its neighbours stay.
  NameParts p;
  Json j;
  if (!jr::parse_object(text, j)) {
    log::warn("{} is not a JSON object; no name parts", FILE);
    return p;
  }
  auto texts = [&](const char* key, std::vector<std::string>& out) {
    for (const Json& v : jr::array(j, key))
      if (v.is_string() && account_text::printable(v.get_ref<const std::string&>(), 16)) out.push_back(v.get<std::string>());
  };
  texts("adjectives", p.adjectives);
  texts("nouns", p.nouns);
  // The ceiling of 99 matches number_typed, which keeps two digits; a larger number could be
  // reached with the arrows but not typed.
  for (const Json& v : jr::array(j, "numbers"))
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 99) p.numbers.push_back(v.get<int>());
  return p;
}

// A missing file isn't fatal. With empty lists built_name returns the current name, and saving
// then just goes back to the user view.
NameParts NameParts::load() {
  const io::ReadResult r = io::read_package(FILE);
  if (!r.ok()) {
    log::warn("{} is missing; no name parts", FILE);
    return {};
  }
  return parse(r.bytes);
}

// Reads the first 19 characters as UTC seconds since 1970 and ignores what follows, so a fraction
// or a zone suffix has no effect on the result. On false, out is left untouched; out may be null
// when only the check is wanted.
bool parse_utc(std::string_view text, std::int64_t* out) {
  if (text.size() < 19) return false;
  const std::string_view s = text.substr(0, 19);
  // YYYY-MM-DDTHH:MM:SS, digits where digits go, nothing read by locale.
  static constexpr std::string_view SHAPE = "dddd-dd-ddTdd:dd:dd";
  // Checking the shape first lets num subtract '0' without tests of its own.
  for (std::size_t i = 0; i < SHAPE.size(); ++i) {
    if (SHAPE[i] == 'd' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != SHAPE[i]) return false;
  }
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
    return v;
  };
  const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), se = num(17, 2);
  // February is given 29 here; the leap test further down takes the 29th away again in ordinary
  // years.
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Second 60 is let through for leap seconds and comes out equal to second 0 of the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > DAYS[mo - 1] || h > 23 || mi > 59 || se > 60) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo == 2 && d == 29 && !leap) return false;
  if (out)
    *out = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + se;
  return true;
}

// Rounds up to whole days, so the wait reads 0 only once the moment has come: 1 second left gives
// 86400 / 86400 = 1, 86400 seconds still give 1, and 86401 give 2. Empty or unreadable text counts
// as no wait. The cap keeps a far-off date within int.
int days_left(std::string_view next, std::int64_t now_s) {
  std::int64_t at = 0;
  if (next.empty() || !parse_utc(next, &at)) return 0;
  const std::int64_t left = at - now_s;
  if (left <= 0) return 0;
  return static_cast<int>(std::min<std::int64_t>((left + 86399) / 86400, 100000));
}

// ---------------------------------------------------------------- panel

AccountPanel::AccountPanel() : Control("AccountPanel"), _rng(entropy()) {
  set_full_rect();
  set_visible(false);
  // Hidden fields: the panel draws their text and places them on its boxes.
  _field.mode = os::TextMode::Text;
  _field.max_length = 64;  // the filter keeps the first 16 allowed characters
  // The callbacks capture this, which holds because the fields are members and go away with the
  // panel.
  _field.on_changed = [this](const std::string& t) { name_typed(t); };
  _field.on_submit = [this] { send(); };
  _num_field.mode = os::TextMode::Numeric;
  // Longer than the two digits kept, so the cutting is left to number_typed, which can drop stray
  // characters before it counts.
  _num_field.max_length = 8;
  _num_field.on_changed = [this](const std::string& t) { number_typed(t); };
  _num_field.on_submit = [this] { end_number(); };
  // Losing focus ends the entry just as submitting does. The test keeps it quiet when enter, close
  // or end_number has cleared the flag already.
  _num_field.on_focus_lost = [this] {
    if (_typing_number) end_number();
  };
}

AccountPanel::~AccountPanel() = default;

void AccountPanel::enter_tree() {
  Control::enter_tree();
  // Parts that were filled in beforehand are kept; the packaged file is read only while all three
  // lists are empty.
  if (_parts.adjectives.empty() && _parts.nouns.empty() && _parts.numbers.empty()) _parts = NameParts::load();
}

void AccountPanel::play(std::string_view c) const {
  if (cue)
    cue(c);
  else
    Sound::play(c);
}

int AccountPanel::days() const {
  // now_s, when set, replaces the system clock and must return seconds since 1970, the same unit
  // parse_utc produces.
  return days_left(_next_rename, now_s ? now_s() : clock::unix_ms() / 1000);
}

bool AccountPanel::linked_google() const {
  return std::find(_providers.begin(), _providers.end(), "google") != _providers.end();
}

// Takes over the state for drawing. The request is forced to be a JSON object because lay_user
// looks up keys in it on each layout.
void AccountPanel::copy(const AccountState& s, bool with_name) {
  if (with_name) _name = panel::shown(s.name, SHOWN_NAME);
  _providers = s.providers;
  _next_rename = s.next_rename;
  _name_request = s.name_request.is_object() ? s.name_request : Json::object();
  _google_email = panel::shown(s.google_email, SHOWN_EMAIL);
}

// Also works on a panel that is still fading out: resetting _closing cancels the fade, and
// dropping the old taps state keeps a press begun earlier from counting in the new view.
void AccountPanel::open(const AccountState& state) {
  copy(state, true);
  set_visible(true);
  _closing = -1;
  _taps.reset();
  enter(state.signed_in ? "user" : "guest");
}

void AccountPanel::update(const AccountState& state) {
  // A refresh during renaming leaves the name being edited alone.
  copy(state, _view != "rename");
}

// Only starts the fade; process hides the panel once HIDE has passed. A second call returns early,
// otherwise it would restart the fade from full strength.
void AccountPanel::close() {
  if (!visible() || _closing >= 0) return;
  _closing = _t;
  _field.blur();
  _num_field.blur();
  _typing_number = false;
}

// The one place where the view changes. It restarts the entry animation through _view_at and
// clears the error and the busy flag, so neither leaks from one view into the next.
void AccountPanel::enter(const std::string& view) {
  _view = view;
  _view_at = _t;
  _error.clear();
  _busy = false;
  if (view == "rename") {
    // Sets the three pickers to the current name, so saving without a change sends nothing.
    match_pick();
    // Cleared before the blur: if the blur reports lost focus, end_number finds no entry open and
    // can't put _num_before over the number match_pick has just chosen.
    _typing_number = false;
    _num_field.blur();
    _field.blur();
  } else if (view == "request") {
    _agreed = false;
    _num_field.blur();
    _field.set_text("");
    _field.focus();
  } else {
    _field.blur();
    _num_field.blur();
    _typing_number = false;
  }
}

// The new name and date are stored even when the panel has been closed meanwhile; only the change
// of view depends on it being open. The last line frees _busy in the case where enter didn't run.
void AccountPanel::rename_done(const std::string& name, const std::string& next) {
  _name = panel::shown(name, SHOWN_NAME);
  _next_rename = next;
  if (visible() && _closing < 0) enter("user");
  _busy = false;
}

void AccountPanel::request_done(const Json& request) {
  _name_request = request.is_object() ? request : Json::object();
  if (visible() && _closing < 0) enter("user");
  _busy = false;
}

// Keeps the view and what was entered, so the player can correct it and try again.
void AccountPanel::failed(const std::string& message) {
  _busy = false;
  _error = panel::shown(message, SHOWN_ERROR);
}

void AccountPanel::delete_failed(const std::string& message) { failed(message); }

// ---- names

std::string AccountPanel::built_name() const {
  // One empty list is enough to fall back to the current name, since its _pick entry would index
  // past the end.
  if (_parts.adjectives.empty() || _parts.nouns.empty() || _parts.numbers.empty()) return _name;
  return _parts.adjectives[static_cast<std::size_t>(_pick[0])] + _parts.nouns[static_cast<std::size_t>(_pick[1])] +
         std::to_string(_parts.numbers[static_cast<std::size_t>(_pick[2])]);
}

// Finds the picks that spell _name. With adjectives {"Red"}, nouns {"Fox"} and numbers {3, 7},
// "RedFox7" leaves "Fox7", then "7" at index 1, giving {0, 0, 1}. A failed branch moves on to the
// next candidate, so a word that is the start of a longer one doesn't end the search. A name built
// from other parts gets a random pick.
void AccountPanel::match_pick() {
  for (std::size_t a = 0; a < _parts.adjectives.size(); ++a) {
    const std::string& adj = _parts.adjectives[a];
    if (_name.rfind(adj, 0) != 0) continue;
    const std::string rest = _name.substr(adj.size());
    for (std::size_t n = 0; n < _parts.nouns.size(); ++n) {
      const std::string& noun = _parts.nouns[n];
      if (rest.rfind(noun, 0) != 0) continue;
      const std::string digits = rest.substr(noun.size());
      // Both limits protect std::stoi, which throws on an empty string and on a value too large
      // for int.
      if (digits.empty() || digits.size() > 3 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      const auto it = std::find(_parts.numbers.begin(), _parts.numbers.end(), std::stoi(digits));
      if (it == _parts.numbers.end()) continue;
      _pick = {static_cast<int>(a), static_cast<int>(n), static_cast<int>(it - _parts.numbers.begin())};
      return;
    }
  }
  shuffle();
}

void AccountPanel::shuffle() {
  // An empty list gets index 0 instead of a modulo by zero. That 0 isn't a valid index, so readers
  // of _pick check for an empty list first.
  auto draw = [this](std::size_t n) { return n == 0 ? 0 : static_cast<int>(_rng.next_u64() % n); };
  _pick = {draw(_parts.adjectives.size()), draw(_parts.nouns.size()), draw(_parts.numbers.size())};
}

void AccountPanel::start_number() {
  // Remembered so that end_number can undo an entry that was left blank or isn't on the list.
  _num_before = _pick[2];
  _typing_number = true;
  _num_field.set_text("");
  _num_field.focus();
  _error.clear();
}

void AccountPanel::number_typed(const std::string& text) {
  // Digits only, at most two, counted by code point.
  std::string digits;
  for (char32_t c : utf8::decode(text))
    if (c >= '0' && c <= '9' && digits.size() < 2) digits.push_back(static_cast<char>(c));
  // The field is rewritten only when something was dropped, so filtered text passes through
  // unchanged if the change is reported again.
  if (digits != text) _num_field.set_text(digits);
  _error.clear();
  // Blank is not an error while typing; end_number restores the old number if it stays blank.
  if (digits.empty()) return;
  // The typed number must be on the list. If 4 is and 42 isn't, typing "42" first picks 4, then
  // sets the error with 4 still picked, and end_number goes back to _num_before. A leading zero is
  // harmless: "07" finds 7.
  const auto it = std::find(_parts.numbers.begin(), _parts.numbers.end(), std::stoi(digits));
  if (it == _parts.numbers.end())
    _error = "Pick another number";
  else
    _pick[2] = static_cast<int>(it - _parts.numbers.begin());
}

void AccountPanel::end_number() {
  if (!_typing_number) return;
  // Cleared before the blur below, so a focus-lost callback arriving from it returns at the guard
  // and doesn't run this twice.
  _typing_number = false;
  // The error text doubles as the marker for a refused number, so it must stay identical to the
  // one number_typed sets.
  if (_error == "Pick another number" || _num_field.text().empty()) {
    _pick[2] = _num_before;
    _error.clear();
  }
  _num_field.blur();
}

void AccountPanel::name_typed(const std::string& text) {
  std::string kept;
  for (char32_t c : utf8::decode(text))
    if (name_char(c) && kept.size() < MAX_NAME) kept.push_back(static_cast<char>(c));
  // Dropping characters can leave the caret past the end, and lay_request cuts the text at the
  // caret, so it is clamped to the new length.
  if (kept != text) _field.set_text(kept, std::min(_field.caret(), kept.size()));
  _error.clear();
}

void AccountPanel::save() {
  // Checks the wait itself, because the grey SAVE button is only a matter of colour and still
  // delivers its tap.
  if (_busy || _view != "rename" || days() > 0) return;
  // Settles a number still being typed, so a refused or blank entry is rolled back before the name
  // is compared and sent.
  end_number();
  // Also covers empty part lists: built_name then returns _name, so the indexing below is reached
  // only with all three lists filled.
  if (built_name() == _name) {
    enter("user");
    return;
  }
  // Set before the signal: a listener may answer from within emit, and setting it afterwards would
  // leave the panel busy with nothing pending.
  _busy = true;
  _error.clear();
  rename_requested.emit(_parts.adjectives[static_cast<std::size_t>(_pick[0])],
                        _parts.nouns[static_cast<std::size_t>(_pick[1])],
                        _parts.numbers[static_cast<std::size_t>(_pick[2])]);
}

void AccountPanel::send() {
  // The field's submit key calls this directly, past the busy check in tap, so the guard is needed
  // here as well.
  if (_busy || _view != "request") return;
  if (!_agreed) {
    _error = "Tick the box to agree to the rules";
    return;
  }
  // name_typed already filters the characters, so in practice this catches names that are too
  // short.
  if (!name_ok(_field.text())) {
    _error = "Use 3-16 letters, numbers or _";
    return;
  }
  _busy = true;
  _error.clear();
  _field.blur();
  request_requested.emit(_field.text());
}

// One step up for the Cancel key: request to rename, rename or confirm to user, and from guest or
// user out of the panel.
void AccountPanel::back() {
  if (_view == "request")
    enter("rename");
  else if (_view == "rename" || _view == "confirm")
    enter("user");
  else
    close();
}

// The ids are the strings the lay functions register, so renaming one means changing both places.
// While an answer is pending only the close button works.
void AccountPanel::tap(const std::string& id) {
  if (_busy && id != "close") return;
  if (id == "close") return close();
  if (id == "signin") {
    play("ui_confirm");
    sign_in_pressed.emit();
  } else if (id == "signout") {
    play("ui_tap");
    sign_out_pressed.emit();
  } else if (id == "addgoogle") {
    play("ui_tap");
    add_google_pressed.emit();
  } else if (id == "rename") {
    play("ui_tap");
    enter("rename");
  } else if (id == "delete") {
    play("ui_tap");
    enter("confirm");
  } else if (id == "keep") {
    play("ui_back");
    enter("user");
  } else if (id == "deleteyes") {
    play("ui_confirm");
    _busy = true;  // sent once: every other tap waits for the answer
    // The flag above is set first, so a listener that reports a failure at once can clear it
    // again.
    delete_confirmed.emit();
  } else if (id.size() == 5 && (id.rfind("prev", 0) == 0 || id.rfind("next", 0) == 0)) {
    play("ui_tap");
    // Ends typing before the step, so the arrow moves from the number that was accepted or
    // restored and isn't undone later.
    end_number();
    const int list = id[4] - '0';
    const std::size_t n = list == 0 ? _parts.adjectives.size() : list == 1 ? _parts.nouns.size() : _parts.numbers.size();
    if (list >= 0 && list <= 2 && n > 0) {
      const int step = id[0] == 'p' ? -1 : 1;
      // Wraps at both ends using unsigned arithmetic. With n = 5, stepping back from 0 turns -1
      // into the largest size_t, adding 5 overflows to 4, and 4 % 5 = 4; stepping on from 4 gives
      // 10 % 5 = 0.
      _pick[static_cast<std::size_t>(list)] =
          static_cast<int>((static_cast<std::size_t>(_pick[static_cast<std::size_t>(list)] + step) + n) % n);
    }
    _error.clear();
  } else if (id == "number") {
    play("ui_tap");
    start_number();
  } else if (id == "shuffle") {
    play("ui_tap");
    shuffle();
    _error.clear();
  } else if (id == "save") {
    save();
  } else if (id == "cancel") {
    play("ui_back");
    enter("user");
  } else if (id == "other") {
    play("ui_tap");
    enter("request");
  } else if (id == "field") {
    _field.focus();
  } else if (id == "agree") {
    play("ui_tap");
    _agreed = !_agreed;
    _error.clear();
  } else if (id == "rules") {
    // Only the rules address of the settings is ever opened.
    os::open_url(rules_url);
  } else if (id == "send") {
    send();
  } else if (id == "back") {
    play("ui_back");
    enter("rename");
  }
}

// ---- input

bool AccountPanel::input(const InputEvent& e) {
  if (!visible_in_tree()) return false;
  if (e.is_key()) {
    // Keys are still swallowed during the fade, so they don't reach what lies behind the panel.
    if (_closing >= 0) return true;
    if (e.type == EventType::KeyDown && ui_action(e) == UiAction::Cancel) {
      end_number();
      back();
      return true;
    }
    // One field receives the keys: the number while it is being typed, else the name.
    TextField& f = _typing_number ? _num_field : _field;
    f.key(e);
    return true;
  }
  return Control::input(e);
}

void AccountPanel::gui_motion(Vec2 local, bool) {
  // Feeds plain motion to the targets as a made-up mouse event so that hover colours follow the
  // pointer; the outcome isn't needed.
  if (_closing < 0) _taps.pointer(InputEvent::mouse(EventType::MouseMotion, local, MouseButton::None), _panel);
}

bool AccountPanel::gui_input(const InputEvent& e, Vec2 local) {
  // While visible every pointer event is the panel's; while closing none acts.
  if (_closing >= 0 || !TapTargets::is_pointer(e)) return true;
  InputEvent l = e;
  // Targets are registered in the panel's own coordinates while painting, so the event has to be
  // moved into them before the test.
  l.pos = local;
  const TapTargets::Outcome out = _taps.pointer(l, _panel);
  if (out.kind == TapTargets::Kind::Tap) tap(out.id);
  if (out.kind == TapTargets::Kind::Outside) close();
  return true;
}

void AccountPanel::process(double dt) {
  if (!visible()) return;
  // A negative or non-finite step counts as zero. Otherwise a NaN would stick in _t and the fade
  // comparison below would never come true.
  _t += std::isfinite(dt) && dt > 0 ? dt : 0;
  if (_closing >= 0 && _t - _closing >= HIDE) {
    set_visible(false);
    _closing = -1;
  }
}

// ---- drawing

double AccountPanel::lines(panel::Painter* p, std::string_view text, double y, Color col, bool centre) {
  // Draws wrapped text and returns the y below it, or only measures when p is null. Measuring
  // counts 11 per line, so three lines from y = 100 end at 133; paragraph has to advance by the
  // same amount or the panel height won't fit its content.
  if (!fonts.font) return y;
  const auto ls = panel::wrap(*fonts.font, text, PW - 2 * PAD, 9);
  if (!p) return y + 11.0 * static_cast<double>(ls.size());
  return p->paragraph(ls, _panel.x + PAD, y, col, centre, PW - 2 * PAD);
}

// As in the other lay functions, every change to y stays outside the p checks. An advance made
// only while drawing would be missing from the measured height.
double AccountPanel::lay_guest(panel::Painter* p, double y) {
  const double x0 = _panel.x + PAD, inner = PW - 2 * PAD;
  if (p) {
    const Rect badge{x0, y, inner, 34};
    kit::octo(p->c, badge, 3, STONE_DEEP.alpha(p->a));
    p->glyph(CAT, {x0 + 10, y + 14}, DIM);
    p->text("Guest", {x0 + 24, y + 7}, BONE, true);
    p->small("Saved on this device only", {x0 + 24, y + 20}, DIM);
  }
  y += 42;
  y = lines(p, "Sign in to keep your coins, skills and stars, play the same save on the web, and unlock every level.",
            y, BONE);
  y += 8;
  if (p) {
    p->button("signin", {x0, y, inner, 24}, "", panel::GREEN);
    const bool down = p->taps.pressed("signin");
    // The label is drawn by hand over a button with empty text, so it has to sink 2 pixels itself
    // while pressed.
    const double fy = y + (down ? 2 : 0);
    p->glyph(PLAY, {x0 + 14, fy + 7}, WHITE);
    p->centred("SIGN IN WITH PLAY GAMES", x0 + inner / 2 + 6, fy + 7, WHITE, true);
  }
  return y + 24;
}

double AccountPanel::lay_user(panel::Painter* p, double y) {
  const double x0 = _panel.x + PAD, inner = PW - 2 * PAD;
  const std::string status = jr::str(_name_request, "status", "");
  const std::string wanted = panel::shown(jr::str(_name_request, "name", ""), SHOWN_NAME);
  if (p) {
    const Rect badge{x0, y, inner, 34};
    kit::octo(p->c, badge, 3, PLUM.alpha(p->a));
    p->glyph(CAT, {x0 + 10, y + 14}, LILAC);
    if (fonts.font) p->text(panel::shorten(*fonts.font, _name, inner - 60, 9), {x0 + 24, y + 7}, WHITE, true);
    if (status == "waiting")
      p->small(wanted + ": request waiting", {x0 + 24, y + 20}, CANDLE);
    else if (status == "declined")
      p->small(wanted + " wasn't accepted", {x0 + 24, y + 20}, CORAL);
    else
      p->small("Your name on leaderboards", {x0 + 24, y + 20}, DIM);
    p->button("rename", {x0 + inner - 22, y + 8, 18, 18}, "", panel::STONE);
    p->glyph(PENCIL, {x0 + inner - 16, y + 13 + (p->taps.pressed("rename") ? 2 : 0)}, BONE);
  }
  y += 40;
  if (p) p->small("SIGNED IN WITH", {x0, y}, DIM);
  y += 9;
  if (p) {
    const double cw = (inner - 6) / 2;
    // Only a chip passed as a target registers an id; the others pass an empty one and serve as
    // plain status display.
    auto chip = [&](Rect r, std::string_view label, std::initializer_list<std::string_view> icon, bool linked, bool target,
                    const char* id) {
      if (target) p->taps.add(id, r);
      const bool over = target && p->taps.hover() == id;
      kit::octo(p->c, r, 2, (linked ? STONE_LIP : STONE_DEEP).alpha(p->a));
      p->glyph(icon, {r.x + 6, r.y + 4}, linked ? BONE : DIM);
      p->text(label, {r.x + 16, r.y + 3}, linked || over ? WHITE : DIM);
      if (linked) p->glyph(TICK, {r.x + r.w - 10, r.y + 5}, ECTO);
    };
    const bool play_linked = std::find(_providers.begin(), _providers.end(), "playgames") != _providers.end();
    chip({x0, y, cw, 14}, "Play Games", PLAY, play_linked, false, "");
    // Adding Google is offered only on the web and only while it isn't linked; elsewhere the chip
    // just shows the state and the paragraph below explains the way.
    if (web && !linked_google())
      chip({x0 + cw + 6, y, cw, 14}, "Add Google", G, false, true, "addgoogle");
    else
      chip({x0 + cw + 6, y, cw, 14}, "Google", G, linked_google(), false, "");
  }
  y += 20;
  // This row changes the height, so its condition depends on state alone and comes out the same in
  // both passes.
  if (linked_google() && !_google_email.empty()) {
    if (p && fonts.font) p->text(panel::shorten(*fonts.font, _google_email, inner, 9), {x0, y}, DIM);
    y += 13;
  }
  std::string para;
  if (web)
    para = linked_google() ? "Your coins, stars and skills are saved here. On Android, Play Games signs in to this save "
                             "when it uses the same Google account."
                           : "Your coins, stars and skills are saved here. Add Google to sign in to this save on any device.";
  else
    para = linked_google() ? "Your coins, stars and skills are saved here. To play on the web, use Continue with Google at " +
                                 service_host + "."
                           : "Your coins, stars and skills are saved here. To play this save on the web too, allow "
                             "Google when Play Games asks.";
  y = lines(p, para, y, BONE) + 6;
  if (p) p->button("signout", {x0, y, inner, 22}, "SIGN OUT", panel::STONE);
  y += 28;
  if (p && fonts.font) {
    const double w = fonts.font->line_width("Delete account", 9);
    const Rect r{std::floor(x0 + (inner - w) / 2), y, w, 11};
    // The target is larger than the text, 15 high instead of 11, to make the small link easier to
    // hit.
    p->taps.add("delete", {r.x - 4, r.y - 2, r.w + 8, r.h + 4});
    const Color col = p->taps.hover() == "delete" ? CORAL : DIM;
    p->text("Delete account", {r.x, r.y}, col);
    p->c.fill_rect({r.x, r.y + 9, r.w, 1}, col.alpha(p->a));
  }
  y += 16;
  if (p && fonts.small && !contact.empty())
    p->small(panel::shown("Questions? " + contact, 60),
             {std::floor(x0 + (inner - fonts.small->line_width("Questions? " + contact, 5)) / 2), y}, DIM);
  return y + 8;
}

double AccountPanel::lay_confirm(panel::Painter* p, double y) {
  const double x0 = _panel.x + PAD, inner = PW - 2 * PAD;
  y = lines(p, cformat("This deletes %s with its coins, stars and skills, on every device and on the web. It can't be undone.", _name),
            y, BONE) + 8;
  if (p) p->button("deleteyes", {x0, y, inner, 22}, _busy ? "DELETING..." : "DELETE FOREVER", panel::RED);
  y += 28;
  if (p) p->button("keep", {x0, y, inner, 22}, "KEEP MY ACCOUNT", panel::STONE);
  y += 22;
  // The error adds to the height, so the panel grows and is centred anew when a deletion fails.
  if (!_error.empty()) y = lines(p, _error, y + 6, BLOOD, true);
  return y;
}

double AccountPanel::lay_rename(panel::Painter* p, double y) {
  const double x0 = _panel.x + PAD, inner = PW - 2 * PAD;
  if (p) {
    kit::octo(p->c, {x0, y, inner, 20}, 2, MORTAR.alpha(p->a));
    if (fonts.font) p->centred(panel::shorten(*fonts.font, built_name(), inner - 8, 9), x0 + inner / 2, y + 6, GOLD_LIGHT, true);
  }
  y += 26;
  const char* labels[] = {"WORD", "CAT", "NUMBER"};
  for (int i = 0; i < 3; ++i) {
    if (p) {
      p->small(labels[i], {x0, y + 5}, DIM);
      const double ax = x0 + 40, bx = x0 + inner - 16;
      p->button(cformat("prev%d", i), {ax, y, 16, 16}, "", panel::STONE);
      p->glyph(LEFT, {ax + 6, y + 4 + (p->taps.pressed(cformat("prev%d", i)) ? 2 : 0)}, BONE);
      p->button(cformat("next%d", i), {bx, y, 16, 16}, "", panel::STONE);
      p->glyph(RIGHT, {bx + 6, y + 4 + (p->taps.pressed(cformat("next%d", i)) ? 2 : 0)}, BONE);
      const double cx = (ax + 16 + bx) / 2;
      std::string value;
      if (i == 0 && !_parts.adjectives.empty()) value = _parts.adjectives[static_cast<std::size_t>(_pick[0])];
      if (i == 1 && !_parts.nouns.empty()) value = _parts.nouns[static_cast<std::size_t>(_pick[1])];
      if (i == 2 && !_parts.numbers.empty()) value = std::to_string(_parts.numbers[static_cast<std::size_t>(_pick[2])]);
      if (i < 2) {
        p->centred(value, cx, y + 4, BONE);
      } else {
        const Rect box{cx - 16, y + 1, 32, 14};
        p->taps.add("number", box);
        const bool over = p->taps.hover() == "number";
        p->c.fill_rect(box, MORTAR.alpha(p->a));
        if (_typing_number || over)
          stroke_cut_rect(p->c, box, 1, 1, (_typing_number ? menu::GOLD : STONE_PALE).alpha(p->a));
        // While typing, the raw field text is shown, so a blank or refused entry stays visible
        // although _pick[2] holds another number.
        const std::string shown_value = _typing_number ? _num_field.text() : value;
        p->centred(shown_value, cx, y + 4, _typing_number ? WHITE : BONE);
        if (_typing_number) {
          // The field's area is given in global coordinates, hence the panel's own offset is added
          // to the local box.
          _num_field.set_area({box.x + global_rect().x, box.y + global_rect().y, box.w, box.h});
          // The number is centred on cx, so its right end lies half its width further on: with cx
          // = 100 and a width of 11 the caret goes to floor(105.5) + 1 = 106.
          if (TextField::caret_on(_t) && fonts.font)
            p->c.fill_rect({std::floor(cx + fonts.font->line_width(shown_value, 9) / 2.0) + 1, box.y + 3, 1, 8},
                           GOLD_LIGHT.alpha(p->a));
        }
      }
    }
    y += 20;
  }
  const int d = days();
  // One message at a time: an error hides the waiting time, and that hides the general hint.
  if (!_error.empty())
    y = lines(p, _error, y, BLOOD, true);
  else if (d > 0)
    y = lines(p, cformat("You can change it again in %d day%s", d, d == 1 ? "" : "s"), y, BLOOD, true);
  else
    y = lines(p, "You can change it once a week.", y, DIM, true);
  y += 6;
  if (p) {
    const double half = (inner - 6) / 2;
    p->button("shuffle", {x0, y, half, 22}, "", panel::STONE);
    const double sink = p->taps.pressed("shuffle") ? 2 : 0;
    p->glyph(DIE, {x0 + 12, y + 7 + sink}, BONE);
    p->centred("SHUFFLE", x0 + half / 2 + 6, y + 6 + sink, BONE, true);
    p->button("save", {x0 + half + 6, y, half, 22}, _busy ? "SAVING" : "SAVE",
              d == 0 && !_busy ? panel::GOLD : panel::GREY);
  }
  y += 28;
  if (p) p->button("cancel", {x0, y, inner, 22}, "CANCEL", panel::STONE);
  y += 26;
  if (p && fonts.small) {
    const double w = fonts.small->line_width("other name", 5);
    const Rect r{x0 + inner - w, y, w, 7};
    p->taps.add("other", {r.x - 4, r.y - 3, r.w + 8, r.h + 6});
    p->small("other name", {r.x, r.y}, p->taps.hover() == "other" ? WHITE : LILAC);
  }
  return y + 8;
}

double AccountPanel::lay_request(panel::Painter* p, double y) {
  const double x0 = _panel.x + PAD, inner = PW - 2 * PAD;
  y = lines(p, "Ask for a name of your own. A person reads every request: not every name is accepted, and it can take a few days.",
            y, BONE) + 6;
  if (p) {
    const Rect box{x0, y, inner, 20};
    p->taps.add("field", box);
    p->c.fill_rect(box, MORTAR.alpha(p->a));
    const bool focus = _field.focused();
    stroke_cut_rect(p->c, box, 1, 1, (focus ? menu::GOLD : STONE_EDGE).alpha(p->a));
    const std::string& t = _field.text();
    if (t.empty())
      p->text("Type a name", {box.x + 5, box.y + 6}, STONE_L);
    else
      p->text(t, {box.x + 5, box.y + 6}, WHITE, true);
    if (focus) {
      _field.set_area({box.x + global_rect().x, box.y + global_rect().y, box.w, box.h});
      if (TextField::caret_on(_t) && fonts.font) {
        const std::string before = t.substr(0, _field.caret());
        // Measured with the bold width because the name is drawn bold; the plain width would let
        // the caret drift from the letters.
        const double cx = box.x + 5 + (t.empty() ? 0 : menu::bold_width(*fonts.font, before, 9));
        p->c.fill_rect({cx, box.y + 4, 1, 12}, GOLD_LIGHT.alpha(p->a));
      }
    }
    // Bytes can stand for characters here since name_typed lets only ASCII into the field.
    const std::string count = cformat("%d/16", static_cast<int>(t.size()));
    if (fonts.small) p->small(count, {box.x + box.w - 4 - fonts.small->line_width(count, 5), box.y + 8}, DIM);
  }
  y += 24;
  y = _error.empty() ? lines(p, "3-16 letters, numbers or _", y, DIM) : lines(p, _error, y, BLOOD);
  y += 4;
  // The agreement: the box and its text are one target.
  const double text_x = x0 + 16;
  const auto agree_lines = fonts.font ? panel::wrap(*fonts.font, "My name is friendly: no swearing, hate, personal info or ads.",
                                                    inner - 16, 9)
                                      : std::vector<std::string>{};
  // At least 12, so the 10 pixel tick box fits beside a single line of 11; two lines give 22.
  const double agree_h = std::max(12.0, 11.0 * static_cast<double>(agree_lines.size()));
  if (p) {
    p->taps.add("agree", {x0, y - 2, inner, agree_h + 4});
    const Rect tick{x0, y + 1, 10, 10};
    p->c.fill_rect(tick, (_agreed ? ECTO_D : MORTAR).alpha(p->a));
    stroke_cut_rect(p->c, tick, 1, 1, (_agreed ? ECTO : STONE_PALE).alpha(p->a));
    if (_agreed) p->glyph(TICK, {tick.x + 3, tick.y + 3}, WHITE);
    p->paragraph(agree_lines, text_x, y, BONE);
  }
  y += agree_h + 4;
  if (p && fonts.font) {
    const double w = fonts.font->line_width("Read the rules", 9);
    const Rect r{text_x, y, w, 11};
    p->taps.add("rules", {r.x - 4, r.y - 2, r.w + 8, r.h + 4});
    const Color col = p->taps.hover() == "rules" ? WHITE : LILAC;
    p->text("Read the rules", {r.x, r.y}, col);
    p->c.fill_rect({r.x, r.y + 9, r.w, 1}, col.alpha(p->a));
  }
  y += 18;
  // Affects the colour only. A tap on the grey button still reaches send, which then tells the
  // player what is missing.
  const bool ready = _agreed && _field.text().size() >= 3 && !_busy;
  if (p) p->button("send", {x0, y, inner, 22}, _busy ? "SENDING..." : "SEND REQUEST", ready ? panel::GOLD : panel::GREY);
  y += 28;
  if (p) p->button("back", {x0, y, inner, 22}, "BACK", panel::STONE);
  return y + 22;
}

// Lays out title, close button and the current view, and returns the total height for the given
// top. The measuring pass must not let y depend on _panel, which still holds the previous frame's
// rectangle at that point.
double AccountPanel::lay(panel::Painter* p, double top) {
  double y = top + PAD + 1;
  static const std::pair<std::string_view, std::string_view> TITLES[] = {
      {"guest", "ACCOUNT"}, {"user", "ACCOUNT"}, {"confirm", "DELETE?"}, {"rename", "CAT NAME"}, {"request", "OTHER NAME"}};
  std::string_view title = "ACCOUNT";
  for (auto [v, t] : TITLES)
    if (v == _view) title = t;
  if (p) {
    p->title(title, _panel.x + PW / 2.0, y, _view == "confirm" ? BLOOD : menu::GOLD);
    p->close({_panel.x + PW - 25, _panel.y + 2, 23, 23});
  }
  y += 26;
  if (_view == "guest") y = lay_guest(p, y);
  else if (_view == "user") y = lay_user(p, y);
  else if (_view == "confirm") y = lay_confirm(p, y);
  else if (_view == "rename") y = lay_rename(p, y);
  else y = lay_request(p, y);
  return y + PAD + 1 - top;
}

void AccountPanel::paint(Canvas& c, double alpha) {
  panel::Painter p{c, fonts, _taps, alpha};
  const double since = _t - _view_at;
  if (_closing >= 0) {
    const double k = 1 - clamp01((_t - _closing) / FADE);
    // Leaving early keeps the old targets in place, which does no harm because gui_input ignores
    // pointers while closing.
    if (k <= 0) return;  // nothing once the fade has ended
    p.veil(size(), k);
    p.a = alpha * k;
  } else {
    // since counts from the last change of view, so the veil and the rise below run again on each
    // change, not just on opening.
    p.veil(size(), clamp01(since / VEIL_IN));
  }
  // Laid out once without drawing, so each view sizes the panel to itself.
  const double h = lay(nullptr, 0);
  // Vertical offset in pixels: a new view comes up from below into its place, and closing slides
  // it down again, 20 pixels at half the fade and 40 at its end.
  const double rise = _closing >= 0 ? 40 * clamp01((_t - _closing) / FADE)
                                    : 40 * (1 - ease::back_out(clamp01(since / RISE)));
  // Floored and rounded to whole pixels so that the pixel glyphs and thin lines stay sharp during
  // the movement.
  _panel = {std::floor((size().x - PW) / 2), std::floor((size().y - BAR_H - h) / 2) + std::round(rise),
            static_cast<double>(PW), h};
  // Emptied just before the drawing pass fills it again; otherwise targets of an earlier view or
  // position would still take taps.
  _taps.clear();
  p.frame(_panel);
  lay(&p, _panel.y);
}

}  // namespace zint

/*
 * Draws and drives an in-game panel in which an account with the role "dev" changes hero stats,
 * enemy numbers and the starting weapon's figures while the run is held. Each painted frame lays
 * the open panel out twice, once to measure it and once to draw it and register its tap targets by
 * id. gui_input() turns a pointer event into such an id, and tap() splits the id at its colons
 * into a verb and a key. Edits go out through game.tuning, and the cells read their values afresh
 * in each frame. open() and close() switch game.dev_hold together with _open.
 */
#include "online/dev_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "game/game.h"
#include "game/sound.h"
#include "menus/menu_kit.h"
#include "online/account.h"
#include "online/tuning.h"

namespace zint {
namespace {

using namespace menu;

// "level:damage:2" gives three parts and "close" gives one. Even an empty text gives one empty
// part, so callers may read index 0 unchecked.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t c = s.find(':', start);
    out.push_back(s.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) return out;
    start = c + 1;
  }
}

std::string spaced(std::string s) {
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

// Three decimals is also what display() prints. Rounding keeps binary error from piling up over
// many steps: 0.1 + 0.2 becomes 0.3 and not 0.30000000000000004.
double snap(double v) { return std::round(v * 1000.0) / 1000.0; }

// Text without a leading number gives the largest size_t, which fails the range test in current().
std::size_t entry_index(const std::string& s) {
  std::size_t i = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), i);
  return r.ec == std::errc() ? i : static_cast<std::size_t>(-1);
}

}  // namespace

DevPanel::DevPanel(Game& g) : Control("DevPanel"), game(g) {
  set_full_rect();
  _field.mode = os::TextMode::Decimal;
  _field.max_length = 12;
  // Each change of the text is applied at once through typed(); submitting only ends the typing.
  _field.on_changed = [this](const std::string& t) { typed(t); };
  _field.on_submit = [this] { end_typing(); };
  // Losing the focus must also forget the edited cell, or cell() would go on drawing it as being
  // typed in.
  _field.on_focus_lost = [this] { _edit.clear(); };
  // Closed, only the tab (and a little around it) takes the pointer.
  hit_test = [this](Vec2 local) {
    // Open, the whole control takes the pointer, so a tap beside the panel reaches gui_input(),
    // which closes on it.
    if (_open) return true;
    if (!allowed()) return false;
    const Rect t = tab_rect();
    return Rect{t.x - TAB_SLOP, t.y - TAB_SLOP, t.w + 2 * TAB_SLOP, t.h + 2 * TAB_SLOP}.contains(local);
  };
}

// A panel destroyed while open must not leave the hold behind in the game, which outlives it.
DevPanel::~DevPanel() {
  if (_open) game.dev_hold = false;
}

void DevPanel::exit_tree() {
  close();
  Control::exit_tree();
}

// Asked on opening, in process() and in paint(), so the panel goes away when the role is lost
// while it is open. No account counts as not allowed.
bool DevPanel::allowed() const { return game.account && game.account->role() == "dev"; }

void DevPanel::play(std::string_view c) const {
  if (cue)
    cue(c);
  else
    Sound::play(c);
}

// The floor keeps the tab on whole pixels: a height of 360 gives 151.2, so y is 151.
Rect DevPanel::tab_rect() const { return {0, std::floor(size().y * 0.42), TAB_W, TAB_H}; }

// The weapon view, current() and typed() all look the weapon up by this id, so stepping to another
// weapon also changes which one the cells edit.
std::string DevPanel::start_weapon() const { return jr::str(*game.hero, "starting_weapon_id", "bell"); }

// _busy is left as it is: a deploy begun before the last close may still be waiting for its
// answer.
void DevPanel::open() {
  if (_open || !allowed()) return;
  _open = true;
  _error.clear();
  _note.clear();
  _taps.reset();
  game.dev_hold = true;
  play("ui_confirm");
}

void DevPanel::close() {
  // Every way of closing comes here and lets the run go on.
  end_typing();
  // The hold is released only on a real change from open to closed, so a repeated close() leaves
  // dev_hold alone.
  if (!_open) return;
  _open = false;
  _taps.reset();
  game.dev_hold = false;
}

void DevPanel::process(double dt) {
  // A negative or non-finite dt counts as 0; a single NaN would stay in _t and upset the caret's
  // blinking from then on.
  _t += std::isfinite(dt) && dt > 0 ? dt : 0;
  if (_open && !allowed()) close();
}

std::string DevPanel::display(double v) {
  if (!std::isfinite(v)) return "0";
  const double r = std::round(v);
  // Near-whole values print without decimals. The tolerance also grows with the value, so 20000.1
  // prints as "20000" (0.1 is under 0.2). A rounded -0 is printed as 0.
  if (std::fabs(v - r) < 1e-5 || std::fabs(v - r) < 1e-5 * std::fabs(v))
    return cformat("%.0f", r == 0 ? 0.0 : r);
  // The end zeros go, then a bare point: 0.25 passes from "0.250" to "0.25", and 0.0004 from
  // "0.000" through "0." to "0".
  std::string s = cformat("%.3f", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Takes an optional minus, at least one digit, and a point only with digits after it, so ".5" and
// "1." are refused. On the way to "1.5" the half-typed "1." therefore leaves the value 1 in force.
// `out` may be null and stays untouched when the form is wrong.
bool DevPanel::decimal(std::string_view s, double* out) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t int_start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == int_start) return false;
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == frac) return false;
  }
  if (i != s.size() || s.size() > 24) return false;
  // Digits only: the conversion cannot meet a locale's comma or an exponent.
  double v = 0, scale = 1;
  // s[0] exists here, because the scan above has found at least one digit.
  bool neg = s[0] == '-', fraction = false;
  for (char ch : s) {
    if (ch == '-') continue;
    if (ch == '.') {
      fraction = true;
      continue;
    }
    if (fraction) {
      // Each place after the point weighs a tenth of the one before: "0.25" adds 2 x 0.1, then 5 x
      // 0.01.
      scale /= 10;
      v += (ch - '0') * scale;
    } else {
      v = v * 10 + (ch - '0');
    }
  }
  if (out) *out = neg ? -v : v;
  return std::isfinite(v);
}

// Reads the value a split id points at; a missing table, weapon, key or entry gives 0.
double DevPanel::current(const std::vector<std::string>& e) const {
  if (e.size() < 2) return 0;
  if (e[0] == "stat") return jr::num(jr::object(*game.hero, "base_stats"), e[1], 0.0);
  if (e[0] == "foe") return game.tuning ? jr::num(game.tuning->foe_table(), e[1], 0.0) : 0.0;
  const auto it = game.weapon_defs.find(start_weapon());
  if (it == game.weapon_defs.end()) return 0;
  if (e[0] == "tune") return jr::num(jr::object(*it->second, "tuning"), e[1], 0.0);
  if (e[0] == "level" && e.size() == 3) {
    // The index counts from 0: "level:damage:2" reads the third entry of the list "damage".
    const Json& list = jr::array(jr::object(*it->second, "levels"), e[1]);
    const std::size_t i = entry_index(e[2]);
    return i < list.size() ? jr::as_num(list[i], 0.0) : 0.0;
  }
  return 0;
}

void DevPanel::start_typing(const std::string& target) {
  // This has to come first, since it clears _edit; the new _edit must then be in place before
  // current() can fill the field.
  end_typing();
  _edit = split(target);
  if (_edit[0] == "stat" || _edit[0] == "foe" || _edit[0] == "tune") _edit.resize(2);
  _field.set_text(display(current(_edit)));
  _field.focus();
  _field.select_all();
  play("ui_tap");
}

void DevPanel::end_typing() {
  _edit.clear();
  _field.blur();
}

void DevPanel::typed(const std::string& text) {
  double typed_value = 0;
  // Text that is not yet a full number changes nothing, so the last accepted value stays while the
  // player types on.
  if (_edit.size() < 2 || !game.tuning || !decimal(text, &typed_value)) return;
  const double v = std::max(0.0, typed_value);
  Tuning& t = *game.tuning;
  if (_edit[0] == "stat") {
    // A stat below the lowest is ignored, whereas a foe's number is raised to its row's lowest.
    if (v >= Tuning::LOWEST_STAT) t.set_stat(_edit[1], v);
  } else if (_edit[0] == "foe") {
    double lowest = 0;
    for (const FoeRow& r : FOE_ROWS)
      if (r.key == _edit[1]) lowest = r.lowest;
    t.set_foe(_edit[1], std::max(v, lowest));
  } else if (_edit[0] == "tune") {
    t.set_tune(start_weapon(), _edit[1], v);
  } else if (_edit[0] == "level" && _edit.size() == 3) {
    t.set_level(start_weapon(), _edit[1], entry_index(_edit[2]), v);
  }
  // The note of an earlier deploy would otherwise hide the "not live yet" status.
  _note.clear();
}

void DevPanel::changed(bool) {
  _error.clear();
  _note.clear();
  play("ui_tap");
}

void DevPanel::deploy() {
  end_typing();
  if (!game.tuning || !game.tuning->edited()) return;
  // Set before the call, so an answer that arrives during the call itself can still clear it.
  _busy = true;
  _error.clear();
  play("ui_confirm");
  // The answer may come after the panel is gone. The callback therefore tests this weak copy
  // before it touches a member.
  const std::weak_ptr<int> alive = _alive;
  game.tuning->deploy([this, alive](std::string error) {
    if (alive.expired()) return;
    _busy = false;
    if (!error.empty()) {
      _error = panel::shown(error, 120);
      return;
    }
    _note = "Live for every player";
    play("star");
  });
}

void DevPanel::tap(const std::string& id) {
  // During a deploy only closing gets through, so no tap can change the numbers meanwhile.
  if (_busy && id != "close") return;
  if (id == "close") return close();
  if (!game.tuning) return;
  Tuning& t = *game.tuning;
  const auto parts = split(id);
  const std::string& verb = parts[0];
  const std::string key = parts.size() > 1 ? parts[1] : "";
  if (verb == "tab") {
    end_typing();
    _tab = key;
    play("ui_tap");
  } else if (verb == "minus" || verb == "plus") {
    // Typing ends before the step, or the cell would go on showing the field's text in place of
    // the new value.
    end_typing();
    for (const StatRow& r : STATS)
      if (r.key == key) {
        const double v = jr::num(jr::object(*game.hero, "base_stats"), key, 0.0);
        t.set_stat(key, std::max(Tuning::LOWEST_STAT, v + (verb == "plus" ? r.step : -r.step)));
      }
    changed();
  } else if (verb == "fminus" || verb == "fplus") {
    end_typing();
    for (const FoeRow& r : FOE_ROWS)
      if (r.key == key) {
        const double v = jr::num(t.foe_table(), key, 0.0);
        t.set_foe(key, snap(std::max(r.lowest, v + (verb == "fplus" ? r.step : -r.step))));
      }
    changed();
  } else if (verb == "stat" || verb == "foe" || verb == "tune" || verb == "level") {
    start_typing(id);
  } else if (verb == "prev" || verb == "next") {
    end_typing();
    std::vector<std::string> ids;
    for (const Json& w : jr::array(game.db ? game.db->get_table("weapons") : jr::empty_object(), "weapons"))
      if (w.is_object() && jr::get(w, "id").is_string()) ids.push_back(jr::str(w, "id", ""));
    if (!ids.empty()) {
      const auto it = std::find(ids.begin(), ids.end(), start_weapon());
      // A weapon that is not in the list counts as the first one.
      const std::ptrdiff_t at = it == ids.end() ? 0 : it - ids.begin();
      const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(ids.size());
      // Adding n before the second remainder keeps the index from going negative. With three
      // weapons, "prev" from the first gives (-1 % 3 + 3) % 3 = 2, the last.
      t.set_start_weapon(ids[static_cast<std::size_t>(((at + (verb == "next" ? 1 : -1)) % n + n) % n)]);
    }
    changed();
  } else if (verb == "undo") {
    end_typing();
    t.revert();
    play("ui_back");
    changed(true);
  } else if (verb == "deploy") {
    deploy();
  }
}

bool DevPanel::input(const InputEvent& e) {
  if (e.is_key() && _open) {
    // The cancel key closes (typing ends with it); other keys are the field's while typing.
    if (e.type == EventType::KeyDown && ui_action(e) == UiAction::Cancel) {
      close();
      return true;
    }
    // Keys count as handled while the panel is open, even when no cell is being typed in.
    _field.key(e);
    return true;
  }
  return Control::input(e);
}

void DevPanel::gui_motion(Vec2 local, bool) {
  if (_open) _taps.pointer(InputEvent::mouse(EventType::MouseMotion, local, MouseButton::None), _panel);
}

bool DevPanel::gui_input(const InputEvent& e, Vec2 local) {
  if (!TapTargets::is_pointer(e)) return false;
  InputEvent l = e;
  l.pos = local;
  if (!_open) {
    // The tab: a press and a release on it open the panel.
    if (e.is_press() && primary(e)) _tab_down = true;
    // A release opens the panel only after a press that also began on the tab, so a drag ending
    // there does nothing.
    if (e.is_release() && primary(e)) {
      if (_tab_down) open();
      _tab_down = false;
    }
    return true;
  }
  const TapTargets::Outcome out = _taps.pointer(l, _panel);
  if (out.kind == TapTargets::Kind::Tap) tap(out.id);
  // An outside tap does not close during a deploy; the close button and the cancel key still do.
  if (out.kind == TapTargets::Kind::Outside && !_busy) close();
  return true;
}

// Registers the box as a tap target under its id and draws it, so it may run only in the drawing
// pass.
void DevPanel::cell(panel::Painter& p, const std::string& id, Rect r, double value) {
  p.taps.add(id, r);
  // Joins _edit back into an id, which is how a cell finds out that it is the one being typed in.
  const std::string joined = [&] {
    std::string s;
    for (const std::string& e : _edit) s += (s.empty() ? "" : ":") + e;
    return s;
  }();
  const bool typing = !_edit.empty() && joined == id;
  const bool over = p.taps.hover() == id;
  p.c.fill_rect(r, MORTAR.alpha(p.a));
  stroke_cut_rect(p.c, r, 1, 1, (typing ? menu::GOLD : over ? STONE_PALE : STONE_EDGE).alpha(p.a));
  // The field's own text is shown while typing, so a half-typed "1." stays visible although the
  // value is still 1.
  const std::string s = typing ? _field.text() : display(value);
  if (!fonts.font) return;
  const double w = fonts.font->line_width(s, 9);
  const double x = std::floor(r.x + (r.w - w) / 2);
  p.text(s, {x, r.y + std::floor((r.h - 7) / 2)}, typing ? WHITE : BONE);
  if (typing) {
    // r is local to this control, while the field gets its area in global coordinates, hence the
    // added offset.
    _field.set_area(
        global_rect().pos() == Vec2{} ? r : Rect{r.x + global_rect().x, r.y + global_rect().y, r.w, r.h});
    if (TextField::caret_on(_t)) p.c.fill_rect({x + w + 1, r.y + 2, 1, r.h - 4}, GOLD_LIGHT.alpha(p.a));
  }
}

// Without a painter it only measures. Both passes must move y by the same amounts, so every
// advance stands outside the `if (p)` blocks. Returns the height from `top`, padding included.
double DevPanel::lay(panel::Painter* p, double top) {
  const double x0 = _panel.x + PAD, inner = PW - 2 * PAD;
  double y = top + PAD;
  if (p) {
    p->title("TUNING", _panel.x + PW / 2.0, y, menu::GOLD);
    p->close({_panel.x + PW - 25, _panel.y + 2, 23, 23});
  }
  y += 24;
  // The tab chips.
  const char* tabs[] = {"pip", "weapon", "enemies"};
  const char* names[] = {"PIP", "WEAPON", "ENEMIES"};
  const double chip_w = std::floor((inner - 8) / 3);
  for (int i = 0; i < 3; ++i)
    if (p)
      p->button(std::string("tab:") + tabs[i], {x0 + i * (chip_w + 4), y, chip_w, 16}, names[i],
                _tab == tabs[i] ? panel::GOLD : panel::STONE);
  y += 22;
  Tuning* t = game.tuning;
  // Boxes are placed from the right edge inwards: plus 16, gap 4, cell 56, gap 4, minus 16. That
  // is 96 in all, and the label has the rest of the row.
  auto stepper = [&](const std::string& minus, const std::string& plus, const std::string& cell_id,
                     std::string_view label, double value) {
    if (p) {
      p->text(label, {x0, y + 3}, BONE);
      const double right = x0 + inner;
      p->button(plus, {right - 16, y, 16, 16}, "+", panel::STONE);
      cell(*p, cell_id, {right - 16 - 4 - 56, y + 1, 56, 13}, value);
      p->button(minus, {right - 16 - 4 - 56 - 4 - 16, y, 16, 16}, "-", panel::STONE);
    }
    y += 19;
  };
  if (_tab == "pip") {
    for (const StatRow& r : STATS)
      stepper("minus:" + std::string(r.key), "plus:" + std::string(r.key), "stat:" + std::string(r.key),
              r.label, jr::num(jr::object(*game.hero, "base_stats"), r.key, 0.0));
    if (p) p->small("BEFORE SKILLS AND UPGRADES", {x0, y}, DIM);
    y += 10;
  } else if (_tab == "enemies") {
    for (const FoeRow& r : FOE_ROWS)
      stepper("fminus:" + std::string(r.key), "fplus:" + std::string(r.key), "foe:" + std::string(r.key),
              r.label, t ? jr::num(t->foe_table(), r.key, 0.0) : 0.0);
    if (p) p->small("CATACOMBS ROOM ENEMIES - NOT BOSSES", {x0, y}, DIM);
    y += 8;
    if (p) p->small("/ ROOM: ADDED EVERY ROOM - 0.06 IS +6%", {x0, y}, DIM);
    y += 10;
  } else {
    // Any _tab but the two above lands here. A weapon without a definition gives an empty row, so
    // its id stands in for the name and no cells follow.
    const std::string id = start_weapon();
    const auto it = game.weapon_defs.find(id);
    const Json& row = it == game.weapon_defs.end() ? jr::empty_object() : *it->second;
    if (p) {
      p->text("START", {x0, y + 4}, DIM);
      p->button("prev", {x0 + 40, y, 16, 16}, "<", panel::STONE);
      p->button("next", {x0 + inner - 16, y, 16, 16}, ">", panel::STONE);
      const std::string name = panel::shown(jr::str(row, "name", id), 20);
      p->centred(name, x0 + 40 + 16 + (inner - 40 - 32) / 2, y + 4, GOLD_LIGHT, true);
    }
    y += 21;
    const double cols_x = x0 + inner - 5 * 30;
    if (p)
      for (int i = 0; i < 5; ++i) p->small(cformat("LV%d", i + 1), {cols_x + i * 30 + 8, y}, DIM);
    y += 9;
    for (const auto& [key, list] : jr::object(row, "levels").items()) {
      if (p) {
        p->text(panel::shown(spaced(key), 14), {x0, y + 3}, BONE);
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
          // A longer list than five wraps its extra entries onto more rows.
          const double cx = cols_x + static_cast<double>(i % 5) * 30,
                       cy = y + static_cast<double>(i / 5) * 15;
          // The index in the id starts at 0, so the cell under LV1 ends in ":0".
          cell(*p, cformat("level:%s:%d", key, static_cast<int>(i)), {cx, cy, 28, 13},
               jr::as_num(list[i], 0.0));
        }
      }
      // Seven entries take two rows, 30 pixels; an empty list still keeps one row for its label.
      y += 15 * std::max<double>(1.0, std::ceil(list.size() / 5.0));
    }
    bool divider = false;
    for (const auto& [key, v] : jr::object(row, "tuning").items()) {
      // Entries that are not numbers get no row, and the divider waits for the first number, so a
      // weapon without any has no stray line.
      if (!v.is_number()) continue;
      if (!divider) {
        if (p) p->c.fill_rect({x0, y + 1, inner, 1}, STONE_EDGE.alpha(p->a));
        y += 4;
        divider = true;
      }
      if (p) {
        p->text(panel::shown(spaced(key), 18), {x0, y + 3}, BONE);
        cell(*p, "tune:" + key, {x0 + inner - 58, y, 58, 13}, v.get<double>());
      }
      y += 15;
    }
  }
  // The status line.
  if (p) {
    const bool edited = t && t->edited();
    const Json& live = t ? t->live() : jr::empty_object();
    const int version = t ? t->version() : 0;
    std::string status;
    Color col = DIM;
    // The first match wins: an error hides a note, and both hide the edited and live states.
    if (!_error.empty()) {
      status = _error, col = BLOOD;
    } else if (!_note.empty()) {
      status = _note, col = ECTO;
    } else if (edited) {
      status = "Changed here, not live yet", col = menu::GOLD;
    } else if (version > 0) {
      status = cformat("Live: v%d by %s", version, panel::shown(jr::str(live, "by", "?"), 24));
    } else {
      status = "Live: the game's own numbers";
    }
    if (fonts.font) p->paragraph(panel::wrap(*fonts.font, status, inner, 9), x0, y + 2, col, true, inner);
  }
  // Room for the status line, at least one row of 11: an error wrapped to three rows takes 2 + 33
  // + 4 = 39.
  y += 2 +
       11 * (fonts.font ? std::max<double>(
                              1.0, panel::wrap(*fonts.font, _error.empty() ? "x" : _error, inner, 9).size())
                        : 1) +
       4;
  if (p) {
    const bool live_buttons = t && t->edited() && !_busy;
    p->button("undo", {x0, y, 70, 22}, "UNDO", live_buttons ? panel::PURPLE : panel::GREY);
    p->button("deploy", {x0 + 76, y, inner - 76, 22}, _busy ? "DEPLOYING..." : "DEPLOY TO PROD",
              live_buttons ? panel::GOLD : panel::GREY);
  }
  y += 22;
  return y + PAD - top;
}

void DevPanel::paint(Canvas& c, double alpha) {
  if (!allowed()) return;
  panel::Painter p{c, fonts, _taps, alpha};
  if (!_open) {
    const Rect t = tab_rect();
    kit::octo(c, {t.x - 3, t.y, t.w + 3, t.h}, 2, STONE_DEEP.alpha(alpha));
    c.fill_rect({t.x, t.y + 1, t.w - 1, t.h - 2}, STONE_D.alpha(alpha));
    c.fill_rect({t.x + t.w - 1, t.y + 2, 1, t.h - 4}, menu::GOLD.alpha(alpha));
    // A wrench.
    p.glyph({".#.#.", ".###.", "..#..", "..#..", "..#..", ".###."}, {t.x + 4, t.y + 5}, GOLD_LIGHT);
    p.small("DEV", {t.x + 2, t.y + 17}, BONE);
    return;
  }
  // Measured first without drawing, so the panel is as tall as what it shows.
  const double h = lay(nullptr, 0);
  // Centred in the height above the bar, but at least 4 from the top, so a panel too tall for the
  // screen runs off below and keeps its title and close button in view.
  const double y = std::max(4.0, std::floor((size().y - BAR_H - h) / 2));
  // Has to be set before the drawing pass, which takes its positions from _panel; the pointer code
  // uses it too.
  _panel = {std::floor((size().x - PW) / 2), y, static_cast<double>(PW), h};
  // The drawing pass registers the targets anew, so those of the last frame, perhaps from another
  // tab, must go first.
  _taps.clear();
  p.veil(size(), 1.0);
  p.frame(_panel);
  lay(&p, _panel.y);
}

}  // namespace zint

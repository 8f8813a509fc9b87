/*
 * Turns paw coins into skill levels through a card draw, and paints the sign, skill tiles, deck,
 * button and the draw laid over them. setup() loads the rules and must come before play_enter() or
 * settle(), which reopen a hand kept in the save. press_draw() takes the coins and stores the
 * hand, pick() raises the level and stores again, and finish_draw() clears up once the closing
 * fade has run. process() advances the clocks and the painters work positions out from them. Cards
 * and tiles are indexes into _skills, so that list must not change while a draw is open.
 */
#include "menus/skills_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/gfx/canvas.h"
#include "engine/gfx/image.h"
#include "data/game_database.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/save_data.h"
#include "game/sound.h"
#include "menus/menu_bar.h"
#include "menus/menu_kit.h"

namespace zint {

using namespace menu;

namespace {

constexpr std::array<std::string_view, 5> ARROW_R = {"..#.", "...#", "####", "...#", "..#."};
constexpr std::array<std::string_view, 3> TWINKLE = {".#.", "###", ".#."};
constexpr std::array<std::string_view, 5> STAR5 = {"..#..", "..#..", "##.##", "..#..", "..#.."};
constexpr Color MINT{0x8f, 0xd1, 0x6f};
constexpr Color PALE_GREEN{0xc8, 0xf0, 0xa8};
constexpr Color MUTED_RED{0xb0, 0x5a, 0x55};

Rect grow(Rect r, double d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }

}  // namespace

SkillsScreen::SkillsScreen() : Control("SkillsScreen") {
  hit_test = [this](Vec2 p) { return on_tab && p.x >= 0 && p.y >= 0 && p.x < size().x && p.y < size().y; };
}

// ---------------------------------------------------------------- the rules

void SkillsScreen::setup() {
  if (!game) return;
  const Json& eco = game->db ? game->db->get_table("economy") : jr::empty_object();
  setup_from(*game->skills_cfg, jr::object(eco, "skill_draw"));
}

// Replaces every rule from two tables and leaves the values the other methods lean on: at least
// one cheer, a level cap and costs not below 0, and a card count from 1 to MAX_CARDS. Cached card
// faces are dropped because they carry the old names, icons and values.
void SkillsScreen::setup_from(const Json& cfg, const Json& sd) {
  _skills.clear();
  _faces.clear();
  _max_level = std::max(0, jr::integer(cfg, "max_level", 5));
  _cheers.clear();
  for (const Json& c : jr::array(cfg, "cheers"))
    if (c.is_string() && !c.get<std::string>().empty()) _cheers.push_back(c.get<std::string>());
  // press_draw() indexes this list and resume_pending() takes its front, so it must never be
  // empty.
  if (_cheers.empty()) _cheers = {"NICE PICK!"};
  for (const Json& row : jr::array(cfg, "skills")) {
    Skill s;
    s.id = jr::str(row, "id", "");
    s.stat = jr::str(row, "stat", "");
    if (s.id.empty() || s.stat.empty() || !row.is_object() || !row.contains("per_level")) {
      log::warn("skills: a row without id, stat or per_level is left out");
      continue;
    }
    s.name = jr::str(row, "name", s.id);
    s.per_level = jr::num(row, "per_level", 0);
    s.label = jr::str(row, "label", "+{v}");
    s.show = jr::num(row, "show", 1);
    s.decimals = jr::integer(row, "decimals", 0);
    s.tile_icon = jr::str(row, "tile_icon", "");
    s.icon = jr::str(row, "icon", s.tile_icon);
    _skills.push_back(std::move(s));
  }
  _first_cost = std::max(0, jr::integer(sd, "first_cost", 750));
  _cost_step = std::max(0, jr::integer(sd, "cost_step", 200));
  const int cards = jr::integer(sd, "cards", 5);
  _cards = std::clamp(cards, 1, MAX_CARDS);
  if (cards != _cards) log::warn("economy: skill_draw cards {} held to {}", cards, _cards);
  // No real size matches this, so the next frame, click or paint lays out again with one tile for
  // each loaded skill.
  _laid = {-1, -1};
}

// Each draw made so far adds one step: with 750 and 200, the fourth draw (draws = 3) costs 750 +
// 600 = 1350. The sum is made in long long and capped before it narrows, so a huge draw count
// cannot overflow int.
int SkillsScreen::price() const {
  const int draws = game ? std::max(0, jr::integer(game->save, "draws", 0)) : 0;
  const long long p = static_cast<long long>(_first_cost) + static_cast<long long>(_cost_step) * draws;
  return static_cast<int>(std::min<long long>(p, SaveData::MAX_PAW_COINS));
}

// Takes the table as an argument so the live save and the levels kept at the deal are read by one
// rule: missing or negative counts as 0.
int SkillsScreen::level_in(const Json& upgrades, std::string_view id) const {
  return std::max(0, jr::integer(upgrades, id, 0));
}

int SkillsScreen::level(std::string_view id) const {
  return game ? level_in(jr::object(game->save, "upgrades"), id) : 0;
}

std::vector<int> SkillsScreen::pool() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < _skills.size(); ++i)
    if (level(_skills[i].id) < _max_level) out.push_back(static_cast<int>(i));
  return out;
}

std::string SkillsScreen::value_text(const Skill& s, int levels) const {
  // show scales the stored number for display: per_level 0.05, show 100 and 3 levels give 15, and
  // the label "+{v}%" becomes "+15%". Any decimals above 0 print exactly one place, and a label
  // without {v} is returned unchanged.
  const double v = s.per_level * s.show * levels;
  const std::string num = s.decimals > 0 ? cformat("%.1f", v) : std::to_string(static_cast<long long>(std::round(v)));
  std::string out = s.label;
  const auto at = out.find("{v}");
  if (at != std::string::npos) out.replace(at, 3, num);
  return out;
}

std::string SkillsScreen::first_word(std::string_view text) {
  const auto sp = text.find(' ');
  return std::string(sp == std::string_view::npos ? text : text.substr(0, sp));
}

std::string SkillsScreen::rest_words(std::string_view text) {
  const auto sp = text.find(' ');
  return sp == std::string_view::npos ? std::string() : std::string(text.substr(sp));
}

std::string SkillsScreen::level_text(int before) { return cformat("LV %d\u2192%d", before, before + 1); }

double SkillsScreen::flash(std::string_view id) const {
  auto it = _flash.find(id);
  return it == _flash.end() ? 0 : it->second;
}

int SkillsScreen::shown_price() const {
  if (_open) return _price_from;  // the price just paid, while its draw is open
  if (_price_t < 0) return price();
  const double p = _price_t;
  // The paid price holds for 0.5 s after the draw closes, then rolls for 0.7 s in tens: from 750
  // to 950, at 0.85 s k is 0.5 and the number reads 850.
  if (p < 0.5) return _price_from;
  const double k = clamp01((p - 0.5) / 0.7);
  if (k >= 1) return _price_to;
  return _price_from + static_cast<int>(std::round((_price_to - _price_from) * k / 10)) * 10;
}

// ------------------------------------------------------------ the lifecycle

void SkillsScreen::play_enter() {
  _entry = 0;
  _open = false;
  // The open draw can be dropped: an unpicked hand is still in the save and is dealt again below,
  // and a picked one has already had its level stored.
  _d = Draw{};
  _pressed = false;
  resume_pending();
}

void SkillsScreen::settle() {
  // Ten seconds is past the sign's, deck's and button's cues, so they stand in place at once. A
  // draw still open goes on where it was.
  _entry = 10;
  if (!_open) resume_pending();
}

// Deals a paid but unpicked hand again from the save. Ids are matched against the loaded skills,
// so setup() has to run first; with none loaded every id would be unknown and the record erased.
void SkillsScreen::resume_pending() {
  if (!game || !game->save.is_object()) return;
  const Json& p = jr::object(game->save, PENDING);
  if (p.empty()) return;
  std::vector<int> cards;
  for (const Json& id : jr::array(p, "cards")) {
    if (!id.is_string()) continue;
    for (std::size_t i = 0; i < _skills.size(); ++i)
      if (_skills[i].id == id.get<std::string>()) cards.push_back(static_cast<int>(i));
  }
  if (cards.size() > static_cast<std::size_t>(MAX_CARDS)) cards.resize(MAX_CARDS);
  if (cards.empty()) {
    log::warn("save: a paid skill draw names no known skill; it is dropped");
    game->save.erase(std::string(PENDING));
    SaveData::store(game->save);
    return;
  }
  std::string cheer = jr::str(p, "cheer", _cheers.front());
  open_draw(std::move(cards), std::move(cheer), jr::object(p, "before"));
}

// The hand and the level table are taken by value, so the draw keeps its own copy while pick()
// changes the save. A before that is not an object becomes an empty one, and its levels read as 0.
void SkillsScreen::open_draw(std::vector<int> cards, std::string cheer, Json before) {
  _open = true;
  _d = Draw{};
  _d.cards = std::move(cards);
  _d.cheer = std::move(cheer);
  _d.before = before.is_object() ? std::move(before) : Json::object();
}

void SkillsScreen::press_draw() {
  // Refused while settled() is false or a draw is open, so one hand cannot be paid for over
  // another.
  if (!settled() || _open || !game) return;
  const std::vector<int> p = pool();
  if (p.empty()) {
    Sound::play("ui_back");
    _toast = "EVERY SKILL IS MAXED";
    _toast_life = TOAST_LIFE;
    return;
  }
  Json& save = game->save;
  const int coins = jr::integer(save, "paw_coins", 0);
  const int cost = price();
  if (coins < cost) {
    Sound::play("ui_back");
    _shake = 0.35;
    _toast = cformat("NEED %d MORE PAW COINS", cost - coins);
    _toast_life = TOAST_LIFE;
    return;
  }
  Sound::play("ui_confirm");
  Rng& r = looks_rng();
  std::vector<int> hand;
  // Drawn with replacement: each card is picked from the whole pool, so a hand can repeat a skill
  // and _cards may exceed the pool's size. The pool is not empty here, which keeps the upper bound
  // at 0 or more.
  for (int i = 0; i < _cards; ++i) hand.push_back(p[static_cast<std::size_t>(r.range_int(0, static_cast<int>(p.size()) - 1))]);
  const std::string cheer = _cheers[static_cast<std::size_t>(r.range_int(0, static_cast<int>(_cheers.size()) - 1))];
  save["paw_coins"] = coins - cost;
  save["draws"] = std::max(0, jr::integer(save, "draws", 0)) + 1;
  if (!save.contains("upgrades") || !save["upgrades"].is_object()) save["upgrades"] = Json::object();
  // The hand is kept with the payment, so a paid draw survives the program ending before the pick.
  Json pending = Json::object();
  pending["cards"] = Json::array();
  for (int i : hand) pending["cards"].push_back(_skills[static_cast<std::size_t>(i)].id);
  pending["cheer"] = cheer;
  // A snapshot of the levels at the deal; the cards go on showing them after pick() has raised the
  // live one.
  pending["before"] = save["upgrades"];
  pending["price"] = cost;
  save[std::string(PENDING)] = pending;
  // Coins, draw count and hand go out in a single store, so the saved payment and its hand belong
  // together.
  SaveData::store(save);
  _price_t = -1;
  _price_from = _price_to = cost;
  open_draw(std::move(hand), cheer, save["upgrades"]);
}

// slot indexes _d.cards and must be in range. The level is granted and saved here, at the tap; all
// that follows is show, so leaving the screen during it does not undo the level.
void SkillsScreen::pick(int slot) {
  const int skill = _d.cards[static_cast<std::size_t>(slot)];
  Sound::play("card_pick");
  _d.picked = slot;
  _d.pick_t = _d.t;
  if (!game) return;
  // The save is read afresh: the account may have replaced it since the deal.
  Json& save = game->save;
  if (!save.contains("upgrades") || !save["upgrades"].is_object()) save["upgrades"] = Json::object();
  const std::string& id = _skills[static_cast<std::size_t>(skill)].id;
  const int now = level_in(save["upgrades"], id);
  // Counts from the live level, not the one printed on the card; with a cap of 5, a skill already
  // at 5 stays at 5.
  save["upgrades"][id] = std::min(now + 1, _max_level);
  // Removed in the same store that raises the level, so a saved hand cannot be picked a second
  // time.
  save.erase(std::string(PENDING));
  SaveData::store(save);
}

void SkillsScreen::finish_draw() {
  if (_d.picked >= 0) {
    const int skill = _d.cards[static_cast<std::size_t>(_d.picked)];
    const std::string& id = _skills[static_cast<std::size_t>(skill)].id;
    _flash[id] = 1.2;
    const Rect tr = tile_rect(skill);
    const int lv = std::clamp(level(id), 1, std::max(1, _max_level));
    // Aimed at the centre of the newest pip as paint_tile() places it: at level 3 that is 30 + 2 *
    // 6 + 2 = 44 px into the tile and 8 px above its foot.
    burst({tr.x + 30 + (lv - 1) * 6.0 + 2, tr.y + tr.h - 8}, 14, 40);
  }
  // Starts the price roll from the cost paid, still in _price_from, to the cost of the next draw.
  _price_t = 0;
  _price_to = price();
  _open = false;
  _d = Draw{};
}

void SkillsScreen::burst(Vec2 at, int n, double speed) {
  Rng& r = looks_rng();
  for (int i = 0; i < n; ++i) {
    const double ang = r.range(0, 2 * M_PI);
    const double sp = speed * r.range(0.4, 1.2);
    Color col = r.chance(0.3) ? CREAM : (r.chance(0.5) ? GOLD_LIGHT : CANDLE);
    _sparks.push_back({at, {std::cos(ang) * sp, std::sin(ang) * sp - 20}, r.range(0.5, 1.0), col});
  }
}

double SkillsScreen::fade() const {
  if (!_open || _d.close_t < 0) return 1;
  return 1 - clamp01((_d.t - _d.close_t) / CLOSE_TIME);
}

void SkillsScreen::step_draw(double dt) {
  const double before = _d.t;
  _d.t += dt;
  if (_d.picked >= 0) {
    const double s0 = before - _d.pick_t, s1 = _d.t - _d.pick_t;
    // True only on the step that crosses 0.5 s, as from 0.48 to 0.51, so the burst fires once.
    // That is when the picked card's flip ends, and the 8 px offset matches its lift.
    if (s0 < 0.5 && s1 >= 0.5) {
      const Rect r = slot_rect(_d.picked);
      burst({r.x + r.w / 2, r.y + r.h / 2 - 8}, 40, 90);
    }
  }
  if (_d.close_t >= 0 && _d.t - _d.close_t > CLOSE_TIME) finish_draw();
}

void SkillsScreen::process(double dt) {
  if (!visible_in_tree()) return;
  if (size() != _laid) layout();
  // A long frame counts as at most 1/30 s, so a stall slows the motion instead of skipping parts
  // of it.
  dt = capped(dt);
  _t += dt;
  _entry += dt;
  if (_open) step_draw(dt);
  if (_shake > 0) _shake = std::max(0.0, _shake - dt);
  if (_toast_life > 0) _toast_life = std::max(0.0, _toast_life - dt);
  for (auto& [id, f] : _flash) f = std::max(0.0, f - dt);
  if (_price_t >= 0) {
    _price_t += dt;
    if (_price_t > 2.2) _price_t = -1;
  }
  for (Spark& s : _sparks) {
    s.vel.y += 90 * dt;
    s.pos = s.pos + s.vel * dt;
    s.life -= dt;
  }
  std::erase_if(_sparks, [](const Spark& s) { return s.life <= 0; });
  // Darkens the tab bar in step with the draw's veil, up over 0.2 s and down with fade(); set on
  // each visible frame, so it is back to 0 once the draw has closed.
  if (tab_bar) tab_bar->dim = _open ? std::min(1.0, _d.t / 0.2) * fade() : 0.0;
}

bool SkillsScreen::gui_input(const InputEvent& e, Vec2 local) {
  if (!primary(e) || !(e.is_press() || e.is_release())) return false;
  if (size() != _laid) layout();
  if (_open) {
    if (!e.is_press()) return true;
    if (_d.picked < 0) {
      if (_d.t > PICK_OPEN)
        for (int i = 0; i < static_cast<int>(_d.cards.size()); ++i)
          if (slot_rect(i).contains(local)) {
            pick(i);
            break;
          }
    } else if (_d.t - _d.pick_t >= TAP_AFTER && _d.close_t < 0) {
      // The fade starts once: later taps find close_t set, and process() ends the draw when the
      // fade is over.
      _d.close_t = _d.t;
    }
    return true;
  }
  // The button answers 4 px beyond its edge, and acts on release only if the press began there
  // too.
  const bool over = grow(_button, 4).contains(local);
  if (e.is_press()) {
    _pressed = over;
    return true;
  }
  const bool was = _pressed;
  _pressed = false;
  if (was && over && settled()) press_draw();
  return true;
}

// ------------------------------------------------------------------- layout

void SkillsScreen::layout() {
  _laid = size();
  const double W = size().x, H = size().y;
  _frame = {std::floor((W - 240) / 2), std::floor((H - 520) / 2), 240, 520};
  const double top = std::max(_frame.y, 0.0) + safe_top;
  // The sign hangs just clear of the top bar; three rows of tiles end above
  // the flames of the room's four lower candles (their bases 244 px below the
  // room's top, which is 18 px above the frame's).
  _sign = {std::floor(W / 2) - 96, top + 38, 192, 42};
  _tiles.clear();
  for (std::size_t i = 0; i < _skills.size(); ++i) {
    const double col = static_cast<double>(i % 2), row = static_cast<double>(i / 2);
    // Two columns, filled left to right: skill 3 has column 1 and row 1, so it sits 122 px into
    // the frame and 45 px below the sign's foot. The 114 px tile then ends at 236, with the same 4
    // px margin as on the left.
    _tiles.push_back({_frame.x + 4 + col * 118, _sign.y + _sign.h + 5 + row * 40, 114, 38});
  }
  // Without a room_top callback the room is taken as 557 px high and centred, so a height of 640
  // gives 41.5, rounded to 42.
  const int rt = room_top ? room_top() : static_cast<int>(std::lround((H - 557) / 2));
  _altar = {std::floor(W / 2), static_cast<double>(rt + ALTAR_TOP)};
  _button = {std::floor(W / 2) - 60, H - MenuTabs::BAR_H - 74, 120, 32};
}

Rect SkillsScreen::tile_rect(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < _tiles.size() ? _tiles[static_cast<std::size_t>(i)] : Rect{};
}

Rect SkillsScreen::slot_rect(int i) const {
  const double cx = std::floor(size().x / 2);
  const double top = std::floor(size().y / 2) - 118;
  // Three cards on the first row, the rest on a second one starting 38 px further right: slot 3 is
  // at cx - 72 and slot 4 at cx + 4.
  if (i < 3) return {cx - 110 + i * 76.0, top, CARD_W, CARD_H};
  return {cx - 72 + (i - 3) * 76.0, top + CARD_H + 10, CARD_W, CARD_H};
}

Rect SkillsScreen::deck_rect(int i) const {
  // k is the distance from the middle card, so the fan drops towards its ends: card 0 lies 26 px
  // left and 6 px lower than card 2. Indexes past 4 continue the slope.
  const int k = std::abs(i - 2);
  return {_altar.x - DECK_W / 2.0 + (i - 2) * 13.0, _altar.y - DECK_H + 4 + k * 3.0, DECK_W, DECK_H};
}

// ------------------------------------------------------------------ drawing

const Texture& SkillsScreen::card_back() {
  // Built on first use and kept, so art has to be set before the first paint or the back stays
  // without its paw.
  if (!_back.empty()) return _back;
  Image img(CARD_W, CARD_H);
  Canvas c(img);
  kit::octo(c, {0, 0, CARD_W, CARD_H}, 3, DARK);
  kit::octo(c, {1, 1, CARD_W - 2, CARD_H - 2}, 3, GOLD_DEEP);
  kit::octo(c, {2, 2, CARD_W - 4, CARD_H - 4}, 2, GOLD);
  c.fill_rect({4, 2, CARD_W - 8, 1}, GOLD_LIGHT);
  const Rect in{5, 5, CARD_W - 10, CARD_H - 10};
  c.fill_rect(in, PLUM);
  // A diamond lattice.
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < in.w; ++x)
      if ((x + y) % 8 == 0 || (x - y + 800) % 8 == 0) c.fill_rect({in.x + x, in.y + y, 1, 1}, VIOLET);
  c.fill_rect({in.x, in.y, in.w, 1}, Color{0x2a, 0x1a, 0x3a});
  const Vec2 m{CARD_W / 2.0, CARD_H / 2.0};
  disc(c, m, 15, DARK);
  disc(c, m, 14, GOLD_DEEP);
  disc(c, m, 12, GOLD);
  disc(c, m, 10, PLUM);
  const Texture* paw = art ? art->find_icon("paw") : nullptr;
  if (paw && !paw->empty())
    c.texture(*paw, {m.x - paw->width(), m.y - paw->height()},
              {.modulate = Color{255, 255, 255}, .scale = 2.0});
  _back = Texture(std::move(img));
  return _back;
}

const Texture& SkillsScreen::card_face(int skill, int before) {
  const Skill& s = _skills[static_cast<std::size_t>(skill)];
  // One face for each skill and starting level, such as "dash#2". Font, art and text are baked in
  // when it is first drawn, and setup_from() empties the cache.
  const std::string key = s.id + "#" + std::to_string(before);
  auto it = _faces.find(key);
  if (it != _faces.end()) return it->second;
  Image img(CARD_W, CARD_H);
  Canvas c(img);
  kit::octo(c, {0, 0, CARD_W, CARD_H}, 3, DARK);
  kit::octo(c, {1, 1, CARD_W - 2, CARD_H - 2}, 3, GOLD_DEEP);
  kit::octo(c, {2, 2, CARD_W - 4, CARD_H - 4}, 2, GOLD);
  c.fill_rect({4, 2, CARD_W - 8, 1}, GOLD_LIGHT);
  c.fill_rect({5, 5, CARD_W - 10, CARD_H - 10}, Color{0xf0, 0xe0, 0xc0});
  c.fill_rect({5, 5, CARD_W - 10, 1}, WHITE);
  const Vec2 m{CARD_W / 2.0, 26};
  disc(c, m, 15, Color{0xe0, 0xc8, 0x98});
  disc(c, m, 13, Color{0xf8, 0xec, 0xd0});
  if (const Texture* ic = art ? art->find_icon(s.icon) : nullptr; ic && !ic->empty())
    c.texture(*ic, {m.x - ic->width(), m.y - ic->height()}, {.modulate = Color{255, 255, 255}, .scale = 2.0});
  if (font) {
    text_centered(c, *font, s.name, CARD_W / 2.0, 54, 9, INK, {.bold = true, .dy = 0});
    // "LV b", an arrow, "b+1".
    const std::string a = cformat("LV %d", before), b = std::to_string(before + 1);
    const int wa = font->line_width(a, 9), wb = font->line_width(b, 9);
    const double x = std::floor((CARD_W - (wa + 7 + wb)) / 2.0);
    c.text(*font, a, {x, 66}, 9, GOLD_DEEP);
    glyph(c, ARROW_R, {x + wa + 2, 61}, GOLD_DEEP);
    c.text(*font, b, {x + wa + 7, 66}, 9, GOLD_DEEP);
    const std::string v = value_text(s, 1);
    const Color green{0x3f, 0x7d, 0x50};
    // 56 px is the widest line allowed at 9 px; a longer text breaks at its first space, "+15%
    // DAMAGE" into "+15%" and "DAMAGE".
    if (font->line_width(v, 9) <= 56) {
      text_centered(c, *font, v, CARD_W / 2.0, 80, 9, green, {.dy = 0});
    } else {
      const auto sp = v.find(' ');
      const std::string l1 = sp == std::string::npos ? v : v.substr(0, sp);
      const std::string l2 = sp == std::string::npos ? "" : v.substr(sp + 1);
      text_centered(c, *font, l1, CARD_W / 2.0, 78, 9, green, {.dy = 0});
      // A second line too long for the card at 9 px takes the caption font.
      if (font->line_width(l2, 9) <= 56 || !small)
        text_centered(c, *font, l2, CARD_W / 2.0, 88, 9, green, {.dy = 0});
      else
        text_centered(c, *small, l2, CARD_W / 2.0, 86, 5, green, {.dy = 0});
    }
  }
  return _faces.emplace(key, Texture(std::move(img))).first->second;
}

void SkillsScreen::paint_sign(Canvas& c, double a) {
  const double e = _entry;
  const double dist = _sign.y + _sign.h + 6;
  double off, slack;
  if (e < 0.42) {
    // The fall speeds up with k squared: halfway in time, at 0.21 s, three quarters of the
    // distance is still to go.
    const double k = clamp01(e / 0.42);
    off = -dist * (1 - k * k);
    slack = -off;
  } else {
    const double u = e - 0.42;
    off = std::max(-2.0, 5 * std::exp(-6 * u) * std::sin(17 * u));
    slack = std::max(0.0, -off * 1.5);
  }
  const Rect r{_sign.x, std::round(_sign.y + off), _sign.w, _sign.h};
  const double bow = std::min(18.0, 0.45 * slack);
  // Chains from above the screen to the board's top corners.
  for (int s = 0; s < 2; ++s) {
    const double x = s == 0 ? r.x + 14 : r.x + r.w - 15;
    const double dir = s == 0 ? -1 : 1;
    for (double y = r.y - 2; y > -4; y -= 3) {
      // k is 0 at the board and 1 at the top, so the sine leaves both chain ends in place and
      // bends the middle most. The max keeps the divisor positive while the board is above the
      // screen.
      const double k = clamp01((r.y - y) / std::max(1.0, r.y + 4));
      const double dx = std::round(dir * bow * std::sin(M_PI * k));
      c.fill_rect({x + dx, y - 2, 1, 2}, STONE_PALE.alpha(a));
      c.fill_rect({x + dx + 1, y - 2, 1, 2}, STONE_DEEP.alpha(a));
    }
  }
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 3}, 4, DARK.alpha(a));
  kit::octo(c, {r.x, r.y, r.w, r.h + 1}, 3, WOOD_D.alpha(a));
  kit::octo(c, r, 3, WOOD.alpha(a));
  for (int i = 1; i < 3; ++i) c.fill_rect({r.x + 2, r.y + i * 14.0, r.w - 4, 1}, WOOD_D.alpha(a));
  c.fill_rect({r.x + 3, r.y, r.w - 6, 1}, Color{0x9a, 0x6a, 0x42}.alpha(a));
  for (const double x : {r.x + 13, r.x + r.w - 16}) {
    c.fill_rect({x, r.y + 3, 3, 3}, DARK.alpha(a));
    c.fill_rect({x, r.y + 3, 2, 2}, STONE_PALE.alpha(a));
  }
  if (font) {
    text_centered(c, *font, "HONE YOUR", r.x + r.w / 2, r.y + 19, 18, GOLD_LIGHT.alpha(a),
                  {.bold = true, .shadow = INK});
    text_centered(c, *font, "SKILLS HERE", r.x + r.w / 2, r.y + 37, 18, GOLD_LIGHT.alpha(a),
                  {.bold = true, .shadow = INK});
  }
}

void SkillsScreen::paint_tile(Canvas& c, int i, double a) {
  const Skill& s = _skills[static_cast<std::size_t>(i)];
  const Rect base = tile_rect(i);
  const double aw = away(_entry, 0.3 + 0.06 * i);
  Rect r = base;
  // At aw = 1 an even tile is wholly past the left edge and an odd one past the right, each by 4
  // px.
  if (i % 2 == 0) r.x -= round_px(aw * (base.x + base.w + 4));
  else r.x += round_px(aw * (size().x - base.x + 4));
  const int l = level(s.id);
  const bool maxed = l >= _max_level;
  const double f = flash(s.id);
  kit::octo(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, 3, DARK.alpha(a));
  const bool blink = f > 0 && std::sin(20 * f) > 0;
  const Color edge = maxed || blink ? GOLD : STONE_EDGE;
  kit::octo(c, r, 2, edge.alpha(a));
  kit::octo(c, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 2, STONE_D.alpha(a));
  c.fill_rect({r.x + 2, r.y + 1, r.w - 4, 1}, (maxed ? GOLD_LIGHT : STONE_L).alpha(a));
  if (f > 0) c.fill_rect({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, GOLD_LIGHT.alpha(0.25 * std::min(1.0, f) * a));
  // Icon well.
  const Rect well{r.x + 4, r.y + 5, 22, 22};
  kit::octo(c, well, 2, MORTAR.alpha(a));
  if (const Texture* ic = art ? art->find_icon(s.tile_icon) : nullptr; ic && !ic->empty())
    c.texture(*ic, {well.x + 2, well.y + 2},
              {.modulate = Color{255, 255, 255}.alpha(a * (l == 0 ? 0.45 : 1.0)), .scale = 2.0});
  if (font) {
    c.text(*font, s.name, {r.x + 30, r.y + 12}, 9, DARK.alpha(a));
    c.text(*font, s.name, {r.x + 30, r.y + 11}, 9, (maxed ? GOLD_LIGHT : BONE).alpha(a));
  }
  if (small) c.text(*small, value_text(s, l), {r.x + 30, r.y + 21}, 5, (l > 0 ? ECTO : DIM).alpha(a));
  // Level pips.
  const int shown = std::clamp(l, 0, std::max(0, _max_level));
  for (int p = 0; p < _max_level && p < 12; ++p) {
    Rect pip{r.x + 30 + p * 6.0, r.y + r.h - 10, 4, 4};
    const bool on = p < shown;
    if (on && p == shown - 1 && f > 0) pip = grow(pip, round_px(std::max(0.0, f - 0.5) * 2));
    c.fill_rect(grow(pip, 1), DARK.alpha(a));
    c.fill_rect(pip, (on ? CANDLE : STONE_LIP).alpha(a));
    if (on) c.fill_rect({pip.x, pip.y, pip.w, 1}, GOLD_LIGHT.alpha(a));
  }
  if (maxed && small) {
    const Rect tag{r.x + r.w - 20, r.y + 4, 16, 9};
    c.fill_rect(tag, GOLD.alpha(a));
    c.text(*small, "MAX", {tag.x + 2, tag.y + 7}, 5, INK.alpha(a));
  }
}

void SkillsScreen::paint_deck(Canvas& c, double a) {
  const double pulse = 0.5 + 0.5 * std::sin(7 * _t);
  disc(c, {_altar.x, _altar.y - 6}, 26, CANDLE.alpha((0.05 + 0.05 * pulse) * a));
  disc(c, {_altar.x, _altar.y - 6}, 14, CANDLE.alpha((0.06 + 0.06 * pulse) * a));
  if (_open) return;
  const Texture& back = card_back();
  // Clipped at the altar's top edge, which hides the cards until they rise past it and covers
  // their feet at rest.
  push_local_clip(c, {0, 0, size().x, _altar.y});
  // Outer cards first, so that each overlaps the ones further out and the middle card ends on top.
  for (const int i : {0, 4, 1, 3, 2}) {
    Rect r = deck_rect(i);
    r.y += round_px(away(_entry, 0.6 + 0.05 * i) * 56);
    if (i == 2) r.y -= std::round(std::sin(2.5 * _t) + 1);
    c.fill_rect({r.x - 1, r.y - 1, r.w + 2, r.h + 2}, DARK.alpha(a * 0.8));
    c.texture_rect(back, r, {.modulate = Color{255, 255, 255}.alpha(a)});
  }
  c.pop_clip();
}

void SkillsScreen::paint_button(Canvas& c, double a) {
  const double aw = away(_entry, 0.85);
  const int low = round_px(aw * (size().y - _button.y + 20));
  const std::vector<int> p = pool();
  const bool maxed = p.empty();
  const int coins = game ? jr::integer(game->save, "paw_coins", 0) : 0;
  const bool can = !maxed && coins >= price();
  const double sx = _shake > 0 ? std::round(std::sin(60 * _shake) * 2) : 0;
  const Rect r{_button.x + sx, _button.y + low, _button.w, _button.h};
  if (can) {
    const double pulse = 0.5 + 0.5 * std::sin(3 * _t);
    kit::octo(c, grow(r, 3), 5, CANDLE.alpha((0.06 + 0.12 * pulse) * a));
  }
  const int lip = 4;
  const SlabLook look = can ? SlabLook{CANDLE, GOLD_LIGHT, GOLD_DEEP, DARK}
                            : SlabLook{STONE_L, STONE_PALE, STONE_DEEP, DARK};
  slab(c, r, lip, _pressed ? lip : 0, look, a);
  const double fy = r.y + (_pressed ? lip : 0);
  if (font) {
    const std::string label = maxed ? "ALL MAXED" : "DRAW";
    const int size = maxed ? 9 : 18;
    const double y = std::round(fy + (r.h - lip) / 2 + (maxed ? 3 : 7));
    text_centered(c, *font, label, r.x + r.w / 2, y, size, (can ? INK : DIM).alpha(a),
                  {.bold = true, .shadow = can ? GOLD_DEEP : DARK});
  }
  if (maxed || !font) return;
  // The price under it: the roll after a draw, else the live price.
  const int shown = shown_price();
  // The roll lands at 0.5 + 0.7 = 1.2 s, and the number is lifted and whitened for the next 0.3 s.
  const bool lifted = _price_t > 1.2 && _price_t < 1.5;
  const std::string n = std::to_string(shown);
  const int w = bold_width(*font, n, 9);
  const Texture* paw = art ? art->find_icon("paw") : nullptr;
  const double total = w + 12;
  // The shake is taken out again, so the price stays still under the moving slab.
  const double x = std::floor(r.x - sx + r.w / 2 - total / 2);
  const double y = r.y + r.h + 13 - (lifted ? 1 : 0);
  if (paw && !paw->empty())
    c.texture(*paw, {x, y - 8}, {.modulate = Color{255, 255, 255}.alpha(a * (can ? 1.0 : 0.5))});
  const Color col = lifted ? WHITE : (can ? GOLD_LIGHT : MUTED_RED);
  bold_text(c, *font, n, {x + 12, y + 1}, 9, DARK.alpha(a));
  bold_text(c, *font, n, {x + 12, y}, 9, col.alpha(a));
  // The step, such as +200, floats up 10 px over 1.7 s, solid for the first half and fading in the
  // second. No label appears when the price has not changed, as at its cap.
  if (_price_t >= 0.5 && _price_t <= 2.2 && _price_to != _price_from) {
    const double k2 = (_price_t - 0.5) / 1.7;
    const double op = std::min(1.0, 2 * (1 - k2));
    const std::string plus = cformat("+%d", _price_to - _price_from);
    const double py = y - std::round(10 * k2);
    c.text(*font, plus, {x + 12 + w + 4, py + 1}, 9, DARK.alpha(a * op));
    c.text(*font, plus, {x + 12 + w + 4, py}, 9, GOLD_LIGHT.alpha(a * op));
  }
}

void SkillsScreen::paint_gain(Canvas& c, const Skill& s, int b, double r, Vec2 at, double a) {
  if (!font || r < 0) return;
  // r is the time since the picked card's reveal and m the progress of the change from level b to
  // b + 1, started 0.15 s after GAIN_MERGE and 0.35 s long.
  const double m = clamp01((r - (GAIN_MERGE + 0.15)) / 0.35);
  text_centered(c, *font, cformat("%s LV %d", s.name, m > 0.5 ? b + 1 : b), at.x, at.y, 9,
                GOLD_LIGHT.alpha(a), {.bold = true});
  const std::string old_t = value_text(s, b), new_t = value_text(s, b + 1);
  const std::string old_w = first_word(old_t), new_w = first_word(new_t), rest = rest_words(old_t);
  // The changing word gets a column as wide as the wider of its two forms, so the rest of the line
  // does not move when "+9%" becomes "+10%".
  const int col = std::max(font->line_width(old_w, 9), font->line_width(new_w, 9));
  const int total = col + font->line_width(rest, 9);
  const double x0 = std::floor(at.x - total / 2.0);
  const double y = at.y + 13;
  // Old and new word travel 6 px up together, the old from the line and the new onto it, and the
  // clip cuts off what leaves the row.
  const int roll = round_px(back_out(m) * 6);
  push_local_clip(c, {x0 - 2, y - 9, static_cast<double>(col + 4), 12});
  if (m < 1) {
    const int ow = font->line_width(old_w, 9);
    c.text(*font, old_w, {x0 + col - ow, y - roll}, 9, BONE.alpha(a * (1 - m)));
  }
  if (m > 0) {
    const int nw = font->line_width(new_w, 9);
    c.text(*font, new_w, {x0 + col - nw, y + 6 - roll}, 9, (m >= 1 ? MINT : WHITE).alpha(a * std::min(1.0, 2 * m)));
  }
  c.pop_clip();
  c.text(*font, rest, {x0 + col, y}, 9, BONE.alpha(a));
  if (m > 0 && m < 0.6) {
    const double op = std::sin(M_PI * m / 0.6) * a;
    glyph(c, TWINKLE, {x0 - 5, y - 6}, WHITE.alpha(op));
    glyph(c, TWINKLE, {x0 + col + 1, y - 9}, WHITE.alpha(op));
  }
  // The gain itself pops in beside the line, then lifts into it.
  if (r >= GAIN_IN) {
    const std::string g = first_word(value_text(s, 1));
    double dy = 4 - back_out((r - GAIN_IN) / 0.25) * 4;
    double op = 1;
    if (r >= GAIN_MERGE) {
      const double k = clamp01((r - GAIN_MERGE) / 0.22);
      dy -= 6 * k;
      op = 1 - k;
    }
    if (op > 0) c.text(*font, g, {x0 + total + 5, std::round(y + dy)}, 9, PALE_GREEN.alpha(a * op));
  }
}

void SkillsScreen::paint_draw(Canvas& c, double a) {
  const double fd = fade();
  const double t = _d.t;
  const double A = a * fd;
  c.fill_rect({0, 0, size().x, size().y}, DARK.alpha(std::min(0.85, 0.85 * t / 0.2) * a * fd));
  const bool picked = _d.picked >= 0;
  // Seconds since the pick, or -1 without one; the lift, the flips, the cheer and the closing hint
  // are timed on it.
  const double s = picked ? t - _d.pick_t : -1;
  // Ribbon.
  if (font) {
    const std::string text = picked && s >= 0.5 ? _d.cheer : "PICK A CARD!";
    const int tw = bold_width(*font, text, 9);
    const Rect top = slot_rect(0);
    const Rect rb{std::floor(size().x / 2 - tw / 2.0) - 14, top.y - 34, tw + 28.0, 15};
    kit::octo(c, {rb.x - 5, rb.y + 3, 8, 11}, 1, Color{0x8a, 0x2a, 0x30}.alpha(A));
    kit::octo(c, {rb.x + rb.w - 3, rb.y + 3, 8, 11}, 1, Color{0x8a, 0x2a, 0x30}.alpha(A));
    kit::octo(c, {rb.x - 1, rb.y - 1, rb.w + 2, rb.h + 2}, 2, DARK.alpha(A));
    kit::octo(c, rb, 1, BLOOD.alpha(A));
    c.fill_rect({rb.x + 1, rb.y, rb.w - 2, 1}, CORAL.alpha(A));
    text_centered(c, *font, text, size().x / 2, rb.y + 11, 9, GOLD_LIGHT.alpha(A),
                  {.bold = true, .shadow = WINE});
    for (int i = 0; i < 2; ++i)
      if (std::sin(6 * _t + i * 2.1) > 0.2)
        glyph(c, STAR5, {i == 0 ? rb.x - 9 : rb.x + rb.w + 4, rb.y - 4.0 + i * 6}, GOLD_LIGHT.alpha(A));
  }
  const Texture& back = card_back();
  const int n = static_cast<int>(_d.cards.size());
  // The picked card's glow under it.
  if (picked && s >= 0.5) {
    const Rect r = slot_rect(_d.picked);
    const double pulse = 0.5 + 0.5 * std::sin(4 * _t);
    const Vec2 cc{r.x + r.w / 2, r.y + r.h / 2 - 8};
    disc(c, cc, 52, CANDLE.alpha((0.06 + 0.06 * pulse) * A));
    kit::octo(c, grow({r.x, r.y - 8, r.w, r.h}, 4), 5, CANDLE.alpha((0.25 + 0.2 * pulse) * A));
    kit::octo(c, grow({r.x, r.y - 8, r.w, r.h}, 2), 4, GOLD_LIGHT.alpha((0.35 + 0.3 * pulse) * A));
  }
  for (int i = 0; i < n; ++i) {
    const Rect slot = slot_rect(i);
    const double start = DEAL_START + DEAL_STEP * i;
    if (t < start) continue;
    Rect r = slot;
    if (t < start + DEAL_TIME) {
      // back_out carries the card a little past its slot and back. The flight starts with the card
      // centred on its place in the fan.
      const double k = back_out((t - start) / DEAL_TIME);
      const Rect d = deck_rect(i);
      const Vec2 from{d.x + d.w / 2 - CARD_W / 2.0, d.y + d.h / 2 - CARD_H / 2.0};
      r.x = std::round(from.x + (slot.x - from.x) * k);
      r.y = std::round(from.y + (slot.y - from.y) * k);
    } else if (!picked) {
      r.y += std::round(std::sin(3 * _t + i));
    }
    bool face = false;
    double wk = 1;
    double veil = 0;
    if (picked) {
      double f = -1;
      if (i == _d.picked) {
        r.y -= std::round(8 * clamp01(s / 0.2));
        // The chosen card turns from 0.2 to 0.5 s, the others from 1.1 to 1.4 s.
        f = (s - 0.2) / 0.3;
      } else {
        f = (s - 1.1) / 0.3;
        veil = f >= 0.5 ? 0.55 : 0;
      }
      if (f >= 1) {
        face = true;
      } else if (f > 0) {
        // The width follows |cos|: full at f = 0, nothing at 0.5 and full again at 1. The picture
        // changes at 0.5, when the card is edge on and the swap cannot be seen.
        wk = std::fabs(std::cos(M_PI * f));
        face = f >= 0.5;
      }
    }
    int w = static_cast<int>(std::round(CARD_W * wk / 2)) * 2;
    w = std::max(2, w);
    const Rect dst{r.x + (CARD_W - w) / 2.0, r.y, static_cast<double>(w), CARD_H};
    const Skill& sk = _skills[static_cast<std::size_t>(_d.cards[static_cast<std::size_t>(i)])];
    // Read from the levels kept at the deal, since pick() has already raised the live one and the
    // face would show a level too many.
    const Texture& tex = face ? card_face(_d.cards[static_cast<std::size_t>(i)], level_in(_d.before, sk.id)) : back;
    c.fill_rect({dst.x + 1, dst.y + 2, dst.w, dst.h}, Color{0, 0, 0}.alpha(0.4 * A));
    c.texture_rect(tex, dst, {.modulate = Color{255, 255, 255}.alpha(A)});
    if (veil > 0) kit::octo(c, dst, 3, DARK.alpha(veil * A));
    if (i == _d.picked && s >= 0 && s < 0.5) {
      const double op = std::sin(10 * s);
      if (op > 0) glyph(c, STAR5, {dst.x - 2, dst.y - 2}, WHITE.alpha(op * A));
    }
  }
  // Finds the lowest row in use: up to 3 cards give the first row, and 4 or more the row of slot
  // 3.
  const Rect last = slot_rect(std::min(n, 4) - 1 < 3 ? 0 : 3);
  const double below = last.y + CARD_H + 16;
  if (font) {
    if (!picked && t > PICK_OPEN)
      text_centered(c, *font, "TAP A CARD", size().x / 2, below + 8, 9, BONE.alpha(A), {.bold = true});
    if (picked && s >= 0.5) {
      const Skill& sk = _skills[static_cast<std::size_t>(_d.cards[static_cast<std::size_t>(_d.picked)])];
      paint_gain(c, sk, level_in(_d.before, sk.id), s - 0.5, {size().x / 2, below + 4}, A);
    }
    // The floor changes every 0.4 s, so the hint is on and off for 0.4 s each.
    if (picked && s >= TAP_AFTER && static_cast<int>(std::floor(2.5 * _t)) % 2 == 0)
      text_centered(c, *font, "TAP TO CONTINUE", size().x / 2, below + 34, 9, DIM.alpha(A));
  }
}

void SkillsScreen::paint(Canvas& c, double a) {
  if (size() != _laid) layout();
  paint_sign(c, a);
  for (int i = 0; i < static_cast<int>(_skills.size()); ++i) paint_tile(c, i, a);
  paint_deck(c, a);
  paint_button(c, a);
  if (_open) paint_draw(c, a);
  // Painted over the draw, so the reveal's burst shows on top of its veil; a spark is solid until
  // its last half second.
  for (const Spark& s : _sparks)
    c.fill_rect({std::round(s.pos.x), std::round(s.pos.y), 1, 1}, s.color.alpha(std::min(1.0, 2 * s.life) * a));
  if (_toast_life > 0 && font) {
    const double op = std::min(1.0, _toast_life / 0.3) * a;
    // The toast climbs 8 px a second from 14 px above the button and fades over its last 0.3 s.
    const double y = _button.y - 14 - (TOAST_LIFE - _toast_life) * 8;
    const int tw = bold_width(*font, _toast, 9);
    kit::octo(c, {std::floor(size().x / 2 - tw / 2.0) - 6, std::round(y) - 10, tw + 12.0, 15}, 2,
              DARK.alpha(0.8 * op));
    text_centered(c, *font, _toast, size().x / 2, y, 9, GOLD_LIGHT.alpha(op), {.bold = true});
  }
}

}  // namespace zint

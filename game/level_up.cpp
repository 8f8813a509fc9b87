// Run stats (bonuses, health, cooldowns, experience), the weapon lookups, the
// level loop, the level-up offer with its cards, the pick and the shrine's draw.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "game/card_look.h"
#include "game/game.h"
#include "game/sound.h"
#include "hud/hud.h"

namespace zint {

namespace {

const Color HEAL_COLOR{0x9f, 0xe0, 0xa0};

// Whole numbers as whole numbers, others as short decimals without float
// noise (18.000000000000004 reads 18, 0.30000000000000004 reads 0.3).
std::string num_text(double v) {
  // Infinity and NaN have no whole-number form for llround, so they read as 0.
  if (!std::isfinite(v)) return "0";
  const double r = std::round(v * 1e6) / 1e6;
  // The 1e15 bound keeps llround inside the range of long long. A tiny negative such as -0.0000001
  // rounds to zero here and reads 0, without a minus sign.
  if (r == std::round(r) && std::fabs(r) < 1e15) return fmt::format("{}", static_cast<long long>(std::llround(r)));
  // Six decimals put a point in the text, so stripping zeros stops there and leaves the whole
  // digits alone: 2.500000 becomes 2.5.
  std::string s = fmt::format("{:.6f}", r);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// One decimal for the cards, halves away from zero: 7.25 becomes 7.3.
double snap_tenth(double v) { return std::round(v * 10.0) / 10.0; }

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold, so the byte goes
  // through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of a level array at a level (1-based), the last entry past its
// end; 0 for an empty or missing array. Both faults are logged once.
double level_value(const Json& levels, std::string_view id, std::string_view key, int level) {
  const Json& arr = jr::array(levels, key);
  if (arr.empty()) {
    log::warn_once(fmt::format("weapon-key:{}:{}", id, key), "data: weapon \"{}\" has no level values for \"{}\"",
                   id, key);
    return 0.0;
  }
  // Level 0 reads the first entry just as level 1 does. With five entries, level 3 reads index 2
  // and level 9 is held to index 4.
  std::size_t i = static_cast<std::size_t>(std::max(1, level) - 1);
  if (i >= arr.size()) {
    log::warn_once(fmt::format("weapon-short:{}:{}", id, key),
                   "data: weapon \"{}\" has {} values for \"{}\"; later levels use the last", id, arr.size(), key);
    i = arr.size() - 1;
  }
  return jr::as_num(arr[i], 0.0);
}

// The look of a passive's stat; one the cards do not know is logged once.
const StatLook& stat_look(std::string_view stat) {
  if (const StatLook* look = find_stat_look(stat)) return *look;
  log::warn_once(fmt::format("stat-look:{}", stat), "data: no card look for the stat \"{}\"", stat);
  return unknown_stat_look();
}

StatRow stat_row(std::string_view icon, std::string_view label, std::string from, std::string to) {
  return {std::string(icon), std::string(label), std::move(from), std::move(to)};
}

// A weapon level key's look; a key no card knows is logged once and shows
// no label rather than the table's spelling.
const LevelKeyLook* key_look(std::string_view key) {
  const LevelKeyLook* look = find_level_key_look(key);
  if (!look) log::warn_once(fmt::format("key-look:{}", key), "data: no card look for the weapon key \"{}\"", key);
  return look;
}

// The label of a count-like level key in the change texts.
std::string key_label(std::string_view key, const Json& row) {
  // An empty phrase marks a key whose word belongs to the weapon: its count_noun, or "count" when
  // the row has none.
  const LevelKeyLook* look = key_look(key);
  if (look && !look->phrase.empty()) return std::string(look->phrase);
  return look ? jr::str(row, "count_noun", "count") : std::string();
}
std::string key_short(std::string_view key) {
  const LevelKeyLook* look = key_look(key);
  return look ? std::string(look->short_label) : std::string();
}
std::string key_noun(std::string_view key, const Json& row) {
  const LevelKeyLook* look = key_look(key);
  if (look && !look->label.empty()) return std::string(look->label);
  return look ? upper(jr::str(row, "count_noun", "count")) : std::string();
}

// Held to a range a card can show: two table radii far apart (or one tiny)
// would otherwise round an infinity.
int reach_percent(double a, double b) {
  // Going from 40 to 50 gives 25. The caller makes sure that a is above 0, and the clamp keeps the
  // result inside an int.
  const double p = (b / a - 1.0) * 100.0;
  return std::isfinite(p) ? static_cast<int>(std::lround(std::clamp(p, -1e6, 1e6))) : 0;
}

}  // namespace

// ------------------------------------------------------------------ stats

// A text member read in place (hits call this every frame: no copies).
static std::string_view text_of(const Json& obj, std::string_view key) {
  // The view points into the JSON value itself, so it holds only while that value lives unchanged.
  // A member that is not a string reads as empty text.
  const Json& v = jr::get(obj, key);
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}

// Adds per_level times level over two sources: the effects of the passives held in this run, and
// the skills whose levels are stored in the save. A passive at level 3 with 0.1 per level and a
// skill at level 2 with 0.05 give 0.4. Nothing is cached, so a changed level counts from the next
// call.
double Game::bonus(std::string_view stat) const {
  double sum = 0.0;
  for (auto it = passives.begin(); it != passives.end(); ++it) {
    const int level = jr::as_int(it.value(), 0);
    for (const Json& e : jr::array(row(upgrade_defs, it.key()), "effects"))
      if (text_of(e, "stat") == stat) sum += jr::num(e, "per_level", 0.0) * level;
  }
  const Json& levels = jr::object(save, "upgrades");
  for (const Json& s : jr::array(*skills_cfg, "skills")) {
    if (text_of(s, "stat") != stat) continue;
    sum += jr::num(s, "per_level", 0.0) * jr::integer(levels, text_of(s, "id"), 0);
  }
  return sum;
}

// A factor for cooldown times: a summed reduction of 0.25 gives 0.75.
double Game::cd_mul() const { return 1.0 - bonus("cooldown_reduction"); }

// Worked out afresh on each call, so a new passive lifts the cap at once, while p.hp stays put
// until something heals it.
double Game::max_hp() const {
  // Upgrades stack without end; health stays a number the hero can lose.
  constexpr double MOST = 1e6;
  return std::min(MOST, jr::num(jr::object(*hero, "base_stats"), "max_health", 100.0) + bonus("max_health"));
}

int Game::need_for(int level) const {
  // A need below 1 from data would make the level loop run for ever.
  if (stage.has_xp_curve) {
    // k counts the levels past the first. With base 10, linear 5 and square 1, level 3 asks for 10
    // + 10 + 4 = 24.
    const double k = level - 1;
    const double v = std::round(stage.xp_base + stage.xp_linear * k + stage.xp_square * k * k);
    return std::max(1, jr::saturate_int(v, 1));
  }
  // With the fallback values, level 1 asks for 5 and level 4 for 5 + 3 * 6 = 23. Multiplying as
  // double avoids an int overflow at high levels.
  const double v = jr::integer(*progression, "xp_first_level", 5) +
                   static_cast<double>(level - 1) * jr::integer(*progression, "xp_per_level", 6);
  return std::max(1, jr::saturate_int(v, 1));
}

// An id that is not held reads as level 0, which the draw and the cards take to mean "new".
int Game::eq_lv(std::string_view id) const { return jr::integer(equip, id, 0); }
int Game::pl(std::string_view id) const { return jr::integer(passives, id, 0); }

double Game::st(std::string_view id, std::string_view key) const {
  const Json& r = row(weapon_defs, id);
  const int level = eq_lv(id);
  // apply_offer marks an evolved weapon by setting its level one past the cap. A key that the
  // evolution does not list falls through to the last ordinary level, so its table needs only the
  // values that change.
  if (level > max_weapon_level) {
    const Json& ev = jr::object(jr::object(r, "evolve"), "levels");
    if (jr::has(ev, key)) return jr::num(ev, key, 0.0);
  }
  return level_value(jr::object(r, "levels"), id, key, std::min(level, max_weapon_level));
}

const Json& Game::tune(std::string_view id, std::string_view key) const {
  const Json& v = jr::get(jr::object(row(weapon_defs, id), "tuning"), key);
  // The null is still returned after the warning, so a caller has to read the result with a
  // fallback of its own.
  if (v.is_null())
    log::warn_once(fmt::format("weapon-tune:{}:{}", id, key), "data: weapon \"{}\" has no tuning \"{}\"", id, key);
  return v;
}

std::string Game::evolve_with(std::string_view id) const {
  const Json& ev = jr::object(row(weapon_defs, id), "evolve");
  const std::string with = jr::str(ev, "with", "");
  // In rooms a weapon may name a different partner; without one the usual partner stands. An empty
  // result means that evolvable() leaves the weapon out.
  return rooms() ? jr::str(ev, "with_rooms", with) : with;
}

std::vector<std::string> Game::evolvable() const {
  std::vector<std::string> out;
  for (auto it = equip.begin(); it != equip.end(); ++it) {
    const std::string& id = it.key();
    // Equality, not "at least": an evolved weapon sits one past the cap and must not be offered
    // its evolution again.
    if (jr::as_int(it.value(), 0) != max_weapon_level) continue;
    if (jr::object(row(weapon_defs, id), "evolve").empty()) continue;
    const std::string with = evolve_with(id);
    if (!with.empty() && pl(with) > 0) out.push_back(id);
  }
  return out;
}

// ------------------------------------------------------------ level loop

void Game::level_ups() {
  const double heal_share = jr::num(*progression, "levelup_heal", 0.0);
  // One batch of experience can pay for several levels. The price is taken before lv rises, so if
  // need() is 5 and then 11, 17 xp buys two levels and leaves 1. Each level adds one pending
  // choice, which pick() works off.
  while (xp >= need()) {
    xp -= need();
    lv += 1;
    pending += 1;
    tally.reached(lv, elapsed);
    const double top = max_hp();
    const double heal = std::min(top - p.hp, top * heal_share);
    // A heal below 1 is dropped whole, with no number shown: at 99.5 of 100 health nothing
    // happens. This also catches the negative result when health is above the cap.
    if (heal >= 1) {
      p.hp += heal;
      add_num(p.pos + Vec2{-14, -24}, heal, 0.8, HEAL_COLOR);
    }
  }
}

// ------------------------------------------------------------- the offer

std::vector<Offer> Game::draw_pool(bool shrine) const {
  const Json& weights = jr::object(*progression, "choice_weights");
  // The shrine flag changes only the fallback. A weight set in the table counts for both draws,
  // while a missing one is 1.0 at the shrine and the kind's own default at a level-up. Negative
  // weights become 0.
  auto weight = [&](const char* key, double def) { return std::max(0.0, jr::num(weights, key, shrine ? 1.0 : def)); };
  const double w_up = weight("weapon_upgrade", 1.3), w_new = weight("weapon_new", 1.0);
  const double p_up = weight("passive_upgrade", 1.1), p_new = weight("passive_new", 0.9);
  // The limit applies to weapons and passives separately: 6 slots allow six of each. Full slots
  // stop new entries, while those already held can still rise.
  const std::size_t slots = static_cast<std::size_t>(std::max(0, jr::integer(*progression, "slots", 6)));

  std::vector<Offer> pool;
  for (const Json& r : jr::array(db->get_table("weapons"), "weapons")) {
    const std::string id = jr::str(r, "id", "");
    if (id.empty()) continue;
    const int l = eq_lv(id);
    // A weapon at the cap or past it matches neither case and leaves the pool; open_level adds
    // evolutions on its own.
    if (l > 0 && l < max_weapon_level)
      pool.push_back({CardKind::Weapon, id, w_up});
    else if (l == 0 && equip.size() < slots)
      pool.push_back({CardKind::Weapon, id, w_new});
  }
  for (const Json& r : jr::array(db->get_table("upgrades"), "upgrades")) {
    const std::string id = jr::str(r, "id", "");
    if (id.empty()) continue;
    // A passive barred by the stage is skipped before its level is read, so one already held
    // cannot rise there either.
    if (std::find(stage.no_upgrades.begin(), stage.no_upgrades.end(), id) != stage.no_upgrades.end()) continue;
    const int l = pl(id);
    if (l > 0 && l < max_upgrade_level)
      pool.push_back({CardKind::Passive, id, p_up});
    else if (l == 0 && passives.size() < slots)
      pool.push_back({CardKind::Passive, id, p_new});
  }
  return pool;
}

// Walks the weights until the share u of their total is used up. Weights 1.3, 1.0 and 0.9 with u =
// 0.5 start at 1.6, fall to 0.3, then to -0.7, which picks index 1. If all weights are 0 the first
// entry wins. An empty pool also gives 0, so callers must check for it before indexing.
std::size_t Game::weighted_index(const std::vector<Offer>& pool, double u) {
  double total = 0.0;
  for (const Offer& e : pool) total += e.w.value_or(0.0);
  double t = u * total;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    t -= pool[i].w.value_or(0.0);
    if (t <= 0) return i;
  }
  // Rounding can leave a sliver above zero after the last entry; that entry then takes the draw.
  return pool.empty() ? 0 : pool.size() - 1;
}

// Fills the offer in order of rank: evolutions that are ready, then weighted draws from the pool,
// then snacks for whatever places remain.
void Game::open_level() {
  state = State::LEVEL;
  Sound::bed(true);
  joy.reset();

  std::vector<Offer> pool = draw_pool(false);
  // At least one choice is needed, because offered.back() and the recommended card below both
  // index into the list.
  const std::size_t choices = static_cast<std::size_t>(std::clamp(jr::integer(*progression, "levelup_choices", 3), 1, 3));
  offered.clear();
  for (const std::string& id : evolvable())
    if (offered.size() < choices) offered.push_back({CardKind::Evolve, id, std::nullopt});
  while (offered.size() < choices && !pool.empty()) {
    const std::size_t i = weighted_index(pool, rng.uniform());
    offered.push_back(std::move(pool[i]));
    // The drawn entry leaves the pool, so it cannot fill a second place in the same offer.
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (offered.size() < choices)
    offered.push_back({CardKind::Snack, jr::str(*snack_def, "id", "snack"), std::nullopt});
  // Snacks are added last, so looking at the final offer is enough to know whether there is one.
  if (tally.first_snack < 0 && offered.back().kind == CardKind::Snack) tally.first_snack = elapsed;

  std::vector<LevelUpCard> cards;
  for (const Offer& o : offered) cards.push_back(level_card(o));
  cards[recommended(offered)].recommended = true;
  // The level this choice belongs to, not the one already reached: at level 7 with three choices
  // pending, the screens show 5, 6 and 7.
  hud->play_level_up(lv - pending + 1, std::move(cards));
}

// Builds the card from the tables and the levels held, without changing the run. The snack returns
// early and keeps slot -1; the others share the icon, name and slot, then split into passive,
// evolution, new weapon and next weapon level.
LevelUpCard Game::level_card(const Offer& offer) const {
  const std::string& id = offer.id;
  LevelUpCard card;
  card.kind = offer.kind;
  card.id = id;

  if (offer.kind == CardKind::Snack) {
    const Json& s = *snack_def;
    card.icon = jr::str(s, "icon", "snack");
    card.art = jr::str(s, "id", "snack");
    card.name = jr::str(s, "name", "Tuna snack");
    card.desc = jr::str(s, "description", "");
    card.lines = {jr::str(s, "tagline", "")};
    // Rounded, not cut: 0.29 * 100 falls just under 29 in floating point and would otherwise show
    // 28%.
    const int pct = static_cast<int>(std::lround(jr::num(s, "heal_fraction", 0.4) * 100));
    card.stats = {stat_row("heal", "HEAL", "", fmt::format("{}%", pct))};
    return card;
  }

  const bool passive = offer.kind == CardKind::Passive;
  const Json& r = row(passive ? upgrade_defs : weapon_defs, id);
  const Json& owned_in = passive ? passives : equip;
  const int l = passive ? pl(id) : eq_lv(id);
  int slot = 0;
  // Counts the entries before this id. An id not yet held runs to the end and gets the number of
  // entries, which is the next free slot.
  for (auto it = owned_in.begin(); it != owned_in.end() && it.key() != id; ++it) ++slot;
  card.icon = jr::str(r, "icon", id);
  card.art = id;
  card.name = jr::str(r, "name", id);
  card.is_new = l == 0;
  card.slot = slot;
  std::vector<std::string>& lines = card.lines;
  const std::string tagline = jr::str(r, "tagline", "");
  auto add_stat = [&](StatRow s) {
    // Later rows are dropped silently, so the order of the calls decides what the card shows.
    if (card.stats.size() < 2) card.stats.push_back(std::move(s));
  };

  if (passive) {
    card.tag = l == 0 ? std::string("NEW") : fmt::format("LV {}", l + 1);
    card.desc = jr::str(r, "description", "");
    lines.push_back(tagline);
    for (const Json& e : jr::array(r, "effects")) {
      const std::string stat = jr::str(e, "stat", "");
      const StatLook& look = stat_look(stat);
      // The factor turns the table's unit into the shown one. With 0.08 per level, a factor of 100
      // and the format "+{}%", a passive held at level 2 reads from 16% to +24%.
      const double per = jr::num(e, "per_level", 0.0) * look.factor;
      auto shown = [&](double v) { return fmt::format(fmt::runtime(look.format), num_text(snap_tenth(v))); };
      // The level held reads without its plus: only the gain carries one.
      std::string from = l > 0 ? shown(per * l) : "";
      if (!from.empty() && from[0] == '+') from.erase(0, 1);
      add_stat(stat_row(look.icon, look.label, std::move(from), shown(per * (l + 1))));
    }
    // Added after the effects, so a passive with two of them shows no heal row, though apply_offer
    // still heals.
    const double heal = jr::num(r, "heal_on_pick", 0.0);
    if (heal > 0) add_stat(stat_row("heal", "HEALS NOW", "", num_text(heal)));
  } else if (offer.kind == CardKind::Evolve) {
    const Json& ev = jr::object(r, "evolve");
    card.name = jr::str(ev, "name", id);
    card.tag = "EVOLVE";
    card.is_new = false;
    card.desc = jr::str(r, "description", "");
    lines.push_back(jr::str(ev, "tagline", ""));
    const Json& levels = jr::object(r, "levels");
    const Json& evl = jr::object(ev, "levels");
    for (auto it = evl.begin(); it != evl.end(); ++it) {
      const std::string& key = it.key();
      // The old value is taken at the cap, the level evolvable() asks for.
      const std::string a = num_text(level_value(levels, id, key, max_weapon_level));
      const std::string b = num_text(jr::as_num(it.value(), 0.0));
      if (key == "damage")
        add_stat(stat_row("damage", "DAMAGE", a, b));
      else if (key == "cooldown")
        add_stat(stat_row("rate", "FIRE RATE", "", "FASTER"));
      else if (key == "count" || key == "hits" || key == "bounces")
        add_stat(stat_row("count", key_noun(key, r), a, b));
    }
  } else if (l == 0) {
    card.tag = "NEW";
    card.desc = jr::str(r, "description", "");
    lines.push_back(tagline);
    const Json& levels = jr::object(r, "levels");
    // Asked first because level_value logs a missing key, and a weapon without damage values just
    // gets no such row.
    if (jr::has(levels, "damage"))
      add_stat(stat_row("damage", "DAMAGE", "", num_text(level_value(levels, id, "damage", 1))));
    add_stat(stat_row("spark", "", "", tagline));
  } else {
    card.tag = fmt::format("LV {}", l + 1);
    const Json& levels = jr::object(r, "levels");
    std::string desc;
    for (auto it = levels.begin(); it != levels.end(); ++it) {
      const std::string& key = it.key();
      const double a = level_value(levels, id, key, l);
      const double b = level_value(levels, id, key, l + 1);
      // Only keys that change get a text. Past the end of a short array both levels read its last
      // entry, so that key drops out here too.
      if (a == b) continue;
      const std::string as = num_text(a), bs = num_text(b);
      std::string phrase, line;
      StatRow srow;
      // A reach from nothing has no percentage: it reads like a count.
      const bool reach = key == "radius" && a > 0;
      if (key == "cooldown") {
        // The wording relies on cooldowns falling from level to level; the two numbers are not
        // compared for direction.
        phrase = "fires more often", line = "FASTER", srow = stat_row("rate", "FIRE RATE", "", "FASTER");
      } else if (key == "lure") {
        phrase = "now pulls enemies toward the dot", line = "LURES FOES";
        srow = stat_row("lure", "LURES FOES", "", "YES");
      } else if (key == "sides") {
        phrase = "slashes both ways at once", line = "BOTH WAYS", srow = stat_row("reach", "BOTH WAYS", "", "YES");
      } else if (reach) {
        const int pct = reach_percent(a, b);
        phrase = fmt::format("reach +{}%", pct), line = fmt::format("REACH +{}%", pct);
        srow = stat_row("reach", "REACH", "", fmt::format("+{}%", pct));
      } else if (key == "duration") {
        phrase = fmt::format("lasts {}s", bs), line = fmt::format("LASTS {}S", bs);
        srow = stat_row("rate", "LASTS", "", fmt::format("{}S", bs));
      } else if (key == "spacing") {
        phrase = "prints closer together", line = "MORE PRINTS", srow = stat_row("count", "PRINTS", "", "MORE");
      } else {
        phrase = fmt::format("{} {} to {}", key_label(key, r), as, bs);
        line = fmt::format("{} {}>{}", key_short(key), as, bs);
        srow = key == "damage" ? stat_row("damage", "DAMAGE", as, bs) : stat_row("count", key_noun(key, r), as, bs);
      }
      // The description takes every change, while lines stop at three and the stat box at two. A
      // duration rising to 3 and a radius going from 40 to 50 can read "Lasts 3s, reach +25%".
      desc += (desc.empty() ? "" : ", ") + phrase;
      if (lines.size() < 3) lines.push_back(line);
      add_stat(std::move(srow));
    }
    if (!desc.empty()) desc[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(desc[0])));
    card.desc = desc;
  }
  return card;
}

// Scores each offer and returns the index of the best, or 0 for an empty list. It affects only the
// card's highlight, not what can be picked.
std::size_t Game::recommended(const std::vector<Offer>& offer) const {
  std::size_t best = 0;
  double best_score = -1e300;
  for (std::size_t i = 0; i < offer.size(); ++i) {
    const std::string& id = offer[i].id;
    double score = 0;
    switch (offer[i].kind) {
      case CardKind::Snack:
        // Below 40% health the snack beats every weapon and passive, but not an evolution at 20.
        score = p.hp < 0.4 * max_hp() ? 10 : 0.5;
        break;
      case CardKind::Evolve:
        score = 20;
        break;
      case CardKind::Weapon: {
        const int l = eq_lv(id);
        // Raising a weapon loses appeal with its level: 5.5 at level 1, a tie with a new weapon at
        // level 2, and 4.5 at level 3.
        score = l > 0 ? 6 - 0.5 * l : 5;
        break;
      }
      case CardKind::Passive: {
        const int l = pl(id);
        // A passive at level 1 scores 2.7 and beats a new one; at level 2 it scores 2.4 and loses.
        score = l > 0 ? 3 - 0.3 * l : 2.5;
        break;
      }
    }
    // The strict comparison lets the earlier offer win a tie.
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  return best;
}

// --------------------------------------------------------------- the pick

void Game::apply_offer(const Offer& offer) {
  const std::string& id = offer.id;
  auto heal = [&](double amount) {
    // The outer max keeps a heal from lowering health that is already above the cap. At 95 of 100
    // a heal of 40 stops at 100.
    if (amount > 0) p.hp = std::max(p.hp, std::min(max_hp(), p.hp + amount));
  };
  switch (offer.kind) {
    case CardKind::Weapon:
      equip[id] = eq_lv(id) + 1;
      tally.took_weapon(id);
      break;
    case CardKind::Evolve:
      // One past the cap is the mark of an evolved weapon: st() then reads the evolution's values,
      // and draw_pool and evolvable pass it over.
      equip[id] = max_weapon_level + 1;
      Sound::play("level_up");
      break;
    case CardKind::Passive:
      // The level rises before the heal, so a passive that lifts max_health heals up to the new
      // cap.
      passives[id] = pl(id) + 1;
      heal(jr::num(row(upgrade_defs, id), "heal_on_pick", 0.0));
      break;
    case CardKind::Snack:
      heal(max_hp() * jr::num(*snack_def, "heal_fraction", 0.4));
      break;
  }
  hud->render_slots();
}

bool Game::can_pick(int i) const {
  // A press does nothing while the HUD is still animating, and the sign of i is checked before the
  // unsigned comparison.
  return state == State::LEVEL && !hud->is_level_animating() && i >= 0 &&
         static_cast<std::size_t>(i) < offered.size();
}

void Game::pick(int i) {
  if (!can_pick(i)) return;
  apply_offer(offered[static_cast<std::size_t>(i)]);
  pending -= 1;
  if (pending > 0) {
    // The next offer is drawn after this one is applied, so it sees the new levels and slots. It
    // also replaces the offered list, which apply_offer has finished reading by then.
    open_level();
  } else {
    state = State::PLAY;
    Sound::bed(false);
    hud->show_play();
  }
}

// Draws one offer and its texts but applies nothing. Evolutions do not come up here, since
// draw_pool leaves them out. With an empty pool the snack is returned and no random number is
// used.
Blessing Game::blessing_offer() {
  std::vector<Offer> pool = draw_pool(true);
  if (pool.empty()) {
    const Json& s = *snack_def;
    const std::string sid = jr::str(s, "id", "snack");
    return {{CardKind::Snack, sid, std::nullopt},
            sid,
            jr::str(s, "name", "Tuna snack"),
            "HEAL",
            jr::str(s, "tagline", "")};
  }
  Blessing b{pool[weighted_index(pool, rng.uniform())], "", "", "", ""};
  // hash_fields includes the weight whenever it is set, so keeping it here would change the
  // checksum of this offer.
  b.offer.w.reset();
  const std::string& id = b.offer.id;
  const bool passive = b.offer.kind == CardKind::Passive;
  const Json& r = row(passive ? upgrade_defs : weapon_defs, id);
  const int l = passive ? pl(id) : eq_lv(id);
  b.art = id;
  b.name = jr::str(r, "name", id);
  b.tag = l == 0 ? std::string("NEW") : fmt::format("LV {}", l + 1);
  b.what = jr::str(r, "tagline", "");
  if (b.what.empty()) b.what = jr::str(r, "description", "");
  return b;
}

}  // namespace zint

// Stars, banking a run into the save, which stages may be played, and the
// rooms checkpoint a lost run restarts from.
#include <algorithm>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/banned.h"
#include "engine/core/log.h"
#include "fmt/format.h"
#include "game/game.h"
#include "game/save_data.h"
#include "game/sound.h"
#include "online/account.h"
#include "hud/hud.h"

namespace zint {

// Capped so that an index below it fits both stage.stars and the fixed arrays of flags used here.
std::size_t Game::star_count() const { return std::min(stage.stars.size(), StageDef::MAX_STARS); }

// Slots past the end of a shorter stored list, or holding something other than a boolean, stay
// false: a stored [true] gives true, then false for the rest.
std::array<bool, StageDef::MAX_STARS> Game::banked_stars() const {
  std::array<bool, StageDef::MAX_STARS> out{};
  const Json& all = jr::object(save, "stars");
  const auto it = all.find(stage.id);
  // A wrongly typed entry counts as nothing banked.
  if (it == all.end() || !it->is_array()) return out;
  for (std::size_t i = 0; i < star_count() && i < it->size(); ++i) out[i] = (*it)[i].is_boolean() && (*it)[i].get<bool>();
  return out;
}

// Progress in the unit of the star's goal, which check_stars compares it with. An unknown kind, or
// a rooms kind outside rooms, gives 0, so that star is not earned while its goal is above 0.
int Game::star_value(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= star_count()) return 0;
  const std::string& kind = stage.stars[static_cast<std::size_t>(i)].kind;
  if (kind == "level") return lv;
  if (kind == "candles") return static_cast<int>(candles_lit.size());
  if (kind == "chests") return chests_opened;
  if (!rooms() || !cat) return 0;
  if (kind == "room") return cat->shown(cat->room);
  if (kind == "unhurt") return cat->unhurt;
  if (kind == "bless") return cat->blessed_all() ? 1 : 0;
  return 0;
}

// Can be called repeatedly: a star already banked or already marked is skipped, so its sound and
// HUD notice come once. Marks live in stars_now; only finish_run moves them into the save, and
// only on a win.
void Game::check_stars() {
  const auto banked = banked_stars();
  for (std::size_t i = 0; i < star_count(); ++i) {
    if (banked[i] || stars_now[i]) continue;
    if (star_value(static_cast<int>(i)) < stage.stars[i].goal) continue;
    stars_now[i] = true;
    Sound::play("star");
    hud->star_earned(static_cast<int>(i));
  }
}

std::string Game::fmt_time(double seconds) {
  // The cap comes before the cast because converting a double too large for the integer is
  // undefined; NaN, infinity and negatives become 0. Minutes do not roll into hours: 3725.9 gives
  // "62:05".
  const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::min(seconds, 1e12)) : 0;
  return fmt::format("{}:{:02}", s / 60, s % 60);
}

int Game::stage_index() const {
  const Json& list = jr::array(*stages_cfg, "stages");
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].is_object() && jr::str(list[i], "id", "level1") == stage.id) return static_cast<int>(i);
  return -1;
}

bool Game::stage_open(int i) const {
  // The first stage is always open, and every stage while signed in.
  if (i <= 0 || (account && account->signed_in())) return true;
  const Json& list = jr::array(*stages_cfg, "stages");
  if (static_cast<std::size_t>(i) >= list.size()) return false;
  // Unlocks are matched by stage id, not by position, so reordering the stages table keeps them.
  const std::string id = jr::str(list[static_cast<std::size_t>(i)], "id", "level1");
  for (const Json& u : jr::array(save, "unlocked"))
    if (u.is_string() && u.get<std::string>() == id) return true;
  return false;
}

void Game::select_stage(int i) {
  const Json& list = jr::array(*stages_cfg, "stages");
  // Picking the current stage again returns here, so it does not reset the run.
  if (i < 0 || static_cast<std::size_t>(i) >= list.size() || i == stage_index()) return;
  stage = StageDef::from_table(*stages_cfg, static_cast<std::size_t>(i));
  reset();
}

// Runs on a loss as well: the coins are paid either way, while stars, the next stage and the
// bonuses need a win. The returned object describes the run for display.
Json Game::finish_run(bool won) {
  const std::size_t n = star_count();
  // Read before the save is edited, since the star list built below must tell older stars from
  // this run's.
  const auto before = banked_stars();
  auto flags = before;
  int bonus_paid = 0;
  bool unlocked = false;
  if (won) {
    for (std::size_t i = 0; i < n; ++i) flags[i] = flags[i] || stars_now[i];
    if (!save["stars"].is_object()) save["stars"] = Json::object();
    Json stored = Json::array();
    for (std::size_t i = 0; i < n; ++i) stored.push_back(flags[i]);
    save["stars"][stage.id] = stored;
    bonus_paid += std::max(0, stage.clear_bonus);

    const Json& list = jr::array(*stages_cfg, "stages");
    const int at = stage_index();
    // Counts stars from earlier wins too, so with unlock_stars at 2, one old star and one new one
    // open the next stage.
    const int have = static_cast<int>(std::count(flags.begin(), flags.begin() + static_cast<long>(n), true));
    if (at >= 0 && static_cast<std::size_t>(at) + 1 < list.size() && have >= stage.unlock_stars) {
      const std::string next = jr::str(list[static_cast<std::size_t>(at) + 1], "id", "level1");
      if (!save["unlocked"].is_array()) save["unlocked"] = Json::array();
      Json& u = save["unlocked"];
      if (std::find(u.begin(), u.end(), Json(next)) == u.end()) {
        u.push_back(next);
        unlocked = true;
      }
    }
    if (have == static_cast<int>(n)) {
      if (!save["star_bonus"].is_object()) save["star_bonus"] = Json::object();
      // The entry under the stage id marks this bonus as paid, so later wins pay only clear_bonus.
      if (!save["star_bonus"].contains(stage.id)) {
        save["star_bonus"][stage.id] = true;
        bonus_paid += std::max(0, stage.three_star_bonus);
      }
    }
  }
  // Coins of this run banked at an earlier end (a death before a checkpoint
  // restart) are not paid again: only those beyond them, and the bonus.
  const int fresh = std::max(0, run_paws - run_banked);
  // Never lowered, so a restart from fewer coins cannot pay twice: with 30 banked, ending at 45
  // pays 15 and ending at 25 pays 0.
  run_banked = std::max(run_banked, run_paws);
  // Widened before adding so that a large balance cannot overflow int.
  const long long total = std::clamp<long long>(
      static_cast<long long>(jr::integer(save, "paw_coins", 0)) + fresh + bonus_paid, 0, SaveData::MAX_PAW_COINS);
  save["paw_coins"] = static_cast<int>(total);
  // Stored once, after every edit, so stars, unlocks and coins reach the disk together.
  SaveData::store(save);

  Json stars = Json::array();
  for (std::size_t i = 0; i < n; ++i) {
    Json s = {{"kind", before[i] ? "gold" : "empty"}, {"anim", ""}, {"cap", stage.stars[i].short_text}};
    // Earned in this run but not banked before: the star fills on a win and cracks on a loss, when
    // it was not saved.
    if (stars_now[i] && !before[i]) {
      s["kind"] = "pending";
      s["anim"] = won ? "fill" : "crack";
    }
    stars.push_back(std::move(s));
  }
  Json banked = Json::array();
  for (std::size_t i = 0; i < n; ++i) banked.push_back(flags[i]);
  const int boss_total = static_cast<int>(rooms() ? stage.bosses.size() : legs().size());
  return {{"time", fmt_time(elapsed)},
          {"kills", kills},
          {"gems", coin_total},
          {"level", lv},
          {"paws", run_paws},
          {"bonus", bonus_paid},
          {"bosses", fmt::format("{}/{}", bosses_down, boss_total)},
          {"stars", stars},
          {"unlocked", unlocked},
          {"banked", banked}};
}

// restart_checkpoint reads these same keys back, so a value added here needs its line there.
// run_banked is left out on purpose of the payout rule in finish_run: coins already paid stay paid
// after a restart.
void Game::take_checkpoint() {
  Json stars = Json::array();
  for (bool b : stars_now) stars.push_back(b);
  checkpoint = {{"room", cat ? cat->room : 1},
                {"equip", equip},
                {"passives", passives},
                {"lv", lv},
                {"xp", xp},
                {"bosses", bosses_down},
                {"elapsed", elapsed},
                {"kills", kills},
                {"coin_total", coin_total},
                {"run_paws", run_paws},
                {"stars_now", stars},
                {"cat", cat ? cat->counters() : Json::object()}};
}

void Game::restart_checkpoint() {
  if (checkpoint.empty() || !cat) return;
  // A copy, so the values below do not depend on what reset() does to the checkpoint.
  const Json c = checkpoint;
  reset();
  enemies.clear();
  equip = jr::object(c, "equip");
  passives = jr::object(c, "passives");
  lv = std::max(1, jr::integer(c, "lv", 1));
  xp = std::max(0, jr::integer(c, "xp", 0));
  elapsed = std::max(0.0, jr::num(c, "elapsed", 0.0));
  kills = std::max(0, jr::integer(c, "kills", 0));
  coin_total = std::max(0, jr::integer(c, "coin_total", 0));
  run_paws = std::max(0, jr::integer(c, "run_paws", 0));
  const Json& st = jr::array(c, "stars_now");
  for (std::size_t i = 0; i < stars_now.size(); ++i)
    stars_now[i] = i < st.size() && st[i].is_boolean() && st[i].get<bool>();
  bosses_down = std::max(0, jr::integer(c, "bosses", 0));
  // Asked for after equip, passives and level are back, so it can take them into account; the run
  // resumes at full health.
  p.hp = max_hp();
  cat->start(std::max(1, jr::integer(c, "room", 1)));
  // After start(), so the saved counters replace whatever starting the room sets.
  cat->set_counters(jr::object(c, "cat"));
  hud->render_slots();
  hud->reset_run();
  state = State::PLAY;
  hud->show_play();
  Sound::bed(false);
  Sound::music("bgm_run");
}

}  // namespace zint

#include "game/game.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "catacombs/room_art.h"
#include "engine/audio/audio.h"
#include "engine/core/banned.h"
#include "engine/core/env.h"
#include "engine/core/hasher.h"
#include "engine/core/log.h"
#include "engine/core/trig.h"
#include "engine/os/window.h"
#include "engine/scene/scene_tree.h"
#include "game/bosses/field_bosses.h"
#include "game/darkness_layer.h"
#include "game/glow_view.h"
#include "game/pixel_art.h"
#include "game/save_data.h"
#include "game/sound.h"
#include "game/top_view.h"
#include "game/weapons.h"
#include "game/world_view.h"
#include "hud/hud.h"
#include "online/account.h"
#include "online/tuning.h"

namespace zint {

namespace {

const Color DUST_COLOR{0x8f, 0x84, 0x73};

// Fields of the absent-table stand-ins.
enum Absent { A_HERO, A_PROGRESSION, A_WAVES, A_SKILLS, A_STAGES, A_CHESTS, A_PAW, A_SNACK, A_COUNT };

// The highest ordinary level of a weapon or passive table. One above it means
// evolved, so it must leave room for that; a cap below 1 would leave the
// starting weapon evolved from the start.
constexpr int MAX_LEVEL_CAP = 1000;

int level_cap(const Json& table, const char* name) {
  const int v = jr::integer(table, "max_level", 5);
  if (v >= 1 && v <= MAX_LEVEL_CAP) return v;
  const int capped = std::clamp(v, 1, MAX_LEVEL_CAP);
  log::warn("data: the {} table's max_level {} is out of range; using {}", name, v, capped);
  return capped;
}

// The widest wait between chest tries that the run can draw from.
constexpr double MAX_CHEST_WAIT = 86400.0;

}  // namespace

const char* phase_name(Phase p) {
  switch (p) {
    case Phase::Hunt:
      return "hunt";
    case Phase::Warn:
      return "warn";
    case Phase::Boss:
      return "boss";
    case Phase::Down:
      return "down";
    case Phase::Rooms:
      return "rooms";
  }
  return "hunt";
}

const char* state_name(Game::State s) {
  switch (s) {
    case Game::State::TITLE:
      return "TITLE";
    case Game::State::BRIEF:
      return "BRIEF";
    case Game::State::PLAY:
      return "PLAY";
    case Game::State::LEVEL:
      return "LEVEL";
    case Game::State::PAUSE:
      return "PAUSE";
    case Game::State::DYING:
      return "DYING";
    case Game::State::OVER:
      return "OVER";
    case Game::State::CHEST:
      return "CHEST";
  }
  return "?";
}

Game::Game(std::uint64_t seed) : Node("Game"), rng(seed), _first_body_id(BodyId::next_value()) {
  static_assert(A_COUNT == std::tuple_size<decltype(_absent)>::value);
  for (Json& j : _absent) j = Json::object();
  hero = &_absent[A_HERO];
  progression = &_absent[A_PROGRESSION];
  waves = &_absent[A_WAVES];
  skills_cfg = &_absent[A_SKILLS];
  stages_cfg = &_absent[A_STAGES];
  chest_cfg = &_absent[A_CHESTS];
  paw_cfg = &_absent[A_PAW];
  snack_def = &_absent[A_SNACK];
}

Game::~Game() = default;

BossFight& Game::boss_fight() {
  if (rooms() && cat) return cat->boss;
  return *bosses;
}

const BossFight& Game::boss_fight() const { return const_cast<Game*>(this)->boss_fight(); }

void Game::stock_records() {
  // Records and list room for the busiest frames, with room to spare (a
  // crowd of 350 under every weapon at its top shows about a third of each),
  // so a rare new high no longer allocates in the middle of play. Bodies are
  // not stocked: making one takes an identity, and stocking would shift them.
  auto stock = [](auto& pool, auto& list, std::size_t n) {
    pool.stock(n);
    list.reserve(n);
  };
  // A chest's item texts get room for the longest the chests table holds,
  // so reading an item into a stocked chest never grows them.
  std::size_t text = 0;
  for (const Json& it : jr::array(*chest_cfg, "items"))
    for (const char* key : {"rarity", "icon", "name", "description"}) text = std::max(text, jr::text(it, key, "").size());
  pools.chests.stock(8, [text](Chest& c) {
    for (std::string* s : {&c.item.rarity, &c.item.effect, &c.item.icon, &c.item.name, &c.item.description})
      s->reserve(text);
  });
  chests.reserve(8);
  stock(pools.proj, proj, 128);
  stock(pools.rings, rings, 32);
  stock(pools.nums, nums, 2048);
  stock(pools.parts, parts, 512);
  stock(pools.swipes, swipes, 32);
  stock(pools.pouches, pouches, 32);
  stock(pools.clouds, clouds, 32);
  stock(pools.dots, dots, 32);
  stock(pools.booms, booms, 32);
  stock(pools.toys, toys, 32);
  stock(pools.prints, prints, 128);
  stock(pools.zaps, zaps, 64);
}

const Json& Game::row(const RowIndex& index, std::string_view id) {
  auto it = index.find(id);
  return it == index.end() ? jr::empty_object() : *it->second;
}

const Json& Game::look_row(Json row) {
  for (const Json& r : _looks)
    if (r == row) return r;
  return _looks.emplace_back(std::move(row));
}

void Game::ready() { start_up(); }

void Game::index_rows(RowIndex& index, const char* table, const char* list) {
  index.clear();
  Json* t = db->table(table);
  if (!t) return;
  auto it = t->find(list);
  if (it == t->end() || !it->is_array()) return;
  for (Json& r : *it) {
    if (!r.is_object()) continue;
    const Json& id = jr::get(r, "id");
    // The first row wins when ids repeat, as find_by_id does.
    if (id.is_string()) index.emplace(id.get<std::string>(), &r);
  }
}

void Game::start_up() {
  os::set_window_title("Zintwold");

  db = add_child(std::make_unique<GameDatabase>());
  db->load_all();

  auto table_or = [&](const char* name, int absent) -> Json* {
    Json* t = db->table(name);
    return t ? t : &_absent[absent];
  };
  auto member_object = [&](Json* obj, const char* key, int absent) -> Json* {
    auto it = obj->find(key);
    return it != obj->end() && it->is_object() ? &*it : &_absent[absent];
  };

  hero = &_absent[A_HERO];
  if (Json* heroes = db->table("heroes")) {
    auto list = heroes->find("heroes");
    if (list != heroes->end() && list->is_array())
      for (Json& r : *list)
        if (r.is_object() && jr::str(r, "id", "") == "pip") {
          hero = &r;
          break;
        }
  }
  if (hero == &_absent[A_HERO]) log::error("data: the heroes table has no hero \"pip\"; using defaults");
  progression = table_or("progression", A_PROGRESSION);
  waves = table_or("waves", A_WAVES);
  chest_cfg = table_or("chests", A_CHESTS);
  paw_cfg = member_object(table_or("economy", A_PAW), "paw_coins", A_PAW);
  skills_cfg = table_or("skills", A_SKILLS);
  stages_cfg = table_or("stages", A_STAGES);

  const Json& stage_list = jr::array(*stages_cfg, "stages");
  stage = StageDef::from_table(*stages_cfg, 0);
  if (stage_list.empty()) log::error("data: the stages table holds no stage");
  if (auto want = env::get("ZINT_STAGE"); want && !want->empty()) {
    std::size_t found = stage_list.size();
    for (std::size_t i = 0; i < stage_list.size(); ++i)  // the last entry with that id wins
      if (stage_list[i].is_object() && jr::str(stage_list[i], "id", "") == *want) found = i;
    if (found < stage_list.size())
      stage = StageDef::from_table(*stages_cfg, found);
    else
      log::warn("ZINT_STAGE: no stage \"{}\"; keeping \"{}\"", *want, stage.id);
  }

  stock_records();
  index_rows(boss_defs, "bosses", "bosses");
  save = SaveData::load_save(level_cap(db->get_table("skills"), "skills"));
  account = add_child(std::make_unique<Account>(*this));

  index_rows(weapon_defs, "weapons", "weapons");
  index_rows(upgrade_defs, "upgrades", "upgrades");
  index_rows(enemy_defs, "enemies", "enemies");
  Json* upgrades = table_or("upgrades", A_SNACK);
  snack_def = upgrades == &_absent[A_SNACK] ? upgrades : member_object(upgrades, "fallback", A_SNACK);
  max_weapon_level = level_cap(db->get_table("weapons"), "weapons");
  max_upgrade_level = level_cap(db->get_table("upgrades"), "upgrades");

  tuning = add_child(std::make_unique<Tuning>(*this));
  add_child(std::make_unique<Sound>(audio::main_mixer()));

  art = std::make_unique<PixelArt>();
  weapons = std::make_unique<Weapons>(*this);
  bosses = std::make_unique<FieldBosses>(*this);

  // One picture lookup for the rooms' drawing and the collision grid's piece sizes.
  auto room_art = std::make_shared<RoomArt>();
  cat = std::make_unique<Catacombs>(*this, CatacombData::load(), RoomArt::sizes(room_art));
  cat_view = add_child(std::make_unique<CatacombsView>(*this, *cat, room_art));
  _world_view = add_child(std::make_unique<WorldView>(*this));
  _world_view->sort_sources.push_back([this](std::vector<SortItem>& out) { cat_view->sort_items(out); });
  cat_over = add_child(cat_view->make_over());
  cat_view->boss_drawing = &cat->boss.drawing();
  cat_view->angel_drawing = cat->angel.drawing();
  _darkness = add_child(std::make_unique<DarknessLayer>(*this));
  _glow_view = add_child(std::make_unique<GlowView>(*this));
  _top_view = add_child(std::make_unique<TopView>(*this));

  hud = add_child(std::make_unique<Hud>(*this));
  cat_view->font = &hud->font;

  hud->start_pressed.connect([this] { start_run(); });
  hud->pause_pressed.connect([this] { set_paused(true); });
  hud->resume_pressed.connect([this] { set_paused(false); });
  hud->choice_picked.connect([this](int i) { pick(i); });
  hud->menu_pressed.connect([this] { back_to_title(); });

  _holes.assign(MAX_HOLES, {0.f, 0.f, 0.f, 0.f});
  _hole_count = 0;
  reset();
  state = State::TITLE;
  hud->show_title();
}

// ---------------------------------------------------------------- operations

void Game::reset() {
  p = Player{};
  equip = Json::object();
  equip[jr::str(*hero, "starting_weapon_id", "bell")] = 1;
  tally = RunTally{};
  tally.took_weapon(jr::str(*hero, "starting_weapon_id", "bell"));
  passives = Json::object();
  timers = Json::object();

  enemies.clear();
  coins.clear();
  proj.clear();
  rings.clear();
  nums.clear();
  parts.clear();
  swipes.clear();
  pouches.clear();
  clouds.clear();
  dots.clear();
  booms.clear();
  toys.clear();
  chests.clear();
  prints.clear();
  paws.clear();
  drops.clear();
  zaps.clear();

  orb_ang = 0.0;
  elapsed = 0.0;
  kills = 0;
  xp = 0;
  lv = 1;
  pending = 0;
  coin_total = 0;
  run_paws = 0;
  spawn_acc = 0.0;
  catch_acc = 0.0;
  next_wave = jr::num(jr::object(*waves, "events"), "every_seconds", 75.0);
  event_i = 0;
  elite_leg = -1;
  chest_timer = fresh_chest_interval();
  opening.reset();
  joy.reset();
  leg = 0;
  leg_kills = 0;
  leg_t = 0.0;
  phase = Phase::Hunt;
  phase_t = 0.0;
  bosses_down = 0;
  stars_now.fill(false);
  candles_lit.clear();
  chests_opened = 0;
  drop_paws = 0;
  arena = Rect{};
  p.hp = max_hp();

  if (bosses) bosses->reset();

  const bool is_rooms = rooms();
  if (cat_view) cat_view->set_visible(is_rooms);
  if (cat_over) cat_over->set_visible(is_rooms);

  if (is_rooms) {
    phase = Phase::Rooms;
    int room = 1;
    if (auto text = env::get("ZINT_ROOM"); text && !text->empty()) {
      int v = 0;
      const char* b = text->data();
      const char* e = b + text->size();
      auto [end, ec] = std::from_chars(b, e, v);
      if (ec != std::errc{} || end != e) {
        log::warn("ZINT_ROOM: \"{}\" is not a room number; starting in room 1", *text);
      } else if (v < 1 || v > CatacombData::MAX_ROOM) {
        log::warn("ZINT_ROOM: room {} does not exist; starting in room 1", v);
      } else {
        room = v;
      }
    }
    if (cat) cat->start(room);
  }

  if (hud) {
    hud->render_slots();
    hud->reset_run();
  }
}

void Game::start_run() {
  checkpoint = Json::object();
  run_banked = 0;
  reset();
  state = State::BRIEF;
  hud->show_brief();
}

void Game::begin_run() {
  if (state != State::BRIEF) return;
  state = State::PLAY;
  hud->show_play();
  Sound::bed(false);
  Sound::music("bgm_run");
}

void Game::set_paused(bool on) {
  if (on && state == State::PLAY) {
    state = State::PAUSE;
    joy.reset();
    Sound::paused(true);
    Sound::bed(true);
    hud->show_pause();
  } else if (!on && state == State::PAUSE) {
    state = State::PLAY;
    Sound::paused(false);
    Sound::bed(false);
    hud->show_play();
  }
}

void Game::back_to_title() {
  // Leaving a paused run must lift the pause from the music too, or the
  // menu and the next run would play on at the paused level.
  if (state == State::PAUSE) Sound::paused(false);
  reset();
  state = State::TITLE;
  hud->show_title();
}

void Game::game_over(bool won) {
  state = State::OVER;
  joy.reset();
  Sound::paused(false);
  Sound::bed(false);
  Sound::music("");
  Sound::stinger(won ? "stinger_victory" : "stinger_game_over");
  const Json result = finish_run(won);
  hud->show_over(won, result);
}

bool Game::final_leg() const { return leg >= static_cast<int>(legs().size()) - 1; }

bool Game::pip_down() const { return state == State::DYING || (state == State::OVER && p.hp <= 0); }

double Game::len1(Vec2 v) {
  const double l = v.length();
  return l == 0.0 ? 1.0 : l;
}

double Game::hash2(double x, double y) {
  // The same bits on every host: the props and floor details stand where they
  // stand in the browser too.
  const double s = trig::sin(127.1 * x + 311.7 * y) * 43758.5453;
  const double f = s - std::floor(s);
  // A tiny negative s rounds to exactly 1: keep the promise of [0, 1).
  return f < 1.0 ? f : std::nextafter(1.0, 0.0);
}

Vec2 Game::move_input() const {
  Vec2 a;
  if (const SceneTree* t = tree()) {
    const KeyState& k = t->keys();
    a.x = (k.held(Key::D) || k.held(Key::Right) ? 1.0 : 0.0) -
          (k.held(Key::A) || k.held(Key::Left) ? 1.0 : 0.0);
    a.y = (k.held(Key::S) || k.held(Key::Down) ? 1.0 : 0.0) - (k.held(Key::W) || k.held(Key::Up) ? 1.0 : 0.0);
    a = a.normalized();
  }
  if (joy) {
    const Vec2 d = joy->cur - joy->start;
    const double l = d.length();
    if (l > JOY_DEAD) a = d / l * std::min(1.0, l / JOY_MAX);
  }
  return a;
}

// ------------------------------------------------ operations of other systems

double Game::fresh_chest_interval() {
  const Json& span = jr::array(*chest_cfg, "spawn_every_seconds");
  double lo = span.size() >= 2 ? jr::as_num(span[0], 40.0) : 40.0;
  double hi = span.size() >= 2 ? jr::as_num(span[1], 70.0) : 70.0;
  if (hi < lo) std::swap(lo, hi);
  // A negative or astronomic wait would try for a chest every frame, or give
  // a span too wide to draw from (an infinite or NaN timer).
  if (lo < 0.0 || hi > MAX_CHEST_WAIT) {
    log::warn("data: chests spawn_every_seconds [{}, {}] is out of range; clamping to [0, {}]", lo, hi,
              MAX_CHEST_WAIT);
    lo = std::clamp(lo, 0.0, MAX_CHEST_WAIT);
    hi = std::clamp(hi, 0.0, MAX_CHEST_WAIT);
  }
  return rng.range(lo, hi);
}

// ------------------------------------------------------------------ the frame

void Game::process(double raw_dt) {
  // A host clock that stalls, runs backwards or is not a number moves nothing.
  const double dt = raw_dt > 0.0 ? std::min(MAX_STEP, raw_dt) : 0.0;
  clock += dt;
  if (state == State::PLAY && !dev_hold)
    play_update(dt);
  else if (state == State::DYING)
    dying_step(dt);
  prepare_frame();
  if (state != State::TITLE) hud->update_hud();
}

void Game::play_update(double dt) {
  elapsed += dt;
  move_hero(dt);
  update_hero_timers(dt);
  update_spawning(dt);
  if (rooms())
    cat->update(dt);
  else
    update_legs(dt);
  arena_t += dt;
  bosses->update(dt);
  if (rooms() && cat->ending_on()) {
    dots.clear();
    clouds.clear();
  } else {
    weapons->update(dt);
  }
  update_foes(dt);
  update_projectiles(dt);
  update_gems(dt);
  update_paws(dt);
  update_drops(dt);
  if (!rooms()) update_wicks(dt);
  level_ups();
  step_effects(dt);
  prune_lists();

  if (p.hp <= 0) {
    p.hp = 0;
    p.die_t = 0;
    state = State::DYING;
    joy.reset();
    Sound::music("");
    Sound::play("pip_death");
    return;
  }
  if (phase == Phase::Down && final_leg() && phase_t >= jr::num(*stages_cfg, "boss_defeated_seconds", 2.2)) {
    game_over(true);
    return;
  }
  check_stars();
  // Level-ups wait through the ending (its leaving resets the run).
  if (pending > 0 && !(rooms() && cat->ending_on())) {
    open_level();
    return;
  }
  if (!rooms()) update_chests(dt);
}

void Game::dying_step(double dt) {
  p.die_t += dt;
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    Enemy& e = *enemies[i];
    const Vec2 away = e.pos - p.pos;
    e.pos += away / len1(away) * (0.8 * e.spd * dt);
    e.flash -= dt;
  }
  swipes.clear();
  proj.clear();
  booms.clear();
  toys.clear();
  pouches.clear();
  dots.clear();
  step_effects(dt);
  prune_effects();
  if (p.die_t >= 0.46 && !p.dust) {
    p.dust = true;
    for (int i = 0; i < 10; ++i) {
      const double s = i < 5 ? -1.0 : 1.0;
      const double ox = s * rng.range(4, 14) + p.face * 8;
      const double vx = s * rng.range(20, 50);
      const double vy = rng.range(-25, -10);
      add_part(p.pos + Vec2{ox, 12}, {vx, vy}, 0.4, DUST_COLOR);
    }
  }
  if (p.die_t >= 2.0) game_over(false);
}

void Game::prepare_frame() {
  if (const SceneTree* t = tree()) view_size = t->view_size();
  cam = {static_cast<double>(round_px(p.pos.x)) - std::floor(view_size.x / 2),
         static_cast<double>(round_px(p.pos.y)) - std::floor(view_size.y / 2)};
  if (rooms()) cam = cat->game_cam();
  rebuild_props();
  place_orbs();
  pack_holes();
  // The layers draw immediately from these fields every frame: nothing to ask.
}

// The gameplay generator is locked from the game node's own draw until all
// its layers have drawn, so a layer that draws from it fails in debug builds.
void Game::draw(Canvas&) { rng.set_locked(true); }
void Game::draw_end(Canvas&) { rng.set_locked(false); }

// ---------------------------------------------------------------------- input

bool Game::unhandled_input(const InputEvent& e) {
  switch (e.type) {
    case EventType::KeyDown: {
      if (e.repeat) return false;
      if (state == State::CHEST) {
        hud->skip_chest();
        return true;
      }
      if (e.key == Key::Escape || e.key == Key::P) {
        if (state == State::PLAY || state == State::PAUSE) {
          set_paused(state == State::PLAY);
          return true;
        }
        return false;
      }
      if (state == State::LEVEL && (e.key == Key::Num1 || e.key == Key::Num2 || e.key == Key::Num3)) {
        hud->pick_card(static_cast<int>(e.key) - static_cast<int>(Key::Num1));
        return true;
      }
      return false;
    }
    case EventType::MouseDown:
    case EventType::TouchDown: {
      if (state == State::CHEST) {
        hud->skip_chest();
        return true;
      }
      const bool touch = e.type == EventType::TouchDown;
      if (!touch && e.button != MouseButton::Left) return false;
      if (touch && e.index < 0) return false;  // -1 is the mouse's stick id
      if (state == State::PLAY && !joy) {
        joy = Joy{touch ? e.index : -1, e.pos, e.pos};
        return true;
      }
      return false;
    }
    case EventType::MouseUp:
    case EventType::TouchUp: {
      const bool touch = e.type == EventType::TouchUp;
      if (!touch && e.button != MouseButton::Left) return false;
      if (joy && joy->id == (touch ? e.index : -1)) {
        joy.reset();
        return true;
      }
      return false;
    }
    case EventType::MouseMotion:
    case EventType::TouchDrag: {
      const bool touch = e.type == EventType::TouchDrag;
      if (joy && joy->id == (touch ? e.index : -1)) {
        joy->cur = e.pos;
        return true;
      }
      return false;
    }
    case EventType::KeyUp:
    case EventType::FocusLost:
    case EventType::FocusGained:
      return false;
  }
  return false;
}

void Game::focus_changed(bool focused) {
  if (focused) return;
  joy.reset();
  set_paused(true);
}

// ------------------------------------------------------------------- checksum
//
// Everything a frame can change goes into the checksum, so a replay stops at
// the first frame where a run drifts and not only when a counter moves. The
// records' lists are in run_records.cpp, each component keeps its own
// (hash_state); this one lists Game's fields.

static void hash_fields(Hasher& h, const Game::Joy& j) { ZINT_HASH_FIELDS(h, j, id, start, cur); }
static void hash_fields(Hasher& h, const Prop& rec) { ZINT_HASH_FIELDS(h, rec, kind, pos, flip); }
static void hash_fields(Hasher& h, const Candle& rec) { ZINT_HASH_FIELDS(h, rec, pos, ph); }
static void hash_fields(Hasher& h, const Wick& rec) { ZINT_HASH_FIELDS(h, rec, key, pos); }

// Game's size beyond its Node, checked on the reference build: when it fails,
// a field was added to Game. Hash it below (or add it to the list of what is
// left out, saying why), then write the new size here.
static_assert(!ZINT_REFERENCE_LAYOUT || sizeof(Game) - sizeof(Node) == 5280,
              "Game changed: list its new fields in Game::checksum, then update this size");

std::uint64_t Game::checksum() const {
  Hasher h(_first_body_id);
  // Flow and input: the stick and the move input this frame would use.
  hash_each(h, state, dev_hold, clock, offered, joy, move_input());
  // The hero and the equipment.
  hash_each(h, p, equip, passives, timers, orb_ang, paw_last, paw_side);
  hash_each(h, enemies, coins, paws, drops, chests, proj, rings, nums, parts, swipes, pouches, clouds, dots,
            booms, toys, prints, zaps);
  hash_each(h, elapsed, kills, xp, lv, pending, coin_total, run_paws, bosses_down, stars_now, chests_opened,
            candles_lit, checkpoint, run_banked);
  hash_each(h, leg, leg_kills, leg_t, std::string_view(phase_name(phase)), phase_t, arena, arena_t, spawn_acc,
            catch_acc, next_wave, event_i, elite_leg, chest_timer, opening, drop_paws, wicks, far_wicks,
            _wick_scan);
  // The frame as the layers will draw it.
  hash_each(h, view_size, cam, props, candles, orbs, _hole_count);
  for (int i = 0; i < _hole_count && i < static_cast<int>(_holes.size()); ++i) hash_fields(h, _holes[i]);
  if (weapons) weapons->hash_state(h);
  if (bosses) bosses->hash_state(h);
  if (cat) cat->hash_state(h);
  h.add(rng.peek_u64());
  // Left out: the components, the tables and what is read from them (stage,
  // the rows look_row made for bodies (each body's row is hashed with it),
  // the row indexes, the level caps; tables change only by remote tuning),
  // the save (written only when a run is banked, and with the wall clock
  // in it, which no replay could repeat), and the pools of spent records
  // (no field of a pooled record is read before it is set again) and the
  // foe cell index `_cells` (scratch, rebuilt before any foe moves), the
  // fight's light holes `_boss_holes` (scratch, gathered again each frame), and the
  // darkness's `shade`, remade every frame from the stage and the rooms'
  // garden light, and the balance tool's `tally` (counts that no step reads).
  return h.value();
}

}  // namespace zint

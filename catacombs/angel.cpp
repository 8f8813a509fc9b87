/*
 * Runs a shrine visit on its own clock and draws the angel, the chests and their words. ask()
 * opens the visit with a free blessing; room_update() then moves the clock, marks a reel as landed
 * and opens the question, take() or leave() settles that blessing, and buy() starts another reel
 * until no_thanks() frees the chests and the way out. Phases are not stored: the timing functions
 * derive them from the clock and the times kept in the visit, so logic and drawing agree. Reels
 * have their own generator, so building one does not disturb the game's.
 */
#include "catacombs/angel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "catacombs/bless_panel.h"
#include "catacombs/catacombs.h"
#include "catacombs/catacombs_view.h"
#include "engine/core/banned.h"
#include "engine/core/hasher.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/gfx/canvas.h"
#include "engine/io/files.h"
#include "engine/ui/tween.h"
#include "game/game.h"
#include "game/pixel_art.h"
#include "game/sound.h"
#include "game/world_view.h"
#include "hud/hud.h"
#include "kit/draw.h"

namespace zint {

namespace {
constexpr double PI = std::numbers::pi;
constexpr double FOLD = Angel::SWAP_SHUT + Angel::SWAP_OPEN;  // s from a decision to the next question
constexpr double NEAR_BELOW = 96;   // px below the angel's anchor the hero may ask from
constexpr double NEAR_SIDE = 70;
constexpr double CHEST_REACH = 24;
constexpr double PANEL_GONE = 0.35;  // s after NO when the panel hides
constexpr double CLEAR_AFTER = 0.4;  // s after NO when the room counts as cleared
constexpr double BLESS_GLOW = 2.6;   // s a blessing keeps the angel's light full
// A visit's first purchase costs 150, the second 250, the third 350; see price().
constexpr double PRICE_BASE = 150, PRICE_STEP = 100;
constexpr std::string_view CARD_DIR = "assets/sprites/cards/";
constexpr std::string_view ANGEL_DIR = "assets/sprites/characters/";
constexpr Color HEAL_NUM{0x9f, 0xe0, 0xa0};
constexpr Color SHAFT{0xff, 0xf4, 0xd0};
constexpr Color RING{0xff, 0xf0, 0xc8};
constexpr Color WARM{0xff, 0xec, 0xc0};
constexpr int FRAME = 48;
// Seconds each frame of the blessing sheet is held, 2.4 in all. The sixth frame, held a full
// second, shows from 1.0 to 2.0 s.
constexpr std::array<double, 8> BLESS_HOLD = {0.2, 0.2, 0.2, 0.2, 0.2, 1.0, 0.2, 0.2};

double ease_out(double x) { return ease::out_cubic(clamp01(x)); }

// FNV-1a over the bytes of a text: the same reel on every platform and build.
std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : s) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // give another hash, and so another reel, on those platforms.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Nearest whole pixel, halves away from zero.
int px(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

// ------------------------------------------------------------------ data

ReelTune ReelTune::from_json(const Json& s, std::string_view where) {
  ReelTune r;
  struct Key {
    const char* name;
    double* v;
    double lo;
  };
  // Lower bounds keep every division of the reel's arithmetic off zero.
  const Key keys[] = {{"speed", &r.speed, 0.1},   {"race", &r.race, 0.0},         {"glide", &r.glide, 0.05},
                      {"ease", &r.ease, 1.0},     {"hold", &r.hold, 0.0},         {"blurFrom", &r.blurFrom, 0.0},
                      {"blurFull", &r.blurFull, 0.0}, {"smear", &r.smear, 0.0}};
  // A key that fails the test leaves its field untouched, so the value named in the warning is the
  // built-in one.
  for (const Key& k : keys) {
    const Json& v = jr::get(s, k.name);
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      log::warn("{}: REEL.{} is missing or not a number; using {}", where, k.name, *k.v);
      continue;
    }
    // Values above 60 are cut to 60 without a log line; the lower bound is tested after that and
    // does warn.
    const double x = std::min(v.get<double>(), 60.0);
    if (x < k.lo) {
      log::warn("{}: REEL.{} {} is below {}; using {}", where, k.name, x, k.lo, k.lo);
      *k.v = k.lo;
    } else {
      *k.v = x;
    }
  }
  return r;
}

// ------------------------------------------------------------------ life

namespace {
// Hands the shrine's sort items and glows to the rooms renderer.
class ShrineDrawing : public RoomDrawing {
 public:
  // The Angel owns this object and is held here by reference, so the two live and die together.
  explicit ShrineDrawing(Angel& a) : _a(a) {}
  void sort_items(std::vector<SortItem>& out) override { _a.sort_items(out); }
  void draw_glows(Canvas& c) override { _a.draw_glows(c); }
  void draw_top(Canvas& c) override { _a.draw_words(c); }

 private:
  Angel& _a;
};
}  // namespace

// The destructor is defined here, not in the header, because the header only forward-declares
// RoomDrawing and unique_ptr needs the full type to delete it.
Angel::Angel(Catacombs& c) : cat(c), g(c.game), _drawing(std::make_unique<ShrineDrawing>(*this)) {}
Angel::~Angel() = default;

// REEL is a copy: data loaded later has no effect until this is called again. Changing it in
// mid-visit would shift the landing times too, as they are worked out from it on each call.
void Angel::use_data() { REEL = ReelTune::from_json(jr::object(cat.data.json, "REEL"), "data/catacombs.json"); }

// Dropping `tr` also shuts both chests again, since their opening times live in it. `roll` can
// stay, because ask() refills it.
void Angel::reset() {
  active = done = false;
  t = 0;
  tr.reset();
  near = false;
  hide_panel();
}

Vec2 Angel::feet_local() const { return cat.local(g.p.pos + Catacombs::FEET); }

// Called on each room update, so the button appears as soon as there is a HUD and is made only
// once. Without a HUD the visit still runs.
void Angel::make_ask_button() {
  if (ask_button || !g.hud) return;
  auto b = std::make_unique<AskButton>(*this, g.hud->font);
  ask_button = g.hud->add_overlay("shrine_ask", Hud::SHRINE_LAYER, std::move(b));
}

// The panel is made on first use, one layer above the ask button. The visibility test keeps
// repeated calls from room_update() from showing it again each tick.
void Angel::show_panel() {
  if (!g.hud) return;
  if (!panel) {
    auto p = std::make_unique<BlessPanel>(*this, g.hud->font, g.hud->_small);
    panel = g.hud->add_overlay("shrine_bless", Hud::SHRINE_LAYER + 1, std::move(p));
  }
  if (panel && !panel->visible()) g.hud->_show_only("shrine_bless");
}

void Angel::hide_panel() {
  if (panel && panel->visible()) panel->set_visible(false);
}

// The clock moves first, then landing, question, panel, chests, clearing and exit are judged
// against the new time. Before a visit only `near` is worked out; after it nothing advances, so
// `t` stands still.
void Angel::room_update(double dt) {
  make_ask_button();
  if (done) {
    near = false;
    return;
  }
  const Vec2 lp = feet_local();
  if (!tr) {
    // The hero's feet must be above y 216 and between x 58 and 198. There is no upper limit, so
    // standing behind the angel counts as well.
    near = lp.y < ANGEL.y + NEAR_BELOW && std::fabs(lp.x - ANGEL.x) < NEAR_SIDE;
    return;
  }
  ShrineVisit& v = *tr;
  near = false;
  t += dt;
  const int i = latest();
  // With the built-in tune the free blessing lands at 0.5 + 0.3 + 2.6 = 3.4 s on the visit clock.
  // From here deciding() is true, though take() and leave() still wait for the question to open.
  if (v.given <= i && t - bless_start(i) >= bless_pre(i) + spin_time()) v.given = i + 1;
  // The question opens here, not when the panel draws: a hidden panel or a
  // headless run gets its answers at the same moment.
  if (v.offer_at < 0 && v.no_at < 0 && question_k() >= 1) v.offer_at = t;
  // Back in play after a level-up or a pause that covered the panel.
  const bool panel_wanted = v.no_at < 0 || t - v.no_at <= PANEL_GONE;
  if (panel_wanted)
    show_panel();
  else
    hide_panel();
  // Until NO is answered the chests cannot open, the room does not clear and the exit is not
  // checked.
  if (v.no_at < 0) return;

  // Measured from the feet to a point 4 px below the chest's position: for the health chest at
  // (78, 186), within 24 px of (78, 190).
  auto close_to = [&](Vec2 chest) { return (lp - (chest + Vec2{0, 4})).length() <= CHEST_REACH; };
  if (!v.heal_at && close_to(HEAL_CHEST)) {
    v.heal_at = t;
    // The missing health must be read before hp is overwritten. A hero at full health still opens
    // the chest, only without a number.
    v.healed = std::max(0.0, g.max_hp() - g.p.hp);
    g.p.hp = g.max_hp();
    if (v.healed > 0) g.add_num(g.p.pos + Vec2{-14, -24}, v.healed, 1.0, HEAL_NUM);
    Sound::play("star");
  }
  if (!v.coin_at && close_to(CHEST)) {
    v.coin_at = t;
    g.run_paws += CHEST_COINS;
    Sound::play("paw_coin");
  }
  // CLEAR_AFTER is longer than PANEL_GONE, so the panel is hidden before the room clears. clear_at
  // is on the rooms' clock, not the visit's, and is set a quarter second back; the test for a
  // negative value keeps it from being set again.
  if (t - v.no_at > CLEAR_AFTER && cat.clear_at < 0) cat.clear_at = cat.t - 0.25;
  // Walking out past the top wall ends the visit. `tr` is kept, so opened chests are still drawn
  // open until reset().
  if (lp.y < cat.data.WALL_TOP - 4) {
    active = false;
    done = true;
    hide_panel();
  }
}

// Needs `near` from the latest room_update(), and works once a room: `tr` and then `done` turn
// further calls away until reset().
void Angel::ask() {
  if (!near || tr || done) return;
  near = false;
  Sound::play("ui_confirm");
  active = true;
  cat.bless_rooms += 1;
  t = 0;
  roll.clear();
  for (const Json* list : {&jr::array(g.db->get_table("weapons"), "weapons"),
                           &jr::array(g.db->get_table("upgrades"), "upgrades")})
    for (const Json& row : *list) {
      // Only ids with a picture join the roll, otherwise the reel would show the snack in place of
      // each missing card.
      const std::string id = jr::str(row, "id", "");
      if (has_card(id)) roll.push_back(id);
    }
  // With no card picture at all the reel still turns, on the snack's.
  if (roll.empty()) roll.push_back("snack");
  // Built whole before it is moved into `tr`. `bless` and `cards` must stay the same length, as
  // latest() counts the one and reel_items() indexes the other. The seed is drawn once here, and
  // each reel of the visit derives from it.
  ShrineVisit v;
  v.bless = {FREE_AT};
  v.cards = {g.blessing_offer()};
  v.seed = g.rng.uniform();
  tr = std::move(v);
  g.joy.reset();
  show_panel();
}

// ------------------------------------------------------------------ answers

bool Angel::deciding() const { return tr && tr->given > 0 && static_cast<int>(tr->took.size()) < tr->given; }

// True for both questions, take or leave and buy or NO; deciding() tells which one is open.
bool Angel::answering() const { return tr && tr->offer_at >= 0 && t >= tr->offer_at && tr->no_at < 0; }

int Angel::price() const { return static_cast<int>(PRICE_BASE + PRICE_STEP * (tr ? tr->paid : 0)); }

// Each purse is held at zero on its own, so a negative count in one does not eat into the other.
int Angel::coins() const { return std::max(0, g.run_paws) + std::max(0, jr::integer(g.save, "paw_coins", 0)); }

// Moves the question on from take or leave to buy or NO, giving the box 0.32 s to fold over. A
// decision at 5.0 s lets buy() answer from 5.32 s.
void Angel::stamp_decision() {
  tr->decided_at = t;
  tr->offer_at = t + FOLD;
}

// took.size() is the index of the undecided blessing, so the offer must be applied before the push
// moves that index on.
void Angel::take() {
  if (!deciding() || tr->offer_at < 0) return;
  g.apply_offer(tr->cards[tr->took.size()].offer);
  tr->took.push_back(true);
  stamp_decision();
  Sound::play("card_pick");
}

// Records the refusal without applying the offer. Only the first decision, which is on the free
// blessing, counts as skipped here.
void Angel::leave() {
  if (!deciding() || tr->offer_at < 0) return;
  if (tr->took.empty()) cat.bless_skipped += 1;
  tr->took.push_back(false);
  stamp_decision();
  Sound::play("ui_back");
}

// Refused while a landed blessing is undecided, while a reel is turning (offer_at is -1) and
// during the fold after a decision.
void Angel::buy() {
  if (!tr || tr->offer_at < 0 || t < tr->offer_at || tr->no_at >= 0 || deciding()) return;
  // The save is read afresh: a cloud sync may have replaced it since the last buy.
  const int cost = price();
  if (coins() < cost) return;
  // The run's coins go first and the save pays the rest. A cost of 250 with 180 in the run and 100
  // saved leaves 0 and 30.
  const int from_run = std::min(std::max(0, g.run_paws), cost);
  g.run_paws -= from_run;
  g.save["paw_coins"] = std::max(0, jr::integer(g.save, "paw_coins", 0)) - (cost - from_run);
  tr->paid += 1;
  tr->cards.push_back(g.blessing_offer());
  tr->bless.push_back(t);
  // Closes the question until room_update() sees the new reel landed and its box fully dropped.
  // Without this a second purchase could go through while the reel turns.
  tr->offer_at = -1;
  Sound::play("paw_coin");
}

// Setting no_at ends frozen() and lets room_update() go on to the chests, the clearing and the
// exit.
void Angel::no_thanks() {
  if (!tr || tr->offer_at < 0 || t < tr->offer_at || tr->no_at >= 0 || deciding()) return;
  tr->no_at = t;
  if (tr->paid == 0) cat.bless_skipped += 1;
}

// ------------------------------------------------------------------ timing

int Angel::latest() const { return tr ? static_cast<int>(tr->bless.size()) - 1 : -1; }

// An index without a blessing gives 0, so the clocks built on this can be read when there is no
// visit.
double Angel::bless_start(int i) const {
  if (!tr || i < 0 || i >= static_cast<int>(tr->bless.size())) return 0;
  return tr->bless[static_cast<std::size_t>(i)];
}

// Seconds before the reel turns: 0.3 for the free blessing, 0.55 for a bought one, whose panel
// first shrinks and settles.
double Angel::bless_pre(int i) const { return i == 0 ? 0.3 : SHRINK + SETTLE; }

// From the first turn until the blessing counts as landed, the still hold included: 0.8 + 1.5 +
// 0.3 = 2.6 s with the built-in tune.
double Angel::spin_time() const { return REEL.race + REEL.glide + REEL.hold; }

// The distance is speed times race plus the area under the slowing curve, rounded so that the reel
// stops on an item. Built-in: 14 * 0.8 + 14 * 1.5 / 2.5 = 19.6, so 20 items.
int Angel::reel_ticks() const {
  const double raw = REEL.speed * REEL.race + REEL.speed * REEL.glide / REEL.ease;
  return std::max(1, static_cast<int>(std::lround(raw)));
}

// Distance and speed are both scaled by the rounded over the raw length (20 / 19.6), so the glide
// ends exactly on the last item. The glide's speed is the derivative of its distance and starts at
// the race's speed, so there is no jump between them. Built-in, at 1.55 s: half the glide is gone,
// about 18.5 items passed, about 5 items a second.
std::pair<double, double> Angel::reel_pos(double e) const {
  const double s = REEL.speed, r = REEL.race, gl = REEL.glide, p = REEL.ease;
  const double raw = s * r + s * gl / p;
  const double scale = raw > 0 ? reel_ticks() / raw : 1.0;
  e = std::max(0.0, e);
  if (e < r) return {s * e * scale, s * scale};
  const double u = clamp01((e - r) / gl);
  const double dist = s * r + (s * gl / p) * (1 - std::pow(1 - u, p));
  const double speed = s * std::pow(1 - u, p - 1);
  return {dist * scale, speed * scale};
}

// Builds a blessing's strip once and keeps it in the visit. Entry k + 4 holds position k, with
// four spare items at either end for the window, so with 20 ticks there are 29 entries and the won
// card sits at 24. The reference is good only until a later purchase makes `reels` grow.
const std::vector<std::string>& Angel::reel_items(int i) {
  static const std::vector<std::string> none;
  if (!tr || i < 0 || i >= static_cast<int>(tr->cards.size())) return none;
  auto& reels = tr->reels;
  // Sized for all cards before a reference into it is taken: the recursive call below then finds
  // nothing to resize, and `list` stays valid.
  if (reels.size() < tr->cards.size()) reels.resize(tr->cards.size());
  std::vector<std::string>& list = reels[static_cast<std::size_t>(i)];
  if (!list.empty()) return list;
  // Bought reels open on the window the last one stopped on: build it first.
  if (i > 0) reel_items(i - 1);
  const int n = reel_ticks();
  const std::string& art = tr->cards[static_cast<std::size_t>(i)].art;
  const std::vector<std::string>& pool = roll.empty() ? std::vector<std::string>{"snack"} : roll;
  // Seeded from the visit and the index alone, so a reel comes out the same whenever the panel
  // first asks for it, and g.rng is not advanced by drawing.
  Rng rng(fnv1a(fmt::format("{}:{}", tr->seed, i)));
  auto draw = [&] { return pool[static_cast<std::size_t>(rng.uniform() * static_cast<double>(pool.size())) % pool.size()]; };
  list.assign(static_cast<std::size_t>(n) + 9, std::string());
  for (int k = -4; k <= n + 4; ++k) {
    std::string& at = list[static_cast<std::size_t>(k + 4)];
    if (k == n) {
      at = art;
      continue;
    }
    const std::string* before = k > -4 ? &list[static_cast<std::size_t>(k + 3)] : nullptr;
    at = draw();
    // Redraws to avoid two equal neighbours, and the won card just before its own place. The limit
    // of 20 tries ends the loop when the pool has a single entry.
    for (int tries = 0; tries < 20 && ((before && at == *before) || (k == n - 1 && at == art)); ++tries) at = draw();
  }
  // The item just after the won card. If it still equals the card, the entry three places on in
  // the pool is taken, wrapping round: card 8 of a pool of 10 gives entry 1.
  std::string& after = list[static_cast<std::size_t>(n + 5)];
  if (after == art) {
    const auto it = std::find(pool.begin(), pool.end(), art);
    const std::size_t from = it == pool.end() ? 2 : static_cast<std::size_t>(it - pool.begin()) + 3;
    after = pool[from % pool.size()];
  }
  if (i > 0) {
    const std::vector<std::string>& prev = reels[static_cast<std::size_t>(i - 1)];
    const int pn = static_cast<int>(prev.size()) - 9;
    // The last nine items of the previous reel become the first nine here. Its won card, fifth of
    // the nine, falls on position 0, so the new reel starts on the picture the old one stopped on.
    for (int k = 0; k < 9 && pn + k < static_cast<int>(prev.size()); ++k)
      list[static_cast<std::size_t>(k)] = prev[static_cast<std::size_t>(pn + k)];
  }
  return list;
}

// Negative until the blessing's start: a visit opens at -0.5, as the free one begins at FREE_AT.
double Angel::since_start() const { return t - bless_start(latest()); }

double Angel::since_landed() const {
  const int i = latest();
  return since_start() - (bless_pre(i) + spin_time());
}

// Stays 0 until 0.3 s after landing and reaches 1 at 0.55 s, when room_update() opens the answers.
// The second factor keeps the box shut until the frame has fully opened, which OPEN_TIME puts at
// 0.3 s as well.
double Angel::question_k() const {
  if (!tr) return 0;
  const double lk = since_landed();
  if (lk < 0) return 0;
  const double open = clamp01(lk / OPEN_TIME);
  const double ck = clamp01((open - 0.6) / 0.4);
  return ease_out((lk - QUESTION_AT) / QUESTION_IN) * ck;
}

// Centres the stack, from the modal's top to the bottom of the ask box, in the view. At a height
// of 522 the top belongs at 150, so the panel rises 90 px from 240; `ok` scales the move from 0 to
// 1.
double Angel::lift_for(double height, double ok) { return std::round((MODAL.y - (height - STACK_H) / 2) * ok); }

// Fades in from 0.3 to 0.6 s of the visit, then falls to 0.4 once the latest blessing is 2.6 s
// old. A purchase restarts that count and brings the full light back.
double Angel::glow() const {
  if (!tr) return 0;
  return clamp01((t - 0.3) / 0.3) * (since_start() < BLESS_GLOW ? 1.0 : 0.4);
}

// ------------------------------------------------------------------ pictures

bool Angel::has_card(std::string_view id) {
  // The name test comes first, so an unfit id is never made into a path.
  return CatacombData::good_name(id) && io::package_exists(fmt::format("{}{}.png", CARD_DIR, id));
}

const Texture& Angel::card_tex(std::string_view id) {
  // Ids form paths only as [a-z0-9_]; any other shows the snack.
  const std::string key = has_card(id) ? std::string(id) : std::string("snack");
  auto it = _cards.find(key);
  // A failed load is stored as an empty texture, so it is not tried again. Map nodes do not move,
  // so references handed out earlier survive later inserts.
  if (it == _cards.end()) {
    std::optional<Texture> t = Texture::load_package(fmt::format("{}{}.png", CARD_DIR, key));
    it = _cards.emplace(key, t ? std::move(*t) : Texture()).first;
  }
  return it->second;
}

// Loaded at the first drawing, so a run that draws nothing reads no pictures. The flag is set
// before loading, so missing files are not looked for each frame.
void Angel::load_art() {
  if (_loaded) return;
  _loaded = true;
  auto load = [](std::string_view name) {
    std::optional<Texture> t = Texture::load_package(fmt::format("{}{}.png", ANGEL_DIR, name));
    return t ? std::move(*t) : Texture();
  };
  _idle = load("angel_cat_idle");
  _bless = load("angel_cat_bless");
  _pedestal = load("angel_pedestal");
}

// ------------------------------------------------------------------ drawing

void Angel::sort_items(std::vector<SortItem>& out) {
  // The points given here place the items in the sort, apart from where they are drawn: the angel
  // at y 136 of the room, the chests at y 172.
  if (!cat.L->angel) return;
  const Vec2 o = cat.origin;
  out.push_back({o + ANGEL + Vec2{0, 16}, [this](WorldView& v) { draw_angel(v); }});
  out.push_back({o + CHEST - Vec2{0, 14}, [this](WorldView& v) { draw_chest(v, false); }});
  out.push_back({o + HEAL_CHEST - Vec2{0, 14}, [this](WorldView& v) { draw_chest(v, true); }});
}

void Angel::draw_angel(WorldView& v) {
  load_art();
  Canvas& c = v.canvas();
  const Vec2 a = cat.origin + ANGEL - v.cam();
  const double gl = glow();
  const double clock = g.clock;
  // Light falling from the top wall onto her, the widest shaft faintest.
  const double wall_y = cat.origin.y - v.cam().y;
  // Six centred bands, 36 px down to 6 px wide, lie over one another, so the light adds up towards
  // the middle.
  for (int k = 0; k < 6; ++k) {
    const double w = 36 - 6 * k;
    c.fill_rect({std::round(a.x - w / 2), wall_y, w, a.y + 20 - wall_y}, SHAFT.alpha(0.025 + 0.03 * gl));
  }
  // The pedestal: slab, body and base.
  if (!_pedestal.empty())
    c.texture(_pedestal, {a.x - _pedestal.width() / 2.0, a.y + 19});
  // Her sheet: the blessing while her light is full, else the idle loop.
  const double bt = since_start();
  // The dimmed light of 0.4 is below 0.7, and the fade-in passes 0.7 at 0.51 s, just after the
  // free blessing starts at 0.5 s.
  const bool blessing = gl > 0.7 && bt < 2.5;
  int frame = static_cast<int>(std::floor(clock * 4)) % 8;
  if (blessing) {
    // The last frame is the fallback for the 0.1 s between the end of the holds at 2.4 s and the
    // switch to idle at 2.5 s. At 1.4 s the running sum first exceeds the time at 2.0, which gives
    // frame 5.
    frame = 7;
    double acc = 0;
    for (int f = 0; f < 8; ++f) {
      acc += BLESS_HOLD[static_cast<std::size_t>(f)];
      if (bt < acc) {
        frame = f;
        break;
      }
    }
  }
  const Texture& sheet = blessing ? _bless : _idle;
  const int hover = px(2 * std::sin(2 * PI * clock / 2.4));
  if (!sheet.empty())
    c.texture_region(sheet, {frame * FRAME, 0, FRAME, FRAME}, {a.x - FRAME / 2.0, a.y + 21 - FRAME + hover});
  // Rings of light while she blesses.
  if (gl > 0) {
    for (int r = 0; r < 4; ++r) {
      const double rad = 22 + 6 * r + 4 * gl;
      // The dot count grows with the radius to keep the spacing even: at full light 182 dots at
      // radius 26 and 308 at 44.
      const int n = std::max(12, static_cast<int>(7 * rad));
      const Color col = RING.alpha(0.12 * gl * (1 - r / 4.0));
      for (int j = 0; j < n; ++j) {
        const double an = 2 * PI * j / n;
        c.fill_rect({std::round(a.x + std::cos(an) * rad), std::round(a.y - 8 + std::sin(an) * rad * 0.8), 1, 1}, col);
      }
    }
  }
  // Three sparkles about her.
  const std::array<std::array<double, 3>, 3> sparks = {{{-24, -22, 0}, {23, -8, 0.5}, {-9, -32, 0.3}}};
  for (const auto& s : sparks) {
    const double k = std::sin((1.5 * clock + s[2]) * 2 * PI) / 2 + 0.5;
    const Vec2 p{std::round(a.x + s[0]), std::round(a.y + s[1])};
    const Color col = kit::WHITE.alpha(k);
    c.fill_rect({p.x, p.y, 1, 1}, col);
    if (k > 0.4) {
      c.fill_rect({p.x - 1, p.y, 3, 1}, col);
      c.fill_rect({p.x, p.y - 1, 1, 3}, col);
    }
  }
}

// The invitation and the chests' hints lie in the hero's path up the room:
// they draw on the top layer, over the hero and its health tag, so they read
// wherever it walks.
void Angel::draw_words(Canvas& c) {
  if (!cat.L || !cat.L->angel || !g.hud) return;
  const Vec2 a = cat.origin + ANGEL - g.cam;
  const BitmapFont& font = g.hud->font;
  // The invitation, at the run's first shrine only.
  double inv = 0;
  // ask() has already raised bless_rooms, so it is 1 during the first visit, when the text fades
  // over 0.4 s, and higher in later ones, which show none.
  if (tr)
    inv = cat.bless_rooms > 1 ? 0 : 1 - clamp01(t / 0.4);
  else if (!done && cat.bless_rooms == 0)
    inv = 1 - (ask_button ? ask_button->k : 0);
  if (inv > 0) {
    kit::text_centered(c, font, "THE ANGEL CAT GIVES A FREE GIFT", a.x, a.y + 102, 9, kit::BONE.alpha(inv),
                       {.shadow = kit::DARK.alpha(inv)});
    kit::text_centered(c, font, "WALK UP AND ASK HER", a.x, a.y + 114, 9, kit::DIM.alpha(inv),
                       {.shadow = kit::DARK.alpha(inv)});
  }
  // The chests' hints after NO, gone once both are open.
  if (tr && tr->no_at >= 0) {
    double h = clamp01((t - tr->no_at - 0.3) / 0.3);
    // The fade starts from the later of the two openings, so the hints stay until both chests have
    // been opened.
    if (tr->heal_at && tr->coin_at) h *= 1 - clamp01((t - std::max(*tr->heal_at, *tr->coin_at)) / 0.4);
    if (h > 0) {
      const double y = cat.origin.y + HEAL_CHEST.y - g.cam.y;
      kit::text_centered(c, font, "LEFT CHEST: HEALTH", a.x, y + 46, 9, kit::BONE.alpha(h),
                         {.shadow = kit::DARK.alpha(h)});
      kit::text_centered(c, font, "RIGHT CHEST: PAW COINS", a.x, y + 58, 9, kit::DIM.alpha(h),
                         {.shadow = kit::DARK.alpha(h)});
    }
  }
}

void Angel::draw_chest(WorldView& v, bool heal) {
  Canvas& c = v.canvas();
  const Vec2 at = cat.origin + (heal ? HEAL_CHEST : CHEST) - v.cam();
  // The conditional yields a temporary copy, whose life the reference extends to the end of the
  // function; it does not point into the visit.
  const std::optional<double>& opened = tr ? (heal ? tr->heal_at : tr->coin_at) : std::optional<double>{};
  const Texture& tex = g.art->sprite(opened ? "chest_open" : "chest");
  c.texture(tex, {std::round(at.x - 12), std::round(at.y - 10)});
  const Texture* icon = g.art->find_icon(heal ? "life" : "paw");
  auto icon_at = [&](Vec2 p, double alpha) {
    if (icon) c.texture(*icon, {std::round(p.x - icon->width() / 2.0), std::round(p.y - icon->height() / 2.0)},
                        {.modulate = kit::WHITE.alpha(alpha)});
  };
  if (!opened) {
    if (heal) icon_at(at + Vec2{0, -18 + std::round(1.5 * std::sin(3 * g.clock))}, 1);
    return;
  }
  const double d = t - *opened;
  if (d < 0.9) {
    const int n = heal ? 6 : 8;
    const double step = heal ? 0.3 : 0.25, sp = heal ? 50 : 60;
    for (int j = 0; j < n; ++j) {
      // Fans the icons evenly about straight up, 0.75 rad to either side for the six hearts' step
      // of 0.3. The squared term below slows their climb like gravity.
      const double an = -PI / 2 + (j - (n - 1) / 2.0) * step;
      icon_at(at + Vec2{std::cos(an) * sp * d, std::sin(an) * sp * d + sp * d * d - 10}, 1 - d / 0.9);
    }
  }
  // Only coins are counted up here; the healed amount was already shown by room_update().
  if (!heal && d >= 0.2 && d < 1.4 && g.hud) {
    const double k = 1 - clamp01((d - 1.0) / 0.4);
    kit::text_centered(c, g.hud->font, fmt::format("+{}", CHEST_COINS), at.x, at.y - 20 - 8 * (d - 0.2), 9,
                       kit::GOLD_LIGHT.alpha(k), {.shadow = kit::DARK.alpha(k)});
  }
}

void Angel::draw_glows(Canvas& c) {
  if (!cat.L->angel) return;
  const Vec2 cam = g.cam;
  const double gl = glow();
  const Vec2 a = cat.origin + ANGEL - cam - Vec2{0, 6};
  const std::array<std::array<double, 2>, 3> discs = {{{26, 0.04 + 0.04 * gl}, {16, 0.06 + 0.05 * gl}, {9, 0.08 + 0.06 * gl}}};
  for (const auto& d : discs) {
    const int r = static_cast<int>(d[0]);
    const Color col = WARM.alpha(d[1]);
    for (int y = -r; y <= r; ++y) {
      // Half the width of the disc's row: at radius 26 and 10 rows from the middle, sqrt(676 -
      // 100) = 24, so the row is 49 px wide.
      const int hw = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r * r - y * y))));
      c.fill_rect({std::round(a.x) - hw, std::round(a.y) + y, 2.0 * hw + 1, 1}, col);
    }
  }
}

// Whether there is a visit is hashed before the early return, so no visit and a fresh one differ.
// Unopened chests go in as -1, which no visit time can equal. The built reels are left out, as
// they are a cache made on demand by the panel.
void Angel::hash_state(Hasher& h) const {
  hash_each(h, active, done, t, near, tr.has_value());
  if (!tr) return;
  hash_each(h, tr->given, tr->paid, tr->offer_at, tr->no_at, tr->seed, tr->decided_at, tr->healed);
  h.add(static_cast<std::uint64_t>(tr->took.size()));
  h.add(tr->heal_at.value_or(-1));
  h.add(tr->coin_at.value_or(-1));
}

}  // namespace zint

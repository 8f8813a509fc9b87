#pragma once
// The game node: builds every component once, owns the run's state machine,
// steps the run each frame in a fixed order, prepares the frame for the
// drawing layers and turns input into the touch stick, pause and card picks.
// Components keep a reference to it and read and write its fields directly.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/game_database.h"
#include "engine/core/json_read.h"
#include "engine/core/rect.h"
#include "engine/core/rng.h"
#include "engine/core/vec2.h"
#include "engine/scene/node.h"
#include "game/offer.h"
#include "game/record_pool.h"
#include "game/run_records.h"
#include "game/run_tally.h"

namespace zint {

class Account;
class Tuning;
class PixelArt;
class Weapons;
class FieldBosses;
class BossFight;
struct LightHole;
class Catacombs;
class CatacombsView;
class Hud;
class WorldView;
class DarknessLayer;
class GlowView;
class TopView;

// Rows of a table by their id. The pointers are into GameDatabase's tables,
// which never gain or lose entries after start-up.
using RowIndex = std::map<std::string, Json*, std::less<>>;

// Frame data rebuilt every frame for the drawing layers.
struct Prop {
  std::string kind;  // "skull" or "bones"
  Vec2 pos;
  bool flip = false;
};
struct Candle {
  Vec2 pos;
  double ph = 0.0;
};
using PropCell = std::pair<int, int>;
struct Wick {
  PropCell key;
  Vec2 pos;
};

// The open-crypt mission's phase: foes stream and kills count (hunt), the
// floor is cleared and the arena shown (warn), the field boss fights (boss),
// the boss fell and its loot flies (down); rooms stages stay in rooms.
enum class Phase : std::uint8_t { Hunt, Warn, Boss, Down, Rooms };
// "hunt", "warn", "boss", "down", "rooms": the checksum and the run line.
const char* phase_name(Phase p);

class Game : public Node {
 public:
  static constexpr int MAX_HOLES = 128;
  static constexpr double JOY_MAX = 26.0;   // stick drag that gives full speed
  static constexpr double JOY_DEAD = 4.0;   // stick dead zone
  static constexpr int PROP_CELL = 40;      // px per prop cell
  static constexpr double MAX_STEP = 0.05;  // the run never moves more than this a frame

  enum class State { TITLE, BRIEF, PLAY, LEVEL, PAUSE, DYING, OVER, CHEST };

  // The touch stick: `id` is the touch index, -1 for the mouse.
  struct Joy {
    int id = -1;
    Vec2 start;
    Vec2 cur;
  };

  explicit Game(std::uint64_t seed = 0x5eed'2026ULL);
  ~Game() override;

  // ---- components (set once at start-up)
  GameDatabase* db = nullptr;
  Account* account = nullptr;
  Tuning* tuning = nullptr;
  std::unique_ptr<PixelArt> art;
  std::unique_ptr<Weapons> weapons;
  std::unique_ptr<FieldBosses> bosses;
  std::unique_ptr<Catacombs> cat;
  CatacombsView* cat_view = nullptr;
  Node* cat_over = nullptr;
  Hud* hud = nullptr;

  // The gameplay generator. Drawing, sound and art use their own.
  Rng rng;

  // ---- tables, shared with the loader (never null; an absent table or row
  // points at an empty dictionary of this node)
  Json* hero;
  Json* progression;
  Json* waves;
  Json* skills_cfg;
  Json* stages_cfg;
  Json* chest_cfg;
  Json* paw_cfg;
  StageDef stage;
  RowIndex boss_defs;
  RowIndex weapon_defs;
  RowIndex upgrade_defs;
  RowIndex enemy_defs;
  Json* snack_def;
  int max_weapon_level = 5;
  int max_upgrade_level = 5;
  // The row of `id` in an index, or an empty dictionary.
  static const Json& row(const RowIndex& index, std::string_view id);
  // A row for bodies that no table row describes (a field boss's body, a
  // room foe): kept for the game's life, one per distinct contents, so such
  // a body points at it as a table foe points at its own (Enemy::take_row).
  const Json& look_row(Json row);

  // ---- the save (the account client may replace it whole between frames)
  Json save = Json::object();

  // ---- flow
  State state = State::TITLE;
  bool dev_hold = false;
  double clock = 0.0;
  std::vector<Offer> offered;
  std::optional<Joy> joy;

  // ---- hero and equipment
  Player p;
  Json equip = Json::object();     // weapon id -> level, in slot order
  Json passives = Json::object();  // upgrade id -> level, in slot order
  Json timers = Json::object();    // weapon id -> seconds
  double orb_ang = 0.0;
  Vec2 paw_last;
  int paw_side = 1;

  // ---- lists of records
  RecordList<Enemy> enemies;
  RecordList<Coin> coins;
  RecordList<Paw> paws;
  RecordList<Drop> drops;
  RecordList<Chest> chests;
  RecordList<Projectile> proj;
  RecordList<Ring> rings;
  RecordList<Num> nums;
  RecordList<Particle> parts;
  RecordList<Swipe> swipes;
  RecordList<Pouch> pouches;
  RecordList<Cloud> clouds;
  RecordList<Dot> dots;
  RecordList<Boom> booms;
  RecordList<Toy> toys;
  RecordList<Print> prints;
  RecordList<Zap> zaps;
  // Spent records kept for reuse (make new ones through these).
  RecordPools pools;

  // ---- run counters
  double elapsed = 0.0;
  int kills = 0;
  int xp = 0;
  int lv = 1;
  int pending = 0;
  int coin_total = 0;
  int run_paws = 0;
  int bosses_down = 0;
  std::array<bool, StageDef::MAX_STARS> stars_now{};
  int chests_opened = 0;
  std::set<PropCell> candles_lit;
  Json checkpoint = Json::object();
  // Paw coins of this run already paid into the save (a lost run banks its
  // coins, and a checkpoint restart plays on with them): zeroed by start_run.
  int run_banked = 0;
  // Counts for the balance tool, outside the checksum and the save.
  RunTally tally;

  // ---- open-crypt mission
  int leg = 0;
  int leg_kills = 0;
  double leg_t = 0.0;
  Phase phase = Phase::Hunt;
  double phase_t = 0.0;
  Rect arena;  // empty when there is none
  double arena_t = 0.0;
  double spawn_acc = 0.0;
  double catch_acc = 0.0;
  double next_wave = 75.0;
  int event_i = 0;
  int elite_leg = -1;
  double chest_timer = 0.0;
  std::shared_ptr<Chest> opening;
  int drop_paws = 0;
  std::vector<Wick> wicks;
  std::vector<Wick> far_wicks;
  double _wick_scan = 0.0;

  // ---- frame
  Vec2 view_size{360, 780};
  Vec2 cam;
  std::vector<Prop> props;
  std::vector<Candle> candles;
  std::vector<Vec2> orbs;
  // The darkness pass's shade: its alpha is the darkness (0.8 in the crypt).
  Color shade{9, 5, 15, 204};
  // The light holes packed this frame, in view px: (x, y, radius, strength).
  // Entries past hole_count() are left from earlier frames.
  const std::vector<std::array<float, 4>>& hole_buffer() const { return _holes; }
  int hole_count() const { return _hole_count; }

  // ---- operations
  void reset();
  void start_run();
  void begin_run();
  void set_paused(bool on);
  void game_over(bool won);
  bool rooms() const { return stage.rooms(); }
  const std::vector<LegDef>& legs() const { return stage.legs; }
  bool final_leg() const;
  bool pip_down() const;
  static double len1(Vec2 v);
  static double hash2(double x, double y);

  // The move input for this frame: keys (W/A/S/D, arrows) scaled to length 1,
  // replaced by the stick once it is dragged past its dead zone.
  Vec2 move_input() const;

  // ---- operations of other systems that this node calls
  void add_ring(Vec2 at, double radius, double life, Color color);
  void add_num(Vec2 at, double value, double life, Color color);
  void add_part(Vec2 at, Vec2 velocity, double life, Color color);

  // ---- combat
  void hurt_pip(double damage);
  void hurt(Enemy& e, double damage, Vec2 knock = {});
  void blast(Vec2 at, double r, double damage, Color color, double knock_speed = 120.0);
  // The live body nearest to `from`, strictly within `max_dist` and not in `skip`;
  // the first in list order on a tie.
  std::shared_ptr<Enemy> nearest(Vec2 from, double max_dist = 1e9, const HitSet* skip = nullptr) const;
  void boss_defeat(Enemy& e);
  // A test hook, for tests and the headless test autopilot only: in the
  // "boss" phase of an open-crypt leg whose boss has no body on the field
  // (it cannot fight yet), the boss falls at once, loot and all. False when
  // there is no such leg.
  bool clear_boss_leg();
  void boss_loot(Vec2 at, int lo, int hi);
  void drop_chest(Vec2 at);

  // ---- spawning
  // A new open-crypt foe on the ring around the hero: of `type`, or one drawn
  // from the mix when empty; at `angle`, or a random one. None when the type
  // has no row.
  std::shared_ptr<Enemy> spawn_enemy(std::string_view type = "", std::optional<double> angle = std::nullopt);
  std::shared_ptr<Enemy> spawn_minion(std::string_view type, Vec2 at);
  // How far the leg's kills lag behind its pace, 0 to 1.
  double behind() const;
  // The crypt events falling due and the leg's elite (open crypt, hunting).
  void run_events();
  // Every body on the floor goes in a puff, for the boss; no kills, no loot.
  void clear_floor();
  // A chest of a drawn rarity near the hero, when the table has one.
  void spawn_chest();

  // ---- run stats and level-up offers
  double bonus(std::string_view stat) const;
  double cd_mul() const;
  double max_hp() const;
  int need() const { return need_for(lv); }
  int need_for(int level) const;
  int eq_lv(std::string_view id) const;
  int pl(std::string_view id) const;
  // A weapon's value for a level key at its current level (0 and a log line
  // when the row lacks it).
  double st(std::string_view id, std::string_view key) const;
  // A weapon's tuning value for the key (null and a log line when absent).
  const Json& tune(std::string_view id, std::string_view key) const;
  std::string evolve_with(std::string_view id) const;
  std::vector<std::string> evolvable() const;
  void open_level();
  // Whether card i of the offer can be taken now: in LEVEL, once the level
  // row has played, and only a card of the offer. The one rule for the pick,
  // from a key, a tap or a test.
  bool can_pick(int i) const;
  void pick(int i);
  Blessing blessing_offer();
  void apply_offer(const Offer& offer);
  // The draw pool of a level-up: weighted entries, weapons first.
  std::vector<Offer> draw_pool(bool shrine_weights) const;
  // The entry a uniform draw u in [0, 1) takes from a weighted pool.
  static std::size_t weighted_index(const std::vector<Offer>& pool, double u);
  LevelUpCard level_card(const Offer& offer) const;
  // Index of the recommended entry of an offer.
  std::size_t recommended(const std::vector<Offer>& offer) const;
  Json finish_run(bool won);
  void finish_chest();
  void restart_checkpoint();
  void take_checkpoint();

  // ---- stars, stages and results
  int star_value(int i) const;
  // The stage's stars this game tracks (at most three).
  std::size_t star_count() const;
  // The stage's stars banked in the save, one flag a star.
  std::array<bool, StageDef::MAX_STARS> banked_stars() const;
  static std::string fmt_time(double seconds);
  int stage_index() const;
  bool stage_open(int i) const;
  void select_stage(int i);
  double fresh_chest_interval();

  // The frame preparation the drawing layers read (props in view, candle
  // orbs, light holes and shade), and the wicks' step (lighting those under
  // the hero, the far-wick scan every quarter second). Run by each frame
  // and the PLAY update; public for the benchmark.
  void prepare_frame();
  void update_wicks(double dt);

  // A hash of the run state, compared by replays to find where a run drifts.
  std::uint64_t checksum() const;

  // ---- Node
  void ready() override;
  void process(double dt) override;
  void draw(Canvas& canvas) override;
  void draw_end(Canvas& canvas) override;
  bool unhandled_input(const InputEvent& e) override;
  void focus_changed(bool focused) override;

 private:

  void start_up();
  void index_rows(RowIndex& index, const char* table, const char* list);
  void stock_records();
  void back_to_title();

  void play_update(double dt);
  void dying_step(double dt);

  // Steps that the run's systems fill in; each does nothing yet.
  void move_hero(double dt);           // speed, rooms or free movement, arena clamp
  void update_hero_timers(double dt);  // facing, walk/idle, blink, invulnerability, regeneration
  void update_spawning(double dt);     // spawning, catch-up, crypt events, the elite
  void update_legs(double dt);         // the open-crypt mission legs and boss calls
  void update_foes(double dt);         // foe steering, separation, contact
  void update_projectiles(double dt);  // projectile hits, piercing, bounces
  void update_gems(double dt);         // gem magnet and pickup
  void update_paws(double dt);         // paw coin magnet and pickup
  void update_drops(double dt);        // boss loot flight and pickup
  void level_ups();                    // experience to levels, queued level-ups, heal
  void step_effects(double dt);        // rings, swipes, numbers, particles age
  // The one pruning pass at the end of the step: what every system marked
  // spent leaves its list, in list order.
  void prune_lists();
  void prune_effects();                // the faded effects: the dying step has only these
  void check_stars();                  // star goals of the stage
  void update_chests(double dt);       // chest timer, spawning, opening
  void rebuild_props();                // props, lit candles, wicks in view
  void place_orbs();                   // candle orb positions
  void pack_holes();                   // light holes and darkness parameters
  void add_hole(Vec2 world, double radius, double strength);

  // The foe cell index of a step: bodies by 16-px cell, sorted by cell.
  struct CellEntry {
    std::uint64_t cell;
    std::size_t order;  // list order within a cell
    Enemy* e;
  };
  std::vector<CellEntry> _cells;
  void index_cells();
  void separate(Enemy& e);
  void pick_up_gem(Coin& c);

  WorldView* _world_view = nullptr;
  DarknessLayer* _darkness = nullptr;
  GlowView* _glow_view = nullptr;
  TopView* _top_view = nullptr;
  std::vector<std::array<float, 4>> _holes;
  int _hole_count = 0;
  std::vector<LightHole> _boss_holes;  // the fight's holes, gathered by pack_holes

  // Stand-ins for absent tables and rows, so the table fields are never null.
  std::array<Json, 8> _absent;
  std::deque<Json> _looks;  // look_row's rows; a deque never moves them

  // The first body identity this game can see: checksums count from it.
  std::uint64_t _first_body_id = 0;
};

const char* state_name(Game::State s);

}  // namespace zint

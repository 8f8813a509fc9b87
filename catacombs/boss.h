#pragma once
// The room boss of a rooms stage: its spawn in the room before, the warning,
// the fight (a wake delay, then one attack machine a kind: boss_widow.cpp,
// boss_hound.cpp, boss_choir.cpp, boss_king.cpp, boss_mourner.cpp), its
// hazards and minions, which hits count, the win and its loot, and what the
// HUD, the darkness and the hero's speed read from it. Drawing is in
// boss_draw.cpp. The bodies are `Enemy` records of the game's list with
// `custom` set and `cs.boss` (or `cs.minion`) marked.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catacombs/boss_config.h"
#include "catacombs/light_hole.h"
#include "engine/core/color.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"
#include "game/boss_fight.h"

namespace zint {

class Canvas;
class Catacombs;
class Hasher;
struct Enemy;
struct SortItem;
class RoomDrawing;

class Boss : public BossFight {
 public:
  static constexpr double WAKE = 0.8;        // room-clock s before a boss acts
  static constexpr double MUSIC_BACK = 2.2;  // s from a win to the run music
  static constexpr double BAR_AFTER = 1.0;   // s the emptied bar stays after a win
  static constexpr double SPEAR_GAP = 0.5;   // s between two spear hits that both hurt
  static constexpr double FADE = 1.4;        // s the beaten boss's picture fades
  // Anchors: px from a frame's top to the feet line (the frame's left edge
  // is at the feet x - half a frame).
  static constexpr int WIDOW_FEET = 51;
  static constexpr int HOUND_FEET = 57;
  static constexpr int HOUND_SINK = 34;
  static constexpr int KING_FEET = 62;
  static constexpr int MOURNER_HEM = 61;
  static constexpr int SKULL_MID = 16;  // the skull sheet's frames are centred on the ring point
  static constexpr int PUP_FEET = 28;
  static constexpr std::string_view FOLDER = "assets/sprites/catacombs_bosses/";

  enum class Kind : std::uint8_t { None, Widow, Hound, Choir, King, Mourner };
  static std::string_view kind_name(Kind k);
  static Kind kind_of(std::string_view name);  // None for a name that is no boss
  static bool is_kind(std::string_view name) { return kind_of(name) != Kind::None; }
  static std::string_view title(Kind k);

  // ---- records
  enum class BoltKind : std::uint8_t { Web, Note, Bone, Orb, Tear };
  struct Bolt {
    Vec2 p, v;
    double t = 0.0;
    BoltKind kind = BoltKind::Note;
    double dmg = 0.0;
    bool dead = false;
    double left = 0.0;   // web: px still to fly
    bool wave = false;   // note: weaves
    double until = 0.0;  // tear: world y where it ends
  };
  struct Web {
    Vec2 p;
    double t = 0.0;
  };
  struct Spike {
    Vec2 p;
    double at = 0.0, from = 0.0;
    bool hit = false;
  };
  struct TearLine {
    double x = 0.0, y0 = 0.0, y1 = 0.0, from = 0.0, at = 0.0;
    bool fell = false;
  };
  enum class PuffKind : std::uint8_t { Puff, Curse, Note, Wave, Shards, Dirt };
  struct Puff {
    Vec2 p;
    double t = 0.0;
    PuffKind kind = PuffKind::Puff;
    double r = 26.0;
  };
  struct Down {
    Kind kind = Kind::None;
    Vec2 f;
    int face = -1;
    double t = 0.0;
    bool music = false;
  };

  // ---- fight state, one struct a kind
  struct Common {
    double mode_at = 0.0;
    double cd = 1.2;
    int atk = 0;
    bool half = false;
  };
  struct WidowFight : Common {
    enum class Mode : std::uint8_t { None, Walk, Aim, Spit, Dim, Climb, Mark, Fall } mode = Mode::None;
    int lift = 0;
    double dim_k = 0.0;
    std::optional<Vec2> to;
    double to_until = 0.0;
    Vec2 aim;
    std::optional<Vec2> dim_to;
    Vec2 tgt;
  };
  struct HoundFight : Common {
    enum class Mode : std::uint8_t { None, Prowl, Crouch, Lunge, Skid, Dig, Under, Mark, Burst, Howl } mode = Mode::None;
    int orbit = 1;
    int lunges = 0;
    double dir = 0.0;
    double run_to = 0.0;
    double went = 0.0;
    bool bit = false;
    Vec2 tgt;
    bool howled = false;
    int dirt_tick = 0;
  };
  struct ChoirFight : Common {
    Vec2 center;
    double rot = 0.0;
    std::vector<std::shared_ptr<Enemy>> skulls;
    int cur = 0;
    int pat = 0;
    double warn_at = -1.0;
    double sing_at = -9.0;
  };
  struct KingFight : Common {
    enum class Mode : std::uint8_t { None, Walk, Raise, Strike, Fall, Pile, Rise } mode = Mode::None;
    int breaks = 0;
    bool moving = false;
    std::optional<Vec2> step;
    double step_until = 0.0;
    std::string next;
    double pile_hp = 0.0;
  };
  struct MournerFight : Common {
    enum class Mode : std::uint8_t { None, Drift, Weep, Wail, Merge, Scatter } mode = Mode::None;
    std::vector<std::shared_ptr<Enemy>> ghosts;
    Vec2 mid;
    double dir = 0.0;
    bool wail_hit = false;
  };
  using Fight = std::variant<std::monostate, WidowFight, HoundFight, ChoirFight, KingFight, MournerFight>;

  explicit Boss(Catacombs& cat);
  ~Boss() override;
  Boss(const Boss&) = delete;
  Boss& operator=(const Boss&) = delete;
  Catacombs& cat;
  // The renderer's hooks for this boss's layers (boss_draw.cpp).
  RoomDrawing& drawing();

  Kind kind = Kind::None;
  int room = -1;
  std::shared_ptr<Enemy> main;
  std::vector<std::shared_ptr<Enemy>> parts;
  Fight C;
  double unit = 15.0;
  std::vector<Bolt> bolts;
  std::vector<Web> webs;
  std::vector<Spike> spikes;
  std::vector<TearLine> tears;
  std::vector<Puff> puffs;
  std::optional<Down> down;
  double slow_until = -9.0;
  double warn_at = -1.0;
  bool started = false;
  double spike_hit = -9.0;
  // Typed from the catacomb data at each spawn, and again on the next frame
  // once the data is replaced (Catacombs::revision moves), so new data
  // reaches a fight in progress.
  BossConfigs cfg;
  // The random source for spots, phases and gaps: uniform in [0, 1). The
  // game's own generator unless a test scripts one.
  std::function<double()> uniform;

  void reset();
  // The room sequence's call: the kind a room's foe group names, at its point.
  void spawn(std::string_view kind, int room_number, Vec2 feet);
  // The same kind again, in `at.room` at `at.feet` (a fight begun anew).
  void start(const BossStart& at) override;
  void update(double dt) override;
  bool owns(const Enemy& body) const override;
  bool can_hurt(const Enemy& e) const override;
  void poke(Enemy& e) override;
  void hit(Enemy& e) override;
  void died(Enemy& e) override;
  double pip_slow() const override;
  bool on_web(Vec2 feet) const;
  // Empty while no bar shows.
  std::optional<BossBar> bar() const override;
  double warn_t() const override;
  void holes(std::vector<LightHole>& out) const override;
  // Whether a boss of the current room fights and is not down.
  bool fighting() const override;
  std::string_view state_name() const override;
  // The time in mode of the current fight.
  double tm() const;
  // The health unit of one hit in room n.
  static double unit_for(int n, double hp_per_hit, double floor_health, double boss_health);

  // ---- drawing (boss_draw.cpp)
  // Ground: the floor marks; Body: one body or minion; Air: the puffs.
  void draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const override;
  void draw_body(Canvas& c, Vec2 cam, const Enemy& e) const;
  void sort_items(std::vector<SortItem>& out) const;
  void draw_floor(Canvas& c, Vec2 cam) const;
  void draw_puffs(Canvas& c, Vec2 cam) const;
  void draw_over_dark(Canvas& c, Vec2 cam) const;
  void draw_glows(Canvas& c, Vec2 cam) const;
  // A sheet frame with a 1-px outline: clip 0 or alpha 0 draws nothing.
  void outlined(Canvas& c, std::string_view sheet, int frame, int size, Vec2 top_left, bool flip, Color outline,
                double alpha = 1.0, bool flash = false, std::optional<int> clip = std::nullopt) const;
  // Loaded on first use and kept (drawing changes nothing of the fight).
  const Texture& sheet(std::string_view name) const;
  const Texture& silhouette(std::string_view name) const;

  void hash_state(Hasher& h) const override;

  // ---- shared rules (public for the machines' tests)
  Vec2 feet() const;  // the hero's feet
  double now() const;
  bool move(Vec2& f, Vec2 d, double r, bool flying);
  Vec2 path_step(Vec2 from, Vec2 to);
  Vec2 free_point(Vec2 p, double r);
  Vec2 spot(const Enemy* body);
  static double ease_in(double k) { return k * k * k; }
  static double ease_out(double k) { return 1 - (1 - k) * (1 - k) * (1 - k); }
  void place();

 private:
  friend struct BossMachines;
  std::shared_ptr<Enemy> make_body(std::string_view type, double hits, double r, Vec2 f);
  std::shared_ptr<Enemy> make_minion(std::string_view type, Vec2 f);
  void step_minions(double dt);
  void step_bolts(double dt);
  void step_spikes();
  void step_tears();
  void lay_web(Vec2 p);
  void puff(Vec2 p, PuffKind k, double r = 26.0);
  void hurt_pip(double dmg);
  void beaten(Vec2 at, int face);
  void bolt(Vec2 p, double angle, double speed, BoltKind k, double dmg);
  void call_lings();

  void widow(double dt);
  void hound(double dt);
  void choir(double dt);
  void king(double dt);
  void mourner(double dt);
  void king_strike(KingFight& K);
  void place_tears(MournerFight& M);
  bool widow_walk(Vec2 target, double speed, double dt);

  void read_configs();

  std::unique_ptr<RoomDrawing> _drawing;
  int _cfg_at = -1;  // the catacomb data's revision cfg was read at
  mutable std::map<std::string, Texture, std::less<>> _sheets;
  mutable std::map<std::string, Texture, std::less<>> _silhouettes;
};

}  // namespace zint

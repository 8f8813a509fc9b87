#pragma once
// The open-crypt field boss: one fight at a time, inside the leg's arena. The
// boss's body is an ordinary `Enemy` in the game's list (marked `boss`), so
// weapons hurt it as they hurt any foe; this controller moves it, runs its
// warned attacks and the hazards they leave, and hurts the hero through the
// game's `hurt_pip`. It also hands the darkness its lights and the hero's
// movement its slow factor, and draws the fight (boss_draw.cpp).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catacombs/catacombs.h"
#include "engine/core/color.h"
#include "engine/core/rng.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "engine/gfx/texture.h"
#include "game/boss_fight.h"
#include "game/boss_look.h"

namespace zint {

class Canvas;
class Game;
struct Enemy;
struct BossPen;
class Hasher;

class Bosses : public BossFight {
 public:
  static constexpr double BOSS_R = 14.0;
  static constexpr double ENTER_SPEED = 70.0;
  static constexpr double ENTER_NEAR = 130.0;
  // A toll wave that never reaches its end (a wave speed of 0 from data)
  // still goes after this long, so waves cannot pile up.
  static constexpr double WAVE_LIFE_MAX = 12.0;
  static constexpr std::string_view FOLDER = "assets/sprites/bosses/";
  static const Color GOLD_LIGHT;
  static const Color ECTO;

  struct Orb {
    Vec2 pos, vel;
    bool dead = false;
  };
  struct Drop {
    Vec2 pos;
    double delay = 0.0;
    bool landed = false;
  };
  struct Puddle {
    Vec2 pos;
    double r = 11.0;
    double t = 0.0;
  };
  struct Fire {
    Vec2 pos;
    double t = 0.0;
    double ph = 0.0;
  };
  struct Wave {
    Vec2 pos;
    double r = 10.0;
    double gap = 0.0;   // direction of the safe gap, rad
    double half = 0.0;  // half the gap's width, rad
    bool hit = false;
    double life = 0.0;  // s since it started
  };
  struct Lash {
    double dir = 0.0;  // centre direction, rad
    bool hit = false;
  };
  struct Grave {
    Vec2 pos;
    double t = 0.0;  // s since its countdown began (starts at 0 or below)
    bool burst = false;
  };
  struct Sweep {
    double from = 0.0, to = 0.0, a = 0.0;  // rad
    double time = 0.0;                     // s
  };

  explicit Bosses(Game& game);
  Game& game;

  // ---- the fight
  std::string id;     // the current boss's id
  // Its row of the bosses table, read live (remote tuning edits it in place).
  const Json* T = nullptr;
  std::shared_ptr<Enemy> e;  // its body; none before the first fight
  double max_hp = 0.0;
  // "" when no boss has been started since the run's reset; "enter"; the
  // resting "walk" or "float"; an attack state; "dead".
  std::string state;
  double st = 0.0;  // s in the current state
  double t = 0.0;   // s since the boss started
  double cd = 0.0;  // s before the next attack (counts only while resting)
  int face = -1;
  std::string next;
  Vec2 dir{1, 0};
  double travelled = 0.0;
  double alpha = 1.0;
  int waves = 0;
  Vec2 to;
  std::vector<Vec2> pack;
  std::vector<Orb> orbs;

  // ---- hazards of the candle imp lord, the mourning bell and the gravekeeper
  std::vector<Drop> rain;
  std::vector<Puddle> puddles;
  std::vector<Fire> fires;
  double drop_at = 0.0;
  std::vector<Wave> sound;
  double gap_at = 0.0;
  int zig = 1;
  int tolled = 0;
  std::optional<Lash> lash;
  std::vector<Grave> graves;
  std::optional<Sweep> sweep;
  bool rage = false;
  bool second = false;

  // ---- sheets and their white flash copies, by name
  std::map<std::string, Texture, std::less<>> tex, white;

  // ---- operations
  // Picks the boss of the next fight by its id (its row read live from the
  // game's bosses table) and returns the fight to start.
  BossFight& call(std::string_view boss_id);
  // Sets up the fight called and appends its body to the game's foes.
  void start(const BossStart& at) override;
  // One frame of the fight; nothing while `state` is "".
  void update(double dt) override;
  bool owns(const Enemy& body) const override { return e && &body == e.get(); }
  // The boss has fallen.
  void died(Enemy& body) override;
  void on_dead();
  // Forgets the boss's marks, shots and hazards (not `state`).
  void clear();
  bool active() const { return !state.empty() && state != "dead"; }
  bool fighting() const override { return active(); }
  std::string_view state_name() const override { return state; }
  std::optional<BossBar> bar() const override;
  double hp_ratio() const;
  double pip_slow() const override;
  void holes(std::vector<LightHole>& out) const override;
  // Feeds every field a frame can change to the run's checksum.
  void hash_state(Hasher& h) const override;

  // ---- derived values the machines and the drawing share
  // A key of the row (0 when absent, logged once per boss and key).
  double num(std::string_view key) const;
  // The hero's feet.
  Vec2 feet() const;
  // `rage_speed` while the gravekeeper is enraged (1 for a value of 0 or less), else 1.
  double speed_factor() const;
  // The gravekeeper's lantern point.
  Vec2 lantern() const;
  // A warning's progress: st / w up to 1, and 1 for a warning of no length.
  static double prog(double st, double w);
  static double angle_gap(double a, double b);
  // The places of a ring of n orbs left empty for g gaps in wave w (u in [0, 1)).
  static std::vector<bool> ring_gaps(int n, int g, int w, double u);
  // Whether the feet lie in the puddle's ellipse.
  static bool in_puddle(const Puddle& p, Vec2 feet);
  // The toll wave's gap width now, degrees.
  double gap_deg() const;
  double sweep_arc_deg() const;
  double sweep_seconds() const;
  int grave_calls() const;

  // ---- drawing (boss_draw.cpp)
  // The one entry of the world view: a layer of the fight onto the target.
  void draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const override;
  void draw_ground(Canvas& target, Vec2 cam) const;
  void draw_boss(Canvas& target, Vec2 cam) const;
  void draw_air(Canvas& target, Vec2 cam) const;
  // A sheet or its white copy by name (an empty texture when it is missing).
  const Texture& sheet(std::string_view name, bool whiteout) const;

 private:
  void hazards(double dt);
  void body_step(double dt);
  void clamp_to_arena();
  void step_orbs(double dt);
  void walk_toward(double speed, double dt);
  void dash(double dt, Color dust, double reach);
  void fire_ring(int w);
  void puff(Vec2 at, int n, Color c, double speed = 40.0);
  void hurt(double damage);
  void set_state(std::string_view s);

  void rat_king(double dt);
  void wisp_mother(double dt);
  void candle_imp_lord(double dt);
  void mourning_bell(double dt);
  void gravekeeper(double dt);

  // drawing
  void draw_lash_arc(const BossPen& p) const;
  void draw_beam(const BossPen& p) const;
  void body_region(const BossPen& p, std::string_view name, const boss_look::SheetLayout& lay, int frame,
                   Vec2 top_left, bool mirror, double a, std::optional<Color> tint) const;
  void draw_rat_king(const BossPen& p, Vec2 s) const;
  void draw_wisp_mother(const BossPen& p, Vec2 s) const;
  void draw_wisp(const BossPen& p, Vec2 s, double a, std::optional<Color> tint) const;
  void draw_spirit(const BossPen& p, Vec2 at, Vec2 vel, int i, double a, std::optional<Color> tint) const;
  void draw_imp(const BossPen& p, Vec2 s) const;
  void draw_bell(const BossPen& p, Vec2 s) const;
  void draw_keeper(const BossPen& p, Vec2 s) const;
};

}  // namespace zint

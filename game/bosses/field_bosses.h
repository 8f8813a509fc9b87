#pragma once
// The open crypt's field bosses as the game holds them: the kinds it knows
// (one registration each, in field_bosses.cpp), their sheets loaded once, and
// the one fight of the current leg. It is the game's BossFight on the open
// crypt: every call goes on to the fight, and with none it is idle.
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/boss_fight.h"
#include "game/bosses/field_boss.h"

namespace zint {

class Game;

// A field boss the game knows: the id its row of the bosses table and the
// stages' legs name it by, the sheets it draws with, and how it is made.
struct FieldBossKind {
  std::string_view id;
  std::span<const std::string_view> sheets;
  std::unique_ptr<FieldBoss> (*make)(Game& game, const BossSheets& sheets);
};

// Every field boss kind, in the order they were added.
std::span<const FieldBossKind> field_boss_kinds();

class FieldBosses final : public BossFight {
 public:
  explicit FieldBosses(Game& game);

  // Calls up the boss of `id` for the next fight, in place of the last one,
  // and returns it to start. An id no kind has (a table the code does not
  // know) gets a plain boss that walks in and stands, logged once.
  FieldBoss& call(std::string_view id);
  // Forgets the fight (a new run).
  void reset() { _fight.reset(); }
  // Puts a fight in place of the current one (a copy saved earlier).
  void put(std::unique_ptr<FieldBoss> fight) { _fight = std::move(fight); }
  // The fight of the current leg; none before the first call of a run.
  FieldBoss* fight() { return _fight.get(); }
  const FieldBoss* fight() const { return _fight.get(); }
  // The current boss's id, "" without one.
  std::string_view id() const { return _fight ? std::string_view(_fight->id) : std::string_view(); }
  // The current boss's body, none without one.
  const Enemy* body() const { return _fight ? _fight->e.get() : nullptr; }
  const BossSheets& sheets() const { return _sheets; }

  void start(const BossStart& at) override;
  void update(double dt) override;
  bool owns(const Enemy& body) const override { return _fight && _fight->owns(body); }
  bool can_hurt(const Enemy& body) const override { return !_fight || _fight->can_hurt(body); }
  void poke(Enemy& body) override;
  void hit(Enemy& body) override;
  void died(Enemy& body) override;
  bool fighting() const override { return _fight && _fight->fighting(); }
  std::string_view state_name() const override { return _fight ? _fight->state_name() : std::string_view(); }
  std::optional<BossBar> bar() const override;
  double warn_t() const override { return _fight ? _fight->warn_t() : -1.0; }
  double pip_slow() const override { return _fight ? _fight->pip_slow() : 1.0; }
  void holes(std::vector<LightHole>& out) const override;
  void draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const override;
  void hash_state(Hasher& h) const override;

 private:
  Game& _game;
  BossSheets _sheets;
  std::unique_ptr<FieldBoss> _fight;
};

}  // namespace zint

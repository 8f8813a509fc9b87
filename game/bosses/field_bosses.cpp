#include "game/bosses/field_bosses.h"

#include <array>

#include "engine/core/hasher.h"
#include "engine/core/log.h"
#include "game/bosses/boss_pen.h"
#include "game/bosses/candle_imp_lord.h"
#include "game/bosses/gravekeeper.h"
#include "game/bosses/mourning_bell.h"
#include "game/bosses/rat_king.h"
#include "game/bosses/wisp_mother.h"
#include "engine/core/banned.h"

namespace zint {

namespace {

template <class Boss>
constexpr FieldBossKind kind_of() {
  return {Boss::ID, Boss::SHEETS,
          [](Game& game, const BossSheets& sheets) -> std::unique_ptr<FieldBoss> {
            return std::make_unique<Boss>(game, sheets);
          }};
}

// The registrations: a new field boss is one line here.
const std::array KINDS = {
    kind_of<RatKing>(), kind_of<WispMother>(), kind_of<CandleImpLord>(), kind_of<MourningBell>(),
    kind_of<Gravekeeper>(),
};

// A boss whose id no kind has: it walks in and stands, a plain disc, so a
// leg naming it can still be fought and won.
enum class PlainState : std::uint8_t { Walk };

class PlainBoss final : public FieldBossOf<PlainBoss, PlainState> {
 public:
  static constexpr std::array<std::string_view, 1> STATE_NAMES = {"walk"};
  using FieldBossOf::FieldBossOf;

 private:
  void begin() override {}
  void act(double) override {}
  void draw_body(const BossPen& p, Vec2 s) const override {
    p.shadow(s, 24);
    p.disc(s - Vec2{0, 14}, BOSS_R, Color::hex("#5d5468"));
  }
  void hash_kind(Hasher&) const override {}
};

}  // namespace

std::span<const FieldBossKind> field_boss_kinds() { return KINDS; }

FieldBosses::FieldBosses(Game& game) : _game(game) {
  for (const FieldBossKind& k : KINDS)
    for (std::string_view name : k.sheets) _sheets.load(name);
}

FieldBoss& FieldBosses::call(std::string_view id) {
  _fight.reset();
  for (const FieldBossKind& k : KINDS)
    if (k.id == id) _fight = k.make(_game, _sheets);
  if (!_fight) {
    log::warn_once("boss-kind:" + std::string(id), "data: no field boss \"{}\" is known; it walks in and stands",
                   id);
    _fight = std::make_unique<PlainBoss>(_game, _sheets, id);
  }
  return *_fight;
}

void FieldBosses::start(const BossStart& at) {
  if (_fight) _fight->start(at);
}

void FieldBosses::update(double dt) {
  if (_fight) _fight->update(dt);
}

void FieldBosses::poke(Enemy& body) {
  if (_fight) _fight->poke(body);
}

void FieldBosses::hit(Enemy& body) {
  if (_fight) _fight->hit(body);
}

// A leg's boss that never came falls through a stand-in all the same.
void FieldBosses::died(Enemy& body) {
  if (_fight) _fight->died(body);
}

std::optional<BossBar> FieldBosses::bar() const { return _fight ? _fight->bar() : std::nullopt; }

void FieldBosses::holes(std::vector<LightHole>& out) const {
  if (_fight) _fight->holes(out);
}

void FieldBosses::draw(Layer layer, Canvas& target, Vec2 cam, const Enemy* body) const {
  if (_fight) _fight->draw(layer, target, cam, body);
}

void FieldBosses::hash_state(Hasher& h) const {
  if (_fight) {
    _fight->hash_state(h);
    return;
  }
  // No fight yet this run: the same values the checksum has always had for
  // an arena no boss has entered, so recorded runs keep their checksums.
  constexpr std::uint64_t NONE = 0;  // an empty list
  hash_each(h, std::string_view(), false, 0.0, std::string_view(), 0.0, 0.0, 0.0, -1, std::string_view(),
            Vec2{1, 0}, 0.0, 1.0, 0, Vec2{}, NONE);
  hash_each(h, NONE, NONE, NONE, NONE, 0.0, NONE, 0.0, 1, 0, false, NONE, false, false, false);
}
// Left out: the game, the sheets (loaded once).
ZINT_HASHED_SIZE(FieldBosses, 120);

}  // namespace zint

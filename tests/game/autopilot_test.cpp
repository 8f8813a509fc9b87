// The headless test autopilot: where the careful pilot steers, which card
// each pilot takes, and the stick it holds.
#include "game/autopilot.h"

#include <cmath>

#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;
using State = Game::State;

// Checks the autopilot by setting up the running game's fields directly and then asking for a
// heading, a card or input events. Heading and card choice are static questions about the game as
// it stands, while input() belongs to a pilot object that remembers what it pressed. Only the
// stick test plays the events back into the game to see their effect.
class Pilot : public RunTest {};

TEST_F(Pilot, TheCarefulPilotSteersFromFoesAndTowardPickups) {
  struct Case {
    const char* what;
    Vec2 foe;         // none at the origin
    Vec2 chest;       // none at the origin
    Vec2 heading;     // the expected direction's sign per axis
  };
  const Case cases[] = {
      {"a foe to the right: go left", {30, 0}, {}, {-1, 0}},
      {"a foe below: go up", {0, 40}, {}, {0, -1}},
      {"a chest up left: go there", {}, {-80, -80}, {-1, -1}},
      {"a foe far off: no fear, the chest wins", {400, 0}, {0, 100}, {0, 1}},
  };
  for (const Case& c : cases) {
    // Every row shares one game, so whatever could draw or scare the pilot is cleared first; a foe
    // left from the row before would bend the next heading.
    g->enemies.clear();
    g->chests.clear();
    g->coins.clear();
    g->paws.clear();
    g->wicks.clear();
    g->far_wicks.clear();
    if (c.foe != Vec2{}) foe(c.foe);
    if (c.chest != Vec2{}) {
      auto ch = std::make_shared<Chest>();
      ch->pos = c.chest;
      g->chests.push_back(ch);
    }
    const Vec2 h = Autopilot::careful_heading(*g);
    EXPECT_NEAR(h.length(), 1.0, 1e-9) << c.what;
    // An expected 0 must be 0 almost exactly, while otherwise only the direction counts. An even
    // diagonal has about 0.71 on each axis, so the 0.3 limit accepts an uneven one but refuses a
    // wrong sign.
    for (int axis = 0; axis < 2; ++axis) {
      const double want = axis ? c.heading.y : c.heading.x;
      const double got = axis ? h.y : h.x;
      if (want == 0)
        EXPECT_NEAR(got, 0.0, 1e-9) << c.what;
      else
        EXPECT_GT(got * want, 0.3) << c.what;
    }
  }
}

TEST_F(Pilot, TheCarefulPilotJudgesTheOfferItself) {
  const Offer evolve{CardKind::Evolve, "yarn", std::nullopt};
  const Offer snack{CardKind::Snack, "snack", std::nullopt};
  const Offer new_claw{CardKind::Weapon, "claw", std::nullopt};
  const Offer more_bell{CardKind::Weapon, "bell", std::nullopt};
  const Offer zoom{CardKind::Passive, "zoom", std::nullopt};
  const Offer life{CardKind::Passive, "life", std::nullopt};
  // The partner is looked up from the game's own data instead of being written here. The assertion
  // stops the test if the bell has none, as the offer built from it would then name nothing.
  const std::string bell_partner = g->evolve_with("bell");
  ASSERT_FALSE(bell_partner.empty());
  const Offer partner{CardKind::Passive, bell_partner, std::nullopt};
  struct Case {
    const char* what;
    Json equip;
    double health;  // share of full health
    std::vector<Offer> offer;
    std::size_t pick;
  };
  // The expected index counts from 0 and is never 0 in these rows, so a pilot that just took the
  // first card would fail each of them.
  const Case cases[] = {
      {"an evolution first", {{"bell", 2}}, 1.0, {more_bell, new_claw, evolve}, 2},
      {"no snack at full health", {{"bell", 2}}, 1.0, {snack, zoom, more_bell}, 2},
      {"a snack when low", {{"bell", 2}}, 0.3, {zoom, snack, more_bell}, 1},
      {"a second weapon before a level", {{"bell", 2}}, 1.0, {more_bell, new_claw, zoom}, 1},
      {"a level before a sixth weapon",
       {{"bell", 2}, {"yarn", 1}, {"hair", 1}, {"boom", 1}, {"toy", 1}},
       1.0,
       {new_claw, more_bell, snack},
       1},
      {"a passive before a fourth weapon",
       {{"bell", 2}, {"yarn", 1}, {"hair", 1}},
       1.0,
       {new_claw, zoom, snack},
       1},
      {"the partner of a held weapon's evolution", {{"bell", 2}}, 1.0, {zoom, partner, snack}, 1},
      {"health when hurt", {{"bell", 2}, {"yarn", 1}, {"hair", 1}}, 0.5, {zoom, new_claw, life}, 2},
  };
  for (const Case& c : cases) {
    // Weapons and passives are replaced before the health is set, so max_hp() is asked about this
    // row's build and not the last one's. A share of 0.3 then means 30 % of that value.
    g->equip = c.equip;
    g->passives = Json::object();
    g->p.hp = g->max_hp() * c.health;
    g->offered = c.offer;
    EXPECT_EQ(Autopilot::careful_pick(*g), c.pick) << c.what;
  }
}

TEST_F(Pilot, CardsItsOwnPickOrTheFirst) {
  // The evolution sits second, so the careful pilot must press Num2, while the careless one
  // presses Num1 and gets the snack.
  g->offered = {{CardKind::Snack, "snack", std::nullopt}, {CardKind::Evolve, "yarn", std::nullopt}, Offer{}};
  g->state = State::LEVEL;
  struct Case {
    Autopilot::Mode mode;
    Key key;
  };
  for (const Case c :
       {Case{Autopilot::Mode::Careful, Key::Num2}, Case{Autopilot::Mode::Careless, Key::Num1}}) {
    // Each mode gets a fresh pilot, since the key held between the two input() calls is kept in
    // the object.
    Autopilot a(c.mode);
    const auto down = a.input(*g);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].type, EventType::KeyDown);
    EXPECT_EQ(down[0].key, c.key);
    // The key is let go on the next frame.
    const auto up = a.input(*g);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, EventType::KeyUp);
    EXPECT_EQ(up[0].key, c.key);
  }
}

TEST_F(Pilot, TheCarelessPilotHoldsTheStickFullyRight) {
  Autopilot a(Autopilot::Mode::Careless);
  g->state = State::PLAY;
  // With no stick held, the pilot has to begin a new touch, which is why a press and a drag are
  // both expected.
  g->joy.reset();
  const auto ev = a.input(*g);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, EventType::TouchDown);
  EXPECT_EQ(ev[1].type, EventType::TouchDrag);
  // Full deflection is a drag of exactly JOY_MAX to the right, which move_input() below reads as
  // 1.0.
  EXPECT_NEAR(ev[1].pos.x - ev[0].pos.x, Game::JOY_MAX, 1e-9);
  EXPECT_NEAR(ev[1].pos.y - ev[0].pos.y, 0.0, 1e-9);
  // Each event gets a frame of its own, so the game has handled the press before the drag arrives.
  for (const auto& e : ev) tree->frame(1.0 / 60, {&e, 1});
  const Vec2 m = g->move_input();
  EXPECT_NEAR(m.x, 1.0, 1e-9);
  EXPECT_NEAR(m.y, 0.0, 1e-9);
}

TEST(AutopilotNames, CarefulAndCarelessOnly) {
  EXPECT_EQ(Autopilot::parse("careful"), Autopilot::Mode::Careful);
  EXPECT_EQ(Autopilot::parse("careless"), Autopilot::Mode::Careless);
  // Names are matched with case, and an unknown or empty one gives no mode instead of a default.
  EXPECT_FALSE(Autopilot::parse("Careful"));
  EXPECT_FALSE(Autopilot::parse(""));
}

}  // namespace
}  // namespace zint

// The headless test autopilot: where the careful pilot steers, which card
// each pilot takes, and the stick it holds.
#include "game/autopilot.h"

#include <cmath>

#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;
using State = Game::State;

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

TEST_F(Pilot, CardsTheRecommendedOneOrTheFirst) {
  g->offered = {Json::object(), Json::object(), Json::object()};
  g->state = State::LEVEL;
  const std::size_t rec = g->recommended(g->offered);
  struct Case {
    Autopilot::Mode mode;
    Key key;
  };
  for (const Case c : {Case{Autopilot::Mode::Careful, static_cast<Key>(static_cast<int>(Key::Num1) + rec)},
                       Case{Autopilot::Mode::Careless, Key::Num1}}) {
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
  g->joy.reset();
  const auto ev = a.input(*g);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].type, EventType::TouchDown);
  EXPECT_EQ(ev[1].type, EventType::TouchDrag);
  EXPECT_NEAR(ev[1].pos.x - ev[0].pos.x, Game::JOY_MAX, 1e-9);
  EXPECT_NEAR(ev[1].pos.y - ev[0].pos.y, 0.0, 1e-9);
  for (const auto& e : ev) tree->frame(1.0 / 60, {&e, 1});
  const Vec2 m = g->move_input();
  EXPECT_NEAR(m.x, 1.0, 1e-9);
  EXPECT_NEAR(m.y, 0.0, 1e-9);
}

TEST(AutopilotNames, CarefulAndCarelessOnly) {
  EXPECT_EQ(Autopilot::parse("careful"), Autopilot::Mode::Careful);
  EXPECT_EQ(Autopilot::parse("careless"), Autopilot::Mode::Careless);
  EXPECT_FALSE(Autopilot::parse("Careful"));
  EXPECT_FALSE(Autopilot::parse(""));
}

}  // namespace
}  // namespace zint

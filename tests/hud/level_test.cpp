// The level-up flow, the card chooser and the chest reveal.
#include <gtest/gtest.h>

#include "game/card_look.h"
#include "hud/chest_reveal.h"
#include "hud/hud_widgets.h"
#include "hud/level_screen.h"
#include "hud/level_up_flow.h"
#include "tests/hud/hud_fixture.h"

namespace zint {
namespace {

// Builds a card with sample values. `art` is left unset, so art_key() falls back to the icon,
// "yarn", and the chooser draws from that. `slot` is the index in the HUD's slot line that the
// card flies to, and -1 means it has none.
LevelUpCard card(CardKind kind, int slot, const char* name = "Yarn Ball") {
  LevelUpCard c;
  c.kind = kind;
  c.id = c.icon = "yarn";
  c.slot = slot;
  c.name = name;
  c.tag = "LV 2";
  c.stats = {{"damage", "DAMAGE", "10", "14"}};
  return c;
}
using Cards = std::vector<LevelUpCard>;

// One card for each of three kinds. The snack takes slot -1 because it lands in no slot line.
Cards three_cards() {
  return {card(CardKind::Weapon, 0), card(CardKind::Passive, 0), card(CardKind::Snack, -1)};
}

// Drives the flow through whole frames of the game and HUD, keeping its own `clock` so that a test
// can tell when a choice was reported as well as which one.
class LevelFlow : public HudTest {
 public:
  void SetUp() override {
    HudTest::SetUp();
    play();
    picks.clear();
    // The signal fires inside frame(), before step() or key() adds that frame to `clock`, so the
    // recorded time is the start of the frame. Checks on `at` must therefore allow one FRAME of
    // difference.
    hud->choice_picked.connect([this](int i) { picks.push_back({i, clock}); });
  }
  // Enters LEVEL as the game does, with `pending` levels waiting.
  void level_up(int pending = 1, Cards cards = three_cards()) {
    game->state = State::LEVEL;
    game->pending = pending;
    // One blank Offer for each card keeps a card's index valid in the game's own list when the
    // pick comes back to it.
    game->offered.assign(cards.size(), Offer{});
    hud->play_level_up(game->lv + 1, cards);
  }
  // Runs whole frames until `seconds` are covered, so a length that is not a multiple of FRAME
  // rounds up. The 1e-9 absorbs the error of repeated addition: without it, a sum that ends a hair
  // below `seconds` would run one frame too many and shift the timing checks.
  void step(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += FRAME) {
      frame();
      clock += FRAME;
    }
  }
  // Sends the key down through a real frame, so it takes the same path as a player's key. That
  // frame also counts toward `clock`, which would otherwise lag behind the HUD.
  void key(Key k) {
    InputEvent e;
    e.type = EventType::KeyDown;
    e.key = k;
    frame(FRAME, {e});
    clock += FRAME;
  }
  // art_rect() is relative to the chooser, while taps use screen positions, so the chooser's own
  // origin is added. The point is halfway across the art and 40 px below its top.
  Vec2 card_centre(int i) const {
    const LevelScreen& ls = *hud->level_up()->chooser();
    const Rect r = ls.art_rect(i);
    return {ls.global_rect().x + r.x + r.w / 2, ls.global_rect().y + r.y + 40};
  }
  struct Pick {
    int i;
    double at;
  };
  std::vector<Pick> picks;
  double clock = 0;
};

TEST_F(LevelFlow, TheRowPlaysThenTheChooserOpensWithoutAPop) {
  level_up();
  EXPECT_TRUE(hud->is_level_animating());
  EXPECT_FALSE(hud->overlay("level")->visible());
  // Two samples bracket the end of the row: at 0.8 s the next level's cap is lit, and by 1.4 s in
  // total the row is over and the chooser is up. Other tests here step 1.4 s to get past the row.
  step(0.8);
  EXPECT_TRUE(hud->cap_next()->lit);
  step(0.6);
  EXPECT_FALSE(hud->is_level_animating());
  ASSERT_TRUE(hud->overlay("level")->visible());
  // Zero offset and full alpha straight after opening show that the panel is simply there, with no
  // slide or fade still running.
  EXPECT_EQ(hud->level_up()->chooser()->offset_top, 0);
  EXPECT_DOUBLE_EQ(hud->level_up()->chooser()->alpha, 1);
  EXPECT_EQ(hud->level_up()->chooser()->count(), 3);
}

TEST_F(LevelFlow, TwoLevelsAtOnceRowPickRowReopen) {
  level_up(2);
  step(1.4);
  ASSERT_TRUE(hud->overlay("level")->visible());
  hud->pick_card(0);
  // Half a second is enough for the flight to land. The pick then lowers `pending` from 2 to 1,
  // and because one level is still waiting, the row starts again.
  step(0.5);
  ASSERT_EQ(picks.size(), 1u);
  // The game took the pick and opened the next level: the row plays again
  // over the faded chooser, then the chooser reopens where it was.
  EXPECT_EQ(game->pending, 1);
  EXPECT_TRUE(hud->is_level_animating());
  EXPECT_TRUE(hud->overlay("level")->visible());
  // The overlay stays visible with its content at alpha 0, so the second row plays over the same
  // backdrop instead of closing and reopening it.
  EXPECT_DOUBLE_EQ(hud->level_up()->chooser()->alpha, 0);
  hud->play_level_up(game->lv + 1, three_cards());  // the second offer, as the game makes it
  step(1.4);
  EXPECT_FALSE(hud->level_up()->picking());
  EXPECT_DOUBLE_EQ(hud->level_up()->chooser()->alpha, 1);
  EXPECT_EQ(hud->level_up()->chooser()->offset_top, 0);
  // `t` is the chooser's time since opening. A small value shows that it restarted for the second
  // offer, and `picked` must be back at -1 or the new cards would still count as chosen.
  EXPECT_LT(hud->level_up()->chooser()->t, 0.1);
  EXPECT_EQ(hud->level_up()->chooser()->picked, -1);
}

TEST_F(LevelFlow, PicksAreRefusedDuringTheRowAndTheFlight) {
  level_up();
  // Half a second in, the row is still playing. The direct call, the number key, the arrow with
  // Enter and the tap are each tried, since they reach the chooser by different routes.
  step(0.5);
  hud->pick_card(0);
  key(Key::Num2);
  key(Key::Right);
  key(Key::Enter);
  tap(card_centre(0));
  EXPECT_FALSE(hud->level_up()->picking());
  step(1.0);
  ASSERT_TRUE(hud->overlay("level")->visible());
  key(Key::Num3);  // through the game: card 2
  ASSERT_TRUE(hud->level_up()->picking());
  EXPECT_EQ(hud->level_up()->chooser()->picked, 2);
  // Card 2 is already flying, so a later call or key must neither replace it nor report a second
  // choice. The list ends with one entry, and it is card 2.
  hud->pick_card(0);
  key(Key::Num1);
  key(Key::Enter);
  step(0.6);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].i, 2);
}

TEST_F(LevelFlow, KeysWalkTheCardsBothWaysAndAcceptPicks) {
  level_up();
  step(1.4);
  key(Key::Left);  // from none: (-1 - 1) mod 3 is the second card
  EXPECT_EQ(hud->level_up()->chooser()->sel, 1);
  // From card 1, two steps left go to 0 and then wrap to 2. The step right that follows wraps from
  // 2 back to 0, so both ends of the row are covered.
  key(Key::Left);
  key(Key::Left);
  EXPECT_EQ(hud->level_up()->chooser()->sel, 2);
  key(Key::Right);
  EXPECT_EQ(hud->level_up()->chooser()->sel, 0);
  key(Key::Enter);
  EXPECT_EQ(hud->level_up()->chooser()->picked, 0);
}

TEST_F(LevelFlow, ChoicePickedComesOnceAtTheFlightsEnd) {
  level_up();
  step(1.4);
  // Taken just before the pick, so that the flight can be measured from it.
  const double t0 = clock;
  hud->pick_card(1);
  // The landing is caught between two samples: nothing is reported at 0.45 s, and one choice is
  // there at 0.55 s.
  step(0.45);
  EXPECT_TRUE(picks.empty());
  EXPECT_TRUE(hud->level_up()->flyer()->visible());
  step(0.1);
  ASSERT_EQ(picks.size(), 1u);
  // One FRAME of tolerance is needed because the flight can end only on a frame boundary and the
  // stamp is the start of that frame.
  EXPECT_NEAR(picks[0].at - t0, LevelUpFlow::PICKED_AT, FRAME + 1e-9);
  EXPECT_FALSE(hud->level_up()->flyer()->visible());
  // Running on past the landing shows that the signal is not repeated while the HUD carries on.
  step(0.5);
  EXPECT_EQ(picks.size(), 1u);
}

// Compares fly_target() with positions worked out here. A weapon goes to the `eq` line and a
// passive to the `pv` line, 1 px inside the slot. Everything else goes to the hero: an evolution
// even though it carries slot 0, a snack, a slot one past the end of the line, and -1.
TEST_F(LevelFlow, TheFlyerGoesToItsSlotOrToTheHero) {
  const auto& eq = hud->eq_slots();
  const auto& pv = hud->pv_slots();
  frame();
  // Subtracting the camera turns the world position into a screen one. It is read after the frame
  // above, since a frame can move the player or the camera, and rounded because the target is
  // compared exactly.
  const Vec2 hero = game->p.pos - game->cam - Vec2{9, 18};
  const Vec2 hero_px{std::round(hero.x), std::round(hero.y)};
  struct Case {
    LevelUpCard card;
    Vec2 want;
  } cases[] = {
      {card(CardKind::Weapon, 2), {eq[2]->global_rect().x + 1, eq[2]->global_rect().y + 1}},
      {card(CardKind::Passive, 4), {pv[4]->global_rect().x + 1, pv[4]->global_rect().y + 1}},
      {card(CardKind::Evolve, 0), hero_px},
      {card(CardKind::Snack, -1), hero_px},
      {card(CardKind::Weapon, static_cast<int>(eq.size())), hero_px},
      {card(CardKind::Passive, -1), hero_px},
  };
  for (const Case& c : cases) {
    const Vec2 at = hud->level_up()->fly_target(c.card);
    EXPECT_EQ(at.x, c.want.x) << card_kind_name(c.card.kind) << " " << c.card.slot;
    EXPECT_EQ(at.y, c.want.y) << card_kind_name(c.card.kind) << " " << c.card.slot;
  }
  // In a boss fight the slot lines give way to the bar: the card goes to the hero.
  game->phase = Phase::Boss;
  // The slot lines need some frames to give way. After that, slot 0, which is a valid target
  // outside a boss fight, resolves to the hero.
  frames(40);
  EXPECT_EQ(hud->level_up()->fly_target(card(CardKind::Weapon, 0)).x, hero_px.x);
}

TEST_F(LevelFlow, APickedSlotFlashesWhenTheChoiceLands) {
  // The weapon is given slot 1 rather than 0, so a flash on the wrong slot, such as one taken from
  // the card's index, would not pass.
  level_up(1, {card(CardKind::Weapon, 1), card(CardKind::Passive, 0), card(CardKind::Snack, -1)});
  step(1.4);
  hud->pick_card(0);
  step(0.5);
  ASSERT_EQ(picks.size(), 1u);
  // The flash fades from the landing on. Sampled this soon after the choice arrives, it is still
  // above half.
  EXPECT_GT(hud->eq_slots()[1]->flash, 0.5);
}

TEST_F(LevelFlow, OnlyThreeCardsAreOffered) {
  Cards four = three_cards();
  four.push_back(card(CardKind::Weapon, 3));
  level_up(1, four);
  step(1.4);
  EXPECT_EQ(hud->level_up()->chooser()->count(), 3);
  // Index 3 was in the list passed in but lies past the three cards kept, so the pick must be
  // refused rather than start a flight.
  hud->pick_card(3);
  EXPECT_FALSE(hud->level_up()->picking());
}

TEST_F(LevelFlow, TheTitleCancelsTheRowAndTheFlight) {
  level_up();
  step(1.4);
  hud->pick_card(0);
  // The flight is stopped 0.2 s in. Another 0.5 s takes the total to 0.7 s, past the moment when
  // the choice would have been reported, so an empty list means it was cancelled and not merely
  // late.
  step(0.2);
  hud->show_title();
  step(0.5);
  EXPECT_TRUE(picks.empty());
  EXPECT_FALSE(hud->level_up()->flyer()->visible());
  EXPECT_FALSE(hud->overlay("level")->visible());
}

// ------------------------------------------------------------- the chooser

class Chooser : public ::testing::Test {
 public:
  // Sets up a chooser on its own, with no HUD or game around it. It needs a rect and a layout
  // before events can be matched to cards, and open() supplies the cards.
  void SetUp() override {
    ls.set_rect({0, 0, 240, 520});
    ls.layout_in({240, 520});
    ls.open(three_cards());
    ls.tapped.connect([this](int i) { taps.push_back(i); });
  }
  // A point on card i, as the cards sit 78 px apart: on(0) is x 42, on(1) is x 120 and on(2) is x
  // 198.
  Vec2 on(int i) const { return {42.0 + 78 * i, 300}; }
  // Hands the event straight to the chooser, so nothing upstream can filter or consume it.
  void ev(EventType type, Vec2 p) {
    InputEvent e = InputEvent::mouse(type, p);
    ls.input(e);
  }
  LevelScreen ls{nullptr};
  std::vector<int> taps;
};

TEST_F(Chooser, APressBeforeHalfASecondOnlyEndsTheOpening) {
  ls.step(0.2);
  ev(EventType::MouseDown, on(1));
  // The early press moves `t` from 0.2 to 0.5, the point where cards start to accept presses. It
  // holds no card, so the release that follows has nothing to tap.
  EXPECT_DOUBLE_EQ(ls.t, 0.5);
  EXPECT_EQ(ls.held, -1);
  ev(EventType::MouseUp, on(1));
  EXPECT_TRUE(taps.empty());
}

// A tap needs the press and the release on the same card. What happens in between doesn't matter:
// leaving the card and coming back still counts, while releasing on another card or on none gives
// nothing.
TEST_F(Chooser, PressDragAndReleaseTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<EventType, Vec2>> events;
    std::vector<int> want;
  };
  // Same x as card 1 but above the row, so it misses by height alone.
  const Vec2 off{120, 100};
  const std::vector<Case> cases = {
      {"press and release", {{EventType::MouseDown, on(0)}, {EventType::MouseUp, on(0)}}, {0}},
      {"drag off", {{EventType::MouseDown, on(1)}, {EventType::MouseMotion, off}, {EventType::MouseUp, off}}, {}},
      {"drag back",
       {{EventType::MouseDown, on(1)}, {EventType::MouseMotion, off}, {EventType::MouseMotion, on(1)},
        {EventType::MouseUp, on(1)}},
       {1}},
      {"release on another", {{EventType::MouseDown, on(0)}, {EventType::MouseMotion, on(2)}, {EventType::MouseUp, on(2)}}, {}},
      {"press between cards", {{EventType::MouseDown, off}, {EventType::MouseUp, off}}, {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh opening, so no held card carries over. `t` is then set past
    // 0.5, or the first press would be spent on ending the opening.
    ls.open(three_cards());
    ls.step(1.0 / 30);
    ls.t = 0.6;
    taps.clear();
    for (const auto& [type, p] : c.events) ev(type, p);
    EXPECT_EQ(taps, c.want) << c.what;
  }
}

TEST_F(Chooser, APressClearsTheSelectionAndOnlyTheHeldCardLights) {
  ls.t = 0.6;
  // Select a card by key first, so that the press on another card has something to clear.
  // Otherwise card 2 would stay lit beside card 0.
  ls.select(2);
  ev(EventType::MouseDown, on(0));
  EXPECT_EQ(ls.sel, -1);
  EXPECT_TRUE(ls.lit(0));
  EXPECT_FALSE(ls.lit(2));
  // Glow builds up over time, so ten steps of 1/60 s are given for it to pass 0.9 and for sparks
  // to appear.
  for (int i = 0; i < 10; ++i) ls.step(1.0 / 60);
  EXPECT_GT(ls.glow(0), 0.9);
  EXPECT_GT(ls.spark_count(), 0u);
  ev(EventType::MouseUp, on(0));
}

TEST_F(Chooser, AfterAPickNothingLightsOrSparksAndPressesDoNothing) {
  ls.t = 0.6;
  ls.select(1);
  ls.pick(1);
  // A full second lets glow and sparks left from the selection die out. The glow is compared with
  // exactly 0, so it has to reach zero and not just come near it.
  for (int i = 0; i < 60; ++i) ls.step(1.0 / 60);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ls.glow(i), 0) << i;
  EXPECT_EQ(ls.spark_count(), 0u);
  ev(EventType::MouseDown, on(0));
  ev(EventType::MouseUp, on(0));
  EXPECT_TRUE(taps.empty());
}

// An empty tag reads as "NEW", and any tag that is set is shown as it stands, whatever the card's
// kind.
TEST_F(Chooser, TagsNamesAndArt) {
  LevelUpCard snack = card(CardKind::Snack, -1, "Tuna snack");
  snack.tag = "";
  EXPECT_EQ(LevelScreen::tag_of(snack), "NEW");
  EXPECT_EQ(LevelScreen::tag_of(card(CardKind::Weapon, 0)), "LV 2");
  LevelUpCard evolve = card(CardKind::Evolve, 0);
  evolve.tag = "EVOLVE";
  EXPECT_EQ(LevelScreen::tag_of(evolve), "EVOLVE");
  // The cache and the look-up share one key: the art, else the icon.
  LevelUpCard no_art = card(CardKind::Weapon, 0);
  EXPECT_EQ(LevelScreen::art_key(no_art), "yarn");
  no_art.art = "yarn_card";
  EXPECT_EQ(LevelScreen::art_key(no_art), "yarn_card");
}

TEST(ChooserNames, AThreeWordNameShowsTwoLines) {
  // The package directory must be set before the font is loaded from it. The chooser keeps a
  // pointer to the font, so the font is declared first and outlives it.
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  const BitmapFont font = BitmapFont::load_package("assets/fonts/zint_font.fnt");
  ASSERT_FALSE(font.empty());
  LevelScreen ls(nullptr);
  ls.font = &font;
  // Names are put in capitals and broken between words to fit 64 px at size 9. These words are too
  // long to share a line, so two lines are filled and the third word is dropped.
  const auto lines = ls.name_lines("thunderous whiskered moonbell");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "THUNDEROUS");
  EXPECT_EQ(lines[1], "WHISKERED");
  for (const auto& l : lines) EXPECT_LE(font.line_width(l, 9), 64) << l;
  EXPECT_EQ(ls.name_lines("Yarn Ball").size(), 1u);
}

TEST_F(Chooser, ALowerRowMovesTheContentAndTheArt) {
  const Rect before = ls.art_rect(1);
  EXPECT_EQ(before.w, 54);  // the card's picture
  EXPECT_EQ(ls.card_at({42 + 78, 210}), 1);
  // Moving the row's end by 9 px shifts both the drawing and the hit test with no new layout call.
  // The probes fix the card's top: y 210 hits before and misses after, while 216 hits after, so
  // the top was somewhere between 201 and 207.
  ls.row_end = LevelScreen::ROW_END + 9;
  const Rect after = ls.art_rect(1);
  EXPECT_EQ(after.y, before.y + 9);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(ls.card_at({42 + 78, 210}), -1);
  EXPECT_EQ(ls.card_at({42 + 78, 216}), 1);
  Cards bare = three_cards();
  // A picture name that can't be found makes the card fall back to its icon, 18 px instead of 54.
  // Half of the 40 - 18 difference is the 11 px drop checked below.
  bare[1].art = "no_such_picture";
  ls.open(bare);
  EXPECT_EQ(ls.art_rect(1).w, 18);  // no picture: the icon's size
  EXPECT_EQ(ls.art_rect(1).y, after.y + 11);  // on the same centre as the 40-px picture
}

// ---------------------------------------------------------------- the chest

class Chest : public HudTest {
 public:
  void SetUp() override {
    HudTest::SetUp();
    play();
  }
  // The state is set by hand because play_chest() starts only the HUD's side. `seconds` is the
  // length of the reveal.
  void open(double seconds) {
    game->state = State::CHEST;
    ChestItem item;
    item.name = "Sardine Tin";
    item.icon = "sardine";
    hud->play_chest(item, false, seconds);
  }
};

TEST_F(Chest, ASkipWorksOnlyAfterNineTenthsOfASecond) {
  struct Case {
    double at;
    bool ends_next_frame;
  } cases[] = {{0.8, false}, {1.0, true}};
  for (const Case& c : cases) {
    open(1.8);
    // Rounded, since the division can come out just under a whole number and a plain cast would
    // then lose a frame.
    frames(static_cast<int>(std::round(c.at / FRAME)));
    hud->skip_chest();
    frame();
    EXPECT_EQ(game->state == State::PLAY, c.ends_next_frame) << c.at;
    EXPECT_EQ(hud->chest_reveal()->busy(), !c.ends_next_frame) << c.at;
    // After the refused skip at 0.8 s about one second of the reveal is left, and 70 frames run it
    // out. Both cases thus end in PLAY, and the next one opens from a clean state.
    frames(70);
    EXPECT_EQ(game->state, State::PLAY);
  }
}

TEST_F(Chest, TheRevealEndsOnceAndAShortOneNeverPlaysTheCue) {
  // A reveal of 0.5 s finishes before the cue's moment, so the count stays at 0. The 1.8 s one
  // reaches it once, and halfway through, after 60 frames, it is still running.
  open(0.5);
  frames(40);
  EXPECT_EQ(game->state, State::PLAY);
  EXPECT_EQ(hud->chest_reveal()->cues, 0);
  open(1.8);
  frames(60);
  EXPECT_EQ(hud->chest_reveal()->cues, 1);
  EXPECT_EQ(game->state, State::CHEST);
  frames(60);
  EXPECT_EQ(game->state, State::PLAY);
  EXPECT_FALSE(hud->chest_reveal()->visible());
}

}  // namespace
}  // namespace zint

// ---------------------------------------------------------- the card texts

namespace zint {
namespace {

// Checks the card texts against the game's real tables, so a new weapon, passive or stat is
// covered as soon as its row is added.
class CardTexts : public HudTest {
 public:
  // Every card the tables can make: each weapon new and at each level, its
  // evolution, each passive new and at each level, and the snack.
  Cards every_card() {
    Cards out;
    for (const auto& [id, row] : game->weapon_defs) {
      // `l` is the level already held, and the card offers the next one. Stopping below the
      // maximum covers each level once; level 0 is written as a missing key, which makes the card
      // a new weapon.
      for (int l = 0; l < game->max_weapon_level; ++l) {
        game->equip = Json::object();
        if (l > 0) game->equip[id] = l;
        out.push_back(game->level_card({CardKind::Weapon, id, std::nullopt}));
      }
      // An evolution is built only for weapons that have one, with the weapon held at its maximum
      // level.
      if (jr::has(*row, "evolve")) {
        game->equip = {{id, game->max_weapon_level}};
        out.push_back(game->level_card({CardKind::Evolve, id, std::nullopt}));
      }
    }
    // Clears the last weapon so the passive cards are built with nothing equipped. The passives
    // are cleared in the same way before the snack.
    game->equip = Json::object();
    for (const auto& [id, row] : game->upgrade_defs) {
      for (int l = 0; l < game->max_upgrade_level; ++l) {
        game->passives = Json::object();
        if (l > 0) game->passives[id] = l;
        out.push_back(game->level_card({CardKind::Passive, id, std::nullopt}));
      }
    }
    game->passives = Json::object();
    out.push_back(game->level_card({CardKind::Snack, "snack", std::nullopt}));
    return out;
  }
};

TEST_F(CardTexts, EveryStatAndLevelKeyOfTheTablesHasALook) {
  // An empty table would make the loop pass without checking anything.
  ASSERT_FALSE(game->upgrade_defs.empty());
  for (const auto& [id, row] : game->upgrade_defs)
    for (const Json& e : jr::array(*row, "effects"))
      EXPECT_NE(find_stat_look(jr::str(e, "stat", "")), nullptr) << id << " " << e.dump();
  // Both the normal and the evolved level keys are looked up, since an evolution has its own
  // `levels`.
  ASSERT_FALSE(game->weapon_defs.empty());
  for (const auto& [id, row] : game->weapon_defs) {
    for (const auto& [key, v] : jr::object(*row, "levels").items())
      EXPECT_NE(find_level_key_look(key), nullptr) << id << " " << key;
    for (const auto& [key, v] : jr::object(jr::object(*row, "evolve"), "levels").items())
      EXPECT_NE(find_level_key_look(key), nullptr) << id << " evolved " << key;
  }
}

TEST_F(CardTexts, EveryStatsRowAtEveryLevelFitsItsBoxAndNamesNoTableKey) {
  const LevelScreen& ls = *hud->level_up()->chooser();
  // Both fonts are needed to measure text; without them the widths below would mean nothing.
  ASSERT_NE(ls.font, nullptr);
  ASSERT_NE(ls.small, nullptr);
  // The box clips 1 px inside its frame; rows start 3 px down.
  const double width = LevelScreen::STATS_W - 1, height = LevelScreen::CARD_H - 103 - 2 - 3;
  const Cards cards = every_card();
  // Guards against tables that failed to load, which would leave few cards and let the loop pass
  // unnoticed.
  ASSERT_GT(cards.size(), 50u);
  for (const LevelUpCard& card : cards) {
    const std::string who = card.name + " " + card.tag;
    double used = 0;
    for (const StatRow& row : card.stats) {
      EXPECT_LE(ls.stat_row_width(row), width) << who << ": " << row.label << " " << row.to;
      // Labels are meant to be capitals with spaces. An underscore or a lower-case letter means
      // that a raw table key such as "damage_bonus" reached the card.
      const std::string& label = row.label;
      EXPECT_EQ(label.find('_'), std::string::npos) << who << ": " << label;
      for (char ch : label) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << who << ": " << label;
      EXPECT_FALSE(row.to.empty()) << who << ": " << row.label;
      // Row heights differ, so they are summed for each card and checked against the box rather
      // than counted as rows.
      used += ls.stat_row_height(row);
    }
    EXPECT_LE(used, height) << who;
  }
}

TEST_F(CardTexts, EveryCardHasItsPictureAtTheArtBoxsSize) {
  LevelScreen& ls = *hud->level_up()->chooser();
  for (const LevelUpCard& card : every_card()) {
    // The card is opened alone, so its picture is at index 0.
    ls.open({card});
    const Texture* pic = ls.art_of(0);
    ASSERT_NE(pic, nullptr) << card.art;
    // The art box is 56 x 42 inside its 1-px frame.
    EXPECT_EQ(pic->width(), LevelScreen::CARD_W - 18) << card.art;
    EXPECT_EQ(pic->height(), 40) << card.art;
  }
}

// The left value is per_level times the held level, the right one the same at the next level, with
// a plus. At 0.08 and level 4 that is 32% and +40%. A new passive has no left value, max_health
// stays a plain number (20 x 2 = 40, then +60), and an unknown stat gets the general BONUS look.
TEST_F(CardTexts, APassiveShowsItsStatsShareAsAPercentAndTheHeldLevelWithoutAPlus) {
  struct Case {
    const char* stat;
    double per_level;
    int level;
    StatRow row;
  };
  const Case cases[] = {
      {"damage_bonus", 0.08, 0, {"damage", "ALL DAMAGE", "", "+8%"}},
      {"damage_bonus", 0.08, 4, {"damage", "ALL DAMAGE", "32%", "+40%"}},
      {"cooldown_reduction", 0.06, 1, {"rate", "FIRE RATE", "6%", "+12%"}},
      {"pickup_bonus", 0.2, 4, {"reach", "PICKUP", "80%", "+100%"}},
      {"max_health", 20, 2, {"hp", "MAX HP", "40", "+60"}},
      {"no_such_stat", 3, 1, {"spark", "BONUS", "3", "+6"}},
  };
  // A reference into the game's own table, so each case can rewrite the row's effects in place and
  // level_card() reads the new ones.
  Json& sardine = *game->upgrade_defs.at("sardine");
  for (const Case& c : cases) {
    sardine["effects"] = {{{"stat", c.stat}, {"per_level", c.per_level}}};
    game->passives = Json::object();
    // Level 0 is left out of the passives, as in every_card(), so that the card counts as new.
    if (c.level > 0) game->passives["sardine"] = c.level;
    const LevelUpCard card = game->level_card({CardKind::Passive, "sardine", std::nullopt});
    ASSERT_EQ(card.stats.size(), 1u) << c.stat << " " << c.level;
    EXPECT_EQ(card.stats[0], c.row) << c.stat << " " << c.level;
  }
}

}  // namespace
}  // namespace zint

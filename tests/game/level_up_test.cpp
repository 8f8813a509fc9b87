// Run stats, the experience curve, the offer, the cards and the pick.
#include <algorithm>

#include "engine/core/log.h"
#include "tests/game/run_fixture.h"

namespace zint {

// Sits outside the unnamed namespace because GoogleTest looks PrintTo up by argument type, beside
// StatRow. Without it a failed comparison of two Rows would print bytes instead of the four texts.
void PrintTo(const StatRow& r, std::ostream* os) {
  *os << "[" << r.icon << ", " << r.label << ", " << r.from << ", " << r.to << "]";
}

namespace {

using State = Game::State;
using testing::RunTest;
using Lines = std::vector<std::string>;
using Rows = std::vector<StatRow>;

// The weight stays empty: level_card, recommended and apply_offer are called here with cards that
// no draw has weighed.
Offer offer_of(CardKind kind, const char* id) { return {kind, id, std::nullopt}; }

// Adds to the run fixture the two things these tests repeat: reading the whole offer as text, so
// that kind and order compare at once, and picking a card at a moment when the pick counts.
class LevelUp : public RunTest {
 public:
  // The kinds and ids of the current offer, "kind:id" each.
  std::vector<std::string> offer() const {
    std::vector<std::string> out;
    for (const Offer& o : g->offered) out.push_back(std::string(card_kind_name(o.kind)) + ":" + o.id);
    return out;
  }
  // Picks card i once the level-up row has played (a pick before is ignored).
  void choose(int i) {
    // The cap of 600 frames turns a row that never stops playing into a failed assertion instead
    // of a test that hangs.
    for (int n = 0; n < 600 && g->hud->is_level_animating(); ++n) frame();
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks on state and pending still have to follow each choose.
    ASSERT_FALSE(g->hud->is_level_animating());
    g->pick(i);
  }
};

// The curve counts levels from the first: base 3, linear 2 and square 0.5 give 3 at level 1, and 3
// + 2 x 2 + 0.5 x 4 = 9 at level 3. The progression adds its step for each level past the first: 5
// + 6 x 3 = 23 at level 4. A result of 0 is raised to 1 in both.
TEST_F(LevelUp, NeedForFollowsTheCurveOrTheProgressionAndIsNeverBelowOne) {
  struct Case {
    const char* name;
    bool curve;
    double base, linear, square;
    int first, per;
    int level, need;
  };
  const Case cases[] = {
      {"curve level 1", true, 3, 2, 0.5, 5, 6, 1, 3},
      {"curve level 3", true, 3, 2, 0.5, 5, 6, 3, 9},
      {"curve halves away from zero", true, 0.5, 0, 0, 5, 6, 1, 1},
      {"curve of nothing", true, 0, 0, 0, 5, 6, 7, 1},
      {"progression level 1", false, 0, 0, 0, 5, 6, 1, 5},
      {"progression level 4", false, 0, 0, 0, 5, 6, 4, 23},
      {"progression of nothing", false, 0, 0, 0, 0, 0, 9, 1},
  };
  for (const Case& c : cases) {
    // The stage's flag alone picks the formula, so every case fills in both sets of numbers and
    // the unused set must not leak into the result.
    g->stage.has_xp_curve = c.curve;
    g->stage.xp_base = c.base;
    g->stage.xp_linear = c.linear;
    g->stage.xp_square = c.square;
    (*g->progression)["xp_first_level"] = c.first;
    (*g->progression)["xp_per_level"] = c.per;
    EXPECT_EQ(g->need_for(c.level), c.need) << c.name;
  }
}

// Each level costs the least need of 1, so 5 experience lifts the run from level 1 to 6 within a
// single frame. With a need of 0 the levels could be paid for without end.
TEST_F(LevelUp, ALevelFromDataOfNothingStillEnds) {
  (*g->progression)["xp_first_level"] = 0;
  (*g->progression)["xp_per_level"] = 0;
  g->stage.has_xp_curve = false;
  g->xp = 5;
  frame();
  EXPECT_EQ(g->lv, 6);
  EXPECT_EQ(g->state, State::LEVEL);
}

// Two sources add up in one bonus: the passives taken in this run and the upgrades bought in the
// save, each as its level times its value per level.
TEST_F(LevelUp, BonusSumsPassivesAndSkillsAndFeedsTheStats) {
  g->passives = {{"zoom", 2}, {"life", 1}};
  g->save["upgrades"] = {{"speed", 3}, {"health", 2}};
  (*g->hero)["base_stats"]["max_health"] = 100;
  (*g->upgrade_defs.at("life"))["effects"] = {{{"stat", "max_health"}, {"per_level", 15}}};
  (*g->upgrade_defs.at("zoom"))["effects"] = {{{"stat", "move_speed_bonus"}, {"per_level", 0.06}}};
  // Zoom at level 2 gives 0.12 and the saved speed at level 3 gives another 0.12, together 0.24.
  EXPECT_NEAR(g->bonus("move_speed_bonus"), 0.06 * 2 + 0.04 * 3, 1e-12);
  // The hero's base of 100, 15 from one level of life and 20 from two saved levels of health make
  // 135.
  EXPECT_NEAR(g->max_hp(), 100 + 15 + 20, 1e-12);
  g->passives = {{"reflex", 2}};
  (*g->upgrade_defs.at("reflex"))["effects"] = {{{"stat", "cooldown_reduction"}, {"per_level", 0.06}}};
  // The cooldown factor is one less the reduction: two levels of 0.06 leave 0.88.
  EXPECT_NEAR(g->cd_mul(), 1 - 0.12, 1e-12);
  g->save["upgrades"] = Json::array();  // wrong type: counts as none
  EXPECT_NEAR(g->bonus("cooldown_reduction"), 0.12, 1e-12);
}

// A weapon's stat is looked up in the evolution first once the weapon is evolved, then in its own
// list of levels, where a level past the end takes the last entry.
TEST_F(LevelUp, StReadsTheLevelTheEvolutionAndFallsBackToTheLastEntry) {
  // The capture has to exist before the first st call that warns, or the messages checked below
  // would be missed.
  log::Capture cap;
  g->equip = {{"bell", 2}};
  // Levels count from 1 and entries from 0, so level 2 reads entry 1.
  EXPECT_EQ(g->st("bell", "damage"), jr::as_num(weapon("bell")["levels"]["damage"][1], -1));
  // One level above the top is how an evolved weapon is marked; no separate flag exists in equip.
  g->equip["bell"] = g->max_weapon_level + 1;
  EXPECT_EQ(g->st("bell", "damage"), jr::num(weapon("bell")["evolve"]["levels"], "damage", -1));
  weapon("bell")["levels"]["knockish"] = Json::array({1, 2});
  EXPECT_EQ(g->st("bell", "knockish"), 2);  // evolved, not in the evolution: the last entry
  EXPECT_TRUE(cap.contains("later levels use the last"));
  // A stat with no values anywhere reads as 0 and is logged, so a misspelt key weakens a weapon
  // but does not stop the run.
  EXPECT_EQ(g->st("bell", "nothing"), 0);
  EXPECT_TRUE(cap.contains("no level values"));
}

TEST_F(LevelUp, ThreeLevelsAtOnceAreChosenOneAfterAnother) {
  g->equip = {{"bell", 1}};
  // Exactly the sum of three needs, so the level reaches 4 with nothing left over and three
  // choices are owed.
  g->xp = g->need_for(1) + g->need_for(2) + g->need_for(3);
  frame();
  EXPECT_EQ(g->lv, 4);
  EXPECT_EQ(g->pending, 3);
  ASSERT_EQ(g->state, State::LEVEL);
  // Here left is the number of choices still owed after this round's pick; the offer must be
  // refilled to three cards each time, and play resumes only when it reaches 0.
  for (int left = 2; left >= 0; --left) {
    ASSERT_EQ(g->offered.size(), 3u);
    g->pick(0);  // while the level-up row plays: ignored
    EXPECT_EQ(g->pending, left + 1);
    choose(0);
    EXPECT_EQ(g->pending, left);
  }
  EXPECT_EQ(g->state, State::PLAY);
  g->pick(0);  // outside LEVEL: ignored
  EXPECT_EQ(g->pending, 0);
}

TEST_F(LevelUp, APickOutOfRangeIsIgnored) {
  g->pending = 1;
  g->open_level();
  const Json before = g->equip;
  g->pick(3);
  g->pick(-1);
  EXPECT_EQ(g->state, State::LEVEL);
  EXPECT_EQ(g->equip, before);
}

// With three choices and four weapons ready, the fourth has to wait for the next offer. The two
// offers in a row show both the cut and the order after one weapon has left the list.
TEST_F(LevelUp, EvolutionsComeFirstInSlotOrderAtMostChoicesOfThem) {
  const int top = g->max_weapon_level;
  // Four evolvable weapons, taken in this order, with their partners.
  for (const char* id : {"candle", "yarn", "bell", "toy"}) {
    weapon(id)["evolve"] = {{"name", std::string(id) + " evolved"}, {"with", "zoom"}, {"levels", {{"damage", 99}}}};
    // The order of insertion into equip is the slot order. The ids are deliberately not
    // alphabetical, so an offer sorted by name would begin with bell and fail.
    g->equip[id] = top;
  }
  g->passives = {{"zoom", 1}};
  // Two pending levels make the first choice open a second offer at once, which the checks after
  // it read.
  g->pending = 2;
  g->open_level();
  EXPECT_EQ(offer(), (std::vector<std::string>{"evolve:candle", "evolve:yarn", "evolve:bell"}));
  choose(0);
  ASSERT_EQ(g->state, State::LEVEL);
  EXPECT_EQ(offer()[0], "evolve:yarn");  // yarn was not taken: offered again, first in slot order
  EXPECT_EQ(offer()[2], "evolve:toy");
  // The new level, one past the top, also takes candle out of the evolvable weapons, which is why
  // toy moves up into the third place.
  EXPECT_EQ(g->eq_lv("candle"), top + 1);
}

TEST_F(LevelUp, TwoEvolutionsThenOneDrawnCard) {
  const int top = g->max_weapon_level;
  for (const char* id : {"bell", "yarn"}) {
    weapon(id)["evolve"] = {{"name", "x"}, {"with", "zoom"}, {"levels", {{"damage", 99}}}};
    g->equip[id] = top;
  }
  g->passives = {{"zoom", 1}};
  g->pending = 1;
  g->open_level();
  const auto o = offer();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0], "evolve:bell");
  EXPECT_EQ(o[1], "evolve:yarn");
  // Searching backwards from position 0 can match only at the very start, so any result but 0
  // means the card is not an evolution. Which card is drawn is left open.
  EXPECT_NE(o[2].rfind("evolve:", 0), 0u);
}

// On a stage of kind rooms, with_rooms replaces with and does not add to it: zoom alone no longer
// suffices, and nap is what counts.
TEST_F(LevelUp, RoomsStagesEvolveWithTheirOwnPartner) {
  weapon("bell")["evolve"] = {{"name", "x"}, {"with", "zoom"}, {"with_rooms", "nap"}, {"levels", {{"damage", 9}}}};
  g->equip = {{"bell", g->max_weapon_level}};
  g->passives = {{"zoom", 1}};
  EXPECT_EQ(g->evolvable(), std::vector<std::string>{"bell"});
  g->stage.kind = "rooms";
  EXPECT_TRUE(g->evolvable().empty());
  g->passives["nap"] = 1;
  EXPECT_EQ(g->evolvable(), std::vector<std::string>{"bell"});
}

TEST_F(LevelUp, SixMaxedWeaponsLeaveNoWeaponInThePool) {
  const int top = g->max_weapon_level;
  // Six weapons take up all the slots, and at their top level none can rise, so neither an old nor
  // a new weapon may enter the pool.
  for (const char* id : {"bell", "yarn", "candle", "claw", "catnip", "hair"}) g->equip[id] = top;
  for (const Offer& e : g->draw_pool(false)) EXPECT_EQ(e.kind, CardKind::Passive) << e.id;
  g->equip["hair"] = top - 1;
  const auto pool = g->draw_pool(false);
  const auto weapons =
      std::count_if(pool.begin(), pool.end(), [](const Offer& e) { return e.kind == CardKind::Weapon; });
  EXPECT_EQ(weapons, 1);  // the one below its top, and no new weapon: the slots are full
}

// Four weights are told apart: 1.3 for an owned weapon, 1.0 for a new one, 1.1 for an owned
// passive and 0.9 for a new one. Owned things therefore come up a little more often.
TEST_F(LevelUp, ThePoolSkipsTheStagesBannedPassivesAndWeighsByOwnership) {
  g->equip = {{"bell", 2}};
  g->passives = {{"zoom", 1}};
  g->stage.no_upgrades = {"nap"};
  const auto pool = g->draw_pool(false);
  auto weight_of = [&](const char* id) {
    for (const Offer& e : pool)
      if (e.id == id) return e.w.value_or(-1);
    // No real weight is negative, so -1 stands for an id that is not in the pool, as expected of
    // the banned nap below.
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(weight_of("bell"), 1.3);
  EXPECT_DOUBLE_EQ(weight_of("yarn"), 1.0);
  EXPECT_DOUBLE_EQ(weight_of("zoom"), 1.1);
  EXPECT_DOUBLE_EQ(weight_of("life"), 0.9);
  EXPECT_DOUBLE_EQ(weight_of("nap"), -1);
  // The pool keeps the order of the data, weapons first. A seeded draw depends on that order, so
  // changing it changes which cards a given random number picks.
  EXPECT_EQ(pool.front().id, jr::str(jr::array(g->db->get_table("weapons"), "weapons")[0], "id", ""));
}

// The number u is scaled by the total weight, here 4. At 0.25 the target is 1.0, which the first
// entry just covers, so an exact boundary belongs to the earlier entry; slightly more goes to the
// next.
TEST_F(LevelUp, WeightedDrawBoundaries) {
  auto weights = [](std::initializer_list<double> ws) {
    std::vector<Offer> out;
    for (double w : ws) out.push_back({CardKind::Weapon, "", w});
    return out;
  };
  const std::vector<Offer> pool = weights({1.0, 2.0, 1.0});
  struct Case {
    double u;
    std::size_t index;
  };
  const Case cases[] = {{0.0, 0}, {0.25, 0}, {0.2500001, 1}, {0.75, 1}, {0.7500001, 2}, {0.9999999, 2}};
  for (const Case& c : cases) EXPECT_EQ(Game::weighted_index(pool, c.u), c.index) << c.u;
  // With a total of 0 the target is 0 too, which the first entry already covers; no division takes
  // place that could spoil the index.
  const std::vector<Offer> nothing = weights({0.0, 0.0});
  EXPECT_EQ(Game::weighted_index(nothing, 0.5), 0u);
  // Leftover rounding walks off the end: the last entry.
  const std::vector<Offer> tenths = weights({0.1, 0.2});
  EXPECT_EQ(Game::weighted_index(tenths, 0.9999999999999999), 1u);
}

TEST_F(LevelUp, AnEmptyPoolFillsWithSnacksAndChoicesAreHeldToThree) {
  (*g->progression)["levelup_choices"] = 7;
  (*g->progression)["slots"] = 0;
  // No weapon owned and no slot for a new one or for a passive: the pool is empty, and every
  // choice is filled with the same snack. The 7 choices asked for are cut to 3.
  g->equip = Json::object();
  g->pending = 1;
  g->open_level();
  EXPECT_EQ(offer(), (std::vector<std::string>{"snack:snack", "snack:snack", "snack:snack"}));
  (*g->progression)["levelup_choices"] = 0;
  // Opening again replaces the offer instead of adding to it, and 0 choices are raised to 1, so a
  // level-up can always be answered.
  g->open_level();
  EXPECT_EQ(g->offered.size(), 1u);
}

// One change of level is told three ways: desc is the full sentence, lines holds at most three
// short tags and stats at most two rows for the card's table.
struct CardCase {
  const char* name;
  Json levels;   // the bell's levels for the case
  int level;     // owned at this level
  const char* desc;
  Lines lines;
  Rows stats;
};

TEST_F(LevelUp, OwnedWeaponCardsDescribeWhatTheNextLevelChanges) {
  // Texts follow the order in which the keys are written in levels, so the first keys win the few
  // places. A reach from 40 to 50 is a gain of 10 / 40, shown as +25%; from 0 there is no
  // percentage, so both values are shown.
  const CardCase cases[] = {
      {"row order, three lines, two rows",
       {{"cooldown", {1, 0.8}}, {"radius", {40, 50}}, {"damage", {10, 12}}, {"count", {1, 2}}},
       1,
       "Fires more often, reach +25%, damage 10 to 12, rings 1 to 2",
       {"FASTER", "REACH +25%", "DMG 10>12"},
       {{"rate", "FIRE RATE", "", "FASTER"}, {"reach", "REACH", "", "+25%"}}},
      {"unchanged keys say nothing; decimals stay short",
       {{"damage", {1.5, 1.5, 2.25}}, {"duration", {1.5, 1.5, 2}}},
       2,
       "Damage 1.5 to 2.25, lasts 2s",
       {"DMG 1.5>2.25", "LASTS 2S"},
       {{"damage", "DAMAGE", "1.5", "2.25"}, {"rate", "LASTS", "", "2S"}}},
      {"a reach from nothing reads as a count",
       {{"radius", {0, 10}}},
       1,
       "Reach 0 to 10",
       {"REACH 0>10"},
       {{"count", "REACH", "0", "10"}}},
      {"the fixed phrases",
       {{"lure", {0, 1}}, {"sides", {1, 2}}, {"spacing", {20, 16}}, {"hits", {1, 2}}, {"bounces", {1, 2}}},
       1,
       "Now pulls enemies toward the dot, slashes both ways at once, prints closer together, enemies hit 1 to 2, "
       "bounces 1 to 2",
       {"LURES FOES", "BOTH WAYS", "MORE PRINTS"},
       {{"lure", "LURES FOES", "", "YES"}, {"reach", "BOTH WAYS", "", "YES"}}},
  };
  for (const CardCase& c : cases) {
    // The whole table is replaced, so that a key from the real data cannot slip into the texts.
    weapon("bell")["levels"] = c.levels;
    weapon("bell")["count_noun"] = "rings";
    // Yarn takes slot 0 to make the bell's slot 1, which tells a real lookup from a default of 0.
    // The tag names the level the pick would give, so a bell at 1 reads LV 2.
    g->equip = {{"yarn", 1}, {"bell", c.level}};
    const LevelUpCard card = g->level_card(offer_of(CardKind::Weapon, "bell"));
    EXPECT_EQ(card.desc, c.desc) << c.name;
    EXPECT_EQ(card.lines, c.lines) << c.name;
    EXPECT_EQ(card.stats, c.stats) << c.name;
    EXPECT_EQ(card.tag, "LV " + std::to_string(c.level + 1)) << c.name;
    EXPECT_EQ(card.slot, 1) << c.name;
    EXPECT_FALSE(card.is_new) << c.name;
  }
}

TEST_F(LevelUp, NewWeaponPassiveEvolutionAndSnackCards) {
  g->equip = {{"bell", 1}};
  weapon("yarn")["levels"]["damage"] = {10, 12, 14, 16, 18};
  const std::string yarn_tagline = weapon("yarn")["tagline"];
  const LevelUpCard yarn = g->level_card(offer_of(CardKind::Weapon, "yarn"));
  EXPECT_EQ(yarn.tag, "NEW");
  EXPECT_TRUE(yarn.is_new);
  // Bell holds slot 0, so a weapon not yet owned shows the next free slot, the one it would take.
  EXPECT_EQ(yarn.slot, 1);
  EXPECT_TRUE(yarn.weapon());
  EXPECT_EQ(yarn.lines, Lines{yarn_tagline});
  // A new weapon has nothing to compare with, so the left value stays empty and the tagline fills
  // the second row.
  EXPECT_EQ(yarn.stats, (Rows{{"damage", "DAMAGE", "", "10"}, {"spark", "", "", yarn_tagline}}));

  Json& zoom = *g->upgrade_defs.at("zoom");
  zoom["effects"] = {{{"stat", "move_speed_bonus"}, {"per_level", 0.06}}};
  // Passives have slots of their own: zoom is the second passive, hence slot 1, whatever the
  // weapons hold. Its row compares totals, 2 x 6% with 3 x 6%.
  g->passives = {{"life", 1}, {"zoom", 2}};
  const LevelUpCard pass = g->level_card(offer_of(CardKind::Passive, "zoom"));
  EXPECT_EQ(pass.tag, "LV 3");
  EXPECT_EQ(pass.slot, 1);
  EXPECT_FALSE(pass.weapon());
  EXPECT_EQ(pass.stats, (Rows{{"speed", "SPEED", "12%", "+18%"}}));
  (*g->upgrade_defs.at("life"))["heal_on_pick"] = 15;
  const LevelUpCard life = g->level_card(offer_of(CardKind::Passive, "life"));
  ASSERT_EQ(life.stats.size(), 2u);
  EXPECT_EQ(life.stats[1], (StatRow{"heal", "HEALS NOW", "", "15"}));

  weapon("bell")["evolve"] = {{"name", "Big Bell"}, {"tagline", "bong"}, {"with", "zoom"},
                              {"levels", {{"damage", 40}, {"count", 3}, {"radius", 90}}}};
  // The evolution is compared with the last level, so the count reads 2 to 3. The radius of the
  // evolution is left out, since damage and count already fill the two rows.
  weapon("bell")["levels"]["count"] = {1, 1, 1, 1, 2};
  const LevelUpCard evo = g->level_card(offer_of(CardKind::Evolve, "bell"));
  EXPECT_EQ(evo.name, "Big Bell");
  EXPECT_EQ(evo.tag, "EVOLVE");
  EXPECT_EQ(evo.kind, CardKind::Evolve);
  EXPECT_TRUE(evo.weapon());
  EXPECT_EQ(evo.lines, Lines{"bong"});
  // Read from the data so that retuning the bell does not break the test; entry 4 is its fifth
  // level.
  const std::string top_damage = std::to_string(jr::as_int(weapon("bell")["levels"]["damage"][4], 0));
  EXPECT_EQ(evo.stats, (Rows{{"damage", "DAMAGE", top_damage, "40"}, {"count", "RINGS", "2", "3"}}));

  const LevelUpCard snack = g->level_card(offer_of(CardKind::Snack, "snack"));
  EXPECT_FALSE(snack.weapon());
  EXPECT_EQ(snack.slot, -1);
  EXPECT_EQ(snack.tag, "");
  EXPECT_EQ(snack.stats, (Rows{{"heal", "HEAL", "", "40%"}}));
}

// Each card gets a score and the highest wins, the earlier one on a tie. Below 40% health the
// snack rises above a new weapon but stays under an evolution; at exactly 40% it drops below even
// a new passive.
TEST_F(LevelUp, TheRecommendedCard) {
  struct Case {
    const char* name;
    double hp_share;
    std::vector<Offer> offer;
    std::size_t best;
  };
  g->equip = {{"bell", 3}};
  g->passives = {{"zoom", 1}};
  const Offer snack = offer_of(CardKind::Snack, "snack");
  const Offer evolve = offer_of(CardKind::Evolve, "bell");
  const Offer owned = offer_of(CardKind::Weapon, "bell");     // 6 - 1.5
  const Offer fresh = offer_of(CardKind::Weapon, "yarn");     // 5
  const Offer pass = offer_of(CardKind::Passive, "zoom");     // 2.7
  const Offer new_pass = offer_of(CardKind::Passive, "nap");  // 2.5
  const Case cases[] = {
      {"a new weapon beats a levelled one", 1.0, {owned, fresh, pass}, 1},
      {"the snack only below 40% health", 0.39, {owned, snack, fresh}, 1},
      {"at 40% the snack is the least", 0.4, {snack, new_pass, pass}, 2},
      {"an evolution beats a hungry snack", 0.1, {snack, evolve, fresh}, 1},
      {"a tie goes to the earlier card", 1.0, {fresh, fresh, owned}, 0},
  };
  for (const Case& c : cases) {
    g->p.hp = g->max_hp() * c.hp_share;
    EXPECT_EQ(g->recommended(c.offer), c.best) << c.name;
  }
}

TEST_F(LevelUp, PickingAppliesTheCard) {
  (*g->upgrade_defs.at("life"))["heal_on_pick"] = 15;
  g->equip = {{"bell", 1}};
  g->p.hp = 10;
  g->pending = 1;
  g->state = State::LEVEL;
  // Setting the offer by hand, without open_level, starts no level-up row, so the pick counts at
  // once and no frames are needed.
  g->offered = {offer_of(CardKind::Weapon, "yarn")};
  g->pick(0);
  EXPECT_EQ(g->equip, Json({{"bell", 1}, {"yarn", 1}}));  // the next slot
  EXPECT_EQ(g->state, State::PLAY);

  g->apply_offer(offer_of(CardKind::Evolve, "bell"));
  EXPECT_EQ(g->eq_lv("bell"), g->max_weapon_level + 1);
  g->apply_offer(offer_of(CardKind::Passive, "life"));
  EXPECT_EQ(g->pl("life"), 1);
  EXPECT_DOUBLE_EQ(g->p.hp, 25);  // heal_on_pick 15
  g->apply_offer(offer_of(CardKind::Snack, "snack"));
  // The snack restores 40% of the full health, not of the health that is missing or left.
  EXPECT_DOUBLE_EQ(g->p.hp, 25 + 0.4 * g->max_hp());
  g->p.hp = g->max_hp() - 1;
  g->apply_offer(offer_of(CardKind::Snack, "snack"));
  EXPECT_DOUBLE_EQ(g->p.hp, g->max_hp());  // never past the top
}

TEST_F(LevelUp, BlessingOfferDrawsOneOrGivesTheSnack) {
  g->equip = {{"bell", 2}};
  const Blessing o = g->blessing_offer();
  EXPECT_TRUE(o.offer.kind == CardKind::Weapon || o.offer.kind == CardKind::Passive) << o.offer.id;
  EXPECT_EQ(o.art, o.offer.id);
  // The weight matters only during the draw and is removed from the card that is handed out.
  EXPECT_FALSE(o.offer.w.has_value());
  EXPECT_FALSE(o.what.empty());
  // Which card comes up depends on the draw, so the tag can be checked only when it happens to be
  // the bell.
  if (o.offer.id == "bell") {
    EXPECT_EQ(o.tag, "LV 3");
  }

  (*g->progression)["slots"] = 0;
  // A bell at its top level cannot rise and no slot is open for anything new, so the draw finds
  // nothing and the snack steps in.
  g->equip = {{"bell", g->max_weapon_level}};
  const Blessing s = g->blessing_offer();
  EXPECT_EQ(s.offer.kind, CardKind::Snack);
  EXPECT_EQ(s.tag, "HEAL");
  EXPECT_EQ(s.name, "Tuna snack");
}

}  // namespace
}  // namespace zint

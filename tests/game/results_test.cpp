// Stars, banking a run into the save, open stages and checkpoint restarts.
#include <array>
#include <cmath>

#include "catacombs/catacombs.h"
#include "engine/core/json_read.h"
#include "engine/io/files.h"
#include "game/save_data.h"
#include "tests/game/run_fixture.h"

namespace zint {
namespace {

using testing::RunTest;
using State = Game::State;

// Swaps the packaged stage table for three small stages, so that each bonus and unlock can be
// worked out by hand. After SetUp the run is in PLAY on "first" with a fresh save.
class Results : public RunTest {
 public:
  void SetUp() override {
    // The base must run first: it creates the tree and g, which the lines below write through.
    RunTest::SetUp();
    (*g->stages_cfg)["stages"] = {
        {{"id", "first"}, {"clear_bonus", 100}, {"three_star_bonus", 200}, {"unlock_stars", 2},
         {"stars",
          {{{"kind", "level"}, {"goal", 5}, {"short", "LV 5"}},
           {{"kind", "chests"}, {"goal", 1}, {"short", "1 CHEST"}},
           {{"kind", "candles"}, {"goal", 2}, {"short", "2 CANDLES"}}}},
         {"legs", {{{"kills", 10}, {"boss", "rat_king"}}}}},
        {{"id", "second"}, {"clear_bonus", 50}, {"unlock_stars", 0}, {"legs", {{{"kills", 10}}}}},
        {{"id", "third"}, {"clear_bonus", 10}, {"three_star_bonus", 70}}};
    // The base has already started a run on a packaged stage, so the current stage is rebuilt from
    // the edited table here.
    g->stage = StageDef::from_table(*g->stages_cfg, 0);
    g->save = SaveData::fresh();
  }
  // Ends the run with these stars earned and paw coins found.
  Json end(bool won, std::array<bool, 3> stars, int paws) {
    g->stars_now = stars;
    g->run_paws = paws;
    return g->finish_run(won);
  }
  // The fallback of -1 tells a missing balance apart from a balance of 0.
  int coins() const { return jr::integer(g->save, "paw_coins", -1); }
};

TEST(FmtTime, MinutesAndSeconds) {
  struct Case {
    double s;
    const char* text;
  };
  // Seconds are cut, not rounded: 59.9 stays 0:59. Minutes run on past an hour, and a negative or
  // NaN time reads as zero.
  for (const Case& c : {Case{0, "0:00"}, Case{59.9, "0:59"}, Case{61, "1:01"}, Case{3600, "60:00"},
                        Case{-3, "0:00"}, Case{std::nan(""), "0:00"}})
    EXPECT_EQ(Game::fmt_time(c.s), c.text) << c.s;
}

TEST_F(Results, BankingTable) {
  struct Case {
    const char* what;
    int stage;  // index in the list
    bool won;
    std::array<bool, 3> stars;
    int paws;
    int bonus;
    bool unlocked;
    Json banked;
  };
  // The rows share one save and depend on their order. Row 3 loses with the third star, so row 4
  // is the first to complete the set and gets 100 + 200 = 300; row 5 then gets just 100. Starting
  // from 0, the balance runs 107, 210, 215, 515, 615, 666, 746.
  const Case cases[] = {
      {"2 of 3 stars unlock the next stage", 0, true, {true, true, false}, 7, 100, true, {true, true, false}},
      {"a repeat win pays the clear bonus again", 0, true, {true, true, false}, 3, 100, false, {true, true, false}},
      {"a loss banks coins but no star", 0, false, {false, false, true}, 5, 0, false, {true, true, false}},
      {"the third star pays the three-star bonus", 0, true, {false, false, true}, 0, 300, false, {true, true, true}},
      {"the three-star bonus is paid once", 0, true, {true, true, true}, 0, 100, false, {true, true, true}},
      {"unlock_stars 0: any win unlocks", 1, true, {false, false, false}, 1, 50, true, Json::array()},
      {"the last stage unlocks nothing; no stars count as all", 2, true, {false, false, false}, 0, 80, false,
       Json::array()},
  };
  int bank = coins();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->select_stage(c.stage);
    ASSERT_EQ(g->stage_index(), c.stage);
    // A new run starts with run_banked at 0, so row 2 is paid its 3 coins in full although row 1
    // had already banked 7.
    g->start_run();
    const Json r = end(c.won, c.stars, c.paws);
    bank += c.paws + c.bonus;
    EXPECT_EQ(coins(), bank);
    EXPECT_EQ(r["bonus"], c.bonus);
    EXPECT_EQ(r["paws"], c.paws);
    EXPECT_EQ(r["unlocked"], c.unlocked);
    EXPECT_EQ(r["banked"], c.banked);
  }
  // Stages are listed in the order they were won open. "first" is absent because index 0 is open
  // without an entry.
  EXPECT_EQ(g->save["unlocked"], Json({"second", "third"}));
  // "second" is marked too, although its table row has no three_star_bonus: the mark records a
  // complete set, not an amount paid.
  EXPECT_EQ(g->save["star_bonus"], Json({{"first", true}, {"second", true}, {"third", true}}));
  EXPECT_EQ(g->save["stars"]["first"], Json({true, true, true}));

  // What was banked is on disk, not only in memory.
  Json disk;
  ASSERT_TRUE(jr::parse_object(io::read_user("save.json").bytes, disk));
  EXPECT_EQ(jr::integer(disk, "paw_coins", -1), bank);
  EXPECT_EQ(disk["unlocked"], g->save["unlocked"]);
}

// One coin cap from the save's reader to the results: a large total loses
// nothing below it, and a run never carries it past.
TEST_F(Results, PawCoinsAddUpToTheOneCapFromDiskToDisk) {
  struct Case {
    long long stored;
    int paws;
    long long after;
  };
  const long long TOP = SaveData::MAX_PAW_COINS;
  // TOP - 10 plus 55 would pass the cap by 45 and stops at TOP. The last row finds no coins, so it
  // shows that an oversized stored total is cut as well.
  for (const Case& c : {Case{2'100'000'000, 55, 2'100'000'055}, Case{TOP - 10, 55, TOP}, Case{TOP, 1, TOP},
                        Case{TOP + 5, 0, TOP}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(io::write_user("save.json", "{\"paw_coins\": " + std::to_string(c.stored) + "}"));
    g->save = SaveData::load_save();
    g->select_stage(1);
    // From the second row on, stage 1 is already current and select_stage does nothing, so the new
    // run has to come from here.
    g->start_run();
    // A loss pays no clear bonus, which leaves the found coins as the one change to the total.
    end(false, {false, false, false}, c.paws);
    Json disk;
    ASSERT_TRUE(jr::parse_object(io::read_user("save.json").bytes, disk));
    EXPECT_EQ(jr::int64(disk, "paw_coins", -1), c.after);
    EXPECT_EQ(coins(), c.after);
  }
}

TEST_F(Results, TheStarsOfTheResult) {
  g->save["stars"] = {{"first", {true, false, false}}};
  Json r = end(false, {false, true, false}, 0);
  // The three stars cover the three outcomes of a lost run: banked before is gold, earned now but
  // not kept is pending with a crack, and neither is empty. The captions come from the "short"
  // texts of the stage table.
  EXPECT_EQ(r["stars"], Json({{{"kind", "gold"}, {"anim", ""}, {"cap", "LV 5"}},
                              {{"kind", "pending"}, {"anim", "crack"}, {"cap", "1 CHEST"}},
                              {{"kind", "empty"}, {"anim", ""}, {"cap", "2 CANDLES"}}}));
  EXPECT_EQ(g->save["stars"]["first"], Json({true, false, false})) << "a loss banks no star";
  // The same stars in a won run are kept, so the second one fills instead of cracking.
  r = end(true, {false, true, false}, 0);
  EXPECT_EQ(r["stars"][1]["anim"], "fill");
  g->kills = 4;
  g->bosses_down = 1;
  g->lv = 6;
  g->elapsed = 75.5;
  r = end(false, {false, false, false}, 2);
  EXPECT_EQ(r["time"], "1:15");
  EXPECT_EQ(r["kills"], 4);
  EXPECT_EQ(r["level"], 6);
  EXPECT_EQ(r["bosses"], "1/1");
}

TEST_F(Results, AWronglyTypedSaveEntryCountsAsNothingBanked) {
  g->save["stars"] = {{"first", "yes"}};
  EXPECT_EQ(g->banked_stars(), (std::array<bool, 3>{false, false, false}));
  // Entries are judged one by one: the number 1 is not a boolean and counts as false, true counts,
  // and the missing third entry reads as false.
  g->save["stars"] = {{"first", {1, true}}};
  EXPECT_EQ(g->banked_stars(), (std::array<bool, 3>{false, true, false}));
}

TEST_F(Results, StarsAreEarnedOnceAndNeverWhenBanked) {
  g->save["stars"] = {{"first", {false, false, true}}};
  g->lv = 5;
  // Two lit candles meet the third goal, but that star is already banked, so it must stay false in
  // stars_now. Level 5 meets the first goal exactly.
  g->candles_lit = {{1, 1}, {2, 2}};
  frame();
  EXPECT_EQ(g->stars_now, (std::array<bool, 3>{true, false, false}));
  g->chests_opened = 1;
  frame();
  EXPECT_EQ(g->stars_now, (std::array<bool, 3>{true, true, false}));
}

TEST_F(Results, StageOpen) {
  EXPECT_TRUE(g->stage_open(-1));
  EXPECT_TRUE(g->stage_open(0));
  EXPECT_FALSE(g->stage_open(1));
  // Just the list decides, not the order of the stages: "third" opens while "second" before it
  // stays closed.
  g->save["unlocked"] = {"third"};
  EXPECT_FALSE(g->stage_open(1));
  EXPECT_TRUE(g->stage_open(2));
  EXPECT_FALSE(g->stage_open(3));
  g->save["unlocked"] = "third";  // wrong type: nothing unlocked
  EXPECT_FALSE(g->stage_open(2));
}

TEST_F(Results, SelectStageResetsForTheNewStageOnly) {
  g->kills = 9;
  g->select_stage(0);  // the current stage: nothing
  EXPECT_EQ(g->kills, 9);
  // The table has three stages, so index 7 is out of range and the run goes on untouched.
  g->select_stage(7);
  EXPECT_EQ(g->kills, 9);
  g->select_stage(1);
  EXPECT_EQ(g->stage.id, "second");
  EXPECT_EQ(g->kills, 0);
  EXPECT_EQ(g->state, State::PLAY) << "the state is not changed";
}

TEST_F(Results, RestartsFromTheCheckpointNeverBankTheSameCoinsTwice) {
  g->stage.kind = "rooms";
  g->equip = {{"bell", 3}, {"yarn", 1}};
  g->passives = {{"life", 2}};
  g->lv = 4;
  g->xp = 3;
  g->kills = 20;
  g->run_paws = 5;
  g->elapsed = 90;
  g->stars_now = {true, false, false};
  g->cat->room = 3;
  g->take_checkpoint();
  // A copy, so that the comparison after each restart is against the checkpoint as first taken.
  const Json cp = g->checkpoint;

  int bank = coins();
  g->run_paws = 12;
  g->finish_run(false);
  // The macro evaluates its arguments once, so the expected balance grows by 12 exactly once here.
  EXPECT_EQ(coins(), bank += 12);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The death is staged by hand: zero health and OVER are what the restart has to undo.
    g->p.hp = 0;
    g->state = State::OVER;
    g->restart_checkpoint();
    EXPECT_EQ(g->state, State::PLAY);
    EXPECT_EQ(g->equip, Json({{"bell", 3}, {"yarn", 1}}));
    EXPECT_EQ(g->passives, Json({{"life", 2}}));
    EXPECT_EQ(g->lv, 4);
    EXPECT_EQ(g->xp, 3);
    EXPECT_EQ(g->kills, 20);
    // The run's count goes back to 5, but the 12 coins already paid stay on record. Finding 12
    // again therefore pays 12 - 12 = 0.
    EXPECT_EQ(g->run_paws, 5);
    EXPECT_EQ(g->elapsed, 90);
    EXPECT_EQ(g->stars_now, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(g->cat->room, 3);
    EXPECT_DOUBLE_EQ(g->p.hp, g->max_hp());
    EXPECT_EQ(g->checkpoint, cp) << "the checkpoint survives the restart";
    g->run_paws = 12;  // the same coins found again
    const Json r = g->finish_run(false);
    EXPECT_EQ(coins(), bank) << "coins banked at the first death are not paid again";
    EXPECT_EQ(r["paws"], 12) << "the result still shows the run's coins";
  }
  g->run_paws = 15;
  g->finish_run(false);
  // 15 found against 12 already paid leaves 3 to bank.
  EXPECT_EQ(coins(), bank += 3);
  g->start_run();
  EXPECT_TRUE(g->checkpoint.empty());
  EXPECT_EQ(g->run_banked, 0);
}

}  // namespace
}  // namespace zint

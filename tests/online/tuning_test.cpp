/*
 * Feeds tuning records to the game and reads its tables back to see which numbers were taken. A
 * record arrives as a cached tuning.json, which put_user must lay down before start(), as the
 * answer to the fetch, or as the reply to a deploy; apply and the set_ calls change the tables
 * directly. The tests then follow the version, the cache, edited() and the body of the PUT.
 */
#include "online/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "online/account.h"
#include "tests/online/tuning_fixture.h"

namespace zint::test {
namespace {

Json record(int version, Json data, const char* by = "Whisker") {
  return Json{{"version", version}, {"data", std::move(data)}, {"by", by}};
}
Json speed(double v) { return Json{{"hero", {{"base_stats", {{"move_speed", v}}}}}}; }

TEST_F(TuningRig, VersionsDecideWhatIsTaken) {
  put_user("tuning.json", record(5, speed(80)).dump());
  start();
  EXPECT_EQ(stats()["move_speed"], 80.0);  // the cache applies at once
  answer_fetch(record(5, speed(99)));      // the same version: ignored, whatever its data
  EXPECT_EQ(stats()["move_speed"], 80.0);
  EXPECT_EQ(t->version(), 5);
}

TEST_F(TuningRig, ALowerVersionReplacesAHigherCachedOne) {
  put_user("tuning.json", record(5, speed(80)).dump());
  start();
  // Versions are compared for difference, not for size, so 3 replaces 5. The cache file must
  // follow, or the next start would bring 5 back.
  answer_fetch(record(3, speed(70)));
  EXPECT_EQ(stats()["move_speed"], 70.0);
  EXPECT_EQ(t->version(), 3);
  Json cache;
  ASSERT_TRUE(jr::parse_object(user_file("tuning.json").value_or(""), cache));
  EXPECT_EQ(cache["version"], 3);
}

TEST_F(TuningRig, AFetchDuringARunWaitsForTheTitle) {
  start();
  const double packaged = stats()["move_speed"].get<double>();
  g->start_run();
  g->begin_run();
  // The answer comes mid-run, so the record is held and taken on the first frame at the title.
  // Adding 10 to the packaged speed keeps the two outcomes apart whatever the tables hold.
  answer_fetch(record(2, speed(packaged + 10)));
  frame();
  EXPECT_EQ(stats()["move_speed"], packaged);
  g->state = Game::State::TITLE;  // back at the title
  frame();
  EXPECT_EQ(stats()["move_speed"], packaged + 10);
}

TEST_F(TuningRig, ARecordAppliesOnlyWhatFitsTheTables) {
  start();
  const Json cooldown = weapon("bell")["levels"]["cooldown"];
  ASSERT_EQ(cooldown.size(), 5u);
  const Json data = {
      {"weapons",
       {{"bell",
         {{"levels", {{"cooldown", {1, 1, 1, 1}}, {"damage", {1, 2, 3, 4, 5}}}},
          {"tuning", {{"knockback", 7}, {"ring_color", 3}}}}},
        {"no_such_weapon", {{"tuning", {{"speed", 1}}}}}}},
      {"hero",
       {{"starting_weapon_id", "no_such_weapon"}, {"base_stats", {{"luck", 9}, {"pickup_radius", 50}}}}},
      {"foes", {{"health", -3}, {"nonsense", 2}, {"damage", 1.5}}}};
  t->apply(data);
  EXPECT_EQ(weapon("bell")["levels"]["cooldown"], cooldown);  // four entries for five: untouched
  EXPECT_EQ(weapon("bell")["levels"]["damage"], (Json{1.0, 2.0, 3.0, 4.0, 5.0}));
  EXPECT_EQ(weapon("bell")["tuning"]["knockback"], 7.0);
  EXPECT_FALSE(weapon("bell")["tuning"]["ring_color"].is_number());  // a colour is not a number to tune
  EXPECT_FALSE(g->weapon_defs.count("no_such_weapon"));
  EXPECT_EQ((*g->hero)["starting_weapon_id"], "bell");
  EXPECT_FALSE(stats().contains("luck"));
  EXPECT_EQ(stats()["pickup_radius"], 50.0);
  EXPECT_EQ(t->foe_table()["health"], 0.1);  // held to its lowest, with a log line
  EXPECT_TRUE(logs.contains("tuning: foes health -3 is below 0.1"));
  EXPECT_FALSE(t->foe_table().contains("nonsense"));
  EXPECT_EQ(t->foe_table()["damage"], 1.5);
}

TEST_F(TuningRig, CleanRecordKeepsFiniteWhitelistedBoundedValues) {
  // NaN and infinity are dropped singly from the stats, but one NaN inside a level list costs the
  // whole list, since a shorter one would no longer line up with the levels.
  Json data = {{"hero", {{"base_stats", {{"max_health", NAN}, {"move_speed", INFINITY}, {"hit_radius", 4}}}}},
               {"foes", {{"touch", "1"}, {"health", 2}}},
               {"weapons", {{"bell", {{"levels", {{"damage", {1, NAN, 3}}, {"radius", Json::array()}}}}}}}};
  // 1e30 is far beyond a 64-bit integer, so the version has to be bounded before it is converted;
  // a plain cast would be undefined. A name with a line break is dropped, not trimmed.
  const Json r = Tuning::clean_record(Json{{"version", 1e30}, {"data", data}, {"by", "a\nb"}});
  EXPECT_EQ(r["data"]["hero"]["base_stats"], (Json{{"hit_radius", 4.0}}));
  EXPECT_EQ(r["data"]["foes"], (Json{{"health", 2.0}}));
  EXPECT_FALSE(r["data"]["weapons"]["bell"]["levels"].contains("damage"));
  EXPECT_FALSE(r.contains("by"));
  EXPECT_TRUE(r["version"].is_number_integer());
  EXPECT_TRUE(Tuning::clean_record(Json{{"version", 2}, {"data", "x"}})["data"].is_null());
  EXPECT_TRUE(Tuning::clean_record(Json::array())["data"].is_object());
}

TEST_F(TuningRig, RaisingMaxHealthRescalesTheHerosHealth) {
  start();
  struct Case {
    double old_max, hp, new_max, want;
  };
  const Case cases[] = {
      {100, 50, 120, 60},  // 50 x 120 / 100
      {100, 100, 300, 300},
      {100, 1, 1, 1},     // never below 1
      {100, 90, 50, 45},  // and never above the new maximum
  };
  for (const Case& c : cases) {
    // The old maximum goes straight into the table, since set_stat would itself rescale the
    // health. Both values must stand before set_stat runs: 1 of 100 with a new maximum of 1 gives
    // 1 x 1 / 100 = 0.01, which is lifted to 1.
    stats()["max_health"] = c.old_max;
    g->p.hp = c.hp;
    t->set_stat("max_health", c.new_max);
    EXPECT_DOUBLE_EQ(g->p.hp, std::min(c.want, g->max_hp())) << c.old_max << " -> " << c.new_max;
    EXPECT_GE(g->p.hp, 1.0);
  }
}

TEST_F(TuningRig, AMissingKeyIsRestoredByRemovingItNotAsZero) {
  start();
  // The packaged hero has every stat; one is taken away before a new snapshot.
  (*g->hero)["base_stats"].erase("hit_radius");
  // Built after the erase, so its packaged numbers lack hit_radius. Reverting therefore has to
  // remove the key: a zero would be a real radius.
  Tuning fresh(*g);  // a snapshot of these tables
  fresh.enter_tree();
  fresh.apply(Json{{"hero", {{"base_stats", {{"hit_radius", 9}}}}}});
  EXPECT_EQ(stats()["hit_radius"], 9.0);
  fresh.revert();
  EXPECT_FALSE(stats().contains("hit_radius"));
  EXPECT_TRUE(fresh.changes()["hero"]["base_stats"].empty());
}

TEST_F(TuningRig, EditedComparesNumbersAsNumbers) {
  start();
  answer_fetch(record(1, Json::object()));
  EXPECT_FALSE(t->edited());
  t->set_stat("move_speed", 120);
  EXPECT_TRUE(t->edited());
  t->deploy(nullptr);
  const int put = http.find("PUT", "/v1/tuning");
  ASSERT_GE(put, 0);
  Json sent;
  ASSERT_TRUE(jr::parse_object(http.sent()[put].request.body, sent));
  EXPECT_EQ(sent["data"]["hero"]["base_stats"]["move_speed"], 120);
  // The service echoes the data with 120.0; the numbers are the same.
  Json echoed = sent["data"];
  echoed["hero"]["base_stats"]["move_speed"] = 120.0;
  http.answer(put, 200, record(2, echoed).dump());
  EXPECT_FALSE(t->edited());
  // edited() is a comparison with the live record, not a flag that sticks: 121 makes it true, and
  // going back to 120 clears it without a deploy.
  t->set_stat("move_speed", 121);
  EXPECT_TRUE(t->edited());
  t->set_stat("move_speed", 120);  // back to the live value
  EXPECT_FALSE(t->edited());
}

TEST_F(TuningRig, ALiveValueEqualToThePackagedOneShowsAsEdited) {
  start();
  const double packaged = stats()["move_speed"].get<double>();
  answer_fetch(record(1, speed(packaged)));
  // The number in play and the one in the live record match here. A live record that names a key
  // still differs from one that leaves it out, even when the packaged number is the same.
  EXPECT_TRUE(t->edited());
}

TEST_F(TuningRig, FailedDeploysKeepTheEdits) {
  start();
  answer_fetch(record(1, Json::object()));
  t->set_stat("move_speed", 77);
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {403, R"({"error":"Only developers can deploy tuning"})", "Only developers can deploy tuning"},
      {0, "", "No connection. Try again."},
      {200, R"({"version":9})", "The service sent back no tuning. Try again."},
  };
  // The cases share one rig with no reset, so each failure must leave version 1 and the speed of
  // 77 for the next. Status 0 stands for no connection, and a 200 without data fails too: its
  // version 9 is not taken.
  for (const Case& c : cases) {
    std::string error = "unset";
    t->deploy([&](std::string e) { error = std::move(e); });
    http.answer(http.find("PUT", "/v1/tuning"), c.status, c.body);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(t->version(), 1);
    EXPECT_EQ(stats()["move_speed"], 77);
    EXPECT_TRUE(t->edited());
  }
}

TEST_F(TuningRig, ADeployDuringAHeldRunIsTakenAtOnceAndSwapsTheStartWeapon) {
  start();
  answer_fetch(record(1, Json::object()));
  g->start_run();
  g->begin_run();
  g->dev_hold = true;
  ASSERT_TRUE(g->equip.contains("bell"));
  g->equip["bell"] = 3;
  t->set_start_weapon("yarn");
  EXPECT_FALSE(g->equip.contains("bell"));
  EXPECT_EQ(g->equip["yarn"], 3);
  t->deploy(nullptr);
  const int put = http.find("PUT", "/v1/tuning");
  Json sent;
  ASSERT_TRUE(jr::parse_object(http.sent()[put].request.body, sent));
  http.answer(put, 200, record(2, sent["data"]).dump());
  // No frame() runs between the answer and this check: under dev_hold the record is taken with the
  // answer itself, where a fetch in an ordinary run waits for the title.
  EXPECT_EQ(t->version(), 2);
  EXPECT_EQ((*g->hero)["starting_weapon_id"], "yarn");
}

TEST_F(TuningRig, ABrokenCacheLeavesThePackagedNumbers) {
  // The closing brace is missing, so the text does not parse and nothing in it counts, not even
  // the version 4 it names.
  put_user("tuning.json", "{\"version\": 4, \"data\": [1]");
  start();
  EXPECT_EQ(t->version(), 0);
  EXPECT_TRUE(t->changes()["hero"]["base_stats"].empty());
}

TEST_F(TuningRig, TheFoeTableIsTheFirstRoomsStages) {
  start();
  Json& stages = (*g->stages_cfg)["stages"];
  // An index, not a pointer: the push below may move the list's rows.
  std::size_t first = stages.size();
  for (std::size_t i = 0; i < stages.size() && first == stages.size(); ++i)
    if (jr::str(stages[i], "kind", "") == "rooms") first = i;
  ASSERT_LT(first, stages.size()) << "the packaged stages have a rooms stage";
  stages.push_back(Json{{"id", "later"}, {"kind", "rooms"}, {"foes", {{"health", 5.0}}}});
  t->set_foe("health", 2.0);
  EXPECT_EQ(stages[first]["foes"]["health"], 2.0);
  EXPECT_EQ(stages.back()["foes"]["health"], 5.0);
  EXPECT_TRUE(t->foe_table().contains("hp_per_hit"));  // the same dictionary, untuned keys and all
}

}  // namespace
}  // namespace zint::test

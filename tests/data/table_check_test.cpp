/*
 * Checks check_table, which takes a parsed table, mends it in place against a description of its
 * keys, logs each mend and returns counts of them. The tests start from the packaged tables or
 * from small JSON texts, put in bad values and then look at the log line, the value left behind
 * and the count. A number out of range is held at the nearer bound, a value of the wrong type
 * gives way to the packaged one or is taken out, and a list that is too long is cut. Keys without
 * a description are left as they are, and GameDatabase runs the same check on a table already in
 * use.
 */
#include "data/table_check.h"

#include <gtest/gtest.h>

#include <string>

#include "data/game_database.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace zint {
namespace {

// Reads the file directly instead of through GameDatabase, whose loading already runs the check
// and would hide a value that needs mending.
Json packaged(const std::string& name) {
  Json t;
  EXPECT_TRUE(jr::parse_object(io::read_file(std::string(ZINT_TEST_PACKAGE_DIR) + "/data/" + name + ".json").bytes, t))
      << name;
  return t;
}

// The packaged tables are what the ranges are measured against: they pass
// untouched, so the check never changes a run of the game as shipped.
TEST(TableCheck, ThePackagedTablesPassUntouched) {
  for (const auto& f : GameDatabase::DATA_FILES) {
    Json t = packaged(f.name);
    // The check works in place, so a copy is needed to show that nothing changed, including any
    // change that was not counted.
    const Json before = t;
    log::Capture cap;
    const TableCheck r = check_table(f.name, t, f.path);
    EXPECT_EQ(r.total(), 0) << f.name << "\n" << cap.text();
    EXPECT_EQ(t, before) << f.name;
    // Keeps the two copies in step. A packaged file edited without renewing the built-in table
    // fails here.
    EXPECT_EQ(builtin_table(f.name), before) << f.name << ": the built-in copy is not the packaged table";
  }
}

TEST(TableCheck, EveryMendNamesTheFileTheKeyTheValueAndWhatIsUsed) {
  struct Case {
    const char* table;
    const char* at;     // JSON pointer into the packaged table
    const char* value;  // what is put there
    const char* line;   // the line logged, after the file's name
    const char* used;   // the value read back
  };
  // Builds the text of a list with 100000 small rows, putting a comma before each row but the
  // first. It lives in a named string because the case below keeps only a pointer to its
  // characters, which must last until the loop is done.
  const std::string many_rows = "[" + [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += (i ? ",{\"id\": \"x" : "{\"id\": \"x") + std::to_string(i) + "\"}";
    return s;
  }() + "]";
  // What is used depends on the fault. An enemy's max_health of 1e308 is a number over its limit
  // and becomes 10000, while a move_speed of "NaN" is a text and takes the packaged 30. A list
  // that is too long keeps its first entries, but one that is too short or not a list at all is
  // replaced whole. Where used is null, the value is too bulky to write out here.
  const Case cases[] = {
      {"enemies", "/enemies/0/max_health", "1e308", "enemies[0].max_health is 1e+308, above 10000.0; using 10000.0",
       "10000.0"},
      {"enemies", "/enemies/1/xp_value", "2147483647", "enemies[1].xp_value is 2147483647, above 1000.0; using 1000.0",
       "1000"},
      {"enemies", "/enemies/2/move_speed", "\"NaN\"", "enemies[2].move_speed is \"NaN\", not a number; using 30.0",
       "30.0"},
      {"enemies", "/enemies/0/floats", "\"yes\"", "enemies[0].floats is \"yes\", not true or false; using false",
       "false"},
      {"economy", "/paw_coins/value/mouse", "1e308", "paw_coins.value.mouse is 1e+308, above 10000.0", "10000"},
      {"economy", "/paw_coins/drop_chance/brute", "-1", "paw_coins.drop_chance.brute is -1, below 0.0", "0.0"},
      {"waves", "/elite/at_share", "1e308", "elite.at_share is 1e+308, above 1.0; using 1.0", "1.0"},
      {"waves", "/spawns_per_second", "0", "spawns_per_second is 0, below 0.01", "0.01"},
      {"weapons", "/weapons/1/levels/hits/0", "-2147483648", "weapons[1].levels.hits[0] is -2147483648, below 0.0",
       "0"},
      {"weapons", "/weapons/0/levels/cooldown/2", "0", "weapons[0].levels.cooldown[2] is 0, below 0.05", "0.05"},
      {"weapons", "/weapons/0/tuning/knockback", "-1e308", "weapons[0].tuning.knockback is -1e+308, below", "-100000.0"},
      // Among the weapons' tuning, numbers and colours stand side by side.
      {"weapons", "/weapons/0/tuning/ring_life", "\"NaN\"",
       "weapons[0].tuning.ring_life is \"NaN\", not a number; using 0.3", "0.3"},
      {"weapons", "/weapons/1/tuning/speed", "[190]", "weapons[1].tuning.speed is a list of 1, not a number; using 190",
       "190"},
      {"weapons", "/weapons/0/tuning/ring_color", "7", "weapons[0].tuning.ring_color is 7, not a text; using \"#f4d27a\"",
       "\"#f4d27a\""},
      {"heroes", "/heroes/0/base_stats/max_health", "1e308", "heroes[0].base_stats.max_health is 1e+308, above",
       "100000.0"},
      {"upgrades", "/upgrades/1/effects/0/per_level", "1e308", "upgrades[1].effects[0].per_level is 1e+308",
       "10000.0"},
      {"bosses", "/bosses/0/boss_hp", "1e308", "bosses[0].boss_hp is 1e+308, above 100000.0", "100000.0"},
      {"bosses", "/bosses/1/ring_orbs", "2147483647", "bosses[1].ring_orbs is 2147483647, above 200.0", "200"},
      {"bosses", "/bosses/0/walk_speed", "true", "bosses[0].walk_speed is true, not a number; using 60.0", "60.0"},
      {"stages", "/stages/0/legs/0/kills", "0", "stages[0].legs[0].kills is 0, below 1.0", "1"},
      {"stages", "/stages/1/boss_health", "1e308", "stages[1].boss_health is 1e+308, above 10.0", "10.0"},
      {"stages", "/stages/1/look/floor", "7", "stages[1].look.floor is 7, not a text; using \"#ffffff\"",
       "\"#ffffff\""},
      {"progression", "/levelup_choices", "40", "levelup_choices is 40, above 3.0", "3"},
      {"chests", "/spawn_every_seconds", "[1, 2, 3]", "spawn_every_seconds is a list of 3, longer than 2; using its first 2",
       "[1,2]"},
      {"enemies", "/enemies", many_rows.c_str(), "enemies is a list of 100000, longer than 256; using its first 256",
       nullptr},
      {"enemies", "/enemies", "[]", "enemies is a list of 0, fewer than 1; using the packaged table's a list of 3",
       nullptr},
      {"stages", "/stages/0/legs", "{}", "stages[0].legs is an object, not a list; using the packaged table's",
       nullptr},
      {"weapons", "/weapons", "[1, \"bell\"]", "weapons holds 2 entries that are not objects", nullptr},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that a failure does not print the whole list of 100000 rows.
    SCOPED_TRACE(std::string(c.table) + c.at + " = " + std::string(c.value).substr(0, 40));
    Json t = packaged(c.table);
    const Json::json_pointer at(c.at);
    // Everything else in the table stays as packaged, so the mends stem from this one change.
    t[at] = jr::parse(c.value);
    const std::string file = std::string("data/") + c.table + ".json";
    log::Capture cap;
    const TableCheck r = check_table(c.table, t, file);
    // At least one and not exactly one, because replacing a whole list can call for several mends.
    EXPECT_GE(r.total(), 1);
    EXPECT_TRUE(cap.contains(file + ": " + c.line)) << cap.text();
    if (c.used) {
      // JSON numbers compare by value, so an expected 1000 matches a stored 1000.0.
      EXPECT_EQ(t[at], jr::parse(c.used));
    } else if (std::string(c.line).find("packaged") != std::string::npos) {
      // The row gives no value of its own when the line says the packaged one was used, so the
      // built-in table supplies it.
      EXPECT_EQ(t[at], builtin_table(c.table)[at]);
    }
    // Once mended, a table passes as it is.
    log::Capture again;
    // The second pass proves that every replacement lies within the rules itself. Otherwise a live
    // table would be mended and logged again at each check.
    EXPECT_EQ(check_table(c.table, t, file).total(), 0) << again.text();
  }
}

TEST(TableCheck, WhatIsNotDescribedOrMayBeAbsentIsLeftAlone) {
  struct Case {
    const char* table;
    const char* text;
  };
  // Absence is not a fault here: the empty economy table is not filled in. Nor is an unknown key
  // held to a range, so the 1e308 under extra stays.
  const Case cases[] = {
      {"weapons", R"({"weapons": [{"id": "bell", "tuning": {"ring_color": "#fff", "knockback": 5}}], "extra": 1e308})"},
      {"stages", R"({"stages": [{"id": "rooms1", "kind": "rooms"}]})"},  // a rooms stage has no legs
      {"economy", R"({})"},
      {"online", R"({"api": 1e308})"},  // a table without a description
  };
  for (const Case& c : cases) {
    Json t = jr::parse(c.text);
    const Json before = t;
    log::Capture cap;
    EXPECT_EQ(check_table(c.table, t, "x.json").total(), 0) << c.text << "\n" << cap.text();
    EXPECT_EQ(t, before) << c.text;
  }
}

// The rooms foe tuning keeps its readers' own defaults: a value of the wrong
// type is taken out (and logged) so that default applies.
TEST(TableCheck, ANumberWhoseReaderKeepsItsDefaultIsTakenOut) {
  Json t = jr::parse(R"({"stages": [{"id": "r", "kind": "rooms",
      "foes": {"mean_health": "NaN", "health": 1e308, "xp": {"imp": "two", "rat": 1}, "boss_coins": [24, 34]}}]})");
  log::Capture cap;
  check_table("stages", t, "data/stages.json");
  // Two kinds of mend meet in one object. The text under mean_health is removed, while health is a
  // real number and is only brought down to 100000.
  const Json& foes = t["stages"][0]["foes"];
  EXPECT_FALSE(foes.contains("mean_health"));
  EXPECT_EQ(foes["health"], 100000.0);
  // Only the bad entry leaves the inner object, and rat beside it keeps its value.
  EXPECT_EQ(foes["xp"], Json({{"rat", 1}}));
  EXPECT_EQ(foes["boss_coins"], Json({24, 34}));
  EXPECT_TRUE(cap.contains(
      "data/stages.json: stages[0].foes.mean_health is \"NaN\", not a number; using the game's default"))
      << cap.text();
  EXPECT_TRUE(cap.contains("data/stages.json: stages[0].foes.xp.imp is \"two\"")) << cap.text();
}

TEST(TableCheck, ATableThatIsNotAnObjectIsThePackagedOne) {
  // With no object there are no keys to mend one by one, so the table is replaced as a whole.
  for (const char* text : {"[1, 2]", "12", "null"}) {
    Json t = jr::parse(text);
    log::Capture cap;
    check_table("heroes", t, "data/heroes.json");
    EXPECT_EQ(t, builtin_table("heroes")) << text;
    EXPECT_TRUE(cap.contains("data/heroes.json: the table is")) << text << "\n" << cap.text();
  }
}

// Remote tuning and patches edit a live table and call the same check.
TEST(TableCheck, TheDatabaseChecksALiveTableUnderItsSourceName) {
  GameDatabase db;
  // Nothing is loaded from disk. The one table is put in by hand, which shows that check works on
  // whatever the database holds at the moment.
  db.tables["bosses"] = builtin_table("bosses");
  db.tables["bosses"]["bosses"][0]["boss_hp"] = 1e308;
  log::Capture cap;
  // held counts the values brought back into range. The source name given here starts the log line
  // in place of a file name.
  EXPECT_EQ(db.check("bosses", "remote tuning").held, 1);
  EXPECT_TRUE(cap.contains("remote tuning: bosses[0].boss_hp is 1e+308")) << cap.text();
  db.tables["bosses"]["bosses"][0]["boss_hp"] = -5;
  // The first check left the value within its range, so the new -5 is the only thing to mend. With
  // no source given, the line names the table's own file.
  EXPECT_EQ(db.check("bosses").held, 1);
  EXPECT_TRUE(cap.contains("data/bosses.json: bosses[0].boss_hp is -5, below 1.0")) << cap.text();
  // An unknown name mends nothing and counts nothing.
  EXPECT_EQ(db.check("not a table").total(), 0);
}

}  // namespace
}  // namespace zint

/*
 * Checks how the game's JSON tables get from disk into GameDatabase and on into the typed readers
 * StageDef, LegDef and ChestItem. The first group writes tables into a temporary package folder
 * and checks that a file which cannot be used is logged and replaced by the built-in table. The
 * middle group feeds small JSON texts to the readers to pin down their defaults and limits. The
 * last group loads the real package and checks that its tables fit together and hold the keys and
 * types listed here. The package folder and the log's once-only keys are shared by the whole
 * process, so fixtures set the folder before each test, and tests that expect a repeated line
 * clear the keys first.
 */
#include "data/game_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;

// Gives each test its own package folder with an empty data directory. The members are public
// because the case lambdas reach them through a plain GameDatabaseTest reference, which C++ would
// refuse for protected members even inside a test derived from this class.
class GameDatabaseTest : public test::UserFolderTest {
 public:
  void SetUp() override {
    // The folder behind root() belongs to the base fixture, so the base is set up before its path
    // is taken.
    UserFolderTest::SetUp();
    _dir = root();
    fs::create_directories(_dir / "data");
    // From here on load_all reads the temporary folder. Without this the tests would see whichever
    // package folder was set last.
    io::set_package_dir(_dir);
  }
  void put(const std::string& name, const std::string& text) { _folder.write("data/" + name + ".json", text); }
  // The full path as the loader's error lines print it, while put takes the same bare table name
  // and writes to the same place.
  std::string path(const std::string& name) const { return (_dir / "data" / (name + ".json")).string(); }

  fs::path _dir;
};

TEST_F(GameDatabaseTest, EveryFaultGivesItsLineAndThePackagedTable) {
  struct Case {
    const char* name;
    std::function<void(GameDatabaseTest&)> make;
    const char* line;  // "" for no error
  };
  // The cases cover a file that is absent, one that cannot be opened, and text that does not parse
  // to exactly one object. The last row holds two valid objects, so a parser that stopped after
  // the first would wrongly accept it.
  const Case cases[] = {
      {"missing", [](GameDatabaseTest&) {}, "Missing data file: "},
      {"folder in its place",
       [](GameDatabaseTest& t) { fs::create_directories(t._dir / "data" / "heroes.json"); },
       "Could not open data file: "},
      {"not json", [](GameDatabaseTest& t) { t.put("heroes", "{\"heroes\": ["); },
       "Data file did not contain a JSON object: "},
      {"array", [](GameDatabaseTest& t) { t.put("heroes", "[1, 2]"); },
       "Data file did not contain a JSON object: "},
      {"number", [](GameDatabaseTest& t) { t.put("heroes", "12"); },
       "Data file did not contain a JSON object: "},
      {"empty file", [](GameDatabaseTest& t) { t.put("heroes", ""); },
       "Data file did not contain a JSON object: "},
      {"two objects", [](GameDatabaseTest& t) { t.put("heroes", "{} {}"); },
       "Data file did not contain a JSON object: "},
  };
  for (const Case& c : cases) {
    // Every case starts from an empty data folder. Otherwise the directory made under the name
    // heroes.json would still be there when the next case tries to write a file of that name.
    fs::remove_all(_dir / "data");
    fs::create_directories(_dir / "data");
    c.make(*this);
    // The capture has to exist before load_all, or the lines would be gone. The other tables are
    // missing in every case and log lines of their own, so the checks look for the heroes path
    // instead of comparing the whole log.
    log::Capture cap;
    GameDatabase db;
    db.load_all();
    EXPECT_TRUE(cap.contains(std::string(c.line) + path("heroes"))) << c.name << "\n" << cap.text();
    EXPECT_TRUE(cap.contains("data/heroes.json: using the table built into the game instead")) << c.name;
    // Guards the comparison below, which two empty tables would also satisfy.
    EXPECT_FALSE(builtin_table("heroes").empty());
    EXPECT_EQ(db.get_table("heroes"), builtin_table("heroes")) << c.name;
    // The pointer lookup must find the replacement as well, so a table that fell back counts as
    // present.
    ASSERT_NE(db.table("heroes"), nullptr) << c.name;
  }
}

TEST_F(GameDatabaseTest, UnreadableFileIsReported) {
  // A pipe where the table should be: it cannot be read as a file (and must
  // not block the loader), for any user, root included.
  put("heroes", "{}");
  const fs::path p = _dir / "data" / "heroes.json";
  // mkfifo fails when the name is already taken, so the plain file has to go first.
  fs::remove(p);
  // Opening a pipe for reading normally waits for a writer, and there is none here. A loader that
  // just opened it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  log::Capture cap;
  GameDatabase db;
  db.load_all();
  EXPECT_TRUE(cap.contains("Could not open data file: " + path("heroes")));
  EXPECT_EQ(db.tables["heroes"], builtin_table("heroes"));
}

TEST_F(GameDatabaseTest, LoadsEveryTableInOrderAndLoadAllStartsOver) {
  // Each file carries its own table's name, so a table filled from the wrong file shows up in the
  // loop below.
  for (const auto& f : GameDatabase::DATA_FILES) put(f.name, std::string("{\"name\": \"") + f.name + "\"}");
  GameDatabase db;
  db.load_all();
  std::size_t i = 0;
  // One index walks DATA_FILES alongside the loaded tables, which checks order and content
  // together.
  for (auto it = db.tables.begin(); it != db.tables.end(); ++it, ++i) {
    // Stops the test before an additional table would index past the end of DATA_FILES.
    ASSERT_LT(i, GameDatabase::DATA_FILES.size());
    EXPECT_EQ(it.key(), GameDatabase::DATA_FILES[i].name);
    EXPECT_EQ(jr::str(it.value(), "name", ""), GameDatabase::DATA_FILES[i].name);
  }
  // The loop also ends quietly when tables are missing, so the final count is what proves that all
  // eleven were loaded.
  EXPECT_EQ(i, 11u);
  // Two leftovers are set up for the second load: a table that belongs to no file, and a bosses
  // table whose file is then deleted. The first must vanish, and the second must become the
  // built-in table instead of keeping its earlier contents.
  db.tables["extra"] = Json::object();
  fs::remove(_dir / "data" / "bosses.json");
  log::Capture cap;
  db.load_all();
  EXPECT_FALSE(db.tables.contains("extra"));
  EXPECT_EQ(db.get_table("bosses"), builtin_table("bosses"));
  // The other ten files are still in place, so just one line is expected.
  EXPECT_EQ(cap.count("Missing data file"), 1);
}

TEST_F(GameDatabaseTest, LookupsSkipWhatIsNotARow) {
  put("weapons", R"({"weapons": [3, "bell", {"name": "no id"}, {"id": 7}, {"id": "bell", "n": 1},
                                  {"id": "bell", "n": 2}], "max_level": {"id": "bell"}})");
  GameDatabase db;
  db.load_all();
  // The loader's check leaves out the rows that are not objects; the
  // lookups skip them on a table changed since.
  EXPECT_EQ(db.get_items("weapons", "weapons").size(), 4u);
  // Assigning to tables directly goes round the loader's check, so all six entries reach the
  // lookups.
  db.tables["weapons"] = jr::parse(R"({"weapons": [3, "bell", {"name": "no id"}, {"id": 7}, {"id": "bell", "n": 1},
                                  {"id": "bell", "n": 2}], "max_level": {"id": "bell"}})");
  EXPECT_EQ(jr::integer(db.find_by_id("weapons", "weapons", "bell"), "n", 0), 1);  // the first match
  // A failed lookup gives an empty value and not an error, whether the id, the list or the table
  // is unknown.
  EXPECT_TRUE(db.find_by_id("weapons", "weapons", "yarn").empty());
  EXPECT_TRUE(db.find_by_id("weapons", "max_level", "bell").empty());  // not a list
  EXPECT_TRUE(db.find_by_id("nope", "weapons", "bell").empty());
  // get_items hands back the list as it stands, with the entries that are not objects still in it.
  // Code that loops over a table changed after loading must expect them.
  EXPECT_EQ(db.get_items("weapons", "weapons").size(), 6u);
  // A key that does not hold a list still reads as an empty array, so callers can loop over the
  // result without checking first.
  EXPECT_TRUE(db.get_items("weapons", "max_level").is_array());
  EXPECT_TRUE(db.get_items("weapons", "max_level").empty());
  EXPECT_TRUE(db.get_items("weapons", "absent").empty());
  EXPECT_TRUE(db.get_table("not a table").empty());
  // This is how a caller tells an unknown table from an empty one: table gives a null pointer
  // where get_table gives an empty value.
  EXPECT_EQ(db.table("not a table"), nullptr);
}

// A table nested far deeper than any real one is refused before anything
// copies it: copying recurses once per level and would overflow the stack.
TEST_F(GameDatabaseTest, DeeplyNestedTableIsRefused) {
  struct Case {
    int depth;
    const char* inside;  // what sits between the brackets
    bool loads;
  };
  // Twenty levels load and 200000 are refused. The third row has 800000 brackets inside texts but
  // only three real list levels within foes, so a depth count that ignored quotes would refuse it
  // wrongly.
  const Case cases[] = {
      {20, "", true},
      {200000, "", false},
      {200000, "\"[[[[\", ", true},  // brackets inside a text do not nest
  };
  for (const Case& c : cases) {
    std::string text = R"({"stages": [{"id": "deep", "foes": )";
    if (std::string(c.inside).empty()) {
      text += std::string(c.depth, '[') + std::string(c.depth, ']');
    } else {
      // Opens three lists, repeats the quoted text, and ends with a 0 because every repeat leaves
      // a comma behind it. The result is valid JSON of small depth.
      for (int i = 0; i < 3; ++i) text += "[";
      for (int i = 0; i < c.depth; ++i) text += c.inside;
      text += "0]]]";
    }
    text += "}]}";
    put("stages", text);
    log::Capture cap;
    GameDatabase db;
    db.load_all();
    const Json& stages = db.get_items("stages", "stages");
    EXPECT_EQ(stages, c.loads ? stages : builtin_table("stages")["stages"]) << c.depth;
    // A table that loads has the single stage written above, and a refused one has the built-in
    // list.
    EXPECT_EQ(stages.size(), c.loads ? 1u : builtin_table("stages")["stages"].size()) << c.depth;
    EXPECT_EQ(cap.contains("Data file did not contain a JSON object: " + path("stages")), !c.loads)
        << c.depth;
    if (c.loads) {
      // The id shows that the stage came from the file and not from the built-in table.
      EXPECT_EQ(StageDef::from_json(stages[0]).id, "deep");
    }
  }
}

TEST(LegDefTest, LegsThatCannotCallABossAreLogged) {
  struct Case {
    const char* text;
    int kills;
    const char* boss;
    const char* line;  // "" for none
  };
  // A kill count of 0 or below is raised to 1 and the line quotes the value as written. A boss
  // that is missing or not a text reads as empty, and the kill count beside it is kept.
  const Case cases[] = {
      {R"({"kills": 30, "boss": "rat_king"})", 30, "rat_king", ""},
      {R"({"kills": 0, "boss": "rat_king"})", 1, "rat_king", "\"kills\" 0"},
      {R"({"kills": -7, "boss": "rat_king"})", 1, "rat_king", "\"kills\" -7"},
      {R"({"kills": 30})", 30, "", "no \"boss\""},
      {R"({"kills": 30, "boss": 4})", 30, "", "no \"boss\""},
  };
  for (const Case& c : cases) {
    // Some lines are logged once per key. Without forgetting the keys, a later case could stay
    // silent only because an earlier one had already logged the same thing.
    log::forget_once_keys();
    log::Capture cap;
    const LegDef l = LegDef::from_json(jr::parse(c.text));
    EXPECT_EQ(l.kills, c.kills) << c.text;
    EXPECT_EQ(l.boss, c.boss) << c.text;
    if (*c.line)
      EXPECT_TRUE(cap.contains(c.line)) << c.text << "\n" << cap.text();
    else
      EXPECT_TRUE(cap.text().empty()) << c.text << "\n" << cap.text();
  }
}

TEST(StageDefTest, ALookTintsOnlyWithColoursAndLogsTheRest) {
  struct Case {
    const char* look;
    Color floor, puddles;
    const char* line;  // "" for none
  };
  // White is what a missing or refused colour reads as.
  const Color white{255, 255, 255};
  // The leading # is optional. Eight digits are accepted, but the last two are dropped, so
  // "#c4d4cc80" gives the same colour as "#c4d4cc". A word, a number or a list is refused and
  // logged under its key.
  const Case cases[] = {
      {R"({})", white, white, ""},
      {R"({"floor": "#c4d4cc", "puddles": "80e0c0"})", Color{0xc4, 0xd4, 0xcc}, Color{0x80, 0xe0, 0xc0}, ""},
      {R"({"floor": "#c4d4cc80"})", Color{0xc4, 0xd4, 0xcc}, white, ""},  // a tint never makes the floor see-through
      {R"({"floor": "teal", "puddles": 7})", white, white, "look \"floor\""},
      {R"({"puddles": [1, 2, 3]})", white, white, "look \"puddles\""},
  };
  for (const Case& c : cases) {
    log::forget_once_keys();
    log::Capture cap;
    const std::string text = std::string(R"({"id": "deep", "look": )") + c.look + "}";
    const StageLook l = StageDef::from_json(jr::parse(text)).look;
    EXPECT_EQ(l.floor, c.floor) << c.look;
    EXPECT_EQ(l.puddles, c.puddles) << c.look;
    // No case sets props, so it must stay white whatever happens to the keys beside it.
    EXPECT_EQ(l.props, white) << c.look;
    if (*c.line)
      EXPECT_TRUE(cap.contains(c.line)) << c.look << "\n" << cap.text();
    else
      EXPECT_TRUE(cap.text().empty()) << c.look << "\n" << cap.text();
  }
}

TEST(StageDefTest, WrongTypesReadAsDefaults) {
  log::Capture cap;
  // Almost every field here has the wrong type. Reading must go on to the end, giving each bad
  // field its default without disturbing its neighbours.
  const Json row = jr::parse(R"({"id": 5, "kind": [], "name": {}, "clear_bonus": "lots", "unlock_stars": null,
      "stars": {"kind": "level"}, "legs": [{"kills": "many", "boss": 3}, 9, {"kills": 0, "boss": "rat_king"},
      {"kills": 1e300, "boss": "x"}], "bosses": [{"crop": [1]}, {"crop": [4, "y"], "room": 2.9, "secret": 1}],
      "xp_curve": [1, 2], "no_upgrades": ["zoom", 3, null], "boss_health": "x", "checkpoint": 2.5, "foes": 3})");
  const StageDef s = StageDef::from_json(row);
  EXPECT_EQ(s.id, "level1");
  EXPECT_EQ(s.kind, "");
  EXPECT_FALSE(s.rooms());
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.clear_bonus, 0);
  // A null counts as a wrong type, so the default of 2 applies and not 0.
  EXPECT_EQ(s.unlock_stars, 2);
  EXPECT_TRUE(s.stars.empty());
  // A list entry that is not an object still yields a leg, so the legs keep their positions. The
  // assertion also protects the indexing below.
  ASSERT_EQ(s.legs.size(), 4u);
  EXPECT_EQ(s.legs[0].kills, 1);
  EXPECT_EQ(s.legs[0].boss, "");
  EXPECT_EQ(s.legs[1].kills, 1);  // not an object
  EXPECT_EQ(s.legs[2].kills, 1);  // a leg needs at least one kill
  // 1e300 is far beyond int, so it is held at the largest int. A plain cast of such a value would
  // be undefined behaviour.
  EXPECT_EQ(s.legs[3].kills, std::numeric_limits<int>::max());
  ASSERT_EQ(s.bosses.size(), 2u);
  // A crop with one number is too short to use at all, while [4, "y"] keeps its 4 and reads the
  // second part as 0.
  EXPECT_EQ(s.bosses[0].crop, Vec2(0, 0));
  EXPECT_EQ(s.bosses[1].crop, Vec2(4, 0));
  // Fractions are cut off, not rounded: 2.9 gives room 2.
  EXPECT_EQ(s.bosses[1].room, 2);
  // The number 1 is not taken for true.
  EXPECT_FALSE(s.bosses[1].secret);
  EXPECT_FALSE(s.has_xp_curve);
  // Bad entries are dropped here instead of being replaced, unlike the legs, so only the one text
  // is left.
  EXPECT_EQ(s.no_upgrades, std::vector<std::string>{"zoom"});
  EXPECT_EQ(s.boss_health, 1.0);
  EXPECT_EQ(s.checkpoint, 2);
  EXPECT_TRUE(s.foes().is_object());
  EXPECT_TRUE(cap.contains("\"kills\""));
}

TEST(StageDefTest, ReadsAWholeStage) {
  const Json table = jr::parse(R"({"stages": [{"id": "level2", "kind": "rooms", "name": "Deep", "title": "t.png",
      "clear_bonus": 100, "three_star_bonus": 250, "unlock_stars": 3,
      "stars": [{"kind": "level", "goal": 10, "name": "Reach 10", "short": "LV 10"}, {}],
      "bosses": [{"sprite": "widow", "crop": [3, 4], "room": 5, "secret": true}],
      "xp_curve": {"square": 0.5}, "boss_health": 1.4, "checkpoint": 4, "foes": {"speed": 2}}]})");
  const StageDef s = StageDef::from_table(table, 0);
  EXPECT_EQ(s.id, "level2");
  EXPECT_TRUE(s.rooms());
  EXPECT_EQ(s.title, "t.png");
  EXPECT_EQ(s.three_star_bonus, 250);
  EXPECT_EQ(s.unlock_stars, 3);
  ASSERT_EQ(s.stars.size(), 2u);
  EXPECT_EQ(s.stars[0].goal, 10);
  EXPECT_EQ(s.stars[0].short_text, "LV 10");
  // An empty star object is kept, with no kind and a goal of 1.
  EXPECT_EQ(s.stars[1].kind, "");
  EXPECT_EQ(s.stars[1].goal, 1);
  EXPECT_EQ(s.bosses[0].sprite, "widow");
  EXPECT_EQ(s.bosses[0].crop, Vec2(3, 4));
  EXPECT_TRUE(s.bosses[0].secret);
  EXPECT_TRUE(s.has_xp_curve);
  // The curve names only square, so base and linear take their defaults of 3 and 2 while square is
  // read as 0.5.
  EXPECT_EQ(s.xp_base, 3.0);
  EXPECT_EQ(s.xp_linear, 2.0);
  EXPECT_EQ(s.xp_square, 0.5);
  EXPECT_EQ(s.checkpoint, 4);
  EXPECT_EQ(jr::integer(s.foes(), "speed", 0), 2);
  // Compares addresses, not contents, since a copy would be equal and still miss later edits to
  // the table.
  EXPECT_EQ(&s.row(), &table["stages"][0]) << "the stage reads its entry live, not a copy";
}

// The stage keeps no pointer into its table's list: the list may grow (its
// entries move) or be mended under a stage the game holds, and the stage
// still reads its own entry, live, or nothing once it is gone.
TEST(StageDefTest, ReadsItsOwnEntryAfterTheListGrowsOrIsMended) {
  // Each edit is made after the stage was built. Taking out the first entry moves "deep" from
  // place 1 to 0 and it is still found, while another id in its place gives nothing. The entry is
  // therefore matched by its id and not by its position alone.
  struct Case {
    const char* what;
    std::function<void(Json& list)> edit;
    int speed;  // the foes' speed read through the stage after the edit; 0 for none
  } cases[] = {
      {"the list grows past its room",
       [](Json& list) {
         // Sixty-four more entries make the list outgrow its storage and move, which would leave a
         // kept pointer dangling.
         for (int i = 0; i < 64; ++i) list.push_back(Json{{"id", "more" + std::to_string(i)}});
       },
       2},
      {"an earlier entry is taken out", [](Json& list) { list.erase(list.begin()); }, 2},
      {"its foes are tuned in place", [](Json& list) { list[1]["foes"]["speed"] = 5; }, 5},
      {"a stage of another id takes its place", [](Json& list) { list[1] = Json{{"id", "other"}}; }, 0},
      {"the list is replaced", [](Json& list) { list = Json::array({Json{{"id", "deep"}, {"foes", {{"speed", 7}}}}}); },
       7},
  };
  for (const Case& c : cases) {
    // The table is parsed afresh for every case, so one edit cannot carry over into the next.
    Json table = jr::parse(R"({"stages": [{"id": "level1"}, {"id": "deep", "foes": {"speed": 2}}]})");
    const StageDef s = StageDef::from_table(table, 1);
    c.edit(table["stages"]);
    EXPECT_EQ(jr::integer(s.foes(), "speed", 0), c.speed) << c.what;
    // The id belongs to the stage itself and survives even when its entry has gone from the list.
    EXPECT_EQ(s.id, "deep") << c.what;
  }
  // A lone entry has no live entry behind it, and a place past the list is the default stage.
  EXPECT_TRUE(StageDef::from_json(jr::parse(R"({"id": "x", "foes": {"speed": 2}})")).foes().empty());
  const Json one = jr::parse(R"({"stages": [{"id": "solo"}]})");
  // Place 3 of a list with one entry gives the default id "level1" and not the "solo" that is
  // there.
  EXPECT_EQ(StageDef::from_table(one, 3).id, "level1");
  EXPECT_TRUE(StageDef::from_table(one, 3).row().empty());
}

// The run keeps three star flags, so a fourth star must never reach it.
TEST(StageDefTest, KeepsAtMostThreeStars) {
  log::Capture cap;
  const StageDef s =
      StageDef::from_json(jr::parse(R"({"id": "s", "stars": [{}, {}, {}, {"kind": "level"}]})"));
  // Four stars go in and three come out, with the cut logged instead of passing silently.
  EXPECT_EQ(s.stars.size(), StageDef::MAX_STARS);
  EXPECT_TRUE(cap.contains("more than 3 stars"));
}

TEST(ChestItemTest, EffectDefaultsFollowTheirType) {
  struct Case {
    const char* text;
    const char* effect;
    double amount;
    double speed;
    bool rare;
  };
  // The default amount depends on the effect type: 15 for paw_coins and 30 for the others shown,
  // even with no type at all. A written amount or speed wins over its default. In the last row the
  // effect is a text where an object is expected, so its type reads as empty.
  const Case cases[] = {
      {R"({})", "", 30, 320, false},
      {R"({"rarity": "rare", "effect": {"type": "heal"}})", "heal", 30, 320, true},
      {R"({"effect": {"type": "paw_coins"}})", "paw_coins", 15, 320, false},
      {R"({"effect": {"type": "paw_coins", "amount": 40}})", "paw_coins", 40, 320, false},
      {R"({"effect": {"type": "magnet_all", "speed": 500}})", "magnet_all", 30, 500, false},
      {R"({"rarity": 3, "effect": "heal"})", "", 30, 320, false},
  };
  for (const Case& c : cases) {
    const ChestItem it = ChestItem::from_json(jr::parse(c.text));
    EXPECT_EQ(it.effect, c.effect) << c.text;
    EXPECT_EQ(it.amount, c.amount) << c.text;
    EXPECT_EQ(it.speed, c.speed) << c.text;
    EXPECT_EQ(it.rare(), c.rare) << c.text;
  }
}

// ------------------------------------------------------ the packaged tables

class PackagedTables : public ::testing::Test {
 protected:
  void SetUp() override { io::set_package_dir(ZINT_TEST_PACKAGE_DIR); }
};

TEST_F(PackagedTables, LoadWithoutAnError) {
  log::Capture cap;
  GameDatabase db;
  db.load_all();
  // A missing file would be filled in from the built-in table, and the checks below would still
  // pass. The silent log is what shows that the packaged files themselves loaded and that no value
  // had to be mended.
  EXPECT_TRUE(cap.text().empty()) << cap.text();
  for (const auto& f : GameDatabase::DATA_FILES) EXPECT_FALSE(db.get_table(f.name).empty()) << f.name;
}

TEST_F(PackagedTables, MakeASoundOpenCryptRun) {
  log::Capture cap;
  GameDatabase db;
  db.load_all();
  const Json& pip = db.find_by_id("heroes", "heroes", "pip");
  const Json& stats = jr::object(pip, "base_stats");
  for (const char* k : {"max_health", "move_speed", "pickup_radius", "hit_radius"})
    EXPECT_GT(jr::num(stats, k, 0), 0) << k;
  const std::string start = jr::str(pip, "starting_weapon_id", "bell");
  // A hero whose starting weapon id matches no row would begin the run without a weapon.
  EXPECT_FALSE(db.find_by_id("weapons", "weapons", start).empty());

  const int max_level = jr::integer(db.get_table("weapons"), "max_level", 5);
  for (const Json& w : db.get_items("weapons", "weapons")) {
    const std::string id = jr::str(w, "id", "");
    EXPECT_FALSE(jr::str(w, "name", "").empty()) << id;
    EXPECT_FALSE(jr::str(w, "description", "").empty()) << id;
    const Json& levels = jr::object(w, "levels");
    EXPECT_FALSE(levels.empty()) << id;
    // Every per-level list must have exactly max_level entries, so with a max_level of 5 a list of
    // 4 fails. A shorter list would leave the top level without a value.
    for (auto it = levels.begin(); it != levels.end(); ++it)
      EXPECT_EQ(it.value().size(), static_cast<std::size_t>(max_level)) << id << " " << it.key();
    const Json& evolve = jr::object(w, "evolve");
    // Evolving is optional, so only a weapon that has the entry needs an existing upgrade to go
    // with it.
    if (!evolve.empty()) {
      EXPECT_FALSE(db.find_by_id("upgrades", "upgrades", jr::str(evolve, "with", "")).empty()) << id;
    }
  }
  for (const Json& e : db.get_items("enemies", "enemies"))
    for (const char* k : {"max_health", "move_speed", "contact_damage", "radius", "xp_value"})
      EXPECT_TRUE(jr::get(e, k).is_number()) << jr::str(e, "id", "") << " " << k;
  EXPECT_FALSE(db.find_by_id("enemies", "enemies", "mouse").empty());
  EXPECT_GT(jr::num(jr::object(db.get_table("waves"), "events"), "every_seconds", 0), 0);
  EXPECT_FALSE(jr::object(db.get_table("economy"), "paw_coins").empty());
  EXPECT_GE(jr::integer(db.get_table("progression"), "xp_first_level", 0), 1);
  EXPECT_GE(jr::integer(db.get_table("progression"), "view_width", 0), 1);
  EXPECT_EQ(jr::str(jr::object(db.get_table("upgrades"), "fallback"), "id", ""), "snack");

  const Json& stages = db.get_items("stages", "stages");
  ASSERT_FALSE(stages.empty());
  for (const Json& row : stages) {
    const StageDef s = StageDef::from_json(row);
    // Counts the stars in the raw row, because StageDef trims its own list to the maximum and
    // could never show too many.
    EXPECT_LE(jr::array(row, "stars").size(), StageDef::MAX_STARS) << s.id;
    // A stage of rooms has no need of legs, so the checks below are for the other kind.
    if (s.rooms()) continue;
    EXPECT_FALSE(s.legs.empty()) << s.id;
    for (const LegDef& l : s.legs) {
      // A misspelt boss id reads as a perfectly good text, so only this lookup catches it.
      EXPECT_FALSE(db.find_by_id("bosses", "bosses", l.boss).empty()) << s.id << " " << l.boss;
      EXPECT_GE(jr::integer(db.find_by_id("stages", "stages", s.id), "unlock_stars", 2), 0);
    }
  }
  EXPECT_FALSE(StageDef::from_json(stages[0]).rooms());
  for (const Json& it : db.get_items("chests", "items"))
    EXPECT_FALSE(ChestItem::from_json(it).effect.empty());
  // Checked again at the end because building the stages above can log lines of its own, such as a
  // leg without a boss.
  EXPECT_TRUE(cap.text().empty()) << cap.text();
}

// Every key the game reads is written out in the packaged tables, so a reader
// never falls back on a default by accident, and each has the type it is
// read as.
TEST_F(PackagedTables, HoldEveryKeyTheirReadersName) {
  enum Type { NUM, TEXT, BOOL, OBJ, ARR };
  // A null matches none of the five types, so it fails just as a wrong type does.
  auto is = [](const Json& v, Type t) {
    switch (t) {
      // Whole numbers and fractions both count, so 5 and 5.0 are equally good for a NUM key.
      case NUM:
        return v.is_number();
      case TEXT:
        return v.is_string();
      case BOOL:
        return v.is_boolean();
      case OBJ:
        return v.is_object();
      case ARR:
        return v.is_array();
    }
    return false;
  };
  struct Keys {
    const char* table;
    const char* rows;  // "" for the table itself
    std::vector<std::pair<const char*, Type>> keys;
  };
  // A table may appear twice, once for its top level and once for the rows of a list inside it.
  // Only keys that every row must have belong here. One that a row may lack, such as a weapon's
  // evolve, is checked separately further down.
  const std::vector<Keys> cases = {
      {"heroes", "heroes", {{"id", TEXT}, {"starting_weapon_id", TEXT}, {"base_stats", OBJ}}},
      {"weapons", "", {{"max_level", NUM}, {"weapons", ARR}}},
      {"weapons",
       "weapons",
       {{"id", TEXT},
        {"name", TEXT},
        {"description", TEXT},
        {"tagline", TEXT},
        {"icon", TEXT},
        {"count_noun", TEXT},
        {"levels", OBJ},
        {"tuning", OBJ}}},
      {"enemies",
       "enemies",
       {{"id", TEXT},
        {"max_health", NUM},
        {"move_speed", NUM},
        {"contact_damage", NUM},
        {"radius", NUM},
        {"xp_value", NUM},
        {"scale", NUM},
        {"death_color", TEXT},
        {"ignores_lure", BOOL},
        {"wobble", NUM},
        {"sprite", TEXT},
        {"floats", BOOL}}},
      {"upgrades", "", {{"max_level", NUM}, {"upgrades", ARR}, {"fallback", OBJ}}},
      {"upgrades",
       "upgrades",
       {{"id", TEXT},
        {"name", TEXT},
        {"description", TEXT},
        {"tagline", TEXT},
        {"icon", TEXT},
        {"effects", ARR}}},
      {"waves",
       "",
       {{"spawns_per_second", NUM},
        {"rate_growth", NUM},
        {"lull", OBJ},
        {"max_alive", NUM},
        {"default_enemy", TEXT},
        {"mix", ARR},
        {"spawn_margin", NUM},
        {"health_growth_per_minute", NUM},
        {"speed_jitter", NUM},
        {"despawn_distance_factor", NUM},
        {"events", OBJ},
        {"elite", OBJ}}},
      {"economy", "", {{"paw_coins", OBJ}, {"skill_draw", OBJ}}},
      {"progression",
       "",
       {{"xp_first_level", NUM},
        {"xp_per_level", NUM},
        {"choice_weights", OBJ},
        {"slots", NUM},
        {"levelup_choices", NUM},
        {"player_invulnerability_seconds", NUM},
        {"levelup_heal", NUM},
        {"view_width", NUM}}},
      {"chests",
       "",
       {{"spawn_every_seconds", ARR},
        {"max_on_ground", NUM},
        {"rare_chance", NUM},
        {"spawn_distance", ARR},
        {"pickup_radius", NUM},
        {"reveal_seconds", NUM},
        {"items", ARR}}},
      {"chests",
       "items",
       {{"rarity", TEXT}, {"effect", OBJ}, {"icon", TEXT}, {"name", TEXT}, {"description", TEXT}}},
      {"skills", "", {{"skills", ARR}, {"max_level", NUM}, {"cheers", ARR}, {"damage_reduction_cap", NUM}}},
      {"skills",
       "skills",
       {{"id", TEXT},
        {"name", TEXT},
        {"stat", TEXT},
        {"per_level", NUM},
        {"label", TEXT},
        {"show", NUM},
        {"decimals", NUM},
        {"tile_icon", TEXT},
        {"icon", TEXT}}},
      {"stages",
       "",
       {{"stages", ARR},
        {"catch_up", OBJ},
        {"boss_warning_seconds", NUM},
        {"boss_defeated_seconds", NUM},
        {"arena_size", NUM}}},
      {"stages",
       "stages",
       {{"id", TEXT},
        {"kind", TEXT},
        {"name", TEXT},
        {"title", TEXT},
        {"clear_bonus", NUM},
        {"three_star_bonus", NUM},
        {"unlock_stars", NUM},
        {"stars", ARR},
        {"legs", ARR},
        {"bosses", ARR},
        {"no_upgrades", ARR},
        {"boss_health", NUM},
        {"checkpoint", NUM},
        {"foes", OBJ}}},
      {"bosses",
       "bosses",
       {{"id", TEXT}, {"name", TEXT}, {"coins", ARR}, {"heal", NUM}, {"portrait", ARR}, {"secret", BOOL}}},
  };
  GameDatabase db;
  db.load_all();
  for (const Keys& c : cases) {
    // The pointers lead into the tables held by db, so db must not be reloaded or edited while
    // they are in use.
    std::vector<const Json*> rows;
    if (*c.rows) {
      for (const Json& r : db.get_items(c.table, c.rows)) rows.push_back(&r);
      // With no rows the key loop below would have nothing to check and would pass.
      EXPECT_FALSE(rows.empty()) << c.table << " " << c.rows;
    } else {
      rows.push_back(&db.get_table(c.table));
    }
    for (const Json* r : rows)
      for (const auto& [key, type] : c.keys)
        EXPECT_TRUE(is(jr::get(*r, key), type))
            << c.table << " " << c.rows << " " << jr::str(*r, "id", "") << ": " << key;
  }

  // A boss portrait is [sprite, x, y, trim].
  for (const Json& b : db.get_items("bosses", "bosses")) {
    const Json& portrait = jr::array(b, "portrait");
    // Stops here on a wrong length, since the lines below index all four places.
    ASSERT_EQ(portrait.size(), 4u) << jr::str(b, "id", "");
    EXPECT_TRUE(portrait[0].is_string());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(portrait[i].is_number()) << jr::str(b, "id", "");
  }
  // Evolution partners exist on both kinds of stage.
  for (const Json& w : db.get_items("weapons", "weapons")) {
    const Json& evolve = jr::object(w, "evolve");
    if (evolve.empty()) continue;
    // Both keys must name a real upgrade. A missing one reads as an empty id, finds nothing and
    // fails.
    for (const char* k : {"with", "with_rooms"})
      EXPECT_FALSE(db.find_by_id("upgrades", "upgrades", jr::str(evolve, k, "")).empty())
          << jr::str(w, "id", "") << " " << k;
  }
  EXPECT_FALSE(jr::array(db.get_table("skills"), "cheers").empty());
  // The chests hold every effect, and a rare item.
  std::set<std::string> effects;
  bool rare = false;
  for (const Json& it : db.get_items("chests", "items")) {
    const ChestItem item = ChestItem::from_json(it);
    effects.insert(item.effect);
    rare = rare || item.rare();
  }
  // Comparing whole sets fails both when an effect has no item left and when an item brings an
  // effect not listed here.
  EXPECT_EQ(effects, (std::set<std::string>{"heal", "paw_coins", "magnet_all"}));
  EXPECT_TRUE(rare);
}

}  // namespace
}  // namespace zint

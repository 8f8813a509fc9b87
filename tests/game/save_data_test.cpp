/*
 * Checks how SaveData reads, repairs and writes save.json, using real files in a temporary user
 * folder. Loading always has to give a usable record: a damaged file is moved to save.json.bad,
 * and save.json.bak or a fresh record takes its place. store() stamps the time, writes the file
 * and then calls on_store, while write() does the file part and reports whether it worked. The
 * tests read the raw files back, so results are judged from disk as well as from the returned
 * record. The clock source, on_store and the rename hook are global and have to be cleared after
 * use.
 */
#include "game/save_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;

// Every test gets its own empty user folder and leaves the clock, the rename
// hook and the store hook as it found them.
class SaveDataTest : public test::UserFolderTest {
 protected:
  void SetUp() override {
    UserFolderTest::SetUp();
    _dir = user_dir();
  }
  // The sources and hooks set by the tests capture local variables by reference. Left in place,
  // they would be called after those variables are gone.
  void TearDown() override {
    clock::set_unix_ms_source(nullptr);
    SaveData::on_store = nullptr;
    UserFolderTest::TearDown();
  }

  void put(const std::string& name, const std::string& bytes) { put_user(name, bytes); }
  std::optional<std::string> get(const std::string& name) { return user_file(name); }
  // A missing file gives a null value, so a test comparing its fields fails instead of reading an
  // empty optional.
  Json file_json(const std::string& name) {
    auto text = get(name);
    return text ? jr::parse(*text) : Json();
  }

  // Taken from the base in SetUp. The table tests empty this folder between rows.
  fs::path _dir;
};

TEST_F(SaveDataTest, FreshRecordHasTheFiveFieldsAndNoOptionalOnes) {
  const Json r = SaveData::fresh();
  // Compared as text, which also fixes the order of the keys and shows that stars, unlocked and
  // star_bonus are left out until they hold something.
  EXPECT_EQ(jr::dump(r), R"({"paw_coins":0,"draws":0,"upgrades":{},"updated":0,"owner":""})");
}

TEST_F(SaveDataTest, LoadTable) {
  struct Case {
    const char* name;
    const char* file;  // null: no save.json
    std::int64_t paw_coins;
    std::int64_t draws;
    std::int64_t updated;
    const char* owner;
    bool kept_aside;  // save.json moved to save.json.bad
  };
  const std::int64_t MAX64 = std::numeric_limits<std::int64_t>::max();
  // Coins are limited to the int range and the time stamp to 64 bits, so 1e20 coins become
  // 2147483647 while 1e300 as a stamp becomes the largest 64-bit value.
  const int MAXI = std::numeric_limits<int>::max();
  // Reals are cut towards zero (7.9 gives 7) and a field of the wrong type takes its default. Text
  // that parses but is not an object, such as a bare 12, is treated like broken JSON and kept
  // aside.
  const Case cases[] = {
      {"missing", nullptr, 0, 0, 0, "", false},
      {"real becomes int", R"({"paw_coins": 12.0})", 12, 0, 0, "", false},
      {"real truncates", R"({"paw_coins": 7.9, "draws": 2.9})", 7, 2, 0, "", false},
      {"updated above 2^31", R"({"updated": 4102444800123})", 0, 0, 4102444800123, "", false},
      {"updated as real", R"({"updated": 1767225600000.0})", 0, 0, 1767225600000, "", false},
      {"updated out of range", R"({"updated": 1e300})", 0, 0, MAX64, "", false},
      {"coins out of range", R"({"paw_coins": 1e20})", MAXI, 0, 0, "", false},
      {"wrong types count as absent", R"({"paw_coins": "12", "draws": true, "updated": [], "owner": 7})", 0,
       0, 0, "", false},
      {"owner kept", R"({"owner": "uid-42", "paw_coins": 120, "draws": 1})", 120, 1, 0, "uid-42", false},
      {"not json", "paw_coins = 12", 0, 0, 0, "", true},
      {"truncated", R"({"paw_coins": 12, "upgr)", 0, 0, 0, "", true},
      {"empty file", "", 0, 0, 0, "", true},
      {"top-level array", R"([{"paw_coins": 12}])", 0, 0, 0, "", true},
      {"top-level number", "12", 0, 0, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row may leave a save.json.bad behind, which would fail the later rows that expect none.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    if (c.file) put("save.json", c.file);
    log::Capture cap;
    const Json r = SaveData::load_save();
    ASSERT_TRUE(r.is_object());
    // The type is checked apart from the value, because a real 12.0 left unconverted would still
    // read back as 12.
    EXPECT_TRUE(r["paw_coins"].is_number_integer());
    EXPECT_TRUE(r["draws"].is_number_integer());
    EXPECT_TRUE(r["updated"].is_number_integer());
    EXPECT_EQ(r["paw_coins"].get<std::int64_t>(), c.paw_coins);
    EXPECT_EQ(r["draws"].get<std::int64_t>(), c.draws);
    EXPECT_EQ(r["updated"].get<std::int64_t>(), c.updated);
    EXPECT_EQ(r["owner"], c.owner);
    EXPECT_TRUE(r["upgrades"].is_object());
    if (c.kept_aside) {
      EXPECT_EQ(get("save.json.bad"), std::string(c.file));
      EXPECT_FALSE(get("save.json"));
      EXPECT_TRUE(cap.contains("save.json"));
    } else {
      // A missing save is a normal first start, so nothing is kept aside.
      EXPECT_FALSE(get("save.json.bad"));
    }
  }
}

TEST_F(SaveDataTest, ADeeplyNestedSaveIsKeptAsideInsteadOfCrashing) {
  // 200000 nested arrays would exhaust the stack of a reader that recurses without a limit. The
  // file is refused as a whole, so the readable 9 coins at its start are not picked out.
  const std::string deep =
      R"({"paw_coins": 9, "mine": )" + std::string(200000, '[') + std::string(200000, ']') + "}";
  put("save.json", deep);
  Json r = SaveData::load_save();
  EXPECT_EQ(r, SaveData::fresh());
  EXPECT_EQ(get("save.json.bad"), deep);
  SaveData::store(r);
  EXPECT_EQ(file_json("save.json")["paw_coins"], 0);
}

TEST_F(SaveDataTest, WrongKindOptionalFieldsAreDroppedAndRightOnesKept) {
  put("save.json", R"({"upgrades": [], "stars": 5, "unlocked": {"a": 1}, "star_bonus": "yes"})");
  const Json bad = SaveData::load_save();
  // upgrades belongs to the five fixed fields, so a wrong kind is replaced by an empty object. The
  // three optional fields are removed instead.
  EXPECT_TRUE(bad["upgrades"].is_object());
  EXPECT_FALSE(bad.contains("stars"));
  EXPECT_FALSE(bad.contains("unlocked"));
  EXPECT_FALSE(bad.contains("star_bonus"));

  put("save.json", R"({"upgrades": {"vigor": 2}, "stars": {"level1": [true, false, true]},)"
                   R"( "unlocked": ["level2"], "star_bonus": {"level1": true}})");
  const Json good = SaveData::load_save();
  EXPECT_EQ(good["upgrades"]["vigor"], 2);
  EXPECT_EQ(good["stars"]["level1"], Json::parse("[true,false,true]"));
  EXPECT_EQ(good["unlocked"], Json::parse(R"(["level2"])"));
  EXPECT_EQ(good["star_bonus"]["level1"], true);
}

TEST_F(SaveDataTest, TidyTurnsANonObjectIntoAFreshRecord) {
  // Taken by value, since tidy rewrites its argument in place.
  for (Json v : {Json(), Json(5), Json::array({1, 2}), Json("save")}) {
    SaveData::tidy(v);
    EXPECT_EQ(v, SaveData::fresh());
  }
}

TEST_F(SaveDataTest, TidyFillsAnAbsentUpgradesQuietly) {
  Json r = Json::parse(R"({"paw_coins": 2.0, "mine": 1})");
  log::Capture cap;
  SaveData::tidy(r);
  // The real 2.0 has become an integer, the unknown key "mine" is kept and the missing fields are
  // filled in.
  EXPECT_EQ(r, Json::parse(R"({"paw_coins":2,"mine":1,"draws":0,"updated":0,"owner":"","upgrades":{}})"));
  EXPECT_FALSE(cap.contains("upgrades"));
}

TEST_F(SaveDataTest, ForeignKeysSurviveLoadAndStore) {
  put("save.json", R"({"paw_coins": 3, "mine": {"a": [1, 2]}, "zz": "keep"})");
  Json r = SaveData::load_save();
  EXPECT_EQ(r["mine"], Json::parse(R"({"a":[1,2]})"));
  r["paw_coins"] = 4;
  SaveData::store(r);
  const Json disk = file_json("save.json");
  EXPECT_EQ(disk["paw_coins"], 4);
  EXPECT_EQ(disk["mine"], Json::parse(R"({"a":[1,2]})"));
  EXPECT_EQ(disk["zz"], "keep");
}

TEST_F(SaveDataTest, StoreStampsUnixMsWritesCompactThenCallsTheHook) {
  // Too large for 32 bits, so a stamp narrowed anywhere between clock, record, hook and file would
  // show.
  std::int64_t now = 4102444800123;  // above 2^31 and 2^32
  clock::set_unix_ms_source([&] { return now; });
  std::vector<std::int64_t> pushed;
  SaveData::on_store = [&](const Json& r) {
    // The file is already written when the hook runs.
    EXPECT_EQ(file_json("save.json")["updated"], r["updated"]);
    pushed.push_back(r["updated"].get<std::int64_t>());
  };
  Json r = SaveData::fresh();
  SaveData::store(r);
  SaveData::store(r);  // same millisecond: same stamp
  now += 1;
  SaveData::store(r);
  EXPECT_EQ(pushed, (std::vector<std::int64_t>{4102444800123, 4102444800123, 4102444800124}));
  // The exact text shows that no spaces or line breaks are written and that the file holds the
  // last of the three stamps.
  EXPECT_EQ(get("save.json"),
            std::string(R"({"paw_coins":0,"draws":0,"upgrades":{},"updated":4102444800124,"owner":""})"));
  EXPECT_EQ(SaveData::load_save()["updated"].get<std::int64_t>(), 4102444800124);
}

TEST_F(SaveDataTest, NonJsonSaveIsKeptAsideAndTheNextStoreWritesAFreshFile) {
  put("save.json", "garbage");
  Json r = SaveData::load_save();
  // The load has already moved the garbage away, so the store below finds no save.json and the
  // kept copy stays as it was.
  r["paw_coins"] = 5;
  SaveData::store(r);
  EXPECT_EQ(get("save.json.bad"), std::string("garbage"));
  EXPECT_EQ(file_json("save.json")["paw_coins"], 5);
}

TEST_F(SaveDataTest, WriteNeverOverwritesAnUnreadableSaveUnseen) {
  // Written without a load first (a sign-out writes a fresh record directly).
  put("save.json", R"([1, 2, 3])");
  // write() checks what it is about to replace by itself; it does not rely on an earlier load.
  EXPECT_TRUE(SaveData::write(SaveData::fresh()));
  EXPECT_EQ(get("save.json.bad"), std::string("[1, 2, 3]"));
  EXPECT_EQ(file_json("save.json"), SaveData::fresh());
}

TEST_F(SaveDataTest, ASaveThatCannotBeReadIsMovedAsideNotReplaced) {
  // A folder in the save's place reads as unreadable, even for root.
  struct Case {
    const char* name;
    bool bad_taken;  // save.json.bad already exists: it moves on to save.json.bad.1
  };
  for (const Case c : {Case{"moved aside, then written", false}, Case{"an older copy moves on", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(_dir);
    fs::create_directories(_dir / "save.json");
    // A file inside the folder shows that the folder is moved whole, with its contents, and not
    // deleted.
    put("save.json/keep.txt", "mine");
    if (c.bad_taken) put("save.json.bad", "older");
    log::Capture cap;
    Json r = SaveData::load_save();
    EXPECT_EQ(r, SaveData::fresh());
    r["paw_coins"] = 5;
    EXPECT_TRUE(SaveData::write(r));
    EXPECT_TRUE(cap.contains("save.json"));
    EXPECT_EQ(file_json("save.json")["paw_coins"], 5);
    EXPECT_EQ(get("save.json.bad/keep.txt"), std::string("mine"));
    // The newest bad copy takes the plain name, and the older one is renamed rather than
    // overwritten.
    if (c.bad_taken) {
      EXPECT_EQ(get("save.json.bad.1"), std::string("older"));
    }
  }
}

TEST_F(SaveDataTest, BackupHoldsThePreviousGoodCopyAndLoadFallsBackToIt) {
  Json r = SaveData::fresh();
  r["paw_coins"] = 10;
  SaveData::store(r);
  EXPECT_FALSE(get("save.json.bak"));  // nothing good existed before
  r["paw_coins"] = 20;
  // This store keeps the previous file, with 10 coins, as the backup before 20 takes its place.
  SaveData::store(r);
  EXPECT_EQ(file_json("save.json.bak")["paw_coins"], 10);

  put("save.json", R"({"paw_coins": 20, "draws)");  // damaged later
  log::Capture cap;
  // The 20 coins in the damaged file cannot be recovered, so the result is the state one store
  // earlier.
  EXPECT_EQ(SaveData::load_save()["paw_coins"], 10);
  EXPECT_TRUE(cap.contains("backup"));
  EXPECT_EQ(get("save.json.bad"), std::string(R"({"paw_coins": 20, "draws)"));

  // Quitting before the next store must not lose the backup's progress.
  EXPECT_FALSE(get("save.json"));
  EXPECT_EQ(SaveData::load_save()["paw_coins"], 10);

  // The next store writes save.json and leaves the backup as it was.
  Json again = SaveData::load_save();
  again["paw_coins"] = 11;
  SaveData::store(again);
  EXPECT_EQ(file_json("save.json")["paw_coins"], 11);
  // The damaged file had been moved aside, so there was no good save.json to turn into a new
  // backup and the 10 stays.
  EXPECT_EQ(file_json("save.json.bak")["paw_coins"], 10);
}

TEST_F(SaveDataTest, UnusableBackupGivesFresh) {
  // One file is cut short and the other is valid JSON of the wrong kind; neither can serve as a
  // save.
  put("save.json", "{");
  put("save.json.bak", "[]");
  const Json r = SaveData::load_save();
  EXPECT_EQ(r, SaveData::fresh());
}

TEST_F(SaveDataTest, CrashBetweenTempAndRenameKeepsTheOldSave) {
  Json r = SaveData::fresh();
  r["paw_coins"] = 50;
  SaveData::store(r);
  const std::string before = *get("save.json");

  // Returning false stops a write before its rename. The test on the name lets the renames of
  // other files, such as the backup, go through.
  io::set_before_rename_hook([](const fs::path&, const fs::path& target) {
    return target.filename() != "save.json";  // the crash hits the save itself
  });
  clock::set_unix_ms_source([] { return std::int64_t{777}; });
  int hooked = 0;
  SaveData::on_store = [&](const Json&) { ++hooked; };
  r["paw_coins"] = 60;
  SaveData::store(r);
  // Cleared before the checks, so that the load below works on normal file operations.
  io::set_before_rename_hook(nullptr);

  EXPECT_EQ(get("save.json"), before);
  EXPECT_EQ(SaveData::load_save()["paw_coins"], 50);
  // The stamp and the hook happen even when the write did not.
  EXPECT_EQ(r["updated"], 777);
  // The record in memory keeps the new value, so a later store can still write it.
  EXPECT_EQ(r["paw_coins"], 60);
  EXPECT_EQ(hooked, 1);
}

TEST_F(SaveDataTest, WriteReportsAFailureAndLeavesTheOldFile) {
  put("save.json", R"({"paw_coins": 1})");
  // Refuses the rename of every file, unlike a hook that picks out the save.
  io::set_before_rename_hook([](const fs::path&, const fs::path&) { return false; });
  log::Capture cap;
  EXPECT_FALSE(SaveData::write(SaveData::fresh()));
  io::set_before_rename_hook(nullptr);
  EXPECT_TRUE(cap.contains("could not write save.json"));
  EXPECT_EQ(get("save.json"), std::string(R"({"paw_coins": 1})"));
}

TEST_F(SaveDataTest, WriteRefusesANonObject) {
  put("save.json", R"({"paw_coins": 1})");
  // The kind is checked before the disk is touched, so the existing save stays in place.
  EXPECT_FALSE(SaveData::write(Json::array()));
  EXPECT_EQ(get("save.json"), std::string(R"({"paw_coins": 1})"));
}

}  // namespace
}  // namespace zint

// Hostile user files: save.json and settings.json that are huge, hold numbers
// out of range, are links, or pile up bad copies and temporary files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/game.h"
#include "game/save_data.h"
#include "game/sound.h"
#include "tests/support/temp_folder.h"

namespace zint {
namespace {

namespace fs = std::filesystem;

// Puts oversized, damaged or linked files into a temporary user folder, runs the save and settings
// code over them, and checks the record returned, the files left on disk and the lines logged.
// Most save tests load, change the coins and store, then look at the copies set aside, because a
// store must leave a good file in place without losing the bad one. Link targets lie in a separate
// folder, so a test can show that nothing was read or written through the link.
std::string fixture(const std::string& name) {
  return io::read_file(fs::path(ZINT_SOURCE_DIR "/tests/game/fixtures") / name).bytes;
}

// An empty user folder, and a folder outside it for link targets.
class UserFilesTest : public test::UserFolderTest {
 protected:
  // The base class goes first, since outside() is built from the root it prepares.
  void SetUp() override {
    UserFolderTest::SetUp();
    fs::create_directories(outside());
  }
  fs::path user() const { return user_dir(); }
  fs::path outside() const { return root() / "outside"; }
  // A failed ASSERT here returns from put() only; the calling test is marked failed but runs on.
  void put(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(io::write_atomic(p, bytes)); }
  // An empty optional tells a file that can't be read from one that is merely empty.
  std::optional<std::string> get(const fs::path& p) {
    io::ReadResult r = io::read_file(p);
    if (!r.ok()) return std::nullopt;
    return r.bytes;
  }
  // symlink_status looks at the link itself; plain status would follow it and report on the
  // target.
  bool is_link(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }
};

// Builds a valid object of at least the given size. It can overshoot by the last entry and the
// closing brace, where an entry is 8 characters plus its index twice: ,"key_12":12 takes 12.
std::string many_keys(std::size_t at_least_bytes) {
  std::string s = "{\"paw_coins\":3";
  for (int i = 0; s.size() < at_least_bytes; ++i)
    s += ",\"key_" + std::to_string(i) + "\":" + std::to_string(i);
  return s + "}";
}

TEST_F(UserFilesTest, ASaveOverTheSizeCapIsKeptAsideUnread) {
  const std::string huge = many_keys(io::MAX_USER_FILE + 1);
  put(user() / "save.json", huge);
  log::Capture cap;
  Json r = SaveData::load_save();
  EXPECT_EQ(r, SaveData::fresh());  // not parsed: its 3 coins are not seen
  EXPECT_TRUE(cap.contains("larger than"));
  SaveData::store(r);
  // The copy must match byte for byte, so nothing was cut off at the cap.
  EXPECT_EQ(get(user() / "save.json.bad"), huge);
  EXPECT_EQ(jr::parse(*get(user() / "save.json"))["paw_coins"], 0);
}

TEST_F(UserFilesTest, ManyKeysJustUnderTheCapLoadWithTheirOrderAndValues) {
  // The 64 spare bytes take up the overshoot of many_keys, so the file ends just under the cap.
  const std::string big = many_keys(io::MAX_USER_FILE - 64);
  put(user() / "save.json", big);
  const Json r = SaveData::load_save();
  const Json stored = jr::parse(big);
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(r.size(), stored.size() + 4);  // the fresh keys it lacked
  EXPECT_EQ(r["paw_coins"], 3);
  // The fresh keys first, then the file's own in its order.
  auto it = r.begin();
  for (const char* k : {"paw_coins", "draws", "upgrades", "updated", "owner"}) EXPECT_EQ((it++).key(), k);
  // Starts at the file's second key, because its first, paw_coins, was already met among the fresh
  // keys. ASSERT stops at the first mismatch instead of reporting thousands.
  for (auto s = std::next(stored.begin()); s != stored.end(); ++s, ++it) {
    ASSERT_EQ(it.key(), s.key());
    ASSERT_EQ(it.value(), s.value());
  }
}

TEST_F(UserFilesTest, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
  put(user() / "save.json", fixture("save_repeated_keys.json"));
  const Json r = SaveData::load_save();
  // Compared as text, because the order of the keys is part of what is checked.
  EXPECT_EQ(
      jr::dump(r),
      R"({"paw_coins":6,"draws":3,"upgrades":{},"updated":0,"owner":"uid-7","zeta":2,"alpha":{"x":1}})");
}

TEST_F(UserFilesTest, NumbersAreHeldToTheirRangeWithALogLine) {
  struct Case {
    const char* file;
    const char* want;  // the tidied record, skills max_level 5
    const char* logged;
  };
  const Case cases[] = {
      {"save_out_of_range.json",
       R"({"paw_coins":0,"draws":0,"upgrades":{"health":0,"armor":5,"attack":2,"speed":0,"magnet":3},)"
       R"("updated":0,"owner":"","mine":[1,2]})",
       "3 skill level(s) outside 0..5 (the first: \"health\" -10)"},
      {"save_coins_over_cap.json",
       R"({"paw_coins":2147483647,"draws":2147483647,"upgrades":{"health":5},"updated":9223372036854775807,)"
       R"("owner":""})",
       "\"paw_coins\" is 3000000000, above 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    put(user() / "save.json", fixture(c.file));
    log::Capture cap;
    Json r = SaveData::load_save(5);
    EXPECT_EQ(jr::dump(r), c.want);
    EXPECT_TRUE(cap.contains(c.logged)) << cap.text();
    // Tidied from a copy, so r stays as the record to compare with.
    Json again = r;
    log::Capture quiet;
    EXPECT_EQ(SaveData::tidy(again, 5), r);  // settled: nothing more to hold or log
    EXPECT_EQ(quiet.text(), "");
  }
  log::Capture cap;
  Json below = jr::parse(R"({"draws": -1, "updated": -7})");
  SaveData::tidy(below);
  EXPECT_TRUE(cap.contains("\"draws\" is -1, below 0; held to 0"));
  EXPECT_TRUE(cap.contains("\"updated\" is -7, below 0"));
}

TEST_F(UserFilesTest, ANegativeHealthSkillNoLongerStartsARunDying) {
  io::set_package_dir(ZINT_TEST_PACKAGE_DIR);
  struct Case {
    const char* upgrades;
    double max_hp;  // base 100, +10 a health level, the skills table's max_level 5
  };
  // Levels are held to 0..5 before they count: -10 becomes 0 and gives 100, where the raw value
  // would give 100 - 100 = 0 health; 99 becomes 5 and gives 150.
  for (const Case c : {Case{R"({"health": -10})", 100.0}, Case{R"({"health": 99})", 150.0},
                       Case{R"({"health": 2})", 120.0}}) {
    SCOPED_TRACE(c.upgrades);
    put(user() / "save.json", std::string(R"({"upgrades": )") + c.upgrades + "}");
    // A new tree and game for each case, so the save just written is the one that is loaded.
    SceneTree tree;
    Game* g = tree.root().add_child(std::make_unique<Game>(7));
    EXPECT_DOUBLE_EQ(g->max_hp(), c.max_hp);
  }
}

TEST_F(UserFilesTest, ASaveThatIsALinkIsMovedAsideAndItsTargetNeverRead) {
  const std::string theirs = R"({"paw_coins": 999, "draws": 4})";
  put(outside() / "other.json", theirs);
  put(user() / "save.json.bak", R"({"paw_coins": 12})");
  fs::create_symlink(outside() / "other.json", user() / "save.json");
  log::Capture cap;
  Json r = SaveData::load_save();
  // Three outcomes can be told apart here: 999 would mean the link was followed, 0 a fresh record,
  // and 12 the backup.
  EXPECT_EQ(r["paw_coins"], 12);  // the backup, not the link's target
  EXPECT_TRUE(cap.contains("symbolic link"));
  r["paw_coins"] = 13;
  SaveData::store(r);
  // The store must put a real file in the link's place; writing through the link would change the
  // target checked below.
  EXPECT_FALSE(is_link(user() / "save.json"));
  EXPECT_EQ(jr::parse(*get(user() / "save.json"))["paw_coins"], 13);
  EXPECT_TRUE(is_link(user() / "save.json.bad"));  // the link itself, moved
  EXPECT_EQ(get(outside() / "other.json"), theirs);
  EXPECT_EQ(jr::parse(*get(user() / "save.json.bak"))["paw_coins"], 12);  // never the target's bytes
}

TEST_F(UserFilesTest, BadCopiesMoveOnAndOnlyTheOldestIsDropped) {
  for (int i = 1; i <= 5; ++i) {
    put(user() / "save.json", "garbage " + std::to_string(i));
    Json r = SaveData::load_save();
    r["paw_coins"] = i;
    SaveData::store(r);
    EXPECT_EQ(jr::parse(*get(user() / "save.json"))["paw_coins"], i);
  }
  // The newest copy has the plain name and older ones move up a number. Three are kept, so round 4
  // drops "garbage 1" and round 5 drops "garbage 2".
  EXPECT_EQ(get(user() / "save.json.bad"), std::string("garbage 5"));
  EXPECT_EQ(get(user() / "save.json.bad.1"), std::string("garbage 4"));
  EXPECT_EQ(get(user() / "save.json.bad.2"), std::string("garbage 3"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(user() / "save.json.bad.3")));
}

TEST_F(UserFilesTest, AFolderInTheSavesPlaceNeverBlocksAStoreForGood) {
  put(user() / "save.json.bad", "an older bad copy");
  fs::create_directories(user() / "save.json");
  put(user() / "save.json" / "keep.txt", "mine");
  // The first round has to get the folder out of the way; the second shows that saving then works
  // as usual.
  for (int i = 1; i <= 2; ++i) {
    Json r = SaveData::load_save();
    r["paw_coins"] = i;
    SaveData::store(r);
    EXPECT_EQ(jr::parse(*get(user() / "save.json"))["paw_coins"], i);
  }
  // The folder is moved with its contents, and the older copy steps on to .bad.1. The second round
  // finds a good save, so nothing moves again.
  EXPECT_EQ(get(user() / "save.json.bad" / "keep.txt"), std::string("mine"));
  EXPECT_EQ(get(user() / "save.json.bad.1"), std::string("an older bad copy"));
}

TEST_F(UserFilesTest, StaleTemporaryFilesOfOurPatternGoAtStartUp) {
  put(user() / ".save.json.tmp-Ab3xZ9", "half a save");
  put(user() / ".settings.json.tmp-000000", "half the settings");
  // Each name misses the pattern in one way: a suffix that is too short, no leading dot,
  // characters other than letters and digits, and again no leading dot.
  const char* kept[] = {".save.json.tmp-12", "notes.tmp-abcdef", ".save.json.tmp-ab_cd!",
                        "save.json.tmp-abcdef"};
  for (const char* name : kept) put(user() / name, "not ours");
  // This folder and the link below have matching names but are not regular files, so they must
  // stay.
  fs::create_directories(user() / ".folder.tmp-aaaaaa");
  put(outside() / "target", "theirs");
  fs::create_symlink(outside() / "target", user() / ".link.tmp-bbbbbb");
  put(outside() / ".x.tmp-cccccc", "outside the user folder");

  log::Capture cap;
  // Loading the save is what sets off the clean-up; its result doesn't matter here.
  SaveData::load_save();
  EXPECT_FALSE(fs::exists(user() / ".save.json.tmp-Ab3xZ9"));
  EXPECT_FALSE(fs::exists(user() / ".settings.json.tmp-000000"));
  EXPECT_TRUE(cap.contains("removed 2 temporary file(s)"));
  for (const char* name : kept) EXPECT_TRUE(fs::exists(user() / name)) << name;
  EXPECT_TRUE(fs::is_directory(user() / ".folder.tmp-aaaaaa"));
  EXPECT_TRUE(is_link(user() / ".link.tmp-bbbbbb"));
  EXPECT_EQ(get(outside() / "target"), std::string("theirs"));
  EXPECT_TRUE(fs::exists(outside() / ".x.tmp-cccccc"));
}

// Settings: a file too large or a link is kept aside and a new one written;
// a link's target is never written through.
TEST_F(UserFilesTest, HostileSettingsAreKeptAsideWhenAMuteIsWritten) {
  put(outside() / "theirs.json", R"({"mute_sfx": false})");
  struct Case {
    const char* name;
    bool link;
  };
  for (const Case c : {Case{"over the cap", false}, Case{"a link", true}}) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Clears what the round before left. remove_all deletes a link itself and not its target, so
    // theirs.json survives.
    for (const char* n : {"settings.json", "settings.json.bad"}) fs::remove_all(user() / n, ec);
    const std::string huge = many_keys(io::MAX_USER_FILE + 10);
    if (c.link)
      fs::create_symlink(outside() / "theirs.json", user() / "settings.json");
    else
      put(user() / "settings.json", huge);
    // The mute is flipped from whatever it was, so there is a change to write in either case, and
    // it is put back at the end of the round because it outlives the loop.
    const bool was = Sound::muted("sfx");
    Sound::set_muted("sfx", !was);
    const Json now = jr::parse(*get(user() / "settings.json"));
    // Only the flipped key may be there: none of the oversized file's keys are carried over.
    EXPECT_EQ(now, Json::parse(was ? R"({"mute_sfx":false})" : R"({"mute_sfx":true})"));
    if (c.link) {
      EXPECT_TRUE(is_link(user() / "settings.json.bad"));
    } else {
      EXPECT_EQ(get(user() / "settings.json.bad"), huge);
    }
    EXPECT_EQ(get(outside() / "theirs.json"), std::string(R"({"mute_sfx": false})"));
    Sound::set_muted("sfx", was);
  }
}

}  // namespace
}  // namespace zint

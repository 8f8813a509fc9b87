/*
 * Checks atomic writes, the sorting of paths into readable and not, the filter for relative paths,
 * and the user folder. Fixture tests work in a temporary folder of their own. The rename hook and
 * the ZINT_USER_DIR override outlive a single call, so the fixture resets both after each test.
 */
#include "engine/io/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace zint::io {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  // A hook left set could be called by a later test after the locals it captured by reference are
  // gone.
  void TearDown() override {
    set_before_rename_hook(nullptr);
    env::set_override("ZINT_USER_DIR", std::nullopt);
  }
  std::string read(const fs::path& p) { return read_file(p).bytes; }
  // Counts every entry, so a forgotten temporary file shows up as well.
  int files_in_dir() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }
  test::TempFolder _tmp{"zint-files"};
  // Must stay below _tmp: members are initialised in the order they are declared, and this one
  // reads the other.
  fs::path dir = _tmp.path();
};

TEST_F(FilesTest, AtomicWriteCreatesAndReplacesLeavingNoTemporaryFile) {
  const fs::path p = dir / "save.json";
  ASSERT_TRUE(write_atomic(p, "first"));
  EXPECT_EQ(read(p), "first");
  ASSERT_TRUE(write_atomic(p, "second, longer"));
  EXPECT_EQ(read(p), "second, longer");
  ASSERT_TRUE(write_atomic(p, ""));
  // The status is checked because empty bytes alone could also mean a failed read.
  EXPECT_EQ(read_file(p).status, ReadStatus::Ok);
  EXPECT_EQ(read(p), "");
  // Three writes to one name leave one entry.
  EXPECT_EQ(files_in_dir(), 1);
}

TEST_F(FilesTest, ACrashBetweenTemporaryWriteAndRenameKeepsTheOldFile) {
  const fs::path p = dir / "save.json";
  ASSERT_TRUE(write_atomic(p, "old progress"));
  fs::path seen_temp;
  // Called once the temporary file is written and before it is renamed; returning false gives the
  // write up at that point.
  set_before_rename_hook([&](const fs::path& temp, const fs::path& target) {
    seen_temp = temp;
    EXPECT_EQ(target, p);
    EXPECT_EQ(temp.parent_path(), p.parent_path());  // same folder, so the rename is atomic
    EXPECT_EQ(read(temp), "new progress");           // complete before the rename
    return false;                                    // the machine dies here
  });
  EXPECT_FALSE(write_atomic(p, "new progress"));
  EXPECT_EQ(read(p), "old progress");
  // The temporary file stays behind, as it would after a real crash.
  EXPECT_TRUE(fs::exists(seen_temp));
}

TEST_F(FilesTest, AWriteIntoAMissingFolderFailsAndSaysSo) {
  log::Capture cap;
  // write_atomic does not create missing parent folders.
  EXPECT_FALSE(write_atomic(dir / "no" / "such" / "x.json", "data"));
  EXPECT_EQ(cap.count("could not write"), 1);
}

TEST_F(FilesTest, ReadingSortsOutWhatIsNotAPlainFile) {
  ASSERT_TRUE(write_atomic(dir / "plain", "bytes"));
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // would block a naive read forever
  struct Case {
    const char* name;
    ReadStatus want;
  } cases[] = {
      {"plain", ReadStatus::Ok},
      {"missing", ReadStatus::Missing},
      {"folder", ReadStatus::Unreadable},
      {"pipe", ReadStatus::Unreadable},
  };
  for (const Case& c : cases) {
    ReadResult r = read_file(dir / c.name);
    EXPECT_EQ(r.status, c.want) << c.name;
    if (c.want != ReadStatus::Ok) {
      EXPECT_TRUE(r.bytes.empty()) << c.name;
    }
  }
}

TEST(SafeRelative, OnlyPathsInsideTheFolderPass) {
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {
      {"data/heroes.json", true},
      {"assets/audio/sfx/sfx_claw.wav", true},
      {"", false},
      {"/etc/passwd", false},
      {"../save.json", false},
      {"data/../../x", false},
      {"data//x", false},
      {"./x", false},
      {"data\\x", false},
      {"c:x", false},
      {"data/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_relative(c.path), c.ok) << c.path;
  // The explicit length keeps the NUL in the view; from a plain C string only "a" would be tested.
  EXPECT_FALSE(safe_relative(std::string_view("a\0b", 3)));
}

TEST_F(FilesTest, UserFilesLiveInTheOverrideFolderAndCannotClimbOut) {
  env::set_override("ZINT_USER_DIR", (dir / "user").string());
  EXPECT_EQ(user_dir(), dir / "user");
  // Nothing in the test made this folder, so asking for user_dir() did.
  EXPECT_TRUE(fs::is_directory(dir / "user"));
  ASSERT_TRUE(write_user("settings.json", "{}"));
  EXPECT_EQ(read(dir / "user" / "settings.json"), "{}");
  EXPECT_EQ(read_user("settings.json").bytes, "{}");
  log::Capture cap;
  // This would land in dir, one level above the user folder, which is where the next check looks.
  EXPECT_FALSE(write_user("../escape.json", "x"));
  EXPECT_FALSE(fs::exists(dir / "escape.json"));
  EXPECT_EQ(read_user("../escape.json").status, ReadStatus::Refused);
}

}  // namespace
}  // namespace zint::io

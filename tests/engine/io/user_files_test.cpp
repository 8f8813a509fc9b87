#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/support/temp_folder.h"

namespace zint::io {
namespace {

// What read_user takes and what it leaves unread, in a user folder of its own.
TEST(ReadUser, ReadsPlainFilesUpToTheCapAndFollowsNoLink) {
  const test::TempFolder tmp("zint-read-user");
  const fs::path user = tmp / "user";
  const fs::path target = tmp / "target.json";
  ASSERT_TRUE(make_dirs(user));
  env::set_override("ZINT_USER_DIR", user.string());
  ASSERT_TRUE(write_atomic(target, "{}"));
  ASSERT_TRUE(write_atomic(user / "at_cap", std::string(MAX_USER_FILE, 'x')));
  ASSERT_TRUE(write_atomic(user / "over_cap", std::string(MAX_USER_FILE + 1, 'x')));
  fs::create_symlink(target, user / "link");
  fs::create_symlink(tmp / "nowhere", user / "dangling");
  fs::create_directories(user / "folder");
  ASSERT_EQ(::mkfifo((user / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    ReadStatus want;
    const char* logged;  // "" for nothing
  };
  const Case cases[] = {
      {"at_cap", ReadStatus::Ok, ""},
      {"over_cap", ReadStatus::Unreadable, "larger than 1048576 bytes"},
      {"link", ReadStatus::Unreadable, "symbolic link; not followed"},
      {"dangling", ReadStatus::Unreadable, "symbolic link"},  // not Missing: it is kept aside
      {"folder", ReadStatus::Unreadable, ""},
      {"pipe", ReadStatus::Unreadable, ""},  // and no hang opening it
      {"missing", ReadStatus::Missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log::Capture cap;
    const ReadResult r = read_user(c.name);
    EXPECT_EQ(r.status, c.want);
    EXPECT_EQ(r.bytes.size(), c.want == ReadStatus::Ok ? MAX_USER_FILE : 0u);
    EXPECT_TRUE(cap.contains(c.logged)) << cap.text();  // "" is in every text
  }
  EXPECT_TRUE(read_file(user / "link").ok());  // packaged files may still be links
  // Nothing there: nothing to keep aside, and no earlier copy moves.
  ASSERT_TRUE(write_atomic(user / "missing.bad", "older"));
  EXPECT_TRUE(keep_aside_user("missing", ReadResult{}));
  EXPECT_EQ(read_file(user / "missing.bad").bytes, "older");
  EXPECT_FALSE(fs::exists(user / "missing.bad.1"));
  env::set_override("ZINT_USER_DIR", std::nullopt);
}

TEST(ReadUser, TheTemporaryNamePatternIsOnlyOurs) {
  struct Case {
    const char* name;
    bool ours;
  };
  for (const Case c : {Case{".save.json.tmp-Ab3xZ9", true}, Case{".a.tmp-000000", true},
                       Case{".tmp-abcdef", false}, Case{"save.json.tmp-abcdef", false},
                       Case{".save.json.tmp-abcde", false}, Case{".save.json.tmp-abcde!", false},
                       Case{".save.json.tmp-abcdefg", false}, Case{".save.json", false}}) {
    EXPECT_EQ(is_temp_name(c.name), c.ours) << c.name;
  }
  // And what write_atomic makes matches it.
  set_before_rename_hook([](const fs::path& temp, const fs::path&) {
    EXPECT_TRUE(is_temp_name(temp.filename().string())) << temp;
    return true;
  });
  const test::TempFolder tmp("zint-temp-name");
  EXPECT_TRUE(write_atomic(tmp / "settings.json", "{}"));
  set_before_rename_hook(nullptr);
}

}  // namespace
}  // namespace zint::io

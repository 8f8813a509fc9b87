/*
 * Checks that the installed storage sync is told of each finished write, and of none that failed.
 * SyncLog records the paths it is given, and the fixture installs it with the user folder set to a
 * temporary one.
 */
#include "engine/io/storage_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/env.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "tests/support/temp_folder.h"

namespace zint::io {
namespace {

struct SyncLog : StorageSync {
  std::vector<fs::path> paths;
  void written(const fs::path& p) override { paths.push_back(p); }
};

class StorageSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env::set_override("ZINT_USER_DIR", dir.string());
    install_storage_sync(&sync);
  }
  // The sync is uninstalled first, because it is a member and dies with the fixture.
  void TearDown() override {
    install_storage_sync(nullptr);
    set_before_rename_hook(nullptr);
    env::set_override("ZINT_USER_DIR", std::nullopt);
  }
  test::TempFolder _tmp{"zint-sync"};
  fs::path dir = _tmp.path();
  SyncLog sync;
};

TEST_F(StorageSyncTest, EveryCompletedWriteIsSyncedAfterItsRename) {
  ASSERT_TRUE(write_user("save.json", "{}"));
  ASSERT_TRUE(write_user("settings.json", "{}"));
  ASSERT_TRUE(write_user("save.json", "{\"a\": 1}"));
  // save.json appears twice: repeated writes are reported one by one, in order, and not merged.
  EXPECT_EQ(sync.paths, (std::vector<fs::path>{dir / "save.json", dir / "settings.json", dir / "save.json"}));
}

TEST_F(StorageSyncTest, AFailedWriteHasNothingToSync) {
  log::Capture cap;
  set_before_rename_hook([](const fs::path&, const fs::path&) { return false; });
  EXPECT_FALSE(write_user("save.json", "lost at the rename"));
  // Removed so that the next two writes fail for their own reasons, a refused path and a missing
  // folder.
  set_before_rename_hook(nullptr);
  EXPECT_FALSE(write_user("../outside.json", "refused"));
  EXPECT_FALSE(write_atomic(dir / "no" / "such" / "folder.json", "no folder"));
  EXPECT_TRUE(sync.paths.empty());
}

TEST_F(StorageSyncTest, WithoutAnInstalledSyncTheNullTwinAnswers) {
  install_storage_sync(nullptr);
  ASSERT_TRUE(write_user("save.json", "{}"));
  EXPECT_TRUE(sync.paths.empty());
  EXPECT_NE(dynamic_cast<NullStorageSync*>(&storage_sync()), nullptr);
}

}  // namespace
}  // namespace zint::io
